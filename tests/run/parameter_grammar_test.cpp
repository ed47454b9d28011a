// The line grammar of "Param.txt" (keys, index lists, TAB-separated values),
// the elements a line fills, and the defaults a load sets.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "params/parameter_keys.h"
#include "params/parameter_letters.h"
#include "params/parameter_switches.h"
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
        {"integer field 2.0 reads 2", "Iterations[1]\t2.0", [](const ParameterStore& s) { EXPECT_EQ(s.Iterations, 2); }},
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
        {"range partly out", "BalanceCode[7-9]\tA\tN\tC",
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
        {"method letters and codes are no switches: read by their sets",
         "Model[1]\tE\r\nNestLevel1[1,1-2]\tA\tt\r\nTableRefine[1]\tl",
         {"Param.txt line 2: value t of NestLevel1[1,2] not one of A, T, 3, 4, 5, 6, 7, 8, N, read as N (an empty "
          "place in the nest)",
          "Param.txt line 3: value l of TableRefine[1] not one of N, E, L, U, W, S, B, M, read as N (no refinement)"}},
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
                        "BalanceCode[1-2]\tA\tN\nFixedLamda[1]\tY\nMinAssignTime[1]\tsoon\n"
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

// A whole number written in any number form (as a save writes a real, or as a
// spreadsheet or a script writes a count) is read as that number by every key
// of whole numbers, whatever its kind and index: the store is the one that the
// plain form gives, and nothing is named. A number with a fraction, even one a
// Double cannot hold apart from a whole number, is named and read as 0, as is
// a whole number beyond what the key holds.
TEST(ParameterGrammar, WholeNumbersInAnyFormReadAsThatNumber) {
    const char* const keys[] = {"EquilibriumIter[1]", "CountRange[3]", "AttributeSet[2]"};
    const char* const wholeForms[] = {"10.0", "1e1", "1E+1", " 1.00000000000000E+0001", "+10.", "100e-1",
                                      "0.1e2", "10.000", "00010.0"};
    for (const char* key : keys) {
        ParameterStore plain = MarkedStore();
        ApplyParameterText(plain, std::string(key) + "\t10");
        for (const char* form : wholeForms) {
            SCOPED_TRACE(std::string(key) + " " + form);
            ParameterStore st = MarkedStore();
            ParameterFindings findings;
            ApplyParameterText(st, std::string(key) + "\t" + form, &findings);
            EXPECT_EQ(findings.Lines(), std::vector<std::string>{});
            EXPECT_TRUE(FormatParameterFile(st) == FormatParameterFile(plain));
        }
    }
    ParameterStore st = MarkedStore();
    ApplyParameterText(st, "EquilibriumIter[1]\t1e1\nCountRange[1-2]\t-0.0\t2.50e1\nAttributeSet[1]\t 2.55E+0002");
    EXPECT_EQ(st.EquilibriumIter, 10);
    EXPECT_EQ(st.CountRange[1], 0);
    EXPECT_EQ(st.CountRange[2], 25);
    EXPECT_EQ(st.AttributeSet[1], 255);

    const struct {
        const char* text;
        const char* finding;
    } named[] = {
        {"EquilibriumIter[1]\t2.5", "value 2.5 of EquilibriumIter[1] not a whole number, read as 0"},
        {"EquilibriumIter[1]\t1.05e1", "value 1.05e1 of EquilibriumIter[1] not a whole number, read as 0"},
        {"EquilibriumIter[1]\t10.00000000000000001",
         "value 10.00000000000000001 of EquilibriumIter[1] not a whole number, read as 0"},
        {"CountRange[3]\t1e-1", "value 1e-1 of CountRange[3] not a whole number, read as 0"},
        {"CountRange[3]\t1e10", "value 1e10 of CountRange[3] out of range, read as 0"},
        {"AttributeSet[2]\t-1e40", "value -1e40 of AttributeSet[2] out of range, read as 0"},
        {"AttributeSet[2]\t258.0", "value 258.0 of AttributeSet[2] read as 2"},
    };
    for (const auto& c : named) {
        SCOPED_TRACE(c.text);
        ParameterStore read = MarkedStore();
        ParameterFindings findings;
        ApplyParameterText(read, c.text, &findings);
        EXPECT_EQ(findings.Lines(), std::vector<std::string>{std::string("Param.txt line 1: ") + c.finding});
        EXPECT_EQ(findings.firstMisread, findings.Lines().front());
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
         "Param.txt line 1: value 0.12345678901234567 of StepSize[1] kept as written: a save would round it to "
         "1.23456789012346E-0001"},
        {"number", "ActualSpeedMultiplier[1]\t1.0000000000000002",
         "Param.txt line 1: value 1.0000000000000002 of ActualSpeedMultiplier[1] kept as written: a save would round "
         "it to 1.00000000000000E+0000"},
        {"number", "Beta[1,1-2]\t0.081234567890123456\t0.5",
         "Param.txt line 1: value 0.081234567890123456 of Beta[1,1] kept as written: a save would round it to "
         "8.12345678901235E-0002"},
        {"whole number", "Iterations[1]\t 10 ", ""},
        // Text after a key's 30th character is no part of its name: read as the key.
        {"whole number", "Iterations                    XYZ[1]\t5",
         "Param.txt line 1: Iterations                    XYZ[1] read as Iterations[1]"},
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
        {"range", "DoPurpose[1-8]\tY\tN\tY\tN\tN\tN\tN\tN\t", ""},
        {"range", "DoPurpose[1-8]\tY\tN\tY\tN\tN\tN\tN\t",
         "Param.txt line 1: no value for DoPurpose[8] (an empty field), read as N (DoPurpose is yes only for Y)"},
        {"range", "DoPurpose[1-8]\tY\tN\tY\tN\tN\tN\tN",
         "Param.txt line 1: no value for DoPurpose[8], read as N (DoPurpose is yes only for Y)"},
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
        // A number read as written that a save would round is no misread.
        const bool rounded = expected.find(" kept as written: ") != std::string::npos;
        EXPECT_EQ(findings.firstMisread, rounded ? "" : expected);
        EXPECT_EQ(findings.firstRounded, rounded ? expected : "");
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

// A key whose value is a method, a code or a class letter: a letter outside its
// set is named with its line, saying how every step reads it, or that the run
// refuses it (the steps read it differently). One row per key of the table.
TEST(ParameterGrammar, ALetterOutsideItsKeysSetIsNamed) {
    const std::string refused = ", refused at the run's start (";
    const struct Case {
        ParameterKeyId key;
        const char* line;
        const char* finding;  // after "Param.txt line 1: value q of "
    } cases[] = {
        {ParameterKeyId::Model, "Model[1]\tq",
         "Model[1] not one of E, P, F, C, refused at the run's start (no trip distribution has this model)"},
        {ParameterKeyId::BalanceCode, "BalanceCode[3]\tq",
         "BalanceCode[3] not one of P, A, N, blank, refused at the run's start (the gravity passes read it as "
         "balanced, the balancing as not)"},
        {ParameterKeyId::TripType, "TripType[1]\tq",
         "TripType[1] not one of P, V, blank, refused at the run's start (the occupancies read it as P, the hour "
         "adjustment as V)"},
        {ParameterKeyId::DefaultProd, "DefaultProd[1]\tq",
         "DefaultProd[1] not one of Y, N, C, read as no production model (the linear terms alone)"},
        {ParameterKeyId::Someway94, "Someway94[1]\tq",
         "Someway94[1] not one of N, Y, 7, 0, read as no method (no delay at intersections with some approaches "
         "signed)"},
        {ParameterKeyId::Signalized94, "Signalized94[1]\tq",
         "Signalized94[1] not one of N, Y, 7, read as no method (no delay at signalized intersections)"},
        {ParameterKeyId::AllWayDelayF, "AllWayDelayF[1]\tq",
         "AllWayDelayF[1] not one of M, 4, 7, blank, refused at the run's start (the delay takes parts of the 2000 "
         "formula and of the others)"},
        {ParameterKeyId::NestLevel1, "NestLevel1[2,3]\tq",
         "NestLevel1[2,3] not one of A, T, 3, 4, 5, 6, 7, 8, N, read as N (an empty place in the nest)"},
        {ParameterKeyId::NestLevel2, "NestLevel2[2,3]\tq",
         "NestLevel2[2,3] not one of 1, 2, 3, 4, 5, N, read as N (an empty place in the nest)"},
        {ParameterKeyId::AccumulateBase, "AccumulateBase[1]\tq",
         "AccumulateBase[1] not one of N, A, M, read as N (no base volumes in Output.dta)"},
        {ParameterKeyId::AddVTripsPlace, "AddVTripsPlace[1]\tq",
         "AddVTripsPlace[1] not one of C, A, read as C (the cascade folder)"},
        {ParameterKeyId::CascadeTable, "CascadeTable[1]\tq",
         "CascadeTable[1] not one of N, A, T, 4, 5, 6, 7, 8, read as N (no table for the cascade)"},
        {ParameterKeyId::CascadeAddBase, "CascadeAddBase[1]\tq",
         "CascadeAddBase[1] not one of N, T, M, read as N (no base movements for the cascade)"},
        {ParameterKeyId::CascadeTimes, "CascadeTimes[1]\tq",
         "CascadeTimes[1] not one of 2, 3, 4, 5, 6, 7, 8, Y, N, blank, refused at the run's start (on after passes, "
         "off without passes)"},
        {ParameterKeyId::ClassDynamicPaths, "ClassDynamicPaths[4]\tq",
         "ClassDynamicPaths[4] not one of N, Y, F, read as N (static paths)"},
        {ParameterKeyId::IntervalAddVTrips, "IntervalAddVTrips[1]\tq",
         "IntervalAddVTrips[1] not one of S, T, M, read as S (one table with one factor)"},
        {ParameterKeyId::IntervalAddFTrips, "IntervalAddFTrips[1]\tq",
         "IntervalAddFTrips[1] not one of S, T, N, read as S (one table with one factor)"},
        {ParameterKeyId::TableRefine, "TableRefine[1]\tq",
         "TableRefine[1] not one of N, E, L, U, W, S, B, M, read as N (no refinement)"},
        {ParameterKeyId::ExcludeExternals, "ExcludeExternals[1]\tq",
         "ExcludeExternals[1] not one of E, I, A, Y, read as A (every zone)"},
        {ParameterKeyId::LinksInclude, "LinksInclude[1]\tq",
         "LinksInclude[1] not one of B, C, A, read as A (every link)"},
        {ParameterKeyId::ClassHVAction, "ClassHVAction[1]\tq",
         "ClassHVAction[1] not one of A, F, E, read as none of A, F, E (each link's own equivalent)"},
        {ParameterKeyId::CascadeClass, "CascadeClass[1]\tq",
         "CascadeClass[1] not one of -, A to Z, refused at the run's start (a class to the table's END OF ROWS, "
         "none to its file name)"},
        {ParameterKeyId::ThirdModeTimesClass, "ThirdModeTimesClass[1]\tq",
         "ThirdModeTimesClass[1] not one of -, A to Z, refused at the run's start (class 1 after passes, no class "
         "in a run without passes)"},
        {ParameterKeyId::ClassList, "ClassList[7]\tq",
         "ClassList[7] not one of -, A to Z, refused at the run's start (a class in use to some steps, not in use "
         "to others)"},
    };
    std::set<ParameterKeyId> rows;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        rows.insert(c.key);
        ParameterStore st = MarkedStore();
        ParameterFindings findings;
        ApplyParameterText(st, c.line, &findings);
        const std::string expected = std::string("Param.txt line 1: value q of ") + c.finding;
        EXPECT_EQ(findings.Lines(), std::vector<std::string>{expected});
        EXPECT_EQ(findings.firstMisread, expected);
        // Refused or not, as the start of a run takes it.
        const LetterKey* entry = LetterKeyOf(c.key);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->reading == LetterReading::BothWays, expected.find(refused) != std::string::npos);
    }
    // Every key of the table has its row.
    for (const LetterKey& entry : LetterKeys()) EXPECT_TRUE(rows.contains(entry.key)) << KeyOf(entry.key).name;
    EXPECT_EQ(rows.size(), LetterKeys().size());
    // A letter of the set, in any element, and a blank (a save writes a key that a
    // file lacked so) are no finding of this kind; nor a lower-case letter for a
    // key that takes capitals only as names (the classes).
    for (const char* line : {"TableRefine[1]\tL", "ClassList[1-3]\t-\tT\tZ", "NestLevel1[8,17-20]\tA\tT\t8\tN",
                             "Signalized94[1]\t7", "CascadeTimes[1]\tY", "Someway94[1]\t "}) {
        SCOPED_TRACE(line);
        ParameterStore st;
        ParameterFindings findings;
        ApplyParameterText(st, line, &findings);
        EXPECT_EQ(findings.Lines(), std::vector<std::string>{});
    }
}

// Every letter key's default is a letter of its set, or none at all (a key
// without a default): a saved file of the defaults has no letter outside its set.
TEST(ParameterGrammar, LetterKeysDefaultToLettersOfTheirSets) {
    ParameterStore st;
    SetParameterDefaults(st);
    ParameterFindings findings;
    ApplyParameterText(st, FormatParameterFile(st), &findings);
    EXPECT_EQ(findings.Lines(), std::vector<std::string>{});
    for (const LetterKey& entry : LetterKeys()) {
        const ParameterKey& key = KeyOf(entry.key);
        SCOPED_TRACE(key.name);
        EXPECT_EQ(key.kind, ParameterKind::Flag);
        EXPECT_EQ(SwitchReadingOf(entry.key), SwitchReading::NotASwitch);
        // The run's start goes over the elements of a key of one index at most.
        if (entry.reading == LetterReading::BothWays) {
            EXPECT_LE(key.rank, 1);
        }
    }
}

// An empty field of a switch or a letter is read as a blank: named with what the
// blank is read as, inside the line as at its end. Where the element is a blank
// by default (as earlier versions saved it) the finding is no misreading: the
// save writes the blank and the next run reads the file as written. A blank written (as a save
// writes a switch that holds none), an empty text and an empty number (named as
// a number read as 0) are the other cases.
TEST(ParameterGrammar, AnEmptyFieldOfASwitchOrALetterIsNamed) {
    const struct Case {
        const char* name;
        const char* text;
        std::vector<std::string> findings;
        bool misread;  // read otherwise than written: the run leaves the file as written
    } cases[] = {
        {"a switch inside the line", "DoPurpose[1-8]\t\tY\tY\tY\tY\tY\tY\tY",
         {"Param.txt line 1: no value for DoPurpose[1] (an empty field), read as N (DoPurpose is yes only for Y); a save writes it as a blank"},
         false},
        {"a switch at the line's end", "DoPurpose[1-8]\tY\tY\tY\tY\tY\tY\tY\t",
         {"Param.txt line 1: no value for DoPurpose[8] (an empty field), read as N (DoPurpose is yes only for Y)"},
         true},
        {"a switch no only for N", "LoadTraffic[1]\t",
         {"Param.txt line 1: no value for LoadTraffic[1] (an empty field), read as Y (LoadTraffic is no only for N); a save writes it as a blank"},
         false},
        {"a switch read both ways", "Output[1]\t",
         {"Param.txt line 1: no value for Output[1] (an empty field), read as blank (some steps ask Output for Y, "
          "others for N); a save writes it as a blank"},
         false},
        {"a letter read one way", "ClassDynamicPaths[1-2]\tY\t",
         {"Param.txt line 1: no value for ClassDynamicPaths[2] (an empty field), read as N (static paths)"}, true},
        {"a class letter", "ClassList[1-3]\t-\t\tB",
         {"Param.txt line 1: no value for ClassList[2] (an empty field), read as blank"}, true},
        {"a number", "Beta[1,1-3]\t0.5\t\t0.5", {"Param.txt line 1: no value for Beta[1,2], read as 0"}, true},
        {"blanks written, as a save writes a switch that holds none", "Someway94[1]\t \r\nDoPurpose[1-2]\t \tY", {}, false},
        {"an empty text", "Mask[1]\t\r\nPurpName[1-2]\t\tHBO", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterStore st;
        SetParameterDefaults(st);
        ParameterFindings findings;
        ApplyParameterText(st, c.text, &findings);
        EXPECT_EQ(findings.Lines(), c.findings);
        EXPECT_EQ(!findings.firstMisread.empty(), c.misread);
    }
}

// A line whose values are parted by blanks in place of TABs, or that has fewer
// fields than the elements it names: every element left without a value is
// named with what it is read as, whatever the key's kind, and so is a first
// value that is read in part. The values stay read as the loader reads them.
TEST(ParameterGrammar, EveryElementALineLeavesWithoutAValueIsNamed) {
    const std::string yesOnly = ", read as N (DoPurpose is yes only for Y)";
    const struct Case {
        const char* kind;
        const char* text;
        std::vector<std::string> findings;  // after "Param.txt line 1"
    } cases[] = {
        {"switches parted by blanks", "DoPurpose[1-8]\tY Y N Y N N N N",
         {": value Y Y N Y N N N N of DoPurpose[1] read as Y", ": no value for DoPurpose[2]" + yesOnly,
          ": no value for DoPurpose[3]" + yesOnly, ": no value for DoPurpose[4]" + yesOnly,
          ": no value for DoPurpose[5]" + yesOnly, ": no value for DoPurpose[6]" + yesOnly,
          ": no value for DoPurpose[7]" + yesOnly, ": no value for DoPurpose[8]" + yesOnly}},
        {"a blank for one TAB", "DoPurpose[1-8]\tY Y\tN\tY\tN\tN\tN\tN",
         {": value Y Y of DoPurpose[1] read as Y", ": no value for DoPurpose[8]" + yesOnly}},
        {"switches, too few fields", "DoPurpose[1-3]\tY",
         {": no value for DoPurpose[2]" + yesOnly, ": no value for DoPurpose[3]" + yesOnly}},
        {"letters read one way", "TableRefine[1]\tN\r\nClassDynamicPaths[1-3]\tN Y",
         {" 2: value N Y of ClassDynamicPaths[1] read as N", " 2: no value for ClassDynamicPaths[2], read as N (static paths)",
          " 2: no value for ClassDynamicPaths[3], read as N (static paths)"}},
        {"letters the run refuses otherwise", "BalanceCode[1-4]\tP A\tN",
         {": value P A of BalanceCode[1] read as P", ": no value for BalanceCode[3], read as blank",
          ": no value for BalanceCode[4], read as blank"}},
        {"class letters", "ClassList[1-3]\t- T -",
         {": value - T - of ClassList[1] read as -", ": no value for ClassList[2], read as blank",
          ": no value for ClassList[3], read as blank"}},
        {"real numbers", "VCMultiplier[1-3]\t0.15 0.15 0.15",
         {": value 0.15 0.15 0.15 of VCMultiplier[1] not a number, read as 0",
          ": no value for VCMultiplier[2], read as 0", ": no value for VCMultiplier[3], read as 0"}},
        {"whole numbers", "CountRange[1-3]\t500 1500",
         {": value 500 1500 of CountRange[1] not a number, read as 0", ": no value for CountRange[2], read as 0",
          ": no value for CountRange[3], read as 0"}},
        {"bytes", "AttributeSet[1-2]\t1", {": no value for AttributeSet[2], read as 0"}},
        {"names", "ModeNames[1-3]\tAuto Transit",
         {": no value for ModeNames[2], read as empty", ": no value for ModeNames[3], read as empty"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        ParameterStore named = MarkedStore();
        ParameterFindings findings;
        ApplyParameterText(named, c.text, &findings);
        std::vector<std::string> expected;
        for (const std::string& finding : c.findings) {
            expected.push_back("Param.txt line" + std::string(finding.starts_with(":") ? " 1" : "") + finding);
        }
        EXPECT_EQ(findings.Lines(), expected);
        EXPECT_EQ(findings.firstMisread, expected.front());
        ParameterStore plain = MarkedStore();
        ApplyParameterText(plain, c.text);
        EXPECT_EQ(FormatParameterFile(named), FormatParameterFile(plain));
    }
}

// A control character in a line (a TAB aside, which parts the fields) is named
// with the line and the element, whatever the loader makes of it: trimmed off
// a value's end, read as no number, kept inside a text, or trimmed off the key.
// The values stay read as the loader reads them; a finding of a misread line
// leaves the file as written at a run's start.
TEST(ParameterGrammar, AControlCharacterInALineIsNamed) {
    using namespace std::string_literals;
    const struct Case {
        const char* name;
        std::string text;
        const char* finding;  // "" when the line is read as written
    } cases[] = {
        {"a NUL after a letter", "Model[1]\tE\0"s,
         "Param.txt line 1: value E? of Model[1] holds a control character (code 0), read as E"},
        {"before a letter", "Model[1]\t\x01" "E",
         "Param.txt line 1: value ?E of Model[1] holds a control character (code 1), read as E"},
        {"a NUL alone in a switch", "DoPurpose[1-2]\t\0\tY"s,
         "Param.txt line 1: value ? of DoPurpose[1] holds a control character (code 0), read as N (DoPurpose is yes "
         "only for Y)"},
        {"a DEL after a switch", "DoPurpose[1-2]\tY\x7f\tN",
         "Param.txt line 1: value Y? of DoPurpose[1] holds a control character (code 127), read as Y"},
        {"after a number", "StepSize[1]\t0.5\x1b",
         "Param.txt line 1: value 0.5? of StepSize[1] holds a control character (code 27), read as 0.5"},
        {"inside a number", "Iterations[1]\t1\x1b" "0",
         "Param.txt line 1: value 1?0 of Iterations[1] not a number, read as 0"},
        {"inside a name", "ModeNames[1-2]\tAuto\tWa\0lk"s,
         "Param.txt line 1: value Wa?lk of ModeNames[2] holds a control character (code 0), kept in the text"},
        {"in the key", "Model\0[1]\tE"s, "Param.txt line 1: Model?[1] read as Model[1]"},
        {"blanks around a letter", "Model[1]\t E ", ""},
        // A line that trims to nothing: blanks and TABs alone are an empty line,
        // control characters are the planner's and named.
        {"a line of control characters alone", "\x1a",
         "Param.txt line 1 ignored: control characters alone, \"?\" (a control character, code 26)"},
        {"a NUL between TABs", "\t\0\t"s,
         "Param.txt line 1 ignored: control characters alone, \" ? \" (a control character, code 0)"},
        {"blanks and TABs alone", " \t \t", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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

// Class 1, the cars, has no letter: a capital in ClassList[1] is named as
// ignored (every step passes it over); '-' is what a save writes there.
TEST(ParameterGrammar, ALetterOfClassOneIsNamedAsIgnored) {
    const struct Case {
        const char* text;
        const char* finding;  // "" when the line is read as written
    } cases[] = {
        {"ClassList[1-3]\tA\tT\t-",
         "Param.txt line 1: letter A of ClassList[1] ignored: class 1 (the cars) has no letter; classes 2 to 10 take "
         "letters"},
        {"ClassList[1]\tZ",
         "Param.txt line 1: letter Z of ClassList[1] ignored: class 1 (the cars) has no letter; classes 2 to 10 take "
         "letters"},
        {"ClassList[1-3]\t-\tA\t-", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ParameterStore st = MarkedStore();
        ParameterFindings findings;
        ApplyParameterText(st, c.text, &findings);
        const std::string expected = c.finding;
        EXPECT_EQ(findings.Lines(), expected.empty() ? std::vector<std::string>{} : std::vector<std::string>{expected});
        EXPECT_EQ(findings.firstMisread, expected);
    }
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
