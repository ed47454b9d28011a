// The per-interval split of the select-link and ground-count records: every record
// moves to the file of the interval in which its trips are on the link.
#include <memory>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"
#include "reports/report_files.h"
#include "reports/reports_services.h"

namespace kez {
namespace {

// The first token that ends the head block of a record file; head lines up to and including this
// one are copied, and every later line is a record.
constexpr std::int64_t kHeadEnd = 32001000;

}  // namespace

// Each interval i from 1 to IntervalCount gets a work file in the same folder. The head of file 1
// goes into every work file, and each record of every interval file goes to the work file its
// slice field names. All work files are closed, and then each one is renamed over its interval
// file, so every interval ends with a file even if it had none before.
void SplitRecordsByInterval(Context& ctx, bool Select) {
    GuardStep(ctx, [&] {
        const int count = ctx.run.IntervalCount;
        const std::string folder = Select ? ReportsFolder(ctx) : TempFolder(ctx);
        const std::string stem = Select ? "Select" : "Ground";
        const std::string ext = Select ? ".txt" : ".tmp";
        auto fileOf = [&](int i) { return ctx.files.Resolve(folder + stem + std::to_string(i) + ext); };
        // Indexed by interval from 1 to count; slot 0 stays empty.
        std::vector<std::unique_ptr<ReportWriter>> work(static_cast<std::size_t>(count) + 1);
        for (int i = 1; i <= count; ++i) {
            // Every work file uses the "workselect" stem whether Select is true or false, so the
            // folder and extension are what keep the select and ground work files apart.
            work[static_cast<std::size_t>(i)] =
                std::make_unique<ReportWriter>(ctx, folder + "workselect" + std::to_string(i) + ext);
        }
        for (int i = 1; i <= count; ++i) {
            const std::string path = fileOf(i);
            // A later interval without a file has no records; the first one carries the head.
            if (i > 1 && !ctx.files.Exists(path)) continue;
            const std::vector<std::string> lines = ReadReportLines(ctx, path);
            std::size_t at = 0;
            bool headEnded = false;
            // `at` moves past the kHeadEnd line itself, because ++at runs before the condition is
            // checked again. Only the first token of each head line is kept, rewritten as an
            // integer.
            for (; at < lines.size() && !headEnded; ++at) {
                const std::vector<std::string_view> t = Tokens(lines[at]);
                if (t.empty()) continue;
                const std::int64_t link = IntegerOf(t[0], path);
                headEnded = link == kHeadEnd;
                if (i == 1) {
                    for (int w = 1; w <= count; ++w) work[static_cast<std::size_t>(w)]->Line(std::to_string(link));
                }
            }
            // A file that reaches its end without the kHeadEnd line is rejected, even when its
            // lines are valid.
            if (!headEnded) throw FileError(path, "Unexpected end of " + path);
            for (; at < lines.size(); ++at) {
                const std::vector<std::string_view> t = Tokens(lines[at]);
                if (t.empty()) continue;
                if (t.size() < 6) throw FileError(path, "Unexpected end of " + path);
                // Fields 0 to 8 are the record's integers except field 5, which holds the trips as
                // a real and is parsed separately; tokens after the ninth are dropped.
                std::int64_t field[9] = {};
                for (std::size_t f = 0; f < 9; ++f) {
                    // Records of older runs end early: their missing trailing integers read 0.
                    if (f != 5 && f < t.size()) field[f] = IntegerOf(t[f], path);
                }
                const double trips = RealOf(t[5], path);
                const std::int64_t slice = field[6];
                if (slice < 0 || slice > count) throw FileError(path, "Problem reading " + path);
                // Slice 0 keeps the record in the file it was read from; any other slice moves it.
                // For example, a record in Select2.txt with slice 3 goes to work file 3, and with
                // slice 0 it stays in work file 2.
                const int target = slice == 0 ? i : static_cast<int>(slice);
                std::string line;
                for (std::size_t f = 0; f < 5; ++f) line += std::to_string(field[f]) + ' ';
                // The slice is written back as 0, so a later split leaves the record in the file
                // it now sits in.
                line += FormatDefaultReal(trips) + " 0 " + std::to_string(field[7]) + ' ' + std::to_string(field[8]);
                work[static_cast<std::size_t>(target)]->Line(line);
            }
        }
        // All work files are closed before any rename, so a failed write throws before any
        // interval file has been replaced.
        for (int i = 1; i <= count; ++i) work[static_cast<std::size_t>(i)]->Close();
        for (int i = 1; i <= count; ++i) {
            const std::string path = fileOf(i);
            const std::string from = work[static_cast<std::size_t>(i)]->Path();
            if (!ctx.outputs.Rename(from, path)) throw FileError(path, "Cannot rename " + from);
        }
    });
}

}  // namespace kez
