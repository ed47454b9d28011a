// The path search against the reference tree (a plain candidate list scanned for
// its least impedance) on generated grids with zones and integer times, so that
// equal paths abound: every predecessor, arrival, zone time and clock, and node
// time agree, vines on and off, with and without priced turns, on a network of
// separate parts.
#include <gtest/gtest.h>

#include "paths/path_driver.h"
#include "paths/search/path_network.h"
#include "paths/search/path_search.h"
#include "support/memory_network.h"
#include "support/path_fixture.h"
#include "support/reference_tree.h"

namespace kez {
namespace {

using fixture::GridSpec;
using fixture::PathProject;

void ExpectSameTrees(Context& ctx) {
    MarkTurnPenaltyNodes(ctx);
    const PathNetwork network = BuildPathNetwork(ctx, 1);
    PathSearch search(network);
    const NetworkState& net = ctx.model.network;
    for (int z = 1; z <= net.CentroidCount; ++z) {
        const int root = net.ZoneNodeIndex[static_cast<std::size_t>(z - 1)];
        SCOPED_TRACE("origin " + std::to_string(z));
        search.BuildTree(root);
        const fixture::ReferenceTree ref = fixture::BuildReferenceTree(ctx, root, 1);
        int mismatches = 0;
        for (int l = 1; l <= net.LinkCount && mismatches < 5; ++l) {
            for (int e = 0; e <= 1; ++e) {
                if (search.PreviousLink(2 * l + e) != ref.previous[static_cast<std::size_t>(l)][static_cast<std::size_t>(e)]) {
                    ADD_FAILURE() << "predecessor of link " << l << " direction " << e;
                    ++mismatches;
                }
            }
        }
        for (int n = 1; n <= net.NodesRead && mismatches < 5; ++n) {
            if (search.NodeArrivalLink(n) != ref.arrival[static_cast<std::size_t>(n)] ||
                search.NodeTime(n) != ref.nodeTime[static_cast<std::size_t>(n)] ||
                search.NodeClock(n) != ref.nodeClock[static_cast<std::size_t>(n)]) {
                ADD_FAILURE() << "node " << n;
                ++mismatches;
            }
        }
        for (int d = 1; d <= net.CentroidCount && mismatches < 5; ++d) {
            if (search.ZoneTime(d) != ref.zoneTime[static_cast<std::size_t>(d)] ||
                search.ZoneClock(d) != ref.zoneClock[static_cast<std::size_t>(d)] ||
                search.ZoneDistance(d) != ref.zoneDistance[static_cast<std::size_t>(d)]) {
                ADD_FAILURE() << "zone " << d;
                ++mismatches;
            }
        }
        if (mismatches > 0) return;
    }
}

TEST(PathReference, FastSearchBuildsTheReferenceTreesOnGrids) {
    struct Case {
        const char* name;
        char forceVines;
        GridSpec grid;
        char tripDistance;
    } cases[] = {
        {"vines forced", 'Y', {.cols = 9, .rows = 7, .maxTime = 3, .seed = 1}, 'N'},
        {"vines closed", 'N', {.cols = 9, .rows = 7, .maxTime = 3, .seed = 2}, 'N'},
        {"all times equal, vines closed", 'N', {.cols = 8, .rows = 8, .maxTime = 1, .seed = 3}, 'Y'},
        {"all times equal, vines forced", 'Y', {.cols = 6, .rows = 9, .maxTime = 1, .seed = 4}, 'N'},
        {"priced turns, vines closed", 'N', {.cols = 8, .rows = 6, .maxTime = 2, .penaltyEvery = 2, .seed = 5}, 'Y'},
        {"priced turns everywhere, vines forced", 'Y', {.cols = 7, .rows = 7, .maxTime = 2, .penaltyEvery = 1, .seed = 6}, 'N'},
        // The search stores the nodes part by part, in its own order.
        {"two parts and a zone without links, vines closed", 'N',
         {.cols = 7, .rows = 8, .maxTime = 2, .penaltyEvery = 3, .seed = 7, .cutBeforeRow = 4, .zoneWithoutLink = true},
         'Y'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathProject p;
        p.ctx.params.ForceVines = c.forceVines;
        p.ctx.params.TripDistance = c.tripDistance;
        fixture::BuildGrid(p.ctx, c.grid);
        ExpectSameTrees(p.ctx);
    }
}

}  // namespace
}  // namespace kez
