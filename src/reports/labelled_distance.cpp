// The labelled form of a zone-to-zone distance table ("AddDistance"), for the file conversions.
#include "model/context.h"

#include <cerrno>
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"
#include "platform/file_replacement.h"
#include "reports/report_files.h"
#include "reports/reports_services.h"

namespace kez {

// Reads the first n lines of "nodelabl.txt" and the first n lines of the class's distance table,
// where n is the zone count. It writes the labels twice, each block closed by its end marker, then
// one reformatted line per row, then "END OF TABLES". Any short or unreadable input throws a
// FileError before the commit, so the target is left as it was.
void WriteAddDistanceTable(Context& ctx, char ClassLetter) {
    // A class letter of '-' reads "distance.txt" and writes "AddDistance.txt"; a letter such as
    // 'B' reads "distanceB.txt" and writes "AddDistanceB.txt".
    const std::string suffix = ClassLetter == '-' ? std::string() : std::string(1, ClassLetter);
    const std::string source = ctx.files.Resolve(ReportsPath(ctx, "distance" + suffix + ".txt"));
    {
        // A negative zone count is clamped to zero, which gives a table of only the three end
        // markers.
        const auto n = static_cast<std::size_t>(std::max(ctx.model.network.NetworkZoneCount, 0));
        const std::string labelPath = ReportsPath(ctx, "nodelabl.txt");
        const std::vector<std::string> labelLines = ReadReportLines(ctx, labelPath);
        // Only the first n label lines are used; extra lines are ignored, and fewer lines is an
        // error.
        if (labelLines.size() < n) throw FileError(labelPath, "Unexpected end of " + labelPath);
        const std::vector<std::string> lines = ReadReportLines(ctx, source);
        if (lines.size() < n) throw FileError(source, "Unexpected end of " + source);
        // Written beside the target: a table that fails half-way leaves the target as it was.
        FileReplacement target(ctx.outputs, ReportsPath(ctx, "AddDistance" + suffix + ".txt"));
        ReportWriter out(ctx, target.WorkPath());
        // The same label block serves first as the row labels and then as the column labels.
        for (const char* end : {"END OF ROWS", "END OF COLUMNS"}) {
            // The label is the whole line after the node kind, blanks kept.
            for (std::size_t z = 0; z < n; ++z) out.Line(labelLines[z].size() > 2 ? labelLines[z].substr(2) : "");
            out.Line(end);
        }
        for (std::size_t i = 0; i < n; ++i) {
            // Values stand in fields of ten characters; from 100000 on they touch.
            const std::string& line = lines[i];
            // A row must hold all n fixed fields; for example, with 3 zones it needs at least 30
            // characters. Anything past the last field is ignored.
            if (line.size() < n * 10) throw FileError(source, "Unexpected end of " + source);
            std::string row;
            row.reserve(n * 11);
            for (std::size_t j = 0; j < n; ++j) {
                // Field j covers columns j*10 to j*10+9. A blank field, or one split into two
                // tokens, fails the read.
                const std::vector<std::string_view> field = Tokens(std::string_view(line).substr(j * 10, 10));
                if (field.size() != 1) throw FileError(source, "Problem reading " + source);
                // Each value is written as a space plus a 10-wide field with three decimals, so 11
                // characters per value, which is what the reserve above allows for.
                row += ' ';
                row += FormatFixed(RealOf(field[0], source), 10, 3);
            }
            out.Line(row);
        }
        out.Line("END OF TABLES");
        out.Close();
        if (!target.Commit()) throw WriteFailure(target.TargetPath(), "Cannot write file!", errno);
    }
}

// Returns false without starting a step when the distance table is absent. Otherwise `done` turns
// true only when the table writer returns normally inside the guarded step.
bool WriteAddDistance(Context& ctx, char ClassLetter) {
    const std::string suffix = ClassLetter == '-' ? std::string() : std::string(1, ClassLetter);
    if (!ctx.files.Exists(ctx.files.Resolve(ReportsPath(ctx, "distance" + suffix + ".txt")))) return false;
    bool done = false;
    GuardStep(ctx, [&] {
        WriteAddDistanceTable(ctx, ClassLetter);
        done = true;
    });
    return done;
}

}  // namespace kez
