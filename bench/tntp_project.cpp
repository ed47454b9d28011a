// Project folders of the TNTP networks for whole runs.
#include "tntp_project.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <functional>
#include <queue>

#include "model/context.h"
#include "model/network/network_written.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "platform/text_reader.h"
#include "run/model_steps.h"
#include "run/passes/main_sequence.h"
#include "run/passes/pass_steps.h"
#include "support/network_fixture.h"

namespace kez::bench {

namespace {

// Turns an int index into std::size_t so that int node, arc and link numbers can subscript the
// vectors.
std::size_t At(int i) { return static_cast<std::size_t>(i); }

// Zones may be passed through when the first through node is a zone node. For example, 24 zones
// with firstThroughNode 1 are passable, but with firstThroughNode 25 they are not.
bool ZonesPassable(const TntpNetwork& net) { return net.firstThroughNode <= net.zones; }

}  // namespace

// A link of the network file and the arcs it carries (-1: none).
struct FileLink {
    // type 1 is a one-way link, 2 a two-way link and 3 a connector. TntpNetworkFileText picks the
    // value layout of each link by this type.
    int a = 0, b = 0, type = 1;
    int arcAB = -1, arcBA = -1;
};

// The links in file order: an arc, joined by its opposite arc when both have the
// same capacity and free-flow time (one value each on a two-way link), then the
// centroid connectors of passable zones. Arcs at zones that may not be passed
// through make connectors.
std::vector<FileLink> FileLinks(const TntpNetwork& t) {
    std::vector<FileLink> links;
    // Holds the links whose B to A slot is still open, under the (from, to) of their A to B arc.
    // It keeps a list because parallel arcs can leave several links waiting under one key.
    std::unordered_map<std::uint64_t, std::vector<int>> waiting;  // (from, to) of a link's A to B arc
    // Packs `a` into the high 32 bits and `b` into the low 32, so the pair (3, 7) becomes 3 << 32
    // | 7.
    auto key = [](int a, int b) { return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b); };
    const bool passable = ZonesPassable(t);
    for (std::size_t i = 0; i < t.arcs.size(); ++i) {
        const TntpArc& arc = t.arcs[i];
        // When zones may not be passed through, an arc touching any zone node becomes a connector;
        // so does its opposite arc, which touches the same node.
        const bool connector = !passable && (arc.from <= t.zones || arc.to <= t.zones);
        auto opposite = waiting.find(key(arc.to, arc.from));
        if (opposite != waiting.end()) {
            auto& candidates = opposite->second;
            const auto match = std::find_if(candidates.begin(), candidates.end(), [&](int l) {
                const TntpArc& other = t.arcs[At(links[At(l)].arcAB)];
                // A connector joins the first waiting opposite arc whatever its values. Other arcs
                // join only when capacity and free-flow time are exactly equal; otherwise each arc
                // stays a one-way link.
                return connector || (other.capacity == arc.capacity && other.freeFlowTime == arc.freeFlowTime);
            });
            if (match != candidates.end()) {
                FileLink& link = links[At(*match)];
                link.arcBA = static_cast<int>(i);
                // A one-way link becomes two-way, while a connector keeps type 3.
                if (link.type == 1) link.type = 2;
                // Removes the matched link so that a third parallel arc opens a new link. Arcs
                // 1→2, 2→1, 2→1 give one two-way link and one one-way 2→1 link.
                candidates.erase(match);
                continue;
            }
        }
        // The arc opens a new link as its A to B arc and waits for an opposite arc that comes
        // later.
        links.push_back({arc.from, arc.to, connector ? 3 : 1, static_cast<int>(i), -1});
        waiting[key(arc.from, arc.to)].push_back(static_cast<int>(links.size()) - 1);
    }
    if (passable) {
        // These connectors carry no arc. They come after every arc's link, so the arc links'
        // numbers are the same whether or not zones are passable.
        for (int k = 1; k <= t.zones; ++k) links.push_back({t.nodes + k, k, 3, -1, -1});
    }
    return links;
}

std::string TntpNetworkFileText(const TntpNetwork& t, double hour, const std::function<std::string(int)>& zoneLabel) {
    fixture::Network net;
    fixture::UsePlainClasses(net);
    net.scale = 1;
    net.systemSpeed = 30;
    net.startHour = net.endHour = hour;
    const bool passable = ZonesPassable(t);
    const std::vector<std::string> intersection(7, "0");
    const std::vector<std::string> zone(6, "0");
    for (int n = 1; n <= t.nodes; ++n) {
        const bool centroid = !passable && n <= t.zones;
        net.nodes.push_back({n, 0, 0, centroid ? 2 : 1, centroid ? zone : intersection, centroid && zoneLabel ? zoneLabel(n) : ""});
    }
    if (passable) {
        for (int k = 1; k <= t.zones; ++k) net.nodes.push_back({t.nodes + k, 0, 0, 2, zone, zoneLabel ? zoneLabel(k) : ""});
    }
    auto num = [](double x) { return fixture::Num(x); };
    // ReadArcLoads rebuilds the same list and maps written link n back to entry n - 1. This loop's
    // order is therefore the link numbering both functions rely on.
    for (const FileLink& l : FileLinks(t)) {
        const TntpArc* ab = l.arcAB >= 0 ? &t.arcs[At(l.arcAB)] : nullptr;
        const TntpArc* ba = l.arcBA >= 0 ? &t.arcs[At(l.arcBA)] : nullptr;
        std::vector<std::string> values;
        // A one-way link has 8 values, a two-way link 10 and a connector 5. On a connector without
        // a B to A arc, that time is kClosedTime, and it is 0 for a passable zone's arcless
        // connector.
        if (l.type == 1) {
            // code, speed, time, base volume, capacity, free-flow time, two spare
            values = {"1", "0", num(ab->freeFlowTime), "0", num(ab->capacity), num(ab->freeFlowTime), "0", "0"};
        } else if (l.type == 2) {
            // code, speed, times A to B and B to A, base volumes, capacity, free-flow time, two spare
            values = {"1", "0", num(ab->freeFlowTime), num(ba->freeFlowTime), "0", "0", num(ab->capacity),
                      num(ab->freeFlowTime), "0", "0"};
        } else {
            // code, speed, times A to B and B to A (closed without an arc), spare; a centroid connector is timeless
            values = {"0", "0", num(ab != nullptr ? ab->freeFlowTime : 0), num(ab == nullptr ? 0 : ba != nullptr ? ba->freeFlowTime : kClosedTime), "0"};
        }
        // The link keeps its FileLinks position, with a type 3 link written as a connector.
        net.links.push_back({l.a, l.b, l.type, values, "", {}});
    }
    return net.Text();
}

void SetEquilibriumParameters(ParameterStore& p, const std::string& networkFile, int passes, double incrementalExponent) {
    SetParameterDefaults(p);
    p.HighwayName = networkFile;
    p.Model = 'E';  // a run refuses a parameter file without a distribution model, whatever the demand
    p.ActualSpeedMultiplier = 1;
    p.FreeSpeedMultiplier = 1;
    p.DoDynamics = 'N';
    p.ClassList.fill('-');
    p.AllowClass.fill('Y');
    // `passes` counts the first pass too: 5 passes set EquilibriumIter to 4.
    p.EquilibriumIter = passes - 1;
    p.IncrementalExponent = incrementalExponent;
    p.RMSChangeCriterion = 0;
    p.VCMultiplier.fill(0.15);
    p.VCExponent.fill(4);
    p.StepSize = 1;
    p.SecondWayAdd = 0;
    p.LeftTurnPenalties = 'N';
    p.Output = 'Y';
    p.DoLandUse = 'N';
    p.TableRefine = 'N';
    p.TurnMove = 'N';
    p.Select = 'N';
    p.AddBase = 'N';
    p.AverageTable = 'N';
    p.LabelFiles = 'N';
}

void UseFixedDemand(ModelSteps& steps, const TripMatrix& trips, const std::function<void(PassSteps&)>& adjust) {
    steps.IsModeInNest = [](Context&, int, int) { return false; };  // no transit
    // `trips` is captured by reference and `adjust` by copy, so only the trip matrix must outlive
    // the steps. `adjust` edits each pass's fresh PassSteps before the pass runs.
    steps.RunModelPass = [&trips, adjust](Context& ctx) {
        PassSteps pass;
        pass.GenerateTrips = [](Context&) {};
        pass.DistributeTrips = [&trips](Context& c) {
            TripTableArray& table = c.model.TripTable;
            // Copies only the overlap of both matrices, starting at row and column 1, so a trip
            // matrix sized differently from TripTable is cut or left short.
            const std::size_t zones = std::min(table.size(), trips.size());
            for (std::size_t o = 1; o < zones; ++o) {
                for (std::size_t d = 1; d < zones && d < table[o].size(); ++d) {
                    table[o][d] = static_cast<float>(trips[o][d]);
                }
            }
        };
        if (adjust) adjust(pass);
        RunModelPassWith(ctx, pass);
    };
}

// The Context only collects the reader's messages and stop. Arcs whose link is never read keep
// time and volume 0.
bool ReadArcLoads(const std::string& path, const TntpNetwork& net, ArcLoads& loads) {
    RecordingHost host;
    Context ctx{host};
    TextReader file;
    if (!file.Open(path)) return false;
    const std::vector<FileLink> links = FileLinks(net);
    loads.time.assign(net.arcs.size(), 0.0);
    loads.volume.assign(net.arcs.size(), 0.0);
    const bool read = ReadWrittenNetwork(ctx, file, static_cast<int>(links.size()), [&](const WrittenLink& l) {
        // A link number outside the FileLinks list is skipped, and returning true keeps the
        // reading going.
        if (l.n < 1 || static_cast<std::size_t>(l.n) > links.size()) return true;
        const FileLink& link = links[At(l.n - 1)];
        const int v = l.valueCount;
        if (link.arcAB >= 0) {
            loads.time[At(link.arcAB)] = l.value(3);
            // A one-way link's volume is taken from the last value and a two-way link's A to B
            // volume from the second to last; the B to A volume is the last value.
            loads.volume[At(link.arcAB)] = l.value(link.type == 1 ? v : v - 1);
        }
        if (link.arcBA >= 0) {
            loads.time[At(link.arcBA)] = l.value(4);
            loads.volume[At(link.arcBA)] = l.value(v);
        }
        return true;
    });
    // The result is also false when reading stopped the context, even if the reader returned true.
    return read && !ctx.Stopped();
}

double RelativeGap(const TntpNetwork& net, const TripMatrix& trips, const ArcLoads& loads, double* shortest) {
    // Forward star of the arcs with the written times.
    const int n = net.nodes;
    // This is a counting sort by tail node: each arc adds to first[from + 1], and prefix sums then
    // give each node's start. Arcs from nodes 1, 1 and 2 with n = 2 give first = [0, 0, 2, 3].
    std::vector<int> first(At(n + 2), 0);
    for (const auto& a : net.arcs) ++first[At(a.from + 1)];
    for (int v = 1; v <= n + 1; ++v) first[At(v)] += first[At(v - 1)];
    std::vector<int> head(net.arcs.size());
    std::vector<double> cost(net.arcs.size());
    // fill is each node's next free slot, so arcs keep file order within a node.
    std::vector<int> fill(first.begin(), first.end());
    double total = 0;
    for (std::size_t i = 0; i < net.arcs.size(); ++i) {
        const int k = fill[At(net.arcs[i].from)]++;
        head[At(k)] = net.arcs[i].to;
        cost[At(k)] = loads.time[i];
        // total is the sum of volume × time over every arc, connectors included.
        total += loads.time[i] * loads.volume[i];
    }
    const int closedZones = ZonesPassable(net) ? 0 : net.zones;
    std::vector<double> dist(At(n + 1));
    double best = 0;
    using Item = std::pair<double, int>;
    for (int o = 1; o <= net.zones; ++o) {
        // 1e300 marks unreached nodes. A destination with trips that stays unreached adds its
        // trips × 1e300 to best.
        std::fill(dist.begin(), dist.end(), 1e300);
        std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
        dist[At(o)] = 0;
        heap.push({0, o});
        while (!heap.empty()) {
            const auto [d, v] = heap.top();
            heap.pop();
            // Skips stale heap entries left behind by later, shorter distances.
            if (d > dist[At(v)]) continue;
            // A closed zone node gets a distance but is not expanded, unless it is the origin.
            if (v <= closedZones && v != o) continue;
            for (int k = first[At(v)]; k < first[At(v + 1)]; ++k) {
                const double nd = d + cost[At(k)];
                if (nd < dist[At(head[At(k)])]) {
                    dist[At(head[At(k)])] = nd;
                    heap.push({nd, head[At(k)]});
                }
            }
        }
        for (int d = 1; d <= net.zones; ++d) {
            // Intra-zonal trips and empty pairs add nothing.
            if (d != o && trips[At(o)][At(d)] > 0) best += trips[At(o)][At(d)] * dist[At(d)];
        }
    }
    if (shortest != nullptr) *shortest = best;
    // For example, total 1000 and best 950 give 0.05. A zero total gives 0.
    return total > 0 ? (total - best) / total : 0.0;
}

}  // namespace kez::bench
