// The in-memory cursor through which every network-format file is read: fixed-width
// text fields within a line, free-form numbers that pass over blanks and line ends,
// whole lines, and the I/O result and end-of-file state the readers check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kez {

// The I/O result of a number that cannot be read as the type asked for.
inline constexpr int kInvalidNumericFormat = 106;

class NetworkCursor {
public:
    NetworkCursor() = default;
    explicit NetworkCursor(std::string_view data, std::size_t start = 0) : data_(data), pos_(start) {}
    // At `start`, which is on line `line`.
    NetworkCursor(std::string_view data, std::size_t start, std::int64_t line) : data_(data), pos_(start), line_(line) {}

    bool Eof() const { return pos_ >= data_.size(); }
    bool Eoln() const { return pos_ >= data_.size() || data_[pos_] == '\r' || data_[pos_] == '\n'; }
    // 0, or kInvalidNumericFormat once a number failed; sticky until cleared.
    int IoResult() const { return ioResult_; }
    void ClearIoResult() { ioResult_ = 0; }
    // 1-based number of the line being read.
    std::int64_t Line() const { return line_; }
    std::size_t Position() const { return pos_; }

    // The next n characters of the current line, or the rest of it when shorter.
    std::string_view ReadText(std::size_t n);
    // Pass over one character of the current line (nothing at a line end).
    void SkipChar();
    // One character of the current line; '\0' at a line end.
    char ReadChar();
    // Pass over the rest of the current line and its line end.
    void ReadLn();
    // The rest of the current line, then past its line end.
    std::string_view ReadLine();
    // Free-form numbers: blanks, TABs and line ends before them are passed over; the
    // number ends at a blank, TAB or line end. At the end of the data they read 0;
    // a malformed number reads 0 and sets the I/O result.
    int ReadInt();
    double ReadReal();

private:
    std::string_view NextToken();

    std::string_view data_;
    std::size_t pos_ = 0;
    std::int64_t line_ = 1;
    int ioResult_ = 0;
};

// Strict conversion of a whole token: optional sign, digits with an optional point,
// optional exponent. False (value 0) when anything else is left.
bool ParseNetworkReal(std::string_view token, double& value);
bool ParseNetworkInt(std::string_view token, int& value);
// A value line as a real: blanks around the number are allowed. False (value 0)
// when the line is not a number.
bool ConvertValueLine(std::string_view line, double& value);
// Text without its trailing blanks.
std::string_view TrimRight(std::string_view text);
std::string_view Trim(std::string_view text);
// A text padded with blanks to `width` characters (never cut).
std::string PadRight(std::string_view text, std::size_t width);

// What a record line of a written network's node or link section holds.
enum class NetworkRecordLine { kRecord, kEnd, kSkip, kMalformed };
// Reads a record line: its flag (" TRUE"/"FALSE" in the old format, "1" from
// version 1.06 on) and `fields` integers into `values`. kEnd for the record that
// ends the section, kSkip for an old-format line whose flag is neither TRUE nor
// FALSE, kMalformed for a number that cannot be read.
NetworkRecordLine ReadNetworkRecordLine(const std::string& line, bool atLeast106, int fields,
                                        std::vector<int>& values, std::string& flag);

}  // namespace kez
