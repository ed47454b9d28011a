// Gravity rows with attraction balancing, and composite times.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "demand/distribution/gravity.h"

namespace kez {
namespace {

// Zones 1, 2 internal and 3 external; friction 4, 2, 1 for minutes 1, 2, 3.
struct ThreeZones {
    std::array<std::array<std::int16_t, 4>, 4> times{{{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 2, 1, 3}, {0, 3, 3, 1}}};
    std::array<double, 4> F{0, 4, 2, 1};
    std::array<double, 4> P{0, 100, 50, 30}, A{0, 60, 90, 30}, Abal{}, T{};
    std::array<std::array<float, 4>, 4> trips{};

    void Pass(int k) {
        BalanceAttractions(k, 3, A.data(), Abal.data(), T.data());
        for (int i = 1; i <= 3; ++i) {
            const int last = i > 2 ? 2 : 3;  // an external station sends to internal zones only
            const double sum = GravityRowSum(times[i].data(), F.data(), Abal.data(), last);
            GravityRowTrips(times[i].data(), F.data(), Abal.data(), last, P[i], sum, T.data(), trips[i].data());
        }
    }
};

TEST(GravityModel, FirstPassSpreadsProductionsByAttractionAndFriction) {
    ThreeZones g;
    g.Pass(1);
    EXPECT_NEAR(g.trips[1][1], 53.333, 1e-3);
    EXPECT_NEAR(g.trips[1][2], 40.0, 1e-3);
    EXPECT_NEAR(g.trips[1][3], 6.667, 1e-3);
    EXPECT_NEAR(g.trips[3][1], 12.0, 1e-4);
    EXPECT_NEAR(g.trips[3][2], 18.0, 1e-4);
    EXPECT_EQ(g.trips[3][3], 0.0f);
    EXPECT_NEAR(g.T[1], 77.098, 1e-3);
    EXPECT_NEAR(g.T[2], 93.294, 1e-3);
    EXPECT_NEAR(g.T[3], 9.608, 1e-3);
}

TEST(GravityModel, LaterPassesRescaleTheAttractionsByWhatTheyReceived) {
    ThreeZones g;
    g.Pass(1);
    BalanceAttractions(2, 3, g.A.data(), g.Abal.data(), g.T.data());
    EXPECT_NEAR(g.Abal[1], 46.694, 1e-3);
    EXPECT_NEAR(g.Abal[2], 86.822, 1e-3);
    EXPECT_NEAR(g.Abal[3], 93.673, 1e-3);
    for (const double t : g.T) EXPECT_EQ(t, 0);

    // A zone that received less than one trip starts again from its attraction.
    std::array<double, 2> A{0, 10}, Abal{0, 3}, T{0, 0.5};
    BalanceAttractions(2, 1, A.data(), Abal.data(), T.data());
    EXPECT_EQ(Abal[1], 10);
}

TEST(GravityModel, AnOriginWithoutProductionsSendsNothing) {
    ThreeZones g;
    g.P[2] = 0;
    g.Pass(1);
    for (int j = 1; j <= 3; ++j) EXPECT_EQ(g.trips[2][j], 0.0f);
}

struct CompositeCase {
    int tH, tT, t3;
    bool mode3;
    double coefficient, g;
    int expected;
};

TEST(CompositeTimes, LogsumOfTheUsableTermsElseTheSmallestTime) {
    const CompositeCase cases[] = {
        {20, 30, 0, false, 0.1, 1.0, 17},      // ln(e^-2 + e^-3) / -0.1 = 16.87
        {20, 30, 25, true, 0.1, 1.0, 13},      // three terms
        {20, 3000, 25, true, 0.1, 1.0, 15},    // transit unusable: highway and mode 3
        {2000, 30, 25, true, 0.1, 1.0, 20},    // highway unusable: transit and mode 3
        {20, 30, 0, false, 0.1, 0.0, 20},      // no transit coverage: the highway time
        {900, 1000, 0, false, 0.1, 1.0, 900},  // both terms below -80: the smaller time
        {1000, 900, 0, false, 0.1, 1.0, 900},
        {7200, 7200, 0, false, 0.1, 1.0, 7200},
    };
    for (const CompositeCase& c : cases) {
        EXPECT_EQ(CompositeTime(c.tH, c.tT, c.t3, c.mode3, -c.coefficient, c.g), c.expected)
            << c.tH << " " << c.tT << " " << c.t3;
    }
}

}  // namespace
}  // namespace kez
