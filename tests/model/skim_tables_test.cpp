// Skim tables: set-up, loading the per-worker highway skims and the transit
// skim as path building and the transit step write them, and bad skim files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/context.h"
#include "model/tables/skim_tables.h"
#include "platform/recording_host.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchFolder;
using fixture::WriteFile;

constexpr int kZones = 4;

// Time of (i, j) in the fixtures.
int Time(int i, int j) { return 10 * i + j; }

// One "HTimes" line as a path worker writes it: the origin, then per zone a blank and the time.
std::string HighwayLine(int origin, int zones, int unreachableFrom = 0) {
    std::string line = std::to_string(origin);
    for (int j = 1; j <= zones; ++j) {
        line += " " + std::to_string(unreachableFrom != 0 && j >= unreachableFrom ? 7200 : Time(origin, j));
    }
    return line + "\r\n";
}

// "TTimes.tmp" as the transit step writes it: per zone a line of blank-led times.
std::string TransitFile(int zones) {
    std::string text;
    for (int i = 1; i <= zones; ++i) {
        for (int j = 1; j <= zones; ++j) text += " " + std::to_string(100 + Time(i, j));
        text += "\r\n";
    }
    return text;
}

struct SkimFixture {
    ScratchFolder dir;
    RecordingHost host;
    Context ctx{host};
    SkimFixture() { ctx.params.IntermediateMask = dir.Folder(); }
    void Write(const std::string& name, const std::string& text) { WriteFile(dir.Path(name), text); }
};

TEST(SkimTables, EachOriginComesFromTheWorkerFileThatHoldsIt) {
    struct Case {
        int threadCount;
        // origins per worker file 0..threadCount
        std::vector<std::vector<int>> origins;
    } cases[] = {
        {0, {{1, 2, 3}}},
        {3, {{3}, {1}, {}, {2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threadCount);
        SkimFixture f;
        f.ctx.run.ThreadCount = c.threadCount;
        for (int k = 0; k <= c.threadCount; ++k) {
            std::string text;
            for (int o : c.origins[k]) text += HighwayLine(o, kZones);
            f.Write("HTimes" + std::to_string(k) + ".tmp", text);
        }
        // A file of a worker beyond ThreadCount is not read.
        f.Write("HTimes" + std::to_string(c.threadCount + 1) + ".tmp", HighwayLine(4, kZones));
        LoadSkimTables(f.ctx, kZones, true);
        ASSERT_FALSE(f.ctx.Stopped());
        const SkimTableState& s = f.ctx.model.skims;
        EXPECT_TRUE(s.SkimTablesReady);
        for (int i = 1; i <= 3; ++i) {
            for (int j = 1; j <= kZones; ++j) EXPECT_EQ(s.HighwayTimes(i, j), Time(i, j)) << i << "," << j;
        }
        // Origin 4 is held by no file read: its row is unreachable, not left undefined.
        for (int j = 1; j <= kZones; ++j) EXPECT_EQ(s.HighwayTimes(4, j), kUnreachableTime);
        EXPECT_EQ(s.MaxTripTime, Time(3, 4));
    }
}

TEST(SkimTables, MaxTripTimeIsUnreachableOnceOnePairIs) {
    SkimFixture f;
    f.Write("HTimes0.tmp", HighwayLine(1, kZones) + HighwayLine(2, kZones, 4) + HighwayLine(3, kZones) +
                               HighwayLine(4, kZones));
    LoadSkimTables(f.ctx, kZones, true);
    EXPECT_EQ(f.ctx.model.skims.MaxTripTime, 7200);
}

// Without loading the tables are set up and MaxTripTime is 0; no file is opened,
// so the missing skims are no error.
TEST(SkimTables, WithoutLoadingTheTablesAreOnlySetUp) {
    SkimFixture g;
    g.ctx.model.skims.MaxTripTime = 55;
    g.ctx.run.TransitModelled = true;
    LoadSkimTables(g.ctx, kZones, false);
    EXPECT_FALSE(g.ctx.Stopped());
    EXPECT_EQ(g.ctx.model.skims.MaxTripTime, 0);
    EXPECT_EQ(g.ctx.model.skims.HighwayTimes.Zones(), kZones);
    EXPECT_EQ(g.ctx.model.skims.TransitTimes.Zones(), kZones);
}

TEST(SkimTables, ModeTablesExistForModesSomePurposeUses) {
    SkimFixture f;
    f.Write("HTimes0.tmp", HighwayLine(1, kZones));
    auto& modes = f.ctx.model.PurposeModes;
    modes[2][0] = modes[2][5] = true;  // the third mode, used by two purposes
    modes[7][3] = true;
    f.ctx.params.TripDistance = 'Y';
    LoadSkimTables(f.ctx, kZones, true);
    const SkimTableState& s = f.ctx.model.skims;
    const std::array<bool, 8> expected{false, false, true, false, false, false, false, true};
    EXPECT_EQ(s.ModeTableAllocated, expected);
    EXPECT_EQ(s.ModeTimes[2](kZones, 1), kUnreachableTime);
    EXPECT_EQ(s.ModeTimes[7](1, kZones), kUnreachableTime);
    EXPECT_TRUE(s.ModeTimes[3].Empty());
    EXPECT_EQ(s.TripDistances.Zones(), kZones);
    FreeSkimTables(f.ctx, kZones);
    EXPECT_TRUE(s.HighwayTimes.Empty());
    EXPECT_TRUE(s.ModeTimes[2].Empty());
    EXPECT_TRUE(s.TripDistances.Empty());
}

TEST(SkimTables, TransitTimesOnlyWhileTransitIsModelled) {
    SkimFixture f;
    f.Write("HTimes0.tmp", HighwayLine(1, kZones));
    LoadSkimTables(f.ctx, kZones, true);  // no "TTimes.TMP" exists: not opened
    EXPECT_FALSE(f.ctx.Stopped());
    EXPECT_TRUE(f.ctx.model.skims.TransitTimes.Empty());

    f.ctx.run.TransitModelled = true;
    f.Write("ttimes.tmp", TransitFile(kZones));  // names match without regard to case
    LoadSkimTables(f.ctx, kZones, true);
    ASSERT_FALSE(f.ctx.Stopped());
    for (int i = 1; i <= kZones; ++i) {
        for (int j = 1; j <= kZones; ++j) EXPECT_EQ(f.ctx.model.skims.TransitTimes(i, j), 100 + Time(i, j));
    }
}

// Every bad skim file is a fatal error naming the file; nothing is written
// outside the tables.
TEST(SkimTables, BadSkimFilesStopTheRunNamingTheFile) {
    struct Case {
        const char* what;
        std::string highway;  // "" : no "HTimes0.tmp"
        std::string transit;  // "" : no "TTimes.TMP"
        const char* file;
        const char* text;
    } cases[] = {
        {"missing highway skim", "", TransitFile(kZones), "HTimes0.tmp", "Cannot read skim file!"},
        {"origin 0", HighwayLine(0, kZones), TransitFile(kZones), "HTimes0.tmp",
         "Origin zone outside the zones in skim file!"},
        {"origin beyond the zones", HighwayLine(1, kZones) + HighwayLine(kZones + 1, kZones), TransitFile(kZones),
         "HTimes0.tmp", "Origin zone outside the zones in skim file!"},
        {"row ends early", HighwayLine(1, kZones - 1), TransitFile(kZones), "HTimes0.tmp", "Cannot read skim file!"},
        {"not a number", "1 5 x 7 8\r\n", TransitFile(kZones), "HTimes0.tmp", "Cannot read skim file!"},
        {"time beyond a stored time", "1 5 40000 7 8\r\n", TransitFile(kZones), "HTimes0.tmp",
         "Cannot read skim file!"},
        {"missing transit skim", HighwayLine(1, kZones), "", "TTimes.TMP", "Cannot read skim file!"},
        {"transit skim too short", HighwayLine(1, kZones), TransitFile(kZones - 1), "TTimes.TMP",
         "Cannot read skim file!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SkimFixture f;
        f.ctx.run.TransitModelled = true;
        if (!c.highway.empty()) f.Write("HTimes0.tmp", c.highway);
        if (!c.transit.empty()) f.Write("TTimes.TMP", c.transit);
        LoadSkimTables(f.ctx, kZones, true);
        EXPECT_TRUE(f.ctx.Stopped());
        ASSERT_EQ(f.host.messageBoxes.size(), 1u);
        EXPECT_EQ(f.host.messageBoxes[0].caption, "Terminating");
        const std::string& shown = f.host.messageBoxes[0].text;
        EXPECT_EQ(shown.rfind(c.text, 0), 0u) << shown;
        EXPECT_NE(shown.find(f.dir.Path(c.file)), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace kez
