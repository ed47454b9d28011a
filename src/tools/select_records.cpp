// Select-link and ground-count records, and the select-link matrix, as labelled text.
#include "tools/select_records.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"
#include "platform/file_replacement.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

// The caption of every message box a select conversion shows.
constexpr const char* kCaption = "File Convert";
constexpr const char* kIncompatible = "Incompatible files.";
// A zone label is the 30 characters after the node kind. A link label is the first 30 characters
// of its line in "linklabl.txt".
constexpr std::size_t kLabelLength = 30;
constexpr std::size_t kKindLength = 2;  // the node kind in front of each line of "nodelabl.txt"
constexpr int kMaxZoneLabels = 6000;
constexpr std::int64_t kMaxLink = 100000;
// The link number that ends the select list at the head of the records file.
constexpr std::int64_t kListEnd = 32001000;
constexpr int kMaxListLines = 99999;
constexpr std::size_t kMaxMatrixLinks = 50000;  // SelMatrixL: 2n values of a row at most 100000

// A failure: its message is shown and the conversion ends.
struct Failure {
    std::string message;
};

// Every check below ends the conversion this way. ConvertSelectRecords catches the Failure and
// shows its message.
[[noreturn]] void Fail(std::string message) { throw Failure{std::move(message)}; }

// The blank-delimited items of a line as numbers; false when one is not a number.
bool Numbers(const std::string& line, std::vector<double>& values) {
    values.clear();
    TextReader r = TextReader::FromString(line);
    for (;;) {
        double v = 0;
        const TextReader::Status s = r.ReadReal(v);
        if (s == TextReader::Status::Ok) {
            values.push_back(v);
            continue;
        }
        return s == TextReader::Status::End;
    }
}

bool IsWhole(double v) { return IsWholeInteger(v); }

// Right-aligns the value in `width` characters, with decimals clamped to 0..15. For example,
// Fixed(3.14159, 12, 2) gives eight blanks then "3.14".
std::string Fixed(double value, int width, int decimals) {
    char buf[400];
    std::snprintf(buf, sizeof buf, "%*.*f", width, std::clamp(decimals, 0, 15), value);
    return buf;
}

// Runs one conversion in steps that share their state through the members: labels, then the source
// name, then the select list, then one output.
class SelectConversionRun {
public:
    SelectConversionRun(Context& ctx, const SelectConversion& c) : ctx_(ctx), c_(c) {}

    // Labels come first, because every later step looks links and zones up in them.
    // SplitSourceName must precede ReadSelectList, since it sets the folder, base, extension and
    // interval text that the list's name is built from.
    void Run() {
        ReadZoneLabels();
        ReadLinkLabels();
        SplitSourceName();
        ReadSelectList();
        if (matrix_) {
            if (c_.AddSelMatrix) WriteAddSelMatrix();
            else WriteSelMatrixL();
        } else {
            WriteRecords();
        }
    }

private:
    // The labels of the reports folder.
    void ReadZoneLabels() {
        // Zone labels are numbered by line: line n of "nodelabl.txt" labels zone n.
        std::ifstream f(ctx_.files.Resolve(ReportsFolder(ctx_), "nodelabl.txt"), std::ios::binary);
        if (!f) Fail("Cannot find NodeLabl.txt.");
        std::string line;
        while (ReadLine(f, line)) {
            // The 6001st line fails the conversion.
            if (static_cast<int>(zones_.size()) == kMaxZoneLabels) Fail(kIncompatible);
            // A line of two characters or fewer keeps an empty label so the later zones keep their
            // numbers.
            zones_.push_back(line.size() > kKindLength ? line.substr(kKindLength, kLabelLength) : std::string());
        }
        if (f.bad()) Fail("Cannot read NodeLabl.txt.");
    }

    void ReadLinkLabels() {
        std::ifstream f(ctx_.files.Resolve(ReportsFolder(ctx_), "linklabl.txt"), std::ios::binary);
        if (!f) Fail("Cannot find LinkLabl.txt.");
        std::string line;
        std::vector<double> v;
        while (ReadLine(f, line)) {
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            // Each link line holds a 30-character label, then the link number. A line of 30
            // characters or fewer, or one with no whole number after the label, fails.
            if (line.size() <= kLabelLength || !Numbers(line.substr(kLabelLength), v) || v.empty() || !IsWhole(v[0]))
                Fail("Cannot read LinkLabl.txt.");
            const double link = v[0];
            if (link < 1 || link > kMaxLink) Fail(kIncompatible);
            // A link listed twice keeps its later label.
            links_[static_cast<std::int64_t>(link)] = line.substr(0, kLabelLength);
        }
        if (f.bad()) Fail("Cannot read LinkLabl.txt.");
    }

    // "…SelMatrix.txt" is a matrix conversion over the select list of "Select"; else "Select" or "Ground".
    void SplitSourceName() {
        const std::string& s = c_.source;
        if (s.size() < 10) Fail("Cannot find " + s);
        extension_ = s.substr(s.size() - 4);
        if (s.size() >= 13 && s.compare(s.size() - 13, 9, "SelMatrix") == 0) {
            matrix_ = true;
            base_ = "Select";
            folder_ = s.substr(0, s.size() - 13);
        } else {
            base_ = s.substr(s.size() - 10, 6);
            folder_ = s.substr(0, s.size() - 10);
        }
        // A negative interval counts as 0. Interval 3 gives the text "3", so the list is read from
        // "Select3.txt".
        k_ = std::max(c_.interval, 0);
        kText_ = k_ > 0 ? std::to_string(k_) : std::string();
    }

    // Reads whole link numbers, one per line, up to the 32001000 line. records_ stays open after
    // it, so WriteRecords reads the records that follow.
    void ReadSelectList() {
        const std::string name = base_ + kText_ + extension_;
        const std::string path = ctx_.files.Resolve(folder_, name);
        if (!ctx_.files.Exists(path)) Fail("Cannot find " + name);
        records_.open(path, std::ios::binary);
        if (!records_) Fail(k_ > 0 ? "Problems accessing" + name : "Cannot find " + base_ + extension_);
        std::string line;
        std::vector<double> v;
        for (int lines = 0;; ++lines) {
            // The check comes before each read, so a list needs its end marker within 99999 lines.
            if (lines == kMaxListLines) Fail("Too many selected links.");
            // A file that ends before the marker fails here too, as does a line with anything
            // other than one whole number.
            if (!ReadLine(records_, line) || !Numbers(line, v) || v.size() != 1 || !IsWhole(v[0]))
                Fail("Cannot read " + base_ + extension_);
            const auto link = static_cast<std::int64_t>(v[0]);
            if (link == kListEnd) break;
            if (link < 1 || link > kMaxLink) Fail(kIncompatible);
            select_.push_back(link);
        }
    }

    const std::string& LinkLabel(std::int64_t link) const {
        const auto it = links_.find(link);
        // A link with no label in "linklabl.txt" makes the files incompatible.
        if (it == links_.end()) Fail(kIncompatible);
        return it->second;
    }

    const std::string& ZoneLabel(double zone) const {
        // Zones are 1-based and truncated, so 2.7 takes zone 2's label. Zero, negative and
        // too-large zones fail.
        if (zone < 1 || zone > static_cast<double>(zones_.size())) Fail(kIncompatible);
        return zones_[static_cast<std::size_t>(zone) - 1];
    }

    // Output of the reports folder (or the source's, for the period records),
    // written beside its target until Finish gives it the target's name: a
    // conversion that fails leaves the target as it was.
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    using Output = std::unique_ptr<std::FILE, Closer>;

    // Each conversion creates one output; emplacing replaces any FileReplacement held before.
    Output Create(const std::string& folder, const std::string& name, const std::string& failure) {
        output_.emplace(ctx_.outputs, ctx_.files.Resolve(folder, name));
        Output out(output_->OpenWork());
        if (!out) Fail(failure);
        return out;
    }

    void Finish(Output& out, const std::string& failure) {
        // release() hands the handle to fclose so the unique_ptr does not close it a second time.
        // The target gets its name only once the close succeeds and Commit succeeds.
        const bool closed = std::fclose(out.release()) == 0;
        if (!closed || !output_->Commit()) Fail(failure);
    }

    void Put(Output& out, const std::string& text, const std::string& failure) {
        // Every line ends in CR LF, whatever the platform.
        const bool ok = std::fwrite(text.data(), 1, text.size(), out.get()) == text.size() &&
                        std::fwrite("\r\n", 1, 2, out.get()) == 2;
        if (!ok) Fail(failure);
    }

    // Period records go to "SelectL.txt" or "GroundL.txt" beside the source. Interval 3 goes to
    // "SelectL3.txt" in the reports folder. Each record is link, direction, from zone, to zone, a
    // fifth field, trips, and optionally three more, whose last two are the interval and class.
    void WriteRecords() {
        const std::string outName = base_ + "L" + kText_ + ".txt";
        Output out = k_ > 0 ? Create(ReportsFolder(ctx_), outName, "Cannot open " + outName)
                            : Create(folder_, outName, "Cannot open " + outName + ".");
        const std::string writeFailure = "Cannot write to " + base_ + "L.txt.";
        std::int64_t prevLink = 0;
        int prevDirection = -1;
        double prevOrigin = 0;
        std::string line;
        std::vector<double> v;
        while (ReadLine(records_, line)) {
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            if (!Numbers(line, v) || (v.size() != 6 && v.size() != 9)) Fail("Cannot read " + base_ + extension_);
            const double trips = v[5];
            // Records below the minimum are dropped before their link and zones are looked up, so
            // their labels are never checked.
            if (trips < c_.options.minimum) continue;
            const auto link = TruncateToInteger(v[0]);
            // Any nonzero direction is B to A.
            const int direction = v[1] != 0 ? 1 : 0;
            const std::string& label = LinkLabel(link);
            const std::string& from = ZoneLabel(v[2]);
            const std::string& to = ZoneLabel(v[3]);
            // A new heading starts at each change of link or direction. Resetting the origin to 0,
            // which no zone has, makes the first origin under it always print.
            if (link != prevLink || direction != prevDirection) {
                std::string heading = label + (direction != 0 ? "  B ==> A" : "  A ==> B");
                // Interval and class join the heading only in nine-field records and only when
                // positive.
                if (v.size() == 9 && v[7] > 0) heading += "  Interval: " + std::to_string(TruncateToInteger(v[7]));
                if (v.size() == 9 && v[8] > 0) heading += "  Class: " + std::to_string(TruncateToInteger(v[8]));
                Put(out, heading, writeFailure);
                prevLink = link;
                prevDirection = direction;
                prevOrigin = 0;
            }
            if (v[2] != prevOrigin) {
                Put(out, "     " + from, writeFailure);
                prevOrigin = v[2];
            }
            std::string padded = to;
            // Padding to 30 characters lines the trips column up under every origin.
            padded.resize(std::max(padded.size(), kLabelLength), ' ');
            Put(out, "          " + padded + Fixed(trips, 12, c_.options.decimals), writeFailure);
        }
        if (records_.bad()) Fail("Cannot read " + base_ + extension_);
        Finish(out, writeFailure);
    }

    // The matrix is read from the reports folder, whatever folder the source named, as
    // "SelMatrix3.txt" for interval 3.
    std::ifstream OpenMatrix() {
        const std::string name = "SelMatrix" + kText_ + ".txt";
        const std::string path = ctx_.files.Resolve(ReportsFolder(ctx_), name);
        if (!ctx_.files.Exists(path)) Fail(k_ > 0 ? "Cannot find " + name : "Cannot find SelMatrix.txt.");
        std::ifstream f(path, std::ios::binary);
        if (!f) Fail(k_ > 0 ? "Cannot find " + name + ", SelectLN.txt created." : "Cannot find SelMatrix.txt.");
        return f;
    }

    // One line of the matrix: four integers and the value.
    bool MatrixLine(std::ifstream& f, std::vector<double>& v, double& value) {
        std::string line;
        while (ReadLine(f, line)) {
            if (line.find_first_not_of(" \t") == std::string::npos) continue;
            // The run writes the pair in columns of 6, 2, 6 and 2: a link of six digits
            // runs into the direction before it and is parted by the columns.
            if ((!Numbers(line, v) || v.size() != 5) &&
                (line.size() < 16 || !Numbers(line.substr(0, 6) + ' ' + line.substr(6, 2) + ' ' + line.substr(8, 6) + ' ' +
                                                  line.substr(14, 2) + ' ' + line.substr(16),
                                              v) ||
                 v.size() != 5)) {
                Fail("Cannot read SelMatrix.txt.");
            }
            value = v[4];
            return true;
        }
        if (f.bad()) Fail("Cannot read SelMatrix.txt.");
        return false;
    }

    std::string OutputFailure(const char* stem) const {
        return k_ > 0 ? std::string("Cannot open ") + stem + kText_ + ".txt. " : std::string("Cannot open ") + stem + ".txt.";
    }

    // Every select link's label is checked before the output is created, so a missing label leaves
    // no work file. Lines are summed into cells by the positions of their two links, whatever the
    // directions. For example, with select links 7 and 9, lines (7,…,9,…,1.5) and (7,…,9,…,2.0)
    // make cell (1,2) 3.5.
    void WriteAddSelMatrix() {
        records_.close();
        for (const std::int64_t link : select_) LinkLabel(link);  // every select link needs its label
        std::ifstream matrix = OpenMatrix();
        Output out = Create(ReportsFolder(ctx_), "AddSelMatrix" + kText_ + ".txt", OutputFailure("AddSelMatrix"));
        const std::size_t n = select_.size();
        std::unordered_map<std::int64_t, std::size_t> position;  // link -> 1..n; other links fall on 0
        // emplace keeps the first position of a link listed twice.
        for (std::size_t i = 0; i < n; ++i) position.emplace(select_[i], i + 1);
        auto positionOf = [&](double link) -> std::size_t {
            const auto it = position.find(TruncateToInteger(link));
            return it == position.end() ? 0 : it->second;
        };
        // The sums held sparsely, by row and column.
        std::map<std::pair<std::size_t, std::size_t>, double> sums;
        std::vector<double> v;
        double value = 0;
        while (MatrixLine(matrix, v, value)) {
            const std::size_t r = positionOf(v[0]);
            const std::size_t c = positionOf(v[2]);
            if (r != 0 && c != 0) sums[{r, c}] += value;
        }
        std::vector<bool> rowUsed(n + 1, false), columnUsed(n + 1, false);
        for (auto& [cell, sum] : sums) {
            // The minimum applies to each cell's sum, not to the single lines.
            if (sum < c_.options.minimum) sum = 0;
            if (sum > 0) rowUsed[cell.first] = columnUsed[cell.second] = true;
        }
        const std::string failure = "Cannot write AddSelMatrix.txt.";
        std::vector<std::size_t> rows, columns;
        for (std::size_t r = 1; r <= n; ++r) {
            // With NoZeros, a row or column without a positive cell is left out of both the labels
            // and the table.
            if (rowUsed[r] || !c_.options.NoZeros) rows.push_back(r);
            if (columnUsed[r] || !c_.options.NoZeros) columns.push_back(r);
        }
        for (const std::size_t r : rows) Put(out, LinkLabel(select_[r - 1]), failure);
        Put(out, "END OF ROWS", failure);
        for (const std::size_t c : columns) Put(out, LinkLabel(select_[c - 1]), failure);
        Put(out, "END OF COLUMNS", failure);
        for (const std::size_t r : rows) {
            std::string line;
            for (const std::size_t c : columns) {
                const auto it = sums.find({r, c});
                line += ' ';
                line += Fixed(it == sums.end() ? 0.0 : it->second, 12, c_.options.decimals);
            }
            Put(out, line, failure);
        }
        Put(out, "END OF TABLES", failure);
        Finish(out, failure);
    }

    // Index m runs over 2n link directions. The matrix lines are read in order as the upper
    // triangle: row i takes the values for j = i+1..2n. So n = 2 needs 3+2+1 = 6 lines, and the
    // link numbers on them are not compared.
    void WriteSelMatrixL() {
        records_.close();
        const std::size_t n = select_.size();
        // Above 50000 select links the conversion fails before reading the matrix.
        if (n > kMaxMatrixLinks) Fail(kIncompatible);
        for (const std::int64_t link : select_) LinkLabel(link);
        std::ifstream matrix = OpenMatrix();
        Output out = Create(ReportsFolder(ctx_), "SelMatrixL" + kText_ + ".txt", OutputFailure("SelMatrixL"));
        const std::string failure = "Cannot write to SelMatrixL.txt.";
        // Index m: select link m A to B for m <= n, select link m - n B to A above.
        auto name = [&](std::size_t m) {
            return LinkLabel(select_[(m <= n ? m : m - n) - 1]) + (m <= n ? " A ==> B" : " B ==> A");
        };
        std::vector<double> row(2 * n + 1, 0.0), v;
        for (std::size_t i = 1; i + 1 <= 2 * n; ++i) {
            bool positive = false;
            for (std::size_t j = i + 1; j <= 2 * n; ++j) {
                if (!MatrixLine(matrix, v, row[j])) Fail("Cannot read SelMatrix.txt.");
                positive = positive || row[j] > 0;
            }
            // Under NoZeros a row with no positive value is still read, but nothing of it is
            // written.
            if (!positive && c_.options.NoZeros) continue;
            Put(out, name(i), failure);
            for (std::size_t j = i + 1; j <= 2 * n; ++j) {
                // Negative values are never written; zeros are written only without NoZeros.
                if (row[j] > 0 || (row[j] == 0 && !c_.options.NoZeros))
                    Put(out, "     " + name(j) + Fixed(row[j], 12, c_.options.decimals), failure);
            }
        }
        Finish(out, failure);
    }

    // A line without its end (CR LF or LF).
    static bool ReadLine(std::istream& f, std::string& line) {
        if (!std::getline(f, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    }

    Context& ctx_;
    // Held by reference; ConvertSelectRecords keeps the conversion alive for the whole run.
    const SelectConversion& c_;
    std::vector<std::string> zones_;
    std::unordered_map<std::int64_t, std::string> links_;
    std::vector<std::int64_t> select_;
    // Opened by ReadSelectList, and read on by WriteRecords past the list's end marker.
    std::ifstream records_;
    std::optional<FileReplacement> output_;
    bool matrix_ = false;
    std::string base_, folder_, extension_, kText_;
    int k_ = 0;
};

}  // namespace

// Only Failure and bad_alloc are caught and shown; any other exception reaches the caller.
bool ConvertSelectRecords(Context& ctx, const SelectConversion& conversion) {
    try {
        SelectConversionRun run(ctx, conversion);
        run.Run();
        return true;
    } catch (const Failure& f) {
        ShowMessageBox(ctx, f.message, kCaption);
        return false;
    } catch (const std::bad_alloc&) {
        ShowMessageBox(ctx, LoadMessage(ctx, 354), kCaption);  // "Insufficient memory to proceed!"
        return false;
    }
}

}  // namespace kez
