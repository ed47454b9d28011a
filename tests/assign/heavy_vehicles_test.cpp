// Heavy-vehicle shares of the lettered classes by ClassHVAction, and their blend into
// the lane groups with 15-minute intervals (class volumes of the interval made hourly).
#include "assign/loading/heavy_vehicles.h"

#include <gtest/gtest.h>

#include "model/context.h"
#include "platform/recording_host.h"

namespace kez {
namespace {

struct Fixture {
    Fixture() {
        ctx.model.network.LinkCount = 2;
        ctx.params.ClassList.fill('-');
        for (auto* a : {&ctx.model.LinkHVPce, &ctx.model.LinkHVShare, &ctx.model.LinkClassVolume}) {
            for (auto& d : *a) d.assign(3, -1.0);  // the step sets every element
        }
        ctx.run.pass.IntervalHourFactors.fill(1.0);
    }
    // Class c's volume on link 1 in interval 2, A to B (B to A twice as much).
    void Volume(int c, double v) {
        for (auto* blocks : {&ctx.run.pass.ClassVolumesAB, &ctx.run.pass.ClassVolumesBA}) {
            LinkVolumes& block = blocks->Take(static_cast<std::size_t>(c), 2, 3);
            block[1] = blocks == &ctx.run.pass.ClassVolumesAB ? v : 2 * v;
        }
    }
    RecordingHost host;
    Context ctx{host};
};

TEST(HeavyVehicles, ClassSharesByClassHVAction) {
    struct Case {
        char action;
        bool classes;
        double volume, share, pce;  // link 1 A to B
        double emptyShare, emptyPce;  // link 2, no class volume
    };
    // Class 2 (share 0.5, equivalent 3) 100 vehicles, class 3 (0.1, 2) 300: 80 heavy.
    const Case cases[] = {
        {'F', true, 400, 80.0 / 400, (0.5 * 3 * 100 + 0.1 * 2 * 300) / 80, 0, 1},
        {'E', true, 400, 80.0 / 400, (0.5 * 3 * 100 + 0.1 * 2 * 300) / 80, 0, 1},
        {'A', true, 400, 0, 1, 0, 1},
        {'A', false, 0, 0, 0, 0, 0},
        {'F', false, 0, 0, 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.action) + (c.classes ? " with classes" : " without classes"));
        Fixture f;
        f.ctx.params.ClassHVAction = c.action;
        f.ctx.params.ClassHVProp[2] = 0.5;
        f.ctx.params.ClassHVPce[2] = 3;
        f.ctx.params.ClassHVProp[3] = 0.1;
        f.ctx.params.ClassHVPce[3] = 2;
        f.ctx.params.ClassHVProp[4] = 1;  // not in use
        if (c.classes) {
            f.ctx.params.ClassList[2] = 'T';
            f.ctx.params.ClassList[3] = 'V';
            f.Volume(2, 100);
            f.Volume(3, 300);
        }
        f.ctx.params.ClassList[4] = '4';
        f.Volume(4, 1000);
        ComputeLinkClassShares(f.ctx, 2);
        const ModelState& m = f.ctx.model;
        EXPECT_EQ(m.LinkClassVolume[0][1], c.volume);
        EXPECT_EQ(m.LinkClassVolume[1][1], 2 * c.volume);
        EXPECT_DOUBLE_EQ(m.LinkHVShare[0][1], c.share);
        EXPECT_DOUBLE_EQ(m.LinkHVPce[0][1], c.pce);
        EXPECT_DOUBLE_EQ(m.LinkHVShare[1][1], c.share);
        EXPECT_EQ(m.LinkClassVolume[0][2], 0);
        EXPECT_EQ(m.LinkHVShare[0][2], c.emptyShare);
        EXPECT_EQ(m.LinkHVPce[0][2], c.classes ? 1.0 : c.emptyPce);
    }
}

// Lane groups of 400 vehicles an hour with a proportion of 0.1; the class volume of the
// approach direction has a share of 0.2. Interval 2 is a quarter hour (factor 4).
TEST(HeavyVehicles, BlendUsesTheApproachDirectionsHourlyClassVolume) {
    struct Case {
        const char* name;
        double classVolumeAB;  // of the 15-minute interval
        std::uint8_t direction;
        double through;
        double proportion;
    };
    const Case cases[] = {
        {"50 in the quarter hour is 200 an hour", 50, 0, 200, (0.1 * 200 + 0.2 * 200) / 400},
        {"a class volume above the group's is limited to it", 150, 0, 200, 0.2},
        {"the B-to-A direction's class volume (100, 400 an hour)", 50, 1, 200, 0.2},
        {"a group without volume keeps its proportion", 50, 0, -200, 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.ctx.run.pass.IntervalHourFactors[2] = 4;
        f.ctx.model.LinkClassVolume[0][1] = c.classVolumeAB;
        f.ctx.model.LinkClassVolume[1][1] = 2 * c.classVolumeAB;
        f.ctx.model.LinkHVShare[0][1] = f.ctx.model.LinkHVShare[1][1] = 0.2;
        auto& records = f.ctx.model.Intersections;
        records.resize(4);
        records[3] = std::make_unique<IntersectionRecord>();
        records[3]->NumberApproaches = 1;
        records[3]->App.resize(3);
        LaneGroupRecord& g = records[3]->App[1];
        g.Approach = 1;
        g.abdirect = c.direction;
        g.Left = 100;
        g.Right = 100;
        g.Through = c.through;
        g.HVProportion = 0.1;
        BlendLaneGroupHVShares(f.ctx, 2);
        EXPECT_DOUBLE_EQ(g.HVProportion, c.proportion);
    }
}

// The approach of link 6 at node 7 in a town run with the truck class on after
// averaging passes: the trucks' averaged volume on the approach (0.333) is above its
// averaged movement volume (0.132), and the trucks carry no heavy vehicles (share 0).
// The blend takes at most the group's own volume, so the proportion becomes the
// trucks' share, 0; taking the whole class volume would give 0.05 x (0.132 - 0.333)
// / 0.132 = -0.0761, a negative proportion that raises the saturation flow by 8 %.
TEST(HeavyVehicles, BlendNeverLeavesTheProportionOutsideTheTwoShares) {
    Fixture f;
    f.ctx.run.pass.IntervalHourFactors[1] = 1;
    f.ctx.model.LinkClassVolume[1].assign(7, 0.0);
    f.ctx.model.LinkHVShare[1].assign(7, 0.0);
    f.ctx.model.LinkClassVolume[1][6] = 0.333;
    auto& records = f.ctx.model.Intersections;
    records.resize(8);
    records[7] = std::make_unique<IntersectionRecord>();
    records[7]->NumberApproaches = 1;
    records[7]->App.resize(2);
    LaneGroupRecord& g = records[7]->App[1];
    g.Approach = 6;
    g.abdirect = 1;
    g.Left = 0.032;
    g.Through = 0.1;
    g.HVProportion = 0.05;
    BlendLaneGroupHVShares(f.ctx, 1);
    EXPECT_GE(g.HVProportion, 0.0);
    EXPECT_LE(g.HVProportion, 0.05);
    EXPECT_DOUBLE_EQ(g.HVProportion, 0.0);
}

}  // namespace
}  // namespace kez
