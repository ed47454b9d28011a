// The refinement's output tables: "AddRTrips" (the change of every OD cell, in
// the project folder), "AddWTrips" (the smoothed change, reports folder, which
// becomes "AddATrips" when complete) and "ODFactors". Labelled tables take their
// labels from "NodeLabl.txt"; each table is written beside its target and
// replaces it when complete (FileReplacement), so that a stop never leaves a
// partial table behind.
#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/file_replacement.h"

namespace kez {

struct Context;
class NumberScanner;

// Read the N x N values of a smoothed-change table ("AddATrips"): its 2N + 2
// label lines are checked and passed, then take(o, d, value) for every cell.
// False after a fatal error naming the file (missing, short, not a table of N zones).
bool ReadSmoothedChange(Context& ctx, const std::string& path, int zones,
                        const std::function<void(int, int, double)>& take);

// The change tables of one refinement of departure interval t (0: a single period).
class RefinedTableWriter {
public:
    RefinedTableWriter(Context& ctx, int t);
    ~RefinedTableWriter();
    RefinedTableWriter(const RefinedTableWriter&) = delete;
    RefinedTableWriter& operator=(const RefinedTableWriter&) = delete;

    // Also write the K-factor table "KFactors" (reports folder); call before Start.
    void WithKFactors() { withK_ = true; }
    // Open the tables and write their labels; false after a fatal error.
    bool Start();
    // Row o: change[1..N] to "AddRTrips", the smoothed change to "AddWTrips".
    // False after a fatal error or a stop (the tables are then discarded).
    bool Row(int o, std::span<const double> change);
    // The same with the row's K factors[1..N].
    bool Row(int o, std::span<const double> change, std::span<const double> kfactors);
    // Row o of a table whose previous value, where no "AddATrips" of the
    // interval exists, is previous[1..N] instead of 0 (the blend q (1 - r) + a r).
    bool RowBlendedWith(int o, std::span<const double> change, std::span<const double> previous);
    // Close, rename into place, carry the smoothed change forward; false after a fatal error.
    bool Finish();

private:
    struct Output {
        std::FILE* file = nullptr;
        std::optional<FileReplacement> replacement;
        std::string buffer;
        const std::string& WorkPath() const { return replacement->WorkPath(); }
    };
    bool WriteRow(std::span<const double> change, const double* previous);
    // Open the table that replaces `target` when complete.
    bool Open(Output& out, const std::string& target, const std::string& header);
    bool Flush(Output& out);
    bool Close(Output& out, const std::string& tail);
    void Discard();

    Context& ctx_;
    int t_;
    int zones_ = 0;
    bool smoothing_ = false;   // RemainingPasses > 0: "AddWTrips" is written
    bool hasPrevious_ = false; // an "AddATrips" of the interval is read
    double r_ = 0.5;
    bool withK_ = false;
    Output change_, smoothed_, kfactors_;
    std::string previousPath_, previousText_;   // the previous smoothed change
    std::unique_ptr<NumberScanner> previous_;  // at its next value
};

// Rewrite "ODFactors" + t + ".txt" of the reports folder: one value a line in the long real form.
bool WriteODFactors(Context& ctx, int t, const std::vector<double>& values);
// The same with several values a line, separated by a blank.
bool WriteODFactorLines(Context& ctx, int t, const std::vector<std::vector<double>>& lines);
// Rewrite "ODFactors" + t + ".txt" of the reports folder with `text`.
bool WriteODFactorText(Context& ctx, int t, const std::string& text);

// The name of a refinement table: stem + class letter (RefineClass > 1, where
// `withClass`) + interval (t > 0) + ".txt".
std::string RefineTableName(const Context& ctx, const std::string& stem, int t, bool withClass);

}  // namespace kez
