// The user's time tables: added highway and transit minutes, the whole times of a
// further mode, and the messages of each kind of file.
#include <gtest/gtest.h>

#include "support/file_location.h"

#include <cstdio>
#include <string>
#include <vector>

#include "demand/demand_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Indexed by kind: 0 highway, 1 transit, 2 further mode. Run writes the file of that index, and
// the messages test uses the same index to choose the expected box; kind 4 writes its file name
// directly.
constexpr const char* kFiles[] = {"AddHTime.txt", "AddTTime.txt", "Add3rdMd.txt"};

// Two zones "Alpha", "Beta"; every highway, transit and third-mode time 500.
struct TimeTables {
    TimeTables() {
        // Zones take their numbers from the label lines in order, so Alpha is zone 1 and Beta zone
        // 2.
        p.Write(p.reports(), "NodeLabl.txt", ScratchProject::Lines({"C Alpha", "C Beta"}));
        p.ctx.model.network.NetworkZoneCount = p.ctx.model.network.ZoneCount = 2;
        auto& s = p.ctx.model.skims;
        // Every table starts at 500, so an added 25 shows as 525 while a replaced 40 shows as 40,
        // and unlisted pairs can be checked to still read 500.
        for (auto* t : {&s.HighwayTimes, &s.TransitTimes, &s.ModeTimes[2]}) t->Resize(2, 500);
        s.ModeTableAllocated[2] = true;
        // Starting at 500 lets each case see whether the read raised the longest time: a highway
        // 7000 raises it to 7200, a transit 7000 leaves it at 500.
        s.MaxTripTime = 500;
    }
    // Errors are not returned; callers read them from ctx.Stopped() and p.LastError().
    void Run(int kind, const std::vector<std::string>& lines) {
        p.Write(p.project(), kFiles[kind], ScratchProject::Lines(lines));
        ReadUserTimeTable(p.ctx, kind);
    }
    // Kinds above 1 all map to ModeTimes[2], so this is only meaningful for kinds 0 to 2.
    ZoneTable<std::int16_t>& Times(int kind) {
        auto& s = p.ctx.model.skims;
        return kind == 0 ? s.HighwayTimes : kind == 1 ? s.TransitTimes : s.ModeTimes[2];
    }
    ScratchProject p;
};

// A one-cell table whose row is Alpha and column is Beta, so it reaches cell (1, 2) only.
std::vector<std::string> AlphaToBeta(const std::string& value) {
    return {"Alpha", "END OF ROWS", "Beta", "END OF COLUMNS", value, "END OF TABLES"};
}

// Worked cases: 500 + 7000 = 7500 is cut to 7200; 500 - 600 = -100 gives 0 and leaves MaxTripTime
// at 500; 500 + 2.5 = 502.5 rounds to the even 502.
TEST(UserTimeTables, AddedOrReplacedMinutesWithinTheLimits) {
    struct Case {
        const char* name;
        int kind;
        std::string value;
        int time;     // Alpha to Beta afterwards (it was 500)
        int maxTime;  // MaxTripTime afterwards (it was 500)
    } cases[] = {
        {"highway minutes added", 0, "25", 525, 525},
        {"a highway time above 7200 is cut and raises the longest time", 0, "7000", 7200, 7200},
        {"a highway time below 0 gives 0", 0, "-600", 0, 500},
        {"half a minute rounds to even", 0, "2.5", 502, 502},
        {"transit minutes added leave the longest time alone", 1, "7000", 7200, 500},
        {"a further mode's time is replaced", 2, "40", 40, 500},
        {"a further mode's negative time gives 0", 2, "-40", 0, 500},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TimeTables f;
        f.Run(c.kind, AlphaToBeta(c.value));
        // ASSERT returns from the whole test, so a stop in one case skips every later case.
        ASSERT_FALSE(f.p.ctx.Stopped()) << f.p.LastError();
        EXPECT_EQ(f.Times(c.kind)(1, 2), c.time);
        EXPECT_EQ(f.Times(c.kind)(2, 1), 500);  // pairs the table does not list keep their times
        EXPECT_EQ(f.p.ctx.model.skims.MaxTripTime, c.maxTime);
        EXPECT_TRUE(f.p.ctx.model.TableColumnsRead);
    }
}

TEST(UserTimeTables, EachKindHasItsMessages) {
    struct Case {
        const char* name;
        std::vector<std::string> lines;  // empty: no file
        std::array<const char*, 3> box;  // highway, transit, further mode
    } cases[] = {
        {"no file", {},
         {"Cannot find ADDHTIME.TXT!", "Cannot find ADDTTIME.TXT!", "Cannot find ADD3RDMD.TXT!"}},
        {"a label that names no zone", {"Alpha", "END OF ROWS", "Delta"},
         {"Unknown name in highway times file!\n\rDelta", "Unknown name in transit times file!\n\rDelta",
          "Unknown name in third mode times file!\n\rDelta"}},
        {"the file ends among the labels", {"Alpha"},
         {"Unexpected end of highway times file!", "Unexpected end of transit times file!",
          "Unexpected end of third mode times file!"}},
        {"END OF TABLES inside a table", {"Alpha", "END OF TABLES"},
         {"Unexpected END OF TABLES in ADDHTIME.TXT!", "Unexpected END OF TABLES in ADDTTIME.TXT!",
          "Unexpected END OF TABLES in ADD3RDMD.TXT!"}},
        {"END OF COLUMNS among the rows", {"Alpha", "END OF COLUMNS"},
         {"Unexpected END OF COLUMNS in ADDHTIME.TXT!", "Unexpected END OF COLUMNS in ADDTTIME.TXT!",
          "Unexpected END OF COLUMNS in ADD3RDMD.TXT!"}},
        {"END OF ROWS among the columns", {"Alpha", "END OF ROWS", "Beta", "END OF ROWS"},
         {"Unexpected END OF ROWS in ADDHTIME.TXT!", "Unexpected END OF ROWS in ADDTTIME.TXT!",
          "Unexpected END OF ROWS in ADD3RDMD.TXT!"}},
        {"no columns", {"Alpha", "END OF ROWS", "END OF COLUMNS", "END OF TABLES"},
         {"Zero rows or zero columns in ADDHTIME.TXT!", "Zero rows or zero columns in ADDTTIME.TXT!",
          "Zero rows or zero columns in ADD3RDMD.TXT!"}},
        {"a time beyond 7200 minutes", AlphaToBeta("7201"),
         {"Unable to read numbers in ADDHTIME.TXT!\n\rfield 1: time 7201 is outside -7200..7200",
          "Unable to read numbers in ADDTTIME.TXT!\n\rfield 1: time 7201 is outside -7200..7200",
          "Unable to read numbers in ADD3RDMD.TXT!\n\rfield 1: time 7201 is outside -7200..7200"}},
    };
    for (const Case& c : cases) {
        for (int kind = 0; kind <= 2; ++kind) {
            SCOPED_TRACE(std::string(c.name) + ", " + kFiles[kind]);
            TimeTables f;
            // An empty line list writes no file, so the read meets the missing-file message.
            if (c.lines.empty()) {
                ReadUserTimeTable(f.p.ctx, kind);
            } else {
                f.Run(kind, c.lines);
            }
            EXPECT_TRUE(f.p.ctx.Stopped());
            const std::string box = c.box[static_cast<std::size_t>(kind)];
            // A table error's detail begins with the file and line of the fault.
            const fixture::FileLocation shown = fixture::SplitFileLocation(f.p.LastError());
            EXPECT_EQ(shown.box.substr(0, box.size()), box) << f.p.LastError();
            if (!c.lines.empty()) {
                // A missing file has no line to point at, so the location is only required when a
                // file was written.
                EXPECT_FALSE(shown.line.empty()) << f.p.LastError();
            }
            // Every error leaves cell (1, 2) at 500, including the 7201 case, whose value is
            // refused rather than cut.
            EXPECT_EQ(f.Times(kind)(1, 2), 500);
        }
    }
}

// Modes 4..8 read their own files with the third mode's messages.
TEST(UserTimeTables, AFlaggedFifthModeWithoutItsFileStopsTheRun) {
    TimeTables f;
    f.p.ctx.model.skims.ModeTimes[4].Resize(2, 500);
    // Only the third mode's file exists, so kind 4 cannot find a file of its own and stops.
    f.p.Write(f.p.project(), "Add3rdMd.txt", ScratchProject::Lines(AlphaToBeta("9")));
    ReadUserTimeTable(f.p.ctx, 4);
    EXPECT_TRUE(f.p.ctx.Stopped());
    // The first 25 characters are exactly "Cannot find ADD3RDMD.TXT!", the third mode's message
    // reused for kind 4.
    EXPECT_EQ(f.p.LastError().substr(0, 25), "Cannot find ADD3RDMD.TXT!");

    TimeTables g;
    g.p.ctx.model.skims.ModeTimes[4].Resize(2, 500);
    // With its own Add5thMd.txt present, kind 4 reads it.
    g.p.Write(g.p.project(), "Add5thMd.txt", ScratchProject::Lines(AlphaToBeta("9")));
    ReadUserTimeTable(g.p.ctx, 4);
    ASSERT_FALSE(g.p.ctx.Stopped()) << g.p.LastError();
    EXPECT_EQ(g.p.ctx.model.skims.ModeTimes[4](1, 2), 9);
    // Kind 4 writes ModeTimes[4] alone; the third mode's table keeps its 500.
    EXPECT_EQ(g.p.ctx.model.skims.ModeTimes[2](1, 2), 500);
}

}  // namespace
}  // namespace kez
