// Number conventions of the text files: the default real form (1800 is written
// " 1.80000000000000E+0003"), half-even rounding, the short real form of the
// History lines, and 8-character text codes carried in the bytes of a Double.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kez {

// The default form of a real in a field of `width` characters (23 unless told):
// blank or '-', one digit, '.', width - 9 digits, 'E', the exponent's sign and
// four exponent digits.
std::string FormatDefaultReal(double x, int width = 23);
// The same appended to `out`.
void AppendDefaultReal(std::string& out, double x, int width = 23);
// Nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2, 2.5 -> 2).
std::int64_t RoundHalfEven(double x);
// A number read from a file as an integer: its fraction dropped, held to the
// range of the result (NaN gives 0). A plain cast of a number beyond that range
// is undefined; callers check the value's own range afterwards.
std::int64_t TruncateToInteger(double x);
int TruncateToInt(double x);
// Whether `x` is a whole number that std::int64_t holds.
bool IsWholeInteger(double x);
// At most 10 characters for History lines (averaging weights, hour factors, trip times).
std::string FormatReal(double x);
// Fixed notation right-aligned in `width` characters with `decimals` decimals.
std::string FormatFixed(double x, int width, int decimals);

// A text of a file (a label, a mark) as a message shows it: a TAB as "<TAB>",
// another control character or DEL as its code ("<0x01>"), the rest as it is,
// so that a label that differs by such a character does not look the same.
std::string ShownText(std::string_view text);
// A text of a planner's file as a finding quotes it inside one line of the
// error output: a TAB shown as a blank, another control character or DEL as '?'
// (a NUL would end the line there); ControlCodeNote names the code of the first
// such character (" (a control character, code 0)"), empty where there is none.
std::string ControlsShown(std::string_view text);
std::string ControlCodeNote(std::string_view text);

// A name of the planner's (a file, a folder, a text of "Param.txt") as a
// message shows it: as it is, or in quotes where a blank would not show, at
// its start or end or beside a '/' ("Town.dta " shows as "Town.dta " in
// quotes, "/p/Reports /MOE.txt" likewise).
std::string ShownName(std::string_view name);

// The 8 bytes of a Double as 8 characters, non-printable ones as blanks.
std::string DoubleToString8(double x);
// The first (at most) 8 characters of `s` in the bytes of a Double; blank padded.
double String8ToDouble(std::string_view s);

}  // namespace kez
