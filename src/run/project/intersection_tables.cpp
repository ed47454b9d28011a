// Reader of the intersection table files. Each table row is read number by
// number in free form (a short line continues on the next), then the rest of
// the line of its last number is skipped.
#include "run/project/intersection_tables.h"

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "platform/text_reader.h"

namespace kez {
namespace {

// One table row of `count` numbers into out[0..count-1]; false on a number
// that cannot be read.
bool ReadRow(TextReader& reader, double* out, int count) {
    for (int i = 0; i < count; ++i) {
        double x = 0.0;
        const TextReader::Status status = reader.ReadReal(x);
        if (status == TextReader::Status::Bad) return false;
        out[i] = status == TextReader::Status::Ok ? x : 0.0;
    }
    reader.ReadLn();
    return true;
}

// The table file, opened; a file that cannot be is the load's problem.
bool Open(Context& ctx, TextReader& reader, const char* name) {
    const std::string path = ctx.files.Resolve(ctx.run.ProjectFolder, name);
    if (reader.Open(path)) return true;
    ctx.run.ParametersProblem = FileDetail(path, 0, ctx.files.Exists(path) ? "cannot be read" : "not found");
    return false;
}

// A row that could not be read: the load's problem names the file and the line.
bool Unreadable(Context& ctx, const TextReader& reader) {
    ctx.run.ParametersProblem = FileDetail(reader.FileName(), reader.LineNumber(), "unreadable number");
    return false;
}

bool ReadKMinTable(Context& ctx) {
    TextReader reader;
    if (!Open(ctx, reader, "HCM9-14.txt")) return false;
    ParameterStore& p = ctx.params;
    for (std::size_t i = 1; i <= 8; ++i) {
        double row[2] = {0.0, 0.0};
        const bool ok = ReadRow(reader, row, 2);
        // Values are kept as far as they were read.
        p.KMinUnitExtensions[i] = row[0];
        p.KMinValues[i] = row[1];
        if (!ok) return Unreadable(ctx, reader);
    }
    return true;
}

bool ReadArrivalTypes(Context& ctx) {
    TextReader reader;
    if (!Open(ctx, reader, "HCM9-13.txt")) return false;
    ParameterStore& p = ctx.params;
    for (auto* row : {&p.ArrivalTypeRow1, &p.ArrivalTypeRow2, &p.ArrivalTypeRow3, &p.ArrivalTypeRow4})
        if (!ReadRow(reader, row->data() + 1, 6)) return Unreadable(ctx, reader);
    return true;
}

bool ReadLeftTurnEquivalents(Context& ctx) {
    TextReader reader;
    if (!Open(ctx, reader, "HCM9-7.txt")) return false;
    ParameterStore& p = ctx.params;
    if (!ReadRow(reader, p.OpposingFlowPoints.data(), 7)) return Unreadable(ctx, reader);
    for (auto& byB : p.LeftTurnEquivalents)
        for (auto& byLanes : byB)
            for (std::size_t lanes = 1; lanes <= 3; ++lanes)
                if (!ReadRow(reader, byLanes[lanes].data(), 7)) return Unreadable(ctx, reader);
    return true;
}

bool ReadDispersionFactors(Context& ctx) {
    TextReader reader;
    if (!Open(ctx, reader, "HCM10-4.txt")) return false;
    for (auto& row : ctx.params.DispersionFactors)
        if (!ReadRow(reader, row.data() + 1, 3)) return Unreadable(ctx, reader);
    return true;
}

}  // namespace

bool ReadIntersectionTables(Context& ctx) {
    return ReadKMinTable(ctx) && ReadArrivalTypes(ctx) && ReadLeftTurnEquivalents(ctx) && ReadDispersionFactors(ctx);
}

}  // namespace kez
