// The tolerant number reader of the user's tables: fields, separators, passed-over
// characters, offending positions, the 255-character limit, the ranged readers.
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

struct LineCase {
    const char* name;
    std::string line;
    std::vector<Read> reads;  // successive calls on the same line
};

TEST(ReadNumber, FieldsOfOneLine) {
    const LineCase cases[] = {
        {"comma", "12,34", {{12, 0}, {34, 0}}},
        {"two blanks", "12  34", {{12, 0}, {34, 0}}},
        {"two TABs make an empty field", "12\t\t34", {{12, 0}, {0, 0}, {34, 0}}},
        {"two commas make an empty field", "1,,3", {{1, 0}, {0, 0}, {3, 0}}},
        {"letter passed over", "1x5", {{15, 0}}},
        {"exponent", "1e3", {{1000, 0}}},
        {"trailing point", "12.", {{12, 0}}},
        {"quotes passed over", "\"7\",8", {{7, 0}, {8, 0}}},
        {"leading blanks and sign", "   -3.5E2 ,", {{-350, 0}}},
        {"plus sign", "+4", {{4, 0}}},
        {"offending character", "1-2", {{1, 2}}},
        {"lone minus", "-", {{0, 2}}},
        {"minus then blank", "- 5", {{0, 2}, {5, 0}}},
        {"empty line", "", {{0, 0}, {0, 0}}},
        {"after the last field", "12", {{12, 0}, {0, 0}}},
        {"blanks only", "    ", {{0, 0}}},
        {"beyond a Double", "1e999", {{0, 1}}},
        {"below the smallest Double", "1e-999", {{0, 0}}},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TextReader f = TextReader::FromString(c.line);
        for (std::size_t i = 0; i < c.reads.size(); ++i) {
            SCOPED_TRACE(i);
            double value = -1;
            int code = -1;
            ReadNumber(f, value, code);
            EXPECT_EQ(code, c.reads[i].code);
            EXPECT_DOUBLE_EQ(value, c.reads[i].value);
        }
    }
}

// Which fields read 0 for want of a number: letters alone, a row that ends
// before the field, an empty field between two TABs or commas (what a
// spreadsheet writes for an empty cell), and the field a blank ends before a
// TAB. Characters passed over inside a field that still gives a number are
// marked apart ("6O" reads 6); quotes around a number are not.
TEST(ReadNumber, FieldsWithoutANumberOrWithCharactersPassedOverAreMarked) {
    struct Mark {
        bool noNumber;
        bool passedOver;
    };
    struct Case {
        const char* name;
        std::string line;
        std::vector<Mark> marks;  // successive calls on the same line
    };
    const Case cases[] = {
        {"letters after a number", "820 abc", {{false, false}, {true, false}}},
        {"a value missing at the end of the row", "820", {{false, false}, {true, false}}},
        {"a separator, then the end of the row", "820\t", {{false, false}, {true, false}}},
        {"blanks to the end of the row", "820   ", {{false, false}, {true, false}}},
        {"empty field between TABs", "12\t\t34", {{false, false}, {true, false}, {false, false}}},
        {"empty field of blanks between TABs", "12\t  \t34", {{false, false}, {true, false}, {false, false}}},
        {"empty field between commas", "1,,3", {{false, false}, {true, false}, {false, false}}},
        {"a TAB first in the row", "\t12", {{true, false}, {false, false}}},
        {"a blank, then a TAB", "12 \t34", {{false, false}, {true, false}, {false, false}}},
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
        TextReader f = TextReader::FromString(c.line);
        for (std::size_t i = 0; i < c.marks.size(); ++i) {
            SCOPED_TRACE(i);
            double value = -1;
            int code = -1;
            NumberFieldMarks marks{!c.marks[i].noNumber, !c.marks[i].passedOver};
            ReadNumber(f, value, code, marks);
            EXPECT_EQ(code, 0);
            EXPECT_EQ(marks.noNumber, c.marks[i].noNumber);
            EXPECT_EQ(marks.passedOver, c.marks[i].passedOver);
            if (marks.noNumber) {
                EXPECT_EQ(value, 0);
            }
        }
    }
}

TEST(ReadNumber, AFieldWithoutASeparatorWithin255CharactersGivesCode255) {
    struct Case {
        std::size_t digits;
        int code;
    };
    const Case cases[] = {{254, 0}, {255, 0}, {256, 255}, {300, 255}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.digits);
        TextReader f = TextReader::FromString(std::string(c.digits, '1') + "\n");
        double value = -1;
        int code = -1;
        ReadNumber(f, value, code);
        EXPECT_EQ(code, c.code);
        // A field within the limit is the number its digits spell.
        EXPECT_EQ(value, c.code != 0 ? 0.0 : std::stod(std::string(c.digits, '1')));
    }
}

TEST(ReadNumber, StopsAtTheLineEndWhichTheCallerPasses) {
    for (const char* text : {"12 \n34\n", "12 \r\n34\r\n", "12\n34"}) {
        SCOPED_TRACE(::testing::PrintToString(std::string(text)));
        TextReader f = TextReader::FromString(text);
        double value = -1;
        int code = -1;
        ReadNumber(f, value, code);
        EXPECT_EQ(value, 12);
        ReadNumber(f, value, code);  // at the line end: an empty field
        EXPECT_EQ(value, 0);
        EXPECT_EQ(code, 0);
        f.ReadLn();
        ReadNumber(f, value, code);
        EXPECT_EQ(value, 34);
        EXPECT_EQ(code, 0);
    }
}

TEST(ConvertNumberToken, ReportsThePositionOfTheFirstBadCharacter) {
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
        ConvertNumberToken(c.token, value, code);
        EXPECT_EQ(code, c.code);
        EXPECT_DOUBLE_EQ(value, c.value);
    }
}

struct RangedCase {
    const char* text;
    int value;
    int code;
};

// The cause a message gives for a field that holds no number: a number beyond
// what a Double holds is out of range, anything else is no number; blanks
// around the text are not shown, a long text is cut.
TEST(NumberFieldCause, OutOfRangeOrNotANumber) {
    struct Case {
        const char* text;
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(NumberFieldCause(c.text), c.cause);
    }
}

// The cells of a line whose numbers stand apart by blanks and TABs: two TABs
// with nothing but blanks between them make an empty cell wherever they stand;
// one TAB, blanks, or blanks and TABs before the first number make none.
TEST(LineCells, AnEmptyCellStandsBetweenTwoTabs) {
    struct Case {
        const char* name;
        std::string line;
        std::vector<std::string> cells;
    };
    const Case cases[] = {
        {"blanks", "12  34", {"12", "34"}},
        {"one TAB", "12\t34", {"12", "34"}},
        {"blanks around one TAB", "12 \t 34", {"12", "34"}},
        {"blanks and a TAB before the first", " \t 12", {"12"}},
        {"two TABs", "12\t\t34", {"12", "", "34"}},
        {"blanks between two TABs", "12\t  \t34", {"12", "", "34"}},
        {"three TABs", "12\t\t\t34", {"12", "", "", "34"}},
        {"two TABs first", "\t\t12", {"", "12"}},
        {"two TABs last", "12\t\t", {"12", ""}},
        {"a comma is part of the cell", "1,,2\t3", {"1,,2", "3"}},
        {"nothing", "", {}},
        {"TAB alone", "\t", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineCells cells(c.line);
        std::vector<std::string> got;
        std::string_view cell;
        while (cells.Next(cell)) {
            got.emplace_back(cell);
            EXPECT_EQ(cells.Field(), static_cast<int>(got.size()));
        }
        EXPECT_EQ(got, c.cells);
    }
}

// Where a table takes commas as separators too ("AddRoute.txt"), two of them,
// or a TAB and a comma, with blanks at most between, make an empty cell; where
// it does not, a comma ends the run of separators.
TEST(PassSeparators, CountsTheEmptyCellsOfARunOfSeparators) {
    struct Case {
        std::string line;
        bool commas;
        int empty;
        std::size_t at;  // where the run ends
    };
    const Case cases[] = {{" \t 7", false, 0, 3}, {"\t\t7", false, 1, 2}, {"\t \t\t7", false, 2, 4},
                          {",,7", false, 0, 0},    {",,7", true, 1, 2},    {"\t ,7", true, 1, 3},
                          {" , 7", true, 0, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.line));
        std::size_t at = 0;
        EXPECT_EQ(PassSeparators(c.line, at, c.commas), c.empty);
        EXPECT_EQ(at, c.at);
    }
}

TEST(ReadTimeInteger, RangeTestedBeforeHalfEvenRounding) {
    const RangedCase cases[] = {{"7200", 7200, 0}, {"100.5", 100, 0}, {"101.5", 102, 0}, {"7200.4", 0, 1},
                                {"7201", 0, 1},    {"-7200", -7200, 0}, {"-7200.5", 0, 1}, {"1-2", 0, 2},
                                {"", 0, 0}};
    for (const RangedCase& c : cases) {
        SCOPED_TRACE(c.text);
        TextReader f = TextReader::FromString(c.text);
        int value = -1, code = -1;
        ReadTimeInteger(f, value, code);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(code, c.code);
    }
}

TEST(ReadSetNumber, RangeZeroToTen) {
    const RangedCase cases[] = {{"10", 10, 0}, {"2.5", 2, 0}, {"10.5", 0, 1}, {"-1", 0, 1}, {"0", 0, 0}};
    for (const RangedCase& c : cases) {
        SCOPED_TRACE(c.text);
        TextReader f = TextReader::FromString(c.text);
        int value = -1, code = -1;
        ReadSetNumber(f, value, code);
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(code, c.code);
    }
}

}  // namespace
}  // namespace kez
