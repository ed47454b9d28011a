// The formula reader (recursive descent over five precedence levels, building
// the compiled form) and the evaluation of the compiled form.
#include "model/text/expression.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/text/text_format.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

using Node = CompiledExpression::Node;
using Op = Node::Op;
using Mode = Node::Mode;

constexpr char kEndMark = '\r';
constexpr double kPi = 3.141592653589793;
// Deeper nesting than any formula needs; beyond it a factor reads as a failure.
constexpr int kMaxDepth = 200;

// Functions in the order in which their names are tried.
constexpr std::string_view kFunctionNames[] = {
    "FABS", "SQRT", "SQR",  "SIN", "FCOS",  "FATAN", "LN",  "LOG",  "EXP",   "INT",
    "FACT", "FRAC", "!",    "FRAD", "FROUND", "TRUNC", "NOT", "SIGN", "DEG",   "YEAR",
    "MONTH", "DAY", "HOUR", "MIN", "SEC",   "LAYER", "FACOS", "FASIN", "TAN"};

// Start cell of a letter's cells (group start + letter offset).
int LetterBase(char letter) {
    switch (letter) {
        case 'P': return 0;
        case 'Q': return 35;
        case 'R': return 70;
        case 'A': return 101;
        case 'B': return 136;
        case 'C': return 171;
        case 'X': return 202;
        case 'W': return 237;
        case 'V': return 272;
        default: return -1;
    }
}

int IndexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Arithmetic failures (invalid operations, division by zero, overflow) give 0.
double Checked(double x) { return std::isfinite(x) ? x : 0.0; }

double Factorial(double x) {
    const double n = std::trunc(x);
    if (!(n >= 0 && n <= 170)) return 0.0;
    double f = 1;
    for (int k = 2; k <= static_cast<int>(n); ++k) f *= k;
    return f;
}

double ApplyFunction(int id, double x) {
    unsigned char image[8];
    std::memcpy(image, &x, 8);
    switch (id) {
        case 0: return std::fabs(x);
        case 1: return x < 0 ? 0.0 : Checked(std::sqrt(x));
        case 2: return Checked(x * x);
        case 3: return Checked(std::sin(x));
        case 4: return Checked(std::cos(x));
        case 5: return Checked(std::atan(x));
        case 6: return x > 0 ? Checked(std::log(x)) : 0.0;
        case 7: return x > 0 ? Checked(std::log(x) * 0.4342944819032518) : 0.0;
        case 8: return Checked(std::exp(x));
        case 9:
        case 15: return Checked(std::trunc(x));
        case 10: return Factorial(x);
        case 11: return Checked(x - std::trunc(x));
        case 12:
        case 16: return x == 0 ? 1.0 : 0.0;
        case 13: return Checked(Checked(x * kPi) / 180);
        case 14: return Checked(std::trunc(x + 0.5));
        case 17: return x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0);
        case 18: return Checked(Checked(x * 180) / kPi);
        case 19: {
            std::int16_t year;
            std::memcpy(&year, image, 2);
            return year + 1900.0;
        }
        case 20: return image[2];
        case 21: return image[3];
        case 22: return image[4];
        case 23: return image[5];
        case 24: return image[6];
        case 25: return x;
        case 26: return (x >= -1 && x <= 1) ? std::acos(x) : 0.0;
        case 27: return (x >= -1 && x <= 1) ? std::asin(x) : 0.0;
        case 28: return Checked(std::tan(x));
        default: return 0.0;
    }
}

// Two texts match when their lengths agree and every position holds equal
// characters or a '?' on either side; case counts.
bool TextsMatch(double a, int lengthA, double b, int lengthB) {
    if (lengthA != lengthB) return false;
    char ta[8], tb[8];
    std::memcpy(ta, &a, 8);
    std::memcpy(tb, &b, 8);
    for (int i = 0; i < lengthA && i < 8; ++i) {
        if (ta[i] != tb[i] && ta[i] != '?' && tb[i] != '?') return false;
    }
    return true;
}

// A power base that is neither positive nor zero is an error of the formula.
bool BaseFails(double a) { return !(a > 0) && !(a == 0); }

}  // namespace

// Evaluation state of one call: the variables, the last error position and
// whether the compiled form has to give way to a reading with known values.
struct ExpressionEvaluation {
    const CompiledExpression& e;
    const ExpressionVariables& vars;
    int lastError = -1;
    bool reread = false;
    std::vector<int> spine{};  // the nodes of the chains in hand, outermost first

    double Eval(int index) {
        const Node& n = e.nodes_[index];
        switch (n.op) {
            case Op::Constant: return n.value;
            case Op::Variable: return vars[n.first];
            case Op::Range: {
                double sum = 0;
                for (int c = n.first; c <= n.last; ++c) sum += vars[c];
                return Checked(sum);
            }
            case Op::Function: return ApplyFunction(n.oper, Eval(n.left));
            case Op::Negate: return Checked(0.0 - Eval(n.left));
            case Op::Sum:
            case Op::Product: return Chain(index);
            case Op::Power: return Power(n);
        }
        return 0.0;
    }

    static bool IsChainLink(const Node& n) { return n.op == Op::Sum || n.op == Op::Product; }

    // A run of sums and products read from the left nests on its left operand,
    // as deep as the formula is long: walk it without recursion, so a formula of
    // any length cannot exhaust the stack. Operands are taken in reading order.
    double Chain(int index) {
        const std::size_t start = spine.size();
        int bottom = index;
        while (IsChainLink(e.nodes_[bottom])) {
            spine.push_back(bottom);
            bottom = e.nodes_[bottom].left;
        }
        double a = Eval(bottom);
        for (std::size_t k = spine.size(); k > start; --k) {
            const Node& n = e.nodes_[spine[k - 1]];
            a = n.op == Op::Sum ? Sum(n, a) : Product(n, a);
        }
        spine.resize(start);
        return a;
    }

    double Sum(const Node& n, double a) {
        const double b = Eval(n.right);
        const Node& l = e.nodes_[n.left];
        const Node& r = e.nodes_[n.right];
        switch (n.mode) {
            case Mode::TypeError:
                lastError = n.position;
                return a;
            case Mode::Texts:
                if (n.oper == '=') return TextsMatch(a, l.textLength, b, r.textLength) ? 1.0 : 0.0;
                if (n.oper == '#' || n.oper == 'N') return TextsMatch(a, l.textLength, b, r.textLength) ? 0.0 : 1.0;
                return a;
            case Mode::Names: return (n.oper == '+' || n.oper == '-') ? a : 0.0;
            case Mode::Numbers: break;
        }
        switch (n.oper) {
            case '+': return Checked(a + b);
            case '-': return Checked(a - b);
            case '=': return a == b ? 1.0 : 0.0;
            case '#':
            case 'N': return a != b ? 1.0 : 0.0;
            case '<': return a < b ? 1.0 : 0.0;
            case '>': return a > b ? 1.0 : 0.0;
            case 'L': return a <= b ? 1.0 : 0.0;
            case 'G': return a >= b ? 1.0 : 0.0;
            default: return a;
        }
    }

    double Product(const Node& n, double a) {
        const double b = Eval(n.right);
        switch (n.oper) {
            case '*': return (a == 0 || b == 0) ? 0.0 : Checked(a * b);
            case '/': return (a == 0 || b == 0) ? 0.0 : Checked(a / b);
            case '%': return a != 0 ? a : b;
            case '&': return b < a ? b : a;
            case '|': return b > a ? b : a;
            default: return a;
        }
    }

    double Power(const Node& n) {
        double v = Eval(n.left);
        for (int k = n.first; k <= n.last; ++k) {
            const double exponent = Eval(e.exponents_[k]);
            if (v > 0) {
                v = Checked(std::pow(v, exponent));
            } else if (v == 0) {
                v = 0;
            } else {
                // Only the first base of a chain can fail (a power of a positive
                // base is never negative); the value stays the base.
                lastError = n.position;
                if (k < n.last) reread = true;
                return v;
            }
        }
        return v;
    }
};

// The reader: builds the compiled form. Given the variables, it also decides
// where a power chain ends on a negative base, as reading with values does.
class ExpressionReader {
public:
    ExpressionReader(CompiledExpression& out, const ExpressionVariables* values) : out_(out), values_(values) {}

    void Read() {
        const std::string& s = out_.text_;
        len_ = static_cast<int>(s.size());
        pos_ = 0;
        Advance();
        out_.root_ = Level1(0);
        out_.reachedEnd_ = pos_ > len_;
        out_.stopPosition_ = pos_;
    }

private:
    char Ch() const { return pos_ <= len_ ? out_.text_[pos_ - 1] : kEndMark; }

    void Advance(bool skipBlanks = true) {
        if (pos_ <= len_) ++pos_;
        while (skipBlanks && pos_ <= len_ && out_.text_[pos_ - 1] == ' ') ++pos_;
    }

    int Add(Node n) {
        out_.nodes_.push_back(n);
        return static_cast<int>(out_.nodes_.size()) - 1;
    }

    int Constant(double value, OperandKind kind = OperandKind::Number, int textLength = 0) {
        Node n;
        n.op = Op::Constant;
        n.value = value;
        n.kind = kind;
        n.textLength = static_cast<std::uint8_t>(textLength);
        return Add(n);
    }

    // Operands take the kind and text length of the last factor read in them.
    int Combine(Op op, char oper, int left, int right) {
        Node n;
        n.op = op;
        n.oper = oper;
        n.left = left;
        n.right = right;
        n.kind = out_.nodes_[right].kind;
        n.textLength = out_.nodes_[right].textLength;
        return Add(n);
    }

    // Level 1: sums and comparisons.
    int Level1(int depth) {
        int left = Level2(depth);
        for (;;) {
            char oper = Ch();
            if (oper == '+' || oper == '-' || oper == '=' || oper == '#') {
                Advance();
            } else if (oper == '<') {
                Advance();
                if (Ch() == '=') {
                    oper = 'L';
                    Advance();
                } else if (Ch() == '>') {
                    oper = 'N';
                    Advance();
                }
            } else if (oper == '>') {
                Advance();
                if (Ch() == '=') {
                    oper = 'G';
                    Advance();
                }
            } else {
                return left;
            }
            const int right = Level2(depth);
            const OperandKind lk = out_.nodes_[left].kind;
            const OperandKind rk = out_.nodes_[right].kind;
            const int node = Combine(Op::Sum, oper, left, right);
            Node& n = out_.nodes_[node];
            n.position = pos_;
            if (lk != rk) {
                n.mode = Mode::TypeError;  // ends this level
                return node;
            }
            n.mode = lk == OperandKind::Number ? Mode::Numbers : lk == OperandKind::Text ? Mode::Texts : Mode::Names;
            left = node;
        }
    }

    // Level 2: products, quotients, '%', '&' and '|'.
    int Level2(int depth) {
        int left = Level3(depth);
        for (;;) {
            const char oper = Ch();
            if (oper != '*' && oper != '/' && oper != '%' && oper != '&' && oper != '|') return left;
            Advance();
            const int right = Level3(depth);
            left = Combine(Op::Product, oper, left, right);
        }
    }

    // Level 3: powers, read from the left.
    int Level3(int depth) {
        const int base = Level4(depth);
        if (Ch() != '^') return base;
        Node n;
        n.op = Op::Power;
        n.left = base;
        // An exponent may hold power chains of its own, which store their exponents
        // while it is read: this chain's exponents are kept apart and stored together
        // after them, so that each chain names only its own.
        std::vector<int> exponents;
        while (Ch() == '^') {
            Advance();
            const int exponent = Level4(depth);
            exponents.push_back(exponent);
            if (exponents.size() == 1) {
                n.position = pos_;
                // A negative base ends the chain here.
                if (values_ != nullptr && BaseFails(ValueOf(base))) break;
            }
        }
        n.first = static_cast<int>(out_.exponents_.size());
        out_.exponents_.insert(out_.exponents_.end(), exponents.begin(), exponents.end());
        n.last = static_cast<int>(out_.exponents_.size()) - 1;
        n.kind = out_.nodes_[out_.exponents_[n.last]].kind;
        n.textLength = out_.nodes_[out_.exponents_[n.last]].textLength;
        return Add(n);
    }

    double ValueOf(int node) {
        ExpressionEvaluation eval{out_, *values_};
        return eval.Eval(node);
    }

    // Level 4: one leading minus sign.
    int Level4(int depth) {
        if (Ch() != '-') return Factor(depth);
        Advance();
        const int operand = Factor(depth);
        Node n;
        n.op = Op::Negate;
        n.left = operand;
        n.kind = out_.nodes_[operand].kind;
        n.textLength = out_.nodes_[operand].textLength;
        return Add(n);
    }

    int Factor(int depth) {
        const char c = Ch();
        if (depth > kMaxDepth) return Constant(0.0);
        if (IsDigit(c) || c == '.') return Number();
        if (c == '\'') return TextConstant();
        if (c == '{') return NameConstant();
        if (c == '(') {
            Advance();
            const int inner = Level1(depth + 1);
            if (Ch() == ')') Advance();  // a missing ')' is not consumed
            return inner;
        }
        if (LetterBase(c) >= 0) return VariableReference(c);
        return Function(depth);
    }

    int Number() {
        const int start = pos_;
        while (IsDigit(Ch())) Advance();
        if (Ch() == '.') {
            Advance();
            while (IsDigit(Ch())) Advance();
        }
        if (Ch() == 'E') {
            Advance();
            Advance();
            while (IsDigit(Ch())) Advance();
        }
        std::string_view token(out_.text_.data() + start - 1, static_cast<std::size_t>(pos_ - start));
        if (token.size() > 50) token = token.substr(0, 50);
        while (!token.empty() && token.back() == ' ') token.remove_suffix(1);
        double value = 0;
        if (!ParseReal(token, value)) value = 0;
        return Constant(value);
    }

    // A quote, then at most 6 characters and the closing quote (blanks kept).
    int TextConstant() {
        std::string text;
        for (int i = 1; i <= 7; ++i) {
            Advance(false);
            if (pos_ > len_) return Constant(0.0);
            if (Ch() == '\'') {
                Advance();
                return Constant(String8ToDouble(text), OperandKind::Text, static_cast<int>(text.size()));
            }
            text.push_back(Ch());
        }
        return Constant(0.0);  // seven characters without a closing quote
    }

    // A brace, a name of at most 30 characters and the closing brace.
    int NameConstant() {
        for (int i = 1; i <= 31; ++i) {
            Advance(false);
            if (pos_ > len_) return Constant(0.0);
            if (Ch() == '}') {
                Advance();
                return Constant(0.0, OperandKind::Name);
            }
        }
        return Constant(0.0);
    }

    // A letter and an index character; '_', the letter again and a second index make a range.
    int VariableReference(char letter) {
        Advance();
        const int index = IndexValue(Ch());
        if (index < 0) return Constant(0.0);
        Advance();
        Node n;
        n.op = Op::Variable;
        n.first = n.last = ExpressionCell(letter, index);
        if (Ch() == '_') {
            Advance();
            Advance();
            const int second = IndexValue(Ch());
            if (second >= 0) {
                Advance();
                if (index <= second) {
                    n.op = Op::Range;
                    n.last = ExpressionCell(letter, second);
                }
            }
        }
        return Add(n);
    }

    int Function(int depth) {
        const std::string_view text(out_.text_);
        const std::string_view rest = pos_ <= len_ ? text.substr(static_cast<std::size_t>(pos_ - 1)) : std::string_view();
        for (int id = 0; id < static_cast<int>(std::size(kFunctionNames)); ++id) {
            const std::string_view name = kFunctionNames[id];
            if (rest.substr(0, name.size()) != name) continue;
            pos_ += static_cast<int>(name.size()) - 1;
            Advance();
            const int argument = Factor(depth + 1);
            Node n;
            n.op = Op::Function;
            n.oper = static_cast<char>(id);
            n.left = argument;
            n.kind = out_.nodes_[argument].kind;
            n.textLength = out_.nodes_[argument].textLength;
            return Add(n);
        }
        return Constant(0.0);  // nothing consumed: reading stops here
    }

    CompiledExpression& out_;
    const ExpressionVariables* values_;
    int len_ = 0;
    int pos_ = 0;
};

int ExpressionCell(char letter, int index) {
    const int base = LetterBase(letter);
    if (base < 0 || index < 0 || index > 35) return -1;
    return base + index;
}

CompiledExpression CompileExpression(std::string_view expression) {
    CompiledExpression e;
    e.text_.assign(expression);
    bool quoted = false;
    for (char& c : e.text_) {
        if (c == '\'') quoted = !quoted;
        if (!quoted && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if (!e.text_.empty() && e.text_[0] == '+') {
        e.text_.erase(0, 1);
        e.plusRemoved_ = true;
    }
    ExpressionReader(e, nullptr).Read();
    return e;
}

double CompiledExpression::Evaluate(const ExpressionVariables& variables, int* errorPosition) const {
    ExpressionEvaluation eval{*this, variables};
    double value = eval.Eval(root_);
    bool reachedEnd = reachedEnd_;
    int stop = stopPosition_;
    if (eval.reread) {
        // A negative base ended a power chain early: read the text again with the values known.
        CompiledExpression again;
        again.text_ = text_;
        ExpressionReader(again, &variables).Read();
        ExpressionEvaluation second{again, variables};
        value = second.Eval(again.root_);
        eval.lastError = second.lastError;
        reachedEnd = again.reachedEnd_;
        stop = again.stopPosition_;
    }
    if (errorPosition != nullptr) {
        int position = eval.lastError >= 0 ? eval.lastError - 1 : (reachedEnd ? 0 : stop);
        if (position != 0 && plusRemoved_) ++position;
        *errorPosition = position;
    }
    return value;
}

void EvaluateExpression(std::string& expression, double& value, int& errorPosition,
                        const ExpressionVariables& variables) {
    const CompiledExpression e = CompileExpression(expression);
    expression = e.Text();
    value = e.Evaluate(variables, &errorPosition);
}

}  // namespace kez
