// Nested logit shares and the transit adjustment.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "demand/mode_split/nested_logit.h"

namespace kez {
namespace {

// Mode numbers used as array indices below; T is the mode whose share the transit adjustment tests
// read as transit, and other modes are written as bare numbers.
constexpr int A = 1, T = 2;

// Utilities of unused modes are kNoUtility.
std::array<double, 9> Utilities(std::initializer_list<std::pair<int, double>> used) {
    // Arrays are indexed by mode number 1 to 8, so slot 0 is never read by these tests. Every mode
    // not passed in keeps kNoUtility.
    std::array<double, 9> U;
    U.fill(kNoUtility);
    for (const auto& [m, u] : used) U[static_cast<std::size_t>(m)] = u;
    return U;
}

// Biases of 1 at both levels, with the constants left at their defaults, so the tests can compare
// against plain logit shares.
SplitCoefficients Plain() {
    SplitCoefficients c;
    c.NestBias.fill(1);
    c.CombiBias.fill(1);
    return c;
}

TEST(NestedLogit, AutoOnlyNestsPutEveryTripOnAuto) {
    NestStructure nests;
    // LowerModes[n] lists up to four modes of lower nest n, and UpperNests[u] lists up to four
    // lower nest numbers. A 0 marks an unused slot in either.
    nests.LowerModes[1] = {A, 0, 0, 0};
    nests.UpperNests[1] = {1, 0, 0, 0};
    const auto U = Utilities({{A, -3.7}});
    std::array<double, 9> P{};
    NestedLogitShares(nests, Plain(), U.data(), P.data());
    // With a single mode in a single nest, auto gets the whole share whatever its utility (here
    // -3.7), and every other mode is exactly 0.
    EXPECT_DOUBLE_EQ(P[A], 1.0);
    for (int m = 2; m <= 8; ++m) EXPECT_EQ(P[static_cast<std::size_t>(m)], 0) << m;
}

TEST(NestedLogit, LowerNestsShareByTheirScaledLogsums) {
    // Two lower nests {A} and {3} under one upper nest with a nest bias of 0.5.
    NestStructure nests;
    nests.LowerModes[1] = {A, 0, 0, 0};
    nests.LowerModes[2] = {3, 0, 0, 0};
    nests.UpperNests[1] = {1, 2, 0, 0};
    SplitCoefficients c = Plain();
    c.NestBias.fill(0.5);
    const auto U = Utilities({{A, -0.5}, {3, -1.5}});
    std::array<double, 9> P{};
    NestedLogitShares(nests, c, U.data(), P.data());
    // Each nest's log-sum is its one utility, and scaled by 0.5 these are -0.25 and -0.75. Auto
    // therefore takes 1/(1+e^-0.5) = 0.6225.
    EXPECT_NEAR(P[A], 0.6225, 1e-4);
    EXPECT_NEAR(P[3], 0.3775, 1e-4);

    // One lower nest holding both: the plain logit shares.
    nests.LowerModes[1] = {A, 3, 0, 0};
    nests.LowerModes[2] = {0, 0, 0, 0};
    nests.UpperNests[1] = {1, 0, 0, 0};
    NestedLogitShares(nests, c, U.data(), P.data());
    // Inside one nest the utilities are not scaled: e^-0.5/(e^-0.5+e^-1.5) = 1/(1+e^-1) = 0.7311.
    EXPECT_NEAR(P[A], 0.7311, 1e-4);
    EXPECT_NEAR(P[3], 0.2689, 1e-4);
}

TEST(NestedLogit, EachUpperNestSharesOnlyAmongItsOwnLowerNests) {
    // Upper nest 1 holds {A}, upper nest 2 holds {T} and {3}: auto's lower share
    // stays 1 whatever the other nest holds.
    NestStructure nests;
    nests.LowerModes[1] = {A, 0, 0, 0};
    nests.LowerModes[2] = {T, 0, 0, 0};
    nests.LowerModes[3] = {3, 0, 0, 0};
    nests.UpperNests[1] = {1, 0, 0, 0};
    nests.UpperNests[2] = {2, 3, 0, 0};
    // Every utility is 0, so each lower nest has log-sum 0. Upper nest 1 then sums e^0 = 1 against
    // upper nest 2's e^0+e^0 = 2.
    const auto U = Utilities({{A, 0}, {T, 0}, {3, 0}});
    std::array<double, 9> P{};
    NestedLogitShares(nests, Plain(), U.data(), P.data());
    // Upper nest 2 has the logsum ln 2: its share is 2/3, split evenly.
    EXPECT_NEAR(P[A], 1.0 / 3, 1e-12);
    EXPECT_NEAR(P[T], 1.0 / 3, 1e-12);
    EXPECT_NEAR(P[3], 1.0 / 3, 1e-12);
}

TEST(NestedLogit, AnEmptyOrUnavailableNestTakesNoShare) {
    NestStructure nests;
    nests.LowerModes[1] = {A, 0, 0, 0};
    nests.LowerModes[2] = {T, 0, 0, 0};  // transit below -40: no share
    nests.LowerModes[3] = {0, 0, 0, 0};  // empty
    // The upper nest names an empty nest and an unavailable one. Neither adds to the denominator,
    // so auto's share is exactly 1.
    nests.UpperNests[1] = {1, 2, 3, 0};
    const auto U = Utilities({{A, -1}, {T, -50}});
    std::array<double, 9> P{};
    NestedLogitShares(nests, Plain(), U.data(), P.data());
    EXPECT_DOUBLE_EQ(P[A], 1.0);
    // EXPECT_EQ rather than a tolerance: a utility of -50 must give a hard zero, not a tiny share.
    EXPECT_EQ(P[T], 0.0);
}

TEST(NestedLogit, AUtilityAboveFortyCountsAsForty) {
    // A nest of one mode: its log-sum is the clamped utility, 40, scaled by the bias 0.5.
    NestStructure nests;
    nests.LowerModes[1] = {A, 0, 0, 0};
    nests.LowerModes[2] = {3, 0, 0, 0};
    nests.UpperNests[1] = {1, 2, 0, 0};
    SplitCoefficients c = Plain();
    c.NestBias.fill(0.5);
    const auto U = Utilities({{A, 50}, {3, 0}});
    std::array<double, 9> P{};
    NestedLogitShares(nests, c, U.data(), P.data());
    // Auto's 50 is clamped to 40, and with mode 3's 0 both are scaled by 0.5 to 20 and 0. That
    // gives shares e^20/(e^20+1) and 1/(e^20+1).
    EXPECT_NEAR(P[A], std::exp(20.0) / (std::exp(20.0) + 1), 1e-12);
    EXPECT_NEAR(P[3], 1 / (std::exp(20.0) + 1), 1e-15);

    // A nest of two modes: the mode above 40 counts as e^40.
    nests.LowerModes[1] = {A, 3, 0, 0};
    nests.LowerModes[2] = {0, 0, 0, 0};
    const auto V = Utilities({{A, 50}, {3, 35}});
    NestedLogitShares(nests, c, V.data(), P.data());
    // Within one nest the shares are e^40 against e^35, so mode 3 gets e^-5 of auto's weight.
    EXPECT_NEAR(P[A], 1 / (1 + std::exp(-5.0)), 1e-12);
    EXPECT_NEAR(P[3], std::exp(-5.0) / (1 + std::exp(-5.0)), 1e-12);
}

// Compares the row-at-a-time version against the per-pair version, pair by pair. The second row is
// written into the same NestRows without clearing it, so every share must be overwritten whatever
// the first row left.
TEST(NestedLogit, ARowOfPairsGetsThePairByPairSharesWhateverTheRowBefore) {
    struct Case {
        const char* name;
        NestStructure nests;
        SplitCoefficients c;
    };
    std::vector<Case> cases;
    {
        Case k{"one nest of one mode, one of two, one upper", {}, Plain()};
        k.nests.LowerModes[1] = {A, 0, 0, 0};
        k.nests.LowerModes[2] = {T, 3, 0, 0};
        k.nests.UpperNests[1] = {1, 2, 0, 0};
        // NestBias is indexed by lower nest number. Here only nest 2, the one with two modes, is
        // scaled.
        k.c.NestBias[2] = 0.6;
        cases.push_back(k);
    }
    {
        Case k{"two upper nests with biases and constants, an empty nest", {}, Plain()};
        k.nests.LowerModes[1] = {A, 4, 0, 0};
        k.nests.LowerModes[2] = {T, 0, 0, 0};
        k.nests.LowerModes[4] = {3, 0, 0, 0};
        k.nests.UpperNests[1] = {1, 5, 0, 0};
        k.nests.UpperNests[2] = {2, 4, 0, 0};
        // Comma expressions, each setting one coefficient. Lower nest 3 stays empty and is named
        // by no upper nest.
        k.c.NestBias[1] = 0.7, k.c.NestConst[2] = -0.3, k.c.NestBias[4] = 0.5;
        k.c.CombiBias[2] = 0.8, k.c.CombiConst[1] = 0.2;
        cases.push_back(k);
    }
    {
        // T belongs to two lower nests, and lower nest 1 sits under both upper nests, so a mode's
        // share must gather from several paths.
        Case k{"a mode in two nests, a nest in two upper nests", {}, Plain()};
        k.nests.LowerModes[1] = {A, T, 0, 0};
        k.nests.LowerModes[2] = {T, 0, 0, 0};
        k.nests.UpperNests[1] = {1, 0, 0, 0};
        k.nests.UpperNests[2] = {1, 2, 0, 0};
        k.c.NestBias[2] = 0.4, k.c.CombiBias[1] = 0.9;
        cases.push_back(k);
    }
    // Utilities of the pairs: ordinary, above 40, below -40, unused.
    const std::vector<std::array<double, 3>> rowOne = {
        {-1, -2, -3}, {45, 0, -1}, {-50, -0.5, -2}, {-50, -50, -50}, {0, 42, -45}, {-7200, -1, -7200}};
    const std::vector<std::array<double, 3>> rowTwo = {
        {-3, -1, -2}, {-50, -50, -50}, {44, 41, 43}, {-2, -45, -0.1}, {-0.2, -0.3, -7200}, {-1, -1, -1}};
    const int used[] = {A, T, 3};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The plan is built once per case and reused for both rows.
        const NestPlan plan = PlanNests(k.nests);
        NestRows rows;
        rows.Resize(static_cast<int>(rowOne.size()));
        for (const auto* row : {&rowOne, &rowTwo}) {
            for (std::size_t j = 0; j < row->size(); ++j) {
                // Only A, T and 3 get utilities from the row table. The values -7200 lie far below
                // the -40 cutoff.
                for (std::size_t q = 0; q < 3; ++q) rows.U[static_cast<std::size_t>(used[q])][j] = (*row)[j][q];
                // Mode 4 is given the first utility less 1, so case two's nest {A, 4} has two
                // available members.
                rows.U[4][j] = (*row)[j][0] - 1;
            }
            NestedLogitRowShares(plan, k.c, rows, static_cast<int>(row->size()));
            for (std::size_t j = 0; j < row->size(); ++j) {
                std::array<double, 9> U, P{};
                for (std::size_t m = 1; m <= 8; ++m) U[m] = rows.U[m][j];
                NestedLogitShares(k.nests, k.c, U.data(), P.data());
                // Exact equality: the row code must give bit-identical shares, not merely close
                // ones.
                for (std::size_t m = 1; m <= 8; ++m) EXPECT_EQ(rows.P[m][j], P[m]) << "pair " << j << " mode " << m;
            }
        }
    }
}

TEST(ClampedExponential, LimitsAtFortyEitherWay) {
    // A utility of 41 is limited to e^40, and one of -41 gives exactly 0, the same cutoffs the
    // share tests rely on.
    EXPECT_DOUBLE_EQ(ClampedExp(41), 2.3538526683702e17);
    EXPECT_EQ(ClampedExp(-41), 0.0);
    EXPECT_DOUBLE_EQ(ClampedExp(1), std::exp(1.0));
}

TEST(TransitAdjustment, CaptiveRidersJoinTransitAndTheOtherModesShrink) {
    const std::array<double, 9> P{0, 0.5, 0.3, 0.2, 0, 0, 0, 0, 0};
    std::array<double, 9> s{};
    ASSERT_TRUE(AdjustTransitShares(1.0, 0.2, P.data(), s.data()));
    EXPECT_NEAR(s[T], 0.5, 1e-12);
    // Transit rises from 0.3 to 0.5. Each other mode is scaled by the remaining 0.5 over its
    // former 0.7, so the shares still sum to 1.
    EXPECT_NEAR(s[A], 0.5 * 0.5 / 0.7, 1e-12);
    EXPECT_NEAR(s[3], 0.2 * 0.5 / 0.7, 1e-12);

    // No captives and full coverage leave the shares as they are.
    ASSERT_TRUE(AdjustTransitShares(1.0, 0.0, P.data(), s.data()));
    for (std::size_t m = 1; m <= 8; ++m) EXPECT_NEAR(s[m], P[m], 1e-15) << m;

    // A transit share of 1 leaves nothing for the others.
    const std::array<double, 9> all{0, 0, 1, 0, 0, 0, 0, 0, 0};
    // The other modes' scale would be 0/0 here. The test requires them to come out exactly 0.
    ASSERT_TRUE(AdjustTransitShares(1.0, 0.5, all.data(), s.data()));
    EXPECT_EQ(s[T], 1.0);
    EXPECT_EQ(s[A], 0.0);
}

TEST(TransitAdjustment, SplitFactorProductsAboveOneBeyondRoundingAreRefused) {
    const std::array<double, 9> P{0, 0.7, 0.3, 0, 0, 0, 0, 0, 0};
    std::array<double, 9> s{};
    // Only a small rounding excess above 1 is accepted for the first argument: 5e-8 passes while
    // 2e-7 fails.
    EXPECT_TRUE(AdjustTransitShares(1.00000005, 0, P.data(), s.data()));
    EXPECT_FALSE(AdjustTransitShares(1.0000002, 0, P.data(), s.data()));
}

}  // namespace
}  // namespace kez
