// The formula language of the parameters (trip-generation and mode time
// expressions): a formula is read once into a compiled form and then evaluated
// for every zone against a table of numbered variables. Arithmetic failures
// give 0; nothing here ever stops the run.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez {

// The variable table: 354 Doubles (2832 bytes). Cells 0..100 are the P group
// (P, Q, R at offsets 0, 35, 70), 101..201 the A group (A, B, C), 202..302 the
// X group (X, W, V); 303..353 hold the caller's further data.
inline constexpr int kExpressionCells = 354;
using ExpressionVariables = std::array<double, kExpressionCells>;

// Cell named by a variable letter (A B C P Q R V W X) and an index 0..35
// (index characters '0'..'9', 'A'..'Z'); -1 for any other letter.
int ExpressionCell(char letter, int index);

enum class OperandKind : std::uint8_t { Number, Text, Name };

class CompiledExpression {
public:
    // The value for one variable table; *errorPosition receives the position
    // (in the text as the caller passed it) of the last type error or negative
    // power base minus 1, else 0 when the whole text was read, else the position
    // of the character at which reading stopped.
    double Evaluate(const ExpressionVariables& variables, int* errorPosition = nullptr) const;
    // The text as read: letters outside quotes in upper case, a leading '+' removed.
    const std::string& Text() const { return text_; }

    struct Node {
        enum class Op : std::uint8_t { Constant, Variable, Range, Function, Negate, Sum, Product, Power };
        // How a sum-level operator treats its operands (fixed by their kinds).
        enum class Mode : std::uint8_t { Numbers, Texts, Names, TypeError };
        Op op = Op::Constant;
        Mode mode = Mode::Numbers;
        char oper = 0;  // operator ('L' <=, 'G' >=, 'N' <>) or function number
        OperandKind kind = OperandKind::Number;
        std::uint8_t textLength = 0;
        int left = -1, right = -1;  // operand nodes (Power: the base in left)
        int first = 0, last = 0;    // Variable / Range cells; Power: its exponents in exponents_[first..last]
        int position = 0;           // reading position where an error is recorded
        double value = 0;           // Constant
    };

private:
    friend class ExpressionReader;
    friend CompiledExpression CompileExpression(std::string_view expression);
    friend struct ExpressionEvaluation;

    std::string text_;
    bool plusRemoved_ = false;
    std::vector<Node> nodes_;
    std::vector<int> exponents_;
    int root_ = -1;
    bool reachedEnd_ = true;
    int stopPosition_ = 0;
};

// Read `expression` once.
CompiledExpression CompileExpression(std::string_view expression);

// The whole evaluation in one call: `expression` is changed in place as Text()
// describes; `value` and `errorPosition` as CompiledExpression::Evaluate.
void EvaluateExpression(std::string& expression, double& value, int& errorPosition,
                        const ExpressionVariables& variables);

}  // namespace kez
