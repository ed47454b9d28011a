// TNTP networks into the model's network tables.
#include "tntp_network.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <queue>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "model/context.h"
#include "paths/path_driver.h"
#include "paths/preparation/adjacency.h"

namespace kez::bench {

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

}  // namespace

// An environment value of KEZ_TNTP_DIR takes precedence over the folder beside the source tree.
// Either way the result ends in "/", so callers append a file name directly.
std::string TntpFolder() {
    if (const char* dir = std::getenv("KEZ_TNTP_DIR")) return std::string(dir) + "/";
    return std::string(KEZ_SOURCE_DIR) + "/../shared/data/tntp/";
}

// Reads in two phases. Tag lines "<TAG> value" are read until "<END OF METADATA>", and every later
// line is one arc of ten fields. Blank lines and lines starting with '~' are skipped in both
// phases. If the end tag never appears, every line is taken as metadata and no arcs are read.
TntpNetwork ReadTntpNetwork(const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    TntpNetwork net;
    std::string line;
    bool metadata = true;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '~') continue;
        if (metadata) {
            if (line.rfind("<END OF METADATA>", 0) == 0) {
                metadata = false;
                continue;
            }
            const auto close = line.find('>');
            // Metadata lines not shaped as "<...>" are ignored, and so are tags not named below.
            if (line[0] != '<' || close == std::string::npos) continue;
            const std::string tag = line.substr(0, close + 1);
            std::istringstream value(line.substr(close + 1));
            if (tag == "<NUMBER OF ZONES>") value >> net.zones;
            if (tag == "<NUMBER OF NODES>") value >> net.nodes;
            if (tag == "<FIRST THRU NODE>") value >> net.firstThroughNode;
            if (tag == "<TOLL FACTOR>") value >> net.tollFactor;
            if (tag == "<DISTANCE FACTOR>") value >> net.distanceFactor;
            continue;
        }
        // Arc lines end with ';'; everything from it on is dropped before the fields are parsed.
        if (const auto semicolon = line.find(';'); semicolon != std::string::npos) line.resize(semicolon);
        std::istringstream fields(line);
        TntpArc a;
        if (!(fields >> a.from >> a.to >> a.capacity >> a.length >> a.freeFlowTime >> a.b >> a.power >> a.speed >>
              a.toll >> a.type)) {
            throw std::runtime_error("malformed arc in " + path + ": " + line);
        }
        // Node numbers are 1-based and checked against the node count read from the metadata. The
        // arc range check relies on that count appearing before the arcs.
        if (a.from < 1 || a.to < 1 || a.from > net.nodes || a.to > net.nodes) {
            throw std::runtime_error("arc outside the nodes in " + path + ": " + line);
        }
        net.arcs.push_back(a);
    }
    // Coordinates stay zero unless ReadTntpNodes fills them; slot 0 is unused.
    net.x.assign(At(net.nodes + 1), 0);
    net.y.assign(At(net.nodes + 1), 0);
    return net;
}

// Returns a (zones+1) by (zones+1) matrix whose row and column 0 stay zero. An "Origin N" line
// sets the row for the entries after it. Those entries are "d : trips" separated by ';'. For
// example, "Origin 3" then "5 : 12.5; 7 : 1;" adds 12.5 to [3][5] and 1 to [3][7]. Repeated pairs
// accumulate.
std::vector<std::vector<double>> ReadTntpTrips(const std::string& path, int zones) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::vector<std::vector<double>> trips(At(zones + 1), std::vector<double>(At(zones + 1), 0.0));
    int origin = 0;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '~' || line[0] == '<') continue;
        if (line.rfind("Origin", 0) == 0) {
            // Skips the six letters of "Origin" and parses the number after them.
            std::istringstream fields(line.substr(6));
            if (!(fields >> origin) || origin < 1 || origin > zones) {
                throw std::runtime_error("bad origin in " + path + ": " + line);
            }
            continue;
        }
        // "d : trips;" pairs.
        std::istringstream pairs(line);
        std::string entry;
        while (std::getline(pairs, entry, ';')) {
            entry = Trim(entry);
            if (entry.empty()) continue;
            const auto colon = entry.find(':');
            // An entry before any Origin line throws. A non-numeric destination or trip count
            // throws from stoi or stod.
            if (colon == std::string::npos || origin == 0) throw std::runtime_error("malformed trips in " + path);
            const int d = std::stoi(entry.substr(0, colon));
            const double t = std::stod(entry.substr(colon + 1));
            if (d < 1 || d > zones) throw std::runtime_error("bad destination in " + path + ": " + entry);
            trips[At(origin)][At(d)] += t;
        }
    }
    return trips;
}

// The first line is taken as a heading. Lines that fail to parse, or whose node is outside
// 1..nodes, are skipped silently. The net.x and net.y arrays must already be sized, as
// ReadTntpNetwork does. Coordinates are truncated to int.
void ReadTntpNodes(TntpNetwork& net, const std::string& path) {
    std::ifstream in(path);
    if (!in) throw std::runtime_error("cannot open " + path);
    std::string line;
    std::getline(in, line);  // heading
    while (std::getline(in, line)) {
        if (const auto semicolon = line.find(';'); semicolon != std::string::npos) line.resize(semicolon);
        std::istringstream fields(line);
        int node = 0;
        double x = 0;
        double y = 0;
        if (!(fields >> node >> x >> y)) continue;
        if (node < 1 || node > net.nodes) continue;
        net.x[At(node)] = static_cast<int>(x);
        net.y[At(node)] = static_cast<int>(y);
    }
}

// When the first through node is at or below the zone count, zone nodes may be passed through.
// Each zone then gets an extra centroid node nodes+k at zone node k's coordinates, joined to it by
// a zero-time type-3 link. For example, 24 nodes and 24 zones give 48 nodes. Otherwise nodes
// 1..zones are the centroids, and arcs touching them become type-3 links.
void LoadNetworkTables(Context& ctx, const TntpNetwork& t, std::vector<ArcLink>& placed) {
    NetworkState& net = ctx.model.network;
    const bool zonesPassable = t.firstThroughNode <= t.zones;
    const int nodes = zonesPassable ? t.nodes + t.zones : t.nodes;
    net.NodeCount = net.NodesRead = nodes;
    net.NetworkNodes.assign(At(nodes + 1), NodeRecord{});
    net.ZoneNodeIndex.assign(kZoneNodeIndexCells, 0);
    net.ZoneIntrazonalTime.assign(kZoneNodeIndexCells, 0.0);
    net.CentroidCount = net.NetworkZoneCount = net.NetworkCentroidCount = net.ZoneCount = t.zones;
    net.LinkTimeSlots = 1;
    net.Scale = 1;
    net.SystemSpeed = 30;
    for (int n = 1; n <= nodes; ++n) {
        NodeRecord& node = net.NetworkNodes[At(n)];
        const int place = n > t.nodes ? n - t.nodes : n;  // a separate centroid sits on its zone node
        node.X = t.x[At(place)];
        node.Y = t.y[At(place)];
        const int zone = zonesPassable ? (n > t.nodes ? n - t.nodes : 0) : (n <= t.zones ? n : 0);
        node.NodeType = zone > 0 ? 2 : 1;
        if (zone > 0) {
            node.CentroidNumber = zone;
            // ZoneNodeIndex is indexed from 0 by zone, so zone k is stored at k-1.
            net.ZoneNodeIndex[At(zone - 1)] = n;
        }
    }
    // Opposite arcs pair into one link, in arc order.
    net.NetworkLinks.assign(1, LinkRecord{});
    // For each arc, placed holds its link number. The second value is 1 when the arc became its
    // link's A to B direction and 0 when it became B to A.
    placed.assign(t.arcs.size(), ArcLink{});
    std::unordered_map<std::uint64_t, std::vector<int>> waiting;  // (from, to) of a link's A to B arc
    auto key = [](int a, int b) { return (static_cast<std::uint64_t>(a) << 32) | static_cast<std::uint32_t>(b); };
    for (std::size_t i = 0; i < t.arcs.size(); ++i) {
        const TntpArc& a = t.arcs[i];
        // An arc b→a pairs with the earliest still-unpaired link a→b. For example, arcs 1→2 then
        // 2→1 make one link. The first arc creates it with B to A closed, and the second sets that
        // time. A third arc 2→1 would start a new link.
        auto opposite = waiting.find(key(a.to, a.from));
        if (opposite != waiting.end() && !opposite->second.empty()) {
            const int l = opposite->second.front();
            opposite->second.erase(opposite->second.begin());
            LinkRecord& link = net.NetworkLinks[At(l)];
            link.TimeBA = {a.freeFlowTime};
            // Only a type-1 link becomes type 2 here; a type-3 link keeps its type.
            if (link.LinkType == 1) link.LinkType = 2;
            placed[i] = {l, 0};
            continue;
        }
        LinkRecord link;
        link.ANode = a.from;
        link.BNode = a.to;
        const bool connector = !zonesPassable && (a.from <= t.zones || a.to <= t.zones);
        link.LinkType = connector ? 3 : 1;
        link.TimeAB = {a.freeFlowTime};
        // The B to A direction stays at kClosedTime unless an opposite arc arrives later.
        link.TimeBA = {kClosedTime};
        link.LLength = a.length;
        const int dx = std::abs(t.x[At(a.to)] - t.x[At(a.from)]);
        const int dy = std::abs(t.y[At(a.to)] - t.y[At(a.from)]);
        // The code is 1 when the link spans at least as much in x as in y, and 2 otherwise.
        // Without a node file all coordinates are zero, so every non-connector gets 1.
        link.ThroughCode = connector ? 0 : (dx >= dy ? 1 : 2);
        net.NetworkLinks.push_back(link);
        const int l = static_cast<int>(net.NetworkLinks.size()) - 1;
        waiting[key(a.from, a.to)].push_back(l);
        placed[i] = {l, 1};
    }
    // Centroid connectors are appended after every arc link, so arc links keep the numbers
    // recorded in placed.
    if (zonesPassable) {
        for (int k = 1; k <= t.zones; ++k) {
            LinkRecord c;
            c.ANode = t.nodes + k;
            c.BNode = k;
            c.LinkType = 3;
            c.TimeAB = {0.0};
            c.TimeBA = {0.0};
            net.NetworkLinks.push_back(c);
        }
    }
    // The count excludes the blank link in slot 0.
    net.LinkCount = net.LinksRead = static_cast<int>(net.NetworkLinks.size()) - 1;
}

// Each file pair is read once, under the lock; other callers wait meanwhile. A failed read is
// cached as null, so later calls return null without retrying. Returned pointers stay valid for
// the life of the program.
const TntpNetwork* CachedTntpNetwork(const std::string& file, const std::string& nodeFile) {
    static std::mutex lock;
    static std::map<std::string, std::unique_ptr<TntpNetwork>> cache;
    std::lock_guard<std::mutex> guard(lock);
    const auto [at, added] = cache.try_emplace(file + "|" + nodeFile);
    if (added) {
        try {
            auto net = std::make_unique<TntpNetwork>(ReadTntpNetwork(TntpFolder() + file));
            if (!nodeFile.empty()) ReadTntpNodes(*net, TntpFolder() + nodeFile);
            at->second = std::move(net);
        } catch (const std::exception&) {
            at->second.reset();
        }
    }
    return at->second.get();
}

// Arcs are sorted by tail with a counting pass. For example, arcs from nodes 1, 1, 2 with n=2 give
// counts first[2]=2 and first[3]=1. The prefix sums turn these into [0,0,2,3], so node 1 owns
// positions 0..1 and node 2 owns position 2. The array has n+2 cells so first[v+1] exists for v=n.
// Each node's arcs keep file order.
ForwardStar BuildForwardStar(const TntpNetwork& net) {
    ForwardStar g;
    g.nodes = net.nodes;
    g.zones = net.zones;
    const int n = net.nodes;
    g.first.assign(At(n + 2), 0);
    for (const auto& a : net.arcs) ++g.first[At(a.from + 1)];
    for (int v = 1; v <= n + 1; ++v) g.first[At(v)] += g.first[At(v - 1)];
    g.head.resize(net.arcs.size());
    g.tail.resize(net.arcs.size());
    g.cost.resize(net.arcs.size());
    std::vector<int> fill(g.first.begin(), g.first.end());
    for (const auto& a : net.arcs) {
        const int k = fill[At(a.from)]++;
        g.head[At(k)] = a.to;
        g.tail[At(k)] = a.from;
        g.cost[At(k)] = a.freeFlowTime;
    }
    return g;
}

// The search uses lazy deletion: a popped entry whose distance exceeds the stored one is stale and
// skipped. The dist and arcIn arrays must hold nodes+1 cells. Unreached nodes keep 1e300 and -1.
// The return value counts settled nodes, including zones that are reached but not expanded.
std::int64_t HeapDijkstra(const ForwardStar& g, int origin, std::vector<double>& dist, std::vector<int>* arcIn) {
    std::fill(dist.begin(), dist.end(), 1e300);
    if (arcIn != nullptr) std::fill(arcIn->begin(), arcIn->end(), -1);
    using Item = std::pair<double, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> heap;
    std::int64_t settled = 0;
    dist[At(origin)] = 0;
    heap.push({0, origin});
    while (!heap.empty()) {
        const auto [d, v] = heap.top();
        heap.pop();
        if (d > dist[At(v)]) continue;
        ++settled;
        // A zone other than the origin gets a distance and a tree arc, but its outgoing arcs are
        // never relaxed.
        if (v <= g.zones && v != origin) continue;  // zones are not passed through
        for (int k = g.first[At(v)]; k < g.first[At(v + 1)]; ++k) {
            const double nd = d + g.cost[At(k)];
            const int w = g.head[At(k)];
            if (nd < dist[At(w)]) {
                dist[At(w)] = nd;
                if (arcIn != nullptr) (*arcIn)[At(w)] = k;
                heap.push({nd, w});
            }
        }
    }
    return settled;
}

namespace {

// Trees and loading of the origins claimed from `next` into `volume`.
void LoadClaimedOrigins(const TntpNetwork& net, const ForwardStar& graph,
                        const std::function<float(int o, int d)>& trips, std::vector<double>& volume,
                        std::atomic<int>& next) {
    // Each call owns its dist, arcIn and volume arrays. Only the origin counter is shared. Volumes
    // are indexed by forward-star position, not by arc order in the file.
    std::vector<double> dist(At(net.nodes + 1));
    std::vector<int> arcIn(At(net.nodes + 1));
    volume.assign(graph.head.size(), 0.0);
    // The atomic post-increment hands each origin to exactly one caller, and the loop stops once
    // the counter passes the zone count.
    for (int origin = next++; origin <= net.zones; origin = next++) {
        HeapDijkstra(graph, origin, dist, &arcIn);
        for (int d = 1; d <= net.zones; ++d) {
            if (d == origin) continue;
            const double t = trips(origin, d);
            // The loop walks the tree from d back to the origin, adding the trips to each arc on
            // the way. An unreached d has arcIn -1, so nothing is added.
            for (int v = d; arcIn[At(v)] >= 0 && v != origin; v = graph.tail[At(arcIn[At(v)])]) {
                volume[At(arcIn[At(v)])] += t;
            }
        }
    }
}

}  // namespace

// Runs the same claiming loop on the calling thread alone, with its own counter.
void BaselineTreesAndLoading(const TntpNetwork& net, const ForwardStar& graph,
                             const std::function<float(int o, int d)>& trips, std::vector<double>& volume) {
    std::atomic<int> next{1};
    LoadClaimedOrigins(net, graph, trips, volume, next);
}

// Starts threads-1 workers, and the calling thread does a share too. Each volume vector has one
// writer, and they are summed only after every join. A thread count below 1 counts as 1. The trips
// function may be called from several threads at once.
void BaselineTreesAndLoadingOn(const TntpNetwork& net, const ForwardStar& graph,
                               const std::function<float(int o, int d)>& trips, std::vector<double>& volume,
                               int threads) {
    std::atomic<int> next{1};
    std::vector<std::vector<double>> volumes(At(std::max(threads, 1)));
    std::vector<std::thread> pool;
    for (std::size_t k = 1; k < volumes.size(); ++k) {
        pool.emplace_back([&, k] { LoadClaimedOrigins(net, graph, trips, volumes[k], next); });
    }
    LoadClaimedOrigins(net, graph, trips, volumes[0], next);
    for (std::thread& t : pool) t.join();
    volume = std::move(volumes[0]);
    for (std::size_t k = 1; k < volumes.size(); ++k) {
        for (std::size_t a = 0; a < volume.size(); ++a) volume[a] += volumes[k][a];
    }
}

// Builds a tree for each zone without loading and returns the total of settled nodes.
std::int64_t BaselineTrees(const TntpNetwork& net, const ForwardStar& graph) {
    std::vector<double> dist(At(net.nodes + 1));
    std::vector<int> arcIn(At(net.nodes + 1));
    std::int64_t settled = 0;
    for (int origin = 1; origin <= net.zones; ++origin) settled += HeapDijkstra(graph, origin, dist, &arcIn);
    return settled;
}

// Each of the three adjacency arrays gets 2*LinkCount+1 zeroed cells, owned by the run's destroy
// list. ForceVines is set before adjust, so adjust can override it. MarkTurnPenaltyNodes runs
// last, so it sees whatever adjust changed.
void PreparePathNetwork(Context& ctx, const TntpNetwork& net, const std::function<void(Context&)>& adjust) {
    std::vector<ArcLink> placed;
    LoadNetworkTables(ctx, net, placed);
    NetworkState& tables = ctx.model.network;
    PassState& pass = ctx.run.pass;
    const auto size = At(2 * tables.LinkCount + 1);
    pass.AdjacentLinks = ctx.run.RunDestroyList.AllocZeroed<int>(size);
    pass.AdjacentNodes = ctx.run.RunDestroyList.AllocZeroed<int>(size);
    pass.AdjacentRanks = ctx.run.RunDestroyList.AllocZeroed<int>(size);
    AnalyzeConnections(ctx);
    RankLinksByBearing(ctx);
    ctx.params.ForceVines = 'N';
    if (adjust) adjust(ctx);
    MarkTurnPenaltyNodes(ctx);
}

}  // namespace kez::bench
