// The averaging driver: the weight of each pass, its stop for too large an
// exponent, the stop when no loaded network is written, and the History lines
// "Iter: " and "Weight: " of single-period and time-interval passes.
#include "assign/averaging.h"

#include <gtest/gtest.h>

#include <cmath>

#include "assign/assign_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

TEST(AveragingWeightTest, IsTheInversePowerOfThePassCountPlusOne) {
    struct Case {
        double exponent;
        int n;
        std::optional<double> weight;
    };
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
            EXPECT_NEAR(*w, *c.weight, 1e-13 * *c.weight);
        }
    }
}

TEST(AveragingWeightTest, BlendMovesTheOldValueByTheWeightTowardsTheNew) {
    EXPECT_DOUBLE_EQ(Blend(100, 200, 0.5), 150);
    EXPECT_DOUBLE_EQ(Blend(100, 40, 0.25), 85);
    EXPECT_DOUBLE_EQ(Blend(100, 40, 1), 40);
}

class AverageVolumesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.params.Output = 'Y';
        ctx.params.EquilibriumIter = 10;
        ctx.params.IncrementalExponent = 1;
    }
    std::vector<std::string> History() const { return p.host.historyLines; }

    ScratchProject p;
    Context& ctx = p.ctx;
};

TEST_F(AverageVolumesTest, SecondPassWritesIterOneAndWeightOneHalf) {
    ctx.run.RemainingPasses = 9;
    AverageVolumes(ctx, 0);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    EXPECT_EQ(History(), (std::vector<std::string>{"Iter: 1", "Weight: 0.5"}));
    EXPECT_EQ(p.host.statusTexts.back(), "Weight: 0.5");
}

TEST_F(AverageVolumesTest, EarlyLastPassTakesTheFullPassCount) {
    ctx.run.RemainingPasses = 0;  // the convergence test ended the run after pass 4
    ctx.params.IncrementalExponent = 0;
    AverageVolumes(ctx, 0);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    EXPECT_EQ(History(), (std::vector<std::string>{"Iter: 10", "Weight: 1."}));  // whole weights keep their point
}

TEST_F(AverageVolumesTest, ThreeIntervalsWriteThreeOfEachLine) {
    ctx.run.RemainingPasses = 8;
    for (int k = 1; k <= 3; ++k) AverageVolumes(ctx, k);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    const std::string w = "Weight: 0.33333333";
    EXPECT_EQ(History(), (std::vector<std::string>{"Iter: 2", w, "Iter: 2", w, "Iter: 2", w}));
}

TEST_F(AverageVolumesTest, StopsWithTheMessageOfEachFault) {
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
        ScratchProject q;
        q.ctx.params.Output = c.output;
        q.ctx.params.EquilibriumIter = 10;
        q.ctx.params.IncrementalExponent = c.exponent;
        q.ctx.run.RemainingPasses = c.remaining;
        AverageVolumes(q.ctx, 0);
        EXPECT_TRUE(q.ctx.Stopped());
        EXPECT_NE(q.LastError().find(c.message), std::string::npos) << q.LastError();
        EXPECT_TRUE(q.host.historyLines.empty());
    }
}

TEST_F(AverageVolumesTest, CountPassesDoneStopsWithoutALoadedNetwork) {
    ctx.params.Output = 'N';
    ctx.run.RemainingPasses = 7;
    EXPECT_EQ(CountPassesDone(ctx), 3);
    EXPECT_TRUE(ctx.Stopped());
    EXPECT_NE(p.LastError().find("OUTPUT.DTA not created!"), std::string::npos);
}

}  // namespace
}  // namespace kez
