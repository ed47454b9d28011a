// The rate files of a parameter set: their names, the production-rate tables and
// their checks, hour rates in both orders of a pair, hour adjustments, and the
// messages of files that cannot be read or end early.
#include <gtest/gtest.h>

#include "demand/generation/parameter_set_files.h"
#include "demand/generation/rate_files.h"
#include "model/context.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Scratch project whose context the readers take. Flip is set to 'N', so each hour-rate pair is
// read production side first unless a test changes it.
struct RateProject {
    ScratchProject p;
    Context& ctx = p.ctx;
    DemandState& d = *ctx.demand;
    RateProject() { ctx.params.Flip = 'N'; }
    // Files go into the project folder, where the readers look for them.
    void Write(const std::string& name, const std::string& text) { p.Write(p.project(), name, text); }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : p.host.messageBoxes) texts.push_back(box.text);
        return texts;
    }
    // A box text with "@" standing for the project folder, where the files are.
    std::string InProject(std::string text) const {
        // Only the first '@' is replaced, and each expected box holds one.
        if (const auto at = text.find('@'); at != std::string::npos) text.replace(at, 1, p.project());
        return text;
    }
};

// 24 lines of `line`, each ended.
std::string HourLines(const std::string& line, int count = 24) {
    std::string text;
    // Lines end in CR LF, and the default of 24 gives one line per hour.
    for (int h = 0; h < count; ++h) text += line + "\r\n";
    return text;
}

// Sets 1 to 9 append their digit, and set 10 appends 'A'.
TEST(ParameterSetFiles, SetCharacterStandsBeforeTheExtension) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"PRATES", 1, "PRATES1.TXT"}, {"HRATES", 3, "HRATES3.TXT"}, {"HADJUST", 9, "HADJUST9.TXT"},
        {"PRATES", 10, "PRATESA.TXT"}};
    for (const auto& [stem, set, name] : cases) EXPECT_EQ(ParameterSetFileName(stem, set), name);
}

// RatesByIncome decides whether the first field or the second is the row's key. The third field is
// trips per household, and percentages follow from the fourth. The file is written in lower case
// and is still found.
TEST(ProductionRates, RowsKeyedByAutosOrByIncome) {
    for (const bool byIncome : {false, true}) {
        RateProject r;
        r.d.RatesByIncome = byIncome;
        r.Write("prates2.txt", "20000 0.5 4 50 50\r\n40000\t1.5 6 10 20 30 40\r\n\r\n60000 2 8 12.5 12.5 12.5 12.5 "
                               "12.5 12.5 12.5 12.5 99");
        ASSERT_TRUE(ReadProductionRates(r.ctx, 2)) << r.p.LastError();
        const auto& rows = r.d.ProductionRates[2];
        ASSERT_EQ(rows.size(), 3u);  // the blank line is no row
        EXPECT_EQ(rows[1].Key, byIncome ? 40000 : 1.5);
        EXPECT_EQ(rows[1].TripsPerHousehold, 6);
        EXPECT_EQ((std::vector<double>(rows[1].Percentages.begin() + 1, rows[1].Percentages.end())),
                  (std::vector<double>{10, 20, 30, 40, 0, 0, 0, 0}));
        // Percentages has slots 1 to 8. Missing ones are 0, and a ninth value (99 here) is
        // dropped.
        EXPECT_EQ(rows[2].Percentages[8], 12.5);  // a ninth percentage is passed over
    }
}

// An empty boxes list means the read must succeed. Otherwise the boxes must appear in this order
// and the run must be stopped.
struct CheckCase {
    const char* name;
    bool byIncome;
    const char* file;
    std::vector<std::string> boxes;
    friend void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }
};

class ProductionRateChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(ProductionRateChecks, ShowTheFailuresOfTheFirstBadRow) {
    const CheckCase& c = GetParam();
    RateProject r;
    r.d.RatesByIncome = c.byIncome;
    r.Write("PRATES1.TXT", c.file);
    EXPECT_EQ(ReadProductionRates(r.ctx, 1), c.boxes.empty());
    EXPECT_EQ(r.ctx.Stopped(), !c.boxes.empty());
    std::vector<std::string> wanted;
    for (const std::string& box : c.boxes) wanted.push_back(r.InProject(box));
    EXPECT_EQ(r.Boxes(), wanted);
}

// 100.5 is accepted and 98.9 refused. When one row fails both checks, the percentage box comes
// before the trips box. A key below the row before is refused, and the first row is compared
// against 0, so -1 fails.
INSTANTIATE_TEST_SUITE_P(
    Rows, ProductionRateChecks,
    ::testing::Values(
        CheckCase{"Percentages100Point5", false, "0 0 2 50 50.5\r\n", {}},
        // The detail names the file and the row's line, blank lines counted (a
        // falling key too, with the row's number among the rates).
        CheckCase{"Percentages98Point9", false, "0 0 2 50 48.9\r\n",
                  {"Production rates:  Percentages are inconsistent!\n\r@PRATES1.TXT line 1: percentages add up to 98.9"}},
        CheckCase{"BothTestsFail", false, "0 0 2 50 50\r\n\r\n0 1 0 50 48.9\r\n",
                  {"Production rates:  Percentages are inconsistent!\n\r@PRATES1.TXT line 3: percentages add up to 98.9",
                   "Production rates:  Person trips not positive!\n\r@PRATES1.TXT line 3: trips per household 0."}},
        CheckCase{"FallingAutos", false, "0 1 2 100\r\n0 2 2 100\r\n0 1.5 2 100\r\n",
                  {"Production rates:  Autos/HH is inconsistent!\n\r@PRATES1.TXT line 3: 1.5 is below the row before (2); Line is 3"}},
        CheckCase{"FallingIncome", true, "30000 0 2 100\r\n20000 1 2 100\r\n",
                  {"Production rates:  Income is inconsistent!\n\r@PRATES1.TXT line 2: 20000 is below the row before (30000); Line is 2"}},
        CheckCase{"NegativeFirstKey", false, "0 -1 2 100\r\n", {"Production rates:  Autos/HH is inconsistent!\n\r@PRATES1.TXT line 1: -1 is below the row before (0); Line is 1"}}),
    [](const ::testing::TestParamInfo<CheckCase>& row) { return std::string(row.param.name); });

TEST(ProductionRates, AHundredAndFirstRowIsRefusedWithItsLine) {
    RateProject r;
    std::string text;
    // Keys run 0 to 100 upward, so the 101st row breaks only the row limit.
    for (int row = 0; row < 101; ++row) text += "0 " + std::to_string(row) + " 2 100\r\n";
    r.Write("PRATES4.TXT", text);
    EXPECT_FALSE(ReadProductionRates(r.ctx, 4));
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{r.InProject("Unable to read file: PRATES4.TXT!\n\r@PRATES4.TXT: Line is 101")});
}

TEST(HourRates, PairsFillThePurposesTheLineReaches) {
    RateProject r;
    // On the first line, pairs (0.1, 0.2), (0.3, 0.4) and (0.5, 0.6) fill purposes 1 to 3 for hour
    // 0. The 23 lines after it fill hours 1 to 23.
    r.Write("HRATESA.TXT", "0.1 0.2 0.3 0.4 0.5 0.6\r\n" + HourLines("1 2", 23));
    ASSERT_TRUE(ReadHourRates(r.ctx, 10)) << r.p.LastError();
    const HourRateTable& rates = r.d.HourRates[10];
    // Row h holds the first number of each pair and row 24+h the second; purposes the line doesn't
    // reach stay 0.
    EXPECT_EQ((std::vector<double>(rates[0].begin() + 1, rates[0].end())),
              (std::vector<double>{0.1, 0.3, 0.5, 0, 0, 0, 0, 0}));
    EXPECT_EQ((std::vector<double>(rates[24].begin() + 1, rates[24].end())),
              (std::vector<double>{0.2, 0.4, 0.6, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rates[23][1], 1);
    EXPECT_EQ(rates[47][1], 2);
}

TEST(HourRates, FlipReadsEachPairAttractionFirst) {
    RateProject r;
    r.ctx.params.Flip = 'Y';
    // With Flip 'Y' the first number of each pair goes to the second half of the table.
    r.Write("HRATES1.TXT", HourLines("4 6"));
    ASSERT_TRUE(ReadHourRates(r.ctx, 1)) << r.p.LastError();
    EXPECT_EQ(r.d.HourRates[1][7][1], 6);        // PtoA of hour 7
    EXPECT_EQ(r.d.HourRates[1][24 + 7][1], 4);   // AtoP of hour 7
}

TEST(HourAdjustments, SetOneFallsBackToTheFileWithoutSetCharacter) {
    RateProject r;
    // Each of the 24 lines is one hour, and its numbers fill purposes 1 to 3 in order.
    r.Write("HADJUST.TXT", HourLines("1 2 3"));
    ASSERT_TRUE(ReadHourAdjust(r.ctx, 1)) << r.p.LastError();
    EXPECT_EQ((std::vector<double>(r.d.HourAdjustments[1][5].begin() + 1, r.d.HourAdjustments[1][5].end())),
              (std::vector<double>{1, 2, 3, 0, 0, 0, 0, 0}));
    // Set 2 has no such fallback.
    EXPECT_FALSE(ReadHourAdjust(r.ctx, 2));
    // LastError holds the most recent failure text, here naming HADJUST2.TXT in the project
    // folder.
    EXPECT_EQ(r.p.LastError(), r.InProject("Unable to read file: HADJUST2.TXT!\n\r@HADJUST2.TXT: not found"));
}

struct HourFileCase {
    const char* name;
    bool adjustments;
    // A null file means nothing is written, so the reader must report it as not found.
    const char* file;  // nullptr: missing
    std::string text;
    const char* box;
    friend void PrintTo(const HourFileCase& c, std::ostream* os) { *os << c.name; }
};

class HourFileFaults : public ::testing::TestWithParam<HourFileCase> {};

TEST_P(HourFileFaults, StopTheRun) {
    const HourFileCase& c = GetParam();
    RateProject r;
    if (c.file != nullptr) r.Write(c.file, c.text);
    // Set 3 throughout, so every expected name ends in 3.
    EXPECT_FALSE(c.adjustments ? ReadHourAdjust(r.ctx, 3) : ReadHourRates(r.ctx, 3));
    EXPECT_TRUE(r.ctx.Stopped());
    EXPECT_EQ(r.Boxes(), std::vector<std::string>{r.InProject(c.box)});
}

INSTANTIATE_TEST_SUITE_P(
    Files, HourFileFaults,
    ::testing::Values(
        HourFileCase{"RatesMissing", false, nullptr, "", "Unable to read file: HRATES3.TXT!\n\r@HRATES3.TXT: not found"},
        HourFileCase{"Rates23Lines", false, "HRATES3.TXT", HourLines("1 1", 23),
                     "Unexpected end of hour rates file!\n\r@HRATES3.TXT line 24: missing or without its line end"},
        HourFileCase{"RatesLastLineUnended", false, "HRATES3.TXT", HourLines("1 1", 23) + "1 1",
                     "Unexpected end of hour rates file!\n\r@HRATES3.TXT line 24: missing or without its line end"},
        HourFileCase{"RatesNotANumber", false, "HRATES3.TXT", "1 x\r\n" + HourLines("1 1", 23),
                     "Unable to read file: HRATES3.TXT!\n\r@HRATES3.TXT line 1 field 2: \"x\" is not a number"},
        HourFileCase{"AdjustMissing", true, nullptr, "", "Unable to read file: HADJUST3.TXT!\n\r@HADJUST3.TXT: not found"},
        HourFileCase{"Adjust23Lines", true, "HADJUST3.TXT", HourLines("1", 23),
                     "Unexpected end of hour adjustment file!\n\r@HADJUST3.TXT line 24: missing or without its line end"},
        HourFileCase{"AdjustLastLineUnended", true, "HADJUST3.TXT", HourLines("1", 23) + "1",
                     "Unexpected end of hour adjustment file!\n\r@HADJUST3.TXT line 24: missing or without its line end"}),
    [](const ::testing::TestParamInfo<HourFileCase>& row) { return std::string(row.param.name); });

// A cell left empty between two TABs (as a spreadsheet writes it) reads 0 in its
// place, the cells after it keeping theirs; the first of each file is named with
// its line and field. One TAB, or blanks, between two numbers make no empty cell.
TEST(RateFiles, AnEmptyCellBetweenTwoTabsReadsZeroInItsPlaceAndIsNamed) {
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "empty cells" : "one TAB");
        // TAB, blank, TAB makes an empty cell. The other pass puts a single TAB between the same
        // numbers.
        const std::string gap = empty ? "\t \t" : "\t";
        RateProject r;
        r.Write("HRATES3.TXT", "1" + gap + "3\t4\r\n" + HourLines("1 1", 23));
        // The third line holds hour 2, so the empty cell lands in adjust[2].
        r.Write("HADJUST3.TXT", HourLines("5", 2) + "1" + gap + "3\r\n" + HourLines("5", 21));
        r.Write("PRATES3.TXT", "20000\t0.5\t4\t50" + gap + "50\r\n");
        ASSERT_TRUE(ReadHourRates(r.ctx, 3)) << r.p.LastError();
        ASSERT_TRUE(ReadHourAdjust(r.ctx, 3)) << r.p.LastError();
        ASSERT_TRUE(ReadProductionRates(r.ctx, 3)) << r.p.LastError();
        const auto& rates = r.d.HourRates[3];
        const auto& adjust = r.d.HourAdjustments[3];
        const auto& row = r.d.ProductionRates[3].at(0);
        // With the empty cell the hour line reads 1, 0, 3, 4. Without it the line reads 1, 3, 4,
        // leaving purpose 2's second number at 0.
        if (empty) {
            // Hour 0: purpose 1 from production 1, back 0; purpose 2 from production 3, back 4.
            EXPECT_EQ((std::vector<double>{rates[0][1], rates[24][1], rates[0][2], rates[24][2]}),
                      (std::vector<double>{1, 0, 3, 4}));
            EXPECT_EQ((std::vector<double>{adjust[2][1], adjust[2][2], adjust[2][3]}), (std::vector<double>{1, 0, 3}));
            EXPECT_EQ((std::vector<double>{row.Percentages[1], row.Percentages[2], row.Percentages[3]}),
                      (std::vector<double>{50, 0, 50}));
            // One warning per file, naming the empty cell's field. The line is quoted with each
            // TAB shown as <TAB>.
            EXPECT_EQ(r.p.host.readingWarnings,
                      (std::vector<std::string>{
                          "HRATES3.TXT line 1 field 2: a field without a number was read as 0: 1<TAB> <TAB>3<TAB>4",
                          "HADJUST3.TXT line 3 field 2: a field without a number was read as 0: 1<TAB> <TAB>3",
                          "PRATES3.TXT line 1 field 5: a field without a number was read as 0: "
                          "20000<TAB>0.5<TAB>4<TAB>50<TAB> <TAB>50"}));
        } else {
            EXPECT_EQ((std::vector<double>{rates[0][1], rates[24][1], rates[0][2], rates[24][2]}),
                      (std::vector<double>{1, 3, 4, 0}));
            EXPECT_EQ((std::vector<double>{adjust[2][1], adjust[2][2], adjust[2][3]}), (std::vector<double>{1, 3, 0}));
            EXPECT_EQ((std::vector<double>{row.Percentages[1], row.Percentages[2], row.Percentages[3]}),
                      (std::vector<double>{50, 50, 0}));
            EXPECT_TRUE(r.p.host.readingWarnings.empty());
        }
    }
}

TEST(ProductionRates, MissingUnreadableOrEmptyFilesAreNamed) {
    // In order: no file, a word, a number too large for a double, a row of two numbers, and a file
    // of only blank lines. Each gives its own detail after the shared first line.
    const std::pair<const char*, const char*> cases[] = {
        {nullptr, "Unable to read file: PRATESA.TXT!\n\r@PRATESA.TXT: not found"},
        {"0 1 two 100\r\n", "Unable to read file: PRATESA.TXT!\n\r@PRATESA.TXT line 1 field 3: \"two\" is not a number"},
        {"0 1 1e999 100\r\n", "Unable to read file: PRATESA.TXT!\n\r@PRATESA.TXT line 1 field 3: \"1e999\" is out of range"},
        {"0 1\r\n", "Unable to read file: PRATESA.TXT!\n\r@PRATESA.TXT line 1: fewer than 3 numbers"},
        {" \r\n\r\n", "Unable to read file: PRATESA.TXT!\n\r@PRATESA.TXT: no rates"}};
    for (const auto& [text, box] : cases) {
        RateProject r;
        if (text != nullptr) r.Write("PRATESA.TXT", text);
        EXPECT_FALSE(ReadProductionRates(r.ctx, 10));
        EXPECT_EQ(r.p.LastError(), r.InProject(box));
    }
}

}  // namespace
}  // namespace kez
