/*
 * Tests FixedVolume, a sum that Add extends and reports as Units and Vehicles. The same terms
 * added in any order, or split over two sums joined by Add, must give equal Units. A NaN, infinite
 * or overflowing term must make Add return false and leave the sum unchanged.
 */
#include "model/tables/fixed_volume.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <vector>

namespace kez {
namespace {

TEST(FixedVolume, SumsAreTheSameInEveryOrder) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> trips(0.0, 50.0);
    std::vector<double> terms(5000);
    for (double& t : terms) t = trips(random) / 3.0;

    FixedVolume forward;
    for (double t : terms) ASSERT_TRUE(forward.Add(t));
    // The shuffle reuses the seeded generator, so the order differs from the forward pass yet each
    // run repeats it.
    std::shuffle(terms.begin(), terms.end(), random);
    // Two partial sums, as two workers would keep them, joined afterwards.
    FixedVolume first, second;
    for (std::size_t i = 0; i < terms.size(); ++i) ASSERT_TRUE((i % 3 == 0 ? first : second).Add(terms[i]));
    ASSERT_TRUE(first.Add(second));
    // Units must match exactly; Vehicles is only checked to within 1e-6 of a plain double sum,
    // whose rounding depends on order.
    EXPECT_EQ(forward.Units(), first.Units());
    double plain = 0;
    for (double t : terms) plain += t;
    EXPECT_NEAR(forward.Vehicles(), plain, 1e-6);
}

TEST(FixedVolume, BadTermsAndOverflowLeaveTheSumAsItWas) {
    struct Case {
        double start;
        double term;
        bool ok;
    };
    const Case cases[] = {
        {0.0, 1.5, true},
        {0.0, -2.25, true},
        {0.0, std::numeric_limits<double>::quiet_NaN(), false},
        {0.0, std::numeric_limits<double>::infinity(), false},
        {0.0, FixedVolume::kLimit, false},
        {FixedVolume::kLimit * 0.75, FixedVolume::kLimit * 0.5, false},
        {-FixedVolume::kLimit * 0.75, -FixedVolume::kLimit * 0.5, false},
    };
    for (const Case& c : cases) {
        FixedVolume sum;
        ASSERT_TRUE(FixedVolume::FromVehicles(c.start, sum));
        const auto before = sum.Units();
        EXPECT_EQ(sum.Add(c.term), c.ok) << c.start << " + " << c.term;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(sum.Vehicles(), c.start + c.term);
        } else {
            EXPECT_EQ(sum.Units(), before);
        }
    }
}

}  // namespace
}  // namespace kez
