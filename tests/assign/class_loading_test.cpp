// The loading of a class on hand-written trees of a six-link network:
//
//   zone 1 (node 1) -1- node 4 -2- node 5 -3- zone 2 (node 2)
//                          \-6-  node 6 -4-/      (link 4 runs from 6 to 5)
//                                  |
//                                  5 (link 5 runs from zone 3's node 3 to 6)
//
// Origin 1 (worker 0) reaches zone 2 over 1, 2, 3 and zone 3 over 1, 2, 4 and 5
// (4 and 5 used B to A); origin 2 (worker 1) reaches zone 1 over 3, 2, 1 used B to A.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <tuple>

#include "assign/assign_services.h"
#include "assign/loading/loading_state.h"
#include "assign/turning_movements.h"
#include "model/messages/step_guard.h"
#include "paths/search/path_files.h"
#include "support/loading_fixture.h"
#include "support/memory_network.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::LoadProject;
using fixture::LoadTree;
using fixture::Use;

constexpr int AB = 1;
constexpr int BA = 0;

void SixLinks(Context& ctx) {
    fixture::BuildNetwork(ctx, {{.type = 2}, {.type = 2}, {.type = 2}, {.type = 1}, {.type = 1}, {.type = 1}},
                          {{.a = 1, .b = 4, .type = 3},
                           {.a = 4, .b = 5},
                           {.a = 5, .b = 2, .type = 3},
                           {.a = 6, .b = 5},
                           {.a = 3, .b = 6, .type = 3},
                           {.a = 4, .b = 6}});
}

struct Fixture {
    LoadProject p;
    LoadTree one, two;
    std::size_t cutFromFirstTrees = 0;  // bytes cut from the end of worker 0's tree file
    explicit Fixture(int intervals = 1) {
        p.ctx.run.IntervalCount = intervals;
        p.ctx.run.DynamicRun = intervals > 1;
        SixLinks(p.ctx);
        WriteTreeHeader(p.ctx);
        p.AllocateTables();
        p.Labels({});
        p.Write(p.temp(), "Turns.tmp", "");
        p.ctx.run.ThreadCount = 1;
        auto& t = p.ctx.model.TripTable;
        t[1][2] = 10;
        t[1][3] = 5;
        t[1][1] = 3;  // intrazonal: not loaded
        t[2][1] = 7;
        one.origin = 1;
        two.origin = 2;
        one.Path(p.ctx, {{1, AB}, {2, AB}, {3, AB}});
        one.Path(p.ctx, {{1, AB}, {2, AB}, {4, BA}, {5, BA}});
        two.Path(p.ctx, {{3, BA}, {2, BA}, {1, BA}});
    }
    void Load(int c = 1) {
        fixture::WriteLoadWorker(p.ctx, 0, {one});
        fixture::WriteLoadWorker(p.ctx, 1, {two});
        if (cutFromFirstTrees > 0) {
            const std::string trees = Temp("Skims0.tmp");
            p.Write(p.temp(), "Skims0.tmp", trees.substr(0, trees.size() - cutFromFirstTrees));
        }
        AssignClass(p.ctx, c);
    }
    std::string Temp(const std::string& name) const { return p.Read(p.temp(), name); }
    std::string Reports(const std::string& name) const { return p.Read(p.reports(), name); }
};

struct Volume {
    int link, direction, slice;
    double vehicles;
};

TEST(ClassLoading, VolumesByLinkDirectionAndSlice) {
    const std::vector<Volume> base = {{1, AB, 1, 15}, {2, AB, 1, 15}, {3, AB, 1, 10}, {4, BA, 1, 5}, {5, BA, 1, 5},
                                      {1, BA, 1, 7},  {2, BA, 1, 7},  {3, BA, 1, 7},  {4, AB, 1, 0}, {6, AB, 1, 0}};
    struct Case {
        const char* name;
        int intervals;
        std::function<void(Fixture&)> setup;
        std::vector<Volume> expected;
    } cases[] = {
        {"trips along the paths, both directions", 1, [](Fixture&) {}, base},
        {"slice 0 skips the position", 1,
         [](Fixture& f) { f.one.labels[{2, AB}][1] = 0; },
         {{1, AB, 1, 15}, {2, AB, 1, 0}, {3, AB, 1, 10}, {4, BA, 1, 5}}},
        {"a slice above the interval count skips the position", 1,
         [](Fixture& f) { f.one.labels[{4, BA}][1] = 2; },
         {{2, AB, 1, 15}, {4, BA, 1, 0}, {5, BA, 1, 5}}},
        {"no path to a zone: its trips go nowhere", 1,
         [](Fixture& f) { f.one.reach[3] = 0; },
         {{1, AB, 1, 10}, {2, AB, 1, 10}, {4, BA, 1, 0}, {5, BA, 1, 0}}},
        {"smears 0, 40 and 100 split between a slice and the next", 2,
         [](Fixture& f) {
             f.p.ctx.params.SmearVolumes = 'Y';
             f.one.labels[{1, AB}][2] = 40;
             f.one.labels[{3, AB}][2] = 100;
             f.two.labels[{3, BA}][1] = 2;  // smear 100 from the last slice falls outside
             f.two.labels[{3, BA}][2] = 100;
         },
         {{1, AB, 1, 9}, {1, AB, 2, 6}, {2, AB, 1, 15}, {2, AB, 2, 0}, {3, AB, 1, 0}, {3, AB, 2, 10},
          {3, BA, 1, 0}, {3, BA, 2, 0}, {2, BA, 1, 7}}},
        {"micro trips above 65535 are added whole", 1,
         [](Fixture& f) {
             f.p.ctx.params.AddMTrips = 'Y';
             std::string table;
             for (int c = 1; c <= 10; ++c) {
                 for (int z = 1; z <= 3; ++z) {
                     table += "1 " + std::to_string(c) + " " + std::to_string(z) + (c == 1 && z == 1 ? " 1\r\n2 70000\r\n" : " 0\r\n");
                 }
             }
             f.p.Write(f.p.temp(), "BigMicroODTable.txt", table);
             LoadMicroTrips(f.p.ctx);
         },
         {{1, AB, 1, 70015}, {3, AB, 1, 70010}, {5, BA, 1, 5}, {1, BA, 1, 7}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.intervals);
        c.setup(f);
        f.Load();
        ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
        for (const Volume& v : c.expected) {
            EXPECT_DOUBLE_EQ(f.p.Volume(1, v.slice, v.link, v.direction), v.vehicles)
                << "link " << v.link << " direction " << v.direction << " slice " << v.slice;
        }
    }
}

TEST(ClassLoading, SelectZonesAndSelectLinksTakeTheirShare) {
    Fixture f;
    f.p.ctx.params.SelectZones = 'Y';
    f.p.ctx.params.Select = 'Y';
    f.p.Write(f.p.reports(), "NodeLabl.txt", LoadProject::Lines({"Zone one", "Zone two", "Zone three <S>"}));
    ReadSelectZones(f.p.ctx);
    ASSERT_TRUE(f.p.ctx.run.SelectZonesPresent);
    f.p.Labels({{2, "Main 2nd <S>"}, {4, "Side <s>"}});
    f.p.ctx.model.network.SelectLinksPresent = true;
    f.Load();
    ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
    // Only the pair 1 -> 3 touches zone 3.
    EXPECT_DOUBLE_EQ(f.p.SelectZoneVolume(1, 1, 2, AB), 5);
    EXPECT_DOUBLE_EQ(f.p.SelectZoneVolume(1, 1, 3, AB), 0);
    EXPECT_DOUBLE_EQ(f.p.SelectZoneVolume(1, 1, 5, BA), 5);
    // Every pair crossing link 2 or 4: its whole path, each link once.
    EXPECT_DOUBLE_EQ(f.p.SelectLinkVolume(1, 1, 1, AB), 15);
    EXPECT_DOUBLE_EQ(f.p.SelectLinkVolume(1, 1, 3, AB), 10);
    EXPECT_DOUBLE_EQ(f.p.SelectLinkVolume(1, 1, 5, BA), 5);
    EXPECT_DOUBLE_EQ(f.p.SelectLinkVolume(1, 1, 1, BA), 7);
}

// Turns at node 5: from link 2 through to 3 and left into 4; from 3 right into 2.
const char* kNodeFiveTurns =
    "5 2 3 3 0 0\r\n"
    "5 2 4 2 0 0\r\n"
    "5 3 2 4 0 1\r\n"
    "5 4 3 2 0 1\r\n";

TEST(ClassLoading, FilesOfAPassByteForByte) {
    Fixture f;
    f.p.ctx.params.Select = 'Y';
    f.p.ctx.params.TableRefine = 'Y';
    f.p.ctx.params.TurnMove = 'Y';
    f.p.ctx.params.ClassList[2] = 'T';
    f.p.ctx.params.EquilibriumIter = 1;
    f.p.ctx.run.RemainingPasses = 1;  // the first pass
    f.p.ctx.model.network.SelectLinksPresent = true;
    f.p.Labels({{1, "Main <T>"}, {2, "Main 2nd <ST>"}, {3, "Main 3rd <t>"}, {4, "Side <S>"}});
    f.p.Write(f.p.temp(), "Turns.tmp", kNodeFiveTurns);
    f.Load(1);
    // The trucks: origin 2's trips only.
    auto& t = f.p.ctx.model.TripTable;
    t[1][2] = t[1][3] = 0;
    t[2][1] = 2;
    AssignClass(f.p.ctx, 2);
    ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();

    EXPECT_EQ(f.Reports("TurnMove.txt"),
              "      1      2      15.0\r\n"
              "      2      1       7.0\r\n"
              "      2      3      10.0\r\n"
              "      3      2       7.0\r\n");
    EXPECT_EQ(f.Reports("TurnMoveT.txt"),
              "      2      1       2.0\r\n"
              "      3      2       2.0\r\n");
    // Node 5's approaches: 2 (X 3, Z 4), 3 (Y 2), 4 (Z 3); link 2's through and
    // left volumes, link 3's right turns of both classes.
    EXPECT_EQ(f.Temp("Move1.tmp"),
              "5 2 0 3 0 4  5.0000000E+0000  0.0000000E+0000  1.0000000E+0001  0.0000000E+0000 0\r\n"
              "5 3 0 0 2 0  0.0000000E+0000  9.0000000E+0000  0.0000000E+0000  0.0000000E+0000 1\r\n"
              "5 4 0 0 0 3  0.0000000E+0000  0.0000000E+0000  0.0000000E+0000  0.0000000E+0000 1\r\n");
    EXPECT_EQ(f.Reports("Select.txt"),
              "       2\r\n"
              "       4\r\n"
              "   32001000\r\n"
              "2 0 1 2 0  1.00000000000000E+0001 1 1 1\r\n"
              "2 0 1 3 0  5.00000000000000E+0000 1 1 1\r\n"
              "4 1 1 3 0  5.00000000000000E+0000 1 1 1\r\n"
              "2 1 2 1 0  7.00000000000000E+0000 1 1 1\r\n"
              "2 1 2 1 0  2.00000000000000E+0000 1 1 2\r\n");
    EXPECT_EQ(f.Temp("Ground.tmp"), "   32001000\r\n");

    WriteSelectLinkMatrix(f.p.ctx);
    // Positions: 2 A-B 1, 4 A-B 2, 2 B-A 3, 4 B-A 4; the pair 1 -> 3 used 2 A-B and 4 B-A.
    EXPECT_EQ(f.Reports("SelMatrix.txt"),
              "     2 0     4 0  0.0000000E+0000\r\n"
              "     2 0     2 1  0.0000000E+0000\r\n"
              "     2 0     4 1  5.0000000E+0000\r\n"
              "     4 0     2 1  0.0000000E+0000\r\n"
              "     4 0     4 1  0.0000000E+0000\r\n"
              "     2 1     4 1  0.0000000E+0000\r\n");

    // A later pass appends its records, marked 1, without a head.
    f.p.ctx.run.RemainingPasses = 0;
    f.Load(1);
    AssignClass(f.p.ctx, 2);
    ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
    const std::string select = f.Reports("Select.txt");
    EXPECT_EQ(select.substr(select.size() - 82),
              "2 1 2 1 1  2.00000000000000E+0000 1 1 1\r\n"
              "2 1 2 1 1  2.00000000000000E+0000 1 1 2\r\n");
    EXPECT_EQ(f.Temp("Ground.tmp"), "   32001000\r\n");
    EXPECT_TRUE(fixture::FileExists(f.p.temp() + "Move2.tmp"));
}

// Without pair records an origin is loaded on its tree label by label; with them
// (Select 'Y') pair by pair. Both give the same volumes, turns, movements and
// errors, also where a skipped position changes the turn's first link and where a
// sum leaves the fixed-point range in a later origin of the worker (origin 3 runs
// over 5, 4 and 3 to zone 2, sharing link 3 with origin 1). One worker loads all
// three origins, so that a stop is seen at the same place.
TEST(ClassLoading, LoadingOnTheTreeMatchesLoadingPairByPair) {
    struct Case {
        const char* name;
        int intervals;
        std::function<void(Fixture&)> setup;
        const char* error;  // what the stop names ("": the run goes on)
    } cases[] = {
        {"turns and movements at node 5", 1, [](Fixture&) {}, ""},
        {"a skipped position: link 1 turns onto 3", 1, [](Fixture& f) { f.one.labels[{2, AB}][1] = 0; }, ""},
        {"positions in two slices", 2,
         [](Fixture& f) {
             f.one.labels[{3, AB}][1] = 2;
             f.two.labels[{1, BA}][1] = 2;
         },
         ""},
        {"a sum beyond the range in a later origin of the worker", 1,
         [](Fixture& f) {
             auto& t = f.p.ctx.model.TripTable;
             t[1][2] = 1e8f;
             t[3][2] = 1e8f;
         },
         "Link is 3"},
        {"a cyclic tree", 1,
         [](Fixture& f) {
             f.one.labels[{2, AB}][0] = 6;
             f.one.labels[{6, BA}] = {4, 1, 0};
             f.one.labels[{4, BA}] = {2, 1, 0};
         },
         "Skims0.tmp"},
    };
    struct Result {
        std::vector<double> volumes, approaches;
        std::map<std::tuple<int, int, int>, double> turnVolumes;
        std::string turns, movements, error;
    };
    auto load = [](const Case& c, char select) {
        Fixture f(c.intervals);
        f.p.ctx.params.Select = select;
        f.p.ctx.params.TurnMove = 'Y';
        f.p.Labels({{1, "Main <T>"}, {2, "Main 2nd <ST>"}, {3, "Main 3rd <t>"}, {4, "Side <S>"}});
        f.p.Write(f.p.temp(), "Turns.tmp", kNodeFiveTurns);
        LoadTree three;
        three.origin = 3;
        three.Path(f.p.ctx, {{5, AB}, {4, AB}, {3, AB}});
        f.p.ctx.model.TripTable[3][2] = 4;
        c.setup(f);
        f.p.ctx.run.ThreadCount = 0;
        fixture::WriteLoadWorker(f.p.ctx, 0, {f.one, f.two, three});
        AssignClass(f.p.ctx, 1);
        Result r;
        // (The turn table is kept until the last interval's loading.)
        for (const TurnTable& table : f.p.ctx.loading->TurnVolumes) {
            for (const auto& [key, volume] : table) r.turnVolumes[{key.FirstLink, key.SecondLink, key.VehicleClass}] += volume.Vehicles();
        }
        for (const auto& node : f.p.ctx.model.NodeApproaches) {
            if (node == nullptr) continue;
            for (int a = 1; a <= node->ApproachCount; ++a) {
                const ApproachRecord& app = node->App[static_cast<std::size_t>(a)];
                for (const auto* v : {&app.Left, &app.RightTurn, &app.Through}) r.approaches.insert(r.approaches.end(), v->begin(), v->end());
            }
        }
        for (int s = 1; s <= c.intervals; ++s) {
            for (int l = 1; l <= 6; ++l) {
                for (const int direction : {AB, BA}) r.volumes.push_back(f.p.Volume(1, s, l, direction));
            }
        }
        r.turns = f.Reports("TurnMove.txt");
        r.movements = f.Temp("Move1.tmp");
        if (f.p.ctx.Stopped()) {
            r.error = f.p.LastError();
            // The scratch folder differs between the runs.
            for (std::size_t at; (at = r.error.find(f.p.temp())) != std::string::npos;) r.error.erase(at, f.p.temp().size());
        }
        return r;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result tree = load(c, 'N');
        const Result pairs = load(c, 'Y');
        EXPECT_EQ(tree.volumes, pairs.volumes);
        EXPECT_EQ(tree.approaches, pairs.approaches);
        EXPECT_EQ(tree.turnVolumes, pairs.turnVolumes);
        EXPECT_EQ(tree.turns, pairs.turns);
        EXPECT_EQ(tree.movements, pairs.movements);
        EXPECT_EQ(tree.error, pairs.error);
        if (*c.error != 0) {
            EXPECT_NE(tree.error.find(c.error), std::string::npos) << tree.error;
        } else {
            EXPECT_EQ(tree.error, "");
            EXPECT_FALSE(tree.turnVolumes.empty() && tree.turns.empty());
        }
    }
}

TEST(ClassLoading, TwoClassesLoadWhenTheLabelsFileGoesAtTheRunsEnd) {
    Fixture f;
    f.p.ctx.params.LinkLabl = 'N';
    f.p.ctx.params.LabelFiles = 'N';
    f.p.ctx.params.ClassList[2] = 'T';
    f.Load(1);
    AssignClass(f.p.ctx, 2);
    ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
    EXPECT_DOUBLE_EQ(f.p.Volume(2, 1, 1, AB), 15);
    EXPECT_TRUE(fixture::FileExists(f.p.reports() + "LinkLabl.txt"));
    ASSERT_EQ(f.p.ctx.run.RunEndDeletions.size(), 1u);
    EXPECT_NE(f.p.ctx.run.RunEndDeletions[0].find("LinkLabl.txt"), std::string::npos);
}

TEST(ClassLoading, DamagedOrMissingWorkFilesStopTheRunNamingTheFile) {
    struct Case {
        const char* name;
        std::function<void(Fixture&)> setup;
        const char* named;
    } cases[] = {
        {"a cyclic tree",
         [](Fixture& f) {
             // 2 (A to B) came from 6 (B to A), which came from 4 (B to A), which came from 2.
             f.one.labels[{2, AB}][0] = 6;
             f.one.labels[{6, BA}] = {4, 1, 0};
             f.one.labels[{4, BA}] = {2, 1, 0};
         },
         "Skims0.tmp"},
        {"a predecessor beyond the links", [](Fixture& f) { f.one.labels[{2, AB}][0] = 99; }, "Skims0.tmp"},
        // The last node is no zone's: the loading never looks its last link up.
        {"a tree file cut short in its last node", [](Fixture& f) { f.cutFromFirstTrees = 1; }, "Skims0.tmp"},
        {"a missing worker file", [](Fixture& f) { f.p.ctx.run.ThreadCount = 2; }, "PathThread2-.tmp"},
        {"a tree header of another network",
         [](Fixture& f) {
             std::string head = f.Temp("LkHead.tmp");
             head[0] = 7;
             f.p.Write(f.p.temp(), "LkHead.tmp", head);
         },
         "LkHead.tmp"},
        {"a missing tree header", [](Fixture& f) { std::remove((f.p.temp() + "LkHead.tmp").c_str()); }, "LkHead.tmp"},
        {"a label of a link beyond the network",
         [](Fixture& f) { f.p.Write(f.p.reports(), "LinkLabl.txt", fixture::LinkLabelLine("X", 9) + "\r\n"); },
         "LinkLabl.txt"},
        {"a movement at a node beyond the network",
         [](Fixture& f) { f.p.Write(f.p.temp(), "Turns.tmp", "9 2 3 3 0 0\r\n"); }, "Turns.tmp"},
        {"a volume beyond the fixed-point range",
         [](Fixture& f) { f.p.ctx.model.TripTable[1][2] = 2e8f; }, "Link is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        c.setup(f);
        f.Load();
        EXPECT_TRUE(f.p.ctx.Stopped());
        EXPECT_NE(f.p.LastError().find(c.named), std::string::npos) << f.p.LastError();
    }
}

TEST(ClassLoading, ThirteenApproachesAtANodeStopTheRun) {
    LoadProject p;
    // A star of 13 links around node 1.
    std::vector<fixture::PathNode> nodes(14, fixture::PathNode{.type = 1});
    std::vector<fixture::PathLink> links;
    std::string turns;
    for (int l = 1; l <= 13; ++l) {
        links.push_back({.a = 1, .b = l + 1});
        turns += "1 " + std::to_string(l) + " " + std::to_string(l % 13 + 1) + " 3 0 1\r\n";
    }
    fixture::BuildNetwork(p.ctx, nodes, links);
    p.Write(p.temp(), "Turns.tmp", turns);
    ReadTurns(p.ctx);
    EXPECT_TRUE(p.ctx.Stopped());
    EXPECT_NE(p.LastError().find("Too many intersection approaches!"), std::string::npos) << p.LastError();
    EXPECT_NE(p.LastError().find("Node is"), std::string::npos);
}

TEST(ClassLoading, StopBetweenOriginsClosesTheRecordFiles) {
    Fixture f;
    f.p.ctx.params.Select = 'Y';
    f.p.Labels({{2, "<S>"}});
    f.p.ctx.run.ThreadCount = 0;
    f.p.host.onProcessMessages = [&] { f.p.ctx.StopRun(); };
    fixture::WriteLoadWorker(f.p.ctx, 0, {f.one, f.two});
    AssignClass(f.p.ctx, 1);
    EXPECT_TRUE(f.p.ctx.Stopped());
    EXPECT_FALSE(f.p.ctx.loading->SelectFile.IsOpen());
    // The head is there, then the records of origin 1 (in hand when Stop came:
    // its pairs to zones 2 and 3 cross link 2), and none of origin 2.
    const std::string select = f.Reports("Select.txt");
    EXPECT_EQ(select.substr(0, 23), "       2\r\n   32001000\r\n");
    EXPECT_EQ(std::count(select.begin(), select.end(), '\n'), 4) << select;
}

// A record file whose write fails (a full disk: a name that leads to /dev/full)
// names the file and the reason, once: its close does not report it again.
TEST(RecordFile, AFailedWriteIsReportedOnceWithItsReason) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    fixture::ScratchFolder folder;
    const std::string full = folder.Path("Select.txt");
    std::filesystem::create_symlink("/dev/full", full);
    FileSystem files;
    OutputFiles outputs(files);
    RecordFile file;
    file.Open(outputs, full, false);
    int reports = 0;
    const std::string records(1 << 20, 'r');  // past the stream's buffer: the write fails
    for (int k = 0; k < 2; ++k) {
        try {
            file.Write(records);
        } catch (const FileError& e) {
            ++reports;
            EXPECT_EQ(std::string(e.what()), "Cannot write file!");
            EXPECT_EQ(e.file(), full + ": not written: No space left on device");
        }
    }
    EXPECT_NO_THROW(file.Close());
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(reports, 1);
}

TEST(ClassLoading, TheWorkersShareTheOriginsInTurnWhicheverPathWorkerBuiltThem) {
    // Path worker 0's files hold origin 3, path worker 1's origins 1 and 2. The
    // loading workers share them in turn: worker 0 loads origins 1 and 3, worker 1
    // origin 2. Worker 0 waits, after beginning origin 1, until worker 1 has loaded
    // origin 2; it shows two texts, the second naming origin 3.
    Fixture f;
    Context& ctx = f.p.ctx;
    LoadTree three;
    three.origin = 3;
    fixture::WriteLoadWorker(ctx, 0, {three});
    fixture::WriteLoadWorker(ctx, 1, {f.one, f.two});
    const std::string loading = "Loading trips for Centroid ";
    bool waited = false;
    f.p.host.onProcessMessages = [&] {
        if (waited || f.p.host.statusTexts.empty() || f.p.host.statusTexts.back().rfind(loading, 0) != 0) return;
        waited = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < until) {
            {
                std::lock_guard<std::mutex> lock(ctx.run.ThreadLock);
                if (ctx.run.ProgressDone >= 1) return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    AssignClass(ctx, 1);
    ASSERT_FALSE(ctx.Stopped()) << f.p.LastError();
    std::vector<std::string> texts;
    for (const std::string& text : f.p.host.statusTexts) {
        if (text.rfind(loading, 0) == 0) texts.push_back(text);
    }
    // The text names the largest origin begun: worker 1 may have begun origin 2
    // before worker 0 showed its first.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_TRUE(texts[0] == loading + "1, Class 1, Interval 1" || texts[0] == loading + "2, Class 1, Interval 1")
        << texts[0];
    EXPECT_EQ(texts[1], loading + "3, Class 1, Interval 1");
    // Both origins with trips were loaded, each once.
    EXPECT_EQ(f.p.Volume(1, 1, 1, AB), 15);
    EXPECT_EQ(f.p.Volume(1, 1, 1, BA), 7);
}

}  // namespace
}  // namespace kez
