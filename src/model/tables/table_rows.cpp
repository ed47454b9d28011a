#include "model/tables/table_rows.h"

#include <algorithm>

#include "model/text/number_reader.h"
#include "platform/line_scan.h"

namespace kez {

TableRows::TableRows(TextReader& in, FieldFindings& findings, bool commas)
    : in_(in), findings_(findings), commas_(commas) {}

void TableRows::Count(int count, LineTest after) {
    mode_ = Mode::Counted;
    test_ = std::move(after);
    remaining_ = count;
    chosen_ = false;
    passedOver_.clear();
}

void TableRows::Uncounted(LineTest ends, bool everyLine) {
    mode_ = everyLine ? Mode::EveryLine : Mode::Uncounted;
    test_ = std::move(ends);
    remaining_ = 0;
    rowFollows_ = -1;
}

void TableRows::PassOverEmptyLines() {
    mode_ = Mode::PassedOver;
    test_ = {};
}

void TableRows::ChoosePassedOver(std::int64_t line, std::string_view text) {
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
    while (full < remaining_ && pos < data.size()) {
        const std::int64_t number = at;
        const std::string_view ahead = TakeLine(data, pos, at);
        if (HoldsNoValue(ahead, commas_)) {
            candidates.push_back({number, separated(ahead)});
        } else if (test_ && test_(ahead)) {
            break;
        } else {
            ++full;
        }
    }
    // The rows that no full line gives are rows of empty cells; the other
    // lines without a value were put in. A spreadsheet writes a row of empty
    // cells as TABs: where there is a choice, the lines without any are the
    // ones put in, the later before the earlier.
    auto surplus = static_cast<std::ptrdiff_t>(candidates.size()) - std::max(0, remaining_ - full);
    for (const bool separators : {false, true}) {
        for (auto it = candidates.rbegin(); it != candidates.rend() && surplus > 0; ++it) {
            if (it->separators != separators) continue;
            passedOver_.insert(it->line);
            --surplus;
        }
    }
    chosen_ = true;
}

bool TableRows::RowFollows() const {
    const std::string_view data = in_.Data();
    std::size_t pos = in_.Position();
    std::int64_t line = in_.LineNumber();
    while (pos < data.size()) {
        const std::string_view text = TakeLine(data, pos, line);
        if (HoldsNoValue(text, commas_)) continue;
        return !(test_ && test_(text));
    }
    return false;
}

bool TableRows::EmptyLineIsRow(std::int64_t line, std::string_view text) {
    switch (mode_) {
        case Mode::EveryLine: return true;
        case Mode::PassedOver: return false;
        case Mode::Uncounted:
            // Between two rows it is a row; after the last, before the line that
            // closes the rows or the end of the file, it is passed over.
            if (rowFollows_ < 0) rowFollows_ = RowFollows() ? 1 : 0;
            return rowFollows_ > 0;
        case Mode::Counted:
            if (remaining_ <= 0) return false;
            // Which lines were put in among the rows is told once a table, at the
            // first line without a value.
            if (!chosen_) ChoosePassedOver(line, text);
            if (passedOver_.contains(line)) {
                findings_.EmptyLine(line);
                return false;
            }
            return true;
    }
    return true;
}

bool TableRows::Next(std::string& text, std::int64_t& line) {
    emptyRow_ = false;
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
        if (HoldsNoValue(text, commas_)) {
            if (!EmptyLineIsRow(line, text)) continue;
            emptyRow_ = true;
        } else if (mode_ == Mode::Uncounted) {
            rowFollows_ = -1;  // the lines without a value ahead are looked at again
        }
        findings_.Line(line, text);
        if (emptyRow_) findings_.EmptyRow(line, readAs_);
        if (mode_ == Mode::Counted && remaining_ > 0) --remaining_;
        return true;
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
