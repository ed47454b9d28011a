// A fast scanner over a file held in memory: free-format numbers separated by
// blanks, TABs and line ends, as the work files of the loading hold them.
#pragma once

#include <charconv>
#include <cstdint>
#include <string_view>

namespace kez {

class NumberScanner {
public:
    explicit NumberScanner(std::string_view text)
        : begin_(text.data()), p_(text.data()), end_(text.data() + text.size()) {}
    bool AtEnd() {
        Skip();
        return p_ >= end_;
    }
    bool Integer(std::int64_t& v) {
        Skip();
        if (p_ < end_ && *p_ == '+') ++p_;
        const auto [q, ec] = std::from_chars(p_, end_, v);
        if (ec != std::errc() || !Delimited(q)) return false;
        p_ = q;
        return true;
    }
    bool Real(double& v) {
        Skip();
        if (p_ < end_ && *p_ == '+') ++p_;
        const auto [q, ec] = std::from_chars(p_, end_, v);
        if (ec != std::errc() || !Delimited(q)) return false;
        p_ = q;
        return true;
    }
    // Pass the rest of the line.
    void NextLine() {
        while (p_ < end_ && *p_ != '\n') ++p_;
        if (p_ < end_) ++p_;
    }
    // The rest of the current line without its line end (the line is passed).
    std::string_view Line() {
        const char* s = p_;
        while (p_ < end_ && *p_ != '\n') ++p_;
        const char* e = p_;
        if (p_ < end_) ++p_;
        if (e > s && *(e - 1) == '\r') --e;
        return {s, static_cast<std::size_t>(e - s)};
    }
    bool Exhausted() const { return p_ >= end_; }
    // Characters passed so far.
    std::size_t Offset() const { return static_cast<std::size_t>(p_ - begin_); }
    // The first character after blanks on the current line, 0 at its end.
    char FlagOnLine() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t')) ++p_;
        return p_ < end_ && *p_ != '\r' && *p_ != '\n' ? *p_ : 0;
    }

private:
    void Skip() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n')) ++p_;
    }
    bool Delimited(const char* q) const {
        return q == end_ || *q == ' ' || *q == '\t' || *q == '\r' || *q == '\n';
    }
    const char* begin_;
    const char* p_;
    const char* end_;
};

}  // namespace kez
