// The deterministic queue model of a time-interval run.
#include "reports/queue_lengths.h"

#include <algorithm>
#include <map>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/network/network_written.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "model/text/text_format.h"
#include "reports/report_files.h"
#include "reports/reports_services.h"

namespace kez {
namespace {

// Identifiers from this value up name the left-turn lane group of link id - kLeftId. Smaller
// identifiers name the through group of link id. The same split is used in the Signal files, in
// QueueLengths.txt and in its report.
constexpr int kLeftId = 32000000;
// Indices into the two-entry demand, capacity and queue arrays of QueueModel, and into the
// per-movement fields of a SignalRecord.
constexpr std::size_t kThru = 0, kLeft = 1;

// Pads only 0 to 9 with a leading zero: 7 gives "07", 12 gives "12", and a negative value keeps
// its sign with no padding.
std::string TwoDigits(int v) { return (v < 10 && v >= 0 ? "0" : "") + std::to_string(v); }

// The lines of an optional file of interval k; none when it does not exist.
std::vector<std::string> OptionalLines(Context& ctx, const std::string& path) {
    // A missing file is no error here, so an interval without signals, all-way stops or capacity
    // changes adds nothing.
    if (!ctx.files.Exists(ctx.files.Resolve(path))) return {};
    return ReadReportLines(ctx, path);
}

}  // namespace

// h is the interval length in hours; ComputeQueues compares demand with capacity times h.
QueueModel::QueueModel(int b, int e, int l, double h) : begin(b), end(e), links(l), hours(h) {
    // One slot per interval, direction (0 or 1) and link index 0..l: begin 3, end 5 and 10 links
    // give 3 × 2 × 11 = 66 slots in each array.
    const std::size_t size = static_cast<std::size_t>(e - b + 1) * 2 * (static_cast<std::size_t>(l) + 1);
    for (std::size_t mv = 0; mv < 2; ++mv) {
        demand[mv].assign(size, 0);
        capacity[mv].assign(size, 0);
        queue[mv].assign(size, 0);
    }
    // Marks the links that have a left-turn lane group in some Signal file; only these get a Left
    // line in QueueLengths.txt.
    leftFlag.assign(static_cast<std::size_t>(l) + 1, 0);
}

// Overlays intersection data on the loaded volumes, so it must run after ComputeQueueLengths has
// filled demand and capacity, and before ComputeQueues.
void ReadIntersectionRecords(Context& ctx, QueueModel& m) {
    for (int k = m.begin; k <= m.end; ++k) {
        const std::string path = ReportsPath(ctx, "Signal" + std::to_string(k) + ".txt");
        for (const std::string& line : OptionalLines(ctx, path)) {
            if (Tokens(line).empty()) continue;
            // Columns used: 0 node, 1 lane-group id, 3 green time, 4 flow ratio, 5 saturation
            // flow, 6 x, 7 direction; column 2 is read but not kept.
            const std::vector<double> v = NumbersOf(line, 8, path);
            const auto id = TruncateToInteger(v[1]);
            const bool left = id > kLeftId - 1;
            // Clamping to 0..links + 1 keeps an out-of-range id inside int and makes it fail the
            // check below: id 32000012 gives left link 12, while id -5 becomes 0 and raises a file
            // error.
            const int link = static_cast<int>(std::clamp<std::int64_t>(left ? id - kLeftId : id, 0, m.links + 1));
            const int direction = TruncateToInt(v[7]);
            if (link < 1 || link > m.links || (direction != 0 && direction != 1)) {
                throw FileError(path, "Problem reading " + path);
            }
            SignalRecord& r = m.Record(k, direction, link);
            r.nodenumber = TruncateToInt(v[0]);
            r.controltype = 1;
            const std::size_t mv = left ? kLeft : kThru;
            if (left) m.leftFlag[static_cast<std::size_t>(link)] = 1;
            // Only the movement of this line is filled, so a record with no left line keeps zero
            // left fields and gets zero left capacity and demand below.
            r.greentime[mv] = v[3];
            r.flowratio[mv] = v[4];
            r.satflowrate[mv] = v[5];
            r.x[mv] = v[6];
        }
    }
    // A signal record replaces the loaded demand and capacity by its lane groups' own.
    for (const auto& [key, r] : m.records) {
        // At this point every record came from a Signal file; a record whose node number is 0 or
        // below keeps the loaded volumes and capacities.
        if (r.nodenumber <= 0) continue;
        for (std::size_t mv = 0; mv < 2; ++mv) {
            // Example: saturation flow 1800, flow ratio 0.5 and x 0.9 give flow 900 and capacity
            // 1000. With 15-minute intervals (hours 0.25) demand is 225. An x of 0 or below gives
            // capacity 0, which ComputeQueues reads as no queue.
            const double flow = r.satflowrate[mv] * r.flowratio[mv];
            // The record's key is used directly as its slot in the demand and capacity arrays.
            m.capacity[mv][static_cast<std::size_t>(key)] = r.x[mv] > 0 ? flow / r.x[mv] : 0;
            m.demand[mv][static_cast<std::size_t>(key)] = flow * m.hours;
        }
    }
    for (int k = m.begin; k <= m.end; ++k) {
        const std::string path = ReportsPath(ctx, "AllWay" + std::to_string(k) + ".txt");
        for (const std::string& line : OptionalLines(ctx, path)) {
            if (Tokens(line).empty()) continue;
            // Columns used: 0 node, 1 link, 3 x, 4 direction.
            const std::vector<double> v = NumbersOf(line, 5, path);
            const int link = TruncateToInt(v[1]);
            const int direction = TruncateToInt(v[4]);
            if (link < 1 || link > m.links || (direction != 0 && direction != 1)) {
                throw FileError(path, "Problem reading " + path);
            }
            SignalRecord& r = m.Record(k, direction, link);
            r.nodenumber = TruncateToInt(v[0]);
            r.controltype = 2;
            // All-way records fill only the through movement.
            r.x[kThru] = v[3];
        }
    }
    // This runs after the signal pass. An all-way record therefore replaces the through capacity
    // even where a signal record set it, but leaves demand alone. For example, x of 4 gives 3600 /
    // 4 = 900.
    for (const auto& [key, r] : m.records) {
        if (r.controltype == 2 && r.x[kThru] > 0) m.capacity[kThru][static_cast<std::size_t>(key)] = 3600 / r.x[kThru];
    }
}

void ComputeQueues(QueueModel& m) {
    for (std::size_t mv = 0; mv < 2; ++mv) {
        for (int d = 0; d < 2; ++d) {
            for (int l = 1; l <= m.links; ++l) {
                // Each chain of movement, direction and link starts with no queue at
                // ReportIntervalBegin and carries its queue from one interval to the next.
                double previous = 0;
                for (int k = m.begin; k <= m.end; ++k) {
                    const std::size_t i = m.At(k, d, l);
                    double q = 0;
                    // Zero capacity gives no queue in this interval and also clears the carry-over
                    // into the next one.
                    if (m.capacity[mv][i] > 0) {
                        // Example: 50 carried over, demand 225, capacity 1000 over 0.25 hours
                        // gives 50 + 225 - 250 = 25; a negative result becomes 0.
                        q = std::max(0.0, previous + m.demand[mv][i] - m.capacity[mv][i] * m.hours);
                    }
                    m.queue[mv][i] = q;
                    previous = q;
                }
            }
        }
    }
}

// Writes one line per link, direction and movement with a queue per interval. It also rebuilds
// QueueLengthList, which AddQueuePenalties reads afterwards.
void WriteQueues(Context& ctx, const QueueModel& m) {
    ReportWriter out(ctx, ctx.files.Resolve(ReportsPath(ctx, "QueueLengths.txt")));
    std::vector<QueueLengthItem>& list = ctx.model.QueueLengthList;
    list.clear();
    const int count = m.end - m.begin + 1;
    // For each interval, the list position of the through item of the current link and direction,
    // or -1. It is reset for each pair and filled first, because the through movement (mv 0) is
    // handled before the left one.
    std::vector<int> thruItem(static_cast<std::size_t>(count));
    for (int l = 1; l <= m.links; ++l) {
        for (int d = 0; d < 2; ++d) {
            std::fill(thruItem.begin(), thruItem.end(), -1);
            for (std::size_t mv = 0; mv < 2; ++mv) {
                if (mv == kLeft && !m.leftFlag[static_cast<std::size_t>(l)]) continue;
                std::string line = std::to_string(mv == kLeft ? l + kLeftId : l) + "\t" + std::to_string(d);
                for (int k = m.begin; k <= m.end; ++k) {
                    const std::size_t i = m.At(k, d, l);
                    const double q = m.queue[mv][i];
                    line += "\t" + FormatDefaultReal(q);
                    const bool first = k == m.begin;
                    const double before = first ? 0 : m.queue[mv][m.At(k - 1, d, l)];
                    // An item is made for each interval where this queue or the preceding one is
                    // positive, so the interval in which a queue clears also gets an item.
                    if (!(q > 0) && !(before > 0)) continue;
                    QueueLengthItem item;
                    item.LorT = mv == kLeft ? ThruLeft::Left : ThruLeft::Thru;
                    item.AtoB = d;
                    item.intervalq = k;
                    item.linknumber = l;
                    const SignalRecord* r = m.FindRecord(k, d, l);
                    item.intnode = r != nullptr ? r->nodenumber : 0;
                    const double cap = m.capacity[mv][i];
                    if (first) {
                        // In the first interval an item exists only when q > 0, and ComputeQueues
                        // gives a positive q only with positive capacity, so cap is nonzero here.
                        item.qdelay = q / cap / 2;
                    } else {
                        const double capBefore = m.capacity[mv][m.At(k - 1, d, l)];
                        // Averages the two ends: q 25 with cap 1000 and 75 before with cap 1500
                        // give (0.025 + 0.05) / 2 = 0.0375. Zero capacity at either end gives 0.
                        item.qdelay = cap > 0 && capBefore > 0 ? (q / cap + before / capBefore) / 2 : 0;
                    }
                    const auto slot = static_cast<std::size_t>(k - m.begin);
                    if (mv == kLeft && thruItem[slot] >= 0) {
                        // A left item keeps only the part of its delay above the through delay of
                        // the same interval, and never less than zero.
                        item.qdelay = std::max(0.0, item.qdelay - list[static_cast<std::size_t>(thruItem[slot])].qdelay);
                    }
                    if (mv == kThru) thruItem[slot] = static_cast<int>(list.size());
                    list.push_back(item);
                }
                out.Line(line);
            }
        }
    }
    out.Close();
}

std::string IntervalClockLabel(const Context& ctx, int k) {
    const NetworkState& n = ctx.model.network;
    // Example: clock start 7:30 with 15-minute intervals and k 2 gives minutes 60, so the label is
    // "08:00".
    const int minutes = n.ClockStartMinute + ctx.params.IntervalMinutes * k;
    return TwoDigits(n.ClockStartHour + minutes / 60) + ":" + TwoDigits(minutes % 60);
}

void ComputeQueueLengths(Context& ctx) {
    const ParameterStore& p = ctx.params;
    // At least two report intervals are needed; otherwise no QueueLengths.txt is written, and
    // WriteQueueLengthReport then returns early.
    if (p.ReportIntervalEnd <= p.ReportIntervalBegin) return;
    GuardStep(ctx, [&] {
        // A negative link count is treated as no links.
        const int links = std::max(ctx.model.network.LinkCount, 0);
        QueueModel m(p.ReportIntervalBegin, p.ReportIntervalEnd, links, p.IntervalMinutes / 60.0);
        std::vector<double> vAB, vBA, cAB, cBA;
        for (int k = m.begin; k <= m.end; ++k) {
            // The reader fills arrays of links + 1 entries; it refuses empty ones.
            for (std::vector<double>* a : {&vAB, &vBA, &cAB, &cBA}) a->assign(static_cast<std::size_t>(links) + 1, 0.0);
            ReadOutputVolumes(ctx, k, vAB, vBA, cAB, cBA);
            // A stop ends the step before QueueLengths.txt is written or QueueLengthList is
            // cleared.
            if (ctx.Stopped()) return;
            for (int l = 1; l <= links; ++l) {
                const auto u = static_cast<std::size_t>(l);
                // Entries the reader did not provide count as zero demand or capacity.
                m.demand[kThru][m.At(k, 0, l)] = u < vAB.size() ? vAB[u] : 0;
                m.demand[kThru][m.At(k, 1, l)] = u < vBA.size() ? vBA[u] : 0;
                m.capacity[kThru][m.At(k, 0, l)] = u < cAB.size() ? cAB[u] : 0;
                m.capacity[kThru][m.At(k, 1, l)] = u < cBA.size() ? cBA[u] : 0;
            }
            // Capacity changes apply only to a dynamic run with AddCapacity 'Y'. Each line gives
            // link, direction and an amount added to the through capacity, so repeated lines add
            // up.
            if (p.AddCapacity == 'Y' && ctx.run.DynamicRun) {
                const std::string path = TemporaryPath(ctx, "CapChange" + std::to_string(k) + ".tmp");
                for (const std::string& line : OptionalLines(ctx, path)) {
                    if (Tokens(line).empty()) continue;
                    const std::vector<double> v = NumbersOf(line, 3, path);
                    const int link = TruncateToInt(v[0]), direction = TruncateToInt(v[1]);
                    if (link < 1 || link > links || (direction != 0 && direction != 1)) {
                        throw FileError(path, "Problem reading " + path);
                    }
                    m.capacity[kThru][m.At(k, direction, link)] += v[2];
                }
            }
        }
        ReadIntersectionRecords(ctx, m);
        ComputeQueues(m);
        WriteQueues(ctx, m);
    });
}

// Needs the QueueLengthList from WriteQueues. It first adds queue delays into matching penalty
// blocks, then appends new blocks for the left queues that no block matched.
void AddQueuePenalties(Context& ctx) {
    GuardStep(ctx, [&] {
        const ParameterStore& p = ctx.params;
        std::vector<QueueLengthItem>& list = ctx.model.QueueLengthList;
        // The first Left item of each (link, interval, node), and the Left items of each (node, link).
        std::map<std::array<int, 3>, std::size_t> firstLeft;
        std::map<std::pair<int, int>, std::vector<std::size_t>> leftsAt;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const QueueLengthItem& q = list[i];
            if (q.LorT != ThruLeft::Left) continue;
            // emplace keeps the first Left item for a repeated link, interval and node.
            firstLeft.emplace(std::array<int, 3>{q.linknumber, q.intervalq, q.intnode}, i);
        }
        for (int k = p.ReportIntervalBegin; k <= p.ReportIntervalEnd; ++k) {
            const std::string path = TemporaryPath(ctx, "LeftPenalty" + std::to_string(k) + ".tmp");
            const std::vector<std::string> lines = ReadReportLines(ctx, path);
            Rewrite out(ctx, path, TemporaryPath(ctx, "WorkPenalties.tmp"));
            std::size_t at = 0;
            auto next = [&]() -> const std::string& {
                while (at < lines.size() && Tokens(lines[at]).empty()) ++at;
                if (at >= lines.size()) throw FileError(path, "Unexpected end of " + path);
                return lines[at++];
            };
            // Each block is a node, a count n, n links, then n rows of n numbers.
            while (true) {
                while (at < lines.size() && Tokens(lines[at]).empty()) ++at;
                if (at >= lines.size()) break;
                const std::int64_t node = IntegerOf(Tokens(next())[0], path);
                const std::int64_t n = IntegerOf(Tokens(next())[0], path);
                if (n < 2 || n > 1000) throw FileError(path, "Problem reading " + path);
                std::vector<std::int64_t> links(static_cast<std::size_t>(n));
                for (auto& l : links) l = IntegerOf(Tokens(next())[0], path);
                double penalty = 0;
                for (std::int64_t row = 0; row < n; ++row) {
                    const std::vector<double> v = NumbersOf(next(), static_cast<std::size_t>(n), path);
                    // Only the second value of the first row is kept as the block's penalty.
                    if (row == 0) penalty = v[1];
                }
                // A block matches a left item by its first link, the current interval and its
                // node.
                const auto found = firstLeft.find({static_cast<int>(links[0]), k, static_cast<int>(node)});
                if (found != firstLeft.end()) {
                    QueueLengthItem& q = list[found->second];
                    q.used = true;
                    // The matched item is marked used even when its penalty is zero or below; such
                    // a penalty is written unchanged, without the delay × 60.
                    if (penalty > 0) penalty += q.qdelay * 60;
                }
                out.Line(std::to_string(node));
                out.Line(std::to_string(n));
                for (std::int64_t l : links) out.Line(std::to_string(l));
                out.Line("0 " + FormatDefaultReal(penalty));
                out.Line("0 0");
            }
            // Replaces LeftPenalty k by the rewritten blocks before the appended ones below are
            // added.
            out.Commit();
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const QueueLengthItem& q = list[i];
            // Unmatched left items are grouped by node and link across all intervals; the writing
            // loop below picks each interval's items again.
            if (q.LorT == ThruLeft::Left && !q.used) leftsAt[{q.intnode, q.linknumber}].push_back(i);
        }
        const std::string turns = TemporaryPath(ctx, "turns.tmp");
        for (const std::string& line : ReadReportLines(ctx, turns)) {
            if (Tokens(line).empty()) continue;
            // Columns used: 0 node, 1 link, 2 link turned to, 3 turn code.
            const std::vector<double> v = NumbersOf(line, 4, turns);
            const int code = TruncateToInt(v[3]);
            if (code != 0 && code != 2) continue;  // the U-turn and the left turn
            const auto it = leftsAt.find({TruncateToInt(v[0]), TruncateToInt(v[1])});
            if (it == leftsAt.end()) continue;
            for (std::size_t i : it->second) {
                QueueLengthItem& q = list[i];
                // At most eight turned-to links are kept per item, stored from index 1.
                if (q.numberlefts < 8) q.lefts[static_cast<std::size_t>(++q.numberlefts)] = TruncateToInt(v[2]);
            }
        }
        for (int k = p.ReportIntervalBegin; k <= p.ReportIntervalEnd; ++k) {
            ReportWriter out(ctx, TemporaryPath(ctx, "LeftPenalty" + std::to_string(k) + ".tmp"), true);
            for (const QueueLengthItem& q : list) {
                if (q.LorT != ThruLeft::Left || q.used || q.intervalq != k) continue;
                // One two-link block per recorded left turn, each carrying the item's delay × 60.
                for (int e = 1; e <= q.numberlefts; ++e) {
                    out.Line(std::to_string(q.intnode));
                    out.Line("2");
                    out.Line(std::to_string(q.linknumber));
                    out.Line(std::to_string(q.lefts[static_cast<std::size_t>(e)]));
                    out.Line("0 " + FormatDefaultReal(q.qdelay * 60));
                    out.Line("0 0");
                }
            }
            out.Close();
        }
    });
}

void WriteQueueLengthReport(Context& ctx) {
    const ParameterStore& p = ctx.params;
    // Same two-interval condition as ComputeQueueLengths.
    if (p.ReportIntervalBegin >= p.ReportIntervalEnd) return;
    // Queues are computed after the averaging of a later pass: a run of one pass has none.
    if (!ctx.files.Exists(ctx.files.Resolve(ReportsPath(ctx, "QueueLengths.txt")))) return;
    GuardStep(ctx, [&] {
        std::unordered_map<std::int64_t, std::string> labels;
        ReadNumberedLabels(ctx.files, ReportsPath(ctx, "LinkLabl.txt"),
                           [&](std::string_view label, std::int64_t n) { labels.emplace(n, std::string(label)); });
        const std::string path = ReportsPath(ctx, "QueueLengths.txt");
        const std::vector<std::string> lines = ReadReportLines(ctx, path);
        Rewrite out(ctx, path, ReportsPath(ctx, "QueueWork.txt"));
        out.Line("LINK QUEUE LENGTHS");
        out.Line();
        out.Line("            Link");
        for (const std::string& line : lines) {
            const std::vector<std::string_view> t = Tokens(line);
            if (t.empty()) continue;
            // Each line needs at least an id and a direction.
            if (t.size() < 2) throw FileError(path, "Unexpected end of " + path);
            const std::int64_t id = IntegerOf(t[0], path);
            const std::int64_t direction = IntegerOf(t[1], path);
            std::vector<double> queues;
            for (std::size_t i = 2; i < t.size(); ++i) queues.push_back(RealOf(t[i], path));
            // Links and movements whose queues are all zero are left out of the report.
            if (std::none_of(queues.begin(), queues.end(), [](double q) { return q > 0; })) continue;
            const std::int64_t link = id > kLeftId - 1 ? id - kLeftId : id;
            const auto label = labels.find(link);
            out.Line((label != labels.end() ? label->second : std::string()) + "  " +
                     (direction == 0 ? "A to B" : "B to A") + "  " + (id > kLeftId - 1 ? "Left" : "Through"));
            for (std::size_t j = 0; j < queues.size(); ++j) {
                // Column j is labelled with the clock of interval j + 1: a 7:00 start with
                // 15-minute intervals labels the first column 07:15. The queue is rounded half to
                // even and right-aligned in 10 characters.
                out.Line(IntervalClockLabel(ctx, static_cast<int>(j) + 1) + "  " +
                         FormatInteger(RoundHalfEven(queues[j]), 10));
            }
        }
        out.Commit();
    });
}

}  // namespace kez
