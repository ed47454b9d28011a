// Reader of the intersection table files. Each table row is read number by
// number, blanks, TABs and line ends alike between them (a short line
// continues on the next), then the rest of the line of its last number is
// passed over.
#include "run/project/intersection_tables.h"

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/tables/field_findings.h"
#include "model/text/number_reader.h"
#include "platform/input_open.h"
#include "platform/line_scan.h"
#include "platform/text_reader.h"

namespace kez {
namespace {

// One table file being read: its rows are counted, and the first row that
// the end of the file leaves short is named once.
struct TableFile {
    TextReader reader;
    int row = 0;
    bool shortRowNamed = false;
    std::string token;  // the number read last
};

// One table row of `count` numbers into out[0..count-1]; false on a number
// that cannot be read. Numbers missing at the end of the file read as 0; the
// first row of a file that lacks some is named in the History of the next runs.
bool ReadRow(Context& ctx, TableFile& file, double* out, int count) {
    TextReader& reader = file.reader;
    ++file.row;
    bool missing = false;
    std::int64_t line = 0;
    for (int i = 0; i < count; ++i) {
        double x = 0.0;
        const TextReader::Status status = reader.ReadToken(file.token);
        if (status == TextReader::Status::Ok && !ParseReal(file.token, x)) return false;
        if (status == TextReader::Status::End && !missing) {
            missing = true;
            line = reader.LineNumber();
        }
        out[i] = status == TextReader::Status::Ok ? x : 0.0;
    }
    reader.ReadLn();
    if (missing && !file.shortRowNamed) {
        file.shortRowNamed = true;
        ctx.run.TableFileFindings.push_back(ShortFileName(reader) + " line " + std::to_string(line) +
                                            ": the file ends before row " + std::to_string(file.row) +
                                            " is complete; its missing numbers were read as 0");
    }
    return true;
}

// Where a spreadsheet may have meant an empty cell: a TAB first in the line,
// or two TABs with nothing but blanks between them. The table reads its
// numbers one after another all the same; the first such line of the lines
// read is named, so that a planner who meant a 0 there sees it was not read.
void NameSpreadsheetCells(Context& ctx, const TableFile& file) {
    const std::string_view data = file.reader.Data();
    std::size_t pos = 0;
    std::int64_t line = 1;
    while (pos < file.reader.Position()) {
        const std::int64_t number = line;
        const std::string_view text = TakeLine(data, pos, line);
        const std::size_t first = text.find_first_not_of(' ');
        const bool leading = first != std::string_view::npos && text[first] == '\t';
        bool together = false;
        for (std::size_t tab = text.find('\t'); !together && tab != std::string_view::npos;) {
            const std::size_t next = text.find_first_not_of(' ', tab + 1);
            together = next != std::string_view::npos && text[next] == '\t';
            tab = text.find('\t', tab + 1);
        }
        if (!leading && !together) continue;
        ctx.run.TableFileFindings.push_back(
            ShortFileName(file.reader) + " line " + std::to_string(number) + ": " +
            (leading ? "a TAB first in the line" : "two TABs together") +
            " read as a separator, not as an empty cell: the numbers of this table are read one after another");
        return;
    }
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

// What the file's lines held that a spreadsheet may have meant otherwise, for
// the History of the next runs.
bool Finish(Context& ctx, const TableFile& file, bool ok) {
    NameSpreadsheetCells(ctx, file);
    return ok;
}

// A number that could not be read: the load's problem names the file, the
// line and the number.
bool Unreadable(Context& ctx, const TableFile& file) {
    ctx.run.ParametersProblem = FileDetail(file.reader.FileName(), file.reader.LineNumber(),
                                           "unreadable number, " + NumberFieldCause(file.token));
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
