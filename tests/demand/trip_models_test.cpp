// The production and attraction models zone by zone: rate curve and income
// brackets, cross-classification, constant rate and the linear terms, the
// expressions over their variable groups, fixed-trip zones, external stations
// and special generators.
#include <gtest/gtest.h>

#include "demand/generation/trip_models.h"
#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"

namespace kez {
namespace {

// Internal zones of the given kinds, every parameter set 1; values set per test.
struct ModelZones {
    RecordingHost host;
    Context ctx{host};
    DemandState& d = *ctx.demand;
    ZoneInputs inputs;

    explicit ModelZones(std::vector<std::uint8_t> kinds) {
        SetParameterDefaults(ctx.params);
        const int zones = static_cast<int>(kinds.size());
        ctx.model.InternalZoneCount = zones;
        ctx.model.network.ZoneCount = zones;
        d.ZoneKind.assign(1, 0);
        d.ZoneKind.insert(d.ZoneKind.end(), kinds.begin(), kinds.end());
        d.ZoneParameterSets.assign(static_cast<std::size_t>(zones) + 1, {});
        for (auto& sets : d.ZoneParameterSets) sets.fill(1);
        inputs.Values.assign(static_cast<std::size_t>(zones) + 1, ZoneValues{});
        ctx.model.ZoneProductions.assign(static_cast<std::size_t>(zones) + 1, {});
        ctx.model.ZoneAttractions.assign(static_cast<std::size_t>(zones) + 1, {});
    }
    double& Value(int zone, int n) { return inputs.Values[static_cast<std::size_t>(zone)][static_cast<std::size_t>(n)]; }
    double P(int zone, int purpose) const {
        return ctx.model.ZoneProductions[static_cast<std::size_t>(zone)].Productions[static_cast<std::size_t>(purpose - 1)];
    }
    double A(int zone, int purpose) const {
        return ctx.model.ZoneAttractions[static_cast<std::size_t>(zone)].Attractions[static_cast<std::size_t>(purpose - 1)];
    }
    // Rows of (key, trips per household, percentage of purpose 1, of purpose 2).
    void Rates(int set, const std::vector<std::array<double, 4>>& rows) {
        auto& table = d.ProductionRates[static_cast<std::size_t>(set)];
        table.clear();
        for (const auto& r : rows) {
            ProductionRateRow row;
            row.Key = r[0];
            row.TripsPerHousehold = r[1];
            row.Percentages[1] = r[2];
            row.Percentages[2] = r[3];
            table.push_back(row);
        }
    }
};

TEST(RateCurve, InterpolatesBetweenTheKeysThatEncloseTheAutos) {
    ModelZones z({2, 2, 2, 2});
    z.ctx.params.DefaultProd = 'N';
    z.Rates(1, {{0, 2, 100, 0}, {1, 4, 80, 20}, {2, 6, 60, 40}, {3, 8, 40, 60}});
    const double autos[] = {1.5, 5, -1, 2};
    for (int zone = 1; zone <= 4; ++zone) {
        z.Value(zone, 2) = autos[zone - 1];
        z.Value(zone, 5) = 100;  // dwellings
    }
    ASSERT_TRUE(ComputeProductions(z.ctx, z.inputs));
    // 1.5: halfway between rows 2 and 3: 5 trips a household, 70 % and 30 %.
    EXPECT_DOUBLE_EQ(z.P(1, 1), 0.70 * 500);
    EXPECT_DOUBLE_EQ(z.P(1, 2), 0.30 * 500);
    // 5 autos: beyond the last key, row 4.
    EXPECT_DOUBLE_EQ(z.P(2, 1), 0.40 * 800);
    // Below the first key: row 1.
    EXPECT_DOUBLE_EQ(z.P(3, 1), 200);
    EXPECT_DOUBLE_EQ(z.P(3, 2), 0);
    // A key met exactly: that row.
    EXPECT_DOUBLE_EQ(z.P(4, 2), 0.40 * 600);
}

TEST(IncomeBrackets, TheIncomeOverInflationFindsTheBracket) {
    ModelZones z({2, 2, 2, 2});
    z.ctx.params.DefaultProd = 'N';
    z.ctx.params.Inflation = 2;
    z.d.RatesByIncome = true;
    z.Rates(1, {{20000, 1, 100, 0}, {40000, 2, 100, 0}, {60000, 3, 100, 0}});
    const double incomes[] = {50000, 70000, 130000, 30000};
    for (int zone = 1; zone <= 4; ++zone) {
        z.Value(zone, 1) = incomes[zone - 1];
        z.Value(zone, 5) = 10;
    }
    ASSERT_TRUE(ComputeProductions(z.ctx, z.inputs));
    EXPECT_EQ((std::vector<double>{z.P(1, 1), z.P(2, 1), z.P(3, 1), z.P(4, 1)}),
              (std::vector<double>{20, 20, 30, 10}));
}

TEST(IncomeBrackets, InflationThatCannotDivideIsRefused) {
    for (const double inflation : {0.0, -1.0}) {
        ModelZones z({2});
        z.ctx.params.DefaultProd = 'N';
        z.ctx.params.Inflation = inflation;
        z.d.RatesByIncome = true;
        z.Rates(1, {{20000, 1, 100, 0}});
        EXPECT_FALSE(ComputeProductions(z.ctx, z.inputs));
        EXPECT_TRUE(z.ctx.Stopped());
        ASSERT_EQ(z.host.messageBoxes.size(), 1u);
        EXPECT_EQ(z.host.messageBoxes[0].text, "Illegal values.\n\rInflation = " + std::string(inflation == 0 ? "0" : "-1") +
                                                   ": the incomes are divided by it to find their bracket; it must be "
                                                   "above 0");
    }
    // Rate curves by autos never divide by it.
    ModelZones z({2});
    z.ctx.params.DefaultProd = 'N';
    z.ctx.params.Inflation = 0;
    z.Rates(1, {{0, 1, 100, 0}});
    EXPECT_TRUE(ComputeProductions(z.ctx, z.inputs));
}

// Kind 6 zones keep their fixed trips whatever the production method, and the
// linear production term never touches them.
TEST(FixedTripZones, KeepTheirTripsUnderEveryProductionModel) {
    for (const char* method : {"C", "N", "Y", "X", "expression"}) {
        ModelZones z({6});
        ParameterStore& s = z.ctx.params;
        s.UserProds = std::string(method) == "expression" ? 'Y' : 'N';
        s.DefaultProd = method[0];
        s.Inflation = 1;
        s.AverageProduction = 3;
        s.PercentProduction[1] = 100;
        s.PCoefficient[1][1][3] = 1000;
        s.ProdString[1][1] = "P5*100";
        z.Rates(1, {{0, 1, 100, 0}});
        for (int n = 1; n <= 20; ++n) z.Value(1, n) = n;
        ASSERT_TRUE(ComputeProductions(z.ctx, z.inputs)) << method;
        EXPECT_EQ((std::vector<double>{z.P(1, 1), z.P(1, 4), z.P(1, 5), z.P(1, 8)}),
                  (std::vector<double>{1, 4, 13, 16}))
            << method;
    }
}

TEST(FixedTripZones, TakeTheirAttractionsFromValues5To8And17To20) {
    for (const char userAttrs : {'N', 'Y'}) {
        ModelZones z({6});
        z.ctx.params.UserAttrs = userAttrs;
        z.ctx.params.Coefficient[1][1][1] = 1000;
        z.ctx.params.AttrString[1][1] = "A1";
        for (int n = 1; n <= 20; ++n) z.Value(1, n) = n;
        ComputeAttractions(z.ctx, z.inputs);
        EXPECT_EQ((std::vector<double>{z.A(1, 1), z.A(1, 4), z.A(1, 5), z.A(1, 8)}),
                  (std::vector<double>{5, 8, 17, 20}));
    }
}

TEST(LinearModels, WeighTheEightDemographicValues) {
    ModelZones z({2, 12});
    ParameterStore& s = z.ctx.params;
    s.DefaultProd = 'X';  // no production model: the linear term alone
    z.d.ZoneParameterSets[2][4] = 2;
    z.d.ZoneParameterSets[2][5] = 2;
    const int values[] = {3, 4, 5, 7, 8, 33, 34, 35};
    for (std::size_t k = 1; k <= 8; ++k) {
        s.PCoefficient[2][3][k] = static_cast<double>(k);
        s.Coefficient[2][6][k] = 10.0 * static_cast<double>(k);
        z.Value(2, values[k - 1]) = 1000.0 * static_cast<double>(k);
    }
    z.Value(2, 6) = 1e6;  // not a demographic value of the linear models
    ASSERT_TRUE(ComputeProductions(z.ctx, z.inputs));
    ComputeAttractions(z.ctx, z.inputs);
    // sum of k x 1000 k over k = 1..8 = 204000.
    EXPECT_DOUBLE_EQ(z.P(2, 3), 204000);
    EXPECT_DOUBLE_EQ(z.A(2, 6), 2040000);
    EXPECT_DOUBLE_EQ(z.P(1, 3), 0);  // set 1 has no coefficients
}

TEST(ConstantRate, AverageTimesDwellingsSpreadByPercent) {
    ModelZones z({2});
    z.ctx.params.DefaultProd = 'Y';
    z.ctx.params.AverageProduction = 8;
    z.ctx.params.PercentProduction[2] = 25;
    z.ctx.params.PCoefficient[1][2][1] = 0.5;  // plus half the retail employment
    z.Value(1, 5) = 50;
    z.Value(1, 3) = 10;
    ASSERT_TRUE(ComputeProductions(z.ctx, z.inputs));
    EXPECT_DOUBLE_EQ(z.P(1, 2), 8 * 50 * 0.25 + 5);
    EXPECT_DOUBLE_EQ(z.P(1, 1), 0);
}

TEST(CrossClassification, CellsOfTheAttributeSetOfThePurpose) {
    ModelZones z({2});
    ParameterStore& s = z.ctx.params;
    s.DefaultProd = 'C';
    s.AttributeSet[1] = 1;
    s.AttributeSet[2] = 2;
    s.AttributeSet[3] = 3;  // not 2: the first set
    for (int n = 13; n <= 55; ++n) z.Value(1, n) = 1;
    z.Value(1, 12 + 2 * 5 + 3) = 100;  // level 3 of variable 1, level 3 of variable 2, set 1
    z.Value(1, 35 + 0 * 5 + 5) = 1000;  // level 1, level 5, set 2
    for (std::size_t p = 1; p <= 3; ++p) s.CrossClassRates[1][p][3][3] = 2;
    s.CrossClassRates[1][2][1][5] = 3;
    ASSERT_TRUE(ComputeProductions(z.ctx, z.inputs));
    // 19 cells of rate 1 and value 1, one cell of rate 2 and value 100.
    EXPECT_DOUBLE_EQ(z.P(1, 1), 19 + 200);
    // Set 2: cells 36..55; rate 3 on value 1000, rate 2 on value 1, 18 more cells.
    EXPECT_DOUBLE_EQ(z.P(1, 2), 3000 + 2 + 18);
    EXPECT_DOUBLE_EQ(z.P(1, 3), z.P(1, 1));
}

TEST(Expressions, ReadEveryVariableGroup) {
    ModelZones z({2, 12});
    ParameterStore& s = z.ctx.params;
    s.UserProds = 'Y';
    s.UserAttrs = 'Y';
    z.d.ZoneParameterSets[2][4] = 3;
    z.d.ZoneParameterSets[2][5] = 3;
    for (int zone = 1; zone <= 2; ++zone) {
        z.Value(zone, 1) = 1 * zone;
        z.Value(zone, 36) = 10 * zone;
        z.Value(zone, 71) = 100 * zone;
    }
    // Productions: P, Q and R name values 1..100.
    s.ProdString[3][1] = "P1+Q1+R1";
    s.ProdString[1][1] = "P1";
    // Attractions: A, B, C name the values, X and W the coefficients: purpose p,
    // coefficient k at 8(p - 1) + k, so X9 is purpose 2's first and W1 (36)
    // purpose 5's fourth; a group's other letters read 0.
    s.AttrString[3][4] = "A1+B1+C1+X9+W1+P1";
    s.Coefficient[3][2][1] = 0.5;
    s.Coefficient[3][5][4] = 0.25;
    s.AttrString[3][5] = "x";  // cannot be read: the evaluator's value, no message
    ASSERT_TRUE(ComputeProductions(z.ctx, z.inputs));
    ComputeAttractions(z.ctx, z.inputs);
    EXPECT_DOUBLE_EQ(z.P(2, 1), 222);
    EXPECT_DOUBLE_EQ(z.P(1, 1), 1);
    EXPECT_DOUBLE_EQ(z.A(2, 4), 222 + 0.5 + 0.25);
    EXPECT_DOUBLE_EQ(z.A(2, 5), 0);
    EXPECT_TRUE(z.host.messageBoxes.empty());
}

TEST(ExternalStationsAndTags, StationsAreFixedZonesAndEveryTagAddsToItsZone) {
    ModelZones z({2, 2});
    z.d.ExternalCount = 1;
    z.d.PATagCount = 2;
    z.d.ZoneKind.push_back(0);
    z.ctx.model.ZoneProductions.resize(4);
    z.ctx.model.ZoneAttractions.resize(4);
    z.inputs.Externals.assign(2, TripEndValues{});
    for (std::size_t k = 1; k <= 16; ++k) z.inputs.Externals[1][k] = static_cast<double>(k);
    z.inputs.TagZones = {0, 2, 2};
    std::vector<TripEndValues> tags(3, TripEndValues{});
    tags[1][1] = 5;
    tags[2][1] = 7;
    tags[2][16] = 9;
    ExternalStationTrips(z.ctx, z.inputs);
    SpecialGenerators(z.ctx, z.inputs, tags);
    EXPECT_EQ(z.d.ZoneKind[3], 6);
    EXPECT_EQ(z.P(3, 8), 8);
    EXPECT_EQ(z.A(3, 1), 9);
    EXPECT_EQ(z.P(2, 1), 12);
    EXPECT_EQ(z.A(2, 8), 9);
    EXPECT_EQ(z.P(1, 1), 0);
}

}  // namespace
}  // namespace kez
