// The values of the dialogs' controls without the widgets: the text a real
// edit shows for a value and how it reads a text back, the Y/N check box, the
// spin edit's range, the option characters of a radio group or list, and the
// length limit of a plain text edit.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace kez {

// The text a real edit shows: scientific with eight significant digits and the
// whole exponent beyond 1e8 and below 1e-6 (a blank stands for a positive
// sign), otherwise fixed with about twelve significant digits, trailing zeros
// removed and the point kept ("5.", "0.25", " 1.2345679E+08").
std::string FormatValue(double x);

// The value of a real edit's text: blanks around it and one trailing point are
// dropped, then the text must be a decimal number with '.' as its point. On a
// text that is not one the result is 0 and `okValue` becomes false; with
// `checkForNeg` a negative value also clears `okValue` (and is returned).
// `okValue` is never set to true, so one flag collects a whole dialog's verdict.
double GetValue(std::string_view text, bool checkForNeg, bool& okValue);

// The Y/N check box: checked exactly for 'Y' (not 'y'); reads 'Y' or 'N'.
inline bool YesNoChecked(char value) { return value == 'Y'; }
inline char YesNoValue(bool checked) { return checked ? 'Y' : 'N'; }

// A spin edit keeps its value within min..max, except when the two are equal,
// which means no range.
int ClampSpin(int value, int min, int max);
// The text of a spin edit as its value: the integer it holds, or `min` when it is none.
int SpinValueOfText(std::string_view text, int min);

// One item of a radio group or drop-down list and the character it stands for.
struct OptionItem {
    std::string_view label;
    char code;
};
// The index of the item of `code`, or `current` when no item has it.
int OptionIndexOf(std::span<const OptionItem> items, char code, int current);
// The character of item `index`; `current` when the index names no item.
char OptionCodeAt(std::span<const OptionItem> items, int index, char current);

// A plain edit's length limit bounds typing only: an edit that makes the text
// longer than `maxLength` (0: no limit) is refused unless the text does not
// grow (a stored text that was already longer). Returns the text the edit keeps.
std::string TextAfterTyping(const std::string& before, const std::string& typed, int maxLength);

}  // namespace kez
