// The period delay tables: the signal, some-way and all-way delay files of the
// report intervals side by side in one TAB-separated table each ("Signal.txt",
// "Someway.txt", "Allway.txt"), one block of columns per report interval, for a
// spreadsheet.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/network/network_text.h"
#include "model/project_paths.h"
#include "reports/period_totals.h"
#include "reports/queue_lengths.h"
#include "reports/report_files.h"
#include "reports/reports_services.h"

namespace kez {
namespace {

// Describes one period table. `stem` names both the per-interval input files (stem + interval +
// ".txt") and the output file, and `work` is the work file handed to Rewrite.
struct DelayTable {
    const char* stem;
    const char* work;
    const char* heading;              // the block's column headings (labels on)
    bool group;                       // a lane group column (labels on)
    // The count of entries here is also the count of numbers read from each data line.
    std::vector<int> decimals;        // of the value columns
    // These are the cell counts of one interval's block. For Signal with labels that is Node,
    // Group, Link, Link Name plus 5 values = 9; without labels it is Node, Link plus 5 = 7.
    int widthLabelled, widthPlain;    // cells of a block
};

const DelayTable kTables[] = {
    {"Signal", "WorkSignal.txt", "Node\tGroup\tLink\tLink Name\tDelay\tGreen\tFlow Ratio\tS\tVC Ratio", true,
     {1, 3, 4, 1, 4}, 9, 7},
    {"Someway", "WorkSomeway.txt", "Node\tLink\tLink Name\tDelay\tC Mj L\tC Mn R\tC Mn T\tC Mn L", false,
     {1, 1, 1, 1, 1}, 8, 7},
    {"Allway", "WorkAllway.txt", "Node\tLink\tLink Name\tDelay\tService", false, {2, 5}, 5, 4},
};

// A value in fixed notation with `decimals` decimals, at most 11 significant digits
// and no leading blanks.
std::string Cell(double x, int decimals) {
    char buffer[64];
    // Zero and non-finite values keep the requested decimals.
    if (x != 0 && std::isfinite(x)) {
        std::snprintf(buffer, sizeof buffer, "%.10e", x);
        // Rounding to 11 significant digits before counting integer digits lets a value that
        // rounds up, such as 99999.99999999, count as 6 digits.
        x = std::strtod(buffer, nullptr);
        const int digits = static_cast<int>(std::floor(std::log10(std::fabs(x)))) + 1;
        // Example: 12345678.9 with 4 decimals has 8 integer digits, and 8 + 4 > 11, so it is
        // written with 3 decimals.
        if (digits + decimals > 11) decimals = std::max(0, 11 - digits);
    }
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, x);
    return buffer;
}

// The next integer of a line from `pos` (blanks before it passed over).
std::int64_t NextInteger(const std::string& line, std::size_t& pos, const std::string& path) {
    while (pos < line.size() && (line[pos] == ' ' || line[pos] == '\t')) ++pos;
    const std::size_t start = pos;
    while (pos < line.size() && line[pos] != ' ' && line[pos] != '\t') ++pos;
    return IntegerOf(std::string_view(line).substr(start, pos - start), path);
}

// Returns up to n characters from `pos`, or an empty string past the end. `pos` is clamped to the
// line's length.
std::string Take(const std::string& line, std::size_t& pos, std::size_t n) {
    const std::string s = pos < line.size() ? line.substr(pos, n) : std::string();
    pos = std::min(line.size(), pos + n);
    return s;
}

// The block's cells of one data line, TAB-separated.
std::string Block(const DelayTable& t, const std::string& line, bool labels, const std::string& path) {
    // Data lines are read by position: node integer, then (with labels and a group column) one
    // separator character and a 4-character group, then the link integer, then (with labels) one
    // character and a 30-character name trimmed on the right.
    std::size_t pos = 0;
    std::string cells = std::to_string(NextInteger(line, pos, path));
    if (labels && t.group) {
        Take(line, pos, 1);
        cells += "\t" + Fit(Take(line, pos, 4), 4);
    }
    cells += "\t" + std::to_string(NextInteger(line, pos, path));
    if (labels) {
        Take(line, pos, 1);
        cells += "\t" + std::string(TrimRight(Take(line, pos, 30)));
    }
    // Whatever follows the fixed columns holds the value columns, one per entry of `decimals`.
    const std::vector<double> v = NumbersOf(pos < line.size() ? std::string_view(line).substr(pos) : std::string_view(),
                                            t.decimals.size(), path);
    for (std::size_t i = 0; i < v.size(); ++i) cells += "\t" + Cell(v[i], t.decimals[i]);
    return cells;
}

void WriteTable(Context& ctx, const DelayTable& t) {
    const ParameterStore& p = ctx.params;
    const bool labels = p.LabelFiles == 'Y';
    const int b = p.ReportIntervalBegin, e = LastReportInterval(p);
    // With labels on, the first four lines of every interval file are headings. Without labels,
    // the files have no heading lines.
    const std::size_t headings = labels ? 4 : 0;
    const int width = labels ? t.widthLabelled : t.widthPlain;
    // f1 fills a missing row of the first block. f2 fills one of a later block and includes the
    // separating TAB. f3 pads the interval heading line to the labelled block width; it is used
    // only when heading lines exist.
    const std::string f1(static_cast<std::size_t>(width - 1), '\t');
    const std::string f2(static_cast<std::size_t>(width), '\t');
    const std::string f3(static_cast<std::size_t>(t.widthLabelled - 1), '\t');

    std::vector<std::vector<std::string>> inputs;
    std::vector<std::string> names;
    std::size_t m = 0;
    for (int i = b; i <= e; ++i) {
        names.push_back(ReportsPath(ctx, t.stem + std::to_string(i) + ".txt"));
        std::vector<std::string> lines = ReadReportLines(ctx, names.back());
        // A labelled file shorter than its four heading lines stops the table.
        if (lines.size() < headings) throw FileError(names.back(), "Unexpected end of " + names.back());
        // Blank lines carry no intersection.
        std::vector<std::string> kept(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(headings));
        for (std::size_t n = headings; n < lines.size(); ++n) {
            if (!Tokens(lines[n]).empty()) kept.push_back(std::move(lines[n]));
        }
        // m is the row count of the longest interval file. Shorter files are padded to it so every
        // row keeps its columns aligned.
        m = std::max(m, kept.size());
        inputs.push_back(std::move(kept));
    }

    std::vector<std::string> table;  // the table built so far
    // The table grows one block at a time: row n of each later interval is appended to row n after
    // a TAB.
    for (int i = b; i <= e; ++i) {
        const std::vector<std::string>& in = inputs[static_cast<std::size_t>(i - b)];
        const std::string& path = names[static_cast<std::size_t>(i - b)];
        const bool first = i == b, last = i == e;
        std::vector<std::string> out;
        for (std::size_t n = 0; n < headings; ++n) {
            std::string T = first ? std::string() : table[n];
            std::string W = in[n];
            // Heading row 2 is replaced by the table's own column headings, repeated once per
            // interval and TAB-joined.
            if (n == 2) W = std::string(t.heading) + (last ? "" : "\t");
            // Heading rows 0 and 3 come from the first interval's file only. Row 1 is also taken
            // from the first file and then extended with each interval's number and clock label.
            if (first || n == 2) T += W;
            if (n == 1) T += std::to_string(i) + "\t" + IntervalClockLabel(ctx, i - b) + (last ? "" : f3);
            out.push_back(std::move(T));
        }
        for (std::size_t n = headings; n < in.size(); ++n) {
            out.push_back((first ? std::string() : table[n] + "\t") + Block(t, in[n], labels, path));
        }
        // An interval file with fewer rows than m gets empty cells, so later blocks stay in their
        // columns.
        for (std::size_t n = in.size(); n < m; ++n) out.push_back(first ? f1 : table[n] + f2);
        table = std::move(out);
    }

    const std::string period = ctx.files.Resolve(ReportsPath(ctx, std::string(t.stem) + ".txt"));
    // The lines are written through a Rewrite with the work file, and they take effect only with
    // Commit.
    Rewrite out(ctx, period, ReportsPath(ctx, t.work));
    for (const std::string& line : table) out.Line(line);
    out.Commit();
}

}  // namespace

void WriteDelayTables(Context& ctx) {
    GuardStep(ctx, [&] {
        // Writes the three tables in the order of kTables. An exception from any of them ends the
        // step inside GuardStep.
        for (const DelayTable& t : kTables) WriteTable(ctx, t);
    });
}

}  // namespace kez
