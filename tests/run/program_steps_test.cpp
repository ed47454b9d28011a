// The program's own step tables: the entries of steps whose routines exist call
// them (the end-of-run clean-up of the class work files, the look-ahead link
// times of the following intervals), not the stand-ins they started as.
#include <gtest/gtest.h>

#include "model/network/network_state.h"
#include "run/model_steps.h"
#include "run/passes/pass_steps.h"
#include "support/network_fixture.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

TEST(ProgramSteps, EndOfRunCleanUpDeletesTheClassWorkFiles) {
    fixture::ScratchProject p;
    p.ctx.run.IntervalCount = 2;
    p.Write(p.temp(), "TimeChange2.tmp", "t");
    p.Write(p.temp(), "GrdCount1.tmp", "g");
    p.Write(p.project(), "AddWTrips1.txt", "w");
    p.Write(p.project(), "AddVTrips.txt", "kept");

    ModelSteps{}.DeleteClassTempFiles(p.ctx);

    EXPECT_FALSE(p.Exists(p.temp(), "TimeChange2.tmp"));
    EXPECT_FALSE(p.Exists(p.temp(), "GrdCount1.tmp"));
    EXPECT_FALSE(p.Exists(p.project(), "AddWTrips1.txt"));
    EXPECT_TRUE(p.Exists(p.project(), "AddVTrips.txt"));
}

TEST(ProgramSteps, LookAheadTimesComeFromTheWorkingNetworkOfTheLaterInterval) {
    fixture::Project p;
    fixture::Network net = fixture::SmallNetwork("Vux 1.09");
    p.Read(net);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
    for (LinkRecord& link : p.ctx.model.network.NetworkLinks) {
        link.TimeAB.assign(2, 0.0);
        link.TimeBA.assign(2, 0.0);
    }
    // Interval 2 of 3: offset 1 is interval 3's averaged network.
    p.ctx.run.CurrentInterval = 2;
    net.WriteTo(p.folder + "working3.dta");

    PassSteps{}.ReadWorkingTimes(p.ctx, 1);

    ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
    // Link 2, one-way 3 -> 4 without a time: 400 units by its shape point at scale
    // 100 and 30 per hour give 8 minutes; the other direction is closed.
    const LinkRecord& link = p.ctx.model.network.NetworkLinks[2];
    EXPECT_DOUBLE_EQ(link.TimeAB[1], 8.0);
    EXPECT_DOUBLE_EQ(link.TimeBA[1], 99999.0);
    EXPECT_DOUBLE_EQ(link.TimeAB[0], 0.0);  // only the slot of the later interval
}

}  // namespace
}  // namespace kez
