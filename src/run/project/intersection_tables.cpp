// Reader of the intersection table files. Each table row is read cell by cell
// (LineCells): an empty cell reads 0 in its place, a short line continues on
// the next, and values after a row's last number on its line are named, as are
// empty lines among the rows.
#include "run/project/intersection_tables.h"

#include <algorithm>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/tables/field_findings.h"
#include "platform/input_open.h"
#include "platform/text_reader.h"

namespace kez {
namespace {

// One table file being read: its rows are counted, and the first row that
// the end of the file leaves short is named once.
struct TableFile {
    TextReader reader;
    int row = 0;
    bool shortRowNamed = false;
    std::int64_t line = 0;  // the line read last
    FieldFindings findings;
    std::string why;  // the field of a number that cannot be read, and why
};

// The end of the file before a row is complete: its missing numbers read 0,
// and the first such row of the file is named.
bool ShortRow(Context& ctx, TableFile& file, std::int64_t line) {
    if (!file.shortRowNamed) {
        file.shortRowNamed = true;
        ctx.run.TableFileFindings.push_back(ShortFileName(file.reader) + " line " +
                                            std::to_string(line) + ": the file ends before row " +
                                            std::to_string(file.row) + " is complete; its missing numbers were read as 0");
    }
    return true;
}

// The next line of the file that is not empty, an empty line passed over and
// noted; false at the end of the file.
bool NextLine(TableFile& file, std::string& text, std::int64_t& line) {
    const bool read = NextTableLine(file.reader, file.findings, text, line);
    file.line = line;
    return read;
}

// One table row of `count` numbers into out[0..count-1]; false on a number
// that cannot be read. Numbers missing at the end of the file read as 0; the
// first row of a file that lacks some is named in the History of the next runs.
bool ReadRow(Context& ctx, TableFile& file, double* out, int count) {
    ++file.row;
    std::string text;
    std::int64_t line = 0;
    if (!NextLine(file, text, line)) {
        std::fill(out, out + count, 0.0);
        return ShortRow(ctx, file, line);
    }
    LineCells cells(text);
    bool continued = false;
    for (int i = 0; i < count; ++i) {
        std::string_view cell;
        while (!cells.Next(cell)) {
            // A short line: the row goes on on the next.
            if (!NextLine(file, text, line)) {
                std::fill(out + i, out + count, 0.0);
                return ShortRow(ctx, file, line);
            }
            cells = LineCells(text);
            continued = true;
        }
        double value = 0.0;
        if (!file.findings.Number(cells, cell, value, file.why)) return false;
        out[i] = value;
    }
    file.findings.RowEnd(cells, continued ? cells.Field() : count);
    return true;
}

// The table file, opened; a file that cannot be is the load's problem.
bool Open(Context& ctx, TableFile& file, const char* name) {
    const std::string path = ctx.files.Resolve(ctx.run.ProjectFolder, name);
    if (file.reader.Open(path)) return true;
    const std::string& what = file.reader.NotAFile();
    ctx.run.ParametersProblem = FileDetail(path, 0, !what.empty()            ? NotAFileDetail(what)
                                                    : ctx.files.Exists(path) ? "cannot be read"
                                                                             : "not found");
    return false;
}

// What the file's cells held besides numbers, for the History of the next runs.
bool Finish(Context& ctx, const TableFile& file, bool ok) {
    for (std::string& line : file.findings.Lines(ShortFileName(file.reader))) {
        ctx.run.TableFileFindings.push_back(std::move(line));
    }
    return ok;
}

// A row that could not be read: the load's problem names the file, the line,
// the field and why.
bool Unreadable(Context& ctx, const TableFile& file) {
    ctx.run.ParametersProblem =
        FileDetail(file.reader.FileName(), file.line, "unreadable number, " + file.why);
    return Finish(ctx, file, false);
}


bool ReadKMinTable(Context& ctx) {
    TableFile file;
    if (!Open(ctx, file, "HCM9-14.txt")) return false;
    ParameterStore& p = ctx.params;
    for (std::size_t i = 1; i <= 8; ++i) {
        double row[2] = {0.0, 0.0};
        const bool ok = ReadRow(ctx, file, row, 2);
        // Values are kept as far as they were read.
        p.KMinUnitExtensions[i] = row[0];
        p.KMinValues[i] = row[1];
        if (!ok) return Unreadable(ctx, file);
    }
    return Finish(ctx, file, true);
}

bool ReadArrivalTypes(Context& ctx) {
    TableFile file;
    if (!Open(ctx, file, "HCM9-13.txt")) return false;
    ParameterStore& p = ctx.params;
    for (auto* row : {&p.ArrivalTypeRow1, &p.ArrivalTypeRow2, &p.ArrivalTypeRow3, &p.ArrivalTypeRow4})
        if (!ReadRow(ctx, file, row->data() + 1, 6)) return Unreadable(ctx, file);
    return Finish(ctx, file, true);
}

bool ReadLeftTurnEquivalents(Context& ctx) {
    TableFile file;
    if (!Open(ctx, file, "HCM9-7.txt")) return false;
    ParameterStore& p = ctx.params;
    if (!ReadRow(ctx, file, p.OpposingFlowPoints.data(), 7)) return Unreadable(ctx, file);
    for (auto& byB : p.LeftTurnEquivalents)
        for (auto& byLanes : byB)
            for (std::size_t lanes = 1; lanes <= 3; ++lanes)
                if (!ReadRow(ctx, file, byLanes[lanes].data(), 7)) return Unreadable(ctx, file);
    return Finish(ctx, file, true);
}

bool ReadDispersionFactors(Context& ctx) {
    TableFile file;
    if (!Open(ctx, file, "HCM10-4.txt")) return false;
    for (auto& row : ctx.params.DispersionFactors)
        if (!ReadRow(ctx, file, row.data() + 1, 3)) return Unreadable(ctx, file);
    return Finish(ctx, file, true);
}

}  // namespace

bool ReadIntersectionTables(Context& ctx) {
    return ReadKMinTable(ctx) && ReadArrivalTypes(ctx) && ReadLeftTurnEquivalents(ctx) && ReadDispersionFactors(ctx);
}

}  // namespace kez
