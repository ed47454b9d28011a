// The table a parameter dialog is made of. A dialog is data: its caption and
// refusal box, its pages and grids, one row per control (what kind of control,
// its label, the parameter it edits, the checks of its value), the rules that
// tie fields together or switch controls on and off, and, where it edits
// parameters that exist once per parameter set, the set it shows. Hooks carry
// only what no row can state. One headless model (DialogModel) runs every
// table; the desktop front end builds its widgets from the same table.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "params/parameter_keys.h"
#include "ui/value_controls.h"

namespace kez {

struct Context;
class DialogModel;

enum class RowKind : std::uint8_t {
    Real,    // a real edit: a Double
    YesNo,   // a check box: a 'Y'/'N' option
    Spin,    // a spin edit: an Integer (or a byte)
    Option,  // a radio group or drop-down list: an option character
    Text,    // a plain edit: a text
    Note,    // a fixed text; edits nothing
    Button,  // a push button; its hook acts
};

enum class OptionStyle : std::uint8_t { Radio, List };

// Where a row's value lives: an element of a "Param.txt" key, or for what no key
// names an accessor. With `setPlace` >= 0 the row exists once per parameter set
// and the set number goes into that place of the index; with `purposePlace` >= 0
// it exists once per trip purpose too (dialogs with a purpose list) and the
// purpose number goes there.
struct ParameterRef {
    bool hasKey = false;
    ParameterKeyId key{};
    ParameterIndex index{};
    int setPlace = -1;
    ParameterSlot (*access)(Context& ctx, const ParameterIndex& index) = nullptr;
    int purposePlace = -1;

    bool Present() const { return hasKey || access != nullptr; }
    bool PerSet() const { return setPlace >= 0; }
    bool PerPurpose() const { return purposePlace >= 0; }
};

// The element `index` of key `id`; `setPlace` as above.
inline ParameterRef Key(ParameterKeyId id, ParameterIndex index = {}, int setPlace = -1) {
    return ParameterRef{true, id, index, setPlace, nullptr};
}
inline ParameterRef Accessor(ParameterSlot (*access)(Context&, const ParameterIndex&), ParameterIndex index = {},
                             int setPlace = -1) {
    return ParameterRef{false, {}, index, setPlace, access};
}
// The same element per purpose: the purpose list's choice goes into `place`.
inline ParameterRef PerPurpose(ParameterRef ref, int place) {
    ref.purposePlace = place;
    return ref;
}

// The rule on a real value at OK: low <= value <= high, either end open.
struct RealBounds {
    double low = -std::numeric_limits<double>::infinity();
    bool lowOpen = false;
    double high = std::numeric_limits<double>::infinity();
    bool highOpen = false;

    bool Holds(double v) const {
        return (lowOpen ? v > low : v >= low) && (highOpen ? v < high : v <= high);
    }
};
inline RealBounds Between(double low, double high) { return {low, false, high, false}; }
inline RealBounds AtMost(double high) { return {-std::numeric_limits<double>::infinity(), false, high, false}; }
inline RealBounds Above(double low) { return {low, true, std::numeric_limits<double>::infinity(), false}; }

struct DialogRow {
    RowKind kind = RowKind::Note;
    std::string name;   // the control's name, unique in its dialog ("StepEdit")
    std::string label;  // label, check box text, group or button caption
    ParameterRef param;
    bool checkForNeg = false;         // Real: a negative value is refused
    RealBounds bounds;                // Real: the value's rule on OK
    int min = 0;                      // Spin: the range (min = max: no range)
    int max = 0;
    std::vector<OptionItem> items;    // Option: the items and their characters
    OptionStyle style = OptionStyle::Radio;
    int maxLength = 0;                // Text: typing limit (0: none)
    int storeLength = 0;              // Text: cut to this length when stored (0: uncut)
    bool folder = false;              // Text: a folder, shown without its trailing separator, stored with one
    bool readOnly = false;            // Text: shown only; a picker or a hook fills it
    bool numericCodes = false;        // Option: the item characters are the numbers an Integer holds
    std::string doubleClick;          // a double click on the control presses this Button row
    std::string hint;
    int page = -1;                    // the page it stands on (-1: outside the pages)
    int grid = -1;                    // the grid it stands in, with its cell
    int gridRow = 0;
    int gridColumn = 0;
};

// A table of controls: column headings, row labels; its cells are rows of the
// dialog that name it.
struct DialogGrid {
    int page = -1;
    std::vector<std::string> columns;
    std::vector<std::string> rows;
};

// The parameter sets a dialog switches between in its set spin edit. Refusal
// box: a set whose fields fail keeps the dialog on it with the refusal box.
// Marking: failing fields are drawn red and the set stays, without a box.
// A dialog may also switch between trip purposes in a list beside the set spin
// edit (`purposes` > 0); it switches like the sets, and its per-purpose rows
// show the purpose chosen.
enum class SetVariant : std::uint8_t { None, RefusalBox, Marking };
struct DialogSets {
    SetVariant variant = SetVariant::None;
    std::string name = "SetEB";
    std::string label = "Parameter Set:";
    int count = 10;
    int purposes = 0;
    std::string purposeName = "TripPurposeLB";
    std::string purposeLabel = "Trip Purpose:";
};

enum class Compare : std::uint8_t { Less, LessEqual, Greater, GreaterEqual, Equal, NotEqual };
// Refused on OK unless value(left) op value(right) (rows by name).
struct CrossRule {
    std::string left;
    Compare op = Compare::LessEqual;
    std::string right;
};
// The targets are enabled while the source's character (a check box's 'Y'/'N',
// a group's item character) is one of `codes`, disabled otherwise.
struct EnableRule {
    std::string source;
    std::string codes;
    std::vector<std::string> targets;
};

struct DialogHooks {
    // After the controls were filled on show (captions, hidden controls, ...).
    std::function<void(DialogModel&, Context&)> show;
    // The user changed the control of `row`.
    std::function<void(DialogModel&, Context&, int row)> changed;
    // A rule of OK that no row states; false refuses.
    std::function<bool(DialogModel&, Context&)> check;
    // After OK stored every value.
    std::function<void(DialogModel&, Context&)> stored;
    // The page `page` came on show.
    std::function<void(DialogModel&, Context&, int page)> pageShown;
    // A Button row was pressed.
    std::function<void(DialogModel&, Context&, int row)> button;
    // The focus left the control of `row` (after its last edit).
    std::function<void(DialogModel&, Context&, int row)> left;
};

struct DialogTable {
    std::string form;     // the dialog's object name ("AssignOptions")
    std::string caption;  // "Assignment Options"
    // The refusal box: caption and text by message number, or fixed texts when given.
    std::uint16_t refusalCaption = 0;
    std::uint16_t refusalText = 355;  // "Illegal values."
    std::string fixedRefusalCaption;
    std::string fixedRefusalText;
    // The refusal box variant also draws the fields that failed red.
    bool markRefused = false;
    std::vector<std::string> pages;
    std::vector<DialogGrid> grids;
    std::vector<DialogRow> rows;
    DialogSets sets;
    // OK is the default button (Enter presses it).
    bool okDefault = true;
    // Show opens the first page; otherwise the page on show stays (a show hook may choose one).
    bool firstPageOnShow = true;
    std::vector<CrossRule> crossRules;
    std::vector<EnableRule> enableRules;
    DialogHooks hooks;
};

// Row builders for the tables.
DialogRow RealRow(std::string name, std::string label, ParameterRef param, bool checkForNeg, RealBounds bounds = {});
DialogRow YesNoRow(std::string name, std::string label, ParameterRef param);
DialogRow SpinRow(std::string name, std::string label, ParameterRef param, int min, int max);
DialogRow OptionRow(std::string name, std::string label, ParameterRef param, std::vector<OptionItem> items,
                    OptionStyle style = OptionStyle::Radio);
DialogRow TextRow(std::string name, std::string label, ParameterRef param, int maxLength, int storeLength = 0);
// A folder edit: shown without its trailing separator, stored with one (empty stays empty).
DialogRow FolderRow(std::string name, std::string label, ParameterRef param, bool readOnly, std::string doubleClick);
DialogRow NoteRow(std::string name, std::string text);
DialogRow ButtonRow(std::string name, std::string caption);
// The same row placed on a page, or in a grid cell.
DialogRow OnPage(DialogRow row, int page);
DialogRow InGrid(DialogRow row, int grid, int gridRow, int gridColumn);
DialogRow WithHint(DialogRow row, std::string hint);

}  // namespace kez
