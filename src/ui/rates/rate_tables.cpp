// Reading and writing the rate tables of the grid editors.
#include "ui/rates/rate_tables.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/tables/field_findings.h"
#include "model/tables/table_rows.h"
#include "model/text/number_reader.h"
#include "model/text/text_format.h"
#include "params/parameter_questions.h"
#include "platform/input_open.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

constexpr std::size_t kFieldWidth = 10;
constexpr std::size_t kRunHours = 24;  // the lines of an hour file that a run reads

// The column's decimals and precision (integer digits that still show fixed).
struct ColumnFormat {
    int decimals;
    int precision;
};

ColumnFormat FormatOf(RateKind kind, int column) {
    switch (kind) {
        case RateKind::Production:
            if (column == 0) return {2, 7};
            if (column == 1) return {3, 6};
            if (column == 2) return {4, 7};
            return {2, 6};
        case RateKind::HourRates: return {4, 9};
        case RateKind::HourAdjust: return {4, 6};
    }
    return {2, 6};
}

std::string Caption(RateKind kind) {
    switch (kind) {
        case RateKind::Production: return "PRatesN.txt";
        case RateKind::HourRates: return "HRatesN.txt";
        case RateKind::HourAdjust: return "HAdjustN.txt";
    }
    return {};
}

// " (and 3 more)" for more than one.
std::string More(std::int64_t count) { return count > 1 ? " (and " + std::to_string(count - 1) + " more)" : ""; }

constexpr const char* kCellSeparators = " \t\r\n";

std::string Trimmed(std::string_view cell) {
    const auto first = cell.find_first_not_of(kCellSeparators);
    if (first == std::string_view::npos) return {};
    return std::string(cell.substr(first, cell.find_last_not_of(kCellSeparators) - first + 1));
}

}  // namespace

int RateColumns(RateKind kind) {
    switch (kind) {
        case RateKind::Production: return 11;
        case RateKind::HourRates: return 16;
        case RateKind::HourAdjust: return 8;
    }
    return 0;
}

std::vector<std::string> RateHeader(RateKind kind, const ParameterStore& params) {
    std::vector<std::string> header;
    if (kind == RateKind::Production) header = {"Income", "Autos/HH", "Total Trips"};
    for (int p = 1; p <= 8; ++p) {
        const std::string& name = params.PurpName[static_cast<std::size_t>(p)];
        switch (kind) {
            case RateKind::Production: header.push_back("%" + name); break;
            case RateKind::HourRates:
                header.push_back("PtoA " + name);
                header.push_back("AtoP " + name);
                break;
            case RateKind::HourAdjust: header.push_back(name); break;
        }
    }
    return header;
}

std::string RateFileName(RateKind kind, int set) {
    switch (kind) {
        case RateKind::Production: return std::string("PRates") + ParameterSetCharacter(set) + ".txt";
        case RateKind::HourRates: return std::string("HRates") + ParameterSetCharacter(set) + ".txt";
        case RateKind::HourAdjust:
            return set <= 0 ? std::string("HAdjust.txt") : std::string("HAdjust") + ParameterSetCharacter(set) + ".txt";
    }
    return {};
}

std::string RateCellText(RateKind kind, int column, double value) {
    const ColumnFormat f = FormatOf(kind, column);
    char buf[512];
    const double magnitude = std::fabs(value);
    if (magnitude >= std::pow(10.0, f.precision)) {
        std::snprintf(buf, sizeof buf, "%.*E", f.precision - 1, value);
    } else {
        std::snprintf(buf, sizeof buf, "%.*f", f.decimals, value);
    }
    return buf;
}

RateText ReadRateText(RateKind kind, std::string_view file, std::string_view text) {
    const auto columns = static_cast<std::size_t>(RateColumns(kind));
    const bool production = kind == RateKind::Production;
    RateText read;
    FieldFindings findings;  // the first empty cell, in the words of a run
    std::int64_t emptyCells = 0, unreadable = 0, shortLines = 0;
    std::string firstUnreadable, firstShort;
    // The rows as a run takes them, one a line: the 24 hours of an hour file (a
    // line that holds no value among them is an hour of empty cells); a
    // production file passes such lines over.
    TextReader in = TextReader::FromString(std::string(text));
    TableRows rows(in, findings);
    if (production) {
        rows.PassOverEmptyLines();
    } else {
        rows.Count(static_cast<int>(kRunHours));
    }
    bool afterHours = false;  // the 24 hours are taken: a run reads no further line
    std::string line;
    std::int64_t lineNumber = 0;
    for (;;) {
        if (!rows.Next(line, lineNumber)) {
            if (production || afterHours || read.rows.size() < kRunHours) break;
            // The lines after the hours are shown as they stand, and not named.
            afterHours = true;
            rows.PassOverEmptyLines();
            continue;
        }
        FieldFindings unread;
        FieldFindings& f = afterHours ? unread : findings;
        if (afterHours) f.Line(lineNumber, line);
        LineCells cells(line);
        std::string_view cell;
        std::vector<RateCell> row;
        // A row of empty cells is a row of zeros, named as a whole.
        while (!rows.EmptyRow() && row.size() < columns && cells.Next(cell)) {
            RateCell c;
            std::string why;
            if (!f.Number(cells, cell, c.value, why)) {
                c.number = false;
                c.text = cell;
                if (!afterHours && unreadable++ == 0) firstUnreadable = FileDetail(file, lineNumber) + " " + why;
            } else if (!afterHours && cell.empty()) {
                ++emptyCells;
            }
            row.push_back(std::move(c));
        }
        f.RowEnd(cells, static_cast<int>(columns));
        // A production line holds its income, autos per household and trips
        // itself: a run stops at a line of fewer.
        if (production && row.size() < 3 && shortLines++ == 0) firstShort = FileDetail(file, lineNumber);
        row.resize(columns);
        read.rows.push_back(std::move(row));
    }
    if (read.rows.empty()) read.rows.emplace_back(columns);
    const std::string noNumber = findings.NoNumberLine(file);
    if (emptyCells > 0) read.findings.push_back(noNumber + More(emptyCells));
    // The lines without a value and the row with more values than columns that a run names.
    for (const std::string& finding : findings.Lines(file)) {
        if (finding != noNumber) read.findings.push_back(finding);
    }
    if (unreadable > 0) {
        read.findings.push_back(firstUnreadable + More(unreadable) +
                                ": the grid shows it as written, and a run stops there");
    }
    if (shortLines > 0) {
        read.findings.push_back(firstShort + More(shortLines) +
                                ": fewer than 3 numbers: the grid shows the line as a row of its own, and a run stops there");
    }
    return read;
}

RateRows RateCellTexts(RateKind kind, const RateText& text) {
    RateRows rows;
    for (const std::vector<RateCell>& cells : text.rows) {
        std::vector<std::string> row;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            row.push_back(cells[c].number ? RateCellText(kind, static_cast<int>(c), cells[c].value) : cells[c].text);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

bool LoadRateFile(Context& ctx, RateKind kind, int set, RateRows& rows) {
    const std::string path = ctx.files.Resolve(ProjectFilePath(ctx, RateFileName(kind, set)));
    rows.clear();
    std::error_code notFound;
    // A missing file is no error; anything else of that name that cannot be read is.
    if (!ctx.files.Exists(path) && !std::filesystem::exists(path, notFound)) {
        rows.emplace_back(static_cast<std::size_t>(RateColumns(kind)));
        return true;
    }
    // Read as the run reads it: a folder, a pipe or a device of that name is
    // refused (never waited on) and named.
    TextReader reader;
    if (!reader.Open(path)) {
        rows.emplace_back(static_cast<std::size_t>(RateColumns(kind)));
        const std::string& what = reader.NotAFile();
        ShowMessageBox(ctx, "Cannot read " + path + (what.empty() ? std::string() : ": " + NotAFileDetail(what)),
                       Caption(kind));
        return false;
    }
    const std::string text = reader.TakeData();
    const RateText read = ReadRateText(kind, ShortFileName(path), text);
    rows = RateCellTexts(kind, read);
    if (!read.findings.empty()) {
        std::string shown;
        for (const std::string& finding : read.findings) shown += (shown.empty() ? "" : "\n") + finding;
        ShowMessageBox(ctx, shown, Caption(kind));
    }
    return true;
}

RateRows RowsAsSaved(RateKind kind, const RateRows& rows) {
    RateRows saved;
    for (const std::vector<std::string>& cells : rows) {
        std::vector<std::string> row;
        for (const std::string& cell : cells) row.push_back(Trimmed(cell));
        std::size_t filled = row.size();
        while (filled > 0 && row[filled - 1].empty()) --filled;
        for (std::size_t c = 0; c < filled; ++c) {
            if (row[c].empty()) row[c] = RateCellText(kind, static_cast<int>(c), 0.0);
        }
        saved.push_back(std::move(row));
    }
    return saved;
}

std::string SavedRateText(const RateRows& rows) {
    std::string text;
    for (const std::vector<std::string>& row : rows) {
        for (const std::string& cell : row) {
            // A cell of ten characters or more keeps a blank before it, so it reads back as typed.
            if (cell.size() >= kFieldWidth) text += ' ';
            else text.append(kFieldWidth - cell.size(), ' ');
            text += cell;
        }
        text += "\r\n";
    }
    return text;
}

bool SaveRateFile(Context& ctx, RateKind kind, int set, const RateRows& rows) {
    const std::string target = ctx.files.Resolve(ProjectFilePath(ctx, RateFileName(kind, set)));
    const std::string work = target + ".saving";
    const RateRows saved = RowsAsSaved(kind, rows);
    for (std::size_t r = 0; r < saved.size(); ++r) {
        for (std::size_t c = 0; c < saved[r].size(); ++c) {
            const std::string& cell = saved[r][c];
            if (cell.find_first_of(kCellSeparators) == std::string::npos) continue;
            const std::vector<std::string> header = RateHeader(kind, ctx.params);
            const std::string column = c < header.size() ? header[c] : std::to_string(c + 1);
            ShowMessageBox(ctx,
                           "Not saved: row " + std::to_string(r + 1) + ", column \"" + column + "\": \"" +
                               ShownText(cell.substr(0, 40)) +
                               "\" has a blank or TAB inside, where a run reads a new cell.",
                           Caption(kind));
            return false;
        }
    }
    const std::string text = SavedRateText(saved);
    bool written = false;
    if (std::FILE* out = ctx.outputs.OpenStream(work, OutputFiles::Stream::Write)) {
        written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
        written = std::fclose(out) == 0 && written;
    }
    if (!written || !ctx.outputs.Rename(work, target)) {
        ctx.outputs.Remove(work);
        ShowMessageBox(ctx, "Cannot write " + target, Caption(kind));
        return false;
    }
    return true;
}

}  // namespace kez
