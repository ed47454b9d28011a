// The reference tree, step by step as the label-setting search is specified.
#include "support/reference_tree.h"

#include "paths/path_state.h"

namespace kez::fixture {

namespace {

// Marks unreached labels and barred turns; a label at or above it counts as unreached.
constexpr double kInf = 999999;

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// One search's state. Each link has a label per direction (0 for B to A, 1 for A to B). Link 0 is
// the root's virtual link, from which the first expansion starts.
struct Search {
    const Context& ctx;
    const NetworkState& net;
    const ParameterStore& p;
    const PassState& pass;
    int cls;
    // w weighs link times and penalties and d weighs link length in the impedance; distance says
    // whether zone distances are recorded.
    double w, d;
    bool distance;

    // Labels by link and direction.
    std::vector<std::array<int, 2>> previous;
    // time holds the weighted impedance that decides the order, clock the unweighted time, and
    // dist the accumulated length.
    std::vector<std::array<double, 2>> time, clock, dist;
    // labeled marks directions that are settled or barred; inCandidates marks directions currently
    // held in the candidate array.
    std::vector<std::array<bool, 2>> labeled, inCandidates;
    // An unordered array at positions 1..count, with at most one slot per link direction.
    std::vector<int> candLink, candDir;  // positions 1..count
    int count = 0;

    // The direction settled last and the node at its head; the next Expand starts from here.
    int curLink = 0, curDir = 1, curNode = 0;
    double bestTime = 0, bestClock = 0, bestDistance = 0;
    bool done = false, atCentroid = false;

    // arrival[n] is the first link settled into node n, or 0 when none is.
    std::vector<int> arrival;
    std::vector<double> zoneTime, zoneClock, zoneDistance, nodeTime, nodeClock;

    Search(const Context& c, int vehicleClass)
        : ctx(c), net(c.model.network), p(c.params), pass(c.run.pass), cls(vehicleClass) {
        w = p.ClassTimeWeight[At(cls)];
        d = p.ClassDistanceWeight[At(cls)];
        distance = p.TripDistance == 'Y';
    }

    const LinkRecord& Link(int l) const { return net.NetworkLinks[At(l)]; }
    // Link 0 counts as type 3, so the root's expansion gets no movement penalties.
    int Type(int l) const { return l == 0 ? 3 : Link(l).LinkType; }
    // A node beyond the table's size counts as having no turn penalties.
    bool TurnNode(int n) const {
        const auto& t = ctx.paths->TurnPenaltyNodes;
        return At(n) < t.size() && t[At(n)] != 0;
    }

    // Finds the penalty for turning from `in` to `out`. It gives zeros when no record matches or
    // `in` is beyond the table.
    void LookUp(int in, int out, double& v, double& t) const {
        v = 0;
        t = 0;
        if (At(in) >= ctx.model.LinkPenalties.size()) return;
        for (const LinkPenaltyRecord& e : ctx.model.LinkPenalties[At(in)]) {
            if (e.OutLink == out) {
                v = e.Penalty;
                t = e.TrueLeftPenalty;
                return;
            }
        }
    }

    // Adds the link's own time and weighted cost to the turn's values, then lowers the label of
    // (l, e) only when the new total is strictly smaller, so the first label found wins a tie.
    // Example: w=1, d=0.1, own time 2, extra 0.5, length 3 and a turn impedance of 0 give 2.5 +
    // 0.3 = 2.8.
    void Relax(int l, int e, double impedance, double step, double distanceStep) {
        const double ownTime = e == 1 ? Link(l).TimeAB[0] : Link(l).TimeBA[0];
        const double extra = e == 1 ? Link(l).ExtraTimeAB : Link(l).ExtraTimeBA;
        step += ownTime;
        impedance += w * (extra + ownTime) + d * Link(l).LLength;
        // Clamping keeps every step nonnegative, so a label is never below that of the direction
        // it came from.
        if (impedance < 0) impedance = 0;
        if (step < 0) step = 0;
        const double t = time[At(curLink)][At(curDir)] + impedance;
        if (t < time[At(l)][At(e)]) {
            time[At(l)][At(e)] = t;
            clock[At(l)][At(e)] = clock[At(curLink)][At(curDir)] + step;
            dist[At(l)][At(e)] = dist[At(curLink)][At(curDir)] + distanceStep;
            previous[At(l)][At(e)] = curLink;
            // A direction enters the array once; a later improvement only changes its label.
            if (!inCandidates[At(l)][At(e)]) {
                ++count;
                candLink[At(count)] = l;
                candDir[At(count)] = e;
                inCandidates[At(l)][At(e)] = true;
            }
        }
    }

    // Relaxes every unbarred direction of curNode's adjacency block, entries 0..Nl. An entry is
    // taken A to B (1) when its link starts at the node, and B to A otherwise.
    void Expand() {
        const int n = curNode;
        const int c = curLink;
        const NodeRecord& node = net.NetworkNodes[At(n)];
        const bool intersection = node.NodeType == 1;
        const bool perTurn = At(c) < ctx.model.LinkPenalties.size() && !ctx.model.LinkPenalties[At(c)].empty();
        auto entryLink = [&](int k) { return pass.AdjacentLinks[node.Ll + k]; };
        auto entryDir = [&](int k) { return Link(entryLink(k)).ANode == n ? 1 : 0; };
        // Movement penalties apply only at a turn-penalty node with at least three entries, and
        // never when leaving the root.
        if (TurnNode(n) && node.Nl > 1 && Type(c) != 3) {
            double through = 0, left = 0, rightOK = 0, rightNo = 0;
            if (intersection) {
                through = node.Penalties.ThroughPenalty;
                left = node.Penalties.LeftPenalty;
                rightOK = node.Penalties.RightOKRedPenalty;
                rightNo = node.Penalties.RightNoRedPenalty;
            }
            // Arriving on a type 4 link, every movement taken as a left is barred.
            if (Type(c) == 4) left = kInf;
            const double uTurn = intersection && !node.Penalties.UTurnPermit ? kInf : 0;
            int connectors = 0;
            int a = 0;
            // partner is the straight-on entry, found by a matching ThroughCode. -251 means none,
            // and a negative value marks a type 1 link that starts at this node. Entries ranked
            // above 250 count as connectors.
            int partner = -251;
            for (int k = 0; k <= node.Nl; ++k) {
                const int l = entryLink(k);
                if (pass.AdjacentRanks[node.Ll + k] > 250) ++connectors;
                if (l == c) {
                    a = k;
                } else if (Link(l).ThroughCode == Link(c).ThroughCode) {
                    if (Type(l) == 2 || Type(l) == 4) partner = k;
                    if (Type(l) == 1 && Link(l).BNode == n) {
                        partner = k;
                    } else if (Type(l) == 1 && Link(l).ANode == n) {
                        partner = -k;
                    }
                }
            }
            // m counts the non-connector entries. Ranks below the arrival's are raised by m, so
            // ranks run on from the arrival around the node. Example: with four entries, no
            // connectors and the arrival ranked 3, ranks 1, 2, 3, 4 become 5, 6, 3, 4, and the
            // entry ranked 4 is next after the arrival.
            const int m = (node.Nl + 1) - connectors;
            std::vector<int> rel(At(node.Nl + 1));
            const int rankA = pass.AdjacentRanks[node.Ll + a];
            for (int k = 0; k <= node.Nl; ++k) {
                const int r = pass.AdjacentRanks[node.Ll + k];
                rel[At(k)] = r < rankA ? r + m : r;
            }
            for (int k = 0; k <= node.Nl; ++k) {
                const int l = entryLink(k);
                const int e = entryDir(k);
                if (labeled[At(l)][At(e)]) continue;
                double impedance = 0;
                double step = 0;
                if (perTurn) {
                    double v, t;
                    LookUp(c, l, v, t);
                    impedance += w * v;
                    step += t;
                }
                if (k == a) impedance += w * uTurn;
                if (Type(l) != 3) {
                    double movement;
                    if (partner == -251) {
                        // With no straight-on entry, the entry ranked next after the arrival takes
                        // RightOKRedPenalty and every other entry takes RightNoRedPenalty.
                        movement = rel[At(k)] == rel[At(a)] + 1 ? rightOK : rightNo;
                    } else if ((partner < 0 && -partner == k) || partner == k) {
                        movement = through;
                    } else if (partner < 0 || (rel[At(k)] <= rel[At(partner)] && k != a)) {
                        movement = rel[At(k)] == rel[At(a)] + 1 ? rightOK : rightNo;
                    } else {
                        movement = left;
                    }
                    impedance += w * movement;
                }
                Relax(l, e, impedance, step, Link(l).LLength);
            }
            return;
        }
        // At any other node only ThroughPenalty applies, and only at intersections, not from the
        // root and not onto type 3 links.
        const double u = intersection && Type(c) != 3 ? node.Penalties.ThroughPenalty : 0;
        for (int k = 0; k <= node.Nl; ++k) {
            const int l = entryLink(k);
            const int e = entryDir(k);
            if (labeled[At(l)][At(e)]) continue;
            double impedance = w * (Type(l) == 3 ? 0 : u);
            double step = 0;
            if (perTurn) {
                double v, t;
                LookUp(c, l, v, t);
                impedance += w * v;
                step += t;
            }
            // Going back on the arriving link is barred unless the intersection permits U-turns.
            // The total then reaches kInf and can never lower a label.
            if (l == c && !(intersection && node.Penalties.UTurnPermit)) {
                step = kInf;
                impedance = kInf;
            }
            Relax(l, e, impedance, step, Link(l).LLength);
        }
    }

    // Settles the candidate with the least time, taking the earlier position on a tie. It repeats
    // while the settled node is a centroid, so a zone node is recorded but never expanded.
    void Select() {
        do {
            bestTime = kInf;
            int i = 1;
            while (i <= count) {
                const int l = candLink[At(i)];
                const int e = candDir[At(i)];
                if (!inCandidates[At(l)][At(e)]) {
                    // The last entry moves into slot i and is examined next, without advancing i.
                    candLink[At(i)] = candLink[At(count)];
                    candDir[At(i)] = candDir[At(count)];
                    --count;
                    continue;
                }
                if (time[At(l)][At(e)] < bestTime) {
                    bestTime = time[At(l)][At(e)];
                    bestClock = clock[At(l)][At(e)];
                    bestDistance = dist[At(l)][At(e)];
                    curLink = l;
                    curDir = e;
                }
                ++i;
            }
            // An empty array, or one holding only unreached labels, ends the search.
            if (bestTime >= kInf) {
                done = true;
                return;
            }
            labeled[At(curLink)][At(curDir)] = true;
            curNode = curDir == 1 ? Link(curLink).BNode : Link(curLink).ANode;
            // The entry stays in the array until the next scan drops it.
            inCandidates[At(curLink)][At(curDir)] = false;
            if (arrival[At(curNode)] == 0) arrival[At(curNode)] = curLink;
            const NodeRecord& node = net.NetworkNodes[At(curNode)];
            atCentroid = node.NodeType == 2 || node.NodeType == 5;
            if (atCentroid) {
                const int z = node.CentroidNumber;
                // Only a zone's first settlement sets its values; later arrivals at the same zone
                // are ignored.
                if (zoneTime[At(z)] >= kInf) {
                    zoneTime[At(z)] = bestTime;
                    zoneClock[At(z)] = bestClock;
                    if (distance) zoneDistance[At(z)] = bestDistance;
                }
            } else if (nodeTime[At(curNode)] >= kInf) {
                nodeTime[At(curNode)] = bestTime;
                nodeClock[At(curNode)] = bestClock;
            }
            // Without forced vines, once a node without turn penalties is settled, all its other
            // entering directions are barred, so the node is entered by one link only.
            if (p.ForceVines == 'N' && !TurnNode(curNode)) {
                for (int k = 0; k <= node.Nl; ++k) {
                    const int l = pass.AdjacentLinks[node.Ll + k];
                    if (l == curLink) continue;
                    const int e = Link(l).ANode == curNode ? 0 : 1;
                    inCandidates[At(l)][At(e)] = false;
                    labeled[At(l)][At(e)] = true;
                }
            }
        } while (!done && atCentroid);
    }

    // Sizes every table for LinkCount links and resets all labels, so a Search may run again.
    ReferenceTree Run(int root) {
        const int links = net.LinkCount;
        previous.assign(At(links + 1), {0, 0});
        time.assign(At(links + 1), {kInf, kInf});
        clock.assign(At(links + 1), {0, 0});
        dist.assign(At(links + 1), {0, 0});
        labeled.assign(At(links + 1), {false, false});
        inCandidates.assign(At(links + 1), {false, false});
        for (int l = 1; l <= links; ++l) {
            // Type 1 links are never taken in direction 0 (B to A).
            if (Link(l).LinkType == 1) labeled[At(l)][0] = true;
        }
        candLink.assign(At(2 * links + 1), 0);
        candDir.assign(At(2 * links + 1), 0);
        zoneTime.assign(At(net.CentroidCount + 1), kInf);
        zoneClock.assign(At(net.CentroidCount + 1), kInf);
        // A zone that is never reached keeps a distance of 7200.
        zoneDistance.assign(At(net.CentroidCount + 1), 7200);
        nodeTime.assign(At(net.NodesRead + 1), kInf);
        nodeClock.assign(At(net.NodesRead + 1), kInf);
        arrival.assign(At(net.NodesRead + 1), 0);
        curNode = root;
        curLink = 0;
        curDir = 1;
        // The root's virtual link is settled at time 0, and its previous entry marks the root of
        // the tree.
        labeled[0] = {true, true};
        time[0] = {0, 0};
        previous[0] = {16000000, 16000000};
        // A root with no links (Nl < 0) leaves every label unreached.
        if (net.NetworkNodes[At(root)].Nl >= 0) {
            do {
                Expand();
                Select();
            } while (!done);
        }
        return {previous, arrival, zoneTime, zoneClock, zoneDistance, nodeTime, nodeClock};
    }
};

}  // namespace

ReferenceTree BuildReferenceTree(const Context& ctx, int root, int vehicleClass) {
    return Search(ctx, vehicleClass).Run(root);
}

}  // namespace kez::fixture
