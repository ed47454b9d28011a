// Number conventions of the text files: the default real form, half-even
// rounding, the short real form of the History lines, 8-character codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "model/text/text_format.h"

namespace kez {
namespace {

// A name in a message is shown as it is, unless a blank at the start or end of
// the name or of one of its folders would not show: then it is in quotes.
TEST(ShownName, QuotesANameOnlyWhereABlankWouldNotShow) {
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"Town.dta", "Town.dta"},
        {"My Town.dta", "My Town.dta"},
        {"/p/my project/Town.dta", "/p/my project/Town.dta"},
        {"", ""},
        {"Town.dta ", "\"Town.dta \""},
        {" Town.dta", "\" Town.dta\""},
        {"Town.dta\t", "\"Town.dta\t\""},
        {"/p/Town.dta ", "\"/p/Town.dta \""},
        {"/p/Reports /MOE.txt", "\"/p/Reports /MOE.txt\""},
        {"/p/ Reports/MOE.txt", "\"/p/ Reports/MOE.txt\""},
        {" ", "\" \""},
    };
    for (const auto& c : cases) EXPECT_EQ(ShownName(c.name), c.shown) << c.name;
}

TEST(DefaultReal, ScientificFormInTheFieldWidth) {
    struct Case {
        double x;
        int width;
        const char* text;
    };
    const Case cases[] = {
        {1800, 23, " 1.80000000000000E+0003"},
        {-1800, 23, "-1.80000000000000E+0003"},
        {0, 23, " 0.00000000000000E+0000"},
        {0.5, 23, " 5.00000000000000E-0001"},
        {9.999999999999999, 23, " 1.00000000000000E+0001"},  // rounding carries into the exponent
        {1e-300, 23, " 1.00000000000000E-0300"},
        {1800, 12, " 1.800E+0003"},
        {-0.00123456, 16, "-1.2345600E-0003"},
        {std::numeric_limits<double>::quiet_NaN(), 23, "                    NAN"},
        {std::numeric_limits<double>::infinity(), 16, "            +INF"},
        {-std::numeric_limits<double>::infinity(), 10, "      -INF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatDefaultReal(c.x, c.width), c.text);
        std::string appended = "x";
        AppendDefaultReal(appended, c.x, c.width);
        EXPECT_EQ(appended, std::string("x") + c.text);
    }
    EXPECT_EQ(FormatDefaultReal(1800), " 1.80000000000000E+0003");
}

// What printf's correctly rounded %.*E gives in the default form: its digits, then
// the exponent in four digits.
std::string PrintfDefaultReal(double x, int width) {
    std::vector<char> printed(static_cast<std::size_t>(width) + 64);
    std::snprintf(printed.data(), printed.size(), "%.*E", width - 9, std::fabs(x));
    const char* e = std::strchr(printed.data(), 'E');
    char exponent[16];
    std::snprintf(exponent, sizeof exponent, "E%c%04d", e[1], std::atoi(e + 2));
    return (std::signbit(x) && x != 0 ? "-" : " ") + std::string(printed.data(), static_cast<std::size_t>(e - printed.data())) + exponent;
}

constexpr int kWidths[] = {10, 12, 13, 14, 16, 23, 30, 60};

// Whole numbers take a shorter way to their digits; every field width gives what
// printf's correctly rounded %.*E gives, with the four-digit exponent (numbers with
// more digits than the field holds are rounded, half to even).
TEST(DefaultReal, WholeNumbersAsPrintfRoundsThem) {
    const double numbers[] = {0, -0.0, 1, -1, 7, 10, 1800, -98765, 12345, 12355, 999999, 1e14, 123456789012345,
                              999999999999999, -999999999999999, 1e15, 1234567890123456, 4503599627370497, 1e20};
    for (const int width : kWidths) {
        for (const double x : numbers) {
            const std::string expected = PrintfDefaultReal(x, width);
            SCOPED_TRACE(expected);
            EXPECT_EQ(FormatDefaultReal(x, width), expected);
        }
    }
}

// Any finite Double in every field width the files use (and wider ones): ties at
// the last digit, rounding that carries into the exponent, subnormals, the largest
// Double, then a seeded sweep of random bit patterns and of values near whole numbers.
TEST(DefaultReal, EveryDoubleAsPrintfRoundsIt) {
    std::vector<double> numbers = {0.5,   1.25,   0.375,  2.5e-5, 0.125,    99.95, 9.9999999999999995, 9.99999999999999,
                                   0.1,   1.0 / 3, -2.0 / 3, 1e-300, 1e300, 4.9406564584124654e-324,
                                   2.2250738585072009e-308, std::numeric_limits<double>::max(),
                                   -std::numeric_limits<double>::min(), 123456789012345.6, 1e15 + 1, 0.05, 5e-5};
    std::mt19937_64 random(1214);
    for (int k = 0; k < 4000; ++k) {
        const std::uint64_t bits = random();
        double x = 0;
        std::memcpy(&x, &bits, sizeof x);
        if (std::isfinite(x)) numbers.push_back(x);
        numbers.push_back(std::ldexp(static_cast<double>(random() % 2000001) - 1000000, -static_cast<int>(random() % 12)));
    }
    for (const int width : kWidths) {
        for (const double x : numbers) {
            const std::string expected = PrintfDefaultReal(x, width);
            std::string appended = "x";
            AppendDefaultReal(appended, x, width);
            ASSERT_EQ(appended, "x" + expected) << width;
        }
    }
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    struct Case {
        double x;
        std::int64_t rounded;
    };
    const Case cases[] = {{0.5, 0},   {1.5, 2},   {2.5, 2},       {3.5, 4},  {-0.5, 0}, {-1.5, -2},
                          {-2.5, -2}, {2.49, 2},  {2.5000001, 3}, {-2.6, -3}, {7, 7},   {1e15 + 0.5, 1000000000000000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(RoundHalfEven(c.x), c.rounded);
    }
    // Values no integer holds end at the limits instead of an undefined conversion.
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::quiet_NaN()), 0);
    // The limits are the largest Double below 2^63 (2^63 - 1024) and its negative.
    EXPECT_EQ(RoundHalfEven(1e300), 9'223'372'036'854'774'784);
    EXPECT_EQ(RoundHalfEven(std::numeric_limits<double>::infinity()), 9'223'372'036'854'774'784);
    EXPECT_EQ(RoundHalfEven(-std::numeric_limits<double>::infinity()), -9'223'372'036'854'774'784);
    EXPECT_EQ(RoundHalfEven(-1e19), -9'223'372'036'854'774'784);
}

// A read number becomes an integer without its fraction, held to the range of
// the result; the value of the fuzz input's select link (3.2e30) among them.
TEST(TruncateToInteger, FractionsDropAndValuesBeyondTheRangeStopAtItsLimits) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInf = std::numeric_limits<double>::infinity();
    struct Case {
        double x;
        std::int64_t integer;
        int small;
        bool whole;
    };
    const Case cases[] = {
        {2.5, 2, 2, false},
        {-2.5, -2, -2, false},
        {32001000, 32001000, 32001000, true},
        {9223372036854774784.0, 9223372036854774784, std::numeric_limits<int>::max(), true},  // below 2^63
        {9223372036854775808.0, kMax, std::numeric_limits<int>::max(), false},                // 2^63
        {-9223372036854775808.0, kMin, std::numeric_limits<int>::min(), true},                // -2^63
        {3200100077777777777777777777777.0, kMax, std::numeric_limits<int>::max(), false},
        {-1e30, kMin, std::numeric_limits<int>::min(), false},
        {3e9, 3000000000, std::numeric_limits<int>::max(), true},
        {-3e9, -3000000000, std::numeric_limits<int>::min(), true},
        {kInf, kMax, std::numeric_limits<int>::max(), false},
        {-kInf, kMin, std::numeric_limits<int>::min(), false},
        {kNaN, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(TruncateToInteger(c.x), c.integer);
        EXPECT_EQ(TruncateToInt(c.x), c.small);
        EXPECT_EQ(IsWholeInteger(c.x), c.whole);
    }
}

TEST(FormatReal, ShortFormOfHistoryLines) {
    struct Case {
        double x;
        const char* text;
    };
    const Case cases[] = {
        {2e9, " 2.000E+09"},
        {1234567890, " 1.235E+09"},
        {0.000001, " 1.000E-06"},
        {-5e-5, "-5.000E-05"},
        {-2e8, "-2.000E+08"},
        {-1e8, "-100000000"},  // fixed form; its point would be the 11th character
        {1e-5, "0.00001"},
        {1e9, "1000000000"},
        {7, "7."},
        {0.5, "0.5"},
        {0, "0."},
        {1234.56789012, "1234.56789"},  // cut, not rounded
        {-1e-4, "-0.0001"},
        {-0.00009, "-9.000E-05"},
        {0.3, "0.3"},  // 15 significant digits: no conversion noise
        {2.0 / 3.0, "0.66666666"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatReal(c.x), c.text);
    }
}

TEST(FormatReal, NonFiniteValuesDoNotBreakTheLine) {
    EXPECT_EQ(FormatReal(std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatReal(std::numeric_limits<double>::infinity()), "+INF");
    EXPECT_EQ(FormatReal(-std::numeric_limits<double>::infinity()), "-INF");
}

TEST(String8, CodesTravelInTheBytesOfADouble) {
    double ab = 0;
    std::memcpy(&ab, "AB\0\0\0\0\0\0", 8);
    EXPECT_EQ(DoubleToString8(ab), "AB      ");

    struct Case {
        std::string text;
        const char* back;
    };
    const Case cases[] = {
        {"ABCDEFGH", "ABCDEFGH"},
        {"AB", "AB      "},                   // blank padded
        {"ABCDEFGHIJ", "ABCDEFGH"},           // the first 8 characters
        {std::string("\x01" "BCDEFG\x7f", 8), " BCDEFG "},  // non-printable characters become blanks
        {"", "        "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.back);
        const std::string back = DoubleToString8(String8ToDouble(c.text));
        EXPECT_EQ(back.size(), 8u);
        EXPECT_EQ(back, c.back);
    }
}

}  // namespace
}  // namespace kez
