// The distance table of a class joined from the per-worker distance files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "params/parameter_keys.h"
#include "reports/reports_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Three zones; worker 0 handled origin 3, worker 1 origin 1; nobody origin 2.
struct DistanceProject {
    ScratchProject p;
    Context& ctx = p.ctx;
    DistanceProject() {
        SetParameterDefaults(ctx.params);
        ctx.params.Mask = p.reports();
        ctx.params.IntermediateMask = p.temp();
        ctx.model.network.NetworkZoneCount = 3;
        ctx.run.ThreadCount = 1;
    }
    void Workers(const std::string& letter) {
        p.Write(p.temp(), "HTimes0" + letter + ".tmp", ScratchProject::Lines({"3 9 9 0"}));
        p.Write(p.temp(), "HTimes1" + letter + ".tmp", ScratchProject::Lines({"1 0 5 9"}));
        p.Write(p.reports(), "Distance0" + letter + ".txt", ScratchProject::Lines({"     7.125123456.789     0.000"}));
        p.Write(p.reports(), "Distance1" + letter + ".txt", ScratchProject::Lines({"     0.000     2.500     7.125"}));
    }
};

const std::string kJoined = ScratchProject::Lines({"     0.000     2.500     7.125", "     0.000     0.000     0.000",
                                                   "     7.125123456.789     0.000"});

TEST(DistanceTables, RowsGoToTheirOriginsAndUnhandledZonesGetZeros) {
    DistanceProject d;
    d.Workers("");
    MergeDistanceFiles(d.ctx, '-');
    EXPECT_FALSE(d.ctx.Stopped()) << d.p.LastError();
    EXPECT_EQ(d.p.Read(d.p.reports(), "Distance.txt"), kJoined);
}

TEST(DistanceTables, ALetteredClassReadsItsOwnFiles) {
    DistanceProject d;
    d.Workers("B");
    MergeDistanceFiles(d.ctx, 'B');
    EXPECT_FALSE(d.ctx.Stopped()) << d.p.LastError();
    EXPECT_EQ(d.p.Read(d.p.reports(), "DistanceB.txt"), kJoined);
    EXPECT_FALSE(d.p.Exists(d.p.reports(), "Distance.txt"));
}

// Rows held in memory make the table the workers' files make, each cut to the
// table's width, over an older and longer table.
TEST(DistanceTables, RowsInMemoryMakeTheSameTableOverALongerOne) {
    DistanceProject d;
    d.p.Write(d.p.reports(), "Distance.txt", std::string(5000, 'o'));
    const std::vector<std::string> held = {"", "     0.000     2.500     7.125 beyond", "     0.000     0.000     0.000",
                                           "     7.125123456.789     0.000"};
    MergeDistanceFiles(d.ctx, '-', &held);
    EXPECT_FALSE(d.ctx.Stopped()) << d.p.LastError();
    EXPECT_EQ(d.p.Read(d.p.reports(), "Distance.txt"), kJoined);
}

TEST(DistanceTables, AMissingOrShortWorkerFileIsNamed) {
    struct Case {
        const char* file;
        const char* text;  // nullptr: the file is removed
    };
    for (const Case& c : {Case{"Distance1.txt", nullptr}, Case{"Distance1.txt", "     0.000     2.500\r\n"},
                          Case{"Distance0.txt", ""}}) {
        DistanceProject d;
        d.Workers("");
        if (c.text == nullptr) {
            std::remove((d.p.reports() + c.file).c_str());
        } else {
            d.p.Write(d.p.reports(), c.file, c.text);
        }
        MergeDistanceFiles(d.ctx, '-');
        EXPECT_TRUE(d.ctx.Stopped()) << c.file;
        EXPECT_NE(d.p.LastError().find(c.file), std::string::npos) << d.p.LastError();
    }
}

}  // namespace
}  // namespace kez
