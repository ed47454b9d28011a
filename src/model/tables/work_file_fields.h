// Lines of the work files of the temporary folder, read field by field. The writers
// put a real right after an integer, its field starting with a blank or a minus sign,
// so "3-6.0E+0002" is the integer 3 and the real -600: a number ends where its own
// characters end, not at the next blank. A work file that a later step needs is read
// through WorkFileLines, which stops the run naming the file and the line when a
// number is not there.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/text_reader.h"

namespace kez {

struct Context;

class FieldLine {
public:
    FieldLine() = default;
    explicit FieldLine(std::string_view line) : line_(line) {}

    // An integer: blanks before it passed over, an optional sign and digits. False
    // when there is none, or when it runs on into a point or an exponent.
    bool Int(int& value);
    // A real: blanks passed over, then sign, digits, point and digits, exponent.
    bool Real(double& value);
    // The next characters are `text` as it stands, blanks included (fields of a
    // fixed width that may run into each other); taken when they are.
    bool Text(std::string_view text);
    // The next character as it stands (a blank too); a blank past the line's end.
    char Char();
    // Only blanks are left.
    bool AtEnd() const;

private:
    void SkipBlanks();
    std::string_view line_;
    std::size_t pos_ = 0;
};

// A work file read line by line. Blank lines are passed over.
class WorkFileLines {
public:
    explicit WorkFileLines(Context& ctx) : ctx_(ctx) {}
    WorkFileLines(const WorkFileLines&) = delete;
    WorkFileLines& operator=(const WorkFileLines&) = delete;

    // Open the file; a missing file is the fatal error "Cannot find " naming it when
    // `required`, else false without a message. A file whose text is kept in memory
    // (HeldText) is read from there.
    bool Open(const std::string& path, bool required);
    // The next line with something on it; false at the end of the file.
    bool Next(FieldLine& line);
    // The same as text, its number in LineNumber().
    bool NextText(std::string_view& text);
    std::int64_t LineNumber() const { return line_; }
    // The whole text of the open file.
    std::string_view Text() const { return data_; }
    // The same taken out, for a reader that keeps it: the buffer the file was read
    // into, not a copy of it; a copy of a text kept in memory (which stays kept).
    // Nothing is left open.
    std::string TakeText();
    // Stop the run: "Problem reading work file." with the file and the line number.
    // Returns false for the caller to return.
    bool Fail();
    // The same naming line `number`.
    bool FailAt(std::int64_t number);
    const std::string& Path() const { return path_; }

private:
    Context& ctx_;
    TextReader file_;
    std::string_view data_;  // the file's text, or the text kept for it
    std::string path_;
    std::size_t pos_ = 0;
    std::int64_t line_ = 0;  // the line last taken
};

}  // namespace kez
