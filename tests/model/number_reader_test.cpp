// The number reader of the user's tables: the cells of a line, passed-over
// characters, offending positions, the 255-character limit, lines that hold no
// value.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/text/number_reader.h"

namespace kez {
namespace {

struct Read {
    double value;
    int code;
};

// The numbers ReadNumber gives for the cells LineCells splits a line into, the
// line's cells parted by commas as well.
std::vector<Read> Reads(const std::string& line) {
    std::vector<Read> reads;
    LineCells cells(line, true);
    std::string_view cell;
    while (cells.Next(cell)) {
        double value = -1;
        int code = -1;
        ReadNumber(cell, value, code);
        reads.push_back({value, code});
    }
    return reads;
}

TEST(ReadNumber, CellsOfOneLine) {
    struct LineCase {
        const char* name;
        std::string line;
        std::vector<Read> reads;
    };
    const LineCase cases[] = {
        {"comma", "12,34", {{12, 0}, {34, 0}}},
        {"two blanks", "12  34", {{12, 0}, {34, 0}}},
        {"two TABs make an empty cell", "12\t\t34", {{12, 0}, {0, 0}, {34, 0}}},
        {"two commas make an empty cell", "1,,3", {{1, 0}, {0, 0}, {3, 0}}},
        {"letter passed over", "1x5", {{15, 0}}},
        {"exponent", "1e3", {{1000, 0}}},
        {"trailing point", "12.", {{12, 0}}},
        {"quotes passed over", "\"7\",8", {{7, 0}, {8, 0}}},
        {"leading blanks and sign, a comma last", "   -3.5E2 ,", {{-350, 0}, {0, 0}}},
        {"plus sign", "+4", {{4, 0}}},
        {"offending character", "1-2", {{1, 2}}},
        {"lone minus", "-", {{0, 2}}},
        {"minus then blank", "- 5", {{0, 2}, {5, 0}}},
        {"empty line", "", {}},
        {"blanks only", "    ", {}},
        {"beyond a Double", "1e999", {{0, 1}}},
        {"below the smallest Double", "1e-999", {{0, 0}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Read> reads = Reads(c.line);
        ASSERT_EQ(reads.size(), c.reads.size());
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(reads[i].code, c.reads[i].code);
            EXPECT_DOUBLE_EQ(reads[i].value, c.reads[i].value);
        }
    }
}

// Which cells read 0 for want of a number: letters alone, an empty cell (what a
// spreadsheet writes for a cell left empty), first, between two TABs or commas,
// of blanks, or last. Characters passed over inside a cell that still gives a
// number are marked apart ("6O" reads 6); quotes around a number are not. A
// blank after a number and before a TAB makes no empty cell ("40 <TAB>60").
TEST(ReadNumber, CellsWithoutANumberOrWithCharactersPassedOverAreMarked) {
    struct Mark {
        bool noNumber;
        bool passedOver;
    };
    struct Case {
        const char* name;
        std::string line;
        std::vector<Mark> marks;  // one for each cell of the line
    };
    const Case cases[] = {
        {"letters after a number", "820 abc", {{false, false}, {true, false}}},
        {"a TAB, then the end of the row", "820\t", {{false, false}, {true, false}}},
        {"blanks to the end of the row", "820   ", {{false, false}}},
        {"empty cell between TABs", "12\t\t34", {{false, false}, {true, false}, {false, false}}},
        {"empty cell of blanks between TABs", "12\t  \t34", {{false, false}, {true, false}, {false, false}}},
        {"empty cell between commas", "1,,3", {{false, false}, {true, false}, {false, false}}},
        {"a TAB first in the row", "\t12", {{true, false}, {false, false}}},
        {"blanks and a TAB first in the row", "  \t12", {{true, false}, {false, false}}},
        {"a blank, then a TAB", "12 \t34", {{false, false}, {false, false}}},
        {"one TAB and blanks", "12\t 34, 5", {{false, false}, {false, false}, {false, false}}},
        {"letters inside a number", "1x5", {{false, true}}},
        {"letter O for a zero", "0 40 6O 30", {{false, false}, {false, false}, {false, true}, {false, false}}},
        {"letter O inside", "1O0", {{false, true}}},
        {"letters before a number", "ab12", {{false, true}}},
        {"quoted number", "\"7\",8", {{false, false}, {false, false}}},
        {"single quotes", "'7'", {{false, false}}},
        {"quote alone", "\"\",8", {{true, false}, {false, false}}},
        {"nan", "nan", {{true, false}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineCells cells(c.line, true);
        std::string_view cell;
        std::size_t i = 0;
        for (; cells.Next(cell); ++i) {
            SCOPED_TRACE(i);
            ASSERT_LT(i, c.marks.size());
            double value = -1;
            int code = -1;
            NumberFieldMarks marks{!c.marks[i].noNumber, !c.marks[i].passedOver};
            ReadNumber(cell, value, code, marks);
            EXPECT_EQ(code, 0);
            EXPECT_EQ(marks.noNumber, c.marks[i].noNumber);
            EXPECT_EQ(marks.passedOver, c.marks[i].passedOver);
            if (marks.noNumber) {
                EXPECT_EQ(value, 0);
            }
        }
        EXPECT_EQ(i, c.marks.size());
    }
}

TEST(ReadNumber, ACellOfMoreThan255CharactersGivesCode255) {
    struct Case {
        std::size_t digits;
        int code;
    };
    const Case cases[] = {{254, 0}, {255, 0}, {256, 255}, {300, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        double value = -1;
        int code = -1;
        ReadNumber(std::string(c.digits, '1'), value, code);
        EXPECT_EQ(code, c.code);
        // A cell within the limit is the number its digits spell.
        EXPECT_EQ(value, c.code != 0 ? 0.0 : std::stod(std::string(c.digits, '1')));
    }
}

TEST(ReadNumber, ReportsThePositionOfTheFirstBadCharacter) {
    struct Case {
        const char* token;
        double value;
        int code;
    };
    const Case cases[] = {{"12", 12, 0}, {"1-2", 1, 2}, {"1.5.5", 1.5, 4}, {"--1", 0, 2},
                          {"1e", 1, 2},  {"E5", 0, 1},  {".5", 0.5, 0},    {"1e+2", 100, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.token);
        double value = -1;
        int code = -1;
        ReadNumber(c.token, value, code);
        EXPECT_EQ(code, c.code);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

// The cause a message gives for a field that holds no number: a number beyond
// what a Double holds is out of range, anything else is no number; blanks
// around the text are not shown, a long text is cut.
TEST(NumberFieldCause, OutOfRangeOrNotANumber) {
    struct Case {
        std::string_view text;
        const char* cause;
    };
    const Case cases[] = {
        {"1e999", "\"1e999\" is out of range"},
        {"-1.5E+400", "\"-1.5E+400\" is out of range"},
        {"  1e999 ", "\"1e999\" is out of range"},
        {"3O", "\"3O\" is not a number"},
        {"1-2", "\"1-2\" is not a number"},
        {"1e999x", "\"1e999x\" is not a number"},
        {"", "\"\" is not a number"},
        {"123456789012345678901234", "\"12345678901234567890...\" is not a number"},
        // A control character is shown as '?' and named by its code, so that a
        // NUL does not end the line of the error output that quotes the cell.
        {std::string_view("40\0" "5", 4), "\"40?5\" is not a number (a control character, code 0)"},
        {"4\x01", "\"4?\" is not a number (a control character, code 1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberFieldCause(c.text), c.cause);
    }
}

// The cells of a line as a spreadsheet writes them: a TAB after the start of
// the line, after another TAB (blanks at most between) or before the line's end
// makes an empty cell; one TAB or blanks between two numbers make none, nor do
// blanks alone before or after the numbers.
TEST(LineCells, AnEmptyCellStandsWhereASpreadsheetLeavesOne) {
    struct Case {
        const char* name;
        std::string line;
        bool commas;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"blanks", "12  34", false, {"12", "34"}},
        {"one TAB", "12\t34", false, {"12", "34"}},
        {"blanks around one TAB", "12 \t 34", false, {"12", "34"}},
        {"blanks before the first", "   12", false, {"12"}},
        {"a TAB first", "\t12\t34", false, {"", "12", "34"}},
        {"blanks and a TAB before the first", " \t 12", false, {"", "12"}},
        {"two TABs", "12\t\t34", false, {"12", "", "34"}},
        {"blanks between two TABs", "12\t  \t34", false, {"12", "", "34"}},
        {"three TABs", "12\t\t\t34", false, {"12", "", "", "34"}},
        {"two TABs first", "\t\t12", false, {"", "", "12"}},
        {"a TAB last", "12\t34\t", false, {"12", "34", ""}},
        {"a TAB and blanks last", "12\t34\t  ", false, {"12", "34", ""}},
        {"two TABs last", "12\t\t", false, {"12", "", ""}},
        {"blanks last", "12\t34  ", false, {"12", "34"}},
        {"a comma is part of the cell", "1,,2\t3", false, {"1,,2", "3"}},
        {"commas", "1,,2\t3", true, {"1", "", "2", "3"}},
        {"a comma first", ",1", true, {"", "1"}},
        {"a comma last", "1,2,", true, {"1", "2", ""}},
        {"a comma and blanks", "1, 2 ,3", true, {"1", "2", "3"}},
        {"a TAB and a comma", "1\t,2", true, {"1", "", "2"}},
        {"nothing", "", false, {}},
        {"blanks alone", "   ", false, {}},
        {"TAB alone", "\t", false, {"", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineCells cells(c.line, c.commas);
        std::vector<std::string> got;
        std::string_view cell;
        while (cells.Next(cell)) {
            got.emplace_back(cell);
            EXPECT_EQ(cells.Field(), static_cast<int>(got.size()));
        }
        EXPECT_EQ(got, c.cells);
    }
}

// The values a row holds after the cells a reader took: empty cells are none.
TEST(LineCells, TheValuesLeftAfterTheCellsTaken) {
    struct Case {
        std::string line;
        int taken;
        int left;
        std::string text;
    };
    const Case cases[] = {
        {"0\t40\t60\t30", 4, 0, ""},   {"0\t40\t5\t60\t30", 4, 1, "30"},
        {"1 2 3 4 5 6", 4, 2, "5 6"},    {"0\t40\t60\t30\t\t", 4, 0, ""},
        {"0\t40\t60\t30\t\t7", 4, 1, "7"}, {"\t\t\t\t9", 4, 1, "9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.line));
        LineCells cells(c.line, true);
        std::string_view cell;
        for (int k = 0; k < c.taken; ++k) ASSERT_TRUE(cells.Next(cell));
        std::string text = "?";
        EXPECT_EQ(cells.ValuesLeft(text), c.left);
        EXPECT_EQ(text, c.text);
        // Counting leaves the cells as they were.
        EXPECT_EQ(cells.Field(), c.taken);
    }
}

// A comma between two digits is named where the line parts its cells by blanks
// or TABs as well (a decimal comma among TABs); a line parted by commas alone,
// or a comma beside a blank, names none.
TEST(LineCells, ACommaBetweenTwoDigitsAmongTabsIsNamed) {
    struct Case {
        std::string line;
        int field;
        std::string text;
    };
    const Case cases[] = {
        {"0\t40,5\t60\t30", 2, "40,5"}, {"1,5 2,5", 1, "1,5"},    {"0,40,60,30", 0, ""},
        {"0, 40, 60", 0, ""},            {"0\t40,\t60", 0, ""},      {"0\t40,a\t6", 0, ""},
        {"0\t1,2,3\t4,5", 2, "1,2,3"},  {"  1,2  ", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.line));
        LineCells cells(c.line, true);
        std::string_view cell;
        while (cells.Next(cell)) {
        }
        EXPECT_EQ(cells.CommaField(), c.field);
        EXPECT_EQ(cells.CommaText(), c.text);
    }
}

// What a reader takes for a row of empty cells (a line that holds no value)
// and for a line that may be a row of numbers rather than a label.
TEST(LineValues, ALineOfSeparatorsHoldsNoValueAndALabelIsNoRowOfNumbers) {
    struct Case {
        std::string line;
        bool commas;
        bool noValue;
        bool numbers;
    };
    const Case cases[] = {
        {"", false, true, false},          {" \t \t", false, true, false},   {"\t\t\t\r", false, true, false},
        {",,,", false, false, false},      {",,,", true, true, false},        {"0", false, false, true},
        {"0\t40\t\t60", false, false, true}, {"1,2", true, false, true},      {"Z6", false, false, false},
        {"Gate A", false, false, false},   {"1 x", false, false, false},      {"END OF TABLES", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(HoldsNoValue(c.line, c.commas), c.noValue);
        EXPECT_EQ(HoldsNumbersAlone(c.line, c.commas), c.numbers);
    }
}

}  // namespace
}  // namespace kez
