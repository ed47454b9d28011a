// The transit tree's candidate heap against a plain scan of the candidate list,
// transcribed below: on networks of equal link times, where nearly every choice
// is a tie, both settle the same nodes in the same order with the same labels
// and link weights.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/recording_host.h"
#include "support/transit_fixture.h"
#include "transit/transit_network.h"
#include "transit/transit_paths.h"

namespace kez {
namespace {

using fixture::TransitProject;

// The scan: the candidates in a list; each selection walks the whole list, drops
// the entries settled since (the last entry takes a dropped one's place) and keeps
// the first least label below 99999.
struct ListScanTree {
    const TransitNetwork& net;
    const ParameterStore& p;
    // Both arrays are indexed from 1, with slot 0 unused: labels by node, sized NodeCount()+1, and
    // weights by link, sized LinkCount()+1.
    std::vector<double> label, weight;
    // Nodes in the order they are settled, root first; the test compares this sequence whole
    // against the heap's.
    std::vector<int> order;
    // One byte flag per node. oneWay records, when a node first becomes a candidate, whether the
    // link that reached it had TimeBA above 99998; later improvements do not change it.
    std::vector<char> settled, candidate, oneWay;
    // Candidate node ids sit in slots 1..count. An entry can go stale (candidate cleared) and
    // stays in the list until the next SettleNext walk drops it.
    std::vector<int> list;
    int count = 0;

    ListScanTree(const TransitNetwork& n, const ParameterStore& params) : net(n), p(params) {}

    // Only nodes of these kinds are subject to the one-way penalty in Expand and the zero weight
    // in SettleNext.
    static bool RuleKind(int kind) { return kind == kRuleStopKind || kind == kSubNode2Kind; }

    // Gives 1 when Theta*d is within 0.000001 of zero, exp(Theta*d) when it lies between -15 and
    // -0.000001, and 0 otherwise. For example, Theta 0.3 and d -2 give exp(-0.6), about 0.549;
    // Theta 0 always gives 1.
    double SplitWeight(double d) const {
        const double y = p.Theta * d;
        if (y >= -0.000001 && y <= 0.000001) return 1;
        if (y > -15 && y < -0.000001) return std::exp(y);
        return 0;
    }

    // Resets all state, so one tree serves every root in turn. It settles the root at label 0,
    // then alternates Expand and SettleNext until no candidate is left.
    void Build(int root) {
        const auto nodes = static_cast<std::size_t>(net.NodeCount()) + 1;
        label.assign(nodes, 99999.0);
        settled.assign(nodes, 0);
        candidate.assign(nodes, 0);
        oneWay.assign(nodes, 0);
        list.assign(nodes + 1, 0);
        weight.assign(static_cast<std::size_t>(net.LinkCount()) + 1, 0.0);
        order.clear();
        count = 0;
        order.push_back(root);
        settled[static_cast<std::size_t>(root)] = 1;
        label[static_cast<std::size_t>(root)] = 0;
        int current = root;
        const TransitNode& r = net.Nodes[static_cast<std::size_t>(root)];
        // A root whose Kind is at most kMaxTransferRoutes has Kind sub-nodes,
        // SubNodeBase+1..SubNodeBase+Kind. All of them become candidates at label 0, and every
        // link around the root gets weight 1.
        if (r.Kind <= kMaxTransferRoutes) {
            for (int j = 1; j <= r.Kind; ++j) {
                const auto v = static_cast<std::size_t>(r.SubNodeBase + j);
                list[static_cast<std::size_t>(j)] = static_cast<int>(v);
                label[v] = 0;
                candidate[v] = 1;
            }
            for (int e = r.NeighbourFirst; e < r.NeighbourFirst + r.NeighbourCount; ++e) {
                weight[static_cast<std::size_t>(net.NeighbourLinks[static_cast<std::size_t>(e)])] = 1;
            }
            // The first sub-node is settled at once and expansion starts from it. Its slot 1 entry
            // is now stale, and the next walk drops it; count = Kind exposes the other sub-nodes.
            current = r.SubNodeBase + 1;
            order.push_back(current);
            settled[static_cast<std::size_t>(current)] = 1;
            candidate[static_cast<std::size_t>(current)] = 0;
            count = r.Kind;
        }
        // SettleNext returns 0 once no candidate has a label below 99999.
        while (current != 0) {
            Expand(current);
            current = SettleNext();
        }
    }

    // Relaxes each unsettled neighbour of u. If u is the link's A end, the cost is TimeBA;
    // otherwise it is TimeAB plus ExtraAB. Either way it is added to u's label.
    void Expand(int u) {
        const TransitNode& node = net.Nodes[static_cast<std::size_t>(u)];
        for (int e = node.NeighbourFirst; e < node.NeighbourFirst + node.NeighbourCount; ++e) {
            const auto v = static_cast<std::size_t>(net.NeighbourNodes[static_cast<std::size_t>(e)]);
            if (settled[v]) continue;
            const TransitLink& l = net.Links[static_cast<std::size_t>(net.NeighbourLinks[static_cast<std::size_t>(e)])];
            double t = l.A == u ? l.TimeBA + label[static_cast<std::size_t>(u)]
                                : l.TimeAB + l.ExtraAB + label[static_cast<std::size_t>(u)];
            // With non-negative labels and times, the added 99999 makes t at least 99999, so the
            // neighbour cannot be reached through u while its label is still the initial 99999.
            if (RuleKind(node.Kind) && oneWay[static_cast<std::size_t>(u)] && l.TimeBA > 99998 && l.Code >= 0) {
                t += 99999.0;
            }
            // The strict comparison means that on a tie the first node to relax v keeps it. The
            // candidate flag keeps v from entering the list twice.
            if (t < label[v]) {
                label[v] = t;
                if (!candidate[v]) {
                    list[static_cast<std::size_t>(++count)] = static_cast<int>(v);
                    oneWay[v] = l.TimeBA > 99998;
                    candidate[v] = 1;
                }
            }
        }
    }

    // A stale entry is replaced by the last one without advancing, so the moved entry is examined
    // next. The strict < keeps the first least label in this reshuffled order. For example, with
    // list [a,b,c], a stale and b, c both at 5, c moves to slot 1 and wins.
    int SettleNext() {
        int best = 0;
        double bestLabel = 99999.0;
        int at = 1;
        while (at <= count) {
            const int v = list[static_cast<std::size_t>(at)];
            if (!candidate[static_cast<std::size_t>(v)]) {
                list[static_cast<std::size_t>(at)] = list[static_cast<std::size_t>(count)];
                --count;
                continue;
            }
            if (label[static_cast<std::size_t>(v)] < bestLabel) {
                bestLabel = label[static_cast<std::size_t>(v)];
                best = v;
            }
            ++at;
        }
        if (best == 0) return 0;
        const TransitNode& node = net.Nodes[static_cast<std::size_t>(best)];
        bool limited = false;
        double limit = 0;
        // TransferKind 1, 2 and 3 choose CoordLimit, TransferLimitS2 and TransferLimitS3; other
        // sub-nodes use TransferLimit. Stops and transfer points use StopLimit, and other kinds
        // set no weights here.
        if (node.Kind == kSubNodeKind || node.Kind == kSubNode2Kind) {
            limited = true;
            limit = node.TransferKind == 1   ? net.CoordLimit
                    : node.TransferKind == 2 ? net.TransferLimitS2
                    : node.TransferKind == 3 ? net.TransferLimitS3
                                             : net.TransferLimit;
        } else if (node.Kind == kStopKind || node.Kind == kRuleStopKind || node.Kind <= kMaxTransferRoutes) {
            limited = true;
            limit = net.StopLimit;
        }
        // For each settled neighbour, d is the link's slack: best's label minus the neighbour's
        // label and the link cost. For example, labels 10 and 4 with c 6 give d 0. A weight is
        // written only when d exceeds the limit; otherwise it keeps its earlier value.
        for (int e = node.NeighbourFirst; e < node.NeighbourFirst + node.NeighbourCount; ++e) {
            const auto v = static_cast<std::size_t>(net.NeighbourNodes[static_cast<std::size_t>(e)]);
            if (!settled[v]) continue;
            const auto k = static_cast<std::size_t>(net.NeighbourLinks[static_cast<std::size_t>(e)]);
            const TransitLink& l = net.Links[k];
            const double c = l.A == best ? l.TimeAB + l.ExtraAB : l.TimeBA + l.ExtraBA;
            const double d = label[static_cast<std::size_t>(best)] - label[v] - c;
            if (limited && d > limit) weight[k] = SplitWeight(d);
            // This runs after the split weight, so it overrides it.
            if (RuleKind(net.Nodes[v].Kind) && oneWay[v] && l.TimeBA > 99998 && l.Code >= 0) weight[k] = 0;
        }
        order.push_back(best);
        settled[static_cast<std::size_t>(best)] = 1;
        candidate[static_cast<std::size_t>(best)] = 0;
        return best;
    }
};

// The network read and rebuilt as the step does, with its negated tolerances.
TransitNetwork Rebuilt(TransitProject& t, const fixture::TransitNetworkSpec& spec) {
    t.WriteNetwork(spec);
    TransitNetwork net;
    const ParameterStore& p = t.ctx.params;
    net.TransferLimit = -p.TransferLimitIn;
    net.CoordLimit = -p.CoordLimitIn;
    net.StopLimit = -p.StopLimitIn;
    net.TransferLimitS2 = -p.TransferLimitS2In;
    net.TransferLimitS3 = -p.TransferLimitS3In;
    ReadTransitNetwork(t.ctx, net, 1);
    if (!t.ctx.Stopped()) MatchTransitCentroids(t.ctx, net);
    if (!t.ctx.Stopped()) RebuildTransitNetwork(t.ctx, net);
    return net;
}

std::vector<std::string> Labels(int zones) {
    std::vector<std::string> labels;
    for (int z = 1; z <= zones; ++z) labels.push_back("Z" + std::to_string(z));
    return labels;
}

TEST(TransitTree, HeapSettlesAsTheListScanDoes) {
    struct Case {
        const char* name;
        fixture::TransitNetworkSpec spec;
        int zones;
        double theta;
    };
    // In the second case Theta is 0, so every weight SplitWeight writes is 1.
    const Case cases[] = {
        {"grid", fixture::GridTransitNetwork(6, 7, 5), 5, 0.3},
        {"grid, every other column", fixture::GridTransitNetwork(5, 9, 4, 2), 4, 0},
        {"line with an express", fixture::EqualTimesTransitNetwork(7), 7, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransitProject t(Labels(c.zones));
        t.ctx.params.Theta = c.theta;
        t.ctx.params.StopLimitIn = t.ctx.params.TransferLimitIn = t.ctx.params.CoordLimitIn = 20;
        const TransitNetwork net = Rebuilt(t, c.spec);
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
        TransitTree heap(net, t.ctx.params);
        ListScanTree scan(net, t.ctx.params);
        // Counts successive settled pairs with equal labels, summed over every root.
        int ties = 0;
        // Every node as a root: stops, transfer points (all their sub-nodes start
        // at 0), sub-nodes and centroids.
        for (int root = 1; root <= net.NodeCount(); ++root) {
            SCOPED_TRACE(root);
            heap.Build(root);
            scan.Build(root);
            // The order is compared first, so a different tie choice is reported before the labels
            // and weights it affects.
            ASSERT_EQ(heap.order, scan.order);
            for (int v = 1; v <= net.NodeCount(); ++v) {
                ASSERT_EQ(heap.label[static_cast<std::size_t>(v)], scan.label[static_cast<std::size_t>(v)]) << v;
            }
            for (int k = 1; k <= net.LinkCount(); ++k) {
                ASSERT_EQ(heap.weight[static_cast<std::size_t>(k)], scan.weight[static_cast<std::size_t>(k)]) << k;
            }
            for (std::size_t i = 1; i < scan.order.size(); ++i) {
                // The bool comparison adds 1 for each tie.
                ties += scan.label[static_cast<std::size_t>(scan.order[i])] ==
                        scan.label[static_cast<std::size_t>(scan.order[i - 1])];
            }
        }
        // The case is one of ties: many successive winners share their label.
        EXPECT_GT(ties, net.NodeCount());
    }
}

}  // namespace
}  // namespace kez
