// The lines of a table's rows (TableRows), the one reading of every reader of a
// planner's tables: which lines are rows, which line that holds no value is a
// row of empty cells and which is passed over, what a line after the rows
// does, and what the History names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/tables/table_rows.h"
#include "platform/text_reader.h"

namespace kez {
namespace {

// A row as TableRows gave it: its line, and whether it held no value.
struct Row {
    std::int64_t line;
    bool empty;
    bool operator==(const Row&) const = default;
};

void PrintTo(const Row& r, std::ostream* os) { *os << r.line << (r.empty ? " empty" : ""); }

enum class Kind { Counted, CountedBeforeLabels, ByLabels, Uncounted, EveryLine, PassedOver };

struct Taken {
    std::vector<Row> rows;
    std::int64_t endLine = 0;  // where Next found no further row (0: it was not asked)
    std::vector<std::string> findings;
};

// A line starting "L" stands after the rows, as a label would.
bool Label(std::string_view l) { return l.starts_with("L"); }

// The rows of `text`: `count` rows of a counted table (with or without labels),
// every row up to the end of the file or a line "END", or every line as far as
// `count` goes; then Next asked once more.
Taken Take(const std::string& text, Kind kind, int count = 0) {
    TextReader in = TextReader::FromString(text);
    FieldFindings findings;
    TableRows rows(in, findings);
    switch (kind) {
        case Kind::Counted: rows.Count(count); break;
        case Kind::CountedBeforeLabels: rows.Count(count, Label); break;
        case Kind::ByLabels: rows.CountByLabels(count, Label); break;
        case Kind::Uncounted: rows.Uncounted([](std::string_view l) { return l == "END"; }); break;
        case Kind::EveryLine: rows.EveryLine(count); break;
        case Kind::PassedOver: rows.PassOverEmptyLines(); break;
    }
    Taken taken;
    std::string line;
    std::int64_t number = 0;
    while (rows.Next(line, number)) {
        if (line == "END") break;
        taken.rows.push_back({number, rows.EmptyRow()});
    }
    if (line != "END") taken.endLine = number;
    taken.findings = findings.Lines("T.txt");
    return taken;
}

const std::string kPutIn = " inside the table was passed over, not read as a row";
const std::string kAfter = ", holds values and was not read as a row";

TEST(TableRows, ALineWithoutAValueIsARowAsTheTableKnowsItsRows) {
    struct Case {
        const char* name;
        std::string text;
        Kind kind;
        int count;
        std::vector<Row> rows;
        std::vector<std::string> findings;
    };
    const Case cases[] = {
        // Counted rows without a label: the next lines, one a row, whatever they
        // hold; no line after them is read.
        {"a row of TABs among three", "1\t1\n\t\n3\t3\n", Kind::Counted, 3, {{1, false}, {2, true}, {3, false}},
         {"T.txt line 2: a row of empty cells (a line of TABs) read as 0"}},
        {"an empty first row", "\n2\n3\n", Kind::Counted, 3, {{1, true}, {2, false}, {3, false}},
         {"T.txt line 1: a row of empty cells (an empty line) read as 0"}},
        {"an empty last row at the end of the file", "1\n2\n\n", Kind::Counted, 3,
         {{1, false}, {2, false}, {3, true}}, {"T.txt line 3: a row of empty cells (an empty line) read as 0"}},
        // A line after the count is named with the row of empty cells, as what a
        // line put in among the rows would have pushed there.
        {"an empty line among the rows, a totals row after them", "1\n\n2\n3\n", Kind::Counted, 3,
         {{1, false}, {2, true}, {3, false}}, {"T.txt line 2: a row of empty cells (an empty line) read as 0; line 4, "
                                               "after the table's 3 rows" + kAfter}},
        {"a row of blanks, a text after lines without a value", "1\n  \n3\n\n\t\nTotals\n", Kind::Counted, 3,
         {{1, false}, {2, true}, {3, false}}, {"T.txt line 2: a row of empty cells (a line of blanks) read as 0; line 6, "
                                               "after the table's 3 rows" + kAfter}},
        {"a totals row after full rows", "1\n2\n3\n", Kind::Counted, 2, {{1, false}, {2, false}}, {}},
        {"lines without a value after the rows", "1\n\t\n\n \n", Kind::Counted, 2, {{1, false}, {2, true}},
         {"T.txt line 2: a row of empty cells (a line of TABs) read as 0"}},
        // A line that stands after such a table (the next record's label) is not named.
        {"the next record's label after the rows", "1\n\nL1\n", Kind::CountedBeforeLabels, 2, {{1, false}, {2, true}},
         {"T.txt line 2: a row of empty cells (an empty line) read as 0"}},
        {"numbers where the next record's label stands", "1\n\n7\n", Kind::CountedBeforeLabels, 2,
         {{1, false}, {2, true}},
         {"T.txt line 2: a row of empty cells (an empty line) read as 0; line 3, after the table's 2 rows" + kAfter}},

        // Rows counted by their labels: as many lines without a value are rows as
        // the count needs beyond the full rows, up to a label...
        {"labelled: a row of TABs", "1\t1\n\t\n3\t3\nL\n", Kind::ByLabels, 3, {{1, false}, {2, true}, {3, false}},
         {"T.txt line 2: a row of empty cells (a line of TABs) read as 0"}},
        {"labelled: an empty last row before a label", "1\n2\n \nL\n", Kind::ByLabels, 3,
         {{1, false}, {2, false}, {3, true}}, {"T.txt line 3: a row of empty cells (a line of blanks) read as 0"}},
        // ... the others were put in among the rows.
        {"labelled: a line put in among full rows", "1\n\n2\n3\nL\n", Kind::ByLabels, 3,
         {{1, false}, {3, false}, {4, false}}, {"T.txt line 2: an empty line" + kPutIn}},
        {"labelled: two lines put in", "1\n\n2\n\t\n3\n", Kind::ByLabels, 3, {{1, false}, {3, false}, {5, false}},
         {"T.txt line 2: an empty line" + kPutIn}},
        {"labelled: a line of TABs put in", "1\n\t\t\n2\n3\n", Kind::ByLabels, 3,
         {{1, false}, {3, false}, {4, false}}, {"T.txt line 2: a line of TABs" + kPutIn}},
        {"labelled: a row of the next table is no row of this one", "1\n\n2\nL1\n3\n", Kind::ByLabels, 3,
         {{1, false}, {2, true}, {3, false}}, {"T.txt line 2: a row of empty cells (an empty line) read as 0"}},
        {"labelled: one row short, one line put in", "1\n\n2\n\n", Kind::ByLabels, 3,
         {{1, false}, {2, true}, {3, false}}, {"T.txt line 2: a row of empty cells (an empty line) read as 0"}},
        {"labelled: after the last row", "1\n2\n\n\nL\n", Kind::ByLabels, 2, {{1, false}, {2, false}}, {}},
        // A line put in and a row of empty cells in one table: the row is the
        // line of TABs a spreadsheet writes, whichever comes first; of two lines
        // alike, the later was put in.
        {"labelled: a line put in, then a row of TABs", "1\t1\n\n2\t2\n\t\n3\t3\nL\n", Kind::ByLabels, 4,
         {{1, false}, {3, false}, {4, true}, {5, false}},
         {"T.txt line 2: an empty line" + kPutIn, "T.txt line 4: a row of empty cells (a line of TABs) read as 0"}},
        {"labelled: a row of TABs, then a line put in", "1\t1\n\t\n2\t2\n\n3\t3\nL\n", Kind::ByLabels, 4,
         {{1, false}, {2, true}, {3, false}, {5, false}},
         {"T.txt line 4: an empty line" + kPutIn, "T.txt line 2: a row of empty cells (a line of TABs) read as 0"}},
        {"labelled: two empty lines, one row short", "1\n\n2\n\n3\nL\n", Kind::ByLabels, 4,
         {{1, false}, {2, true}, {3, false}, {5, false}},
         {"T.txt line 4: an empty line" + kPutIn, "T.txt line 2: a row of empty cells (an empty line) read as 0"}},

        // Rows without a count: between two rows a row, after the last passed over.
        {"uncounted, between two rows", "1\n\n\t\n4\n", Kind::Uncounted, 0,
         {{1, false}, {2, true}, {3, true}, {4, false}}, {"T.txt line 2: a row of empty cells (an empty line) read as 0"}},
        {"uncounted, after the last row", "1\n2\n\n \n", Kind::Uncounted, 0, {{1, false}, {2, false}}, {}},
        {"uncounted, between two rows and after the last", "1\n\n3\n\t\n\n", Kind::Uncounted, 0,
         {{1, false}, {2, true}, {3, false}}, {"T.txt line 2: a row of empty cells (an empty line) read as 0"}},
        {"uncounted, before the closing line", "1\n\nEND\n5\n", Kind::Uncounted, 0, {{1, false}}, {}},

        // Every line a row, as far as the table goes; a line after it that holds
        // values is named.
        {"every line", "1\n\n3\n\n", Kind::EveryLine, 5, {{1, false}, {2, true}, {3, false}, {4, true}},
         {"T.txt line 2: a row of empty cells (an empty line) read as 0"}},
        {"every line, a line after the table", "1\n\n3\n\n\t\n6\n", Kind::EveryLine, 3,
         {{1, false}, {2, true}, {3, false}},
         {"T.txt line 2: a row of empty cells (an empty line) read as 0",
          "T.txt line 6: a line after the table's 3 rows holds values and was not read"}},
        {"every line, lines without a value after the table", "1\n2\n\n\t\n", Kind::EveryLine, 2,
         {{1, false}, {2, false}}, {}},

        {"passed over without a word", "\n1\n \t\n3\n\n", Kind::PassedOver, 0, {{2, false}, {4, false}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Taken taken = Take(c.text, c.kind, c.count);
        EXPECT_EQ(taken.rows, c.rows);
        EXPECT_EQ(taken.findings, c.findings);
    }
}

// A counted table reads its lines and no line after them: the next read of
// the file starts at the line after the last row, which a row of empty cells
// among the rows does not move.
TEST(TableRows, ACountedTableLeavesTheLinesAfterItsRowsUnread) {
    for (const std::string& second : {std::string("2"), std::string("\t"), std::string()}) {
        SCOPED_TRACE("row 2: \"" + second + "\"");
        TextReader in = TextReader::FromString("1\n" + second + "\n3\n\n5\n");
        FieldFindings findings;
        TableRows rows(in, findings);
        rows.Count(2);
        std::string line;
        std::int64_t number = 0;
        ASSERT_TRUE(rows.Next(line, number));
        ASSERT_TRUE(rows.Next(line, number));
        EXPECT_EQ(number, 2);
        EXPECT_FALSE(rows.Next(line, number));
        EXPECT_EQ(number, 3);
        ASSERT_TRUE(in.ReadLine(line));
        EXPECT_EQ(line, "3");
    }
}

// Where the file ends before a row, the row is missing at the line after the
// file's last, whether or not that line was closed by its line end; a row's
// line end is told.
TEST(TableRows, TheEndOfTheFileNamesTheLineARowIsMissingAt) {
    EXPECT_EQ(Take("1\n2\n", Kind::Counted, 3).endLine, 3);
    EXPECT_EQ(Take("1\n2", Kind::Counted, 3).endLine, 3);
    EXPECT_EQ(Take("", Kind::Counted, 1).endLine, 1);
    EXPECT_EQ(Take("1\r\n\r\n", Kind::Uncounted).endLine, 3);

    TextReader in = TextReader::FromString("1\n2");
    FieldFindings findings;
    TableRows rows(in, findings);
    rows.Count(2);
    std::string line;
    std::int64_t number = 0;
    ASSERT_TRUE(rows.Next(line, number));
    EXPECT_TRUE(rows.Ended());
    ASSERT_TRUE(rows.Next(line, number));
    EXPECT_FALSE(rows.Ended());
}

// What holds no value is one thing for every table: blanks and TABs alone, and
// commas alone where the table parts its cells by commas.
TEST(TableRows, ALineOfCommasHoldsNoValueWhereCommasPartTheCells) {
    struct Case {
        std::string line;
        bool withCommas, withoutCommas;
    };
    const Case cases[] = {
        {"", true, true}, {" \t ", true, true}, {",,,", true, false}, {"\t,\t", true, false}, {",0,", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        TextReader in = TextReader::FromString("");
        FieldFindings findings;
        EXPECT_EQ(TableRows(in, findings, true).HoldsNoValue(c.line), c.withCommas);
        EXPECT_EQ(TableRows(in, findings, false).HoldsNoValue(c.line), c.withoutCommas);
    }
    TextReader in = TextReader::FromString("1,1\n,,\n3,3\n");
    FieldFindings findings;
    TableRows rows(in, findings, true);
    rows.Count(3);
    std::string line;
    std::int64_t number = 0;
    ASSERT_TRUE(rows.Next(line, number));
    ASSERT_TRUE(rows.Next(line, number));
    EXPECT_TRUE(rows.EmptyRow());
    EXPECT_EQ(findings.Lines("T.txt"),
              std::vector<std::string>{"T.txt line 2: a row of empty cells (a line of commas) read as 0"});
}

}  // namespace
}  // namespace kez
