/*
 * Reads the central-node ties of "IntTag.tmp", turns them into complex intersections, and
 * classifies every movement at each signal or sign intersection. ReadTies gives each node up to
 * four partners. BuildComplexIntersections places each central node's partners by bearing, marks
 * the links that join two partners as interior links, and looks up the link that feeds each
 * interior end. WriteTurns classifies each approach-to-exit movement by adjacency ranks. Both
 * builders read the adjacency blocks and Ll/Nl, and WriteTurns also reads AdjacentRanks, which
 * RankLinksByBearing fills for nodes with Nl > 1.
 */
#include "paths/preparation/intersection_turns.h"

#include <array>
#include <limits>
#include <string>
#include <vector>

#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_detail.h"
#include "model/network/network_files.h"
#include "model/tables/add_files_text.h"
#include "paths/preparation/adjacency.h"
#include "paths/search/work_lines.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

constexpr int kMostPartners = 4;

// The partners of a node as read from "IntTag.tmp", and their places by bearing.
struct Partners {
    // Partners filled so far, 0 .. kMostPartners.
    int count = 0;
    // Place 1 .. count in ascending bearing, set by BuildComplexIntersections; 0 until then.
    std::array<int, kMostPartners> node{};
    std::array<int, kMostPartners> place{};
};

// One link that joins two partners of a central node.
struct InteriorLink {
    // A centralnode of 0 marks a link that is not interior; an upstream link of 0 means none was
    // found.
    int anode = 0, bnode = 0, centralnode = 0, upstreamlinka = 0, upstreamlinkb = 0;
};

// The ties of "IntTag.tmp": the first two integers of every line.
std::vector<Partners> ReadTies(Context& ctx) {
    const NetworkState& net = ctx.model.network;
    const std::string path = ctx.files.Resolve(TempFolder(ctx), "IntTag.tmp");
    TextReader in;
    // A missing file or a bad line throws rather than stopping the run through ctx.
    if (!in.Open(path)) throw FileError(path, "Cannot find " + path);
    std::vector<Partners> partners(static_cast<std::size_t>(std::max(net.NodeCount, 0)) + 1);
    std::string line;
    while (in.ReadLine(line)) {
        if (line.find_first_not_of(" \t") == std::string::npos) continue;
        TextReader fields = TextReader::FromString(line, path);
        int a = 0, b = 0;
        if (fields.ReadInteger(a) != TextReader::Status::Ok || fields.ReadInteger(b) != TextReader::Status::Ok ||
            a < 1 || b < 1 || a > net.NodeCount || b > net.NodeCount) {
            // Both integers must be node numbers 1 .. NodeCount; any further fields on the line
            // are not read.
            throw FileError(path, "Problem reading " + path);
        }
        // A tie is recorded both ways. Past four partners a node's further ties are dropped, and a
        // repeated line adds the same partner again.
        for (const auto& [node, other] : {std::pair{a, b}, std::pair{b, a}}) {
            Partners& p = partners[static_cast<std::size_t>(node)];
            if (p.count < kMostPartners) p.node[static_cast<std::size_t>(p.count++)] = other;
        }
    }
    return partners;
}

}  // namespace

void BuildComplexIntersections(Context& ctx) {
    const NetworkState& net = ctx.model.network;
    const PassState& pass = ctx.run.pass;
    const bool leftHand = ctx.params.LeftHand == 'Y';
    std::vector<Partners> partners = ReadTies(ctx);
    // Indexed by link number; entry 0 is unused.
    std::vector<InteriorLink> interior(static_cast<std::size_t>(std::max(net.LinkCount, 0)) + 1);
    auto nodeAt = [&](int n) -> const NodeRecord& { return net.NetworkNodes[static_cast<std::size_t>(n)]; };

    for (int c = 1; c <= net.NodeCount; ++c) {
        Partners& p = partners[static_cast<std::size_t>(c)];
        // A node with one partner has no pair of partners to join, so it gets no entry.
        if (p.count < 2) continue;
        std::array<double, kMostPartners> bearing{};
        for (int i = 0; i < p.count; ++i) {
            const NodeRecord& to = nodeAt(p.node[static_cast<std::size_t>(i)]);
            bearing[static_cast<std::size_t>(i)] = Bearing(nodeAt(c).X, nodeAt(c).Y, to.X, to.Y, leftHand);
        }
        // Places by ascending bearing; each step takes the first partner of the smallest remaining bearing.
        std::array<bool, kMostPartners> placed{};
        // Strict < keeps the lower index on equal bearings: bearings {90, 10, 90} give places {2,
        // 1, 3}.
        for (int place = 1; place <= p.count; ++place) {
            int best = -1;
            for (int i = 0; i < p.count; ++i) {
                if (placed[static_cast<std::size_t>(i)]) continue;
                if (best < 0 || bearing[static_cast<std::size_t>(i)] < bearing[static_cast<std::size_t>(best)]) best = i;
            }
            placed[static_cast<std::size_t>(best)] = true;
            p.place[static_cast<std::size_t>(best)] = place;
        }
        for (int i = 0; i < p.count; ++i) {
            for (int j = i + 1; j < p.count; ++j) {
                const int pi = p.node[static_cast<std::size_t>(i)];
                const int pj = p.node[static_cast<std::size_t>(j)];
                const NodeRecord& from = nodeAt(pi);
                // A link joining pi and pj is always in pi's adjacency. A link interior to two
                // central nodes keeps the one with the higher number, because later c overwrite
                // it.
                for (int q = from.Ll; q <= from.Ll + from.Nl; ++q) {
                    const int l = pass.AdjacentLinks[q];
                    const LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(l)];
                    if ((link.ANode == pi && link.BNode == pj) || (link.ANode == pj && link.BNode == pi)) {
                        interior[static_cast<std::size_t>(l)] = {link.ANode, link.BNode, c, 0, 0};
                    }
                }
            }
        }
    }
    // The link before each end of an interior link on the same street: the last one
    // at that end, in adjacency order, with the same through code.
    auto upstream = [&](int l, int at) {
        int found = 0;
        const NodeRecord& node = nodeAt(at);
        const int code = net.NetworkLinks[static_cast<std::size_t>(l)].ThroughCode;
        for (int q = node.Ll; q <= node.Ll + node.Nl; ++q) {
            const int other = pass.AdjacentLinks[q];
            // No break: each match overwrites found, so the last matching entry wins.
            if (other != l && net.NetworkLinks[static_cast<std::size_t>(other)].ThroughCode == code) found = other;
        }
        return found;
    };
    std::string links;
    for (int l = 1; l <= net.LinkCount; ++l) {
        InteriorLink& i = interior[static_cast<std::size_t>(l)];
        if (i.centralnode <= 0) continue;
        i.upstreamlinka = upstream(l, i.anode);
        i.upstreamlinkb = upstream(l, i.bnode);
        AppendIntLine(links, {l, i.centralnode, i.anode, i.bnode, i.upstreamlinka, i.upstreamlinkb});
    }
    std::string nodes;
    for (int c = 1; c <= net.NodeCount; ++c) {
        const Partners& p = partners[static_cast<std::size_t>(c)];
        if (p.count < 2) continue;
        // A node line of central node and partner count, then one line of partner node and place
        // for each partner.
        AppendIntLine(nodes, {c, p.count});
        for (int i = 0; i < p.count; ++i) {
            AppendIntLine(nodes, {p.node[static_cast<std::size_t>(i)], p.place[static_cast<std::size_t>(i)]});
        }
    }
    const std::string temp = TempFolder(ctx);
    TextOutput().Text(nodes).WriteTo(ctx.outputs, temp + "ComplexIntNodes.tmp");
    // Each line holds the link, central node, A node, B node and the upstream links at the A and B
    // ends.
    TextOutput().Text(links).WriteTo(ctx.outputs, temp + "ComplexIntLinks.tmp");
}

void WriteTurns(Context& ctx) {
    if (ctx.Stopped()) return;
    const NetworkState& net = ctx.model.network;
    const PassState& pass = ctx.run.pass;
    const std::string path = TempFolder(ctx) + "Turns.tmp";
    std::string out;
    for (int i = 1; i <= net.NodesRead; ++i) {
        const NodeRecord& node = net.NetworkNodes[static_cast<std::size_t>(i)];
        // Only NodeType 1 nodes with three or more adjacency entries.
        if (node.NodeType != 1 || node.Nl <= 1) continue;
        const int first = node.Ll;
        const int last = node.Ll + node.Nl;
        auto linkAt = [&](int q) -> const LinkRecord& {
            return net.NetworkLinks[static_cast<std::size_t>(pass.AdjacentLinks[q])];
        };
        auto isApproach = [&](int q) {
            const LinkRecord& l = linkAt(q);
            // Two-way links (types 2 and 4) and one-way links that end at this node.
            return l.LinkType == 2 || l.LinkType == 4 || (l.LinkType == 1 && l.BNode == i);
        };
        bool sign = false;
        int m = 0;
        for (int q = first; q <= last; ++q) {
            if (isApproach(q) && linkAt(q).SignPresent) sign = true;
            // m is the number of non-connector entries, whose ranks are 0 .. m - 1.
            if (linkAt(q).LinkType != 3) ++m;
        }
        // Steps from the approach in ascending bearing, as a non-negative remainder.
        auto steps = [&](int q, int a) { return ((pass.AdjacentRanks[q] - pass.AdjacentRanks[a]) % m + m) % m; };
        for (int a = first; a <= last; ++a) {
            if (!isApproach(a)) continue;
            const LinkRecord& approach = linkAt(a);
            // 1 when the approach link starts at this node, so it is travelled B to A.
            const int direction = approach.ANode == i ? 1 : 0;
            int o = 0;
            for (int q = first; q <= last; ++q) {
                if (q == a || !isApproach(q) || linkAt(q).ThroughCode != approach.ThroughCode) continue;
                if (o == 0) {
                    o = q;
                } else if (sign || node.Penalties.Signalized) {
                    // The movements gathered for earlier nodes are written before the run stops.
                    TextOutput().Text(out).WriteTo(ctx.outputs, path);
                    ShowNetworkFatalErrorById(ctx, 246, 10, i);  // "Multiple opposing approaches!", "Node is"
                    return;
                }
            }
            for (int k = first; k <= last; ++k) {
                const LinkRecord& exit = linkAt(k);
                // Connectors (type 3) are never exits.
                if (exit.LinkType != 1 && exit.LinkType != 2 && exit.LinkType != 4) continue;
                const bool intoNode = exit.LinkType == 1 && exit.BNode == i;
                int c = kTurnOther;
                // 6 marks a U-turn back onto a one-way approach. It is never written.
                if (approach.LinkType == 1 && k == a) c = 6;
                if (k == o) {
                    if (exit.LinkType == 2 || exit.LinkType == 4) c = kTurnThrough;
                    // An opposing one-way link that runs into the node still gets a code here, so
                    // it is written.
                    if (intoNode) c = kTurnOneWayIn;
                }
                // 7 marks any other one-way link into the node. It is skipped unless rule 369
                // turns it into 8.
                if (c == kTurnOther && intoNode) c = 7;
                // Beyond is tested before U-turn and First, so an exit past the opposing approach
                // keeps code 2.
                if (c == kTurnOther && o != 0 && steps(k, a) > steps(o, a)) c = kTurnBeyond;
                if (c == kTurnOther && k == a) c = kTurnUTurn;
                if (c == kTurnOther && steps(k, a) == 1) c = kTurnFirst;
                if (c == 7 && steps(k, a) == 1) c = kTurnFirstOneWay;
                if (c == 6 || c == 7) continue;
                // Node, approach link, exit link, code, the approach's through code, direction,
                // and a closing 0.
                AppendIntLine(out, {i, pass.AdjacentLinks[a], pass.AdjacentLinks[k], c, approach.ThroughCode, direction, 0});
            }
        }
    }
    TextOutput().Text(out).WriteTo(ctx.outputs, path);
}

}  // namespace kez
