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

RateEditor::RateEditor(RateKind kind) : kind_(kind), set_(kind == RateKind::HourAdjust ? 0 : 1) {
    rows_.emplace_back(static_cast<std::size_t>(RateColumns(kind)));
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

void RateEditor::Show(Context& ctx) {
    header_ = RateHeader(kind_, ctx.params);
    LoadRateFile(ctx, kind_, set_, rows_);
}

void RateEditor::ChangeSet(Context& ctx, int set) {
    if (set < MinSet() || set > MaxSet()) return;
    set_ = set;
    LoadRateFile(ctx, kind_, set_, rows_);
}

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
    if (from < to) std::rotate(first + from, first + from + 1, first + to + 1);
    else std::rotate(first + to, first + from, first + from + 1);
}

bool RateEditor::Save(Context& ctx) { return SaveRateFile(ctx, kind_, set_, rows_); }

}  // namespace kez
