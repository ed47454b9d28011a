// Reader of the intersection table files. Each table row is read number by
// number in free form (a short line continues on the next), then the rest of
// the line of its last number is skipped.
#include "run/project/intersection_tables.h"

#include "model/context.h"
#include "model/messages/file_detail.h"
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
        const TextReader::Status status = reader.ReadReal(x);
        if (status == TextReader::Status::Bad) return false;
        if (status == TextReader::Status::End && !missing) {
            missing = true;
            line = reader.LineNumber();
        }
        out[i] = status == TextReader::Status::Ok ? x : 0.0;
    }
    reader.ReadLn();
    if (missing && !file.shortRowNamed) {
        file.shortRowNamed = true;
        const std::string& path = reader.FileName();
        ctx.run.TableFileFindings.push_back(path.substr(path.find_last_of("/\\") + 1) + " line " +
                                            std::to_string(line) + ": the file ends before row " +
                                            std::to_string(file.row) + " is complete; its missing numbers were read as 0");
    }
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

// A row that could not be read: the load's problem names the file and the line.
bool Unreadable(Context& ctx, const TableFile& file) {
    ctx.run.ParametersProblem = FileDetail(file.reader.FileName(), file.reader.LineNumber(), "unreadable number");
    return false;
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
    return true;
}

bool ReadArrivalTypes(Context& ctx) {
    TableFile file;
    if (!Open(ctx, file, "HCM9-13.txt")) return false;
    ParameterStore& p = ctx.params;
    for (auto* row : {&p.ArrivalTypeRow1, &p.ArrivalTypeRow2, &p.ArrivalTypeRow3, &p.ArrivalTypeRow4})
        if (!ReadRow(ctx, file, row->data() + 1, 6)) return Unreadable(ctx, file);
    return true;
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
    return true;
}

bool ReadDispersionFactors(Context& ctx) {
    TableFile file;
    if (!Open(ctx, file, "HCM10-4.txt")) return false;
    for (auto& row : ctx.params.DispersionFactors)
        if (!ReadRow(ctx, file, row.data() + 1, 3)) return Unreadable(ctx, file);
    return true;
}

}  // namespace

bool ReadIntersectionTables(Context& ctx) {
    return ReadKMinTable(ctx) && ReadArrivalTypes(ctx) && ReadLeftTurnEquivalents(ctx) && ReadDispersionFactors(ctx);
}

}  // namespace kez
