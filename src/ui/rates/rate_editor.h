// A rate-file editor without its widgets: the set spin edit, the grid of the
// set's table below its header row, and Save. Every showing and every change of
// set reloads the grid from the file (changes not saved are dropped without a
// question); Save writes the rows in the order shown, and leaves the file as it
// stands while no cell and no row's place has changed since it was loaded. The
// hour-adjustment editor's rows can be dragged to another place.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/rates/rate_tables.h"

namespace kez {

// The editors' forms, as the Inspect buttons ask for them.
inline constexpr std::string_view kProductionRatesForm = "PRatesDB";
inline constexpr std::string_view kHourRatesForm = "HRatesDB";
inline constexpr std::string_view kHourAdjustForm = "HAdjustDB";
// The editor of a form name; none for other forms.
std::optional<RateKind> RateEditorOf(std::string_view form);

class RateEditor {
public:
    explicit RateEditor(RateKind kind);

    RateKind kind() const { return kind_; }
    std::string_view Form() const;
    // "PRatesN.txt", "HRatesN.txt", "HAdjustN.txt".
    std::string Caption() const;
    // The set spin edit's range: 1..10, for hour adjustments 0..10 (0: "HAdjust.txt").
    int MinSet() const { return kind_ == RateKind::HourAdjust ? 0 : 1; }
    int MaxSet() const { return 10; }
    // The set on show; it stays between showings.
    int Set() const { return set_; }
    // Rows can be dragged to another place (hour adjustments).
    bool RowsMovable() const { return kind_ == RateKind::HourAdjust; }

    const std::vector<std::string>& Header() const { return header_; }
    const RateRows& Rows() const { return rows_; }

    // Show: the header with the purpose names as they stand, then the set's file.
    void Show(Context& ctx);
    // The spin edit changed: the file of `set` is loaded; a set outside the range changes nothing.
    void ChangeSet(Context& ctx, int set);
    // The user typed a cell (row and column below the header, from 0).
    void EditCell(int row, int column, const std::string& text);
    // A row dragged from `from` to stand at `to` (hour adjustments only).
    void MoveRow(int from, int to);
    // Save: the grid into the set's file, then the grid as written
    // (RowsAsSaved); nothing is written while the grid is as loaded. False after
    // a box naming the file or a cell that cannot be written.
    bool Save(Context& ctx);

private:
    void Load(Context& ctx);

    RateKind kind_;
    int set_;
    std::vector<std::string> header_;
    RateRows rows_;
    RateRows loaded_;  // the rows as the file gave them
};

}  // namespace kez
