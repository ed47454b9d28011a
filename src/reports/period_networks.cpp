// Period totals of a time-interval run: the turning movements, matched by their
// labelled text, and the network files (loaded networks and class or select
// volume networks), merged record by record through the network copy kit.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_copy.h"
#include "model/network/network_format.h"
#include "model/network/network_text.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"
#include "reports/period_totals.h"
#include "reports/report_files.h"

namespace kez {
namespace {

constexpr std::size_t kMovementKey = 63;
constexpr std::size_t kMaxMovements = 10000;

// The movements of the period in order of first appearance.
struct MovementList {
    std::vector<std::string> keys;
    std::vector<double> totals;
    std::unordered_map<std::string, std::size_t> at;
};

std::string LetterOf(const Context& ctx, int c) {
    const char l = ctx.params.ClassList[static_cast<std::size_t>(c)];
    return c == 1 || l == '-' ? std::string() : std::string(1, l);
}

// Adds the movements of interval k; 0, or the number of the message that stops the
// merge with `detail` naming the file (and the line).
int AddTurnMovementFile(Context& ctx, MovementList& list, int k, const std::string& letter, std::string& detail) {
    const std::string path = ctx.files.Resolve(ReportsPath(ctx, "TurnMove" + letter + std::to_string(k) + ".txt"));
    if (!ctx.files.Exists(path)) {
        detail = FileDetail(path, 0, "not found: the loading of interval " + std::to_string(k) + " writes it");
        return 12;
    }
    const std::vector<std::string> lines = ReadReportLines(ctx, path);
    if (lines.empty() || TrimRight(std::string_view(lines[0]).substr(0, 10)).empty()) return 0;
    if (lines[0].compare(0, 10, "TURNING MO") != 0) {
        detail = FileDetail(path, 1, "no \"TURNING MO\" heading");
        return 13;
    }
    for (std::size_t i = 4; i < lines.size(); ++i) {
        const std::string key = Fit(lines[i], kMovementKey);
        if (key.compare(0, 10, "Warning:  ") == 0) {
            detail = FileDetail(path, static_cast<std::int64_t>(i + 1), "movements missing");
            return 15;
        }
        const std::string_view rest = lines[i].size() > kMovementKey ? std::string_view(lines[i]).substr(kMovementKey)
                                                                      : std::string_view();
        const std::vector<std::string_view> t = Tokens(rest);
        if (t.empty()) throw FileError(path, "Problem reading " + path);
        const double volume = RealOf(t[0], path);
        const auto [it, added] = list.at.emplace(key, list.keys.size());
        if (added) {
            if (list.keys.size() == kMaxMovements) {
                detail = FileDetail(path, static_cast<std::int64_t>(i + 1),
                                    "more than " + std::to_string(kMaxMovements) + " movements");
                return 14;
            }
            list.keys.push_back(key);
            list.totals.push_back(0);
        }
        list.totals[it->second] += volume;
    }
    return 0;
}

class PairMerge {
public:
    PairMerge(Context& ctx, bool loaded) : ctx_(ctx), copy_(ctx), loaded_(loaded) {}

    // `first` and `second` into `target`; false when the run stopped on the way.
    bool Run(const std::string& first, const std::string& second, const std::string& target) {
        first_ = first;
        second_ = second;
        try {
            if (!copy_.Open(first, target, second)) return false;
            NetworkHeader header;
            if (!copy_.CopyHeader(header)) {
                copy_.Abandon();
                return false;
            }
            NodeRecordLine node;
            while (copy_.NextNode(node)) Node(node);
            LinkRecordLine link;
            while (copy_.Ok() && copy_.NextLink(link)) Link(link);
            if (copy_.Ok()) copy_.CopyRest();
        } catch (...) {
            copy_.Abandon();
            throw;
        }
        return copy_.Close();
    }

private:
    // Values first..last of both inputs into F and S.
    // Lines that are no number (text codes of the extended layouts) are kept as
    // they stand; a time or volume that is no number is a file error.
    void Take(int first, int last) {
        for (int k = first; k <= last && copy_.Ok(); ++k) {
            const std::string_view line = copy_.TakeLine();
            if (!copy_.Ok()) return;
            const auto u = static_cast<std::size_t>(k);
            text_[u] = std::string(line);
            numeric_[u] = ConvertValueLine(line, F_[u]);
            pairNumeric_[u] = ConvertValueLine(copy_.PairLine(), S_[u]);
        }
    }
    void WriteValues(int first, int last) {
        for (int k = first; k <= last; ++k) {
            const auto u = static_cast<std::size_t>(k);
            if (numeric_[u]) {
                copy_.WriteValue(F_[u]);
            } else {
                copy_.WriteLine(text_[u]);
            }
        }
    }
    double Sum(int k) {
        const auto u = static_cast<std::size_t>(k);
        if (!numeric_[u]) throw FileError(first_, "Problem reading " + first_);
        if (!pairNumeric_[u]) throw FileError(second_, "Problem reading " + second_);
        return F_[u] + S_[u];
    }
    // The time of line t weighted by the volumes of line v; the volume summed.
    void Weigh(int t, int v) {
        const auto ut = static_cast<std::size_t>(t), uv = static_cast<std::size_t>(v);
        const double volume = Sum(v);
        if (!numeric_[ut] || !pairNumeric_[ut]) throw FileError(first_, "Problem reading " + first_);
        if (volume > 0) F_[ut] = (F_[uv] * F_[ut] + S_[uv] * S_[ut]) / volume;
        F_[uv] = volume;
    }
    void Size(int n) {
        const auto u = static_cast<std::size_t>(n) + 1;
        F_.assign(u, 0.0);
        S_.assign(u, 0.0);
        text_.assign(u, std::string());
        numeric_.assign(u, 1);
        pairNumeric_.assign(u, 1);
    }
    void ShapePoints(int count) {
        copy_.TakeShapePoints(count, points_);
        copy_.WriteShapePoints(points_);
    }

    void Node(const NodeRecordLine& r) {
        const int n = r.valueCount;
        // The zone's intrazonal trips where the loaded network's writer put them;
        // every other value, a zone's text code among them, as the first has it.
        const int at = loaded_ ? ZoneTripsValue(ctx_.model.network, r) : 0;
        if (at == 0) {
            copy_.CopyLines(n + 1);
            return;
        }
        Size(n);
        copy_.CopyLines(at);  // the label and the values before the trips
        Take(at, at);
        const auto u = static_cast<std::size_t>(at);
        if (numeric_[u] && pairNumeric_[u]) {
            copy_.WriteLongReal(Sum(at));
        } else {
            copy_.WriteLine(text_[u]);  // no number: kept as it stands
        }
        copy_.CopyLines(n - at);
    }

    void Link(const LinkRecordLine& r) {
        const int n = r.valueCount, s = r.shapeCount;
        Size(n);
        copy_.CopyLine();  // the label
        const int t = r.type;
        const LinkVolumeSlots volumes = LoadedVolumeSlots(t, n);
        // The times of a loaded network's timed links are weighted by their volumes
        // (kPeriodNetworkValues): a record whose volumes do not stand past them, or
        // that holds none, is copied whole.
        const bool timed = t == 1 || t == 2 || t == 4;
        const bool weighed = loaded_ && timed;
        if (r.ANode < 1 || volumes.count == 0 ||
            (weighed && volumes.first <= kPeriodNetworkValues.Highest(t, {}))) {
            copy_.CopyLines(n + s);  // copied whole, volumes included
            return;
        }
        if (t == 5) {
            copy_.CopyLines(volumes.first - 1);
            Take(volumes.first, volumes.first);
            copy_.WriteShortReal(Sum(volumes.first));
            copy_.CopyLines(s);
            return;
        }
        copy_.CopyLine();  // attribute line 1
        Take(2, n);
        if (weighed) {
            Weigh(3, volumes.first);
            if (volumes.count == 2) Weigh(4, volumes.BA());
            WriteValues(2, n);
        } else {
            WriteValues(2, volumes.first - 1);
            for (int d = 0; d < volumes.count; ++d) copy_.WriteShortReal(Sum(volumes.Of(d)));
        }
        if (timed) {
            ShapePoints(s);
        } else {
            copy_.CopyLines(s);
        }
    }

    Context& ctx_;
    NetworkCopy copy_;
    bool loaded_;
    std::string first_, second_;
    std::vector<double> F_, S_;
    std::vector<std::string> text_;
    std::vector<char> numeric_, pairNumeric_;
    std::vector<ShapePointLine> points_;
};

void MergeNetworks(Context& ctx, const std::string& stem, bool loaded) {
    const ParameterStore& p = ctx.params;
    const int b = p.ReportIntervalBegin, e = p.ReportIntervalEnd;
    auto path = [&](const std::string& name) { return ctx.files.Resolve(ReportsPath(ctx, name)); };
    const std::string period = path(stem + ".DTA");
    if (!ctx.outputs.Remove(period)) throw FileError(period, "Cannot delete " + period);
    // A kind of which no report interval has a network was not written by the run:
    // nothing to merge. One missing beside others is a file error.
    bool any = false;
    for (int k = b; k <= std::max(b, e); ++k) any = any || ctx.files.Exists(path(stem + std::to_string(k) + ".DTA"));
    if (!any) return;
    if (e <= b) {
        const std::string single = path(stem + std::to_string(b) + ".DTA");
        if (!ctx.files.Exists(single)) throw FileError(single, "Cannot find " + single);
        if (!ctx.outputs.Rename(single, ReportsPath(ctx, stem + ".DTA"))) throw FileError(single, "Cannot rename " + single);
        return;
    }
    const std::string target = ReportsPath(ctx, stem + ".DTA");
    if (!PairMerge(ctx, loaded).Run(path(stem + std::to_string(b) + ".DTA"), path(stem + std::to_string(b + 1) + ".DTA"),
                                    target)) {
        return;
    }
    const std::string work = ReportsPath(ctx, "Workfile.DTA");
    for (int k = b + 2; k <= e; ++k) {
        // Each step reads the text of the one before: its rounding is part of the result.
        if (!PairMerge(ctx, loaded).Run(path(stem + ".DTA"), path(stem + std::to_string(k) + ".DTA"), work)) {
            ctx.outputs.Remove(path(stem + ".DTA"));
            return;
        }
        if (!ctx.outputs.Rename(path("Workfile.DTA"), target)) {
            throw FileError(target, "Cannot rename " + work);
        }
    }
}

}  // namespace

void MergeTurnMovements(Context& ctx, int c) {
    const ParameterStore& p = ctx.params;
    const std::string letter = LetterOf(ctx, c);
    const std::string period = ctx.files.Resolve(ReportsPath(ctx, "TurnMove" + letter + ".txt"));
    if (p.ReportIntervalEnd < p.ReportIntervalBegin) {
        const std::string single =
            ctx.files.Resolve(ReportsPath(ctx, "TurnMove" + letter + std::to_string(p.ReportIntervalBegin) + ".txt"));
        if (!ctx.files.Exists(single) || !ctx.outputs.Rename(single, ReportsPath(ctx, "TurnMove" + letter + ".txt"))) {
            ctx.outputs.Remove(period);
        }
        return;
    }
    // No earlier period file may stand for this one when the merge stops.
    ctx.outputs.Remove(period);
    MovementList list;
    for (int k = p.ReportIntervalBegin; k <= p.ReportIntervalEnd; ++k) {
        std::string detail;
        const int message = AddTurnMovementFile(ctx, list, k, letter, detail);
        if (message != 0) {
            ShowFatalError(ctx, LoadMessage(ctx, static_cast<std::uint16_t>(message)), detail, 0);
            return;
        }
    }
    if (ctx.Stopped() || list.keys.empty()) return;
    const std::string headingName = ReportsPath(ctx, "TurnMove" + letter + "1.txt");
    const std::vector<std::string> heading = ReadReportLines(ctx, ctx.files.Resolve(headingName));
    if (heading.size() < 4) throw FileError(headingName, "Unexpected end of " + headingName);
    ReportWriter out(ctx, ReportsPath(ctx, "TurnMove" + letter + ".txt"));
    for (std::size_t i = 0; i < 4; ++i) out.Line(heading[i]);
    for (std::size_t i = 0; i < list.keys.size(); ++i) out.Line(list.keys[i] + FormatFixed(list.totals[i], 10, 1));
    out.Close();
}

void MergeOutputNetworks(Context& ctx) { MergeNetworks(ctx, "Output", true); }

void MergeNamedNetworks(Context& ctx, const std::string& stem) { MergeNetworks(ctx, stem, false); }

}  // namespace kez
