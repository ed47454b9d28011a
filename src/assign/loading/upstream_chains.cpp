// Upstream chains through pass-through nodes.
#include "assign/loading/upstream_chains.h"

#include <algorithm>
#include <vector>

#include "model/context.h"
#include "model/network/network_files.h"
#include "model/network/network_lines.h"
#include "model/tables/work_file_fields.h"

namespace kez {

namespace {

// One line of "UpNodes.tmp": the two neighbours of a pass-through node, the lengths
// and links toward them, and whether traffic can enter the node from each.
struct PassThroughNode {
    int neighbour[2] = {};
    double length[2] = {};
    int enters[2] = {};
    int link[2] = {};
};

// The least of the nodes whose lane groups a worker walks.
constexpr std::size_t kLeastWalkedNodes = 256;

}  // namespace

bool ExtendUpstreamChains(Context& ctx) {
    const int nodes = ctx.model.network.NodeCount;
    const int links = ctx.model.network.LinkCount;
    WorkFileLines file(ctx);
    if (!file.Open(TempFolder(ctx) + "UpNodes.tmp", true)) return false;
    std::vector<PassThroughNode> records(static_cast<std::size_t>(std::max(nodes, 0) + 1));
    std::vector<bool> present(records.size(), false);
    bool listed = false;
    FieldLine line;
    while (file.Next(line)) {
        int node = 0;
        PassThroughNode r;
        if (!line.Int(node) || !line.Int(r.neighbour[0]) || !line.Int(r.neighbour[1]) || !line.Real(r.length[0]) ||
            !line.Real(r.length[1]) || !line.Int(r.enters[0]) || !line.Int(r.enters[1]) || !line.Int(r.link[0]) ||
            !line.Int(r.link[1])) {
            return file.Fail();
        }
        const auto inRange = [](int v, int low, int high) { return v >= low && v <= high; };
        if (!inRange(node, 1, nodes) || !inRange(r.neighbour[0], 0, nodes) || !inRange(r.neighbour[1], 0, nodes) ||
            !inRange(r.link[0], 0, links) || !inRange(r.link[1], 0, links)) {
            return file.Fail();
        }
        records[static_cast<std::size_t>(node)] = r;
        present[static_cast<std::size_t>(node)] = true;
        listed = true;
    }
    if (!listed) return true;
    // The workers walk the lane groups of ranges of nodes; the walk of one lane group
    // marks the nodes it passes with its own number, each worker in its own marks.
    auto& intersections = ctx.model.Intersections;
    const std::size_t end = std::min(intersections.size(), records.size());
    const WorkRanges ranges(end, NetworkWorkerCount(ctx), kLeastWalkedNodes);
    return RunRanges(ctx, ranges.Count(), [&](int k) {
        std::vector<long long> passedBy(records.size(), 0);
        long long walk = 0;
        for (std::size_t i = std::max<std::size_t>(ranges.First(k), 1); i < ranges.First(k + 1); ++i) {
            IntersectionRecord* record = intersections[i].get();
            if (record == nullptr) continue;
            for (int g = 1; g <= record->NumberApproaches; ++g) {
                LaneGroupRecord& group = record->App[static_cast<std::size_t>(g)];
                ++walk;
                int d = static_cast<int>(i);
                int u = group.UpStreamNode;
                while (u > 0 && u <= nodes && present[static_cast<std::size_t>(u)]) {
                    if (passedBy[static_cast<std::size_t>(u)] == walk) break;  // a ring of pass-through nodes
                    passedBy[static_cast<std::size_t>(u)] = walk;
                    const PassThroughNode& r = records[static_cast<std::size_t>(u)];
                    int side = -1;  // the side the walk leaves by
                    if (d == r.neighbour[0] && r.enters[1] != 0) {
                        side = 1;
                    } else if (d == r.neighbour[1] && r.enters[0] != 0) {
                        side = 0;
                    } else {
                        break;
                    }
                    group.LLength += r.length[side];
                    d = u;
                    u = r.neighbour[side];
                    group.UpStreamNode = u;
                    group.UpStreamLink = r.link[side];
                }
            }
        }
    });
}

}  // namespace kez
