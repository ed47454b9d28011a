// The tolerant number reader of the user's text tables ("Add" files, labelled
// tables, time tables): one field at a time within the current line, fields
// separated by TAB, ',' or blanks; letters and quotes are passed over.
#pragma once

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
    // (letters, quotes) or ran to the end of the line without one (a value
    // missing from the row). An empty field between two separators is a
    // deliberate 0 and not marked.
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

}  // namespace kez
