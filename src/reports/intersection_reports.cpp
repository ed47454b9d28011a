// The labelled intersection reports: the delay files of the signalized, some-way and
// all-way stops, the cycle lengths of the signals and the turning movements of the
// controlled approaches.
#include <array>
#include <cerrno>
#include <exception>
#include <functional>
#include <unordered_map>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/step_guard.h"
#include "model/network/network_copy.h"
#include "model/network/network_lines.h"
#include "model/network/ordered_pieces.h"
#include "model/project_paths.h"
#include "model/tables/held_work_texts.h"
#include "model/tables/labelled_table.h"
#include "model/text/text_format.h"
#include "platform/line_scan.h"
#include "platform/text_reader.h"
#include "reports/report_files.h"
#include "reports/reports_services.h"

namespace kez {
namespace {

constexpr std::int64_t kLeftId = 32000000;

// The stretches of the movement report each thread formats, about: the writing goes
// on beside the formatting of the stretches after the one written.
constexpr int kPiecesPerThread = 4;

// Calls `f` when it goes out of scope.
template <class F>
struct AtScopeEnd {
    F f;
    ~AtScopeEnd() { f(); }
};
template <class F>
AtScopeEnd(F) -> AtScopeEnd<F>;

// The labels (30 characters as read) of "LinkLabl.txt" or "IntLabl.txt" by number.
std::unordered_map<std::int64_t, std::string> NumberedLabels(Context& ctx, const std::string& name) {
    std::unordered_map<std::int64_t, std::string> labels;
    ReadNumberedLabels(ctx.files, ReportsPath(ctx, name),
                       [&](std::string_view label, std::int64_t n) { labels.emplace(n, Fit(label, 30)); });
    return labels;
}

std::string LabelOrBlanks(const std::unordered_map<std::int64_t, std::string>& labels, std::int64_t n) {
    const auto it = labels.find(n);
    return it != labels.end() ? it->second : std::string(30, ' ');
}

std::int64_t LinkOfGroup(std::int64_t id) { return id > kLeftId ? id - kLeftId : id; }

// The first ten numbers of a movement line as NumbersOf reads them (the same stops
// for a line that ends early or holds a word), without its lists; false for a line
// with nothing on it.
bool MovementNumbers(std::string_view line, const std::string& path, std::array<double, 10>& v) {
    std::array<std::string_view, 10> tokens;
    std::size_t count = 0;
    std::size_t pos = 0;
    std::int64_t ignored = 0;
    while (count < tokens.size()) {
        const std::string_view token = TakeToken(line, pos, ignored);
        if (token.empty()) break;
        tokens[count++] = token;
    }
    if (count == 0) return false;
    if (count < tokens.size()) throw FileError(path, "Unexpected end of " + path);
    for (std::size_t i = 0; i < count; ++i) v[i] = RealOf(tokens[i], path);
    return true;
}

void RelabelDelayFile(Context& ctx, const std::string& name, const std::vector<std::string>& heading,
                      const std::function<std::string(const std::vector<double>&)>& format, std::size_t values) {
    const std::string path = ReportsPath(ctx, name);
    const std::vector<std::string> lines = ReadReportLines(ctx, path);
    Rewrite out(ctx, path, ReportsPath(ctx, "WorkFile.txt"));
    for (const std::string& h : heading) out.Line(h);
    for (const std::string& line : lines) {
        if (Tokens(line).empty()) continue;
        out.Line(format(NumbersOf(line, values, path)));
    }
    out.Commit();
}

std::string Int(double v, int width) { return FormatInteger(TruncateToInteger(v), width); }

}  // namespace

void LabelDelayReports(Context& ctx, int interval) {
    GuardStep(ctx, [&] {
        ShowStatus(ctx, 526);  // "Labeling delay reports."
        const auto labels = NumberedLabels(ctx, "LinkLabl.txt");
        const std::string left = ctx.params.LeftHand == 'Y' ? "RGHT" : "LEFT";
        RelabelDelayFile(
            ctx, NumberedFileName("Signal", interval, ".txt"),
            {"SIGNALIZED INTERSECTION DELAY", "",
             " Node  Group                  Link                 Delay      Green   Flow Ratio      S      VC Ratio", ""},
            [&](const std::vector<double>& v) {
                const auto id = TruncateToInteger(v[1]);
                const std::int64_t link = LinkOfGroup(id);
                return Int(v[0], 6) + " " + (id > kLeftId ? left : std::string(4, ' ')) + " " +
                       FormatInteger(link, 6) + " " + LabelOrBlanks(labels, link) + FormatFixed(v[2], 10, 1) + " " +
                       FormatFixed(v[3], 10, 3) + " " + FormatFixed(v[4], 10, 5) + " " + FormatFixed(v[5], 10, 1) +
                       " " + FormatFixed(v[6], 10, 5);
            },
            7);
        RelabelDelayFile(ctx, NumberedFileName("SomeWay", interval, ".txt"),
                         {"SOMEWAY STOP INTERSECTION DELAY", "",
                          "Node                    Link                 Delay     C Mj L     C Mn R     C Mn T     C Mn L",
                          ""},
                         [&](const std::vector<double>& v) {
                             std::string s = Int(v[0], 6) + " " + Int(v[1], 6) + " " +
                                             LabelOrBlanks(labels, TruncateToInteger(v[1])) +
                                             FormatFixed(v[2], 10, 1);
                             for (std::size_t i = 3; i < 7; ++i) s += " " + FormatFixed(v[i], 10, 1);
                             return s;
                         },
                         7);
        RelabelDelayFile(ctx, NumberedFileName("AllWay", interval, ".txt"),
                         {"ALLWAY STOP INTERSECTION DELAY", "", "Node                    Link                 Delay    Service", ""},
                         [&](const std::vector<double>& v) {
                             return Int(v[0], 6) + " " + Int(v[1], 6) + " " +
                                    LabelOrBlanks(labels, TruncateToInteger(v[1])) + FormatFixed(v[2], 10, 1) +
                                    " " + FormatFixed(v[3], 10, 5);
                         },
                         4);
    });
}

void WriteCycleLengthReport(Context& ctx, int interval) {
    GuardStep(ctx, [&] {
        const auto labels = NumberedLabels(ctx, "LinkLabl.txt");
        const std::string path = ReportsPath(ctx, NumberedFileName("Signal", interval, ".txt"));
        const std::vector<std::string> lines = ReadReportLines(ctx, path);
        ReportWriter out(ctx, ctx.files.Resolve(ReportsPath(ctx, NumberedFileName("CycleLn", interval, ".txt"))));
        out.Line("SIGNALIZED INTERSECTION CYCLE LENGTHS");
        out.Line();
        out.Line("  Node            First Link                     Second Link            Cycle");
        out.Line();
        std::int64_t node = -1, previousLink = 0;
        int run = 0;
        for (const std::string& line : lines) {
            if (Tokens(line).empty()) continue;
            const std::vector<double> v = NumbersOf(line, 9, path);
            const auto n = TruncateToInteger(v[0]);
            const std::int64_t link = LinkOfGroup(TruncateToInteger(v[1]));
            run = n == node ? run + 1 : 1;
            // Only the second lane group of a node gives its line.
            if (run == 2) {
                out.Line(FormatInteger(n, 7) + " " + RightAlign(TrimLabel(LabelOrBlanks(labels, previousLink)), 30) + " " +
                         RightAlign(TrimLabel(LabelOrBlanks(labels, link)), 30) + " " + FormatFixed(v[8], 10, 3));
            }
            node = n;
            previousLink = link;
        }
        out.Close();
    });
}

void WriteMovementReport(Context& ctx, int interval) {
    GuardStep(ctx, [&] {
        const auto links = NumberedLabels(ctx, "LinkLabl.txt");
        const auto nodes = NumberedLabels(ctx, "IntLabl.txt");
        // The driver numbers the intervals of a single-period run too: its files carry no number.
        const std::string path = TemporaryPath(ctx, IntervalFileName(ctx, "move1", interval, ".tmp"));
        // The averaging has just written the file: its text in memory when it is kept
        // (and no hook library had its turn since), else the file.
        const std::string real = ctx.files.Resolve(path);
        TextReader file;
        std::string_view data;
        if (const std::string* held = HeldText(ctx, real)) {
            data = *held;
        } else {
            if (!file.Open(real)) throw FileError(path, "Cannot find " + path);
            data = file.Data();
        }
        // The last pass's report is written afresh; the new one is removed
        // when the report stops before its close.
        const std::string report = ctx.files.Resolve(ReportsPath(ctx, IntervalFileName(ctx, "Movement", interval, ".txt")));
        BufferedOutput out;
        const bool created = out.Create(ctx.outputs, report);
        if (!created) throw WriteFailure(report, "Cannot write file!", errno);
        bool closed = false;
        const AtScopeEnd discard{[&] {
            if (closed) return;
            out.Discard();
        }};
        out.Write("CONTROLLED INTERSECTION TURN MOVEMENTS\r\n\r\n");
        const bool leftHand = ctx.params.LeftHand == 'Y';
        // The workers format the lines that begin in stretches of the text, more
        // stretches than threads, while the calling thread writes them in order as
        // they come; the first line that cannot be read stops the report with the
        // error a reading from the start meets.
        const int workers = NetworkWorkerCount(ctx);
        const WorkRanges threads(data.size(), workers, kLeastLineBytes);
        const WorkRanges ranges(data.size(), threads.Count() == 1 ? 0 : threads.Count() * kPiecesPerThread - 1,
                                kLeastLineBytes);
        const auto count = static_cast<std::size_t>(ranges.Count());
        std::vector<std::string> texts(count);
        std::vector<std::exception_ptr> errors(count);
        const auto make = [&](std::size_t r) {
            const auto k = static_cast<int>(r);
            try {
                std::string& text = texts[r];
                std::size_t pos = ranges.First(k);
                const std::size_t end = ranges.First(k + 1);
                // A movement's two report lines are about as long as its line.
                text.reserve(end - pos + (end - pos) / 4);
                while (pos < end && !LineStartsAt(data, pos)) ++pos;
                std::int64_t ignored = 0;
                std::array<double, 10> v{};
                while (pos < end) {
                    const std::string_view line = TakeLine(data, pos, ignored);
                    if (!MovementNumbers(line, path, v)) continue;
                    const auto node = TruncateToInteger(v[0]);
                    const auto link = TruncateToInteger(v[1]);
                    const auto n = nodes.find(node);
                    const auto l = links.find(link);
                    if (n != nodes.end()) {
                        text += "Node: ";
                        text += TrimLabel(n->second);
                    } else {
                        text += "Unnamed Node: ";
                        text += std::to_string(node);
                    }
                    if (l != links.end()) {
                        text += "  Link: ";
                        text += TrimLabel(l->second);
                    } else {
                        text += "  Unnamed Link: ";
                        text += std::to_string(link);
                    }
                    text += "\r\n";
                    text += leftHand ? "Rights/Us: " : "Lefts/Us: ";
                    text += FormatFixed(v[6], 12, 1);
                    text += "  Throughs/Others: ";
                    text += FormatFixed(v[8], 12, 1);
                    text += leftHand ? "  Lefts: " : "  Rights: ";
                    text += FormatFixed(v[7], 12, 1);
                    text += "\r\n";
                }
            } catch (...) {
                errors[r] = std::current_exception();
            }
        };
        const auto join = [&](std::size_t r) {
            if (errors[r]) return false;
            out.Write(texts[r]);
            std::string().swap(texts[r]);
            return true;
        };
        JoinPiecesInOrder(ctx, threads.Count(), count, make, join);
        if (ctx.Stopped()) return;
        // The joins end at the first stretch with a line that cannot be read.
        for (std::size_t r = 0; r < count; ++r) {
            if (errors[r]) std::rethrow_exception(errors[r]);
        }
        if (!out.Close()) throw WriteFailure(report, "Cannot write file!", errno);
        closed = true;
    });
}

}  // namespace kez
