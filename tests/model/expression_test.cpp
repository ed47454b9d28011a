// The formula language: precedence, operand kinds, texts and names, variables
// and ranges, functions, failures that give 0, and the error position.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "model/text/expression.h"

namespace kez {
namespace {

struct Case {
    const char* expression;
    double value;
    int errorPosition;
};

// Evaluate the way the callers do: a copy of the parameter text, in one call.
void ExpectCase(const Case& c, const ExpressionVariables& vars) {
    SCOPED_TRACE(c.expression);
    std::string text = c.expression;
    double value = -99;
    int position = -99;
    EvaluateExpression(text, value, position, vars);
    EXPECT_NEAR(value, c.value, 1e-12 * std::max(1.0, std::abs(c.value)));
    EXPECT_EQ(position, c.errorPosition);
}

// Cells 102..104 are A1..A3; V1..V5 and X1..X5 and B1..B3 hold distinct values so
// that a range summing the wrong letter's cells shows.
ExpressionVariables SampleVariables() {
    ExpressionVariables vars{};
    vars[ExpressionCell('A', 1)] = 1;
    vars[ExpressionCell('A', 2)] = 2;
    vars[ExpressionCell('A', 3)] = 3;
    for (int k = 1; k <= 5; ++k) {
        vars[ExpressionCell('X', k)] = k;
        vars[ExpressionCell('V', k)] = 10 * k;
    }
    for (int k = 1; k <= 3; ++k) vars[ExpressionCell('B', k)] = 100 * k;
    vars[ExpressionCell('P', 35)] = 7;  // PZ, also Q0
    vars[ExpressionCell('W', 9)] = 16;
    return vars;
}

// Operators and their precedence, texts and names, variables and ranges, the
// functions, the failures that give 0, and the position of the first error.
TEST(Expression, ValuesAndErrorPositions) {
    const Case cases[] = {
        {"2*(3+4)", 14, 0},
        {"2*(3+4", 14, 0},
        {"1+2>2", 1, 0},
        {"2>1+1", 2, 0},
        {"3#3", 0, 0},
        {"3<>4", 1, 0},
        {"2<=2", 1, 0},
        {"5/0", 0, 0},
        {"0/0", 0, 0},
        {"7%2", 7, 0},
        {"0%2", 2, 0},
        {"3&5", 3, 0},
        {"'ab?'='abc'", 1, 0},
        {"'ab'='abc'", 0, 0},
        {"'AB'='ab'", 0, 0},
        {"'abcdefg'", 0, 8},
        {"sqrt 16", 4, 0},
        {"SQRT(0-4)", 0, 0},
        {"FACT3", 6, 0},
        {"FACT 171", 0, 0},
        {"FROUND 2.5", 3, 0},
        {"FROUND(0-2.5)", -2, 0},
        {"INT(0-2.5)", -2, 0},
        {"0^0", 0, 0},
        {"Z1", 0, 1},
        {"+Z1", 0, 2},
        {"(0-2)^2", -2, 7},

        {"3|5", 5, 0},
        {"'ab'=1", 0, 6},  // type error at the position after the right operand
        {"0-2^2", -4, 0},
        {"-2^2", -2, 4},  // (-2)^2: a negative base
        {"--2", -2, 0},
        {"2^3^2", 64, 0},
        // A power chain in an exponent is that exponent's alone.
        {"2^(3^2)", 512, 0},
        {"2^(1+3^2)", 1024, 0},
        {"(2^3)^(1^5)^2", 64, 0},
        {"2^(2^(1+1))", 16, 0},
        {"2^-1", 0.5, 0},
        {"1.2.3", 1.2, 4},
        {"1E", 0, 0},
        {"1 2", 0, 0},
        {"1E5+1.5E-1", 100000.15, 0},
        {"", 0, 0},
        {"+", 0, 0},
        {"  7 * 2 ", 14, 0},
        {"1 < = 2", 1, 0},
        {"{city}={town}", 0, 0},
        {"{city}+1", 0, 8},
        {"('ab'+'cd')='ab'", 1, 0},  // "+" on two texts leaves the left text
        {"'a b'='a?b'", 1, 0},
        {"A1", 1, 0},
        {"A1_A3", 6, 0},
        {"A3_A1", 3, 0},
        {"a1_a3 + a2", 8, 0},
        {"A1_A", 1, 0},
        {"V1_V5", 150, 0},  // the V cells, not the X cells
        {"B1_B3", 600, 0},
        {"X2_X4", 9, 0},
        {"PZ + Q0", 14, 0},
        {"SQRTW9", 4, 0},
        {"SQRT W9*2", 8, 0},
        {"LOG 100", 2, 0},
        {"LN 0", 0, 0},
        {"EXP 1000", 0, 0},
        {"FACOS 2", 0, 0},
        {"FASIN 1", std::asin(1.0), 0},
        {"SIGN(0-3)", -1, 0},
        {"NOT 0 + !5", 1, 0},
        {"FRAC 2.75", 0.75, 0},
        {"FRAD 180", 3.141592653589793, 0},
        {"DEG(FRAD 90)", 90, 0},
        {"LAYER 4 + TRUNC 2.9 + FABS(0-1)", 7, 0},
        {"1E300*1E300", 0, 0},
        {"A", 0, 0},
        {"?", 0, 1},
    };
    const ExpressionVariables vars = SampleVariables();
    for (const Case& c : cases) ExpectCase(c, vars);
}

TEST(Expression, DateFunctionsReadTheBytesOfAPackedDate) {
    unsigned char image[8] = {0, 0, 5, 17, 8, 30, 15, 0};
    const std::int16_t year = 124;
    std::memcpy(image, &year, 2);
    ExpressionVariables vars{};
    std::memcpy(&vars[ExpressionCell('X', 1)], image, 8);
    const Case cases[] = {
        {"YEAR X1", 2024, 0}, {"MONTH X1", 5, 0}, {"DAY X1", 17, 0},
        {"HOUR X1", 8, 0},    {"MIN X1", 30, 0},  {"SEC X1", 15, 0},
    };
    for (const Case& c : cases) ExpectCase(c, vars);
}

TEST(Expression, TextIsChangedInPlaceOutsideQuotes) {
    std::string text = "+a1 + 'ab'='aB'";
    double value = 0;
    int position = 0;
    EvaluateExpression(text, value, position, SampleVariables());
    EXPECT_EQ(text, "A1 + 'ab'='aB'");
}

// One compiled form evaluated for many variable tables gives what a fresh
// reading gives for each, including the negative power base that ends a chain
// early and so changes where reading stops.
TEST(Expression, CompiledFormAgreesWithAFreshReadingForEveryZone) {
    const char* formulas[] = {"X1^2^3+1", "(X1^2^3)*5", "X1*2 + A1_A3 - (X1 > 0)", "FROUND X1 + SQR X1"};
    for (const char* formula : formulas) {
        const CompiledExpression compiled = CompileExpression(formula);
        for (double x : {-2.0, -1.0, 0.0, 1.0, 2.5}) {
            SCOPED_TRACE(::testing::Message() << formula << " with X1 = " << x);
            ExpressionVariables vars = SampleVariables();
            vars[ExpressionCell('X', 1)] = x;
            int compiledPosition = -1;
            const double compiledValue = compiled.Evaluate(vars, &compiledPosition);
            std::string text = formula;
            double value = 0;
            int position = 0;
            EvaluateExpression(text, value, position, vars);
            EXPECT_EQ(compiledValue, value);
            EXPECT_EQ(compiledPosition, position);
        }
    }
    // The chain ends at the negative base: the value stays the base, the rest is not read.
    ExpressionVariables vars{};
    vars[ExpressionCell('X', 1)] = -2;
    const Case negative[] = {{"X1^2^3+1", -2, 4}, {"(X1^2^3)*5", -2, 7}};
    for (const Case& c : negative) ExpectCase(c, vars);
    vars[ExpressionCell('X', 1)] = 2;
    const Case positive[] = {{"X1^2^3+1", 65, 0}, {"(X1^2^3)*5", 320, 0}};
    for (const Case& c : positive) ExpectCase(c, vars);
}

// A formula of a million terms (a parameter line of 2 MB) is evaluated, not a crash.
TEST(Expression, VeryLongChainsAreEvaluatedWithoutExhaustingTheStack) {
    constexpr int kTerms = 1000000;
    std::string sum;
    std::string product;
    sum.reserve(2 * kTerms);
    product.reserve(2 * kTerms);
    for (int i = 0; i < kTerms; ++i) {
        sum += "1+";
        product += "1*";
    }
    sum += "'A'";  // a type error at the very end: the last error position survives the chain
    product += "2";
    const ExpressionVariables vars{};
    int position = -1;
    EXPECT_EQ(CompileExpression(sum).Evaluate(vars, &position), kTerms);
    EXPECT_EQ(position, 2 * kTerms + 3);
    EXPECT_EQ(CompileExpression(product).Evaluate(vars, &position), 2);
    EXPECT_EQ(position, 0);
}

TEST(Expression, CellsOfVariableReferences) {
    struct CellCase {
        char letter;
        int index;
        int cell;
    } cases[] = {{'A', 1, 102}, {'A', 35, 136}, {'B', 0, 136}, {'C', 1, 172}, {'V', 1, 273},
                 {'C', 31, 202}, {'P', 0, 0},   {'X', 0, 202}, {'V', 35, 307}, {'Z', 1, -1}};
    for (const CellCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.letter << c.index);
        EXPECT_EQ(ExpressionCell(c.letter, c.index), c.cell);
    }
}

}  // namespace
}  // namespace kez
