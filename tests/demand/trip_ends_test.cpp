// The trip ends after the models: the user's additions, the checks that drop a
// purpose or stop the run, balancing around the held-out zones, equalisation,
// and "PsAndAs.txt".
#include <gtest/gtest.h>

#include "demand/demand_state.h"
#include "demand/generation/trip_ends.h"
#include "model/context.h"
#include "params/parameter_keys.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// Zones of the given kinds (the last ones internal up to `internal`), purpose 1 distributed.
struct TripEnds {
    ScratchProject p;
    Context& ctx = p.ctx;
    DemandState& d = *ctx.demand;

    // Index 0 of ZoneKind, the productions and the attractions is a placeholder so zone z reads
    // element z; only purpose 1 starts distributed, and the generation totals start at zero.
    TripEnds(std::vector<std::uint8_t> kinds, int internal) {
        SetParameterDefaults(ctx.params);
        const int zones = static_cast<int>(kinds.size());
        ctx.model.network.ZoneCount = zones;
        ctx.model.InternalZoneCount = internal;
        d.ExternalCount = zones - internal;
        d.ZoneKind.assign(1, 0);
        d.ZoneKind.insert(d.ZoneKind.end(), kinds.begin(), kinds.end());
        ctx.model.ZoneProductions.assign(static_cast<std::size_t>(zones) + 1, {});
        ctx.model.ZoneAttractions.assign(static_cast<std::size_t>(zones) + 1, {});
        d.PurposeDistributed.fill(false);
        d.PurposeDistributed[1] = true;
        d.GenerationTotals.fill(0);
    }
    // Purposes count from 1 but the zone's arrays count from 0, hence purpose - 1; the returned
    // reference lets a test both set and read the same cell.
    double& P(int zone, int purpose) {
        return ctx.model.ZoneProductions[static_cast<std::size_t>(zone)].Productions[static_cast<std::size_t>(purpose - 1)];
    }
    double& A(int zone, int purpose) {
        return ctx.model.ZoneAttractions[static_cast<std::size_t>(zone)].Attractions[static_cast<std::size_t>(purpose - 1)];
    }
    // The && skips balancing when the checks fail.
    bool CheckAndBalance() { return CheckZoneTrips(ctx) && BalanceTrips(ctx); }
};

TEST(Balancing, HoldingProductionsScalesTheAttractionsThatAreNotHeldOut) {
    // Zones 1 and 2 modelled, 3 a held-out modelled zone ('H'), 4 an external station.
    TripEnds t({2, 2, 12, 6}, 3);
    t.ctx.params.BalanceCode[1] = 'P';
    t.P(1, 1) = 600;
    t.P(2, 1) = 300;
    t.P(4, 1) = 100;  // productions 1000
    t.A(1, 1) = 200;
    t.A(2, 1) = 300;
    t.A(3, 1) = 60;
    t.A(4, 1) = 40;  // attractions 600, of which 100 held out
    ASSERT_TRUE(t.CheckAndBalance());
    // Zones 3 and 4 hold 100 attractions, so the other zones must reach 1000 - 100 = 900 from 500;
    // each scales by 1.8, giving 360 and 540.
    EXPECT_DOUBLE_EQ(t.A(1, 1), 200 * 900.0 / 500);
    EXPECT_DOUBLE_EQ(t.A(2, 1), 300 * 900.0 / 500);
    EXPECT_DOUBLE_EQ(t.A(3, 1), 60);
    EXPECT_DOUBLE_EQ(t.A(4, 1), 40);
    EXPECT_DOUBLE_EQ(t.A(1, 1) + t.A(2, 1) + t.A(3, 1) + t.A(4, 1), 1000);
    EXPECT_DOUBLE_EQ(t.P(1, 1), 600);
}

TEST(Balancing, HoldingAttractionsScalesTheProductions) {
    TripEnds t({2, 2, 6}, 2);
    t.ctx.params.BalanceCode[1] = 'A';
    t.P(1, 1) = 100;
    t.P(2, 1) = 300;
    t.P(3, 1) = 50;
    t.A(1, 1) = 250;
    t.A(3, 1) = 50;
    ASSERT_TRUE(t.CheckAndBalance());
    // Attractions 300 less the held 50 productions, over productions 450 less 50.
    EXPECT_DOUBLE_EQ(t.P(1, 1), 100 * 250.0 / 400);
    EXPECT_DOUBLE_EQ(t.P(2, 1), 300 * 250.0 / 400);
    // The external station's 50 productions are held out and stay.
    EXPECT_DOUBLE_EQ(t.P(3, 1), 50);
}

TEST(Balancing, TripEndsOnlyInHeldOutZonesCannotBeBalanced) {
    const std::pair<char, const char*> cases[] = {{'P', "Cannot balance attractions for HBW!"},
                                                  {'A', "Cannot balance productions for HBW!"}};
    for (const auto& [code, box] : cases) {
        // Zone 1 is the only zone not held out, and it has 0 on the side to be scaled, so the
        // total to scale is zero and no factor exists.
        TripEnds t({2, 6}, 1);
        t.ctx.params.BalanceCode[1] = code;
        // Productions and attractions of the balanced side lie only at the external station.
        t.P(1, 1) = code == 'P' ? 100 : 0;
        t.A(1, 1) = code == 'A' ? 100 : 0;
        t.P(2, 1) = 40;
        t.A(2, 1) = 40;
        EXPECT_FALSE(t.CheckAndBalance());
        EXPECT_TRUE(t.ctx.Stopped());
        // The detail names the key and the totals of the zones not held out.
        EXPECT_EQ(t.p.LastError().rfind(std::string(box) + "\n\rBalanceCode[1] = " + code + ": productions ", 0), 0u)
            << t.p.LastError();
    }
}

TEST(Balancing, OtherCodesAndUndistributedPurposesAreLeftAlone) {
    TripEnds t({2, 2}, 2);
    // Code 'N' leaves purpose 1 unbalanced, and purpose 2's 'P' does nothing because the purpose
    // is not distributed, so both 30s stay against productions of 10.
    t.ctx.params.BalanceCode[1] = 'N';
    t.ctx.params.BalanceCode[2] = 'P';  // not distributed
    for (int p = 1; p <= 2; ++p) {
        t.P(1, p) = 10;
        t.A(2, p) = 30;
    }
    ASSERT_TRUE(t.CheckAndBalance());
    EXPECT_EQ(t.A(2, 1), 30);
    EXPECT_EQ(t.A(2, 2), 30);
}

TEST(Checks, ANegativeTripEndStopsTheRunNamingPurposeAndZone) {
    const std::pair<bool, const char*> cases[] = {{true, "Negative production for NHB!\n\rZone is 2"},
                                                  {false, "Negative attraction for NHB!\n\rZone is 2"}};
    for (const auto& [production, box] : cases) {
        TripEnds t({2, 2}, 2);
        (production ? t.P(2, 4) : t.A(2, 4)) = -0.5;
        EXPECT_FALSE(CheckZoneTrips(t.ctx));
        EXPECT_EQ(t.p.LastError(), box);
        // ErrorText keeps only the message's first line, before the \n\r that precedes the zone.
        EXPECT_EQ(t.d.ErrorText, std::string(box).substr(0, std::string(box).find('\n')));
    }
}

TEST(Checks, APurposeWithoutTripsIsDroppedAndTheRunGoesOn) {
    TripEnds t({2, 2}, 2);
    t.d.PurposeDistributed[2] = true;
    t.d.PurposeDistributed[3] = true;
    t.P(1, 1) = 10;
    t.A(2, 1) = 10;
    // Purpose 2 has attractions but no productions and purpose 3 the reverse; both are dropped
    // from distribution with a status line, while purpose 1, with 10 and 10, is kept.
    t.A(1, 2) = 5;  // purpose 2: attractions, no productions
    t.P(1, 3) = 5;  // purpose 3: productions, no attractions
    // Purpose 2's 'P' would balance against zero productions, yet the run goes on, since the check
    // drops the purpose before balancing.
    t.ctx.params.BalanceCode[2] = 'P';
    ASSERT_TRUE(t.CheckAndBalance());
    EXPECT_FALSE(t.ctx.Stopped());
    EXPECT_TRUE(t.d.PurposeDistributed[1]);
    EXPECT_FALSE(t.d.PurposeDistributed[2]);
    EXPECT_FALSE(t.d.PurposeDistributed[3]);
    const auto& status = t.p.host.statusTexts;
    EXPECT_NE(std::find(status.begin(), status.end(), "Zero trip productions for HBNW."), status.end());
    EXPECT_NE(std::find(status.begin(), status.end(), "Zero trip attractions for HB?."), status.end());
    EXPECT_EQ(t.d.GenerationTotals[0], 10);
    EXPECT_EQ(t.d.GenerationTotals[9], 5);
}

TEST(AddPsAs, ValuesAddToTheirZonesAndNeverBelowZero) {
    TripEnds t({2, 2, 6}, 2);
    t.p.Write(t.p.reports(), "NodeLabl.txt", ScratchProject::Lines({"C North", "C South", "E Gate"}));
    // Rows name zones by their NodeLabl.txt names, so South is zone 2 and Gate is zone 3; column
    // headings name a purpose and a side in any letter case, and a row's values are parted by a
    // space or a comma.
    t.p.Write(t.p.project(), "addpsas.txt",
              ScratchProject::Lines({"South", "Gate", "END OF ROWS", "hbw productions", "NHB ATTRACTIONS",
                                     "END OF COLUMNS", "-50 7", "5,2.5", "North", "END OF ROWS", "HB7 Attractions",
                                     "END OF COLUMNS", "3", "END OF TABLES"}));
    t.P(2, 1) = 20;
    t.A(3, 4) = 1;
    ASSERT_TRUE(ReadAddPsAs(t.ctx)) << t.p.LastError();
    // 20 - 50 would be -30, so the production is held at 0.
    EXPECT_EQ(t.P(2, 1), 0);
    EXPECT_EQ(t.A(2, 4), 7);
    EXPECT_EQ(t.P(3, 1), 5);
    // Values add to what the zone already had: 1 + 2.5 = 3.5.
    EXPECT_EQ(t.A(3, 4), 3.5);
    EXPECT_EQ(t.A(1, 8), 3);
}

TEST(PsAndAs, TenCharacterFieldsWithoutSeparators) {
    TripEnds t({2, 6}, 1);
    // Purpose 4 is equalised, so its productions become its attractions (1.2 for zone 1, 40 for
    // zone 2), while purpose 5's 'N' leaves its 5.
    t.ctx.params.EqualizeArray[4] = 'Y';
    t.ctx.params.EqualizeArray[5] = 'N';
    for (int p = 1; p <= 8; ++p) {
        t.P(1, p) = p;
        t.A(1, p) = 0.3 * p;
        t.A(2, p) = 10.0 * p;
    }
    // Nine integer digits with the decimal make this field 11 wide, so it runs straight into the
    // next field with no separator.
    t.P(1, 1) = 123456789;
    // 2.05 has no exact double and lies just below it, so one decimal prints it as 2.0.
    t.A(2, 8) = 2.05;
    EqualizeProductions(t.ctx);
    ASSERT_TRUE(WritePsAndAs(t.ctx));
    // Each zone's line holds its eight productions and then its eight attractions, ten characters
    // each, ended by CR LF.
    EXPECT_EQ(fixture::ReadFile(t.p.reports() + "PsAndAs.txt"),
              "123456789.0       2.0       3.0       1.2       5.0       6.0       7.0       8.0"
              "       0.3       0.6       0.9       1.2       1.5       1.8       2.1       2.4\r\n"
              "       0.0       0.0       0.0      40.0       0.0       0.0       0.0       0.0"
              "      10.0      20.0      30.0      40.0      50.0      60.0      70.0       2.0\r\n");
}

}  // namespace
}  // namespace kez
