// The rows of a planner's table as every reader reads them (ReadTableRow,
// TableRows and FieldFindings): the values of each row and the History lines
// of what was read otherwise than written.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/tables/field_findings.h"
#include "model/tables/table_rows.h"
#include "platform/text_reader.h"

namespace kez {
namespace {

struct Rows {
    std::vector<std::vector<double>> values;
    std::vector<std::string> lines;  // the findings, for a file "T.txt"
    std::string why;                 // the cause of a stop
};

// The `rows` rows of a table counted by its row labels (none follows it here),
// of `columns` columns.
Rows ReadRows(const std::string& text, int rows, int columns) {
    TextReader in = TextReader::FromString(text);
    FieldFindings findings;
    TableRows tableRows(in, findings, true);
    tableRows.CountByLabels(rows, [](std::string_view) { return false; });
    Rows read;
    std::vector<double> values;
    for (int r = 0; r < rows; ++r) {
        std::int64_t line = 0;
        if (!ReadTableRow(tableRows, findings, columns, values, line, read.why)) {
            read.why = "line " + std::to_string(line) + " " + (read.why.empty() ? "the file ends" : read.why);
            break;
        }
        read.values.push_back(values);
    }
    read.lines = findings.Lines("T.txt");
    return read;
}

const std::string kNoNumber = ": a field without a number was read as 0: ";

TEST(TableRows, EachRowIsReadInPlaceAndWhatWasReadOtherwiseIsNamed) {
    struct Case {
        const char* name;
        std::string text;
        int rows, columns;
        std::vector<std::vector<double>> values;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"plain", "1\t2\n3 4\n", 2, 2, {{1, 2}, {3, 4}}, {}},
        {"an empty first cell", "\t2\n3\t4\n", 2, 2, {{0, 2}, {3, 4}}, {"T.txt line 1 field 1" + kNoNumber + "<TAB>2"}},
        {"an empty last cell", "1\t\n3\t4\n", 2, 2, {{1, 0}, {3, 4}}, {"T.txt line 1 field 2" + kNoNumber + "1<TAB>"}},
        {"a cell of blanks", "1\t \t3\n", 1, 3, {{1, 0, 3}}, {"T.txt line 1 field 2" + kNoNumber + "1<TAB> <TAB>3"}},
        {"a value missing from the row", "1\n", 1, 2, {{1, 0}}, {"T.txt line 1 field 2" + kNoNumber + "1"}},
        // The first of several empty cells is named, in its line and in the file.
        {"the first of several empty cells", "1\t\t\t4\n\t6\t7\t8\n", 2, 4, {{1, 0, 0, 4}, {0, 6, 7, 8}},
         {"T.txt line 1 field 2" + kNoNumber + "1<TAB><TAB><TAB>4"}},
        {"an empty line inside the table", "1 2\n\n \t\n3 4\n", 2, 2, {{1, 2}, {3, 4}},
         {"T.txt line 2: an empty line inside the table was passed over, not read as a row"}},
        // The row after a row of empty cells names its own empty cell.
        {"an empty cell after a row of empty cells", "1 2\n\t\n3\t\n", 3, 2, {{1, 2}, {0, 0}, {3, 0}},
         {"T.txt line 3 field 2" + kNoNumber + "3<TAB>", "T.txt line 2: a row of empty cells (a line of TABs) read as 0"}},
        {"a blank after a number before its TAB", "0\t40 \t60\t30\n", 1, 4, {{0, 40, 60, 30}}, {}},
        {"a decimal comma", "0\t40,5\t60\t30\n", 1, 4, {{0, 40, 5, 60}},
         {"T.txt line 1: 5 values for 4 columns; 30 not read",
          "T.txt line 1 field 2: 40,5 read as 40 and 5: a comma separates numbers"}},
        {"commas alone part the cells", "0,40,60,30\n", 1, 4, {{0, 40, 60, 30}}, {}},
        {"more values than columns", "1 2 3\n4 5 6 7\n", 2, 2, {{1, 2}, {4, 5}},
         {"T.txt line 1: 3 values for 2 columns; 3 not read"}},
        {"empty cells after the last column", "1\t2\t\t\n", 1, 2, {{1, 2}}, {}},
        {"letters passed over", "6O\t1\n", 1, 2, {{6, 1}},
         {"T.txt line 1 field 1: \"6O\" read as 6, characters that are not part of a number passed over"}},
        // A NUL is shown as '?' with its code: the line is not cut there.
        {"a NUL in a cell", std::string("4\0x\t1\n", 6), 1, 2, {{4, 1}},
         {"T.txt line 1 field 1: \"4?x\" read as 4, characters that are not part of a number passed over "
          "(a control character, code 0)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows read = ReadRows(c.text, c.rows, c.columns);
        EXPECT_EQ(read.why, "");
        EXPECT_EQ(read.values, c.values);
        EXPECT_EQ(read.lines, c.lines);
    }
}

// An empty line is named only where a row of the table follows it: empty
// lines after a table's last row stand outside the table.
TEST(TableRows, EmptyLinesAfterTheLastRowAreNotNamed) {
    FieldFindings findings;
    findings.Line(1, "1 2");
    findings.EmptyLine(2, "\t");
    findings.EmptyLine(3, "");
    EXPECT_TRUE(findings.Lines("T.txt").empty());
    findings.Line(4, "3 4");
    EXPECT_EQ(findings.Lines("T.txt"),
              std::vector<std::string>{"T.txt line 2: a line of TABs inside the table was passed over, not read as a row"});
}

// Of several empty lines passed over, rows of empty cells or commas between
// two digits in a file, the first is the one named.
TEST(TableRows, TheFirstOfSeveralIsNamed) {
    struct Case {
        const char* name;
        std::string text;
        int rows;
        std::vector<std::vector<double>> values;
        std::string line;
    };
    const Case cases[] = {
        {"empty lines passed over", "1 2\n\n3 4\n \n5 6\n", 3, {{1, 2}, {3, 4}, {5, 6}},
         "T.txt line 2: an empty line inside the table was passed over, not read as a row"},
        {"rows of empty cells", "1 2\n\t\n\n", 3, {{1, 2}, {0, 0}, {0, 0}},
         "T.txt line 2: a row of empty cells (a line of TABs) read as 0"},
        {"commas", "1 2\n3\t4,5\n6\t7,8\n", 3, {{1, 2}, {3, 4}, {6, 7}},
         "T.txt line 2 field 2: 4,5 read as 4 and 5: a comma separates numbers"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Rows read = ReadRows(c.text, c.rows, 2);
        EXPECT_EQ(read.why, "");
        EXPECT_EQ(read.values, c.values);
        EXPECT_EQ(std::count(read.lines.begin(), read.lines.end(), c.line), 1) << testing::PrintToString(read.lines);
    }
}

TEST(TableRows, ACellWithoutANumberTheReaderCanTakeStopsNamingItsField) {
    struct Case {
        std::string text;
        std::string why;
    };
    const Case cases[] = {
        {"1\t1e999\n", "line 1 field 2: \"1e999\" is out of range"},
        {"\n1-2\n", "line 2 field 1: \"1-2\" is not a number"},
        {"1\t-\n", "line 1 field 2: \"-\" is not a number"},
        {std::string("1\t4\0-5\n", 7), "line 1 field 2: \"4?-5\" is not a number (a control character, code 0)"},
        {"1\t" + std::string(256, '7') + "\n", "line 1 field 2: no separator within 255 characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(ReadRows(c.text, 1, 2).why, c.why);
    }
}

// A sign before letters holds no more number than the letters alone: "-inf"
// reads as "inf" does, 0 and named, where a sign alone or "1-2" stops.
TEST(TableRows, ASignBeforeLettersReadsAsTheLettersAlone) {
    for (const std::string cell : {"inf", "-inf", "+inf", "-Infinity", "+N/A"}) {
        SCOPED_TRACE(cell);
        const Rows read = ReadRows("1\t" + cell + "\n", 1, 2);
        EXPECT_EQ(read.why, "");
        EXPECT_EQ(read.values, (std::vector<std::vector<double>>{{1, 0}}));
        EXPECT_EQ(read.lines, std::vector<std::string>{"T.txt line 1 field 2" + kNoNumber + "1<TAB>" + cell});
    }
}

}  // namespace
}  // namespace kez
