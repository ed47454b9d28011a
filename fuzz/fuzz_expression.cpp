// Fuzz target of the formula language: any text as a formula, read once and
// evaluated against a variable table. Reading and evaluation must end with a value
// (0 for arithmetic failures) and a position, never a crash or a hang.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "model/text/expression.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kez::ExpressionVariables variables{};
    for (int k = 0; k < kez::kExpressionCells; ++k) variables[static_cast<std::size_t>(k)] = (k % 7) - 2.5 * (k % 3);
    std::string text(reinterpret_cast<const char*>(data), size);
    const kez::CompiledExpression compiled = kez::CompileExpression(text);
    int position = 0;
    const double value = compiled.Evaluate(variables, &position);
    // The compiled form is evaluated for every zone: a second evaluation, and a
    // fresh reading, must give the same value and position.
    int secondPosition = 0;
    const double second = compiled.Evaluate(variables, &secondPosition);
    double fresh = 0;
    int freshPosition = 0;
    kez::EvaluateExpression(text, fresh, freshPosition, variables);
    if (std::memcmp(&value, &second, sizeof value) != 0 || position != secondPosition) __builtin_trap();
    if (std::memcmp(&value, &fresh, sizeof value) != 0 || position != freshPosition) __builtin_trap();
    return 0;
}
