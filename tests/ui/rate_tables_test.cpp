// The rate tables of the grid editors: cell texts of loaded values, the
// reading (each value in its column, an empty cell between two TABs as 0 in its
// place, a cell without a number kept as written, short lines, line ends of
// every kind), the file names of the sets, and saving in fields of ten
// characters through a temporary file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_folder.h"
#include "ui/rates/rate_tables.h"

namespace kez {
namespace {

struct RatesTest : fixture::ScratchProject {
    RatesTest() { ctx.run.ProjectFolder = project(); }
    RateRows Load(RateKind kind, int set) {
        RateRows rows;
        EXPECT_TRUE(LoadRateFile(ctx, kind, set, rows));
        return rows;
    }
};

TEST(RateTables, FileNamesOfTheSets) {
    EXPECT_EQ(RateFileName(RateKind::HourAdjust, 0), "HAdjust.txt");
    EXPECT_EQ(RateFileName(RateKind::HourAdjust, 3), "HAdjust3.txt");
    EXPECT_EQ(RateFileName(RateKind::Production, 3), "PRates3.txt");
    // Set 10 as the demand model reads it.
    EXPECT_EQ(RateFileName(RateKind::Production, 10), "PRatesA.txt");
    EXPECT_EQ(RateFileName(RateKind::HourRates, 10), "HRatesA.txt");
}

// A row's cells as the reading gave them: a number as "%g", a cell that holds
// no number as its text in quotes.
std::vector<std::vector<std::string>> Cells(const RateText& read) {
    std::vector<std::vector<std::string>> rows;
    for (const std::vector<RateCell>& row : read.rows) {
        std::vector<std::string> cells;
        for (const RateCell& cell : row) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "%g", cell.value);
            cells.push_back(cell.number ? std::string(buf) : "\"" + cell.text + "\"");
        }
        rows.push_back(std::move(cells));
    }
    return rows;
}

TEST(RateTables, EachValueIsReadInItsColumn) {
    struct Case {
        const char* what;
        RateKind kind;
        std::string text;
        std::vector<std::vector<std::string>> rows;
    };
    const Case cases[] = {
        {"a short line", RateKind::HourAdjust, "1 2 3\r\n", {{"1", "2", "3", "0", "0", "0", "0", "0"}}},
        {"CR LF, LF and trailing blanks give one grid", RateKind::HourAdjust, "1 2 \r\n3\n4 \t\r\n",
         {{"1", "2", "0", "0", "0", "0", "0", "0"}, {"3", "0", "0", "0", "0", "0", "0", "0"},
          {"4", "0", "0", "0", "0", "0", "0", "0"}}},
        {"a cell without a number keeps its column", RateKind::HourAdjust, "1 x 2 3\r\n",
         {{"1", "\"x\"", "2", "3", "0", "0", "0", "0"}}},
        {"an empty cell between two TABs reads 0 in its place", RateKind::HourAdjust, "1\t\t2\t \t\t3\r\n",
         {{"1", "0", "2", "0", "0", "3", "0", "0"}}},
        {"one TAB or blanks between numbers make no cell", RateKind::HourAdjust, "  1\t2  3 \t4\r\n",
         {{"1", "2", "3", "4", "0", "0", "0", "0"}}},
        {"a TAB first in the line makes an empty first cell", RateKind::HourAdjust, "\t1\t2\r\n",
         {{"0", "1", "2", "0", "0", "0", "0", "0"}}},
        {"a number out of range and a letter for a digit", RateKind::HourRates, "1e999\t3O\t5\r\n",
         {{"\"1e999\"", "\"3O\"", "5", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}}},
        {"a line that holds no value among the hours is an hour of zeros, as a run reads it", RateKind::HourAdjust,
         "5\r\n \t\r\n6\r\n\r\n",
         {{"5", "0", "0", "0", "0", "0", "0", "0"}, std::vector<std::string>(8, "0"), {"6", "0", "0", "0", "0", "0", "0", "0"},
          std::vector<std::string>(8, "0")}},
        {"a production file passes such lines over", RateKind::Production, "1 2 3\r\n\t\r\n4 5 6\r\n",
         {{"1", "2", "3", "0", "0", "0", "0", "0", "0", "0", "0"}, {"4", "5", "6", "0", "0", "0", "0", "0", "0", "0", "0"}}},
        {"an empty file gives one zero row", RateKind::HourRates, "", {std::vector<std::string>(16, "0")}},
        // A run reads a production line for its own row, and stops at one of fewer than three values.
        {"a production line of fewer than three values is a row of its own", RateKind::Production,
         "1\r\n2 3 60 40\r\n",
         {{"1", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}, {"2", "3", "60", "40", "0", "0", "0", "0", "0", "0", "0"}}},
        {"values past the last column are not read", RateKind::HourAdjust, "1 2 3 4 5 6 7 8 9\r\n",
         {{"1", "2", "3", "4", "5", "6", "7", "8"}}},
        // A run reads character 26 as a character of its cell, and so does the grid.
        {"character 26", RateKind::HourAdjust, "7 \x1a" "8\r\n", {{"7", "\"\x1a" "8\"", "0", "0", "0", "0", "0", "0"}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Cells(ReadRateText(c.kind, "HAdjust.txt", c.text)), c.rows) << c.what;
    }
}

// The box names what a run reads otherwise than written, and a run reads the
// 24 hours of an hour file and no line after them; it reads every line of the
// production rates.
TEST(RateTables, OnlyTheLinesARunReadsAreNamed) {
    const auto lines = [](int count, const std::string& last) {
        std::string text;
        for (int l = 1; l < count; ++l) text += "1 2 3\r\n";
        return text + last + "\r\n";
    };
    struct Case {
        const char* what;
        RateKind kind;
        std::string text;
        std::size_t line;  // the line of the cells below, and their row from 1
        std::vector<std::string> findings;
    };
    const std::vector<std::string> shown = {"1", "0", "\"3O\""};  // the first cells of that row, named or not
    const Case cases[] = {
        {"an hour file's line 24", RateKind::HourAdjust, lines(24, "1\t\t3O"), 24,
         {"HAdjust.txt line 24 field 2: a field without a number was read as 0: 1<TAB><TAB>3O",
          "HAdjust.txt line 24 field 3: \"3O\" is not a number: the grid shows it as written, and a run stops there"}},
        {"an hour file's line 25", RateKind::HourAdjust, lines(25, "1\t\t3O"), 25, {}},
        {"an empty cell and a note after the hours", RateKind::HourRates, lines(25, "1\t\t3O") + "total 24\r\n", 25,
         {}},
        {"lines without a value, and values beyond the columns, after the hours", RateKind::HourAdjust,
         lines(25, "1\t\t3O") + "\t\t\r\n\r\n1 2 3 4 5 6 7 8 9\r\n", 25, {}},
        {"the production rates' short line", RateKind::Production, lines(2, "1\t\t3O") + "2\r\n", 2,
         {"HAdjust.txt line 2 field 2: a field without a number was read as 0: 1<TAB><TAB>3O",
          "HAdjust.txt line 2 field 3: \"3O\" is not a number: the grid shows it as written, and a run stops there",
          "HAdjust.txt line 3: fewer than 3 numbers: the grid shows the line as a row of its own, and a run stops there"}},
        {"the production rates' line 30", RateKind::Production, lines(30, "1\t\t3O"), 30,
         {"HAdjust.txt line 30 field 2: a field without a number was read as 0: 1<TAB><TAB>3O",
          "HAdjust.txt line 30 field 3: \"3O\" is not a number: the grid shows it as written, and a run stops there"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RateText read = ReadRateText(c.kind, "HAdjust.txt", c.text);
        EXPECT_EQ(read.findings, c.findings);
        const std::vector<std::vector<std::string>> rows = Cells(read);
        ASSERT_LE(c.line, rows.size());
        const std::vector<std::string>& row = rows[c.line - 1];
        EXPECT_EQ(std::vector<std::string>(row.begin(), row.begin() + 3), shown);
    }
}

// A line that holds no value among the hours, an empty line put in among the
// 24 full hours and a line with more values than columns are named in the
// words of a run, which reads each line for its hour (the empty line put in
// for hour 7, so that hour 23's line is past the 24 and not read) and the
// values as far as the columns go.
TEST(RateTables, EmptyLinesAndValuesBeyondTheColumnsAreNamedAsARunNamesThem) {
    const RateText read = ReadRateText(RateKind::HourAdjust, "HAdjust.txt", "1 2 3\r\n\r\n1 2 3 4 5 6 7 8 9\r\n");
    EXPECT_EQ(read.findings, (std::vector<std::string>{"HAdjust.txt line 2: a row of empty cells (an empty line) read as 0",
                                                       "HAdjust.txt line 3: 9 values for 8 columns; 9 not read"}));
    EXPECT_EQ(Cells(read).size(), 3u);

    std::string hours;
    for (int h = 0; h < 24; ++h) hours += (h == 7 ? "\r\n" : "") + std::to_string(h) + "\r\n";
    const RateText put = ReadRateText(RateKind::HourAdjust, "HAdjust.txt", hours);
    EXPECT_EQ(put.findings, std::vector<std::string>{"HAdjust.txt line 8: a row of empty cells (an empty line) read as 0; "
                                                     "line 25, after the table's 24 rows, holds values and was not read "
                                                     "as a row"});
    const std::vector<std::vector<std::string>> rows = Cells(put);
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[7][0], "0");
    EXPECT_EQ(rows[8][0], "7");
    EXPECT_EQ(rows[24][0], "23");
}

TEST(RateTables, ALoadedProductionLineShowsEachColumnsDecimals) {
    RatesTest t;
    t.Write(t.project(), "PRATES3.TXT", "1 1.5 2.3 50 50\r\n");
    const RateRows rows = t.Load(RateKind::Production, 3);
    ASSERT_EQ(rows.size(), 1u);
    const std::vector<std::string> expected = {"1.00",  "1.500", "2.3000", "50.00", "50.00", "0.00",
                                               "0.00",  "0.00",  "0.00",   "0.00",  "0.00"};
    EXPECT_EQ(rows[0], expected);
    EXPECT_EQ(RateCellText(RateKind::Production, 1, 1234567.0), "1.23457E+06");  // wider than its precision

    // Save of set 3 replaces the existing file of another case.
    ASSERT_TRUE(SaveRateFile(t.ctx, RateKind::Production, 3, rows));
    EXPECT_FALSE(t.Exists(t.project(), "PRates3.txt"));
    const std::string saved = t.Read(t.project(), "PRATES3.TXT");
    std::string line = "      1.00     1.500    2.3000     50.00     50.00";
    for (int c = 0; c < 6; ++c) line += "      0.00";
    EXPECT_EQ(saved, line + "\r\n");
    EXPECT_EQ(saved.size(), 112u);
}

TEST(RateTables, HourRatesOfTwentyFourLinesSaveAsLinesOf160Characters) {
    RatesTest t;
    std::string text;
    for (int h = 0; h < 24; ++h) {
        for (int v = 0; v < 16; ++v) text += " 0.0" + std::to_string(v % 10);
        text += "\r\n";
    }
    t.Write(t.project(), "HRates2.txt", text);
    const RateRows rows = t.Load(RateKind::HourRates, 2);
    ASSERT_EQ(rows.size(), 24u);
    EXPECT_EQ(rows[23][3], "0.0300");
    ASSERT_TRUE(SaveRateFile(t.ctx, RateKind::HourRates, 2, rows));
    const RateText again = ReadRateText(RateKind::HourRates, "HRates2.txt", t.Read(t.project(), "HRates2.txt"));
    EXPECT_EQ(again.rows.size(), 24u);
    EXPECT_TRUE(again.findings.empty());
    const std::string saved = t.Read(t.project(), "HRates2.txt");
    EXPECT_EQ(saved.size(), 24u * 162u);
    EXPECT_EQ(saved.find("\r\n"), 160u);
}

TEST(RateTables, AMissingFileShowsOneEmptyRowThatSavesAsBlanks) {
    RatesTest t;
    const RateRows rows = t.Load(RateKind::Production, 1);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0], std::vector<std::string>(11));
    ASSERT_TRUE(SaveRateFile(t.ctx, RateKind::Production, 1, rows));
    EXPECT_EQ(t.Read(t.project(), "PRates1.txt"), std::string(110, ' ') + "\r\n");
}

TEST(RateTables, ALongCellKeepsABlankSoItReadsBack) {
    RatesTest t;
    RateRows rows = {std::vector<std::string>(8, "1")};
    rows[0][2] = "123456.7890";  // 11 characters
    rows[0][3] = "9";
    ASSERT_TRUE(SaveRateFile(t.ctx, RateKind::HourAdjust, 0, rows));
    const RateText values = ReadRateText(RateKind::HourAdjust, "HAdjust.txt", t.Read(t.project(), "HAdjust.txt"));
    ASSERT_EQ(values.rows.size(), 1u);
    EXPECT_EQ(values.rows[0][2].value, 123456.789);
    EXPECT_EQ(values.rows[0][3].value, 9);
}

TEST(RateTables, AFailedSaveKeepsTheOldFileAndNamesIt) {
    RatesTest t;
    t.Write(t.project(), "HAdjust4.txt", "old\r\n");
    std::filesystem::create_directory(t.project() + "HAdjust4.txt.saving");  // the work file cannot be made
    EXPECT_FALSE(SaveRateFile(t.ctx, RateKind::HourAdjust, 4, {std::vector<std::string>(8, "1")}));
    ASSERT_EQ(t.host.messageBoxes.size(), 1u);
    EXPECT_NE(t.host.messageBoxes[0].text.find("HAdjust4.txt"), std::string::npos);
    EXPECT_EQ(t.host.messageBoxes[0].caption, "HAdjustN.txt");
    EXPECT_EQ(t.Read(t.project(), "HAdjust4.txt"), "old\r\n");
}

}  // namespace
}  // namespace kez
