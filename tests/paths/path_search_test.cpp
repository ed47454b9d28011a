// Trees on networks of a dozen links or fewer, checked against hand-worked
// predecessors, arrivals and times: the candidate order of equal paths, one-way
// links, vines, the four-leg turn classes, U-turns, per-turn penalties,
// connectors, pauses, time slots, and the reliability iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "paths/path_driver.h"
#include "paths/preparation/network_prep_state.h"
#include "paths/search/path_files.h"
#include "paths/search/path_network.h"
#include "paths/search/path_search.h"
#include "support/memory_network.h"
#include "support/path_fixture.h"

namespace kez {
namespace {

using fixture::PathLink;
using fixture::PathNode;
using fixture::PathProject;

constexpr double kInf = 999999;

// Labels: link l travelled from A to B, and from B to A.
int AB(int l) { return 2 * l + 1; }
int BA(int l) { return 2 * l; }

PathNode Centroid(int x = 0, int y = 0) { return {.type = 2, .x = x, .y = y}; }
PathNode Intersection(int x = 0, int y = 0) { return {.type = 1, .x = x, .y = y}; }
PathLink Connector(int a, int b, double t = 1) { return {.a = a, .b = b, .type = 3, .ab = t, .ba = t}; }
PathLink Street(int a, int b, double t, int code = 0, int type = 2) {
    return {.a = a, .b = b, .type = type, .ab = t, .ba = t, .length = t, .throughCode = code};
}

struct TreeCase {
    const char* name;
    std::vector<PathNode> nodes;
    std::vector<PathLink> links;
    std::function<void(Context&)> setup;  // parameters and turn penalties
    int root;
    std::function<void(const PathSearch&)> check;
};

void RunCase(const TreeCase& c) {
    SCOPED_TRACE(c.name);
    PathProject p;
    fixture::BuildNetwork(p.ctx, c.nodes, c.links);
    if (c.setup) c.setup(p.ctx);
    MarkTurnPenaltyNodes(p.ctx);
    const PathNetwork network = BuildPathNetwork(p.ctx, 1);
    PathSearch search(network);
    search.BuildRootTree(c.root);
    c.check(search);
}

// A loaded turn penalty (as the preparation's penalty loading leaves it).
void Penalty(Context& ctx, int in, int out, double value) {
    const auto size = static_cast<std::size_t>(ctx.model.network.LinkCount + 1);
    ctx.model.LinkPenalties.resize(size);
    ctx.prep->LinkPenaltyCounts.resize(size);
    ctx.model.LinkPenalties[static_cast<std::size_t>(in)].push_back({out, 1, value, 0});
    ++ctx.prep->LinkPenaltyCounts[static_cast<std::size_t>(in)];
}

// The four-leg intersection C (node 2) with movement penalties Through 1, Left 4,
// RightOKRed 2, RightNoRed 3; legs east E (3, rank 0), north N (4, rank 1), west
// W (5, rank 2), south S (6, rank 3); zone Z (1) joined to N. Links: 1 Z-N
// connector, 2 N-C (code 1), 3 C-E (code 2), 4 C-W (code 2), 5 C-S (code 1).
// Arriving from the north the through partner is S.
std::vector<PathNode> FourLegNodes(bool uTurnPermit) {
    PathNode c = Intersection(0, 0);
    c.penalties = {1, 4, 2, 3};
    c.uTurnPermit = uTurnPermit;
    return {Centroid(0, -200), c, Intersection(100, 0), Intersection(0, -100), Intersection(-100, 0),
            Intersection(0, 100)};
}
std::vector<PathLink> FourLegLinks(int northType = 2, int southCode = 1) {
    return {Connector(1, 4), Street(4, 2, 1, 1, northType), Street(2, 3, 1, 2), Street(2, 5, 1, 2),
            Street(2, 6, 1, southCode)};
}

TEST(PathSearch, TreesOfSmallNetworks) {
    const TreeCase cases[] = {
        {"equal paths: a hole is filled by the last entry, which then wins the tie",
         // Z(1) - A(2); A to X(3) 5, Y(4) 1, W(5) 3, V(6) 3; W and V to T(7) 1.
         // Links 1 Z-A, 2 A-X, 3 A-Y, 4 A-W, 5 A-V, 6 W-T, 7 V-T.
         {Centroid(), Intersection(), Intersection(), Intersection(), Intersection(), Intersection(), Intersection()},
         {Connector(1, 2), Street(2, 3, 5), Street(2, 4, 1), Street(2, 5, 3), Street(2, 6, 3), Street(5, 7, 1),
          Street(6, 7, 1)},
         nullptr, 1,
         [](const PathSearch& s) {
             // Y settles first; its hole takes V (appended last), so V settles before
             // W, and T is first reached from V.
             EXPECT_EQ(s.NodeArrivalLink(7), 7);
             EXPECT_EQ(s.NodeTime(7), 5);
             // The later equal arrival W-T is a label of its own, not a replacement.
             EXPECT_EQ(s.PreviousLink(AB(6)), 4);
             EXPECT_EQ(s.PreviousLink(AB(7)), 5);
             EXPECT_EQ(s.PreviousLink(AB(1)), 0);  // reached from the root
         }},
        {"an equal impedance never replaces a label",
         // Z(1) - A(2); A-B(3) 2 (link 2); A-C(4) 1, C-B 1 (links 3, 4); B-D(5) 1 (link 5).
         // The root's hole takes A-C, and C-B then takes the hole A-C leaves: B is
         // first reached from C; the arrival from A, equal, reaches B-D second.
         {Centroid(), Intersection(), Intersection(), Intersection(), Intersection()},
         {Connector(1, 2), Street(2, 3, 2), Street(2, 4, 1), Street(4, 3, 1), Street(3, 5, 1)}, nullptr, 1,
         [](const PathSearch& s) {
             EXPECT_EQ(s.NodeArrivalLink(3), 4);
             EXPECT_EQ(s.TravelTime(AB(2)), 3);
             EXPECT_EQ(s.PreviousLink(AB(5)), 4);
             EXPECT_EQ(s.TravelTime(AB(5)), 4);
         }},
        {"a one-way link is never used from B to A, even from the root",
         // Z1(1) - B(2), A(3) - Z2(4); link 2 one-way A to B.
         {Centroid(), Intersection(), Intersection(), Centroid()},
         {Connector(1, 2), Street(3, 2, 1, 0, 1), Connector(4, 3)},
         nullptr, 2,
         [](const PathSearch& s) {
             EXPECT_EQ(s.TravelTime(BA(2)), kInf);
             EXPECT_EQ(s.ZoneTime(2), kInf);
             EXPECT_EQ(s.ZoneTime(1), 1);
         }},
        {"vines closed: a second arrival at a node without priced turns goes no further",
         // Z(1) - S(2); S-A(3) 1 (link 2); S-D(4) 1, D-A 1 (links 3, 4); A-C(5) 1 (link 5).
         {Centroid(), Intersection(), Intersection(), Intersection(), Intersection()},
         {Connector(1, 2), Street(2, 3, 1), Street(2, 4, 1), Street(4, 3, 1), Street(3, 5, 1)},
         [](Context& ctx) { ctx.params.ForceVines = 'N'; }, 1,
         [](const PathSearch& s) {
             // D settles first (the root's hole), then A from S; D to A, labelled at 3,
             // is closed when A settles, so A is never left from it.
             EXPECT_EQ(s.NodeArrivalLink(4), 3);
             EXPECT_EQ(s.NodeArrivalLink(3), 2);
             EXPECT_EQ(s.TravelTime(BA(2)), kInf);  // A back to S: a U-turn from S to A
         }},
        {"vines forced: the second arrival continues through labels not yet settled",
         {Centroid(), Intersection(), Intersection(), Intersection(), Intersection()},
         {Connector(1, 2), Street(2, 3, 1), Street(2, 4, 1), Street(4, 3, 1), Street(3, 5, 1)},
         [](Context& ctx) { ctx.params.ForceVines = 'Y'; }, 1,
         [](const PathSearch& s) {
             EXPECT_EQ(s.NodeArrivalLink(3), 2);
             EXPECT_EQ(s.PreviousLink(BA(2)), 4);  // A back to S, arriving from D
             EXPECT_EQ(s.TravelTime(BA(2)), 4);
         }},
        {"four legs, arriving on rank 1 with the partner at rank 3",
         FourLegNodes(false), FourLegLinks(), nullptr, 1,
         [](const PathSearch& s) {
             EXPECT_EQ(s.NodeTime(5), 1 + 1 + 2 + 1);  // rank 2, the next after the arrival: RightOKRed
             EXPECT_EQ(s.NodeTime(3), 1 + 1 + 4 + 1);  // rank 0, beyond the partner: Left
             EXPECT_EQ(s.NodeTime(6), 1 + 1 + 1 + 1);  // rank 3: Through
             EXPECT_EQ(s.TravelTime(BA(2)), kInf);     // U-turn without permit
         }},
        {"four legs: a U-turn with permit pays Left",
         FourLegNodes(true), FourLegLinks(), nullptr, 1,
         [](const PathSearch& s) { EXPECT_EQ(s.TravelTime(BA(2)), 1 + 1 + 4 + 1); }},
        {"four legs without a through partner: right turns only, a U-turn pays RightNoRed",
         FourLegNodes(true), FourLegLinks(2, 3), nullptr, 1,
         [](const PathSearch& s) {
             EXPECT_EQ(s.NodeTime(5), 1 + 1 + 2 + 1);
             EXPECT_EQ(s.NodeTime(3), 1 + 1 + 3 + 1);
             EXPECT_EQ(s.NodeTime(6), 1 + 1 + 3 + 1);
             EXPECT_EQ(s.TravelTime(BA(2)), 1 + 1 + 3 + 1);
         }},
        {"four legs arriving on a type-4 link: no left turn",
         FourLegNodes(false), FourLegLinks(4), nullptr, 1,
         [](const PathSearch& s) {
             EXPECT_EQ(s.NodeTime(3), kInf);
             EXPECT_EQ(s.NodeTime(6), 4);
         }},
        {"arriving on a connector at a priced node: the simple branch, no movement penalty",
         // Z(1) joined straight to C.
         FourLegNodes(false),
         {Connector(1, 2), Street(4, 2, 1, 1), Street(2, 3, 1, 2), Street(2, 5, 1, 2), Street(2, 6, 1, 1)}, nullptr,
         1,
         [](const PathSearch& s) {
             for (int node : {3, 4, 5, 6}) EXPECT_EQ(s.NodeTime(node), 2) << node;
         }},
        {"a U-turn at a node that is not an intersection is blocked",
         // Z(1) - A(2, type 4) - B(3): B is a dead end.
         {Centroid(), {.type = 4}, {.type = 4}},
         {Connector(1, 2), Street(2, 3, 1)}, nullptr, 1,
         [](const PathSearch& s) {
             EXPECT_EQ(s.TravelTime(BA(2)), kInf);
             EXPECT_EQ(s.NodeTime(3), 2);
         }},
        {"a per-turn penalty moves the path; an intersection without movement penalties prices it too",
         // Z(1)-A(2); A-X(3) 1, X-B(4) 1; A-Y(5) 1, Y-B 1.5; B-Z2(6). Penalty 1 on A-X to X-B.
         {Centroid(), Intersection(), Intersection(), Intersection(), Intersection(), Centroid()},
         {Connector(1, 2), Street(2, 3, 1), Street(3, 4, 1), Street(2, 5, 1), Street(5, 4, 1.5), Connector(4, 6)},
         [](Context& ctx) { Penalty(ctx, 2, 3, 1); }, 1,
         [](const PathSearch& s) {
             EXPECT_EQ(s.NodeArrivalLink(4), 5);
             EXPECT_EQ(s.ZoneTime(2), 4.5);
             EXPECT_EQ(s.TravelTime(AB(3)), 4);  // the penalized turn: 1 + 1 + 1 + 1
         }},
        {"a free-flow class uses no per-turn penalty",
         {Centroid(), Intersection(), Intersection(), Intersection(), Intersection(), Centroid()},
         {Connector(1, 2), Street(2, 3, 1), Street(3, 4, 1), Street(2, 5, 1), Street(5, 4, 1.5), Connector(4, 6)},
         [](Context& ctx) {
             Penalty(ctx, 2, 3, 1);
             ctx.params.ClassDynamicPaths[1] = 'F';
             for (LinkRecord& l : ctx.model.network.NetworkLinks) l.FreeTimeAB = l.FreeTimeBA = 2;
             ctx.model.network.NetworkLinks[5].FreeTimeAB = 3;
         },
         1,
         [](const PathSearch& s) {
             EXPECT_EQ(s.NodeArrivalLink(4), 3);
             EXPECT_EQ(s.ZoneTime(2), 8);  // four free-flow times of 2
         }},
        {"a centroid ends paths: it is recorded, never expanded",
         // Z1(1) - A(2) - Z2(3) - B(4).
         {Centroid(), Intersection(), Centroid(), Intersection()},
         {Connector(1, 2), Connector(2, 3), Connector(3, 4)}, nullptr, 1,
         [](const PathSearch& s) {
             EXPECT_EQ(s.ZoneTime(2), 2);
             EXPECT_EQ(s.NodeTime(4), kInf);
             EXPECT_EQ(s.NodeArrivalLink(4), 0);
         }},
        {"a zone reached twice keeps its first settlement",
         // Z1(1) - A(2); A-Z2(3) by connector 5 (link 2); A-B(4) 1, B-Z2 1 (links 3, 4).
         {Centroid(), Intersection(), Centroid(), Intersection()},
         {Connector(1, 2), Connector(2, 3, 5), Street(2, 4, 1), Connector(4, 3, 1)}, nullptr, 1,
         [](const PathSearch& s) {
             EXPECT_EQ(s.ZoneTime(2), 3);
             EXPECT_EQ(s.NodeArrivalLink(3), 4);
             EXPECT_EQ(s.TravelTime(AB(2)), 6);  // the later arrival, settled but not recorded
         }},
    };
    for (const TreeCase& c : cases) RunCase(c);
}

// Clock time of the end of each link of a chain Z - A - B - C from a centroid.
struct ChainTimes {
    double noExtra[3];
    double clock[3];
    int firstInterval[3];
};

ChainTimes RunChain(const std::function<void(Context&)>& setup, std::vector<std::vector<double>> times) {
    PathProject p;
    fixture::BuildNetwork(p.ctx, {Centroid(), Intersection(), Intersection(), Intersection()},
                          {Connector(1, 2, times[0][0]), Street(2, 3, times[1][0]), Street(3, 4, times[2][0])});
    for (int l = 1; l <= 3; ++l) {
        p.ctx.model.network.NetworkLinks[static_cast<std::size_t>(l)].TimeAB = times[static_cast<std::size_t>(l - 1)];
    }
    setup(p.ctx);
    MarkTurnPenaltyNodes(p.ctx);
    const PathNetwork network = BuildPathNetwork(p.ctx, 1);
    PathSearch s(network);
    s.BuildTree(1);
    ChainTimes r{};
    for (int l = 1; l <= 3; ++l) {
        r.noExtra[l - 1] = s.TravelTimeNoExtra(AB(l));
        r.clock[l - 1] = s.NodeClock(l + 1);
        r.firstInterval[l - 1] = s.FirstInterval(AB(l));
    }
    return r;
}

TEST(PathSearch, PausesLengthenTheClockButNotTheDrivingTime) {
    // After 30 minutes a pause of 10: the link over minutes 25-35 gains 10; the
    // next boundary is minute 70, which the link over minutes 45-75 crosses.
    const ChainTimes r = RunChain(
        [](Context& ctx) {
            ctx.run.ClassPauses[1] = true;
            ctx.params.ClassAfterTime[1] = 30;
            ctx.params.ClassPauseTime[1] = 10;
        },
        {{25}, {10}, {30}});
    EXPECT_EQ(r.noExtra[0], 25);
    EXPECT_EQ(r.noExtra[1], 45);
    EXPECT_EQ(r.noExtra[2], 85);
    EXPECT_EQ(r.clock[1], 35);
    EXPECT_EQ(r.clock[2], 65);
}

TEST(PathSearch, DynamicTreeTakesTheTimeOfTheIntervalTheLinkIsEnteredIn) {
    struct Case {
        const char* name;
        int slots;
        char dynamicPaths;
        double timeAtB;
        int firstInterval;
    } cases[] = {
        {"minute 31 of 15-minute intervals: slot 2", 3, 'Y', 31 + 7, 2},
        {"slot bounded by the slots the links carry", 2, 'Y', 31 + 6, 2},
        {"a class without dynamic paths keeps slot 0", 3, 'N', 31 + 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChainTimes r = RunChain(
            [&](Context& ctx) {
                ctx.run.DynamicRun = true;
                ctx.params.IntervalMinutes = 15;
                ctx.params.ClassDynamicPaths[1] = c.dynamicPaths;
                ctx.model.network.LinkTimeSlots = c.slots;
                ctx.run.IntervalCount = 4;
            },
            {{31, 31, 31}, {5, 6, 7}, {1, 1, 1}});
        EXPECT_EQ(r.clock[1], c.timeAtB);
        EXPECT_EQ(r.firstInterval[1], c.firstInterval);
        EXPECT_EQ(r.firstInterval[0], 0);
    }
}

// Reliability: the chain Z(1) -c- A(2) -L2- B(3) -L3- C(4) -c- Y(5), first pass,
// weight 1, constant 0.1, length exponent 1, time-ratio exponent 1, correlation
// 0.5 (functional class index 1). Terms: L2 2 x 0.1 x 3 = 0.6, L3 4 x 0.1 x 2 = 0.8;
// variance at C 0.36 + (0.64 + 2 x 0.5 x 0.8 x 0.6) = 1.48.
struct ReliableResult {
    double error;
    double zoneY;
    double nodeB;
    double nodeC;
};

ReliableResult RunReliable(const std::function<void(Context&)>& setup) {
    PathProject p;
    fixture::BuildNetwork(p.ctx, {Centroid(), Intersection(), Intersection(), Intersection(), Centroid()},
                          {Connector(1, 2), {.a = 2, .b = 3, .ab = 2, .ba = 2, .length = 3},
                           {.a = 3, .b = 4, .ab = 4, .ba = 4, .length = 2}, Connector(4, 5)});
    ParameterStore& s = p.ctx.params;
    s.ReliabilityImpedance = 'Y';
    s.Signalized94 = '7';
    s.Someway94 = '0';
    s.ReliabilityWeight = 1;
    s.ReliabilityConstant[1] = 0.1;
    s.ReliabilityDExp[1] = 1;
    s.ReliabilityTToExp[1] = 1;
    s.ReliabilityCorrelation[1] = 0.5;
    s.ReliabilityIterations = 1;
    if (setup) setup(p.ctx);
    MarkTurnPenaltyNodes(p.ctx);
    const PathNetwork network = BuildPathNetwork(p.ctx, 1);
    EXPECT_TRUE(network.Reliable);
    PathSearch search(network);
    const double e = search.BuildRootTree(1);
    return {e, search.ZoneTime(2), search.NodeTime(3), search.NodeTime(4)};
}

TEST(PathSearch, ReliabilityTrees) {
    const double spreadC = std::sqrt(1.48);
    struct Case {
        const char* name;
        std::function<void(Context&)> setup;
        double error, zoneY, nodeB, nodeC;
    } cases[] = {
        {"one iteration: the path error sums |charged - true spread| over the recorded nodes and zones",
         nullptr, 2 * (1.4 - spreadC), 1 + 2 + 4 + 1 + spreadC, 3.6, 7 + spreadC},
        {"a second iteration charges what each link added and converges", [](Context& c) {
             c.params.ReliabilityIterations = 5;
         },
         0, 8 + spreadC, 3.6, 7 + spreadC},
        {"weight 0: the plain tree", [](Context& c) {
             c.params.ReliabilityWeight = 0;
             c.params.ReliabilityIterations = 5;
         },
         0, 8, 3, 7},
        {"a later pass multiplies by the time over the free-flow time", [](Context& c) {
             c.run.RemainingPasses = 1;
             c.params.EquilibriumIter = 2;
             for (LinkRecord& l : c.model.network.NetworkLinks) l.FreeTimeAB = l.FreeTimeBA = 1;
         },
         // Terms 0.6 x 2 = 1.2 and 0.8 x 4 = 3.2; variance at C 1.44 + 10.24 + 2 x 0.5 x 3.2 x 1.2 = 15.52.
         2 * (4.4 - std::sqrt(15.52)), 8 + std::sqrt(15.52), 4.2, 7 + std::sqrt(15.52)},
        {"a link of length 0 carries no term", [](Context& c) { c.model.network.NetworkLinks[3].LLength = 0; },
         0, 1 + 2 + 4 + 1 + 0.6, 3.6, 7.6},
        {"a free-flow class charges no term", [](Context& c) {
             c.params.ClassDynamicPaths[1] = 'F';
             for (LinkRecord& l : c.model.network.NetworkLinks) {
                 l.FreeTimeAB = l.FreeTimeBA = l.TimeAB.empty() ? 0 : l.TimeAB[0];
             }
         },
         0, 8, 3, 7},
        {"a zero time with a negative exponent carries no term", [](Context& c) {
             c.run.RemainingPasses = 1;
             c.params.EquilibriumIter = 2;
             c.params.ReliabilityTToExp[1] = -1;
             for (LinkRecord& l : c.model.network.NetworkLinks) l.FreeTimeAB = l.FreeTimeBA = 1;
             c.model.network.NetworkLinks[3].TimeAB = {0};
         },
         // L2: 2 x 0.1 x (2 / 1)^-1 x 3 = 0.3; L3 (time 0) none.
         0, 1 + 2 + 0 + 1 + 0.3, 3.3, 3.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReliableResult r = RunReliable(c.setup);
        EXPECT_NEAR(r.error, c.error, 1e-12);
        EXPECT_NEAR(r.zoneY, c.zoneY, 1e-12);
        EXPECT_NEAR(r.nodeB, c.nodeB, 1e-12);
        EXPECT_NEAR(r.nodeC, c.nodeC, 1e-12);
    }
}

// The records of a tree hold, for every label, what PreviousLink and
// TravelTimeNoExtra give, also for labels an earlier tree of the same search
// reached and this one does not (roots on opposite sides of a one-way link).
TEST(PathSearch, TreeRecordsMatchTheLabelsTreeAfterTree) {
    // Centroids Z1(1), Z2(6), Z3(7); a chain A(2)-B(3)-C(4)-D(5) with a one-way
    // B to C (link 3) and a closing leg D-A; Z3 on a branch off C. Links: 1 Z1-A,
    // 2 A-B, 3 B-C one-way, 4 C-D, 5 D-A 4, 6 Z2-D, 7 C-Z3.
    const std::vector<PathNode> nodes = {Centroid(), Intersection(), Intersection(), Intersection(),
                                         Intersection(), Centroid(), Centroid()};
    const std::vector<PathLink> links = {Connector(1, 2), Street(2, 3, 1), Street(3, 4, 1, 0, 1), Street(4, 5, 2),
                                         Street(5, 2, 4), Connector(6, 5), Connector(4, 7)};
    for (const char vines : {'N', 'Y'}) {
        SCOPED_TRACE(std::string("ForceVines ") + vines);
        PathProject p;
        fixture::BuildNetwork(p.ctx, nodes, links);
        p.ctx.params.ForceVines = vines;
        MarkTurnPenaltyNodes(p.ctx);
        const PathNetwork network = BuildPathNetwork(p.ctx, 1);
        PathSearch search(network);
        const int count = static_cast<int>(links.size());
        const std::uint32_t none = 16000001;
        const double reachLimit = 3.5;  // cuts the far labels of every root
        for (const int root : {1, 6, 7, 1, 7}) {
            SCOPED_TRACE("root " + std::to_string(root));
            search.BuildTree(root);
            std::string skims(3 * 2 * static_cast<std::size_t>(count), '\x55');
            std::string slices(2 * static_cast<std::size_t>(count), '\x55');
            search.PlainLabelRecords(count, skims.data(), slices.data(), none, reachLimit);
            int reached = 0;
            for (int label = 2; label < 2 * count + 2; ++label) {
                const auto at = static_cast<std::size_t>(label - 2);
                const int previous = search.PreviousLink(label);
                std::string expected(3, '\0');
                PutRecord3(expected.data(), previous == 0 ? none : static_cast<std::uint32_t>(previous));
                EXPECT_EQ(skims.substr(3 * at, 3), expected) << "label " << label;
                EXPECT_EQ(slices[at], search.TravelTimeNoExtra(label) <= reachLimit ? 1 : 0) << "label " << label;
                reached += search.TravelTime(label) < kInf ? 1 : 0;
            }
            EXPECT_GT(reached, 0);
        }
    }
}

// Everything a tree shows: by label, node and zone, in outside numbering.
std::vector<double> TreeView(const PathSearch& s, const PathNetwork& n) {
    std::vector<double> v;
    for (int label = 2; label < n.LabelCount(); ++label) {
        v.insert(v.end(), {static_cast<double>(s.PreviousLink(label)), s.TravelTime(label), s.TravelTimeNoExtra(label),
                           s.FirstIntervalTime(label), static_cast<double>(s.FirstInterval(label))});
    }
    for (int node = 1; node <= n.NodeCount; ++node) {
        v.insert(v.end(), {static_cast<double>(s.NodeArrivalLink(node)), s.NodeTime(node), s.NodeClock(node),
                           s.NodeDistance(node)});
    }
    for (int zone = 1; zone <= n.ZoneCount; ++zone) {
        v.insert(v.end(), {s.ZoneTime(zone), s.ZoneClock(zone), s.ZoneDistance(zone)});
    }
    return v;
}

// A search kept from one class's network to the next (of another size, or the
// same shape with other times and settings) builds, tree after tree, the trees
// a new search of the next network builds, and counts its work from 0.
TEST(PathSearch, KeptSearchBuildsTheTreesOfANewOne) {
    const auto reliable = [](Context& c) {
        ParameterStore& s = c.params;
        s.ReliabilityImpedance = 'Y';
        s.Signalized94 = '7';
        s.Someway94 = '0';
        s.ReliabilityWeight = 1;
        s.ReliabilityConstant[1] = 0.1;
        s.ReliabilityDExp[1] = 1;
        s.ReliabilityTToExp[1] = 1;
        s.ReliabilityCorrelation[1] = 0.5;
        s.ReliabilityIterations = 3;
    };
    const auto intervals = [](Context& c) {
        c.run.DynamicRun = true;
        c.run.IntervalCount = 4;
        c.params.IntervalMinutes = 2;
        c.params.ClassDynamicPaths[1] = 'Y';
        c.params.TripDistance = 'Y';
    };
    struct Case {
        const char* name;
        fixture::GridSpec first, next;
        std::function<void(Context&)> nextSetup;
    } cases[] = {
        {"a larger network with movement penalties after a smaller one", {.cols = 5, .rows = 4},
         {.cols = 9, .rows = 7, .penaltyEvery = 3, .seed = 2}, nullptr},
        {"a smaller network, with a zone no tree reaches, after a larger one", {.cols = 9, .rows = 7, .seed = 2},
         {.cols = 5, .rows = 4, .zoneWithoutLink = true}, nullptr},
        {"the same shape with other times, with the reliability iteration", {.cols = 7, .rows = 6},
         {.cols = 7, .rows = 6, .seed = 5}, reliable},
        {"a larger network with time intervals and distances", {.cols = 6, .rows = 5},
         {.cols = 8, .rows = 6, .zoneEvery = 3, .seed = 3}, intervals},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathProject first, next;
        fixture::BuildGrid(first.ctx, c.first);
        fixture::BuildGrid(next.ctx, c.next);
        if (c.nextSetup) c.nextSetup(next.ctx);
        MarkTurnPenaltyNodes(first.ctx);
        MarkTurnPenaltyNodes(next.ctx);
        const PathNetwork firstNetwork = BuildPathNetwork(first.ctx, 1);
        const PathNetwork nextNetwork = BuildPathNetwork(next.ctx, 1);
        auto roots = [](const Context& ctx) {
            const NetworkState& net = ctx.model.network;
            return std::vector<int>(net.ZoneNodeIndex.begin(), net.ZoneNodeIndex.begin() + net.CentroidCount);
        };
        PathSearch kept(firstNetwork);
        for (const int root : roots(first.ctx)) kept.BuildRootTree(root);
        kept.Use(nextNetwork);
        PathSearch fresh(nextNetwork);
        const std::vector<int> nextRoots = roots(next.ctx);
        ASSERT_GT(nextRoots.size(), 2u);
        for (const int root : nextRoots) {
            SCOPED_TRACE("root " + std::to_string(root));
            EXPECT_EQ(kept.BuildRootTree(root), fresh.BuildRootTree(root));
            EXPECT_EQ(TreeView(kept, nextNetwork), TreeView(fresh, nextNetwork));
        }
        EXPECT_EQ(kept.SettledLabels(), fresh.SettledLabels());
        EXPECT_EQ(kept.Relaxations(), fresh.Relaxations());
    }
}

// The nodes' storage order kept from an earlier build serves a later one only
// while every node keeps its neighbours: after a hook moves a link, or on
// another network of as many nodes, the build is that of a fresh context.
TEST(PathSearch, KeptNodeOrderServesOnlyTheNetworkItWasMadeFor) {
    struct Case {
        const char* name;
        std::function<void(Context&)> change;
    } cases[] = {
        {"the same network", nullptr},
        {"a link moved to other nodes", [](Context& c) {
             LinkRecord& link = c.model.network.NetworkLinks[5];
             link.ANode = 1;
             link.BNode = c.model.network.NodesRead - 1;
             fixture::PrepareAdjacency(c);
         }},
        {"another network of as many nodes", [](Context& c) {
             fixture::BuildGrid(c, {.cols = 6, .rows = 5, .seed = 4, .cutBeforeRow = 3});
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathProject p;
        fixture::BuildGrid(p.ctx, {.cols = 6, .rows = 5});
        MarkTurnPenaltyNodes(p.ctx);
        NodeOrderKept kept;
        const PathNetwork first = BuildPathNetwork(p.ctx, 1, &kept);
        EXPECT_EQ(kept.order.size(), first.InternalNode.size());
        if (c.change) c.change(p.ctx);
        MarkTurnPenaltyNodes(p.ctx);
        const PathNetwork reused = BuildPathNetwork(p.ctx, 1, &kept);
        const PathNetwork fresh = BuildPathNetwork(p.ctx, 1);
        EXPECT_EQ(reused.InternalNode, fresh.InternalNode);
        EXPECT_EQ(reused.InternalNode == first.InternalNode, c.change == nullptr);
        // The order kept now is the fresh build's.
        for (std::size_t i = 0; i < kept.order.size(); ++i) {
            EXPECT_EQ(fresh.InternalNode[static_cast<std::size_t>(kept.order[i])], static_cast<int>(i));
        }
        PathSearch a(reused), b(fresh);
        const int root = p.ctx.model.network.ZoneNodeIndex[0];
        a.BuildTree(root);
        b.BuildTree(root);
        EXPECT_EQ(TreeView(a, reused), TreeView(b, fresh));
    }
}

}  // namespace
}  // namespace kez
