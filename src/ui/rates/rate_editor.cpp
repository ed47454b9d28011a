/*
 * Holds one rate-file grid: the rows being edited and a copy of them as last loaded or written.
 * Show and ChangeSet reload both through Load. EditCell and MoveRow change only rows_. Save
 * compares the two copies before writing, and afterwards resets both to the written form.
 */
#include "ui/rates/rate_editor.h"

#include <algorithm>
#include <iterator>

#include "model/context.h"

namespace kez {

std::optional<RateKind> RateEditorOf(std::string_view form) {
    if (form == kProductionRatesForm) return RateKind::Production;
    if (form == kHourRatesForm) return RateKind::HourRates;
    if (form == kHourAdjustForm) return RateKind::HourAdjust;
    return std::nullopt;
}

// set_ starts at the kind's MinSet. The grid is one empty row, and loaded_ equals it, so a Save
// before any Show writes nothing.
RateEditor::RateEditor(RateKind kind) : kind_(kind), set_(kind == RateKind::HourAdjust ? 0 : 1) {
    rows_.emplace_back(static_cast<std::size_t>(RateColumns(kind)));
    loaded_ = rows_;
}

std::string_view RateEditor::Form() const {
    switch (kind_) {
        case RateKind::Production: return kProductionRatesForm;
        case RateKind::HourRates: return kHourRatesForm;
        case RateKind::HourAdjust: return kHourAdjustForm;
    }
    return {};
}

std::string RateEditor::Caption() const {
    switch (kind_) {
        case RateKind::Production: return "PRatesN.txt";
        case RateKind::HourRates: return "HRatesN.txt";
        case RateKind::HourAdjust: return "HAdjustN.txt";
    }
    return {};
}

void RateEditor::Load(Context& ctx) {
    // The result of LoadRateFile is not used. Whatever rows it leaves become the baseline that
    // Save compares against.
    LoadRateFile(ctx, kind_, set_, rows_);
    loaded_ = rows_;
}

void RateEditor::Show(Context& ctx) {
    header_ = RateHeader(kind_, ctx.params);
    Load(ctx);
}

void RateEditor::ChangeSet(Context& ctx, int set) {
    if (set < MinSet() || set > MaxSet()) return;
    set_ = set;
    Load(ctx);
}

// Rows or columns out of range are ignored without a message.
void RateEditor::EditCell(int row, int column, const std::string& text) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
    std::vector<std::string>& cells = rows_[static_cast<std::size_t>(row)];
    if (column < 0 || static_cast<std::size_t>(column) >= cells.size()) return;
    cells[static_cast<std::size_t>(column)] = text;
}

void RateEditor::MoveRow(int from, int to) {
    if (!RowsMovable()) return;
    const int count = static_cast<int>(rows_.size());
    if (from < 0 || from >= count || to < 0 || to >= count || from == to) return;
    const auto first = rows_.begin();
    // For example, rows A B C D moved from 1 to 3 become A C D B; moved from 3 to 1 they become A
    // D B C.
    if (from < to) std::rotate(first + from, first + from + 1, first + to + 1);
    else std::rotate(first + to, first + from, first + from + 1);
}

bool RateEditor::Save(Context& ctx) {
    // A grid as loaded would write the file in its own form: an empty cell as
    // the column's 0, each number with the column's decimals. The file stays as
    // written until the planner changes something.
    if (rows_ == loaded_) return true;
    if (!SaveRateFile(ctx, kind_, set_, rows_)) return false;
    // Trimmed cells and zero-filled gaps make the grid match the file. A later Save without edits
    // then writes nothing. On failure, both copies stay as they were.
    rows_ = RowsAsSaved(kind_, rows_);
    loaded_ = rows_;
    return true;
}

}  // namespace kez
