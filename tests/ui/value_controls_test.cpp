// The values of the dialogs' controls: the text of a real value, how a text
// reads back, the Y/N box, spin ranges, option characters and the typing limit.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ui/value_controls.h"

namespace kez {
namespace {

TEST(FormatValue, ShowsTheDialogForms) {
    const std::pair<double, const char*> cases[] = {
        {0, "0."},
        {5, "5."},
        {0.1, "0.1"},
        {0.25, "0.25"},
        {-0.5, "-0.5"},
        {1234.5678, "1234.5678"},
        {0.001234, "0.001234"},
        {1e-6, "0.000001"},
        {1e8, "100000000."},
        {123456789, " 1.2345679E+08"},
        {1.5e9, " 1.5000000E+09"},
        {5e-7, " 5.0000000E-07"},
        {-2.5e-7, "-2.5000000E-07"},
        // Three-digit exponents are written whole.
        {1e100, " 1.0000000E+100"},
        {1e-100, " 1.0000000E-100"},
        {-3e250, "-3.0000000E+250"},
        // About twelve significant digits in the fixed form; the 15-character cut.
        {1.0 / 3, "0.333333333333"},
        {-1.0 / 3, "-0.333333333333"},
        {0.000123456789123, "0.0001234567891"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(value);
        EXPECT_EQ(FormatValue(value), text);
    }
}

TEST(FormatValue, EveryShownTextReadsBackToTheValueShown) {
    for (double value : {0.0, 5.0, -0.5, 1e8, 123456789.0, 1e100, 1e-100, -1e-300, 1.5e300, 2.5e-7, 1234.5678}) {
        SCOPED_TRACE(value);
        bool ok = true;
        const double back = GetValue(FormatValue(value), false, ok);
        EXPECT_TRUE(ok);
        // The scientific form keeps eight significant digits.
        EXPECT_NEAR(back, value, std::fabs(value) * 5e-8);
    }
    bool ok = true;
    EXPECT_EQ(GetValue(FormatValue(1e100), false, ok), 1e100);
    EXPECT_EQ(GetValue(FormatValue(1e-100), false, ok), 1e-100);
    EXPECT_TRUE(ok);
}

TEST(GetValue, ReadsTheTextOfARealEdit) {
    struct Case {
        const char* text;
        double value;
        bool okWithoutCheck;
        bool okWithCheck;
    };
    const Case cases[] = {
        {"5.", 5, true, true},
        {" 7 ", 7, true, true},
        {"1e3", 1000, true, true},
        {"2,5", 0, false, false},
        {"abc", 0, false, false},
        {"", 0, false, false},
        {".", 0, false, false},
        {"-1", -1, true, false},  // the negative value is kept
        {" -2.5E-1 ", -0.25, true, false},
        {"+4", 4, true, true},
        {"1e999", 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = true;
        EXPECT_EQ(GetValue(c.text, false, ok), c.value);
        EXPECT_EQ(ok, c.okWithoutCheck);
        ok = true;
        EXPECT_EQ(GetValue(c.text, true, ok), c.value);
        EXPECT_EQ(ok, c.okWithCheck);
    }
}

TEST(GetValue, AFalseVerdictStaysFalse) {
    bool ok = false;
    EXPECT_EQ(GetValue("12.5", true, ok), 12.5);
    EXPECT_FALSE(ok);
}

TEST(YesNoBox, OnlyACapitalYChecksIt) {
    EXPECT_TRUE(YesNoChecked('Y'));
    for (char c : {'y', 'N', ' ', '\0', 'X'}) EXPECT_FALSE(YesNoChecked(c)) << c;
    EXPECT_EQ(YesNoValue(true), 'Y');
    EXPECT_EQ(YesNoValue(false), 'N');
}

TEST(SpinEdit, KeepsItsRangeUnlessMinEqualsMax) {
    EXPECT_EQ(ClampSpin(0, 1, 1000), 1);
    EXPECT_EQ(ClampSpin(5000, 1, 1000), 1000);
    EXPECT_EQ(ClampSpin(7, 1, 1000), 7);
    EXPECT_EQ(ClampSpin(-40, 0, 0), -40);  // no range
    EXPECT_EQ(SpinValueOfText(" 12 ", 1), 12);
    EXPECT_EQ(SpinValueOfText("12a", 3), 3);
    EXPECT_EQ(SpinValueOfText("", 3), 3);
}

TEST(OptionCharacters, AnUnknownCharacterKeepsTheIndex) {
    const std::vector<OptionItem> items = {{"Single", 'S'}, {"Rates", 'T'}, {"Multiple", 'M'}};
    EXPECT_EQ(OptionIndexOf(items, 'T', 0), 1);
    EXPECT_EQ(OptionIndexOf(items, 'x', 2), 2);
    EXPECT_EQ(OptionIndexOf(items, 'x', -1), -1);
    EXPECT_EQ(OptionCodeAt(items, 2, 'S'), 'M');
    EXPECT_EQ(OptionCodeAt(items, -1, 'Q'), 'Q');  // no item: the parameter keeps its character
    EXPECT_EQ(OptionCodeAt(items, 3, 'Q'), 'Q');
}

TEST(TextLimit, BoundsTypingOnly) {
    EXPECT_EQ(TextAfterTyping("abc", "abcd", 4), "abcd");
    EXPECT_EQ(TextAfterTyping("abcd", "abcde", 4), "abcd");
    // A stored text longer than the limit is kept and may be shortened or edited in place.
    EXPECT_EQ(TextAfterTyping("abcdefgh", "abcdefg", 4), "abcdefg");
    EXPECT_EQ(TextAfterTyping("abcdefgh", "abcdefgX", 4), "abcdefgX");
    EXPECT_EQ(TextAfterTyping("abcdefgh", "abcdefghi", 4), "abcdefgh");
    EXPECT_EQ(TextAfterTyping("abc", "abcdefgh", 0), "abcdefgh");
}

}  // namespace
}  // namespace kez
