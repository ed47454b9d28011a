#include "platform/text_reader.h"

#include "platform/input_open.h"
#include "platform/line_scan.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <system_error>

namespace kez {

bool TextReader::Open(const std::string& path) {
    Close();
    name_ = path;
    const int fd = OpenInput(path, &notAFile_);
    if (fd < 0) return false;
    // The file goes straight into its buffer: one read for a regular file of the
    // size its status gives, more only when it grows or shrinks meanwhile.
    std::string data;
    struct stat info {};
    const bool sized = ::fstat(fd, &info) == 0 && info.st_size > 0;
    data.resize(sized ? static_cast<std::size_t>(info.st_size) + 1 : std::size_t{1} << 16);
    std::size_t used = 0;
    bool failed = false;
    for (;;) {
        if (used == data.size()) data.resize(data.size() * 2);
        const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
        if (n < 0 && errno == EINTR) continue;
        // A read that fails (a folder of the file's name, a device error) is no file
        // to read, never an empty or shortened one.
        if (n < 0) failed = true;
        if (n <= 0) break;
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (failed) return false;
    data.resize(used);
    DropByteOrderMark(data);
    data_ = std::move(data);
    open_ = true;
    return true;
}

TextReader TextReader::FromString(std::string text, std::string name) {
    TextReader r;
    r.data_ = std::move(text);
    DropByteOrderMark(r.data_);
    r.name_ = std::move(name);
    r.open_ = true;
    return r;
}

void DropByteOrderMark(std::string& text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
}

std::string TextReader::TakeData() {
    std::string data = std::move(data_);
    Close();
    return data;
}

void TextReader::Close() {
    data_.clear();
    data_.shrink_to_fit();
    pos_ = 0;
    line_ = 1;
    open_ = false;
}

bool TextReader::Eoln() const {
    if (pos_ >= data_.size()) return true;
    const char c = data_[pos_];
    return c == '\n' || c == '\r';
}

bool TextReader::ReadChar(char& c) {
    if (Eoln()) return false;
    c = data_[pos_++];
    return true;
}

int TextReader::PeekChar() const {
    if (Eoln()) return -1;
    return static_cast<unsigned char>(data_[pos_]);
}

void TextReader::ReadLn() {
    while (!Eoln()) ++pos_;
    SkipLineEnd(data_, pos_, line_);
}

bool TextReader::ReadLine(std::string& line) {
    line.clear();
    if (Eof()) return false;
    line.assign(TakeLine(data_, pos_, line_));
    return true;
}

TextReader::Status TextReader::ReadToken(std::string& token) {
    token.assign(TakeToken(data_, pos_, line_));
    return token.empty() ? Status::End : Status::Ok;
}

TextReader::Status TextReader::ReadInteger(std::int64_t& value) {
    std::string token;
    value = 0;
    const Status s = ReadToken(token);
    if (s != Status::Ok) return s;
    return ParseInteger(token, value) ? Status::Ok : Status::Bad;
}

TextReader::Status TextReader::ReadInteger(int& value) {
    std::int64_t v = 0;
    const Status s = ReadInteger(v);
    value = 0;
    if (s != Status::Ok) return s;
    if (v < INT32_MIN || v > INT32_MAX) return Status::Bad;
    value = static_cast<int>(v);
    return Status::Ok;
}

TextReader::Status TextReader::ReadReal(double& value) {
    std::string token;
    value = 0;
    const Status s = ReadToken(token);
    if (s != Status::Ok) return s;
    return ParseReal(token, value) ? Status::Ok : Status::Bad;
}

namespace {

// Powers of ten that a Double holds exactly.
constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                        1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t kExactMantissaLimit = std::uint64_t{1} << 53;

}  // namespace

bool ParseReal(std::string_view token, double& value) {
    value = 0;
    if (token.empty()) return false;
    // Validate the grammar ourselves: sign, digits, optional point and digits, optional
    // exponent. The digits are gathered on the way: most numbers of the files have a
    // few significant digits and a small exponent, and those need no general conversion.
    std::size_t i = 0;
    const bool negative = token[0] == '-';
    if (token[i] == '+' || token[i] == '-') ++i;
    std::size_t digits = 0;
    std::uint64_t mantissa = 0;
    int gathered = 0;  // significant digits in `mantissa` (leading zeros not counted)
    int scale = 0;     // the power of ten of the mantissa's last digit, before the exponent
    bool exact = true;
    const auto gather = [&](char c, bool fraction) {
        if (gathered >= 19) {
            exact = false;
            return;
        }
        mantissa = mantissa * 10 + static_cast<std::uint64_t>(c - '0');
        if (mantissa != 0) ++gathered;
        if (fraction) --scale;
    };
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') gather(token[i++], false), ++digits;
    if (i < token.size() && token[i] == '.') {
        ++i;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') gather(token[i++], true), ++digits;
    }
    if (digits == 0) return false;
    if (i < token.size() && (token[i] == 'e' || token[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < token.size() && (token[i] == '+' || token[i] == '-')) negativeExponent = token[i++] == '-';
        std::size_t expDigits = 0;
        int exponent = 0;
        while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
            if (exponent < 10000) exponent = exponent * 10 + (token[i] - '0');
            ++i, ++expDigits;
        }
        if (expDigits == 0) return false;
        scale += negativeExponent ? -exponent : exponent;
    }
    if (i != token.size()) return false;
    // A mantissa that a Double holds exactly, times or divided by a power of ten that
    // it holds exactly, is rounded once by the operation: the correctly rounded value,
    // as the general conversion gives it.
    if (exact && mantissa <= kExactMantissaLimit && scale >= -22 && scale <= 22) {
        const double m = static_cast<double>(mantissa);
        const double v = scale < 0 ? m / kExactPowersOfTen[-scale] : m * kExactPowersOfTen[scale];
        value = negative ? -v : v;
        return true;
    }
    std::string_view number = token;
    if (number[0] == '+') number.remove_prefix(1);
    double v = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), v);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Overflow is an error; a value below the smallest Double reads as 0.
        const auto e = number.find_first_of("eE");
        if (e == std::string_view::npos || number[e + 1] != '-') return false;
        v = 0;
    }
    value = v;
    return true;
}

bool ParseWholeNumber(std::string_view token, double& value) {
    if (!ParseReal(token, value)) return false;
    // The grammar is ParseReal's: sign, digits, point and digits, exponent.
    std::size_t i = token[0] == '+' || token[0] == '-' ? 1 : 0;
    std::string digits;
    std::int64_t point = -1;  // the place of the point among the digits
    for (; i < token.size() && token[i] != 'e' && token[i] != 'E'; ++i) {
        if (token[i] == '.') {
            point = static_cast<std::int64_t>(digits.size());
        } else {
            digits.push_back(token[i]);
        }
    }
    if (point < 0) point = static_cast<std::int64_t>(digits.size());
    if (i < token.size()) {
        ++i;
        const bool negative = token[i] == '-';
        if (token[i] == '+' || token[i] == '-') ++i;
        std::int64_t exponent = 0;
        for (; i < token.size(); ++i) {
            if (exponent < 100000) exponent = exponent * 10 + (token[i] - '0');
        }
        point += negative ? -exponent : exponent;
    }
    for (std::int64_t k = std::max<std::int64_t>(point, 0); k < static_cast<std::int64_t>(digits.size()); ++k) {
        if (digits[static_cast<std::size_t>(k)] != '0') {
            value = 0;
            return false;
        }
    }
    return true;
}

bool ParseInteger(std::string_view token, std::int64_t& value) {
    value = 0;
    if (token.empty()) return false;
    std::size_t i = 0;
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') {
        negative = token[0] == '-';
        i = 1;
    }
    // One sign at most: the digits must follow it ("--5" is no number).
    if (i >= token.size() || token[i] < '0' || token[i] > '9') return false;
    std::int64_t v = 0;
    const auto* first = token.data() + i;
    const auto* last = token.data() + token.size();
    auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last) return false;
    value = negative ? -v : v;
    return true;
}

}  // namespace kez
