// Conversion of the user's count and split tables into the work files of the
// temporary folder, the split rewrite of the count files, and the split list.
#include "refine/inputs/count_files.h"

#include <charconv>
#include <map>
#include <unordered_map>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"
#include "refine/inputs/refine_files.h"
#include "refine/refine_state.h"

namespace kez {
namespace {

constexpr int kLastCountInterval = 255;

std::string CountFileName(bool counts, int interval) {
    return std::string(counts ? "GrdCount" : "GrdSplits") + std::to_string(interval) + ".tmp";
}

// Removes the converted files of the user's counts (intervals 2 on: "GrdCount1.tmp"
// holds the network's own) or of the splits (all). The temporary folder is listed
// once for all the names instead of being looked at for each.
void RemoveConverted(Context& ctx, bool counts) {
    const std::string temp = NormaliseFolder(TempFolder(ctx));
    const auto names = ctx.files.NamesIn(temp);
    for (int k = counts ? 2 : 1; k <= kLastCountInterval; ++k) {
        const auto found = names.find(LowerAscii(CountFileName(counts, k)));
        if (found == names.end()) continue;
        const std::string path = temp + found->second;
        if (ctx.files.Exists(path)) ctx.outputs.Remove(path);
    }
}

void AppendCountLine(std::string& out, int link, int direction, double value) {
    out += std::to_string(link);
    out += direction == 0 ? " 0 " : " 1 ";
    out += FormatDefaultReal(value);
    out += "\r\n";
}

// The network's own part of "GrdCount1.tmp": the file as it is, unless it still
// holds exactly what a conversion or split rewrite of this program last left.
std::string NetworkCountPart(Context& ctx, const std::string& path) {
    std::string now;
    if (!ReadWholeFile(ctx.files, path, now)) now.clear();
    RefineState& r = *ctx.refine;
    if (!(r.CountsRemembered && now == r.LastWrittenCounts)) r.NetworkCounts = now;
    r.CountsRemembered = true;
    return r.NetworkCounts;
}

void RememberCounts(Context& ctx, const std::string& written) {
    ctx.refine->LastWrittenCounts = written;
    ctx.refine->CountsRemembered = true;
}

// Columns of the count tables: the direction and the interval of each.
struct CountColumn {
    int direction = 0;
    int interval = 1;
};

class CountTableSink : public LabelledTableSink {
public:
    // `shares`: the table holds the A-to-B shares of two-way counts ("AddSplits.txt").
    CountTableSink(const std::unordered_map<std::string, int>& links, int intervals, bool shares)
        : links_(links), intervals_(intervals), shares_(shares) {}

    std::optional<int> MatchRow(std::string_view label) override {
        const auto it = links_.find(TrimLabel(label));
        if (it == links_.end()) return std::nullopt;
        return it->second;
    }
    std::optional<int> MatchColumn(std::string_view label) override {
        CountColumn c;
        if (label.substr(0, 5) == "A==>B") {
            c.direction = 0;
        } else if (label.substr(0, 5) == "B==>A") {
            c.direction = 1;
        } else {
            return std::nullopt;
        }
        // Characters 6 to 11 name the interval; anything that is no integer means 1.
        std::string_view rest = label.size() > 5 ? label.substr(5, 6) : std::string_view();
        while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
        while (!rest.empty() && rest.back() == ' ') rest.remove_suffix(1);
        if (!rest.empty()) {
            int n = 0;
            const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
            if (ec == std::errc() && end == rest.data() + rest.size()) c.interval = n;
        }
        // An interval below 1 names no file that anything reads.
        if (c.interval < 1) return std::nullopt;
        columns_.push_back(c);
        return static_cast<int>(columns_.size()) - 1;
    }
    void BeginTable(int) override { ctx_table_ = true; }
    std::string Refusal(double value) const override {
        return shares_ ? ShareRefusal(value) : AmountRefusal(value);
    }
    void Value(int link, int column, double value) override {
        const CountColumn& c = columns_[static_cast<std::size_t>(column)];
        if (c.interval > intervals_) return;
        AppendCountLine(byInterval_[c.interval], link, c.direction, value);
    }

    std::map<int, std::string>& Pending() { return byInterval_; }
    bool TableSeen() const { return ctx_table_; }

private:
    const std::unordered_map<std::string, int>& links_;
    int intervals_;
    bool shares_;
    std::vector<CountColumn> columns_;
    std::map<int, std::string> byInterval_;
    bool ctx_table_ = false;
};

}  // namespace

void ConvertCountFile(Context& ctx, bool counts) {
    const std::string temp = TempFolder(ctx);
    // Every converted file is rebuilt; interval 1 of the counts starts from the network's own counts.
    RemoveConverted(ctx, counts);
    std::map<int, std::string> files;
    const std::string countOne = ctx.files.Resolve(temp, CountFileName(true, 1));
    if (counts) files[1] = NetworkCountPart(ctx, countOne);

    const std::string name = counts ? "AddCount.txt" : "AddSplits.txt";
    const std::string source = ProjectFilePath(ctx, name);
    TextReader in;
    if (!ctx.files.Exists(source) || !in.Open(ctx.files.Resolve(source))) {
        // The message names the counts; the detail names the file that is missing.
        ShowFatalError(ctx, LoadMessage(ctx, 610), ctx.files.Resolve(source), 0);
        return;
    }
    // Link labels: the lowest link of each label.
    std::unordered_map<std::string, int> links;
    GuardStep(ctx, [&] {
        ReadNumberedLabels(ctx.files, ReportsPath(ctx, "LinkLabl.txt"), [&](std::string_view label, std::int64_t link) {
            const std::string key = TrimLabel(label);
            const auto it = links.find(key);
            if (it == links.end() || link < it->second) links[key] = static_cast<int>(link);
        });
    });
    if (ctx.Stopped()) return;

    LabelledTableGrammar grammar;
    grammar.messages = {609, 611, 612, 613, 614, 615, 616};
    grammar.maxRows = 6000;
    grammar.maxColumns = 506;
    CountTableSink sink(links, ctx.run.IntervalCount, !counts);
    // Values go out one table at a time.
    const bool ok = ReadLabelledTables(ctx, in, grammar, sink);
    in.Close();
    for (auto& [interval, text] : sink.Pending()) files[interval] += text;
    if (!ok) return;
    for (const auto& [interval, text] : files) {
        const std::string path = ctx.files.Resolve(temp, CountFileName(counts, interval));
        if (!WriteWholeFile(ctx.outputs, path, text)) {
            CannotWrite(ctx, path);
            return;
        }
        if (counts && interval == 1) RememberCounts(ctx, text);
    }
}

namespace {

struct SplitLink {
    bool split = false, counted = false;
    double share = 0, ab = 0, ba = 0;
};

// Lines of a count or split file: link, direction, value; false at a malformed line.
template <class Take>
bool ForEachCountLine(const std::string& text, const std::string& name, Take take) {
    TextReader in = TextReader::FromString(text, name);
    for (;;) {
        std::int64_t link = 0, direction = 0;
        double value = 0;
        const TextReader::Status s = in.ReadInteger(link);
        if (s == TextReader::Status::End) return true;
        if (s != TextReader::Status::Ok || in.ReadInteger(direction) != TextReader::Status::Ok ||
            in.ReadReal(value) != TextReader::Status::Ok) {
            return false;
        }
        take(link, static_cast<int>(direction), value);
        in.ReadLn();
    }
}

}  // namespace

void ApplyCountSplits(Context& ctx) {
    const std::string temp = TempFolder(ctx);
    const int last = ctx.run.DynamicRun ? ctx.params.ReportIntervalEnd : 1;
    const int links = std::max(ctx.model.network.LinkCount, 0);
    for (int n = 1; n <= last; ++n) {
        const std::string splitPath = ctx.files.Resolve(temp, CountFileName(false, n));
        const std::string countPath = ctx.files.Resolve(temp, CountFileName(true, n));
        if (!ctx.files.Exists(splitPath) || !ctx.files.Exists(countPath)) continue;
        std::vector<SplitLink> data(static_cast<std::size_t>(links) + 1);
        std::string splits, count;
        if (!ReadWholeFile(ctx.files, splitPath, splits)) return ProblemReading(ctx, splitPath);
        if (!ReadWholeFile(ctx.files, countPath, count)) return ProblemReading(ctx, countPath);
        const auto inRange = [&](std::int64_t link) { return link >= 1 && link <= links; };
        const bool splitsOk = ForEachCountLine(splits, splitPath, [&](std::int64_t link, int, double share) {
            if (!inRange(link)) return;
            data[static_cast<std::size_t>(link)].split = true;
            data[static_cast<std::size_t>(link)].share = share;
        });
        if (!splitsOk) return ProblemReading(ctx, splitPath);
        const bool countsOk = ForEachCountLine(count, countPath, [&](std::int64_t link, int direction, double value) {
            if (!inRange(link)) return;
            SplitLink& s = data[static_cast<std::size_t>(link)];
            s.counted = true;
            (direction == 0 ? s.ab : s.ba) = value;
        });
        if (!countsOk) return ProblemReading(ctx, countPath);
        std::string out;
        for (int link = 1; link <= links; ++link) {
            SplitLink& s = data[static_cast<std::size_t>(link)];
            if (!s.counted) continue;
            if (s.split) {
                const double total = s.ab + s.ba;
                s.ab = total * s.share;
                s.ba = total * (1 - s.share);
            }
            if (s.ab > 0) AppendCountLine(out, link, 0, s.ab);
            if (s.ba > 0) AppendCountLine(out, link, 1, s.ba);
        }
        if (!WriteWholeFile(ctx.outputs, countPath, out)) return CannotWrite(ctx, countPath);
        if (n == 1) {
            // The network's part is still what the conversion found; the file now
            // holds the split counts.
            if (ctx.refine->CountsRemembered && count == ctx.refine->LastWrittenCounts) RememberCounts(ctx, out);
        }
    }
}

void ReadSplitLinks(Context& ctx, std::vector<bool>& Flags, int Interval) {
    for (std::size_t l = 1; l < Flags.size(); ++l) Flags[l] = false;
    const std::string path = ctx.files.Resolve(TempFolder(ctx), CountFileName(false, Interval));
    if (!ctx.files.Exists(path)) return;
    std::string text;
    if (!ReadWholeFile(ctx.files, path, text)) return ProblemReading(ctx, path);
    TextReader in = TextReader::FromString(std::move(text), path);
    for (;;) {
        std::int64_t link = 0;
        const TextReader::Status s = in.ReadInteger(link);
        if (s == TextReader::Status::End) return;
        if (s != TextReader::Status::Ok) return ProblemReading(ctx, path);
        if (link >= 1 && link < static_cast<std::int64_t>(Flags.size())) Flags[static_cast<std::size_t>(link)] = true;
        in.ReadLn();
    }
}

void ConvertUserCountFiles(Context& ctx) {
    const std::string temp = TempFolder(ctx);
    if (ctx.params.AddCounts == 'Y') {
        ConvertCountFile(ctx, true);
    } else {
        RemoveConverted(ctx, true);
        // Counts an earlier conversion added to the network's go again.
        const std::string one = ctx.files.Resolve(temp, CountFileName(true, 1));
        std::string now;
        if (ctx.refine->CountsRemembered && ReadWholeFile(ctx.files, one, now) && now == ctx.refine->LastWrittenCounts &&
            now != ctx.refine->NetworkCounts) {
            if (!WriteWholeFile(ctx.outputs, one, ctx.refine->NetworkCounts)) return CannotWrite(ctx, one);
            RememberCounts(ctx, ctx.refine->NetworkCounts);
        }
    }
    if (ctx.Stopped()) return;
    const bool lastInterval = !ctx.run.DynamicRun || ctx.run.CurrentInterval >= ctx.params.ReportIntervalEnd;
    if (ctx.params.AddSplits == 'Y') {
        if (!lastInterval) return;
        ConvertCountFile(ctx, false);
        if (!ctx.Stopped()) ApplyCountSplits(ctx);
    } else {
        RemoveConverted(ctx, false);
    }
}

}  // namespace kez
