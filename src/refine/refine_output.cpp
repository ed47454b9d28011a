/*
 * Writes the refinement's labelled tables and reads smoothed-change tables back.
 * RefinedTableWriter is used in order: WithKFactors if wanted, then Start, then one Row or
 * RowBlendedWith call per origin 1..N, then Finish. Start builds the shared label header, opens
 * the previous "AddATrips" scanner when one is needed, and opens each output through a
 * FileReplacement. Rows are appended to per-output buffers that are flushed once they pass kBlock
 * bytes. Finish closes the tables and commits them to their targets, and any failure or stop calls
 * Discard. The ODFactors functions build their whole text and write it at once.
 */
#include "refine/refine_output.h"

#include <cerrno>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "model/text/text_format.h"
#include "refine/inputs/number_scanner.h"
#include "refine/inputs/refine_files.h"

namespace kez {
namespace {

// 2^22 bytes (4 MiB): a buffer longer than this is flushed after a row.
constexpr std::size_t kBlock = std::size_t{1} << 22;

// The labels of "NodeLabl.txt": exactly N lines, each without its 2-character kind.
bool ReadTableLabels(Context& ctx, int zones, std::string& labels) {
    const std::string path = ctx.files.Resolve(ReportsFolder(ctx), "NodeLabl.txt");
    std::string text;
    if (!ctx.files.Exists(path) || !ReadWholeFile(ctx.files, path, text)) {
        CannotFind(ctx, path);
        return false;
    }
    NumberScanner s(text);
    int lines = 0;
    while (!s.Exhausted()) {
        const std::string_view line = s.Line();
        // A line of 2 characters or fewer still counts as a label, with empty text.
        const std::string_view label = line.size() > 2 ? LabelOf(line.substr(2)) : std::string_view();
        labels.append(label);
        labels += "\r\n";
        ++lines;
    }
    // The label count must equal the zone count, or reading stops with a fatal error.
    if (lines != zones) {
        ShowFatalError(ctx, "Problem reading " + path, std::to_string(lines) + " labels for " + std::to_string(zones) + " zones", 0);
        return false;
    }
    return true;
}

}  // namespace

std::string RefineTableName(const Context& ctx, const std::string& stem, int t, bool withClass) {
    std::string name = stem;
    // A class letter is added only for RefineClass 2..10. For example, stem "AddRTrips", t 3 and
    // class 1 give "AddRTrips3.txt".
    if (withClass && ctx.params.RefineClass > 1 && ctx.params.RefineClass <= 10) {
        name += ctx.params.ClassList[static_cast<std::size_t>(ctx.params.RefineClass)];
    }
    if (t > 0) name += std::to_string(t);
    return name + ".txt";
}

namespace {

// Checks the 2N + 2 label lines of a smoothed-change table and leaves the
// scanner at its first value; false after a fatal error naming the file.
bool PassTableLabels(Context& ctx, const std::string& path, int zones, NumberScanner& s) {
    for (int line = 1; line <= 2 * zones + 2; ++line) {
        const bool ended = s.Exhausted();
        const std::string_view l = ended ? std::string_view() : s.Line();
        if (ended || (line == zones + 1 && KeywordOf(l) != TableKeyword::EndOfRows) ||
            (line == 2 * zones + 2 && KeywordOf(l) != TableKeyword::EndOfColumns)) {
            ProblemReading(ctx, path);
            return false;
        }
    }
    return true;
}

bool ReadTableText(Context& ctx, const std::string& path, std::string& text) {
    if (!ctx.files.Exists(path) || !ReadWholeFile(ctx.files, path, text)) {
        CannotFind(ctx, path);
        return false;
    }
    return true;
}

}  // namespace

bool ReadSmoothedChange(Context& ctx, const std::string& path, int zones,
                        const std::function<void(int, int, double)>& take) {
    std::string text;
    if (!ReadTableText(ctx, path, text)) return false;
    NumberScanner s(text);
    if (!PassTableLabels(ctx, path, zones, s)) return false;
    for (int o = 1; o <= zones; ++o) {
        for (int d = 1; d <= zones; ++d) {
            double v = 0;
            // Values are read in row-major order, and a file that ends before N x N values is
            // fatal.
            if (!s.Real(v)) {
                ProblemReading(ctx, path);
                return false;
            }
            take(o, d, v);
        }
    }
    return true;
}

RefinedTableWriter::RefinedTableWriter(Context& ctx, int t) : ctx_(ctx), t_(t) {}

RefinedTableWriter::~RefinedTableWriter() { Discard(); }

bool RefinedTableWriter::Open(Output& out, const std::string& target, const std::string& header) {
    // The replacement is made for the target, and the table is written to its work file.
    out.replacement.emplace(ctx_.outputs, target);
    out.file = out.replacement->OpenWork();
    if (out.file == nullptr) {
        CannotWrite(ctx_, out.WorkPath());
        // On failure the replacement is dropped, so later calls see an output with no file.
        out.replacement.reset();
        return false;
    }
    // The header goes into the buffer and reaches the file with the first flush.
    out.buffer = header;
    return true;
}

bool RefinedTableWriter::Flush(Output& out) {
    // An unopened output, or one with nothing buffered, counts as success.
    if (out.file == nullptr || out.buffer.empty()) return true;
    const bool ok = std::fwrite(out.buffer.data(), 1, out.buffer.size(), out.file) == out.buffer.size();
    out.buffer.clear();
    if (!ok) CannotWrite(ctx_, out.WorkPath());
    return ok;
}

bool RefinedTableWriter::Close(Output& out, const std::string& tail) {
    if (out.file == nullptr) return true;
    out.buffer += tail;
    bool ok = Flush(out);
    const bool closed = std::fclose(out.file) == 0;
    out.file = nullptr;
    // A failed fclose is reported only when the write succeeded, so one failure gives one message.
    if (ok && !closed) {
        CannotWrite(ctx_, out.WorkPath());
        ok = false;
    }
    return ok;
}

void RefinedTableWriter::Discard() {
    // All three outputs are handled, opened or not, and dropping a replacement removes its work
    // file.
    for (Output* out : {&change_, &smoothed_, &kfactors_}) {
        if (out->file != nullptr) std::fclose(out->file);
        out->file = nullptr;
        out->replacement.reset();  // its work file goes
    }
}

bool RefinedTableWriter::Start() {
    const ParameterStore& p = ctx_.params;
    zones_ = ctx_.model.network.NetworkZoneCount;
    smoothing_ = ctx_.run.RemainingPasses > 0;
    // Single-period flags are kept in slot 1, the same slot as interval 1.
    hasPrevious_ = ctx_.run.AddATripsExists[static_cast<std::size_t>(t_ > 0 ? t_ : 1)];
    // The blend weight is 1 / (passes before + 2). For example, 0 passes give 0.5 and 2 passes
    // give 0.25.
    r_ = 1.0 / (PassesBefore(ctx_) + 2);
    std::string labels;
    if (!ReadTableLabels(ctx_, zones_, labels)) return false;
    std::string endOfRows = "END OF ROWS";
    if (p.RefineClass > 1 && p.RefineClass <= 10) {
        endOfRows += ' ';
        endOfRows += p.ClassList[static_cast<std::size_t>(p.RefineClass)];
    }
    const std::string header = labels + endOfRows + "\r\n" + labels + "END OF COLUMNS\r\n";
    const std::string reports = ReportsFolder(ctx_);
    // The previous table is read only when smoothing and when an "AddATrips" of the interval
    // exists.
    if (hasPrevious_ && smoothing_) {
        // The previous smoothed change is read row by row beside the new rows.
        previousPath_ = ctx_.files.Resolve(reports, RefineTableName(ctx_, "AddATrips", t_, false));
        if (!ReadTableText(ctx_, previousPath_, previousText_)) return false;
        previous_ = std::make_unique<NumberScanner>(previousText_);
        // The scanner is left at the first value, and WriteRow takes one value per cell. Rows must
        // therefore come in order 1..N.
        if (!PassTableLabels(ctx_, previousPath_, zones_, *previous_)) return false;
    }
    const std::string change = ProjectFilePath(ctx_, RefineTableName(ctx_, "AddRTrips", t_, true));
    if (!Open(change_, change, header)) return false;
    // The smoothed change becomes the interval's "AddATrips" once it is complete.
    if (smoothing_ && !Open(smoothed_, ReportsPath(ctx_, RefineTableName(ctx_, "AddATrips", t_, false)), header)) {
        return false;
    }
    if (withK_ && !Open(kfactors_, ReportsPath(ctx_, RefineTableName(ctx_, "KFactors", t_, false)), header)) {
        return false;
    }
    return true;
}

bool RefinedTableWriter::Row(int o, std::span<const double> change, std::span<const double> kfactors) {
    for (int d = 1; d <= zones_; ++d) {
        kfactors_.buffer += ' ';
        // K factors use width 13; the change tables use width 14.
        kfactors_.buffer += FormatDefaultReal(kfactors[static_cast<std::size_t>(d)], 13);
    }
    kfactors_.buffer += "\r\n";
    if (kfactors_.buffer.size() > kBlock && !Flush(kfactors_)) return false;
    return Row(o, change);
}

bool RefinedTableWriter::Row(int, std::span<const double> change) { return WriteRow(change, nullptr); }

bool RefinedTableWriter::RowBlendedWith(int, std::span<const double> change, std::span<const double> previous) {
    return WriteRow(change, previous.data());
}

bool RefinedTableWriter::WriteRow(std::span<const double> change, const double* fallback) {
    for (int d = 1; d <= zones_; ++d) {
        const double a = change[static_cast<std::size_t>(d)];
        change_.buffer += ' ';
        change_.buffer += FormatDefaultReal(a, 14);
        if (smoothing_) {
            double p = 0;
            // previous_ exists here, because Start opens it whenever hasPrevious_ and smoothing_
            // both hold.
            if (hasPrevious_ && !previous_->Real(p)) {
                ProblemReading(ctx_, previousPath_);
                Discard();
                return false;
            }
            if (!hasPrevious_ && fallback != nullptr) p = fallback[d];
            // The blend is p(1 − r) + a r. For example, r 0.25, p 8 and a 4 give 7. With neither a
            // previous table nor a fallback, the result is a / 2. The fallback is used only when
            // no previous table exists.
            const double b = hasPrevious_ || fallback != nullptr ? p * (1 - r_) + a * r_ : a / 2;
            smoothed_.buffer += ' ';
            smoothed_.buffer += FormatDefaultReal(b, 14);
        }
    }
    change_.buffer += "\r\n";
    if (smoothing_) smoothed_.buffer += "\r\n";
    if (change_.buffer.size() > kBlock && !Flush(change_)) return false;
    if (smoothing_ && smoothed_.buffer.size() > kBlock && !Flush(smoothed_)) return false;
    // Messages are handled once per row, so a stop is noticed within a row and the partial tables
    // are discarded.
    ctx_.host.ProcessPendingMessages();
    if (ctx_.Stopped()) {
        Discard();
        return false;
    }
    return true;
}

bool RefinedTableWriter::Finish() {
    // Outputs close in the order kfactors, change, smoothed. The first failure skips the rest, and
    // Discard then closes them.
    if (!Close(kfactors_, "END OF TABLES\r\n") || !Close(change_, "END OF TABLES\r\n") ||
        !Close(smoothed_, "END OF TABLES\r\n")) {
        Discard();
        return false;
    }
    // The lambda commits the work file over its target and reports errno when the rename fails.
    const auto place = [&](Output& out) {
        const std::string work = out.WorkPath();
        const std::string target = out.replacement->TargetPath();
        if (out.replacement->Commit()) return true;
        ShowFatalError(ctx_, "Cannot rename " + work, target, errno);
        return false;
    };
    if (withK_ && !place(kfactors_)) return false;
    const std::string change = change_.replacement->TargetPath();
    if (!place(change_)) return false;
    // With AddRTrips 'Y' class 1's pass read the planner's file of this very name
    // and the refinement replaces it with its changes, which the next run adds:
    // the loop of the refinement, said, for the next run's numbers differ.
    if (ctx_.params.AddRTrips == 'Y' && (ctx_.params.RefineClass <= 1 || ctx_.params.RefineClass > 10)) {
        AddReadingWarningOnce(ctx_, "AddRTrips = Y: the run read " + change +
                                        " and replaced it with the refinement's changes, which the next run adds");
    }
    if (smoothing_ && !place(smoothed_)) return false;
    // The interval's "AddATrips" is marked as existing, so a later refinement in this run blends
    // with it.
    ctx_.run.AddATripsExists[static_cast<std::size_t>(t_ > 0 ? t_ : 1)] = true;
    return true;
}

bool WriteODFactors(Context& ctx, int t, const std::vector<double>& values) {
    std::vector<std::vector<double>> lines;
    // Each value gets its own line.
    for (const double v : values) lines.push_back({v});
    return WriteODFactorLines(ctx, t, lines);
}

bool WriteODFactorLines(Context& ctx, int t, const std::vector<std::vector<double>>& lines) {
    std::string text;
    for (const auto& line : lines) {
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (i > 0) text += ' ';
            text += FormatDefaultReal(line[i]);
        }
        text += "\r\n";
    }
    return WriteODFactorText(ctx, t, text);
}

bool WriteODFactorText(Context& ctx, int t, const std::string& text) {
    const std::string path =
        ctx.files.Resolve(ReportsFolder(ctx), "ODFactors" + (t > 0 ? std::to_string(t) : std::string()) + ".txt");
    if (!WriteWholeFile(ctx.outputs, path, text)) {
        CannotWrite(ctx, path);
        return false;
    }
    return true;
}

}  // namespace kez
