// The labelled transit reports: the link-load, transfer and station work files
// rewritten with the labels of "RoutLabl.txt" and "TranLabl.txt" under headings.
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"
#include "transit/transit_file.h"
#include "transit/transit_paths.h"

namespace kez {

namespace {

// Line ending written after every rewritten row and used in the headings.
constexpr const char* kLineEnd = "\r\n";

// Label (30 characters as written) by the number that follows it; false after a fatal error.
bool ReadLabels(Context& ctx, const std::string& name, std::unordered_map<std::int64_t, std::string>& labels) {
    // A FileError while reading becomes a fatal error shown against the file it names, and the
    // caller then writes no report.
    try {
        ReadNumberedLabels(ctx.files, ReportsPath(ctx, name), [&](std::string_view label, std::int64_t n) {
            std::string padded(label);
            // Short labels are padded with spaces and long ones cut, so every label column is 30
            // wide; "Route 5" becomes its 7 characters plus 23 spaces.
            padded.resize(30, ' ');
            // emplace keeps the first label read for a number; a later label for the same number
            // is dropped.
            labels.emplace(n, padded);
        });
    } catch (const FileError& e) {
        ShowFatalError(ctx, e.what(), e.file(), 0);
        return false;
    }
    return true;
}

// The work file `name` rewritten line by line through "WorkFile.txt".
void Rewrite(Context& ctx, const std::string& name, const std::string& heading,
             const std::unordered_map<std::int64_t, std::string>& labels, int integers, const std::string& layout) {
    const std::string path = ctx.files.Resolve(ReportsPath(ctx, name));
    TextReader in;
    if (!in.Open(path)) {
        ShowFatalError(ctx, "Cannot find " + path, path, 0);
        return;
    }
    std::string out = heading;
    std::string line;
    while (in.ReadLine(line)) {
        // Blank lines are dropped rather than copied.
        if (line.empty()) continue;
        std::istringstream fields(line);
        std::int64_t number = 0;
        fields >> number;
        const auto it = labels.find(number);
        // A number with no label gets 30 blanks so the later columns still line up.
        out += it == labels.end() ? std::string(30, ' ') : it->second;
        // The leading number counts as the first of `integers`, so only integers - 1 more whole
        // numbers are read, each right-aligned in 6 characters.
        for (int k = 1; k < integers; ++k) {
            std::int64_t v = 0;
            fields >> v;
            out += RightInt(v, 6);
        }
        // Each layout character reads one real, written 10 wide with one decimal for '1' and three
        // otherwise; "1133" gives two one-decimal columns, then two three-decimal ones.
        for (const char c : layout) {
            double x = 0;
            fields >> x;
            out += FormatFixed(x, 10, c == '1' ? 1 : 3);
        }
        // A missing or unreadable field fails the stream and stops the rewrite before anything is
        // written, so the work file is left as it was.
        if (fields.fail()) {
            ShowFatalError(ctx, "Problem reading " + path, path, 0);
            return;
        }
        out += kLineEnd;
    }
    in.Close();
    // The text goes to a separate work file that is then renamed over the source, so the source is
    // replaced only after the whole report has been written.
    const std::string work = ReportsPath(ctx, "WorkFile.txt");
    if (!WriteWholeFile(ctx, work, out)) return;
    if (!ctx.outputs.Rename(work, path)) {
        ShowFatalError(ctx, "Cannot replace " + path, path, 0);
    }
}

}  // namespace

void ReportTransitLinkLoads(Context& ctx) {
    std::unordered_map<std::int64_t, std::string> labels;
    // With no labels the load file is left unlabelled.
    if (!ReadLabels(ctx, "RoutLabl.txt", labels) || labels.empty()) return;
    auto m = [&](std::uint16_t n) { return LoadMessage(ctx, n); };
    const std::string heading = m(211) + kLineEnd + kLineEnd + std::string(36, ' ') + m(212) + m(214) + m(215) +
                                "  " + m(215) + kLineEnd + m(216) + m(217) + m(218) + m(219) + m(218) + m(219) +
                                kLineEnd + kLineEnd;
    // Two integers means the route number plus one whole-number column, followed by four real
    // columns.
    Rewrite(ctx, "TranLoad.txt", heading, labels, 2, "1133");
}

void ReportTransferAndStationVolumes(Context& ctx) {
    std::unordered_map<std::int64_t, std::string> labels;
    if (!ReadLabels(ctx, "TranLabl.txt", labels) || labels.empty()) return;
    auto m = [&](std::uint16_t n) { return LoadMessage(ctx, n); };
    if (ctx.params.TransferVolumes == 'Y') {
        const std::string heading = m(221) + kLineEnd + kLineEnd + std::string(31, ' ') + m(222) + m(222) + m(223) +
                                    m(223) + kLineEnd + m(224) + m(225) + m(226) + m(227) + m(228) + kLineEnd +
                                    kLineEnd;
        Rewrite(ctx, "TranVols.txt", heading, labels, 3, "11");
    }
    // A stop raised by the transfer report skips the station report.
    if (ctx.Stopped()) return;
    if (ctx.params.StationLoads == 'Y') {
        const std::string heading =
            m(229) + kLineEnd + kLineEnd + m(230) + m(231) + m(232) + m(233) + kLineEnd + kLineEnd;
        Rewrite(ctx, "StatLoad.txt", heading, labels, 2, "11");
    }
}

}  // namespace kez
