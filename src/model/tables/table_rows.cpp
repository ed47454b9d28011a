#include "model/tables/table_rows.h"

#include <algorithm>

#include "model/text/number_reader.h"
#include "platform/line_scan.h"

namespace kez {

TableRows::TableRows(TextReader& in, FieldFindings& findings, bool commas)
    : in_(in), findings_(findings), commas_(commas) {}

bool TableRows::HoldsNoValue(std::string_view text) const { return kez::HoldsNoValue(text, commas_); }

void TableRows::Count(int count, LineTest standsAfter) {
    mode_ = Mode::Counted;
    standsAfter_ = std::move(standsAfter);
    rowsLeft_ = std::max(count, 0);
    rowCount_ = rowsLeft_;
    firstRowLine_ = 0;
    emptyRowTaken_ = false;
}

void TableRows::CountByLabels(int count, LineTest standsAfter) {
    mode_ = Mode::CountedByLabels;
    standsAfter_ = std::move(standsAfter);
    rowsLeft_ = std::max(count, 0);
    rowCount_ = rowsLeft_;
    linesPutInKnown_ = false;
    linesPutIn_.clear();
}

void TableRows::Uncounted(LineTest closes) {
    mode_ = Mode::Uncounted;
    standsAfter_ = std::move(closes);
    rowFollowsAhead_ = -1;
}

void TableRows::EveryLine(int most) {
    mode_ = Mode::EveryLine;
    standsAfter_ = {};
    rowsLeft_ = std::max(most, 0);
    rowCount_ = rowsLeft_;
}

void TableRows::PassOverEmptyLines() {
    mode_ = Mode::PassedOver;
    standsAfter_ = {};
}

void TableRows::ChooseLinesPutIn(std::int64_t line, std::string_view text) {
    // The lines without a value from this one to where the rows end: the line
    // after the last row that remains, or a line that stands after the rows.
    struct Candidate {
        std::int64_t line;
        bool separators;  // TABs (or commas) in it: a spreadsheet's row of empty cells
    };
    const auto separated = [this](std::string_view l) {
        return l.find_first_of(commas_ ? "\t," : "\t") != std::string_view::npos;
    };
    std::vector<Candidate> candidates = {{line, separated(text)}};
    const std::string_view data = in_.Data();
    std::size_t pos = in_.Position();
    std::int64_t at = in_.LineNumber();
    int full = 0;
    while (full < rowsLeft_ && pos < data.size()) {
        const std::int64_t number = at;
        const std::string_view ahead = TakeLine(data, pos, at);
        if (HoldsNoValue(ahead)) {
            candidates.push_back({number, separated(ahead)});
        } else if (standsAfter_(ahead)) {
            break;
        } else {
            ++full;
        }
    }
    // The rows that no full line gives are rows of empty cells; the other
    // lines without a value were put in. A spreadsheet writes a row of empty
    // cells as TABs: where there is a choice, the lines without any are the
    // ones put in, the later before the earlier.
    auto surplus = static_cast<std::ptrdiff_t>(candidates.size()) - std::max(0, rowsLeft_ - full);
    for (const bool separators : {false, true}) {
        for (auto it = candidates.rbegin(); it != candidates.rend() && surplus > 0; ++it) {
            if (it->separators != separators) continue;
            linesPutIn_.insert(it->line);
            --surplus;
        }
    }
    linesPutInKnown_ = true;
}

bool TableRows::RowFollows() const {
    const std::string_view data = in_.Data();
    std::size_t pos = in_.Position();
    std::int64_t line = in_.LineNumber();
    while (pos < data.size()) {
        const std::string_view text = TakeLine(data, pos, line);
        if (HoldsNoValue(text)) continue;
        return !(standsAfter_ && standsAfter_(text));
    }
    return false;
}

std::int64_t TableRows::LineWithValuesAfterTable() const {
    const std::string_view data = in_.Data();
    std::size_t pos = in_.Position();
    std::int64_t line = in_.LineNumber();
    while (pos < data.size()) {
        const std::int64_t number = line;
        const std::string_view text = TakeLine(data, pos, line);
        if (HoldsNoValue(text)) continue;
        return standsAfter_ && standsAfter_(text) ? 0 : number;
    }
    return 0;
}

bool TableRows::EmptyLineIsRow(std::int64_t line, std::string_view text) {
    switch (mode_) {
        case Mode::Counted:
        case Mode::EveryLine: return true;
        case Mode::PassedOver: return false;
        case Mode::Uncounted:
            // Between two rows it is a row; after the last, before the line that
            // closes the rows or the end of the file, it is passed over.
            if (rowFollowsAhead_ < 0) rowFollowsAhead_ = RowFollows() ? 1 : 0;
            return rowFollowsAhead_ > 0;
        case Mode::CountedByLabels:
            // Which lines were put in among the rows is told once a table, at the
            // first line without a value.
            if (!linesPutInKnown_) ChooseLinesPutIn(line, text);
            if (linesPutIn_.contains(line)) {
                findings_.EmptyLine(line, text);
                return false;
            }
            return true;
    }
    return true;
}

bool TableRows::Next(std::string& text, std::int64_t& line) {
    emptyRow_ = false;
    const bool counted = mode_ == Mode::Counted || mode_ == Mode::CountedByLabels || mode_ == Mode::EveryLine;
    if (counted && rowsLeft_ <= 0) {
        // The table has given its rows; no line after it is read.
        line = in_.LineNumber();
        ended_ = false;
        return false;
    }
    for (;;) {
        line = in_.LineNumber();
        if (!in_.ReadLine(text)) {
            // The row is missing at the line after the file's last.
            const std::string_view data = in_.Data();
            const bool closed = data.empty() || data.back() == '\n' || data.back() == '\r';
            line = closed ? in_.LineNumber() : in_.LineNumber() + 1;
            ended_ = false;
            return false;
        }
        const std::string_view data = in_.Data();
        const std::size_t pos = in_.Position();
        ended_ = pos > 0 && (data[pos - 1] == '\n' || data[pos - 1] == '\r');
        if (HoldsNoValue(text)) {
            if (!EmptyLineIsRow(line, text)) continue;
            emptyRow_ = true;
        } else if (mode_ == Mode::Uncounted) {
            rowFollowsAhead_ = -1;  // the lines without a value ahead are looked at again
        }
        findings_.Line(line, text);
        if (emptyRow_) findings_.EmptyRow(line, text, readAs_);
        if (counted) {
            if (firstRowLine_ == 0) firstRowLine_ = line;
            emptyRowTaken_ = emptyRowTaken_ || emptyRow_;
            if (--rowsLeft_ == 0) NoteLineAfterTable();
        }
        return true;
    }
}

void TableRows::NoteLineAfterTable() {
    // A counted table's rows are its lines: where one of them was a row of
    // empty cells, a line that holds values after them may be a row that a
    // line put in pushed out. Every line of a table is a row: a line after it
    // that holds values is one the table has no place for.
    if (mode_ == Mode::Counted && emptyRowTaken_) {
        if (const std::int64_t after = LineWithValuesAfterTable(); after != 0) {
            findings_.LineAfterTable(firstRowLine_, after, rowCount_);
        }
    } else if (mode_ == Mode::EveryLine) {
        if (const std::int64_t after = LineWithValuesAfterTable(); after != 0) findings_.LineAfterRows(after, rowCount_);
    }
}

bool ReadTableRow(TableRows& rows, FieldFindings& findings, int columns, std::vector<double>& values,
                  std::int64_t& line, std::string& why) {
    values.assign(static_cast<std::size_t>(columns), 0.0);
    std::string text;
    if (!rows.Next(text, line)) {
        why.clear();
        return false;
    }
    LineCells cells(text, true);
    for (int k = 1; k <= columns; ++k) {
        std::string_view cell;
        const bool present = cells.Next(cell);
        if (!findings.TolerantNumber(k, cell, present, values[static_cast<std::size_t>(k - 1)], why)) return false;
    }
    findings.RowEnd(cells, columns);
    return true;
}

}  // namespace kez
