// Path building of a pass on small networks: the worker count, which classes
// share class 1's trees, the files of a pass byte for byte, the zone-spread
// origin, the seed checks, and the failures (a zone without loading node, a
// negative time, Stop in the middle of a class, a file that cannot be written),
// and the worker slots, which no step after the path building holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>

#include "model/messages/history.h"
#include "paths/path_driver.h"
#include "paths/path_state.h"
#include "paths/paths_services.h"
#include "paths/search/path_files.h"
#include "reports/reports_services.h"
#include "support/memory_network.h"
#include "support/path_fixture.h"

namespace kez {
namespace {

using fixture::PathLink;
using fixture::PathNode;
using fixture::PathProject;

TEST(PathDriver, WorkerCountIsTheLeastOfProcessorsMaxThreadsLessOneAndZones) {
    struct Case {
        int processors, maxThreads, zones, workers;
    } cases[] = {
        {8, 64, 5, 5}, {8, 4, 100, 3}, {8, 1, 100, 0}, {100, 100, 500, 63}, {8, 0, 10, 0}, {1, 64, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathWorkerCount(c.processors, c.maxThreads, c.zones), c.workers)
            << c.processors << " " << c.maxThreads << " " << c.zones;
    }
}

TEST(PathDriver, ClassSharesClassOneTreesOnlyWhenItsTreesWouldBeTheSame) {
    struct Case {
        const char* name;
        std::function<void(ParameterStore&, RunState&)> change;
        bool shares;
    } cases[] = {
        {"same settings, mode 1", nullptr, true},
        {"mode 2 (a mode time table of its own)", [](ParameterStore& p, RunState&) { p.ClassModes[3] = 2; }, false},
        {"mode 8", [](ParameterStore& p, RunState&) { p.ClassModes[3] = 8; }, true},
        {"own added times", [](ParameterStore&, RunState& r) { r.ClassOwnTimes[3] = true; }, false},
        {"class 1 with own added times", [](ParameterStore&, RunState& r) { r.ClassOwnTimes[1] = true; }, false},
        {"pauses", [](ParameterStore&, RunState& r) { r.ClassPauses[3] = true; }, false},
        {"free-flow paths", [](ParameterStore& p, RunState&) { p.ClassDynamicPaths[3] = 'F'; }, false},
        {"another time weight", [](ParameterStore& p, RunState&) { p.ClassTimeWeight[3] = 1.0000001; }, false},
        {"another distance weight", [](ParameterStore& p, RunState&) { p.ClassDistanceWeight[3] = 0.1; }, false},
    };
    for (const Case& c : cases) {
        PathProject p;
        p.ctx.params.ClassList[3] = 'B';
        p.ctx.params.ClassModes[3] = 1;
        if (c.change) c.change(p.ctx.params, p.ctx.run);
        EXPECT_EQ(SharesClassOneTrees(p.ctx.params, p.ctx.run, 3), c.shares) << c.name;
    }
}

// Z1(1, intrazonal 2.5) -c- A(2) -one-way 2 min, length 2- B(3) -c 1.5- Z2(4); X(5) without links.
void SmallPass(Context& ctx) {
    fixture::BuildNetwork(ctx,
                          {{.type = 2, .intrazonal = 2.5}, {.type = 1}, {.type = 1}, {.type = 2}, {.type = 1}},
                          {{.a = 1, .b = 2, .type = 3, .ab = 1, .ba = 1, .length = 1},
                           {.a = 2, .b = 3, .type = 1, .ab = 2, .ba = 2, .length = 2},
                           {.a = 3, .b = 4, .type = 3, .ab = 1.5, .ba = 1.5, .length = 1}});
}

std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out.push_back(static_cast<char>(v));
    return out;
}
std::string Records(std::initializer_list<std::uint32_t> values) {
    std::string out;
    for (std::uint32_t v : values) AppendRecord3(out, v);
    return out;
}

TEST(PathDriver, FilesOfAPassByteForByte) {
    PathProject p;
    p.ctx.params.TripDistance = 'Y';
    p.ctx.params.Disutilities = 'Y';
    p.ctx.params.MaxThreads = 1;
    SmallPass(p.ctx);
    BuildAllPaths(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    EXPECT_EQ(p.ctx.run.ThreadCount, 0);
    EXPECT_EQ(p.ctx.run.PathThreadCount, 0);
    EXPECT_EQ(p.ctx.model.network.ZoneCount, 2);

    EXPECT_EQ(p.Read(p.temp(), "LkHead.tmp"), Records({3, 5, 2, 1, 2, 2, 3, 3, 4, 1, 4}));
    EXPECT_EQ(p.Read(p.temp(), "PathThread0-.tmp"), "1\r\n2\r\n");
    // 12.5 would round up here; 4.5 + 0.000000001 gives 5, the intrazonal 2.5 gives 3.
    EXPECT_EQ(p.Read(p.temp(), "HTimes0.tmp"), "1 3 5\r\n2 7200 0\r\n");
    EXPECT_EQ(p.Read(p.temp(), "CTimes0.tmp"), "1 3 5\r\n2 7200 0\r\n");
    EXPECT_EQ(p.Read(p.reports(), "Distance0.txt"), "     0.000     4.000\r\n  7200.000     0.000\r\n");

    // Per tree 2 x 3 link records and 5 node records; unreached labels carry 16000000.
    constexpr std::uint32_t kNone = kNoPredecessor;
    const std::string fromZ1 = Records({kNone, kNone, kNone, 1, kNone, 2, 0, 1, 2, 3, 0});
    // From Z2 only the connector to B is used (reached from the root: no predecessor);
    // B's one-way link leads nowhere back.
    const std::string fromZ2 = Records({kNone, kNone, kNone, kNone, kNone, kNone, 0, 0, 3, 0, 0});
    EXPECT_EQ(p.Read(p.temp(), "Skims0.tmp"), fromZ1 + fromZ2);
    // Every label whose clock time does not exceed 7200 has slice 1, unreached ones too.
    EXPECT_EQ(p.Read(p.temp(), "Slices0.tmp"), Bytes({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}));
    EXPECT_EQ(p.Read(p.temp(), "Smears0.tmp"), "");

    const std::string dis = p.Read(p.reports(), "HighDis0-.bin");
    ASSERT_EQ(dis.size(), 480u);
    float v[2];
    std::memcpy(v, dis.data(), 8);
    EXPECT_EQ(v[0], 2.5f);  // the time before rounding
    EXPECT_EQ(v[1], 4.5f);
    std::memcpy(v, dis.data() + 240, 8);
    EXPECT_EQ(v[0], 7200.0f);
    EXPECT_EQ(v[1], 0.0f);
    EXPECT_FALSE(p.Exists(p.temp(), "NotReachable.tmp"));
}

TEST(PathDriver, SlicesAndSmearsOfAnIntervalRun) {
    // Interval 2 of 3, 15 minutes: Z(1) -c 20- A(2) -20- B(3) -20- C(4); links
    // entered at minutes 0, 20 and 40 fall into intervals 2, 3 and 4 (none).
    PathProject p;
    p.ctx.params.MaxThreads = 1;
    p.ctx.params.SmearVolumes = 'Y';
    p.ctx.params.IntervalMinutes = 15;
    p.ctx.run.DynamicRun = true;
    p.ctx.run.IntervalCount = 3;
    p.ctx.run.CurrentInterval = 2;
    p.ctx.run.pass.ExtraTimeSlots = 2;
    fixture::BuildNetwork(p.ctx, {{.type = 2}, {.type = 1}, {.type = 1}, {.type = 1}},
                          {{.a = 1, .b = 2, .type = 3, .ab = 20, .ba = 20},
                           {.a = 2, .b = 3, .type = 1, .ab = 20, .ba = 20},
                           {.a = 3, .b = 4, .type = 1, .ab = 20, .ba = 20}});
    BuildAllPaths(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    EXPECT_EQ(p.Read(p.temp(), "PathThread0-2.tmp"), "1\r\n");
    EXPECT_TRUE(p.Exists(p.temp(), "HTimes0.tmp"));
    // Labels B to A then A to B of links 1..3; unreached ones are entered "at 0".
    EXPECT_EQ(p.Read(p.temp(), "Slices0.tmp"), Bytes({2, 2, 2, 3, 2, 0}));
    EXPECT_EQ(p.Read(p.temp(), "Smears0.tmp"), Bytes({0, 0, 0, 33, 0, 67}));
}

TEST(PathDriver, OnlyClassesThatNeedTreesOfTheirOwnWriteFiles) {
    PathProject p;
    p.ctx.params.MaxThreads = 1;
    p.ctx.params.ClassList[2] = 'A';  // shares class 1's trees
    p.ctx.params.ClassList[3] = 'B';
    p.ctx.params.ClassModes[3] = 2;   // own trees
    p.ctx.params.ClassList[4] = '-';
    p.ctx.params.ClassModes[4] = 2;   // not in use
    SmallPass(p.ctx);
    BuildAllPaths(p.ctx);
    EXPECT_TRUE(p.Exists(p.temp(), "HTimes0.tmp"));
    EXPECT_TRUE(p.Exists(p.temp(), "HTimes0B.tmp"));
    EXPECT_TRUE(p.Exists(p.temp(), "PathThread0B.tmp"));
    EXPECT_FALSE(p.Exists(p.temp(), "HTimes0A.tmp"));
    EXPECT_FALSE(p.Exists(p.temp(), "HTimes0-.tmp"));
    EXPECT_EQ(p.Read(p.temp(), "HTimes0B.tmp"), p.Read(p.temp(), "HTimes0.tmp"));
}

TEST(PathDriver, NegativeIntrazonalTimeIsAFatalErrorAfterItsLine) {
    PathProject p;
    p.ctx.params.MaxThreads = 1;
    SmallPass(p.ctx);
    p.ctx.model.network.ZoneIntrazonalTime[1] = -3;
    BuildAllPaths(p.ctx);
    EXPECT_TRUE(p.ctx.Stopped());
    EXPECT_EQ(p.LastError(), "Negative Travel Time Detected\n\rOrigin zone is 2");
    EXPECT_EQ(p.Read(p.temp(), "HTimes0.tmp"), "1 3 5\r\n2 7200 -3\r\n");
}

TEST(PathDriver, StopInTheMiddleOfAClassFinishesTheOriginAndBuildsNoFurtherClass) {
    PathProject p;
    p.ctx.params.MaxThreads = 1;
    p.ctx.params.ClassList[3] = 'B';
    p.ctx.params.ClassModes[3] = 2;
    fixture::BuildGrid(p.ctx, {.cols = 5, .rows = 5, .zoneEvery = 3});  // 8 zones
    int calls = 0;
    p.host.onProcessMessages = [&] {
        if (++calls == 2) p.ctx.StopRun();  // during origin 2's status text
    };
    BuildAllPaths(p.ctx);
    EXPECT_EQ(p.Read(p.temp(), "PathThread0-.tmp"), "1\r\n2\r\n");
    const std::string times = p.Read(p.temp(), "HTimes0.tmp");
    EXPECT_EQ(std::count(times.begin(), times.end(), '\n'), 2);
    EXPECT_EQ(times.substr(times.find('\n') + 1, 2), "2 ");
    const auto trees = p.Read(p.temp(), "Skims0.tmp").size() / 3;
    EXPECT_EQ(trees, 2u * (2u * static_cast<unsigned>(p.ctx.model.network.LinkCount) +
                           static_cast<unsigned>(p.ctx.model.network.NodesRead)));
    EXPECT_FALSE(p.Exists(p.temp(), "PathThread0B.tmp"));
}

TEST(PathDriver, ZoneWithoutLoadingNodeStopsBeforeAnyFile) {
    PathProject p;
    p.ctx.params.ZoneSpread = 'Y';
    SmallPass(p.ctx);
    NodeRecord& z1 = p.ctx.model.network.NetworkNodes[1];
    z1.NumberIntersections = 1;
    z1.IntersectionList = {0, 2};
    z1.ZoneSplit = {0, 1};
    z1.PixelCount = {0, 4};
    BuildAllPaths(p.ctx);
    EXPECT_TRUE(p.ctx.Stopped());
    EXPECT_EQ(p.LastError(), "No intersections found!\n\rZone is 2");
    EXPECT_FALSE(p.Exists(p.temp(), "LkHead.tmp"));
    EXPECT_FALSE(p.Exists(p.temp(), "HTimes0.tmp"));
}


// ---- Workers ----

// The per-origin content of every per-worker file of a class, reassembled by
// origin: what must not depend on the worker count.
std::map<int, std::string> ByOrigin(const PathProject& p, int workers, const std::string& c, const std::string& dashed) {
    const NetworkState& net = p.ctx.model.network;
    const std::size_t tree = static_cast<std::size_t>(2 * net.LinksRead + net.NodesRead) * 3;
    const std::size_t slices = static_cast<std::size_t>(2 * net.LinksRead);
    const std::size_t row = static_cast<std::size_t>((net.CentroidCount - 1) / 60 + 1) * 240;
    std::map<int, std::string> out;
    for (int k = 0; k <= workers; ++k) {
        const std::string w = std::to_string(k);
        std::istringstream origins(p.Read(p.temp(), "PathThread" + w + dashed + ".tmp"));
        std::istringstream times(p.Read(p.temp(), "HTimes" + w + c + ".tmp"));
        std::istringstream clocks(p.Read(p.temp(), "CTimes" + w + c + ".tmp"));
        std::istringstream distances(p.Read(p.reports(), "Distance" + w + c + ".txt"));
        const std::string skims = p.Read(p.temp(), "Skims" + w + c + ".tmp");
        const std::string slice = p.Read(p.temp(), "Slices" + w + c + ".tmp");
        const std::string dis = p.Read(p.reports(), "HighDis" + w + dashed + ".bin");
        std::string line;
        std::size_t i = 0;
        while (std::getline(origins, line)) {
            const int o = std::stoi(line);
            std::string record = "origin " + line;
            for (std::istringstream* f : {&times, &clocks, &distances}) {
                std::getline(*f, line);
                record += "|" + line;
            }
            record += "|" + skims.substr(i * tree, tree) + "|" + slice.substr(i * slices, slices) + "|" +
                      dis.substr(i * row, row);
            EXPECT_TRUE(out.emplace(o, record).second) << "origin " << o << " twice";
            ++i;
        }
        EXPECT_EQ(skims.size(), i * tree);
    }
    return out;
}

TEST(PathDriver, FilesReassembledByOriginDoNotDependOnTheWorkerCount) {
    std::map<int, std::string> first, firstB;
    std::vector<std::string> firstErrors;
    for (const int maxThreads : {1, 2, 8}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
        PathProject p;
        p.ctx.run.ProcessorCount = 8;
        p.ctx.params.MaxThreads = maxThreads;
        p.ctx.params.TripDistance = 'Y';
        p.ctx.params.Disutilities = 'Y';
        p.ctx.params.ForceVines = 'N';
        p.ctx.params.ReliabilityImpedance = 'Y';
        p.ctx.params.Signalized94 = '7';
        p.ctx.params.Someway94 = '7';
        p.ctx.params.ReliabilityWeight = 0.5;
        p.ctx.params.ReliabilityConstant[1] = 0.2;
        p.ctx.params.ReliabilityDExp[1] = 0.5;
        p.ctx.params.ReliabilityCorrelation[1] = 0.3;
        p.ctx.params.ReliabilityIterations = 3;
        p.ctx.params.ClassList[2] = 'B';
        p.ctx.params.ClassTimeWeight[2] = 2;
        fixture::BuildGrid(p.ctx, {.cols = 9, .rows = 8, .maxTime = 3, .zoneEvery = 3, .penaltyEvery = 3, .seed = 7});
        // Older, longer tables than the pass writes.
        p.Write(p.reports(), "Distance.txt", std::string(20000, 'o'));
        p.Write(p.reports(), "DistanceB.txt", std::string(20000, 'o'));
        BuildAllPaths(p.ctx);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        const int workers = p.ctx.run.ThreadCount;
        // Each class's table is the join of its workers' files.
        for (const char letter : {'-', 'B'}) {
            const std::string name = letter == '-' ? "Distance.txt" : "DistanceB.txt";
            const std::string table = p.Read(p.reports(), name);
            MergeDistanceFiles(p.ctx, letter);
            ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
            EXPECT_EQ(table, p.Read(p.reports(), name)) << name;
        }
        EXPECT_EQ(workers, std::min(maxThreads - 1, 8));
        const auto classOne = ByOrigin(p, workers, "", "-");
        const auto classB = ByOrigin(p, workers, "B", "B");
        EXPECT_EQ(classOne.size(), static_cast<std::size_t>(p.ctx.model.network.CentroidCount));
        std::vector<std::string> errors;
        for (const std::string& line : p.host.historyLines) {
            if (line.rfind("Path Error:", 0) == 0) errors.push_back(line);
        }
        EXPECT_EQ(errors.size(), 2u);
        if (first.empty()) {
            first = classOne;
            firstB = classB;
            firstErrors = errors;
            EXPECT_NE(classOne, classB);
            continue;
        }
        EXPECT_TRUE(classOne == first);
        EXPECT_TRUE(classB == firstB);
        EXPECT_EQ(errors, firstErrors);
    }
}

// The worker slots serve the classes of a period's path building: none is held
// by the steps after it (each keeps its search's arrays and its files' buffers,
// several megabytes), and the next pass's building, which makes them again,
// writes the same trees.
TEST(PathDriver, APathBuildingLeavesNoWorkerSlotBehind) {
    for (const int maxThreads : {1, 4}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
        PathProject p;
        p.ctx.run.ProcessorCount = 8;
        p.ctx.params.MaxThreads = maxThreads;
        p.ctx.params.TripDistance = 'Y';
        p.ctx.params.Disutilities = 'Y';
        p.ctx.params.ClassList[2] = 'B';
        p.ctx.params.ClassTimeWeight[2] = 2;
        fixture::BuildGrid(p.ctx, {.cols = 9, .rows = 8, .maxTime = 3, .zoneEvery = 3, .penaltyEvery = 3, .seed = 7});
        std::map<int, std::string> first, firstB;
        for (const char* building : {"first pass", "next pass"}) {
            SCOPED_TRACE(building);
            BuildAllPaths(p.ctx);
            ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
            EXPECT_TRUE(p.ctx.paths->WorkerSlots.empty()) << p.ctx.paths->WorkerSlots.size() << " slots held";
            const int workers = p.ctx.run.ThreadCount;
            const auto classOne = ByOrigin(p, workers, "", "-");
            const auto classB = ByOrigin(p, workers, "B", "B");
            EXPECT_EQ(classOne.size(), static_cast<std::size_t>(p.ctx.model.network.CentroidCount));
            if (first.empty()) {
                first = classOne;
                firstB = classB;
                continue;
            }
            EXPECT_TRUE(classOne == first);
            EXPECT_TRUE(classB == firstB);
        }
    }
}

TEST(PathDriver, AWorkerThatCannotWriteStopsTheRunNamingItsFile) {
    PathProject p;
    p.ctx.run.ProcessorCount = 2;
    p.ctx.params.MaxThreads = 3;
    p.ctx.params.ClassList[3] = 'B';
    p.ctx.params.ClassModes[3] = 2;
    fixture::BuildGrid(p.ctx, {.cols = 6, .rows = 6, .zoneEvery = 2});
    // Whichever workers get origins, one of them writes first into a full device.
    for (int k = 0; k <= 2; ++k) {
        std::filesystem::create_symlink("/dev/full", p.temp() + "HTimes" + std::to_string(k) + ".tmp");
    }
    BuildAllPaths(p.ctx);
    EXPECT_TRUE(p.ctx.Stopped());
    // The box names the file and the reason: "HTimes<k>.tmp: not written: No space left on device".
    const std::string box = p.LastError();
    const std::string head = "Cannot write file!\n\r" + p.temp() + "HTimes";
    const std::string tail = ".tmp: not written: No space left on device";
    ASSERT_EQ(box.size(), head.size() + 1 + tail.size()) << box;
    EXPECT_EQ(box.substr(0, head.size()), head);
    EXPECT_EQ(box.substr(head.size() + 1), tail);
    EXPECT_EQ(p.host.messageBoxes.size(), 1u);
    EXPECT_FALSE(p.Exists(p.temp(), "PathThread0B.tmp"));
}

// ---- Zone-spread origins ----

// Zones Z1 (1) and Z2 (2) without links; loading nodes L1 (3), L2 (4), L3 (5)
// joined to the intersection I (6): L1-I 2 min, L2-I 1 min, L3 to I one-way 3 min.
// Z1 loads at L1 (share 0.75, 100 grid points) and L2 (0.25, 400 points); Z2 at
// L2 (0.5, 400 points) and L3 (0.5, 100 points). Scale 10, system speed 30: the
// estimate for a loading node that serves both zones is sqrt(points) x 45 / 300.
void SpreadPass(Context& ctx) {
    fixture::BuildNetwork(ctx, {{.type = 2}, {.type = 2}, {.type = 4}, {.type = 4}, {.type = 4}, {.type = 1}},
                          {{.a = 3, .b = 6, .ab = 2, .ba = 2}, {.a = 4, .b = 6, .ab = 1, .ba = 1},
                           {.a = 5, .b = 6, .type = 1, .ab = 3, .ba = 3}});
    NetworkState& net = ctx.model.network;
    net.Scale = 10;
    net.SystemSpeed = 30;
    for (int n : {3, 4, 5}) net.NetworkNodes[static_cast<std::size_t>(n)].AreaWeight = 1;
    NodeRecord& z1 = net.NetworkNodes[1];
    z1.NumberIntersections = 2;
    z1.IntersectionList = {0, 3, 4};
    z1.ZoneSplit = {0, 0.75, 0.25};
    z1.PixelCount = {0, 100, 400};
    NodeRecord& z2 = net.NetworkNodes[2];
    z2.NumberIntersections = 2;
    z2.IntersectionList = {0, 4, 5};
    z2.ZoneSplit = {0, 0.5, 0.5};
    z2.PixelCount = {0, 400, 100};
    ctx.params.ZoneSpread = 'Y';
    ctx.params.SpreadNodeTimes = 'Y';
    ctx.params.MaxThreads = 1;
}

TEST(PathDriver, ZoneSpreadOriginHasATreePerLoadingNodeAndOneLine) {
    PathProject p;
    SpreadPass(p.ctx);
    BuildAllPaths(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    // Z1 to Z1: 0.5625 x 1.5 (L1 serves both) + 0.1875 x 3 (L1 to L2) from L1,
    // 0.1875 x 3 (L2 to L1) + 0.0625 x 3 (L2 serves both) from L2: 2.15625.
    // Z2 to Z1: 0.375 x 3 + 0.125 x 3 from L2, 0.375 x 5 + 0.125 x 4 from L3: 3.875.
    // L3 is never reached: every pair with it is 999999 and the sum caps at 7200.
    EXPECT_EQ(p.Read(p.temp(), "HTimes0.tmp"), "1 2 7200\r\n2 4 7200\r\n");
    EXPECT_EQ(p.Read(p.temp(), "CTimes0.tmp"), "1 2 7200\r\n2 4 7200\r\n");
    EXPECT_EQ(p.Read(p.temp(), "PathThread0-.tmp"), "1\r\n2\r\n");
    const std::string skims = p.Read(p.temp(), "Skims0.tmp");
    const std::size_t tree = (2 * 3 + 6) * 3;
    ASSERT_EQ(skims.size(), 4 * tree);
    // The first tree's node records: the root L1 written as not reached.
    EXPECT_EQ(skims.substr(6 * 3, 6 * 3), Records({0, 0, 0, 2, 0, 1}));
    EXPECT_EQ(p.Read(p.temp(), "NodeSpreadTimes0.tmp").substr(0, 44),
              "1 3\r\n1 2 7200.00 3.00\r\n2 2 3.00 7200.00\r\n1 4");
    // L2 left: 8 pairs, 6 unreachable; L3 reached: 4 pairs, all unreachable.
    EXPECT_EQ(p.Read(p.temp(), "NotReachable.tmp"), "Nodes Unreachable Out\r\n4\r\nNodes Unreachable In\r\n5\r\n");
}

TEST(PathDriver, GivenIntrazonalsReplaceTheOriginTimeButNotItsClock) {
    PathProject p;
    SpreadPass(p.ctx);
    p.ctx.params.ForceGivenIntrazonals = 'Y';
    p.ctx.model.network.ZoneIntrazonalTime[0] = 6.5;
    BuildAllPaths(p.ctx);
    EXPECT_EQ(p.Read(p.temp(), "HTimes0.tmp"), "1 6 7200\r\n2 4 0\r\n");
    EXPECT_EQ(p.Read(p.temp(), "CTimes0.tmp"), "1 2 7200\r\n2 4 7200\r\n");
}

// ---- Seed ----

TEST(PathDriver, SeedTagChecks) {
    struct Case {
        const char* name;
        std::vector<PathLink> seedLinks;  // links of the seed node (7)
        bool singleSeed;
        char resultt;
        std::string box;
        std::string origins;  // "PathThread0-.tmp"
        bool insideZone1 = false;  // zone 1's polygon holds the seed
        bool result = false;       // "Result.dta" written
    } cases[] = {
        {"seed without links", {}, false, 'Y', "Seed tag not connected!", ""},
        {"seed next to an intersection", {{.a = 7, .b = 2, .type = 3}}, false, 'Y',
         "Seed tag not connected to a centroid!", ""},
        {"seed next to zone 2", {{.a = 7, .b = 4, .type = 3}}, false, 'Y', "", "1\r\n2\r\n", false, true},
        {"seed next to zone 2 without Resultt", {{.a = 7, .b = 4, .type = 3}}, false, 'N', "", "1\r\n2\r\n"},
        // Its zone is found by the polygon, but without a link it names no origin to show.
        {"seed inside zone 1 without links", {}, false, 'Y', "", "1\r\n2\r\n", true, false},
        {"one tree from the seed", {{.a = 7, .b = 4, .type = 3}}, true, 'Y', "", "2\r\n", false, true},
        {"single-seed mode without Resultt: no tree", {{.a = 7, .b = 4, .type = 3}}, true, 'N', "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathProject p;
        p.ctx.params.MaxThreads = 1;
        p.ctx.params.Resultt = c.resultt;
        std::vector<PathLink> links = {{.a = 1, .b = 2, .type = 3}, {.a = 2, .b = 3, .type = 1, .ab = 2},
                                       {.a = 3, .b = 4, .type = 3, .ab = 1.5}};
        links.insert(links.end(), c.seedLinks.begin(), c.seedLinks.end());
        fixture::BuildNetwork(p.ctx, {{.type = 2}, {.type = 1}, {.type = 1}, {.type = 2}, {.type = 1}, {.type = 1},
                                      {.type = 3}},
                              links);
        p.ctx.model.network.SingleSeedTree = c.singleSeed;
        if (c.insideZone1) {
            NodeRecord& zone = p.ctx.model.network.NetworkNodes[1];
            zone.Vertices = {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}};
            zone.VerticesLongLat = zone.Vertices;
            zone.VertexCount = 4;
        }
        // "Result.dta" (tested on its own) copies a network file: an empty one here.
        p.ctx.model.network.NetworkAtLeast106 = true;
        p.ctx.model.network.NetworkFileName = p.folder.Write(
            "Net.dta", "Vux 1.09\r\nEND OF APPLICATION\r\n0 0 0 0 0 0 0\r\n0 0 0 0 0 0 0 0 0 0\r\n");
        BuildAllPaths(p.ctx);
        EXPECT_EQ(p.ctx.Stopped(), !c.box.empty() || c.singleSeed);
        EXPECT_EQ(p.LastError().substr(0, c.box.empty() ? 0 : c.box.size()), c.box);
        EXPECT_EQ(p.Read(p.temp(), "PathThread0-.tmp"), c.origins);
        EXPECT_EQ(p.Exists(p.temp(), "LkHead.tmp"), !c.singleSeed);
        EXPECT_EQ(p.Exists(p.reports(), "Result.dta"), c.result);
    }
}

}  // namespace
}  // namespace kez
