// The expression variable tables of the mode split: every cell group, named as
// a mode-time or occupancy expression names it, holds its value in the direct
// and in the reverse direction of a zone pair.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "demand/demand_state.h"
#include "demand/mode_split/mode_split.h"
#include "demand/mode_split/split_variables.h"
#include "model/context.h"
#include "model/text/expression.h"
#include "platform/recording_host.h"

namespace kez {
namespace {

constexpr auto kOccupancyKind = static_cast<std::size_t>(KindIndex(ParameterSetKind::Occupancy));
constexpr auto kSplitKind = static_cast<std::size_t>(KindIndex(ParameterSetKind::ModeSplit));
constexpr int kPurpose = 2;

// Zones 1 and 2 internal, 3 an external station. Every value is distinct, so a
// cell that shows another one's value is caught.
struct SplitTables {
    RecordingHost host;
    Context ctx{host};
    SplitInputs inputs;

    SplitTables() {
        ctx.model.network.ZoneCount = 3;
        ctx.model.network.HighwayStartHour = 7;
        ctx.model.network.HighwayEndHour = 8;
        ctx.model.network.ZoneAttributeWidths[10] = 8;  // a text attribute
        ctx.model.transit.TransitStartHour = 6;
        ctx.model.transit.TransitEndHour = 9;
        ctx.run.CurrentInterval = 3;
        DemandState& d = *ctx.demand;
        ctx.model.InternalZoneCount = 2;
        d.ZoneParameterSets.assign(4, {});
        for (auto& sets : d.ZoneParameterSets) sets.fill(1);
        d.ZoneParameterSets[1][kOccupancyKind] = 2, d.ZoneParameterSets[1][kSplitKind] = 3;
        d.ZoneParameterSets[2][kOccupancyKind] = 4, d.ZoneParameterSets[2][kSplitKind] = 5;
        ctx.params.Occupancy[2][kPurpose] = 1.2, ctx.params.Occupancy[4][kPurpose] = 1.4;
        d.FareTime[3][kPurpose] = 0.5, d.FareTime[5][kPurpose] = 0.7;

        SkimTableState& skims = ctx.model.skims;
        // Mode m (1 highway, 2 transit, 3..8) takes 10 m + 1 minutes from 1 to 2 and 10 m + 3 back.
        const auto times = [](ZoneTable<std::int16_t>& table, int m) {
            table.Resize(3, 0);
            table(1, 2) = static_cast<std::int16_t>(10 * m + 1);
            table(2, 1) = static_cast<std::int16_t>(10 * m + 3);
            table(3, 1) = static_cast<std::int16_t>(10 * m + 5);
            table(1, 3) = static_cast<std::int16_t>(10 * m + 7);
        };
        times(skims.HighwayTimes, 1);
        times(skims.TransitTimes, 2);
        for (int m = 3; m <= 8; ++m) times(skims.ModeTimes[static_cast<std::size_t>(m - 1)], m);
        skims.TripDistances.Resize(3, 0.0f);
        skims.TripDistances(1, 2) = 1.5f, skims.TripDistances(2, 1) = 2.5f;

        // Zone values: 1000 z + n, the two further values 1000 z + 101 and + 102.
        inputs.Zonal.assign(3, ZoneValues{});
        for (std::size_t z = 1; z <= 2; ++z) {
            for (std::size_t n = 1; n <= 102; ++n) inputs.Zonal[z][n] = static_cast<double>(1000 * z + n);
        }
        inputs.Splits.assign(4, TransitSplit{});
        inputs.Splits[1].ValueA = 0.1, inputs.Splits[1].ValueB = 0.2;
        inputs.Splits[2].ValueA = 0.3, inputs.Splits[2].ValueB = 0.4;
        inputs.Splits[3].ValueA = 0.5, inputs.Splits[3].ValueB = 0.6;
    }

    // The tables of the pair (i, j) for a purpose using every mode, or auto alone.
    SplitVariables Pair(int i, int j, bool everyMode = true) {
        std::array<bool, 9> uses{};
        for (std::size_t m = 1; m <= 8; ++m) uses[m] = everyMode || m == 1;
        SplitVariables tables(ctx, inputs, kPurpose, uses);
        tables.StartOrigin(i);
        tables.SetPair(j);
        return tables;
    }
};

double Value(const SplitVariables& tables, int direction, const char* expression) {
    int error = -1;
    const double v = CompileExpression(expression).Evaluate(tables.Table(direction), &error);
    EXPECT_EQ(error, 0) << expression;
    return v;
}

struct CellCase {
    const char* expression;  // naming the group's first cell
    double direct, reverse;  // its value for the pair (1, 2) in both directions
};

TEST(SplitVariables, EveryCellGroupHoldsItsValueInBothDirections) {
    SplitTables t;
    const SplitVariables tables = t.Pair(1, 2);
    const CellCase cases[] = {
        {"P0", 0, 0},                // cell 0
        {"P1", 1001, 2001},          // 1..100: zone values of the from zone
        {"RU", 1100, 2100},         //   value 100
        {"A0", 0, 0},                // cell 101
        {"A1", 2001, 1001},          // 102..201: zone values of the to zone
        {"CU", 2100, 1100},         //   value 100
        {"X0", 0, 0},                // cell 202
        {"X1", 11, 13},              // 203, 204: highway time from-to, to-from
        {"X2", 13, 11},
        {"X3", 21, 23},              // 205, 206: transit
        {"X4", 23, 21},
        {"X5", 31, 33},              // 207, 208: mode 3
        {"X6", 33, 31},
        {"X7", 0.1, 0.3},            // 209: transit value a of the from zone
        {"X8", 0.4, 0.2},            // 210: transit value b of the to zone
        {"X9", 1, 2},                // 211, 212: from and to zone
        {"XA", 2, 1},
        {"XB", 1101, 2101},          // 213, 214: further values of the from zone
        {"XC", 1102, 2102},
        {"XD", 2101, 1101},          // 215, 216: those of the to zone
        {"XE", 2102, 1102},
        {"XF", 0, 0},                // 217
        {"XG", 1.4, 1.4},            // 218: occupancy of j's set
        {"XH", 1.2, 1.2},            // 219: occupancy of i's set
        {"XI", 1.5, 2.5},            // 220, 221: trip distance from-to, to-from
        {"XJ", 2.5, 1.5},
        {"XK", 6, 6},                // 222, 223: transit hours
        {"XL", 9, 9},
        {"XM", 3, 3},                // 224: the interval
        {"XN", 0.5, 0.5},            // 225, 226: fare time of i's and j's split set
        {"XO", 0.7, 0.7},
        {"XP", 3, 3},                // 227: zone count
        {"XQ", 3, 3},                // 228: last destination of an internal origin
        {"XR", 41, 43},              // 229..238: modes 4..8, from-to then to-from
        {"XS", 43, 41},
        {"XT", 51, 53},
        {"XW", 63, 61},
        {"W0", 81, 83},
        {"W1", 83, 81},
        {"W2", 7, 7},                // 239, 240: highway hours
        {"W3", 8, 8},
        {"W4", 0, 0},                // 241..302
        {"VU", 0, 0},
    };
    for (const CellCase& c : cases) {
        EXPECT_NEAR(Value(tables, 0, c.expression), c.direct, 1e-6) << c.expression;
        EXPECT_NEAR(Value(tables, 1, c.expression), c.reverse, 1e-6) << c.expression;
    }
    // An expression combines cells: the shared-ride time of the sample project.
    EXPECT_DOUBLE_EQ(Value(tables, 0, "X1 + 5 - XR"), 11 + 5 - 41);
    // The attribute widths as 32-bit integers from byte 2428: attribute 10 is text.
    for (int d = 0; d <= 1; ++d) {
        std::int32_t widths[2];
        std::memcpy(widths, reinterpret_cast<const unsigned char*>(tables.Table(d).data()) + 2428 + 9 * 4, sizeof widths);
        EXPECT_EQ(widths[0], 8) << d;
        EXPECT_EQ(widths[1], 0) << d;
    }
}

TEST(SplitVariables, ModesThePurposeDoesNotUseReadZero) {
    SplitTables t;
    const SplitVariables tables = t.Pair(1, 2, false);
    for (const char* expression : {"X3", "X4", "X5", "X6", "XK", "XL", "XR", "XS", "W0", "W1"}) {
        for (int d = 0; d <= 1; ++d) EXPECT_EQ(Value(tables, d, expression), 0) << expression << " " << d;
    }
    EXPECT_EQ(Value(tables, 0, "X1"), 11);
}

TEST(SplitVariables, AnExternalZoneHasNoZoneValuesAndAnExternalOriginEndsItsRowAtTheInternalZones) {
    SplitTables t;
    SplitVariables tables = t.Pair(3, 1);
    const CellCase cases[] = {
        {"P1", 0, 1001}, {"A1", 1001, 0}, {"XB", 0, 1101}, {"XD", 1101, 0},
        {"X1", 15, 17},  {"X9", 3, 1},    {"XQ", 2, 2},
    };
    for (const CellCase& c : cases) {
        EXPECT_NEAR(Value(tables, 0, c.expression), c.direct, 1e-6) << c.expression;
        EXPECT_NEAR(Value(tables, 1, c.expression), c.reverse, 1e-6) << c.expression;
    }
    // The next pair of the same origin replaces every value of the previous one.
    tables.SetPair(2);
    EXPECT_EQ(Value(tables, 0, "A1"), 2001);
    EXPECT_EQ(Value(tables, 1, "P1"), 2001);
    EXPECT_EQ(Value(tables, 0, "X1"), 0);
}

}  // namespace
}  // namespace kez
