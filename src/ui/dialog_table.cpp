/*
 * Builds the DialogRow values the dialog tables are written with. The private Row fills the fields
 * that every row has. Each public builder then sets the fields of its own kind, and every other
 * field keeps DialogRow's default. OnPage, InGrid and WithHint take a finished row by value and
 * return a changed copy, so they wrap a builder call, as in OnPage(InGrid(RealRow(...), 0, 2, 1),
 * 0).
 */
#include "ui/dialog_table.h"

#include <utility>

namespace kez {

namespace {

// Sets kind, name, label and param only. So page and grid stay -1, the bounds stay open at both
// ends and the option items stay empty.
DialogRow Row(RowKind kind, std::string name, std::string label, ParameterRef param) {
    DialogRow row;
    row.kind = kind;
    row.name = std::move(name);
    row.label = std::move(label);
    row.param = param;
    return row;
}

}  // namespace

// checkForNeg and bounds are applied separately at OK. With checkForNeg and Above(0), for example,
// both -1 and 0 are refused.
DialogRow RealRow(std::string name, std::string label, ParameterRef param, bool checkForNeg, RealBounds bounds) {
    DialogRow row = Row(RowKind::Real, std::move(name), std::move(label), param);
    row.checkForNeg = checkForNeg;
    row.bounds = bounds;
    return row;
}

DialogRow YesNoRow(std::string name, std::string label, ParameterRef param) {
    return Row(RowKind::YesNo, std::move(name), std::move(label), param);
}

DialogRow SpinRow(std::string name, std::string label, ParameterRef param, int min, int max) {
    DialogRow row = Row(RowKind::Spin, std::move(name), std::move(label), param);
    row.min = min;
    row.max = max;
    return row;
}

DialogRow OptionRow(std::string name, std::string label, ParameterRef param, std::vector<OptionItem> items,
                    OptionStyle style) {
    DialogRow row = Row(RowKind::Option, std::move(name), std::move(label), param);
    row.items = std::move(items);
    row.style = style;
    return row;
}

DialogRow TextRow(std::string name, std::string label, ParameterRef param, int maxLength, int storeLength) {
    DialogRow row = Row(RowKind::Text, std::move(name), std::move(label), param);
    row.maxLength = maxLength;
    row.storeLength = storeLength;
    return row;
}

// A folder is a Text row with a typing limit of 999 and no storing cut. doubleClick names the
// Button row that a double click on the edit presses.
DialogRow FolderRow(std::string name, std::string label, ParameterRef param, bool readOnly, std::string doubleClick) {
    DialogRow row = Row(RowKind::Text, std::move(name), std::move(label), param);
    row.maxLength = 999;
    row.folder = true;
    row.readOnly = readOnly;
    row.doubleClick = std::move(doubleClick);
    return row;
}

// Note and Button rows get an empty ParameterRef, with no key and no accessor, so Present() is
// false and OK stores nothing for them.
DialogRow NoteRow(std::string name, std::string text) { return Row(RowKind::Note, std::move(name), std::move(text), {}); }

DialogRow ButtonRow(std::string name, std::string caption) {
    return Row(RowKind::Button, std::move(name), std::move(caption), {});
}

// page indexes the table's pages from 0; -1 keeps the row outside the tabs.
DialogRow OnPage(DialogRow row, int page) {
    row.page = page;
    return row;
}

DialogRow InGrid(DialogRow row, int grid, int gridRow, int gridColumn) {
    row.grid = grid;
    row.gridRow = gridRow;
    row.gridColumn = gridColumn;
    return row;
}

DialogRow WithHint(DialogRow row, std::string hint) {
    row.hint = std::move(hint);
    return row;
}

}  // namespace kez
