// The number reading of the user's text tables: one reading of a spreadsheet
// row (LineCells) for every reader of a planner's table, and the number of a
// cell, strict (ParseReal, for the rate, friction and hour-factor files) or
// tolerant (ReadNumber: letters and quotes passed over, for the labelled tables
// and intersection records); and why the text of a cell is no number.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>


namespace kez {

// What ReadNumber passed over in a cell besides its number.
struct NumberFieldMarks {
    // The cell read 0 for want of a number: it held characters but no number
    // (letters, quotes), or it was empty (what a spreadsheet writes for a cell
    // left empty), or the row ended before it (a value missing from the row).
    bool noNumber = false;
    // The cell held a number and characters that are neither part of it nor
    // quotes ("6O" reads 6, "1O0" reads 10): the value is what was left.
    bool passedOver = false;
};
// The number of one cell as LineCells gave it, read tolerantly: letters and
// quotes are passed over. code 0: success (an empty cell reads 0); 255: a cell of
// more than 255 characters; 1: the number is beyond a Double; otherwise the
// 1-based position in the number's characters of the first one that is not part
// of the number (value then holds the number read before it).
void ReadNumber(std::string_view cell, double& value, int& code, NumberFieldMarks& marks);
void ReadNumber(std::string_view cell, double& value, int& code);

// Why the text of a field is no number, for a message that names the field:
// "\"1e999\" is out of range" for a number beyond the largest a Double holds,
// else "\"3O\" is not a number". Blanks around the text are left out, and a
// text of more than 20 characters is cut ("...").
std::string NumberFieldCause(std::string_view text);

// The cells of one line of a planner's table, the one reading of a spreadsheet
// row for every table reader. Cells stand apart by TABs and by blanks (and by
// commas, where the table takes them): a cell is the text up to the next blank,
// TAB (or comma). An empty cell stands where a TAB (or comma) follows the start
// of the line or another TAB (or comma) with nothing but blanks between them,
// and where the line ends after a TAB (or comma): "\t40", "0\t\t60", "0\t \t60"
// and "0\t40\t" each hold one. Blanks alone, before, between or after numbers,
// make no cell, nor does one TAB (or comma) between two numbers. A line of
// blanks and TABs alone gives no cell: it holds no value (HoldsNoValue), and
// the table's rows (TableRows) say whether it is a row whose cells are all
// empty or a line passed over.
class LineCells {
public:
    explicit LineCells(std::string_view line, bool commas = false);
    // The next cell, empty for an empty cell; false at the end of the line.
    bool Next(std::string_view& cell);
    // The place of the cell taken last in the line, from 1.
    int Field() const { return field_; }
    // The position in the line right after the cell taken last.
    std::size_t Position() const { return at_; }
    // The cells after the one taken last that hold something (an empty cell
    // holds no value), and their text as written, parted by blanks.
    int ValuesLeft(std::string& text) const;
    // The first comma between two digits, among the cells taken so far, of a
    // line whose cells stand apart by blanks or TABs as well ("0\t40,5\t60"):
    // the field of the number before it (0 for none) and the text around it
    // ("40,5"). A line parted by commas alone names none.
    int CommaField() const { return commaField_; }
    std::string_view CommaText() const { return commaText_; }

private:
    bool IsSeparator(char c) const { return c == '\t' || (commas_ && c == ','); }
    // Passes the separators at at_: the count of empty cells among them.
    int PassSeparators();

    std::string_view line_;
    bool commas_ = false;
    bool parted_ = false;  // cells stand apart by blanks or TABs somewhere in the line
    std::size_t at_ = 0;
    int field_ = 0;
    int emptyCells_ = 0;      // empty cells passed over and not yet given
    bool cellEnded_ = true;   // a separator (or the line's start) stands before at_, with blanks at most since
    int commaField_ = 0;
    std::string_view commaText_;
};

// A line that holds no value: blanks and TABs alone (and commas, where the
// table parts its cells by them), a line end left on it aside. A spreadsheet
// writes a row whose cells are all empty so: TABs alone, or an empty line for
// a table of one column.
bool HoldsNoValue(std::string_view line, bool commas = false);
// Every cell of the line is a number as written (ParseReal) or empty, and one
// at least holds a number: a line that may be a row of numbers, not a label.
bool HoldsNumbersAlone(std::string_view line, bool commas = false);

}  // namespace kez
