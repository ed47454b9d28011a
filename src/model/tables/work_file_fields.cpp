// Field-by-field reading of the work files.
#include "model/tables/work_file_fields.h"

#include <charconv>
#include <limits>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/tables/held_work_texts.h"
#include "platform/line_scan.h"

namespace kez {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void FieldLine::SkipBlanks() {
    while (pos_ < line_.size() && (line_[pos_] == ' ' || line_[pos_] == '\t')) ++pos_;
}

// On failure the position does not move, so the caller can try another reading at the same place;
// "12.5" fails instead of reading 12.
bool FieldLine::Int(int& value) {
    value = 0;
    SkipBlanks();
    std::size_t i = pos_;
    if (i < line_.size() && (line_[i] == '+' || line_[i] == '-')) ++i;
    const std::size_t digits = i;
    while (i < line_.size() && IsDigit(line_[i])) ++i;
    if (i == digits) return false;
    if (i < line_.size() && (line_[i] == '.' || line_[i] == 'e' || line_[i] == 'E')) return false;
    std::int64_t v = 0;
    // The leading plus is stepped over because from_chars does not take one; a value outside int,
    // such as 3000000000, fails.
    const char* first = line_.data() + pos_ + (line_[pos_] == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(first, line_.data() + i, v);
    (void)end;
    if (ec != std::errc() || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    value = static_cast<int>(v);
    pos_ = i;
    return true;
}

// Accepts ".5" and "5." but not a lone sign or point; in "3-6.0E+0002", once Int takes 3, this
// reads -6.0E+0002 as -600.
bool FieldLine::Real(double& value) {
    value = 0;
    SkipBlanks();
    std::size_t i = pos_;
    if (i < line_.size() && (line_[i] == '+' || line_[i] == '-')) ++i;
    std::size_t digits = 0;
    while (i < line_.size() && IsDigit(line_[i])) ++i, ++digits;
    if (i < line_.size() && line_[i] == '.') {
        ++i;
        while (i < line_.size() && IsDigit(line_[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < line_.size() && (line_[i] == 'e' || line_[i] == 'E')) {
        ++i;
        if (i < line_.size() && (line_[i] == '+' || line_[i] == '-')) ++i;
        std::size_t exponent = 0;
        while (i < line_.size() && IsDigit(line_[i])) ++i, ++exponent;
        // An exponent letter without digits, as in "1E", fails the whole number instead of reading
        // 1.
        if (exponent == 0) return false;
    }
    const char* first = line_.data() + pos_ + (line_[pos_] == '+' ? 1 : 0);
    double v = 0;
    const auto [end, ec] = std::from_chars(first, line_.data() + i, v);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // A value below the smallest Double reads 0; an overflow is not a number.
        const std::string_view number(first, static_cast<std::size_t>(line_.data() + i - first));
        const auto e = number.find_first_of("eE");
        // "1E-400" reads as 0, while "1E400" fails.
        if (e == std::string_view::npos || number[e + 1] != '-') return false;
        v = 0;
    } else if (ec != std::errc()) {
        return false;
    }
    value = v;
    pos_ = i;
    return true;
}

// No blanks are skipped and a mismatch leaves the position unchanged; near the line's end the
// shorter remainder never equals `text`.
bool FieldLine::Text(std::string_view text) {
    if (line_.substr(pos_, text.size()) != text) return false;
    pos_ += text.size();
    return true;
}

char FieldLine::Char() {
    if (pos_ >= line_.size()) return ' ';
    return line_[pos_++];
}

bool FieldLine::AtEnd() const {
    for (std::size_t i = pos_; i < line_.size(); ++i) {
        if (line_[i] != ' ' && line_[i] != '\t') return false;
    }
    return true;
}

// A held text wins over the file on disk; position and line count restart, so a reused reader
// begins afresh.
bool WorkFileLines::Open(const std::string& path, bool required) {
    path_ = ctx_.files.Resolve(path);
    pos_ = 0;
    line_ = 0;
    if (const std::string* held = HeldText(ctx_, path_)) {
        file_.Close();
        data_ = *held;
        return true;
    }
    if (file_.Open(path_)) {
        data_ = file_.Data();
        return true;
    }
    data_ = {};
    if (required) ShowFatalError(ctx_, LoadMessage(ctx_, 3), path, 0);  // "Cannot find "
    return false;
}

std::string WorkFileLines::TakeText() {
    // With a held text the file is closed, so the text is copied and the held one stays in place.
    std::string text = file_.IsOpen() ? file_.TakeData() : std::string(data_);
    data_ = {};
    pos_ = 0;
    return text;
}

bool WorkFileLines::Next(FieldLine& line) {
    std::string_view text;
    if (!NextText(text)) return false;
    line = FieldLine(text);
    return true;
}

// line_ counts blank lines too, so LineNumber and the line a failure names are the file's own line
// numbers.
bool WorkFileLines::NextText(std::string_view& text) {
    while (pos_ < data_.size()) {
        std::int64_t ignored = 0;
        text = TakeLine(data_, pos_, ignored);
        ++line_;
        if (!FieldLine(text).AtEnd()) return true;
    }
    return false;
}

bool WorkFileLines::Fail() { return FailAt(line_); }

bool WorkFileLines::FailAt(std::int64_t number) {
    ShowFatalError(ctx_, "Problem reading work file.", path_, static_cast<int>(number));
    return false;
}

}  // namespace kez
