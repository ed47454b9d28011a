// The number reading of the user's text tables. The tolerant reader of the
// labelled tables and intersection records ("Add" files, time tables): one field
// at a time within the current line, fields separated by TAB, ',' or blanks;
// letters and quotes are passed over. The cells of the tables whose numbers
// stand apart by blanks and TABs alike (rate, friction and hour-factor files,
// "AddRoute.txt", "AddMTrips.txt"). Both see an empty cell between two TABs, and
// both say why the text of a field is no number.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/text_reader.h"

namespace kez {

// Reads the next number of the current line. code 0: success (an empty field
// reads 0); 255: no separator within 255 characters; 1: the read failed;
// otherwise the 1-based position in the token of the first character that is
// not part of the number (value then holds the number read before it).
void ReadNumber(TextReader& f, double& value, int& code);
// What ReadNumber passed over in a field besides blanks and separators.
struct NumberFieldMarks {
    // The field read 0 for want of a number: it held characters but no number
    // (letters, quotes), it was empty (two TABs or commas with nothing but
    // blanks between them, what a spreadsheet writes for a cell left empty), or
    // it ran to the end of the line without one (a value missing from the row).
    bool noNumber = false;
    // The field held a number and characters that are neither part of it nor
    // quotes ("6O" reads 6, "1O0" reads 10): the value is what was left.
    bool passedOver = false;
};
// ReadNumber that also tells what the field held besides its number.
void ReadNumber(TextReader& f, double& value, int& code, NumberFieldMarks& marks);
// ReadNumber, then the range -7200..7200, rounded half-even.
void ReadTimeInteger(TextReader& f, int& value, int& code);
// ReadNumber, then the range 0..10, rounded half-even.
void ReadSetNumber(TextReader& f, int& value, int& code);
// Convert a token as the reader does: code 0, or the position of the first bad character.
void ConvertNumberToken(std::string_view token, double& value, int& code);

// Why the text of a field is no number, for a message that names the field:
// "\"1e999\" is out of range" for a number beyond the largest a Double holds,
// else "\"3O\" is not a number". Blanks around the text are left out, and a
// text of more than 20 characters is cut ("...").
std::string NumberFieldCause(std::string_view text);

// Passes the separators at `at` of `line` (blanks and TABs, and commas when
// `commas`): the count of empty cells among them, one for each TAB (or comma)
// that follows another with nothing but blanks between them.
int PassSeparators(std::string_view line, std::size_t& at, bool commas);

// The cells of one line whose numbers stand apart by blanks and TABs: each cell
// is the text of a number up to the next blank or TAB, or an empty cell where
// two TABs stand with nothing but blanks between them. One TAB or any blanks
// between two numbers make no empty cell, nor do blanks and TABs before the
// first number of the line.
class LineCells {
public:
    explicit LineCells(std::string_view line) : line_(line) {}
    // The next cell, empty for an empty cell; false at the end of the line.
    bool Next(std::string_view& cell);
    // The place of the cell taken last in the line, from 1.
    int Field() const { return field_; }
    // The position in the line right after the cell taken last.
    std::size_t Position() const { return at_; }

private:
    std::string_view line_;
    std::size_t at_ = 0;
    int field_ = 0;
    int emptyCells_ = 0;  // empty cells passed over and not yet given
};

}  // namespace kez
