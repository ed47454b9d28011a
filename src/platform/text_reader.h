// Reading a text file the way the model's readers expect: character by
// character within a line, whole lines, and free-form numbers that skip blanks
// and line ends. LF-only and CR LF line ends both read. The file is read into
// memory once, so per-character reads cost no I/O.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kez {

class TextReader {
public:
    enum class Status { Ok, End, Bad };

    TextReader() = default;
    // Reads the whole file, without a leading byte-order mark; false when it
    // cannot be opened or read, or is no regular file (OpenInput: a pipe or a
    // device at the name is refused, never waited on).
    bool Open(const std::string& path);
    // What stood at the name when the last Open refused it as no regular file
    // ("a pipe", "a character device", "a folder"); "" otherwise.
    const std::string& NotAFile() const { return notAFile_; }
    static TextReader FromString(std::string text, std::string name = {});

    const std::string& FileName() const { return name_; }
    bool IsOpen() const { return open_; }
    void Close();

    // End of the data (nothing left at all).
    bool Eof() const { return pos_ >= data_.size(); }
    // At a line end (CR or LF) or at the end of the data.
    bool Eoln() const;
    // 1-based number of the line being read.
    std::int64_t LineNumber() const { return line_; }

    // Next character of the current line; false at a line end or the end of the data.
    bool ReadChar(char& c);
    // Peek at the next character of the current line; -1 at a line end or the end.
    int PeekChar() const;
    // Skip the rest of the current line and its line end.
    void ReadLn();
    // The rest of the current line, then move past its line end; false at the end of the data.
    bool ReadLine(std::string& line);
    // Free-form numbers: blanks, TABs and line ends before the number are passed
    // over; the number ends at a blank, TAB or line end.
    Status ReadInteger(std::int64_t& value);
    Status ReadInteger(int& value);
    Status ReadReal(double& value);
    // The next blank-delimited token (blanks and line ends before it skipped).
    Status ReadToken(std::string& token);

    // Whether the file ended with a line end (for byte-exact copies).
    std::string_view Data() const { return data_; }
    // The text read, taken out (its buffer, not a copy); the reader is closed.
    std::string TakeData();
    std::size_t Position() const { return pos_; }

private:

    std::string data_;
    std::string name_;
    std::string notAFile_;
    std::size_t pos_ = 0;
    std::int64_t line_ = 1;
    bool open_ = false;
};

// Removes the UTF-8 byte-order mark that some editors put at the start of a text
// file: it is no part of the first line.
void DropByteOrderMark(std::string& text);

// Strict conversion of a whole token as a real number with '.' as the decimal
// point (optional sign, digits, point, exponent). False when any character is left.
bool ParseReal(std::string_view token, double& value);
bool ParseInteger(std::string_view token, std::int64_t& value);
// A whole number in any form that ParseReal reads ("10", "10.0", "1e1",
// "1.00000000000000E+0001"): true, with its value, when the number as written
// has no fraction (every digit after its point, once the exponent has moved
// the point, is 0). False, value 0, for a number with a fraction ("2.5", and
// "10.00000000000000001", which a Double cannot tell from 10) or none.
bool ParseWholeNumber(std::string_view token, double& value);

}  // namespace kez
