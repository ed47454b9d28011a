// Pairing highway zones with transit centroids, and the rebuild of the network
// that the path search walks: transfer points split into route sub-nodes with
// transfer and access links, the connector table and the neighbour lists.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/run_end_files.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"
#include "transit/transit_network.h"

namespace kez {

namespace {

// The detail of a refusal about a node or zone of the transit network whose cause
// lies in the transit network file: the file, then message `detail` ("Node is").
std::string TransitFileDetail(const Context& ctx, std::uint16_t detail) {
    return FileDetail(ProjectFilePath(ctx, ctx.params.TransitName), 0, LoadMessage(ctx, detail));
}

// The box number is the node or zone that the message is about.
void TransitFileError(Context& ctx, std::uint16_t text, std::uint16_t detail, int number) {
    ShowFatalError(ctx, LoadMessage(ctx, text), TransitFileDetail(ctx, detail), number);
}

// A node of the transit file as its label and number show it: "Z8 (node 20)".
std::string NodeName(const TransitNetwork& net, int v) {
    // A number outside the label list, or a blank label, shows as "node 20". Trailing spaces are
    // cut from the label first.
    const auto k = static_cast<std::size_t>(v);
    std::string label = v >= 1 && k < net.NodeLabels.size() ? net.NodeLabels[k] : std::string();
    while (!label.empty() && label.back() == ' ') label.pop_back();
    return label.empty() ? "node " + std::to_string(v) : label + " (node " + std::to_string(v) + ")";
}

// Cuts or pads a label to exactly 5 characters: "Z8" gains three spaces and "ABCDEFG" becomes
// "ABCDE".
std::string PadCentroidLabel(std::string label) {
    label.resize(5, ' ');
    return label;
}

// The centroids of the transit file whose label no highway zone has: no transit
// trip starts or ends at them. One line of the History and the error output names
// them all (line and label), once a run.
void NoteUnmatchedCentroids(Context& ctx, const TransitNetwork& net) {
    // matched is indexed by centroid number. A zone with no centroid marks slot 0, which the loop
    // below never reads.
    std::vector<bool> matched(net.Centroids.size(), false);
    for (int i = 1; i <= net.LabelledZoneCount; ++i) {
        matched[static_cast<std::size_t>(net.ZoneCentroid[static_cast<std::size_t>(i)])] = true;
    }
    std::vector<const TransitCentroid*> unmatched;
    for (int j = 1; j <= net.CentroidCount(); ++j) {
        if (!matched[static_cast<std::size_t>(j)]) unmatched.push_back(&net.Centroids[static_cast<std::size_t>(j)]);
    }
    if (unmatched.empty()) return;
    // Trailing spaces are cut before quoting, so a label of spaces only comes out as an empty
    // quoted string.
    const auto quoted = [](const TransitCentroid& c) {
        return "\"" + ShownText(c.Label.substr(0, c.Label.find_last_not_of(' ') + 1)) + "\"";
    };
    const std::string& name = ctx.params.TransitName;
    // Keeps the name after the last slash or backslash; a name with neither is kept whole.
    const std::string file = name.substr(name.find_last_of("/\\") + 1);
    // One unmatched centroid gets its own sentence. Several share one line giving their count and
    // listing each as its line and quoted label.
    if (unmatched.size() == 1) {
        AddReadOtherwiseFinding(ctx, file + " line " + std::to_string(unmatched[0]->LabelLine) +
                                         ": the transit zone label " + quoted(*unmatched[0]) +
                                         " matches no highway zone: no transit trip starts or ends at its centroid");
        return;
    }
    std::string list;
    for (const TransitCentroid* c : unmatched) {
        list += (list.empty() ? "line " : ", line ") + std::to_string(c->LabelLine) + " " + quoted(*c);
    }
    AddReadOtherwiseFinding(ctx, file + ": " + std::to_string(unmatched.size()) +
                                     " transit zone labels match no highway zone (" + list +
                                     "): no transit trip starts or ends at their centroids");
}

// The links at each node in link order, the A end of a link before its B end.
struct NodeLinks {
    // first[v] up to first[v + 1] bound node v's entries in links, and the extra slots let Count
    // read first[v + 1] for the last node.
    std::vector<int> first;  // [node], size nodes + 2
    std::vector<int> links;

    // A counting sort of link ends: counts are kept one slot ahead, summed into start positions,
    // then each link is written at its ends in increasing link order. Ends numbered above nodes
    // are left out.
    void Build(const TransitNetwork& net, int nodes) {
        first.assign(static_cast<std::size_t>(nodes) + 2, 0);
        for (int k = 1; k <= net.LinkCount(); ++k) {
            const TransitLink& l = net.Links[static_cast<std::size_t>(k)];
            if (l.A <= nodes) ++first[static_cast<std::size_t>(l.A) + 1];
            if (l.B <= nodes) ++first[static_cast<std::size_t>(l.B) + 1];
        }
        // Node 1 with 2 ends and node 2 with 1 end give first[1] = 0, first[2] = 2 and first[3] =
        // 3.
        for (std::size_t v = 1; v < first.size(); ++v) first[v] += first[v - 1];
        links.assign(static_cast<std::size_t>(first.back()), 0);
        // Write positions start at each node's first entry and move on by one per end written.
        std::vector<int> fill(first.begin(), first.end() - 1);
        for (int k = 1; k <= net.LinkCount(); ++k) {
            const TransitLink& l = net.Links[static_cast<std::size_t>(k)];
            // A link with both ends at one node is listed there twice, A end first.
            if (l.A <= nodes) links[static_cast<std::size_t>(fill[static_cast<std::size_t>(l.A)]++)] = k;
            if (l.B <= nodes) links[static_cast<std::size_t>(fill[static_cast<std::size_t>(l.B)]++)] = k;
        }
    }
    int Count(int v) const { return first[static_cast<std::size_t>(v) + 1] - first[static_cast<std::size_t>(v)]; }
    int At(int v, int p) const { return links[static_cast<std::size_t>(first[static_cast<std::size_t>(v)] + p)]; }
    // Message 52 when a node of first..last holds more than 255 link ends.
    bool WithinLimit(Context& ctx, int firstNode, int lastNode) const {
        for (int v = firstNode; v <= lastNode; ++v) {
            if (Count(v) > kMaxLinksAtNode) {
                ShowFatalErrorById(ctx, 52, 53, kMaxLinksAtNode);  // "Too many links at a single node!"
                return false;
            }
        }
        return true;
    }
};

// Checks each transfer point of the file. It needs at least 2 link ends, a link with a
// non-negative code among all ends but its last, and 2 to kMaxTransferRoutes distinct routes over
// such links. Its Kind then becomes that route count, negative for the second kind of transfer
// point.
bool CountTransferRoutes(Context& ctx, TransitNetwork& net, const NodeLinks& at) {
    for (int v = 1; v <= net.FileNodeCount; ++v) {
        TransitNode& node = net.Nodes[static_cast<std::size_t>(v)];
        if (node.Kind != kTransferPointKind && node.Kind != kTransferPoint2Kind) continue;
        const int count = at.Count(v);
        if (count < 2) {
            TransitFileError(ctx, 57, 10, v);  // "Insufficient links connected to transfer point!"
            return false;
        }
        int firstRoute = -1;
        // The search for the first such link stops short of the last end, and counting starts at
        // the link it finds.
        for (int p = 0; p < count - 1; ++p) {
            if (net.Links[static_cast<std::size_t>(at.At(v, p))].Code >= 0) {
                firstRoute = p;
                break;
            }
        }
        if (firstRoute < 0) {
            TransitFileError(ctx, 58, 10, v);  // "Insufficient routes connected to a transfer point!"
            return false;
        }
        std::vector<int> seen;
        for (int p = firstRoute; p < count; ++p) {
            const TransitLink& l = net.Links[static_cast<std::size_t>(at.At(v, p))];
            if (l.Code < 0) continue;
            // A route counts once however many links carry it. Multiple-route copies have their
            // file link's number as code, so they are counted too.
            if (std::find(seen.begin(), seen.end(), l.Route) == seen.end()) seen.push_back(l.Route);
        }
        const int routes = static_cast<int>(seen.size());
        if (routes < 2) {
            TransitFileError(ctx, 59, 10, v);  // "Less than 2 routes connected to a transfer point!"
            return false;
        }
        if (routes > kMaxTransferRoutes) {
            TransitFileError(ctx, 60, 10, v);  // "Too many routes connected to a transfer point!"
            return false;
        }
        // SplitTransferPoints finds the points by a Kind no greater than kMaxTransferRoutes and
        // reads its sign as the kind of point.
        node.Kind = node.Kind == kTransferPointKind ? routes : -routes;
    }
    return true;
}

// Both limits are checked before the link is added, and each added link counts two connections.
bool NewGeneratedLink(Context& ctx, TransitNetwork& net, const TransitLink& link) {
    if (net.LinkCount() + 1 > kMaxTransitLinks) {
        ShowFatalErrorById(ctx, 55, 53, kMaxTransitLinks);  // "Too many links!"
        return false;
    }
    if (net.ConnectionCount + 2 > kMaxConnections) {
        ShowFatalErrorById(ctx, 56, 53, kMaxConnections);  // "Too many connections!"
        return false;
    }
    net.ConnectionCount += 2;
    net.Links.push_back(link);
    return true;
}

// Gives each transfer point with n routes n new sub-nodes after all current nodes, a transfer link
// between every pair, and an access link from the point to each. With n = 3 that is 3 transfer
// links and 3 access links, 12 connections in all.
bool SplitTransferPoints(Context& ctx, TransitNetwork& net) {
    for (int i = 1; i <= net.FileNodeCount; ++i) {
        if (net.Nodes[static_cast<std::size_t>(i)].Kind > kMaxTransferRoutes) continue;
        const int kind = net.Nodes[static_cast<std::size_t>(i)].Kind;
        const int n = std::abs(kind);
        const int base = net.NodeCount();
        // The point records where its sub-nodes start, so sub-node j is base + j, and each
        // sub-node records its point in the same field.
        net.Nodes[static_cast<std::size_t>(i)].SubNodeBase = base;
        if (base + n > kMaxTransitNodes) {
            ShowFatalErrorById(ctx, 54, 53, kMaxTransitNodes);  // "Too many nodes!"
            return false;
        }
        for (int j = 1; j <= n; ++j) {
            TransitNode sub;
            sub.SubNodeBase = i;
            sub.TransferKind = net.Nodes[static_cast<std::size_t>(i)].TransferKind;
            // The sign of the point's Kind survives only here, as the kind of its sub-nodes.
            sub.Kind = kind < 0 ? kSubNode2Kind : kSubNodeKind;
            net.Nodes.push_back(sub);
        }
        for (int j = 1; j < n; ++j) {
            for (int k = j + 1; k <= n; ++k) {
                TransitLink t;
                t.A = base + j;
                t.B = base + k;
                t.Code = kTransferLinkCode;
                if (!NewGeneratedLink(ctx, net, t)) return false;
            }
        }
        for (int j = 1; j <= n; ++j) {
            TransitLink a;
            a.A = i;
            a.B = base + j;
            // Access links run only from the point to the sub-node.
            a.Code = kAccessLinkCode;
            a.TimeBA = kNoService;
            if (!NewGeneratedLink(ctx, net, a)) return false;
        }
        // The point keeps its positive route count, which AttachRouteLinksToSubNodes reads as its
        // number of slots.
        net.Nodes[static_cast<std::size_t>(i)].Kind = n;
    }
    return true;
}

// Gives each centroid one run of the shared connector table, bounded by FirstConnector and
// ConnectorCount, in the order NodeLinks lists the links at the centroid. Every connector's far
// node must have a Kind below 102.
bool CollectConnectors(Context& ctx, TransitNetwork& net, const NodeLinks& at) {
    // Maps a file node to its centroid number, and nodes that are not centroids hold 0.
    std::vector<int> centroidOfNode(static_cast<std::size_t>(net.FileNodeCount) + 1, 0);
    for (int j = 1; j <= net.CentroidCount(); ++j) {
        net.Centroids[static_cast<std::size_t>(j)].ConnectorCount = 0;
        centroidOfNode[static_cast<std::size_t>(net.Centroids[static_cast<std::size_t>(j)].Node)] = j;
    }
    for (int v = 1; v <= net.FileNodeCount; ++v) {
        if (net.Nodes[static_cast<std::size_t>(v)].Kind != kCentroidKind) continue;
        TransitCentroid& c = net.Centroids[static_cast<std::size_t>(centroidOfNode[static_cast<std::size_t>(v)])];
        c.FirstConnector = static_cast<int>(net.Connectors.size());
        for (int p = 0; p < at.Count(v); ++p) {
            const TransitLink& l = net.Links[static_cast<std::size_t>(at.At(v, p))];
            if (l.Code != kConnectorCode) continue;
            const int stop = l.A == v ? l.B : l.A;
            if (net.Nodes[static_cast<std::size_t>(stop)].Kind >= 102) {
                // "Illegal centroid connection!": the connector's two nodes in the transit file.
                ShowFatalError(ctx, LoadMessage(ctx, 62),
                               FileDetail(ProjectFilePath(ctx, ctx.params.TransitName), 0,
                                          "connector from centroid " + NodeName(net, v) + " to " + NodeName(net, stop) +
                                              ", which is not a stop"),
                               0);
                return false;
            }
            TransitConnector q;
            q.Stop = stop;
            // A connector's time is kept in tenths as its share and its headway in hundredths as
            // its access time, so 4.5 gives share 45 and 0.3 gives access 30. An access of 0 takes
            // the header default code.
            q.Share = static_cast<int>(RoundHalfEven(l.TimeAB * 10));
            q.Access = static_cast<int>(RoundHalfEven(l.Headway * 100));
            if (q.Access == 0) q.Access = net.DefaultAccessTimeCode;
            net.Connectors.push_back(q);
            ++c.ConnectorCount;
        }
    }
    return true;
}

// Each route link at a transfer point moves its end there to the sub-node of its
// route; the sub-nodes follow the order in which the routes first occur at the point.
void AttachRouteLinksToSubNodes(TransitNetwork& net) {
    for (int i = 1; i <= net.FileNodeCount; ++i) {
        const TransitNode& node = net.Nodes[static_cast<std::size_t>(i)];
        if (node.Kind > kMaxTransferRoutes) continue;
        // The point's links as they stand now, in link order (ends moved at earlier points stay put here).
        std::vector<int> list;
        for (int k = 1; k <= net.LinkCount(); ++k) {
            const TransitLink& l = net.Links[static_cast<std::size_t>(k)];
            if (l.A == i) list.push_back(k);
            if (l.B == i) list.push_back(k);
        }
        // Route slots are taken in first-seen order, at most Kind of them. Routes 12, 7, 12, 30
        // give slots 12, 7, 30, so a route 7 link goes to sub-node base + 2.
        std::vector<int> slots;
        for (const int k : list) {
            const int route = net.Links[static_cast<std::size_t>(k)].Route;
            if (route == kNoRoute) continue;
            if (std::find(slots.begin(), slots.end(), route) == slots.end()) slots.push_back(route);
            if (static_cast<int>(slots.size()) == node.Kind) break;
        }
        // A link whose route has no slot keeps its end at the point. A link with both ends here
        // has both moved, the second on its second listing.
        for (const int k : list) {
            TransitLink& l = net.Links[static_cast<std::size_t>(k)];
            if (l.Route == kNoRoute) continue;
            const auto s = std::find(slots.begin(), slots.end(), l.Route);
            if (s == slots.end()) continue;
            const int sub = node.SubNodeBase + 1 + static_cast<int>(s - slots.begin());
            if (l.A == i) {
                l.A = sub;
            } else {
                l.B = sub;
            }
        }
    }
}

// Builds each node's neighbours in one shared pair of arrays bounded by NeighbourFirst and
// NeighbourCount. Each listed link appears at both its ends in link order, and connectors and
// closed links are left out.
void BuildNeighbourLists(TransitNetwork& net) {
    const int nodes = net.NodeCount();
    std::vector<int> count(static_cast<std::size_t>(nodes) + 2, 0);
    auto listed = [&](const TransitLink& l) { return l.Code != kConnectorCode && l.Code != kClosedLinkCode; };
    for (int k = 1; k <= net.LinkCount(); ++k) {
        const TransitLink& l = net.Links[static_cast<std::size_t>(k)];
        if (!listed(l)) continue;
        ++count[static_cast<std::size_t>(l.A)];
        ++count[static_cast<std::size_t>(l.B)];
    }
    // Starts are running sums of the counts: counts 2, 0, 3 give starts 0, 2, 2.
    int position = 0;
    for (int v = 1; v <= nodes; ++v) {
        TransitNode& node = net.Nodes[static_cast<std::size_t>(v)];
        node.NeighbourFirst = position;
        // Reset so that add can use it as the fill position; it ends equal to the node's count.
        node.NeighbourCount = 0;
        position += count[static_cast<std::size_t>(v)];
    }
    net.NeighbourNodes.assign(static_cast<std::size_t>(position), 0);
    net.NeighbourLinks.assign(static_cast<std::size_t>(position), 0);
    auto add = [&](int v, int other, int k) {
        TransitNode& node = net.Nodes[static_cast<std::size_t>(v)];
        const auto p = static_cast<std::size_t>(node.NeighbourFirst + node.NeighbourCount++);
        net.NeighbourNodes[p] = other;
        net.NeighbourLinks[p] = k;
    };
    for (int k = 1; k <= net.LinkCount(); ++k) {
        const TransitLink& l = net.Links[static_cast<std::size_t>(k)];
        if (!listed(l)) continue;
        add(l.A, l.B, k);
        add(l.B, l.A, k);
    }
}

// For each sub-node, h is the mean headway of its links with a non-negative code, and a sub-node
// with none stops the rebuild. Each transfer link is reached from both its sub-nodes, so each
// direction gets the time of the sub-node it ends at.
bool SetTransferTimes(Context& ctx, TransitNetwork& net, const NodeLinks& at) {
    const ParameterStore& p = ctx.params;
    for (int v = net.FileNodeCount + 1; v <= net.NodeCount(); ++v) {
        const TransitNode& node = net.Nodes[static_cast<std::size_t>(v)];
        double sum = 0;
        int n = 0;
        for (int q = 0; q < at.Count(v); ++q) {
            const TransitLink& l = net.Links[static_cast<std::size_t>(at.At(v, q))];
            if (l.Code >= 0) {
                sum += l.Headway;
                ++n;
            }
        }
        if (n == 0) {
            TransitFileError(ctx, 61, 10, v);  // "Improperly constructed transfer point!"
            return false;
        }
        const double h = sum / n;
        // TransferKind 2 and 3 have their own penalties, and every other kind uses TransferP.
        const double penalty = node.TransferKind == 2 ? p.TransferPS2 : node.TransferKind == 3 ? p.TransferPS3 : p.TransferP;
        for (int q = 0; q < at.Count(v); ++q) {
            TransitLink& l = net.Links[static_cast<std::size_t>(at.At(v, q))];
            if (l.Code == kTransferLinkCode) {
                // TransferKind 1 sets CoordP both ways and uses no headway. Otherwise headways 10
                // and 20 give h = 15, and with TransferW 0.5 and a penalty of 5 the time is 12.5.
                if (node.TransferKind == 1) {
                    l.TimeAB = p.CoordP;
                    l.TimeBA = p.CoordP;
                } else if (l.A == v) {
                    l.TimeBA = h * p.TransferW + penalty;
                } else {
                    l.TimeAB = h * p.TransferW + penalty;
                }
            } else if (l.Code == kAccessLinkCode) {
                // The access link into the sub-node costs the wait threshold and carries the mean
                // headway h.
                l.TimeAB = p.WaitThreshold;
                l.Headway = h;
            }
        }
    }
    return true;
}

}  // namespace

// Reads the highway zone labels from NodeLabl.txt, line i holding zone i, and gives each zone the
// transit centroid whose 5-character label equals its own. A zone keeps the first centroid found,
// and a second one with the same label shows message 193 without replacing it.
void MatchTransitCentroids(Context& ctx, TransitNetwork& net) {
    net.CentroidMatches = 0;
    const std::string path = ReportsPath(ctx, "NodeLabl.txt");
    TextReader in;
    if (!in.Open(ctx.files.Resolve(path))) {
        ShowFatalError(ctx, "Cannot find " + path, path, 0);
        return;
    }
    // Slot 0 is a placeholder so that zone i sits at index i.
    std::vector<std::string> zones{std::string()};
    std::string line;
    while (in.ReadLine(line)) {
        // Checked before each push, so kMaxLabelledZones lines are taken and one more is refused.
        if (static_cast<int>(zones.size()) > kMaxLabelledZones) {
            ShowFatalError(ctx, "Too many zone labels in " + path, path, 0);
            return;
        }
        // Characters 3 to 7 of a line form the label, and a line of 2 characters or fewer gives a
        // blank label.
        zones.push_back(PadCentroidLabel(line.size() > 2 ? line.substr(2, 5) : std::string()));
    }
    in.Close();
    // The file stays for the conversions at the end of the run; NodeLabl 'N' removes it then.
    if (ctx.params.NodeLabl == 'N' && net.LoadMode) DeleteAtRunEnd(ctx, ctx.files.Resolve(path));
    net.LabelledZoneCount = static_cast<int>(zones.size()) - 1;
    // A ZoneCentroid of 0 means the zone has no centroid.
    net.ZoneCentroid.assign(zones.size(), 0);
    for (int j = 1; j <= net.CentroidCount(); ++j) {
        std::string& label = net.Centroids[static_cast<std::size_t>(j)].Label;
        // Centroid labels are padded to 5 so that short ones compare equal to the padded zone
        // labels.
        label = PadCentroidLabel(label);
    }
    // Every zone is compared with every centroid, so one centroid can serve several zones with the
    // same label.
    for (int i = 1; i <= net.LabelledZoneCount; ++i) {
        for (int j = 1; j <= net.CentroidCount(); ++j) {
            const std::string& label = net.Centroids[static_cast<std::size_t>(j)].Label;
            if (zones[static_cast<std::size_t>(i)] != label) continue;
            if (net.ZoneCentroid[static_cast<std::size_t>(i)] != 0) {
                // Two centroids of the transit file with one label: "Highway zone is".
                ShowFatalError(ctx, LoadMessage(ctx, 193) + "\"" + label + "\"!", TransitFileDetail(ctx, 194), i);
            } else {
                net.ZoneCentroid[static_cast<std::size_t>(i)] = j;
                ++net.CentroidMatches;
            }
        }
    }
    // Unmatched centroids are noted only while the run goes on.
    if (!ctx.Stopped()) NoteUnmatchedCentroids(ctx, net);
    if (net.CentroidMatches == 0) {
        // "No centroid label matches!": the transit file's centroid labels (the first
        // few), and the highway network whose zone labels they must begin (a label
        // is matched on its first five characters).
        std::string labels;
        constexpr int kLabelsShown = 3;
        for (int j = 1; j <= net.CentroidCount() && j <= kLabelsShown; ++j) {
            std::string label = net.Centroids[static_cast<std::size_t>(j)].Label;
            while (!label.empty() && label.back() == ' ') label.pop_back();
            labels += (j > 1 ? ", \"" : "\"") + label + "\"";
        }
        if (net.CentroidCount() > kLabelsShown) labels += ", ...";
        ShowFatalError(ctx, LoadMessage(ctx, 195),
                       FileDetail(ProjectFilePath(ctx, ctx.params.TransitName), 0,
                                  "none of its " + std::to_string(net.CentroidCount()) + " centroid labels (" + labels +
                                      ") begins a zone label of " + ShownName(ctx.params.HighwayName)),
                       0);
    }
}

// The steps must run in this order, each stopping the rebuild on its own box. First come link
// limits at file nodes, route counts at transfer points and the split, then connectors, moving
// route link ends to sub-nodes, transfer times and the neighbour lists. NodeLinks is rebuilt after
// each step that adds links or moves ends.
void RebuildTransitNetwork(Context& ctx, TransitNetwork& net) {
    NodeLinks at;
    at.Build(net, net.FileNodeCount);
    if (!at.WithinLimit(ctx, 1, net.FileNodeCount)) return;
    if (!CountTransferRoutes(ctx, net, at)) return;
    if (!SplitTransferPoints(ctx, net)) return;
    // Rebuilt over all nodes so that the new transfer and access links are seen.
    at.Build(net, net.NodeCount());
    // The file's nodes now hold their access links as well.
    if (!at.WithinLimit(ctx, 1, net.FileNodeCount)) return;
    if (!CollectConnectors(ctx, net, at)) return;
    // After this, route link ends sit on sub-nodes, so the index is built again before the
    // sub-nodes are checked and timed.
    AttachRouteLinksToSubNodes(net);
    at.Build(net, net.NodeCount());
    if (!at.WithinLimit(ctx, net.FileNodeCount + 1, net.NodeCount())) return;
    if (!SetTransferTimes(ctx, net, at)) return;
    BuildNeighbourLists(net);
}

// Upper-cases a copy of the label and looks for "<T>" (2), then "<S>" (3), else returns 1. "Bus
// <s> 4" gives 3, and a label with both tags gives 2.
int TransitLabelTag(const std::string& label) {
    std::string upper = label;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.find("<T>") != std::string::npos) return 2;
    if (upper.find("<S>") != std::string::npos) return 3;
    return 1;
}

// Covers each file node with Kind no greater than kRuleStopKind. Its headway is the mean over its
// neighbour links with a code of kAccessLinkCode or above, or the header default when it has none.
// It reads the neighbour lists, so BuildNeighbourLists must run first.
void ComputeNodeHeadways(TransitNetwork& net) {
    for (int v = 1; v <= net.FileNodeCount; ++v) {
        TransitNode& node = net.Nodes[static_cast<std::size_t>(v)];
        if (node.Kind > kRuleStopKind) continue;
        double sum = 0;
        int n = 0;
        for (int e = node.NeighbourFirst; e < node.NeighbourFirst + node.NeighbourCount; ++e) {
            const TransitLink& l = net.Links[static_cast<std::size_t>(net.NeighbourLinks[static_cast<std::size_t>(e)])];
            if (l.Code >= kAccessLinkCode) {
                sum += l.Headway;
                ++n;
            }
        }
        node.Headway = n > 0 ? sum / n : net.DefaultHeadway;
    }
}

}  // namespace kez
