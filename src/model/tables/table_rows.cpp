#include "model/tables/table_rows.h"

#include "model/text/number_reader.h"
#include "platform/line_scan.h"

namespace kez {

TableRows::TableRows(TextReader& in, FieldFindings& findings, bool commas)
    : in_(in), findings_(findings), commas_(commas) {}

void TableRows::Count(int count, LineTest after) {
    mode_ = Mode::Counted;
    test_ = std::move(after);
    remaining_ = count;
    fullAhead_ = -1;
}

void TableRows::Uncounted(LineTest ends, bool everyLine) {
    mode_ = everyLine ? Mode::EveryLine : Mode::Uncounted;
    test_ = std::move(ends);
    remaining_ = 0;
    fullAhead_ = -1;
}

void TableRows::PassOverEmptyLines() {
    mode_ = Mode::PassedOver;
    test_ = {};
}

int TableRows::FullLinesAhead(int most) const {
    const std::string_view data = in_.Data();
    std::size_t pos = in_.Position();
    std::int64_t line = in_.LineNumber();
    int full = 0;
    while (full < most && pos < data.size()) {
        const std::string_view text = TakeLine(data, pos, line);
        if (HoldsNoValue(text, commas_)) continue;
        if (test_ && test_(text)) break;
        ++full;
    }
    return full;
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

bool TableRows::EmptyLineIsRow(std::int64_t line) {
    switch (mode_) {
        case Mode::EveryLine: return true;
        case Mode::PassedOver: return false;
        case Mode::Uncounted:
            // Between two rows it is a row; after the last, before the line that
            // closes the rows or the end of the file, it is passed over.
            if (fullAhead_ < 0) fullAhead_ = RowFollows() ? 1 : 0;
            return fullAhead_ > 0;
        case Mode::Counted:
            if (remaining_ <= 0) return false;
            // The full lines ahead are counted once a table; each full row taken
            // afterwards is one of them.
            if (fullAhead_ < 0) fullAhead_ = FullLinesAhead(remaining_);
            if (fullAhead_ >= remaining_) {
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
            if (!EmptyLineIsRow(line)) continue;
            emptyRow_ = true;
            findings_.Line(line, text);
            findings_.EmptyRow(line, readAs_);
        } else {
            findings_.Line(line, text);
            if (mode_ == Mode::Uncounted) fullAhead_ = -1;
            if (mode_ == Mode::Counted && fullAhead_ > 0) --fullAhead_;
        }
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
