// The averaging driver: the weight of each pass, its stop for too large an
// exponent, the stop when no loaded network is written, and the History lines
// "Iter: ", the RMS change and "Weight: " of single-period and time-interval passes.
#include "assign/averaging/averaging.h"

#include <gtest/gtest.h>

#include <cmath>

#include "assign/assign_services.h"
#include "support/loaded_network_project.h"

namespace kez {
namespace {

using fixture::Network;

TEST(AveragingWeightTest, IsTheInversePowerOfThePassCountPlusOne) {
    struct Case {
        double exponent;
        int n;
        std::optional<double> weight;
    };
    // The weight is (n+1) raised to -exponent: exponent 0.5 with n 3 gives 4^-0.5 = 0.5. The last
    // two rows give no weight at ±109.9 (100 ln 3), while 69.3 (100 ln 2) still gives one.
    const Case cases[] = {
        {1, 1, 0.5},       {1, 2, 1.0 / 3},   {1, 3, 0.25},     {0, 1, 1.0},
        {0, 9, 1.0},       {2, 1, 0.25},      {0.5, 3, 0.5},    {100, 1, std::pow(2.0, -100)},
        {100, 2, std::nullopt},  // 100 ln 3 = 109.9 is too large
        {-100, 2, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "E " << c.exponent << " n " << c.n);
        const std::optional<double> w = AveragingWeight(c.exponent, c.n);
        ASSERT_EQ(w.has_value(), c.weight.has_value());
        if (w) {
            // The tolerance is relative, so 2^-100 is checked at its own scale.
            EXPECT_NEAR(*w, *c.weight, 1e-13 * *c.weight);
        }
    }
}

TEST(AveragingWeightTest, BlendMovesTheOldValueByTheWeightTowardsTheNew) {
    // Blend moves the old value by the weight towards the new: 100 + 0.25 × (40 − 100) gives 85,
    // and a weight of 1 gives the new value.
    EXPECT_DOUBLE_EQ(Blend(100, 200, 0.5), 150);
    EXPECT_DOUBLE_EQ(Blend(100, 40, 0.25), 85);
    EXPECT_DOUBLE_EQ(Blend(100, 40, 1), 40);
}

// A project whose Working and Output networks (one per interval) are the same copy
// of a small network: every RMS change is 0.
class AveragingProject {
public:
    // With no intervals, the constructor writes one unnumbered Working, Output and Move2 file.
    // With k intervals, it writes files numbered 1..k and adds a Move1 file for each.
    explicit AveragingProject(int intervals = 0) {
        Network net = fixture::SmallNetwork("Vux 1.09");
        net.startHour = net.endHour = 7;
        t.Read(net);
        // The History is cleared after Read, so each test sees only the averaging's own lines.
        t.p.host.historyLines.clear();
        // No side networks: the loading of these tests writes none.
        ctx.model.network.SelectLinksPresent = false;
        ctx.params.Select = 'N';  // nor select-link or ground-count records
        ctx.params.TableRefine = 'N';
        ctx.params.Output = 'Y';
        ctx.params.EquilibriumIter = 10;
        ctx.params.IncrementalExponent = 1;
        ctx.run.DynamicRun = intervals > 0;
        for (int k = intervals > 0 ? 1 : 0; k <= intervals; ++k) {
            const std::string n = k > 0 ? std::to_string(k) : std::string();
            for (const char* stem : {"Working", "Output"}) net.WriteTo(t.p.folder + stem + n + ".dta");
            if (k > 0) t.Write("Move1" + n + ".tmp", "");
            t.Write("Move2" + n + ".tmp", "");
        }
    }
    std::vector<std::string> History() const { return t.p.host.historyLines; }

    fixture::LoadedProject t;
    // `ctx` must stay declared after `t`: members are initialized in declaration order, and the
    // constructor body uses `ctx`.
    Context& ctx = t.ctx;
};

class AverageVolumesTest : public ::testing::Test, public AveragingProject {};

const std::string kNoChange = "RMS change from previous iteration: 0";

TEST_F(AverageVolumesTest, SecondPassWritesIterOneAndWeightOneHalf) {
    // With EquilibriumIter 10, 9 remaining passes make this averaging Iter 1, and exponent 1 gives
    // a weight of (1+1)^-1 = 0.5.
    ctx.run.RemainingPasses = 9;
    AverageVolumes(ctx, 0);
    ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
    EXPECT_EQ(History(), (std::vector<std::string>{"Iter: 1", kNoChange, "Weight: 0.5"}));
    EXPECT_EQ(t.p.host.statusTexts.back(), "Weight: 0.5");
}

TEST_F(AverageVolumesTest, EarlyLastPassTakesTheFullPassCount) {
    ctx.run.RemainingPasses = 0;  // the convergence test ended the run after pass 4
    ctx.params.IncrementalExponent = 0;
    AverageVolumes(ctx, 0);
    ASSERT_FALSE(ctx.Stopped()) << t.p.LastBox();
    // Whole weights keep their point.
    EXPECT_EQ(History(), (std::vector<std::string>{"Iter: 10", kNoChange, "Weight: 1."}));
}

TEST(AverageVolumesIntervalsTest, ThreeIntervalsWriteThreeOfEachLine) {
    AveragingProject a(3);
    a.ctx.run.RemainingPasses = 8;
    // The slots are marked with -1, so only the three averaged intervals (1..3) are seen to be
    // written as 0, while slot 4 stays -1.
    a.ctx.model.IntervalRMSChange.fill(-1);
    for (int k = 1; k <= 3; ++k) AverageVolumes(a.ctx, k);
    ASSERT_FALSE(a.ctx.Stopped()) << a.t.p.LastBox();
    // Eight remaining passes make Iter 2, and the weight is 3^-1.
    const std::string w = "Weight: 0.33333333";
    const std::vector<std::string> one = {"Iter: 2", kNoChange, w};
    std::vector<std::string> expected;
    for (int k = 1; k <= 3; ++k) expected.insert(expected.end(), one.begin(), one.end());
    EXPECT_EQ(a.History(), expected);
    for (int k = 1; k <= 3; ++k) EXPECT_EQ(a.ctx.model.IntervalRMSChange[static_cast<std::size_t>(k)], 0.0);
    EXPECT_EQ(a.ctx.model.IntervalRMSChange[4], -1.0);
    EXPECT_TRUE(a.t.p.Has("Output3.dta"));
}

TEST(AverageVolumesStopTest, StopsWithTheMessageOfEachFault) {
    struct Case {
        const char* name;
        char output;
        double exponent;
        int remaining;
        const char* message;
    };
    const Case cases[] = {
        {"no loaded network", 'N', 1, 9, "OUTPUT.DTA not created!"},
        {"weight out of range", 'Y', 100, 8, "Unable to compute incremental weight!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AveragingProject q;
        q.ctx.params.Output = c.output;
        q.ctx.params.IncrementalExponent = c.exponent;
        q.ctx.run.RemainingPasses = c.remaining;
        AverageVolumes(q.ctx, 0);
        EXPECT_TRUE(q.ctx.Stopped());
        EXPECT_NE(q.t.p.LastBox().find(c.message), std::string::npos) << q.t.p.LastBox();
        // Neither stop writes a History line.
        EXPECT_TRUE(q.History().empty());
    }
}

TEST_F(AverageVolumesTest, CountPassesDoneStopsWithoutALoadedNetwork) {
    ctx.params.Output = 'N';
    ctx.run.RemainingPasses = 7;
    // With 7 of 10 passes remaining, the count is 3 even though the run stops.
    EXPECT_EQ(CountPassesDone(ctx), 3);
    EXPECT_TRUE(ctx.Stopped());
    EXPECT_NE(t.p.LastBox().find("OUTPUT.DTA not created!"), std::string::npos);
}

}  // namespace
}  // namespace kez
