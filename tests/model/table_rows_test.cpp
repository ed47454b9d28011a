// The lines of a table's rows (TableRows), the one reading of every reader of a
// planner's tables: which lines are rows, which line that holds no value is a
// row of empty cells and which is passed over, and what the History names.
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

enum class Kind { Counted, Uncounted, EveryLine, PassedOver };

struct Taken {
    std::vector<Row> rows;
    std::int64_t endLine = 0;  // where Next found no further row (0: it was not asked)
    std::vector<std::string> findings;
};

// The rows of `text`: `count` rows of a counted table (a line starting "L"
// stands after them, as a label would), or every row up to the end of the file
// or a line "END".
Taken Take(const std::string& text, Kind kind, int count = 0) {
    TextReader in = TextReader::FromString(text);
    FieldFindings findings;
    TableRows rows(in, findings);
    switch (kind) {
        case Kind::Counted: rows.Count(count, [](std::string_view l) { return l.starts_with("L"); }); break;
        case Kind::Uncounted: rows.Uncounted([](std::string_view l) { return l == "END"; }); break;
        case Kind::EveryLine: rows.Uncounted({}, true); break;
        case Kind::PassedOver: rows.PassOverEmptyLines(); break;
    }
    Taken taken;
    std::string line;
    std::int64_t number = 0;
    for (int k = 0; kind != Kind::Counted || k < count; ++k) {
        if (!rows.Next(line, number)) {
            taken.endLine = number;
            break;
        }
        if (line == "END") break;
        taken.rows.push_back({number, rows.EmptyRow()});
    }
    taken.findings = findings.Lines("T.txt");
    return taken;
}

const std::string kPassedOver = ": an empty line inside the table was passed over, not read as a row";
const std::string kEmptyRow = ": a row of empty cells read as 0";

TEST(TableRows, ALineWithoutAValueIsARowUnlessTheRowsThatRemainAllFollowIt) {
    struct Case {
        const char* name;
        std::string text;
        Kind kind;
        int count;
        std::vector<Row> rows;
        std::vector<std::string> findings;
    };
    const Case cases[] = {
        // Counted rows: the lines that hold no value stand in their places...
        {"a row of TABs among three", "1\t1\n\t\n3\t3\nL\n", Kind::Counted, 3, {{1, false}, {2, true}, {3, false}},
         {"T.txt line 2" + kEmptyRow}},
        {"an empty first row", "\n2\n3\nL\n", Kind::Counted, 3, {{1, true}, {2, false}, {3, false}},
         {"T.txt line 1" + kEmptyRow}},
        {"an empty last row before a label", "1\n2\n \nL\n", Kind::Counted, 3, {{1, false}, {2, false}, {3, true}},
         {"T.txt line 3" + kEmptyRow}},
        {"an empty last row at the end of the file", "1\n2\n\n", Kind::Counted, 3, {{1, false}, {2, false}, {3, true}},
         {"T.txt line 3" + kEmptyRow}},
        // ... unless every row that remains follows as a full line: put in among them.
        {"a line put in among full rows", "1\n\n2\n3\nL\n", Kind::Counted, 3, {{1, false}, {3, false}, {4, false}},
         {"T.txt line 2" + kPassedOver}},
        {"two lines put in", "1\n\n2\n\t\n3\n", Kind::Counted, 3, {{1, false}, {3, false}, {5, false}},
         {"T.txt line 2" + kPassedOver}},
        {"a row of the next table is no row of this one", "1\n\n2\nL1\n3\n", Kind::Counted, 3,
         {{1, false}, {2, true}, {3, false}}, {"T.txt line 2" + kEmptyRow}},
        // A line too many for the rows, and one too few: the empty lines read as the rows left need.
        {"one row short, one line put in", "1\n\n2\n\n", Kind::Counted, 3, {{1, false}, {2, true}, {3, false}},
         {"T.txt line 2" + kEmptyRow}},
        {"after the last row", "1\n2\n\n\nL\n", Kind::Counted, 2, {{1, false}, {2, false}}, {}},
        // A line put in and a row of empty cells in one table: the row is the
        // line of TABs a spreadsheet writes, whichever comes first; of two lines
        // alike, the later was put in.
        {"a line put in, then a row of TABs", "1\t1\n\n2\t2\n\t\n3\t3\nL\n", Kind::Counted, 4,
         {{1, false}, {3, false}, {4, true}, {5, false}}, {"T.txt line 2" + kPassedOver, "T.txt line 4" + kEmptyRow}},
        {"a row of TABs, then a line put in", "1\t1\n\t\n2\t2\n\n3\t3\nL\n", Kind::Counted, 4,
         {{1, false}, {2, true}, {3, false}, {5, false}}, {"T.txt line 4" + kPassedOver, "T.txt line 2" + kEmptyRow}},
        {"two empty lines, one row short", "1\n\n2\n\n3\nL\n", Kind::Counted, 4,
         {{1, false}, {2, true}, {3, false}, {5, false}}, {"T.txt line 4" + kPassedOver, "T.txt line 2" + kEmptyRow}},
        // Rows without a count: between two rows a row, after the last passed over.
        {"uncounted, between two rows", "1\n\n\t\n4\n", Kind::Uncounted, 0,
         {{1, false}, {2, true}, {3, true}, {4, false}}, {"T.txt line 2" + kEmptyRow}},
        {"uncounted, after the last row", "1\n2\n\n \n", Kind::Uncounted, 0, {{1, false}, {2, false}}, {}},
        {"uncounted, before the closing line", "1\n\nEND\n5\n", Kind::Uncounted, 0, {{1, false}}, {}},
        {"every line", "1\n\n3\n\n", Kind::EveryLine, 0, {{1, false}, {2, true}, {3, false}, {4, true}},
         {"T.txt line 2" + kEmptyRow}},
        {"passed over without a word", "\n1\n \t\n3\n\n", Kind::PassedOver, 0, {{2, false}, {4, false}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Taken taken = Take(c.text, c.kind, c.count);
        EXPECT_EQ(taken.rows, c.rows);
        EXPECT_EQ(taken.findings, c.findings);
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

}  // namespace
}  // namespace kez
