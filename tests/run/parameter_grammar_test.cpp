// The line grammar of "Param.txt" (keys, index lists, TAB-separated values),
// the elements a line fills, and the defaults a load sets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "params/parameter_keys.h"
#include "run/project/parameter_file.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

struct GrammarCase {
    const char* name;
    const char* text;
    std::function<void(const ParameterStore&)> check;
};

// A store with defaults and a few marked values, so that "unchanged" shows.
ParameterStore MarkedStore() {
    ParameterStore st;
    SetParameterDefaults(st);
    st.Model = 'X';
    for (int p = 1; p <= 8; ++p) st.BalanceCode[p] = 'x';
    for (int s = 1; s <= 10; ++s)
        for (int p = 1; p <= 8; ++p) st.Beta[s][p] = -1.0;
    st.ClassHVProp[1] = -7.0;
    st.StepSize = 9.0;
    return st;
}

TEST(ParameterGrammar, LinesFillTheElementsTheirIndexListNames) {
    const GrammarCase cases[] = {
        {"key in capitals", "MODEL[1]\tE", [](const ParameterStore& s) { EXPECT_EQ(s.Model, 'E'); }},
        {"scalar index not interpreted", "Model[7]\tE", [](const ParameterStore& s) { EXPECT_EQ(s.Model, 'E'); }},
        {"blanks around the key", "  Model  [1]\tE", [](const ParameterStore& s) { EXPECT_EQ(s.Model, 'E'); }},
        {"no brackets: skipped", "Model\tE", [](const ParameterStore& s) { EXPECT_EQ(s.Model, 'X'); }},
        {"blank instead of TAB: no value fields", "Model[1] E",
         [](const ParameterStore& s) { EXPECT_EQ(s.Model, ' '); }},
        {"unknown key skipped", "Modell[1]\tE\nNonsense[1-3]\t1\t2\t3",
         [](const ParameterStore& s) { EXPECT_EQ(s.Model, 'X'); }},
        {"missing values read blank", "BalanceCode[1-8]\tN",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.BalanceCode[1], 'N');
             for (int p = 2; p <= 8; ++p) EXPECT_EQ(s.BalanceCode[p], ' ') << p;
         }},
        {"values beyond the range ignored", "BalanceCode[3-5]\tA\tB\tC\tD",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.BalanceCode[2], 'x');
             EXPECT_EQ(s.BalanceCode[3], 'A');
             EXPECT_EQ(s.BalanceCode[4], 'B');
             EXPECT_EQ(s.BalanceCode[5], 'C');
             EXPECT_EQ(s.BalanceCode[6], 'x');
         }},
        {"reversed range fills nothing", "BalanceCode[5-3]\tA\tB\tC",
         [](const ParameterStore& s) {
             for (int p = 1; p <= 8; ++p) EXPECT_EQ(s.BalanceCode[p], 'x') << p;
         }},
        {"flag is the first character of the trimmed field", "Model[1]\t  Power \t",
         [](const ParameterStore& s) { EXPECT_EQ(s.Model, 'P'); }},
        {"real with comma reads 0", "StepSize[1]\t1,5", [](const ParameterStore& s) { EXPECT_EQ(s.StepSize, 0.0); }},
        {"real with exponent", "StepSize[1]\t 1.5E2 ", [](const ParameterStore& s) { EXPECT_EQ(s.StepSize, 150.0); }},
        {"integer field 2.0 reads 0", "Iterations[1]\t2.0", [](const ParameterStore& s) { EXPECT_EQ(s.Iterations, 0); }},
        {"integer beyond 32 bits reads 0", "Iterations[1]\t99999999999",
         [](const ParameterStore& s) { EXPECT_EQ(s.Iterations, 0); }},
        {"byte keeps the low 8 bits", "AttributeSet[1-2]\t258\t-1",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.AttributeSet[1], 2);
             EXPECT_EQ(s.AttributeSet[2], 255);
         }},
        {"text keeps its blanks", "HighwayName[1]\t Town.dta \tnext",
         [](const ParameterStore& s) { EXPECT_EQ(s.HighwayName, " Town.dta "); }},
        {"text 12 and text 4 are cut", "ModeNames[1]\tFifteen chars..\nPurpName[1]\tWorkTrips",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.ModeNames[1], "Fifteen char");
             EXPECT_EQ(s.PurpName[1], "Work");
         }},
        {"later line wins", "StepSize[1]\t2\nStepSize[1]\t3",
         [](const ParameterStore& s) { EXPECT_EQ(s.StepSize, 3.0); }},
        {"LF-only and CR LF lines", "StepSize[1]\t2\nModel[1]\tP\r\nIterations[1]\t4\n",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.StepSize, 2.0);
             EXPECT_EQ(s.Model, 'P');
             EXPECT_EQ(s.Iterations, 4);
         }},
        {"two indices: the last item's range", "Beta[3,5-8]\t1\t2\t3\t4",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.Beta[3][4], -1.0);
             EXPECT_EQ(s.Beta[3][5], 1.0);
             EXPECT_EQ(s.Beta[3][8], 4.0);
             EXPECT_EQ(s.FrictionParameters[3][8], 4.0);
         }},
        {"a leading range is not expanded", "Beta[1-3,1-8]\t5\t5\t5\t5\t5\t5\t5\t5",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.Beta[1][8], 5.0);
             EXPECT_EQ(s.Beta[2][1], -1.0);
         }},
        {"Alpha fills columns 9..16", "Alpha[2,1]\t7",
         [](const ParameterStore& s) { EXPECT_EQ(s.FrictionParameters[2][9], 7.0); }},
        {"missing reals read 0", "Beta[2,1-8]\t0.5",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.Beta[2][1], 0.5);
             EXPECT_EQ(s.Beta[2][2], 0.0);
         }},
        {"case variant of a two-index key", "bEtA[4,2]\t3", [](const ParameterStore& s) { EXPECT_EQ(s.Beta[4][2], 3.0); }},
        {"index item not a number reads 0 and fills nothing", "BalanceCode[x]\tA",
         [](const ParameterStore& s) {
             for (int p = 1; p <= 8; ++p) EXPECT_EQ(s.BalanceCode[p], 'x') << p;
         }},
        {"index 0 skipped, the rest of the line applies", "BalanceCode[0-2]\tA\tB\tC",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.BalanceCode[0], '\0');
             EXPECT_EQ(s.BalanceCode[1], 'B');
             EXPECT_EQ(s.BalanceCode[2], 'C');
         }},
        {"range past the end stops at the last element", "BalanceCode[7-2000000000]\tA\tB\tC",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.BalanceCode[7], 'A');
             EXPECT_EQ(s.BalanceCode[8], 'B');
         }},
        {"set 11 names no element", "Beta[11,1-8]\t1\nBeta[0,1]\t1",
         [](const ParameterStore& s) {
             for (int sIdx = 1; sIdx <= 10; ++sIdx) EXPECT_EQ(s.Beta[sIdx][1], -1.0) << sIdx;
         }},
        {"fewer items than indices fills nothing", "Beta[3]\t5",
         [](const ParameterStore& s) { EXPECT_EQ(s.Beta[3][1], -1.0); }},
        {"more items than the key has: extra items ignored", "Beta[1,2,3,4,5,6]\t7\nModel[1,2,3,4,5]\tP",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.Beta[1][2], 7.0);
             EXPECT_EQ(s.Beta[1][3], -1.0);
             EXPECT_EQ(s.Model, 'P');
         }},
        {"elements 2..10 only", "ClassHVProp[1-3]\t5\t6\t7",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.ClassHVProp[1], -7.0);
             EXPECT_EQ(s.ClassHVProp[2], 6.0);
             EXPECT_EQ(s.ClassHVProp[3], 7.0);
         }},
        {"Equalize is element 4 of EqualizeArray", "Equalize[1]\tY",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.EqualizeArray[4], 'Y');
             EXPECT_EQ(s.Equalize, 'Y');
         }},
        {"nest place j splits into nest and place", "NestLevel1[2,6]\tT\nNestLevel2[3,12]\t2",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.NestLevel1[2][2][2], 'T');
             EXPECT_EQ(s.NestLevel2[3][3][4], '2');
         }},
        {"ThirdModeString with two indices sets mode 3", "ThirdModeString[2,3]\tx",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.ModeImpedanceStrings[3][3][2], "x");
             EXPECT_EQ(s.ThirdModeString[2][3][3], "x");
         }},
        {"ThirdModeString with three indices", "ThirdModeString[2,3,5]\tx\nThirdModeString[2,3-4]\ty\tz",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.ModeImpedanceStrings[5][3][2], "x");
             EXPECT_EQ(s.ModeImpedanceStrings[3][3][2], "y");
             EXPECT_EQ(s.ModeImpedanceStrings[3][4][2], "z");
         }},
        {"mode time strings of modes 1 and 2", "HTimesString[1,2]\th\nTTimesString[1,2]\tt",
         [](const ParameterStore& s) {
             EXPECT_EQ(s.ModeImpedanceStrings[1][2][1], "h");
             EXPECT_EQ(s.ModeImpedanceStrings[2][2][1], "t");
         }},
        {"CascadeTimes of older files", "CascadeTimes[1]\tY",
         [](const ParameterStore& s) { EXPECT_EQ(s.CascadeTimes, '3'); }},
        {"CascadeTimes N", "CascadeTimes[1]\tN", [](const ParameterStore& s) { EXPECT_EQ(s.CascadeTimes, '2'); }},
        {"CascadeTimes digit", "CascadeTimes[1]\t4", [](const ParameterStore& s) { EXPECT_EQ(s.CascadeTimes, '4'); }},
    };
    for (const GrammarCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterStore st = MarkedStore();
        ApplyParameterText(st, c.text);
        c.check(st);
    }
}

// What the loader passes over or reads as 0 is named, one finding per line or
// value, with the line's number; the values stored are those of a load that
// names nothing (the loader keeps its rules).
TEST(ParameterGrammar, LinesPassedOverOrMisreadAreNamed) {
    const struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> findings;
    } cases[] = {
        {"misspelt key", "EquilibrumIter[1]\t3", {"Param.txt line 1 ignored: unknown key EquilibrumIter"}},
        {"no index list", "EquilibriumIter = 3",
         {"Param.txt line 1 ignored: \"EquilibriumIter = 3\" is not key[index] TAB value"}},
        {"control characters shown plainly", "Equilibrium\x1bIter\t3",
         {"Param.txt line 1 ignored: \"Equilibrium?Iter 3\" is not key[index] TAB value"}},
        {"no key before the index list", "[1]\t3", {"Param.txt line 1 ignored: no key before ["}},
        {"word for a number", "EquilibriumIter[1]\tten",
         {"Param.txt line 1: value ten of EquilibriumIter[1] not a number, read as 0"}},
        {"decimal comma", "StepSize[1]\t0,5", {"Param.txt line 1: value 0,5 of StepSize[1] not a number, read as 0"}},
        {"fraction for a whole number", "CountRange[3]\t2.5",
         {"Param.txt line 1: value 2.5 of CountRange[3] not a whole number, read as 0"}},
        {"beyond 32 bits", "EquilibriumIter[1]\t99999999999",
         {"Param.txt line 1: value 99999999999 of EquilibriumIter[1] out of range, read as 0"}},
        {"missing numbers of a range", "Beta[2,7-8]\t1.5",
         {"Param.txt line 1: no value for Beta[2,8], read as 0"}},
        {"blank in place of the TAB", "EquilibriumIter[1] 3",
         {"Param.txt line 1: no TAB before the value in \"EquilibriumIter[1] 3\", read as 0"}},
        {"index out of range", "PurpName[9]\tHB8", {"Param.txt line 1 ignored: PurpName[9] outside PurpName[1-8]"}},
        {"range partly out", "BalanceCode[7-9]\tA\tB\tC",
         {"Param.txt line 1: BalanceCode[7-9] outside BalanceCode[1-8], 1 of 3 values ignored"}},
        {"leading index out", "Beta[11,1-2]\t1\t2", {"Param.txt line 1 ignored: Beta[11,1-2] outside Beta[1-10,1-8]"}},
        {"an index missing", "Beta[3]\t1", {"Param.txt line 1 ignored: Beta[3] outside Beta[1-10,1-8]"}},
        {"reversed range", "BalanceCode[5-3]\tA", {"Param.txt line 1 ignored: BalanceCode[5-3] names no element"}},
        {"numbered lines, empty ones counted", "Model[1]\tE\r\n\r\n   \r\nEquilibrumIter[1]\t3\r\nStepSize[1]\tx\r\n",
         {"Param.txt line 4 ignored: unknown key EquilibrumIter",
          "Param.txt line 5: value x of StepSize[1] not a number, read as 0"}},
        {"long texts cut to 60 characters", "ThisKeyNameIsFarLongerThanThirtyCharactersAndMoreStillToComeHere[1]\t1",
         {"Param.txt line 1 ignored: unknown key ThisKeyNameIsFarLongerThanThirtyCharactersAndMoreStillToCome..."}},
        // Two TABs before the value: the values come one field late, the last is left over.
        {"two TABs before a flag", "Model[1]\t\tE",
         {"Param.txt line 1: two TABs before the value in \"Model[1]  E\", values read one field late"}},
        {"two TABs before a number", "Iterations[1]\t\t10",
         {"Param.txt line 1: two TABs before the value in \"Iterations[1]  10\", values read one field late"}},
        {"two TABs before a range", "BalanceCode[1-2]\t\tP\tN",
         {"Param.txt line 1: two TABs before the value in \"BalanceCode[1-2]  P N\", values read one field late"}},
        // A switch neither Y nor N is read by its key's rule, which the finding names
        // (a switch asked both ways has none: the run refuses it); a lower-case
        // letter the rule reads as its capital is no finding.
        {"lower-case switch, yes only for Y", "DoPurpose[1-4]\ty\tY\tn\tN",
         {"Param.txt line 1: value y of DoPurpose[1] not Y or N, read as N (DoPurpose is yes only for Y)"}},
        {"lower-case switch, no only for N", "Flip[1]\tn\r\nFlip[1]\ty",
         {"Param.txt line 1: value n of Flip[1] not Y or N, read as Y (Flip is no only for N)",
          "Param.txt lines 1 and 2 both give Flip[1]: line 2 is read"}},
        {"lower-case switch asked both ways", "Full24[1]\tn",
         {"Param.txt line 1: value n of Full24[1] not Y or N, refused at the run's start (some steps ask Full24 "
          "for Y, others for N)"}},
        {"a word or another letter for a switch", "LinkVols[1]\tyes\r\nNodeLabl[1]\t0",
         {"Param.txt line 1: value yes of LinkVols[1] not Y or N, read as N (LinkVols is yes only for Y)",
          "Param.txt line 2: value 0 of NodeLabl[1] not Y or N, read as Y (NodeLabl is no only for N)"}},
        {"method letters and codes are no switches", "Model[1]\te\r\nNestLevel1[1,1-2]\tA\tt\r\nTableRefine[1]\tl",
         {}},
        // An element given again: the last line's value is read.
        {"key given twice", "Model[1]\tE\r\nEquilibriumIter[1]\t3\r\nModel[1]\tP",
         {"Param.txt lines 1 and 3 both give Model[1]: line 3 is read"}},
        {"range given again in part",
         "BalanceCode[1-8]\tP\tP\tP\tP\tP\tP\tP\tP\nBalanceCode[3-4]\tN\tN\nBalanceCode[4-6]\tA\tA\tA",
         {"Param.txt lines 1 and 2 both give BalanceCode[3] and 1 more element: line 2 is read",
          "Param.txt lines 2 and 3 both give BalanceCode[4]: line 3 is read",
          "Param.txt lines 1 and 3 both give BalanceCode[5] and 1 more element: line 3 is read"}},
        {"elements of one key on two lines", "BalanceCode[1-4]\tP\tP\tP\tP\nBalanceCode[5-8]\tN\tN\tN\tN", {}},
        {"clean lines", "Model[1]\tE\nMask[1]\t\nStepSize[1]\t 1.00000000000000E-0002\nBeta[1,1-2]\t-0.5\t+3\n"
                        "BalanceCode[1-2]\t\tY\nFixedLamda[1]\tY\nMinAssignTime[1]\tsoon\n"
                        "ThirdModeString[1,2-3]\tX1\tX2",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterStore named = MarkedStore();
        ParameterFindings findings;
        ApplyParameterText(named, c.text, &findings);
        EXPECT_EQ(findings.Lines(), c.findings);
        ParameterStore plain = MarkedStore();
        ApplyParameterText(plain, c.text);
        EXPECT_EQ(FormatParameterFile(named), FormatParameterFile(plain));
    }
}

// A line that the loader reads otherwise than it stands is named, whatever the
// key's kind: a value or an index it takes only in part, a value too many or too
// few, an index item the key has no element for or does not fill as a range, a
// number that a save would not keep. The values stay read as the loader reads
// them. Blanks in a text or around a number or a letter, a number written in
// another form, an empty last value as a save writes it, and the older forms the
// loader reads by rule are read as written.
TEST(ParameterGrammar, EveryLineReadOtherwiseThanWrittenIsNamed) {
    const struct Case {
        const char* kind;
        const char* text;
        const char* finding;  // "" when the line is read as written
    } cases[] = {
        {"number", "StepSize[1]\t 1.50000000000000E-0001", ""},
        {"number", "StepSize[1]\t0.15", ""},
        {"number", "StepSize[1]\t0.12345678901234567",
         "Param.txt line 1: value 0.12345678901234567 of StepSize[1] not kept by a save (saved as "
         "1.23456789012346E-0001)"},
        {"whole number", "Iterations[1]\t 10 ", ""},
        {"whole number", "Iterations[1]\t10\t20", "Param.txt line 1: more values than Iterations[1] takes, left over: 20"},
        {"whole number", "Iterations[2]\t7", "Param.txt line 1: Iterations[2] read as Iterations[1]"},
        {"whole number", "AttributeSet[1]\t258", "Param.txt line 1: value 258 of AttributeSet[1] read as 2"},
        {"switch", "LoadTraffic[1]\tY", ""},
        {"switch", "LoadTraffic[1]\tY Y", "Param.txt line 1: value Y Y of LoadTraffic[1] read as Y"},
        {"letter", "Model[1]\t E ", ""},
        {"letter", "Model[1]\tEP", "Param.txt line 1: value EP of Model[1] read as E"},
        {"letter", "CascadeTimes[1]\tY", ""},  // an older file's form, read as 3
        {"letter", "CascadeTimes[1]\t2147483647", "Param.txt line 1: value 2147483647 of CascadeTimes[1] read as 2"},
        {"letter", "Model[]\tE", "Param.txt line 1: Model[] read as Model[1]"},
        {"letter", "Model[1]x\tE", "Param.txt line 1: Model[1]x read as Model[1]"},
        {"text", "EmailSubject[1]\tKez II Run Has Finished", ""},
        {"text", "HighwayName[1]\tTown.dta\tOld.dta",
         "Param.txt line 1: more values than HighwayName[1] takes, left over: Old.dta"},
        {"range", "DoPurpose[1-8]\tY\tN\tY\tN\tN\tN\tN\t", ""},
        {"range", "DoPurpose[1-8]\tY Y\tN\tY\tN\tN\tN\tN", "Param.txt line 1: value Y Y of DoPurpose[1] read as Y"},
        {"range", "DoPurpose[1-8]\tY\tN\tY\tN\tN\tN\tN", "Param.txt line 1: no value for DoPurpose[8], read as blank"},
        {"range", "ModeNames[1-8]\tAuto\tTransit\tWalk\tShared ride\tFifth Mode\tSixth Mode\tSeventh Mode\tEighth Mode",
         ""},
        {"range", "ModeNames[1-8]\tAuto Transit\tWalk\tShared ride\tFifth Mode\tSixth Mode\tSeventh Mode\tEighth Mode",
         "Param.txt line 1: no value for ModeNames[8], read as empty"},
        {"range", "ThroughGapY[1-2147483647]\t5.5", "Param.txt line 1: ThroughGapY[1-2147483647] read as ThroughGapY[1]"},
        {"indexed", "Beta[3,1-2]\t0.1\t0.2", ""},
        {"indexed", "Beta[1-3,1-2]\t0.1\t0.2", "Param.txt line 1: Beta[1-3,1-2] read as Beta[1,1-2]"},
        {"indexed", "Beta[1,2,3]\t0.1", "Param.txt line 1: Beta[1,2,3] read as Beta[1,2]"},
        {"indexed", "ThirdModeString[1,2-3]\tX1\tX2", ""},  // the older two-index form
        {"indexed", "NestLevel1[2,1-4]\tA\t4 T\tN\tN", "Param.txt line 1: value 4 T of NestLevel1[2,2] read as 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + ": " + c.text);
        ParameterStore named = MarkedStore();
        ParameterFindings findings;
        ApplyParameterText(named, c.text, &findings);
        const std::string expected = c.finding;
        EXPECT_EQ(findings.Lines(), expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
        EXPECT_EQ(findings.firstMisread, expected);
        ParameterStore plain = MarkedStore();
        ApplyParameterText(plain, c.text);
        EXPECT_EQ(FormatParameterFile(named), FormatParameterFile(plain));
    }
}

// The check knows no line form of its own: every line a save writes (the sample's
// "Param.txt" holds each line form of the key table) is read as written, and each
// of four mistakes made in any of them is named as a line read otherwise: a value
// too many, the last value left out, a blank in place of the TAB after the first
// value, and the last index item one past the key's elements.
TEST(ParameterGrammar, EveryMistakeInALineASaveWritesIsNamed) {
    const std::string file = fixture::ReadFile(fixture::SampleFolder() + "Param.txt");
    ParameterStore st = MarkedStore();
    const auto misread = [&st](const std::string& text) {
        ParameterFindings findings;
        ApplyParameterText(st, text, &findings);
        return findings.firstMisread;
    };
    int lines = 0;
    for (std::size_t at = 0, end; (end = file.find("\r\n", at)) != std::string::npos; at = end + 2) {
        const std::string line = file.substr(at, end - at);
        if (line.empty()) continue;
        ++lines;
        SCOPED_TRACE(line);
        EXPECT_EQ(misread(line), "");
        EXPECT_NE(misread(line + "\tx"), "");
        EXPECT_NE(misread(line.substr(0, line.rfind('\t'))), "");
        const std::size_t second = line.find('\t', line.find('\t') + 1);
        if (second != std::string::npos) {
            EXPECT_NE(misread(line.substr(0, second) + " " + line.substr(second + 1)), "");
        }
        const ParameterKey* key = FindParameterKey(line.substr(0, line.find('[')));
        ASSERT_NE(key, nullptr);
        const int past = (key->rank == 0 ? 1 : key->dims[static_cast<std::size_t>(key->rank - 1)].high) + 1;
        const std::size_t close = line.find(']');
        const std::size_t item = line.find_last_of("[,-", close);
        EXPECT_NE(misread(line.substr(0, item + 1) + std::to_string(past) + line.substr(close)), "");
    }
    EXPECT_EQ(lines, 2350);
}

// A damaged file names its first 50 findings and counts the others.
TEST(ParameterGrammar, FindingsPastTheFiftiethAreCounted) {
    std::string text;
    for (int i = 1; i <= 60; ++i) text += "Nonsense" + std::to_string(i) + "[1]\t1\n";
    ParameterStore st = MarkedStore();
    ParameterFindings findings;
    ApplyParameterText(st, text, &findings);
    const std::vector<std::string> lines = findings.Lines();
    ASSERT_EQ(lines.size(), 51u);
    EXPECT_EQ(lines[49], "Param.txt line 50 ignored: unknown key Nonsense50");
    EXPECT_EQ(lines[50], "Param.txt: 10 more lines or values ignored or misread");
}

TEST(ParameterGrammar, NamesWithoutEffectChangeNothing) {
    ParameterStore st = MarkedStore();
    const std::string before = FormatParameterFile(st);
    ApplyParameterText(st, "FixedLamda[1]\tY\nMinAssignTime[1]\t3\nEntropyDamping[1]\t1\nCreate3rdModeClass[1]\tB");
    EXPECT_EQ(FormatParameterFile(st), before);
    EXPECT_NE(FindParameterKey("add3rdmodeclass"), nullptr);
}

TEST(ParameterKeys, LookupIgnoresCaseAndKnowsAllNames) {
    EXPECT_EQ(ParameterKeys().size(), 423u);
    EXPECT_EQ(FindParameterKey("minrsquare"), &KeyOf(ParameterKeyId::minRSquare));
    EXPECT_EQ(FindParameterKey("THIRDMODESTRING"), &KeyOf(ParameterKeyId::ThirdModeString));
    EXPECT_EQ(FindParameterKey("FrictionParameters"), nullptr);  // a shared table, not a key
    EXPECT_EQ(FindParameterKey(""), nullptr);
}

TEST(ParameterDefaults, IrregularDefaultsAndKeysWithoutDefault) {
    ParameterStore st;
    st.PurpName[1] = "HBW";
    st.BalanceCode[4] = 'A';
    st.EqualizeArray[4] = 'Y';
    st.Beta[2][3] = 0.9;
    st.Model = 'P';
    st.CountRange[24] = 1;
    SetParameterDefaults(st);

    struct Expect {
        const char* what;
        std::string actual;
        std::string expected;
    };
    const Expect cases[] = {
        {"PurpName[1] has no default", st.PurpName[1], "HBW"},
        {"PurpName[5]", st.PurpName[5], "HB4"},
        {"PurpName[8]", st.PurpName[8], "HB7"},
        {"BalanceCode[4] has no default", std::string(1, st.BalanceCode[4]), "A"},
        {"BalanceCode[5]", std::string(1, st.BalanceCode[5]), "P"},
        {"EqualizeArray[3]", std::string(1, st.EqualizeArray[3]), "N"},
        {"EqualizeArray[4] (Equalize) has no default", std::string(1, st.EqualizeArray[4]), "Y"},
        {"Model has no default", std::string(1, st.Model), "P"},
        {"Beta[2][3] has no default", std::to_string(st.Beta[2][3]), std::to_string(0.9)},
        {"Beta[2][5]", std::to_string(st.Beta[2][5]), std::to_string(0.1)},
        {"Alpha[10][8]", std::to_string(st.Alpha[10][8]), std::to_string(2.0)},
        {"Variable2Name[2]", st.Variable2Name[2], "Variable2"},
        {"CrossClassRowName[1][4]", st.CrossClassRowName[1][4], "3+"},
        {"CrossClassRowName[2][3]", st.CrossClassRowName[2][3], "Level 3"},
        {"CrossClassColumnName[1][5]", st.CrossClassColumnName[1][5], "5+"},
        {"CrossClassColumnName[2][5]", st.CrossClassColumnName[2][5], "Level 5"},
        {"PollutantName[10]", st.PollutantName[10], "Index 10"},
        {"ModeNames[3]", st.ModeNames[3], "Third Mode"},
        {"Level1NestName[5]", st.Level1NestName[5], "Nest5"},
        {"Level2NestName[1]", st.Level2NestName[1], "Combination1"},
        {"NestLevel1[4] nest 1 place 1", std::string(1, st.NestLevel1[4][1][1]), "A"},
        {"NestLevel1[4] nest 5 place 4", std::string(1, st.NestLevel1[4][5][4]), "N"},
        {"NestLevel2[8] group 1 place 1", std::string(1, st.NestLevel2[8][1][1]), "1"},
        {"NestLevel2[8] group 3 place 2", std::string(1, st.NestLevel2[8][3][2]), "N"},
        {"CountRange[1]", std::to_string(st.CountRange[1]), "500"},
        {"CountRange[17]", std::to_string(st.CountRange[17]), "75000"},
        {"CountRange[18]", std::to_string(st.CountRange[18]), "400000"},
        {"CountRange[24]", std::to_string(st.CountRange[24]), "400000"},
        {"ProdString[10][8]", st.ProdString[10][8], "0"},
        {"ThirdModeString[1][1][8]", st.ThirdModeString[1][1][8], "0"},
        {"EmailSubject", st.EmailSubject, "Kez II Run Has Finished"},
        {"DemographicNames[5]", st.DemographicNames[5], "Demographic 5 (CBD Retail)"},
        {"ClassList[10]", std::string(1, st.ClassList[10]), "-"},
        {"MaxThreads", std::to_string(st.MaxThreads), "64"},
        {"ODTolerance", FormatParameterFile(st).find("ODTolerance[1]\t 1.00000000000000E-0005") != std::string::npos
                            ? "found" : "missing", "found"},
    };
    for (const Expect& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.actual, c.expected);
    }
}

TEST(ParameterStoreCopy, ViewsStayBoundToTheirOwnStore) {
    ParameterStore a;
    a.Beta[1][1] = 1.0;
    ParameterStore b = a;
    b.Beta[1][1] = 2.0;
    b.Equalize = 'Y';
    EXPECT_EQ(a.Beta[1][1], 1.0);
    EXPECT_EQ(b.FrictionParameters[1][1], 2.0);
    EXPECT_EQ(a.EqualizeArray[4], '\0');
    a = b;
    EXPECT_EQ(a.Beta[1][1], 2.0);
    EXPECT_EQ(a.Equalize, 'Y');
}

}  // namespace
}  // namespace kez
