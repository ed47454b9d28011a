// Reading and rebuilding the transit network: versions, multiple routes, the
// route sub-nodes, and every refusal of the reader, the matching and the rebuild.
#include <gtest/gtest.h>

#include "support/file_location.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>

#include "model/messages/messages.h"
#include "platform/recording_host.h"
#include "support/transit_fixture.h"
#include "transit/transit_network.h"
#include "transit/transit_services.h"

namespace kez {
namespace {

using fixture::Connector;
using fixture::CrLfLines;
using fixture::RouteLink;
using fixture::TransitNetworkSpec;
using fixture::TransitProject;

// Two zones joined by one route through a stop: Z1 - A - B - Z2.
TransitNetworkSpec Line() {
    // Nodes are numbered in file order: Z1 is 1, Z2 is 2, A is 3 and B is 4. The route link A-B is
    // link 1, with time 5, headway 10 and route 7, as the later tests read them.
    TransitNetworkSpec spec;
    spec.nodes = {fixture::Centroid("Z1"), fixture::Centroid("Z2"), fixture::Stop("A"), fixture::Stop("B")};
    spec.links = {RouteLink(2, 3, 4, "A-B", 5, 10, 7), Connector(1, 3, 100, 1), Connector(2, 4, 100, 1)};
    return spec;
}

// Each step runs only while the run is not stopped, so after a refusal the returned network holds
// what the steps got to before it.
TransitNetwork ReadAndRebuild(TransitProject& t, const TransitNetworkSpec& spec, bool rebuild = true) {
    t.WriteNetwork(spec);
    TransitNetwork net;
    ReadTransitNetwork(t.ctx, net, 1);
    if (!t.ctx.Stopped()) MatchTransitCentroids(t.ctx, net);
    if (rebuild && !t.ctx.Stopped()) RebuildTransitNetwork(t.ctx, net);
    return net;
}

TEST(TransitNetworkRead, VersionsReadAlike) {
    // Each version is read into a fresh project, and every version must give the same counts and
    // values.
    for (const char* version : {"Vux 1.05", "Vux 1.06", "Vux 1.09"}) {
        TransitProject t({"Z1", "Z2"});
        TransitNetworkSpec spec = Line();
        spec.version = version;
        TransitNetwork net = ReadAndRebuild(t, spec);
        ASSERT_FALSE(t.ctx.Stopped()) << version << ": " << t.p.LastError();
        // Four node records in the file, two of them centroids.
        EXPECT_EQ(net.FileNodeCount, 4) << version;
        ASSERT_EQ(net.LinkCount(), 3) << version;
        // Link 1 is the A-B link; the links are read from index 1.
        EXPECT_EQ(net.Links[1].Route, 7);
        EXPECT_EQ(net.Links[1].TimeAB, 5);
        // A two-way route link with one time has that time in both directions.
        EXPECT_EQ(net.Links[1].TimeBA, 5);
        // The connectors are read from index 1 as well: two connectors give a size of 3.
        EXPECT_EQ(net.Connectors.size(), 3u) << version;
        EXPECT_EQ(net.Connectors[1].Share, 1000);
        EXPECT_EQ(net.Connectors[1].Access, 100);
    }
}

// The file's lines end in CR LF, LF or a lone CR, as every input's may: each
// reads as the CR LF file does, in a version with record flags and one without.
TEST(TransitNetworkRead, EveryLineEndReadsAlike) {
    for (const char* version : {"Vux 1.05", "Vux 1.09"}) {
        TransitNetworkSpec spec = Line();
        spec.version = version;
        // The fixture writes CR LF line ends; the loop rewrites each one to LF or to a lone CR.
        const std::string crLf = fixture::TransitNetworkText(spec);
        for (const char* end : {"\n", "\r"}) {
            SCOPED_TRACE(std::string(version) + (*end == '\n' ? ", LF" : ", CR"));
            std::string text;
            // Cuts at each CR LF and appends the piece with the new end. Text after the last CR LF
            // would be lost, so this relies on the text ending in CR LF.
            for (std::size_t at = 0, next; (next = crLf.find("\r\n", at)) != std::string::npos; at = next + 2) {
                text += crLf.substr(at, next - at) + end;
            }
            TransitProject t({"Z1", "Z2"});
            t.p.Write(t.p.project(), "Transit.dta", text);
            TransitNetwork net;
            ReadTransitNetwork(t.ctx, net, 1);
            ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
            MatchTransitCentroids(t.ctx, net);
            RebuildTransitNetwork(t.ctx, net);
            ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
            // The expected network comes from the unaltered CR LF text, read the usual way in a
            // second project.
            TransitProject u({"Z1", "Z2"});
            const TransitNetwork expected = ReadAndRebuild(u, spec);
            EXPECT_EQ(net.FileNodeCount, expected.FileNodeCount);
            EXPECT_EQ(net.NodeLabels, expected.NodeLabels);
            ASSERT_EQ(net.LinkCount(), expected.LinkCount());
            EXPECT_EQ(net.Links[1].Route, expected.Links[1].Route);
            EXPECT_EQ(net.Links[1].TimeAB, expected.Links[1].TimeAB);
            EXPECT_EQ(net.Connectors.size(), expected.Connectors.size());
            EXPECT_EQ(net.Connectors[1].Share, expected.Connectors[1].Share);
        }
    }
}

// The stray line and a record numbered 0 among the nodes must not shift the numbering.
TEST(TransitNetworkRead, NodeNumberZeroAndStrayLinesKeepTheNumbering) {
    TransitProject t({"Z1", "Z2"});
    TransitNetworkSpec spec = Line();
    spec.version = "Vux 1.05";
    spec.strayNodeLines = {"stray line"};
    // The inserted record numbered 0 goes in front of stop A; after it is skipped, node 3 must
    // still be A and there must still be four nodes.
    spec.nodes.insert(spec.nodes.begin() + 2, fixture::TransitNodeSpec{0, 0, "ignored", {1, 2}});
    TransitNetwork net = ReadAndRebuild(t, spec);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_EQ(net.FileNodeCount, 4);
    EXPECT_EQ(net.NodeLabels[3].substr(0, 1), "A");
}

TEST(TransitNetworkRead, TimeFromThePolylineWhenZero) {
    TransitProject t({"Z1", "Z2"});
    TransitNetworkSpec spec = Line();
    // 300 + 400 coordinate units at 100 a length unit and 25 units an hour: 7 / 25 hours.
    spec.links[0].attributes[0] = 0;
    // The path runs A (0,0), then the shape point (300,0), then B (300,400): 300 + 400 = 700
    // coordinate units.
    spec.links[0].ax = 0, spec.links[0].ay = 0, spec.links[0].bx = 300, spec.links[0].by = 400;
    spec.links[0].shape = {{300, 0}};
    // No rebuild, so Links[1] is still the file's A-B link.
    TransitNetwork net = ReadAndRebuild(t, spec, false);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    // 700 / 100 = 7 length units, and 7 * 60 / 25 = 16.8 minutes, the same in both directions.
    EXPECT_DOUBLE_EQ(net.Links[1].TimeAB, 700.0 / 100 * 60 / 25);
    EXPECT_DOUBLE_EQ(net.Links[1].TimeBA, net.Links[1].TimeAB);
}

TEST(TransitNetworkRead, PackedMultipleRoutesListIntegerPartsFirst) {
    TransitProject t({"Z1", "Z2"});
    TransitNetworkSpec spec = Line();
    // A type-4 link whose route 12.0034 packs a second route in its fraction, with 56 listed after
    // it.
    spec.links[0] = RouteLink(4, 3, 4, "A-B", 5, 10, 12.0034, {56});
    TransitNetwork net = ReadAndRebuild(t, spec, false);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    // The three file links plus two copies give five.
    ASSERT_EQ(net.LinkCount(), 5);
    // The integer part 12 stays on the original link; the listed 56 becomes link 4 and the packed
    // 34 becomes link 5, both with code 1.
    EXPECT_EQ(net.Links[1].Route, 12);
    EXPECT_EQ(net.Links[4].Route, 56);
    EXPECT_EQ(net.Links[4].Code, 1);
    EXPECT_EQ(net.Links[5].Route, 34);
    EXPECT_EQ(net.Links[5].Code, 1);
}

// A transit zone label that no highway zone has is named with its line in the
// transit file, all of them in one line of the History and the error output, once
// however often the step matches; a highway zone without a transit centroid is no
// finding. The first five characters of the labels are what is compared.
TEST(TransitZoneMatching, TransitLabelsOfNoHighwayZoneAreNamedOnce) {
    // Case 2: "Z06" and "Z6" differ. Case 3: only Z2 matches, so Z1 and Z3 are listed. Case 4: "Z1
    // Downhill" and "Z1 Downtown" share "Z1 Do", while "Z1 Uptown" matches nothing. Case 1: the
    // highway Z3 without a centroid is no finding.
    const std::string noTrip = ": no transit trip starts or ends at ";
    struct Case {
        std::vector<std::string> highway;
        std::vector<std::string> centroids;
        int matches;
        std::vector<std::string> unmatched;  // the labels named, in file order
    } cases[] = {
        {{"Z1", "Z2", "Z3"}, {"Z1", "Z2"}, 2, {}},
        {{"Z1", "Z06"}, {"Z1", "Z6"}, 1, {"Z6"}},
        {{"Z2", "Z8", "Z9"}, {"Z1", "Z2", "Z3"}, 1, {"Z1", "Z3"}},
        {{"Z1 Downtown", "Z2"}, {"Z1 Uptown", "Z1 Downhill"}, 1, {"Z1 Uptown"}},
    };
    for (const Case& c : cases) {
        // Every case has at least two highway labels, so [1] always exists.
        SCOPED_TRACE(c.highway[1]);
        TransitProject t(c.highway);
        TransitNetworkSpec spec;
        for (const std::string& label : c.centroids) spec.nodes.push_back(fixture::Centroid(label));
        // Centroids take numbers 1 to n; the first stop is n + 1 and the second is n + 2.
        const int stop = static_cast<int>(spec.nodes.size()) + 1;
        spec.nodes.push_back(fixture::Stop("A"));
        spec.nodes.push_back(fixture::Stop("B"));
        spec.links.push_back(RouteLink(2, stop, stop + 1, "A-B", 5, 10, 7));
        // Each centroid gets a connector to the first stop, so the network reads without a
        // refusal.
        for (int z = 1; z < stop; ++z) spec.links.push_back(Connector(z, stop, 100, 1));
        TransitNetwork net = ReadAndRebuild(t, spec, false);
        // Matched a second time; the expected lines below are still listed once each.
        MatchTransitCentroids(t.ctx, net);  // as the loading step matches again
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
        EXPECT_EQ(net.CentroidMatches, c.matches);

        // Each centroid named by the line of the file that holds its label, and by
        // the part of the label that was compared.
        const std::string text = fixture::TransitNetworkText(spec);
        const auto lineOf = [&text](const std::string& label) {
            // Finds the label as a whole line between "\n" and "\r\n". Counting the newlines
            // through the one just found, plus one, gives its 1-based line. A label not found
            // shows "?".
            const std::size_t at = text.find("\n" + label + "\r\n");
            return at == std::string::npos ? std::string("?")
                                           : std::to_string(std::count(text.begin(), text.begin() + at + 1, '\n') + 1);
        };
        const auto quoted = [](const std::string& label) { return "\"" + label.substr(0, 5) + "\""; };
        std::vector<std::string> said;
        // One label gives a sentence in the singular naming it; several give a count and a list of
        // "line N \"label\"" entries joined by commas.
        if (c.unmatched.size() == 1) {
            const std::string& u = c.unmatched[0];
            said.push_back("Transit.dta line " + lineOf(u) + ": the transit zone label " + quoted(u) +
                           " matches no highway zone" + noTrip + "its centroid");
        } else if (!c.unmatched.empty()) {
            std::string list;
            for (const std::string& u : c.unmatched) {
                list += (list.empty() ? "line " : ", line ") + lineOf(u) + " " + quoted(u);
            }
            said.push_back("Transit.dta: " + std::to_string(c.unmatched.size()) +
                           " transit zone labels match no highway zone (" + list + ")" + noTrip + "their centroids");
        }
        // The same lines, once each, in both the warnings and the History.
        EXPECT_EQ(t.p.host.readingWarnings, said);
        EXPECT_EQ(t.p.host.historyLines, said);
    }
}

// T is node 4, with route 5 on links to A and C and route 7 on the link to B; two distinct routes
// give T two sub-nodes, numbers 7 and 8, beyond the six nodes read.
TEST(TransitNetworkRebuild, RoutesFiveSevenFiveGiveTwoSubNodes) {
    TransitProject t({"Z1", "Z2"});
    TransitNetworkSpec spec;
    spec.nodes = {fixture::Centroid("Z1"), fixture::Centroid("Z2"), fixture::Stop("A"),
                  fixture::TransferPoint("T"), fixture::Stop("B"), fixture::Stop("C")};
    spec.links = {RouteLink(2, 3, 4, "", 5, 10, 5), RouteLink(2, 4, 5, "", 5, 10, 7),
                  RouteLink(2, 4, 6, "", 5, 10, 5), Connector(1, 3, 100, 1), Connector(2, 5, 100, 1)};
    TransitNetwork net = ReadAndRebuild(t, spec);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_EQ(net.NodeCount(), 8);
    EXPECT_EQ(net.Nodes[4].Kind, 2);
    // Counts the links the rebuild adds, by their codes; the expected counts are one transfer link
    // and two access links.
    int transfer = 0, access = 0;
    for (int k = 1; k <= net.LinkCount(); ++k) {
        transfer += net.Links[static_cast<std::size_t>(k)].Code == kTransferLinkCode;
        access += net.Links[static_cast<std::size_t>(k)].Code == kAccessLinkCode;
    }
    EXPECT_EQ(transfer, 1);
    EXPECT_EQ(access, 2);
    // Both route-5 links move to the first sub-node, route 7 to the second.
    EXPECT_EQ(net.Links[1].B, 7);
    EXPECT_EQ(net.Links[3].A, 7);
    EXPECT_EQ(net.Links[2].A, 8);
}

TEST(TransitNetworkRebuild, MultipleRouteLinkAtAnEarlyStopNamesEachRoutesSubNode) {
    // A stop among the first nodes, a transfer point far later, and a two-way
    // multiple-route link between them carrying routes 1 and 2.
    TransitProject t({"Z1", "Z2"});
    TransitNetworkSpec spec;
    spec.nodes = {fixture::Centroid("Z1"), fixture::Centroid("Z2"), fixture::Stop("A")};
    // 300 filler stops put the transfer point at 3 + 300 + 1 = 304, far from stop 3.
    for (int k = 0; k < 300; ++k) spec.nodes.push_back(fixture::Stop("filler"));
    spec.nodes.push_back(fixture::TransferPoint("T"));  // node 304
    spec.nodes.push_back(fixture::Stop("B"));           // node 305
    // Link 1, type 4, carries route 1 and the listed route 2 between stop 3 and the transfer
    // point.
    spec.links = {RouteLink(4, 3, 304, "", 5, 10, 1, {2}), RouteLink(2, 304, 305, "", 5, 10, 3),
                  Connector(1, 3, 100, 1), Connector(2, 305, 100, 1)};
    TransitNetwork net = ReadAndRebuild(t, spec);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    const TransitNode& stop = net.Nodes[3];
    std::vector<std::pair<int, int>> entries;  // (neighbour, route)
    // Node 3's neighbours are the range NeighbourFirst to NeighbourFirst + NeighbourCount, read
    // from the paired NeighbourNodes and NeighbourLinks arrays.
    for (int e = stop.NeighbourFirst; e < stop.NeighbourFirst + stop.NeighbourCount; ++e) {
        const int link = net.NeighbourLinks[static_cast<std::size_t>(e)];
        entries.emplace_back(net.NeighbourNodes[static_cast<std::size_t>(e)], net.Links[static_cast<std::size_t>(link)].Route);
    }
    // Sub-nodes of 304 have numbers above 304's SubNodeBase, and each holds 304 in its own
    // SubNodeBase.
    const int base = net.Nodes[304].SubNodeBase;
    ASSERT_EQ(entries.size(), 2u);
    for (const auto& [node, route] : entries) {
        ASSERT_GT(node, base);
        EXPECT_EQ(net.Nodes[static_cast<std::size_t>(node)].SubNodeBase, 304);
        // The sub-node the entry names serves the entry's route.
        const TransitNode& sub = net.Nodes[static_cast<std::size_t>(node)];
        bool serves = false;
        for (int e = sub.NeighbourFirst; e < sub.NeighbourFirst + sub.NeighbourCount; ++e) {
            const TransitLink& l = net.Links[static_cast<std::size_t>(net.NeighbourLinks[static_cast<std::size_t>(e)])];
            // Links with a negative code are left out, so only a route link touching stop 3
            // counts.
            if (l.Code >= 0 && l.Route == route && (l.A == 3 || l.B == 3)) serves = true;
        }
        EXPECT_TRUE(serves) << "entry to " << node << " route " << route;
    }
    // The two routes lead from stop 3 to different sub-nodes.
    EXPECT_NE(entries[0].first, entries[1].first);
}

// A case changes the project's parameters or the spec; when edit is given, the written file text
// is changed as well and only the read runs.
struct RefusalCase {
    const char* name;
    std::uint16_t message;
    std::function<void(TransitProject&, TransitNetworkSpec&)> change;
    std::function<std::string(const std::string&)> edit = {};  // of the file text, when given
};

// A type-6 link with no attributes; the cases use it where a transfer point's links must carry no
// route.
fixture::TransitLinkSpec Closed(int a, int b) {
    fixture::TransitLinkSpec l;
    l.type = 6;
    l.a = a;
    l.b = b;
    return l;
}

TEST(TransitNetworkRead, EveryRefusalStopsTheRunWithItsMessage) {
    // Adds node 5 as a transfer point, after the four nodes of Line(), with the given links.
    auto transferPoint = [](TransitNetworkSpec& s, std::vector<fixture::TransitLinkSpec> links) {
        s.nodes.push_back(fixture::TransferPoint("T"));  // node 5
        s.links.insert(s.links.end(), links.begin(), links.end());
    };
    const RefusalCase cases[] = {
        {"version", 179, [](TransitProject&, TransitNetworkSpec& s) { s.version = "Vux 2.00"; }},
        {"speed", 180, [](TransitProject&, TransitNetworkSpec& s) { s.speed = 0; }},
        {"scale", 181, [](TransitProject&, TransitNetworkSpec& s) { s.scale = 0; }},
        {"headway", 182, [](TransitProject&, TransitNetworkSpec& s) { s.headway = 0; }},
        {"transfer penalty", 156, [](TransitProject& t, TransitNetworkSpec&) { t.ctx.params.TransferP = -1; }},
        {"coordinated penalty", 157, [](TransitProject& t, TransitNetworkSpec&) { t.ctx.params.CoordP = -1; }},
        {"value of time", 158, [](TransitProject& t, TransitNetworkSpec&) { t.ctx.params.ValTime[3][4] = 0; }},
        {"seats", 159, [](TransitProject& t, TransitNetworkSpec&) { t.ctx.params.Seats = 0; }},
        {"theta", 160, [](TransitProject& t, TransitNetworkSpec&) { t.ctx.params.Theta = -1; }},
        {"walk weight", 161, [](TransitProject& t, TransitNetworkSpec&) { t.ctx.params.WalkWIn = -1; }},
        {"transfer weight", 162, [](TransitProject& t, TransitNetworkSpec&) { t.ctx.params.TransferW = -1; }},
        {"wait weight", 163, [](TransitProject& t, TransitNetworkSpec&) { t.ctx.params.WaitW = -1; }},
        {"wait penalty", 164, [](TransitProject& t, TransitNetworkSpec&) { t.ctx.params.WaitP = -1; }},
        {"end of file", 166, [](TransitProject&, TransitNetworkSpec&) {}, [](const std::string& text) { return text.substr(0, text.size() / 2); }},
        {"node type", 166, [](TransitProject&, TransitNetworkSpec& s) { s.nodes[2].type = 11; }},
        {"attribute count", 166, [](TransitProject&, TransitNetworkSpec& s) { s.nodes[2].attributes.assign(101, 0); }},
        {"centroids", 184, [](TransitProject&, TransitNetworkSpec& s) { s.nodes.push_back(fixture::Centroid("Z3")); }},
        {"captivity", 173, [](TransitProject&, TransitNetworkSpec& s) { s.nodes[0].attributes = {20000}; }},
        {"production extra", 174, [](TransitProject&, TransitNetworkSpec& s) { s.nodes[0].attributes = {0, 0, 0, 1000}; }},
        {"attraction extra", 175, [](TransitProject&, TransitNetworkSpec& s) { s.nodes[0].attributes = {0, 0, 0, 0, -1000}; }},
        {"one-way route high", 186, [](TransitProject&, TransitNetworkSpec& s) { s.links[0] = RouteLink(1, 3, 4, "", 5, 10, 29999.999995); }},
        {"one-way route low", 187, [](TransitProject&, TransitNetworkSpec& s) { s.links[0] = RouteLink(1, 3, 4, "", 5, 10, 0.3); }},
        {"two-way route high", 188, [](TransitProject&, TransitNetworkSpec& s) { s.links[0].attributes[2] = 30000; }},
        {"two-way route low", 189, [](TransitProject&, TransitNetworkSpec& s) { s.links[0].attributes[2] = -4; }},
        {"multiple route high", 190, [](TransitProject&, TransitNetworkSpec& s) { s.links[0] = RouteLink(3, 3, 4, "", 5, 10, 30000); }},
        {"multiple route low", 191, [](TransitProject&, TransitNetworkSpec& s) { s.links[0] = RouteLink(4, 3, 4, "", 5, 10, 0); }},
        {"packed route high", 168, [](TransitProject&, TransitNetworkSpec& s) { s.links[0] = RouteLink(4, 3, 4, "", 5, 10, 1, {30000}); }},
        {"packed route negative", 169, [](TransitProject&, TransitNetworkSpec& s) { s.links[0] = RouteLink(4, 3, 4, "", 5, 10, 1, {-2}); }},
        {"duplicate route", 170, [](TransitProject&, TransitNetworkSpec& s) { s.links[0] = RouteLink(4, 3, 4, "", 5, 10, 1, {1}); }},
        {"negative headway", 177, [](TransitProject&, TransitNetworkSpec& s) { s.links[0].attributes[1] = -1; }},
        {"negative time", 178, [](TransitProject&, TransitNetworkSpec& s) { s.links[0].attributes[0] = -1; }},
        {"no links", 192, [](TransitProject&, TransitNetworkSpec& s) { for (auto& l : s.links) l.a = 0; }},
        {"link type 0", 500, [](TransitProject&, TransitNetworkSpec& s) { s.links[0].type = 0; }},
        {"link type 7", 500, [](TransitProject&, TransitNetworkSpec& s) { s.links[0].type = 7; }},
        {"no label matches", 195, [](TransitProject& t, TransitNetworkSpec&) { t.p.Write(t.p.reports(), "NodeLabl.txt", "C Q1\r\nC Q2\r\n"); }},
        {"duplicate label", 193, [](TransitProject&, TransitNetworkSpec& s) { s.nodes[1].label = "Z1"; }},
        {"single link", 57, [&](TransitProject&, TransitNetworkSpec& s) { transferPoint(s, {RouteLink(2, 3, 5, "", 5, 10, 1)}); }},
        {"no route link", 58, [&](TransitProject&, TransitNetworkSpec& s) { transferPoint(s, {Closed(3, 5), Closed(4, 5)}); }},
        {"one route", 59, [&](TransitProject&, TransitNetworkSpec& s) { transferPoint(s, {RouteLink(2, 3, 5, "", 5, 10, 1), RouteLink(2, 4, 5, "", 5, 10, 1)}); }},
        {"81 routes", 60, [&](TransitProject&, TransitNetworkSpec& s) {
             // 81 different routes on links from stop 3 to the transfer point.
             std::vector<fixture::TransitLinkSpec> links;
             for (int r = 1; r <= 81; ++r) links.push_back(RouteLink(2, 3, 5, "", 5, 10, r));
             transferPoint(s, links);
         }},
        {"256 links at a node", 52, [](TransitProject&, TransitNetworkSpec& s) {
             // 256 more links between stops 3 and 4, on top of Line()'s own link, each with its
             // own route.
             for (int r = 1; r <= 256; ++r) s.links.push_back(RouteLink(2, 3, 4, "", 5, 10, 100 + r));
         }},
        {"connector to a centroid", 62, [](TransitProject&, TransitNetworkSpec& s) { s.links.push_back(Connector(1, 2, 10, 1)); }},
    };
    // Each case starts from a fresh project and the Line() network.
    for (const RefusalCase& c : cases) {
        TransitProject t({"Z1", "Z2"});
        TransitNetworkSpec spec = Line();
        c.change(t, spec);
        if (c.edit) {
            // The text is cut or changed after it is made, so the read meets something the spec
            // cannot express.
            t.p.Write(t.p.project(), "Transit.dta", c.edit(fixture::TransitNetworkText(spec)));
            TransitNetwork net;
            ReadTransitNetwork(t.ctx, net, 1);
        } else {
            ReadAndRebuild(t, spec);
        }
        EXPECT_TRUE(t.ctx.Stopped()) << c.name;
        // Only the message text is looked for, as the stop may add a file and line around it.
        EXPECT_NE(t.p.LastError().find(std::string(MessageText(c.message))), std::string::npos)
            << c.name << ": " << t.p.LastError();
    }
}

// A stop about a record names the line of what it refuses: the record line for
// its nodes and type, the line of the value for a value, not the record's last
// line (a shape point here, past the values).
TEST(TransitNetworkRead, RecordStopsNameTheLineOfWhatTheyRefuse) {
    // value 0 names the record's own line; n names the line of the record's n-th value.
    const struct Case {
        const char* name;
        std::function<void(TransitNetworkSpec&)> change;
        bool link;  // the record refused: link 1, or node 1 (or the node labelled "Marked" that `change` adds)
        int value;  // the value named (0: the record line)
        std::uint16_t message;
    } cases[] = {
        {"link end not a node", [](TransitNetworkSpec& s) { s.links[0].b = 9; }, true, 0, 166},
        {"undefined link type", [](TransitNetworkSpec& s) { s.links[0].type = 7; }, true, 0, 500},
        {"negative time", [](TransitNetworkSpec& s) { s.links[0].attributes[0] = -1; }, true, 1, 178},
        {"negative headway", [](TransitNetworkSpec& s) { s.links[0].attributes[1] = -1; }, true, 2, 177},
        {"route beyond 29999", [](TransitNetworkSpec& s) { s.links[0].attributes[2] = 30000; }, true, 3, 188},
        {"route not positive", [](TransitNetworkSpec& s) { s.links[0].attributes[2] = 0; }, true, 3, 189},
        {"packed route beyond 29999", [](TransitNetworkSpec& s) { s.links[0] = RouteLink(4, 3, 4, "", 5, 10, 1, {2, 30000}); },
         true, 5, 168},
        {"duplicate packed route", [](TransitNetworkSpec& s) { s.links[0] = RouteLink(4, 3, 4, "", 5, 10, 1, {2, 1}); },
         true, 5, 170},
        {"captivity", [](TransitNetworkSpec& s) { s.nodes[0].attributes = {0, 20000, 0, 0, 0}; }, false, 2, 173},
        {"production extra", [](TransitNetworkSpec& s) { s.nodes[0].attributes = {0, 0, 0, 1000, 0}; }, false, 4, 174},
        {"more centroids than the highway's",
         [](TransitNetworkSpec& s) {
             s.nodes[0].label = "Z1";
             s.nodes.push_back(fixture::Centroid("Marked"));
         },
         false, 0, 184},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TransitProject t({"Z1", "Z2"});
        TransitNetworkSpec spec = Line();
        // Node cases label node 1 "Marked" so that its record can be found in the text. The last
        // case relabels it and adds a "Marked" centroid as the refused record.
        if (!c.link) spec.nodes[0].label = "Marked";
        c.change(spec);
        if (c.link) {
            // A shape point last in the record, past its values.
            spec.links[0].label = "Marked";
            // The shape point comes after the values, so a stop that named the record's last line
            // would give the wrong line.
            spec.links[0].shape = {{1, 2}};
        }
        ReadAndRebuild(t, spec);
        ASSERT_TRUE(t.ctx.Stopped());
        const std::string text = fixture::TransitNetworkText(spec);
        const std::size_t at = text.find("\r\nMarked\r\n");
        ASSERT_NE(at, std::string::npos);
        const int label = static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at) + 2, '\n')) + 1;
        const std::string line = std::to_string(c.value == 0 ? label - 1 : label + c.value);
        const std::string box = t.p.LastError();
        EXPECT_NE(box.find(std::string(MessageText(c.message))), std::string::npos) << box;
        // A message that ends in "Line is" must end with the expected line; otherwise the line is
        // taken from its file location part.
        if (box.find("Line is") != std::string::npos) {
            EXPECT_TRUE(box.ends_with("Line is " + line)) << box;
        } else {
            EXPECT_EQ(fixture::SplitFileLocation(box).line, line) << box;
        }
    }
}

// The names of the files in the project's folders.
std::set<std::string> FilesOf(const TransitProject& t) {
    // Full paths in the project, reports, temporary and cascade folders, to compare before and
    // after a run.
    std::set<std::string> names;
    for (const std::string& folder : {t.p.project(), t.p.reports(), t.p.temp(), t.p.cascade()}) {
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            names.insert(folder + entry.path().filename().string());
        }
    }
    return names;
}

TEST(TransitNetworkLimits, OnePastEachSizeLimitStopsTheStepCleanly) {
    // Files of version 1.06 hold the shortest records.
    struct LimitCase {
        const char* name;
        std::uint16_t message;
        std::uint16_t detail;
        int number;
        bool inRebuild;  // stopped by the rebuild, with the refused table full to its limit
        std::function<void(TransitProject&, TransitNetworkSpec&)> change;
    };
    // Line()'s three links count toward the link limit, so the chains are sized to leave exactly
    // one too many, or none.
    const int lineLinks = static_cast<int>(Line().links.size());
    auto transferPointChain = [](TransitNetworkSpec& s, int links) {
        const int first = fixture::AddMultipleRouteChain(s, links);
        // The first node of the chain becomes a transfer point, so the rebuild adds links and
        // sub-nodes around it.
        s.nodes[static_cast<std::size_t>(first - 1)] = fixture::TransferPoint("");
    };
    const LimitCase cases[] = {
        {"nodes read", 183, 53, kMaxTransitNodes, false,
         [](TransitProject&, TransitNetworkSpec& s) { s.nodes.resize(kMaxTransitNodes + 1, fixture::Stop("")); }},
        {"links read", 55, 53, kMaxTransitLinks, false,
         [](TransitProject&, TransitNetworkSpec& s) { s.links.resize(kMaxTransitLinks + 1, Closed(3, 4)); }},
        {"multiple-route copies", 171, 53, kMaxTransitLinks, false,
         [&](TransitProject&, TransitNetworkSpec& s) { fixture::AddMultipleRouteChain(s, kMaxTransitLinks + 1 - lineLinks); }},
        // The copies fill the table exactly; the added route is one too many.
        {"added route", 171, 7, 1, false,
         [&](TransitProject& t, TransitNetworkSpec& s) {
             // The copies fill the link table exactly, so the one route that AddRoute.txt adds is
             // one too many.
             fixture::AddMultipleRouteChain(s, kMaxTransitLinks - lineLinks);
             t.ctx.params.AddTransitRoutes = 'Y';
             t.p.Write(t.p.project(), "AddRoute.txt", CrLfLines({"A-B", "12", "END OF ROUTES", "END OF LINKS"}));
         }},
        {"transfer and access links", 55, 53, kMaxTransitLinks, true,
         [&](TransitProject&, TransitNetworkSpec& s) { transferPointChain(s, kMaxTransitLinks - lineLinks); }},
        // As many nodes as the file may hold, then the sub-nodes of a two-route transfer point.
        {"sub-nodes", 54, 53, kMaxTransitNodes, true,
         [&](TransitProject&, TransitNetworkSpec& s) {
             transferPointChain(s, 2);
             // Filler stops bring the file to exactly the node limit, so the transfer point's
             // sub-nodes overflow it only in the rebuild.
             s.nodes.resize(kMaxTransitNodes, fixture::Stop(""));
         }},
    };
    for (const LimitCase& c : cases) {
        TransitProject t({"Z1", "Z2"});
        TransitNetworkSpec spec = Line();
        spec.version = "Vux 1.06";
        c.change(t, spec);
        t.WriteNetwork(spec);
        const std::set<std::string> before = FilesOf(t);
        // The whole transit step runs here, so the test can check that nothing is written and no
        // History line appears.
        RunTransit(t.ctx, 1);
        EXPECT_TRUE(t.ctx.Stopped()) << c.name;
        // A limit met while reading names the transit file and line first in the detail.
        const fixture::FileLocation shown = fixture::SplitFileLocation(t.p.LastError());
        // The box holds the message, the detail and the limit composed by ComposeFatalText.
        EXPECT_EQ(shown.box, ComposeFatalText(MessageText(c.message), MessageText(c.detail), c.number)) << c.name;
        // (The added route is refused while "AddRoute.txt" is applied, the rebuild's limits after the read.)
        if (!c.inRebuild && c.number != 1) {
            EXPECT_EQ(shown.file, t.p.project() + "Transit.dta") << c.name;
        }
        const auto& status = t.p.host.statusTexts;
        // Status text 342 is expected only in the cases stopped by the rebuild.
        EXPECT_EQ(std::find(status.begin(), status.end(), MessageText(342)) != status.end(), c.inRebuild) << c.name;
        const TransitTables& tables = t.ctx.model.transit;
        if (c.inRebuild) {
            // A rebuild stop leaves the refused table filled exactly to its limit: nodes for
            // message 54, links otherwise.
            EXPECT_EQ(c.message == 54 ? tables.TransitNodeCount : tables.TransitLinkCount,
                      c.message == 54 ? kMaxTransitNodes : kMaxTransitLinks)
                << c.name;
        }
        // Nothing written but the route labels read so far, no History line.
        std::set<std::string> written;
        for (const std::string& f : FilesOf(t)) {
            if (before.count(f) == 0) written.insert(f);
        }
        std::set<std::string> labels{t.p.reports() + "RoutLabl.txt"};
        // A stop may leave RoutLabl.txt written, and nothing else.
        EXPECT_TRUE(written.empty() || written == labels) << c.name;
        EXPECT_TRUE(t.p.host.historyLines.empty()) << c.name;
    }
}

TEST(TransitAddRoutes, RouteLinesCopyTheLabelledLink) {
    TransitProject t({"Z1", "Z2"});
    t.ctx.params.AddTransitRoutes = 'Y';
    TransitNetworkSpec spec = Line();
    spec.links.push_back(RouteLink(1, 4, 3, "B-A", 6, 12, 8));
    // After its label, each line is a route, then headway, time A to B, time B to A, extra A to B,
    // extra B to A, and seats; fields may be split by blanks, TABs or commas. A 0 takes the
    // labelled link's value.
    t.p.Write(t.p.project(), "AddRoute.txt",
              CrLfLines({"A-B", "12 0 0", "13,15\t7 9 1. 2 30", "END OF ROUTES", "B-A", "14. 0 0 5", "END OF ROUTES",
                         "END OF LINKS"}));
    TransitNetwork net = ReadAndRebuild(t, spec, false);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    // Four links from the file plus three copies.
    ASSERT_EQ(net.LinkCount(), 7);
    const TransitLink& plain = net.Links[5];
    // "12 0 0" keeps the labelled link's code, headway and time.
    EXPECT_EQ(plain.Code, 1);
    EXPECT_EQ(plain.Route, 12);
    EXPECT_EQ(plain.Headway, 10);
    EXPECT_EQ(plain.TimeAB, 5);
    EXPECT_EQ(plain.TimeBA, 5);
    const TransitLink& full = net.Links[6];
    EXPECT_EQ(full.Route, 13);
    EXPECT_EQ(full.Headway, 15);
    EXPECT_EQ(full.TimeAB, 7);
    EXPECT_EQ(full.TimeBA, 9);
    EXPECT_EQ(full.ExtraAB, 1);
    EXPECT_EQ(full.ExtraBA, 2);
    EXPECT_EQ(full.Seats, 30);
    // The copy of the one-way B-A link keeps no service from B to A, even though the line gives 5
    // there.
    const TransitLink& oneWay = net.Links[7];
    EXPECT_EQ(oneWay.Route, 14);
    EXPECT_EQ(oneWay.Code, 4);
    EXPECT_EQ(oneWay.TimeBA, kNoService);
}

// An empty cell between two TABs (or two commas) reads 0 in its place, taking
// the labelled link's value, and the first of the file is named; a cell that is
// no number stops the read naming its line, field and why.
TEST(TransitAddRoutes, AnEmptyCellReadsZeroInItsPlaceAndABadNumberIsNamed) {
    TransitProject t({"Z1", "Z2"});
    t.ctx.params.AddTransitRoutes = 'Y';
    t.p.Write(t.p.project(), "AddRoute.txt",
              CrLfLines({"A-B", "12\t\t7", "13,,8", "END OF ROUTES", "END OF LINKS"}));
    TransitNetwork net = ReadAndRebuild(t, Line(), false);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    ASSERT_EQ(net.LinkCount(), 5);
    // The empty cells read as 0, so both copies take the headway 10 of A-B and only the times 7
    // and 8 are their own.
    EXPECT_EQ((std::vector<double>{net.Links[4].Headway, net.Links[4].TimeAB, net.Links[5].Headway,
                                   net.Links[5].TimeAB}),
              (std::vector<double>{10, 7, 10, 8}));
    // Only the first empty cell of the file is named, with its TABs spelled out.
    EXPECT_EQ(t.p.host.readingWarnings,
              std::vector<std::string>{
                  "AddRoute.txt line 2 field 2: a field without a number was read as 0: 12<TAB><TAB>7"});

    // "3O" ends in the letter O and is no number; "1e999" overflows.
    for (const char* headway : {"3O", "1e999"}) {
        TransitProject bad({"Z1", "Z2"});
        bad.ctx.params.AddTransitRoutes = 'Y';
        bad.p.Write(bad.p.project(), "AddRoute.txt",
                    CrLfLines({"A-B", std::string("4 ") + headway + " 2.5", "END OF ROUTES", "END OF LINKS"}));
        ReadAndRebuild(bad, Line(), false);
        EXPECT_TRUE(bad.ctx.Stopped());
        // The message's first line names the file; after "\n\r", the second names the line, the
        // field and the reason.
        EXPECT_EQ(bad.p.LastError(), "Cannot read AddRoute.txt!\n\rAddRoute.txt line 2 field 2: \"" + std::string(headway) +
                                         (headway[1] == 'O' ? "\" is not a number" : "\" is out of range"));
    }
}

// Every line up to "END OF ROUTES" stands for a route: one that holds no value
// (its route number would be 0) stops the read at that line, before the first
// route, between two or after the last alike, saying what the line holds.
TEST(TransitAddRoutes, ALineWithoutAValueAmongTheRouteLinesStopsNamingItsLine) {
    const struct {
        const char* name;
        std::vector<std::string> lines;
        std::string detail;  // after the file's name
    } cases[] = {
        {"before the first route", {"A-B", "", "12", "END OF ROUTES", "END OF LINKS"},
         " line 2: an empty line, which holds no route number; Link is 1"},
        {"between two routes", {"A-B", "12", "\t\t", "13", "END OF ROUTES", "END OF LINKS"},
         " line 3: a line of TABs, which holds no route number; Link is 1"},
        {"after the last route", {"A-B", "12", "13", "   ", "END OF ROUTES", "END OF LINKS"},
         " line 4: a line of blanks, which holds no route number; Link is 1"},
        {"the only route line", {"A-B", ",,,", "END OF ROUTES", "END OF LINKS"},
         " line 2: a line of commas, which holds no route number; Link is 1"},
        {"the second link's", {"A-B", "12", "END OF ROUTES", "B-A", "14", " \t", "END OF ROUTES", "END OF LINKS"},
         " line 6: a line of TABs and blanks, which holds no route number; Link is 4"},
    };
    for (const auto& c : cases) {
        TransitProject t({"Z1", "Z2"});
        t.ctx.params.AddTransitRoutes = 'Y';
        TransitNetworkSpec spec = Line();
        spec.links.push_back(RouteLink(1, 4, 3, "B-A", 6, 12, 8));
        t.p.Write(t.p.project(), "AddRoute.txt", CrLfLines(c.lines));
        ReadAndRebuild(t, spec, false);
        EXPECT_TRUE(t.ctx.Stopped()) << c.name;
        // Each case's detail adds to the same message and file name.
        EXPECT_EQ(t.p.LastError(), "Route number not positive in AddRoute.txt!\n\rAddRoute.txt" + c.detail) << c.name;
    }
}

TEST(TransitAddRoutes, RefusalsOfTheFile) {
    const struct {
        const char* name;
        std::vector<std::string> lines;  // empty: no file
        std::uint16_t message;
    } cases[] = {
        {"missing file", {}, 556},
        {"no end", {"A-B", "12"}, 557},
        {"bad number", {"A-B", "12 x", "END OF ROUTES", "END OF LINKS"}, 557},
        {"route rounds above 29999", {"A-B", "29999.6", "END OF ROUTES", "END OF LINKS"}, 558},
        {"route rounds to 0", {"A-B", "0.3", "END OF ROUTES", "END OF LINKS"}, 559},
        {"unknown label", {"Nowhere", "12", "END OF ROUTES", "END OF LINKS"}, 560},
    };
    for (const auto& c : cases) {
        TransitProject t({"Z1", "Z2"});
        t.ctx.params.AddTransitRoutes = 'Y';
        // An empty list of lines leaves AddRoute.txt unwritten, for the missing-file case.
        if (!c.lines.empty()) t.p.Write(t.p.project(), "AddRoute.txt", CrLfLines(c.lines));
        ReadAndRebuild(t, Line(), false);
        EXPECT_TRUE(t.ctx.Stopped()) << c.name;
        EXPECT_NE(t.p.LastError().find(std::string(MessageText(c.message))), std::string::npos)
            << c.name << ": " << t.p.LastError();
    }
    TransitProject t({"Z1", "Z2"});
    t.ctx.params.AddTransitRoutes = 'Y';
    // A file with only "END OF LINKS" adds nothing and is no refusal: the three links stay.
    t.p.Write(t.p.project(), "AddRoute.txt", CrLfLines({"END OF LINKS"}));
    TransitNetwork net = ReadAndRebuild(t, Line(), false);
    EXPECT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_EQ(net.LinkCount(), 3);
}

}  // namespace
}  // namespace kez
