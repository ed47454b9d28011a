// The land-use step on hand-written work files: the district times, the
// deterrence functions and the composite time; the allocation of a one- and a
// two-district case; the iteration count; and every refusal of the step, each
// shown by a small change of the fixture.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "land_use_fixture.h"
#include "model/messages/messages.h"
#include "model/tables/field_findings.h"
#include "model/tables/skim_tables.h"
#include "model/text/text_format.h"

namespace kez {
namespace {

using fixture::LandUseProject;
using fixture::ScratchProject;

// The step's inputs up to the district times, as the driver reads them.
LandUseWork ReadInputs(LandUseProject& g) {
    LandUseWork w;
    w.N = g.ctx.model.network.NetworkDistrictCount;
    w.Z = g.ctx.model.network.NetworkCentroidCount;
    SizeLandUseWork(w);
    EXPECT_TRUE(ReadDistrictInputs(g.ctx, w)) << g.p.LastError();
    ReadDistrictSplits(g.ctx, w);
    EXPECT_TRUE(BuildDistrictTimes(g.ctx, w)) << g.p.LastError();
    return w;
}

TEST(LandUseTimes, SplitWeightedSkimsRoundedWithTheIntradistrictTimeOnTheDiagonal) {
    LandUseProject g;
    // Zone 1 alone in district 1; zones 2 and 3 (time splits 0.25, 0.75) in district 2.
    g.WriteSplits({{1, 0, 0, 0, 100, 0, 0}, {2, 0, 0, 0, 25, 0, 0}, {3, 0, 0, 0, 75, 0, 0}});
    // Zone 1 reaches zone 2 in 10 and zone 3 in 20 minutes; zones 2 and 3 are 10 apart.
    // The line of origin 4 (an external station) is passed over.
    g.p.Write(g.p.temp(), "HTimes0.tmp", ScratchProject::Lines({"1 0 10 20", "2 10 0 10", "4 1 1 1"}));
    g.p.Write(g.p.temp(), "HTimes1.tmp", ScratchProject::Lines({"3 20 10 0"}));
    g.ctx.run.ThreadCount = 1;
    LandUseWork w = ReadInputs(g);
    const auto& t = g.ctx.model.skims.HighwayTimes;
    EXPECT_EQ(t(1, 2), 18);  // 10 x 0.25 + 20 x 0.75 = 17.5, halves to even
    EXPECT_EQ(t(2, 1), 18);  // the reverse from the second worker's file
    EXPECT_EQ(t(1, 1), 2);   // the intradistrict times replace the sums
    EXPECT_EQ(t(2, 2), 4);
    EXPECT_EQ(w.ZoneDistrict, (std::vector<int>{0, 1, 2, 2}));
}

TEST(LandUseTimes, TimeSplitsMustTotalAHundredWithinOnePercent) {
    struct Case {
        double second;
        bool accepted;
    };
    for (const Case c : {Case{98.9, false}, Case{99.5, true}, Case{101.0, true}, Case{101.2, false}}) {
        LandUseProject g;
        g.WriteSplits({{1, 0, 0, 0, 100, 0, 0}, {2, 0, 0, 0, 0, 0, 0}, {3, 0, 0, 0, c.second, 0, 0}});
        g.Run();
        EXPECT_EQ(g.ctx.Stopped(), !c.accepted) << c.second;
        if (!c.accepted) {
            EXPECT_EQ(g.p.LastError(),
                      ComposeFatalText("Time splits do not total 100 for a district!", "District is", 2));
        }
    }
}

TEST(LandUseDeterrence, FromLBetaZeroFromTwentyOverBetaOn) {
    LandUseProject g;
    g.ctx.params.Deterrence = 'N';
    LandUseWork w = ReadInputs(g);
    ASSERT_TRUE(BuildDeterrence(g.ctx, w));
    EXPECT_EQ(w.F[1][0], 1);
    EXPECT_DOUBLE_EQ(w.F[1][1], std::exp(-0.1));
    EXPECT_DOUBLE_EQ(w.F[1][199], std::exp(-0.1 * 199));
    EXPECT_EQ(w.F[1][200], 0);
    EXPECT_EQ(w.F[1][7200], 0);
    EXPECT_DOUBLE_EQ(w.F[2][99], std::exp(-0.2 * 99));
    EXPECT_EQ(w.F[2][100], 0);
    EXPECT_DOUBLE_EQ(w.F[3][399], std::exp(-0.05 * 399));
    EXPECT_EQ(w.F[3][400], 0);
    EXPECT_DOUBLE_EQ(w.TSA, 2);
}

TEST(LandUseDeterrence, FileLinesFromMinuteZeroAndZeroAfterTheLast) {
    LandUseProject g;
    g.p.Write(g.p.project(), "Deterr.txt", ScratchProject::Lines({"1 0.5 0.25", "0.9 0.4 0.2", "0.8 0.3 0.1"}));
    LandUseWork w = ReadInputs(g);
    // The file is the project's, whatever the process's current folder is.
    const auto here = std::filesystem::current_path();
    std::filesystem::current_path(g.p.temp());
    const bool built = BuildDeterrence(g.ctx, w);
    std::filesystem::current_path(here);
    ASSERT_TRUE(built) << g.p.LastError();
    EXPECT_EQ((std::vector<double>{w.F[1][0], w.F[1][1], w.F[1][2], w.F[1][3]}), (std::vector<double>{1, 0.9, 0.8, 0}));
    EXPECT_EQ((std::vector<double>{w.F[2][0], w.F[2][2], w.F[3][1], w.F[3][2]}),
              (std::vector<double>{0.5, 0.3, 0.2, 0.1}));
    EXPECT_EQ(w.F[3][7200], 0);
}

// Each line is a minute of three cells: an empty cell between two TABs reads 0
// in its place and is noted; a line of two stops the read at its third field
// (it used to take the next line's first number); a line of blanks and TABs
// between two minutes is a minute of zeros in its place, noted, and lines of
// them after the last minute are passed over.
TEST(LandUseDeterrence, EachLineIsAMinuteOfThreeCells) {
    struct Case {
        const char* text;
        bool read;
        std::vector<double> minutes;  // F[1..3][1], then F[1][2], when read
        std::vector<std::string> named;
        std::int64_t badLine;
        const char* why;
    };
    const Case cases[] = {
        {"1 1 1\r\n2\t\t3\r\n", true, {2, 0, 3, 0},
         {"Deterr.txt line 2 field 2: a field without a number was read as 0: 2<TAB><TAB>3"}, 0, ""},
        {"1 1 1\r\n\t \r\n2 2 2\r\n", true, {0, 0, 0, 2},
         {"Deterr.txt line 2: a row of empty cells (a line of TABs and blanks) read as 0"}, 0, ""},
        {"1 1 1\r\n2 2 2\r\n\r\n\t\t\r\n", true, {2, 2, 2, 0}, {}, 0, ""},
        {"1 1 1\r\n2 2\r\n3 3 3\r\n", false, {}, {}, 2, "field 3: missing"},
        {"1 1 1\r\n2 1e999 2\r\n", false, {}, {}, 2, "field 2: \"1e999\" is out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TextReader file = TextReader::FromString(c.text, "Deterr.txt");
        DeterrenceTable F;
        FieldFindings findings;
        std::int64_t badLine = 0;
        std::string why;
        ASSERT_EQ(ReadDeterrenceLines(file, F, findings, badLine, why), c.read);
        if (c.read) {
            EXPECT_EQ((std::vector<double>{F[1][1], F[2][1], F[3][1], F[1][2]}), c.minutes);
            EXPECT_EQ(findings.Lines("Deterr.txt"), c.named);
        } else {
            EXPECT_EQ(badLine, c.badLine);
            EXPECT_EQ(why, c.why);
        }
    }
}

TEST(LandUseDeterrence, AnUnreadableOrMissingFileIsNamedWithItsLine) {
    for (const bool missing : {false, true}) {
        LandUseProject g;
        const std::string path = g.p.project() + "Deterr.txt";
        if (missing) {
            std::filesystem::remove(path);
        } else {
            g.p.Write(g.p.project(), "Deterr.txt", ScratchProject::Lines({"1 1 1", "1 x 1"}));
        }
        g.Run();
        EXPECT_EQ(g.p.LastError(),
                  ComposeFatalText("Unable to read file:  DETERR.TXT",
                                   missing ? path : path + " line 2 field 2: \"x\" is not a number", 0));
    }
}

TEST(LandUseTimes, CompositeOfHighwayAndTransit) {
    LandUseProject g;
    LandUseWork w;
    w.N = 2;
    w.TransitModelled = true;
    w.TransitShare = {0, 1, 1};
    g.ctx.params.Composite = 'Y';
    g.ctx.params.CompositeCoeff[1][1] = 0.1;
    auto& skims = g.ctx.model.skims;
    skims.HighwayTimes.Resize(2, 20);
    skims.TransitTimes.Resize(2, 30);
    // round(ln(e^-2 + e^-3) / -0.1) = round(16.87)
    EXPECT_EQ(LandUseTime(g.ctx, w, 1, 2, 1), 17);
    // Without composite times the highway time.
    g.ctx.params.Composite = 'N';
    EXPECT_EQ(LandUseTime(g.ctx, w, 1, 2, 1), 20);
    // Beyond e^-80 the smaller time.
    g.ctx.params.Composite = 'Y';
    skims.TransitTimes(1, 2) = 900;
    EXPECT_EQ(LandUseTime(g.ctx, w, 1, 2, 1), 20);
}

TEST(LandUseAllocation, OneDistrictGivesTheStartingFormula) {
    LandUseProject g;
    g.ctx.model.network.NetworkDistrictCount = 1;
    g.WriteDistricts({{2, 1, 100, 1, 2, 2.5}});
    g.p.Write(g.p.temp(), "DistList.tmp", ScratchProject::Lines({"1", "3", "1", "2", "3"}));
    g.WriteSplits({{1, 0, 0, 0, 50, 0, 0}, {3, 0, 0, 0, 50, 0, 0}});
    LandUseWork w = ReadInputs(g);
    w.E.assign(2, 0);
    ASSERT_TRUE(BuildDeterrence(g.ctx, w));
    for (auto* v : {&w.SAE, &w.SE, &w.SP, &w.LA, &w.LB, &w.PopLimit, &w.ServLimit, &w.RB, &w.RS, &w.SS, &w.SB,
                    &w.P, &w.RA, &w.SV, &w.SPot}) {
        v->assign(2, 0);
    }
    ReadDistrictParameters(g.ctx, w);
    ASSERT_TRUE(StartAllocation(g.ctx, w));
    const double start = w.P[1];
    ASSERT_TRUE(SolveEmployment(g.ctx, w, 1));
    // E = B / (1 - SE - SP x A), P = A x E.
    EXPECT_NEAR(w.E[1], 100 / (1 - 0.2 - 0.1 * 2), 1e-4);
    EXPECT_NEAR(w.P[1], 2 * w.E[1], 1e-4);
    EXPECT_NEAR(start, w.P[1], 1e-4);
}

TEST(LandUseAllocation, TwoDistrictsWithEveryDeterrenceOne) {
    LandUseProject g;
    g.ctx.params.LandUse = 'Y';
    g.Run();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    // M = [[0.8, -0.2], [-0.2, 0.8]] solved for B = (100, 0).
    EXPECT_EQ(g.p.Read(g.p.reports(), "LandUse.txt"),
              ScratchProject::Lines({"     133.3      33.3     100.0      83.3",
                                     "      33.3      33.3       0.0     250.0"}));
    // The district tables are released at the end of the step.
    EXPECT_TRUE(g.ctx.model.skims.HighwayTimes.Empty());
}

TEST(LandUseAllocation, AnAdjustmentWithNoIterationsStillRunsOne) {
    LandUseProject g;
    g.ctx.params.LandUse = 'Y';
    g.ctx.params.AdjustService = 'Y';
    g.ctx.params.LandUseIter = 0;
    g.Run();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    EXPECT_EQ(g.p.Read(g.p.reports(), "LandUse.txt"),
              ScratchProject::Lines({"     133.3      33.3     100.0      83.3",
                                     "      33.3      33.3       0.0     250.0"}));
}

TEST(LandUseAllocation, CentralTendencyZeroKeepsTheServiceAreas) {
    LandUseProject g;
    g.ctx.params.Attract = 'Y';
    g.ctx.params.AdjustService = 'Y';
    g.ctx.params.CentralTendency = 0;
    g.ctx.params.LandUseIter = 2;
    g.WriteDistricts({{2, 1, 100, 1, 2, 2.5}, {2, 3, 0, 3, 4, 0}});
    g.Run();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    EXPECT_EQ(g.p.Read(g.p.reports(), "Attract.txt"),
              ScratchProject::Lines({"     1.000     1.000   1.00000", "     3.000     3.000   3.00000"}));
}

// Without any service demand (no service to population) every district's share of
// it is 0 rather than 0 / 0, and the service potentials are rescaled to the areas.
TEST(LandUseAllocation, NoServiceDemandLeavesTheServiceAreas) {
    LandUseProject g;
    g.ctx.params.Attract = 'Y';
    g.ctx.params.AdjustService = 'Y';
    g.ctx.params.ServiceToPopulation = 0;
    g.ctx.params.LandUseIter = 2;
    g.Run();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    EXPECT_EQ(g.p.Read(g.p.reports(), "Attract.txt"),
              ScratchProject::Lines({"     1.000     1.000   1.00000", "     3.000     1.000   1.00000"}));
}

TEST(LandUseAllocation, UnsolvableEquationsNameTheDistrict) {
    // SE + SP x A = 1: a zero starting denominator, and with the previous pass's
    // values captured instead, a singular system.
    for (const bool capture : {false, true}) {
        LandUseProject g;
        g.ctx.params.ServiceToEmployment = 0.5;
        g.ctx.params.ServiceToPopulation = 0.25;
        if (capture) {
            g.LaterPass();
            for (char* flag : {&g.ctx.params.Capture, &g.ctx.params.LandUse, &g.ctx.params.Attract}) *flag = 'Y';
            g.p.Write(g.p.reports(), "LandUse.txt", ScratchProject::Lines({std::string(30, ' ') + "     100.0",
                                                                           std::string(30, ' ') + "     100.0"}));
            g.p.Write(g.p.reports(), "Attract.txt",
                      ScratchProject::Lines({"     1.000     1.000   1.00000", "     1.000     1.000   1.00000"}));
        }
        g.Run();
        EXPECT_EQ(g.p.LastError(),
                  ComposeFatalText("Cannot solve employment equations!", "District is", capture ? 2 : 1))
            << capture;
    }
}

// One refusal: the change to the fixture, the fatal text, and a part of its detail
// (the districts come from no network file here, so a detail names no file).
struct Refusal {
    const char* name;
    std::function<void(LandUseProject&)> change;
    std::string text;
    std::string detail = {};
};

TEST(LandUseRefusals, EachFaultStopsTheRunWithItsMessage) {
    const std::vector<Refusal> cases = {
        {"396 deterrence not numbers", [](LandUseProject& g) { g.WriteDeterrence(3, "1 1 x"); },
         "Unable to read file:  DETERR.TXT"},
        {"398 no service location", [](LandUseProject& g) { g.ctx.model.network.NetworkLowryValueB = 0; },
         "Cannot calculate employee serving trips!",
         "District is 1: service attraction x Lowry B (extended value 14) x deterrence (Deterr.txt column 2)"},
        {"399 no residence serving", [](LandUseProject& g) { g.WriteDeterrence(100, "1 1 0"); },
         "Cannot calculate residence serving trips!", "District is 1: service attraction x Lowry B"},
        {"400 no service potential",
         [](LandUseProject& g) {
             // SV captured from the previous pass, SA of district 1 none; only minute 0 deters nothing.
             g.LaterPass();
             for (char* flag : {&g.ctx.params.Capture, &g.ctx.params.LandUse, &g.ctx.params.Attract}) *flag = 'Y';
             g.WriteDistricts({{2, 0, 100, 1, 0, 2.5}, {2, 1, 0, 3, 4, 0}});
             g.WriteDeterrence(1);
             g.p.Write(g.p.reports(), "LandUse.txt", ScratchProject::Lines({std::string(30, ' ') + "     100.0",
                                                                            std::string(30, ' ') + "     100.0"}));
             g.p.Write(g.p.reports(), "Attract.txt",
                       ScratchProject::Lines({"     1.000     0.000   1.00000", "     3.000     1.000   1.00000"}));
         },
         "Cannot calculate service potential!", "District is 1: service developable area (value 2) x Lowry B"},
        {"401 no residential location", [](LandUseProject& g) { g.ctx.model.network.NetworkLowryValueA = 0; },
         "Cannot calculate work-to-home trips!",
         "District is 1: residential attraction x Lowry A (extended value 13) x deterrence (Deterr.txt column 1)"},
        {"402 population limit without population",
         [](LandUseProject& g) {
             g.ctx.params.PopConstraint = 'Y';
             g.ctx.params.LandUseIter = 2;
             g.WriteDistricts({{2, 1, 100, 1, 2, 2.5}, {2, 1, 0, 0, 4, 0}});
             g.WriteTag(2, {0, 0, 500, 0, 0, 0, 0, 0, 0, 0, 0});
         },
         ComposeFatalText("Population not positive in constrained zone!", "Zone is", 2)},
        {"403 central tendency out of range",
         [](LandUseProject& g) {
             g.ctx.params.AdjustService = 'Y';
             g.ctx.params.CentralTendency = 1000;
             g.ctx.params.LandUseIter = 2;
         },
         ComposeFatalText("Unable to compute service potential!", "Zone is", 1)},
        {"406 service limit without service employment",
         [](LandUseProject& g) {
             g.ctx.params.ServiceConstraint = 'Y';
             g.ctx.params.ServiceToEmployment = 0;
             g.ctx.params.ServiceToPopulation = 0;
             g.ctx.params.LandUseIter = 2;
             g.WriteTag(1, {0, 0, 0, 50, 0, 0, 0, 0, 0, 0, 0});
         },
         ComposeFatalText("Service empl. not positive in constrained zone!", "Zone is", 1)},
        {"412 time splits",
         [](LandUseProject& g) {
             g.WriteSplits({{1, 0, 0, 0, 100, 0, 0}, {3, 0, 0, 0, 98.9, 0, 0}});
         },
         ComposeFatalText("Time splits do not total 100 for a district!", "District is", 2)},
        {"417 no basic employment",
         [](LandUseProject& g) { g.WriteDistricts({{2, 1, 0, 1, 2, 0}, {2, 1, 0, 3, 4, 0}}); },
         "No basic employment in system!", "the districts' basic employment (value 3) sums to 0"},
        {"418 no service area", [](LandUseProject& g) { g.WriteDistricts({{2, 0, 100, 1, 2, 0}, {2, 0, 0, 3, 4, 0}}); },
         "No service developable area!", "the districts' service developable area (value 2) sums to 0"},
        {"419 no net area", [](LandUseProject& g) { g.WriteDistricts({{2, 1, 100, 0, 2, 0}, {2, 1, 0, 0, 4, 0}}); },
         "No net developable area!", "the districts' net developable area (value 4) sums to 0"},
        {"420 no districts", [](LandUseProject& g) { g.ctx.model.network.NetworkDistrictCount = 0; },
         "No districts in system!", "no district (node type 8)"},
        {"424 no district links", [](LandUseProject& g) { g.ctx.model.network.DistrictLinkCount = 0; },
         "No district-centroid links in system!", "no district-centroid link (link type 9)"},
        {"450 location parameter", [](LandUseProject& g) { g.ctx.params.LBeta[2] = 0; },
         ComposeFatalText("Location model parameter not positive!", "LBeta[2] = " + FormatReal(0), 0)},
        {"530 length distributions",
         [](LandUseProject& g) {
             // A later pass adjusts after its last iteration: every residential area is taken by service.
             g.LaterPass();
             g.ctx.params.LengthLU = 'Y';
             g.ctx.params.AdjustResidential = 'Y';
             g.ctx.params.LandUseIter = 2;
             g.ctx.params.ServiceAreaEmployee = 10;
             g.WriteDistricts({{2, 5, 100, 1, 2, 2.5}, {2, 5, 0, 3, 4, 0}});
         },
         "Cannot compute length distributions!", "District is 1: work-to-home trips, residential attraction x Lowry A"},
        {"composite coefficient",
         [](LandUseProject& g) {
             g.ctx.params.NestLevel1[1][1][1] = 'T';
             g.ctx.params.Composite = 'Y';
             g.ctx.params.CompositeCoeff[1][1] = 0;
             g.ctx.params.CompositeCoeff[1][2] = 0.1;
             g.p.Write(g.p.temp(), "TTimes.tmp", ScratchProject::Lines({"0 10 10", "10 0 5", "10 5 0"}));
             g.p.Write(g.p.temp(), "Splits.tmp", ScratchProject::Lines({"1", "1", "1"}));
         },
         ComposeFatalText("Illegal values.",
                          "CompositeCoeff[1,1] = 0: a composite time divides by it; it must be above 0", 0)},
    };
    for (const Refusal& c : cases) {
        LandUseProject g;
        c.change(g);
        const std::string zonal = g.p.Read(g.p.temp(), "Zonal.tmp");
        g.Run();
        EXPECT_TRUE(g.ctx.Stopped()) << c.name;
        const std::string error = g.p.LastError();
        EXPECT_EQ(error.substr(0, c.text.size()), c.text) << c.name << ": " << error;
        EXPECT_NE(error.find(c.detail), std::string::npos) << c.name << ": " << error;
        // The zonal values are left alone by a refusal before the reports.
        if (c.text != "Cannot compute length distributions!") {
            EXPECT_EQ(g.p.Read(g.p.temp(), "Zonal.tmp"), zonal) << c.name;
        }
        EXPECT_TRUE(g.ctx.model.skims.HighwayTimes.Empty()) << c.name;
    }
}

// The service adjustment divides by the total service area, which the district
// inputs already refuse when it is not positive: a total set on the work after them
// (0, or one no service attraction measures up to) stops the adjustment, naming the
// area or the keys that adjust.
TEST(LandUseRefusals, TheServiceAdjustmentNamesTheAreaOrTheKeys) {
    const struct {
        const char* name;
        double totalArea;
        std::string text;
        std::string detail;
    } cases[] = {
        {"no total area", 0, "No service developable area!", "the districts' service developable area (value 2) sums to 0"},
        {"an infinite total area", HUGE_VAL, "Unable to compute service potential!",
         "AdjustService = Y, CentralTendency = 1: the adjusted service attractions sum to"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LandUseProject g;
        g.ctx.params.AdjustService = 'Y';
        g.ctx.params.LandUseIter = 2;
        LandUseWork w;
        w.N = g.ctx.model.network.NetworkDistrictCount;
        w.Z = g.ctx.model.network.NetworkCentroidCount;
        SizeLandUseWork(w);
        ASSERT_TRUE(ReadDistrictInputs(g.ctx, w)) << g.p.LastError();
        ReadDistrictSplits(g.ctx, w);
        ASSERT_TRUE(BuildDistrictTimes(g.ctx, w)) << g.p.LastError();
        ASSERT_TRUE(BuildDeterrence(g.ctx, w)) << g.p.LastError();
        ReadDistrictParameters(g.ctx, w);
        ASSERT_TRUE(StartAllocation(g.ctx, w));
        w.TSA = c.totalArea;
        EXPECT_FALSE(RunAllocation(g.ctx, w));
        const std::string error = g.p.LastError();
        EXPECT_EQ(error.substr(0, c.text.size()), c.text) << error;
        EXPECT_NE(error.find(c.detail), std::string::npos) << error;
    }
}

TEST(LandUseRefusals, MissingOrShortWorkFilesNameTheFile) {
    struct Case {
        const char* file;
        std::function<void(LandUseProject&)> change;
    };
    const std::vector<Case> cases = {
        {"Demogr.tmp", [](LandUseProject& g) { g.WriteDistricts({{2, 1, 100, 1, 2, 2.5}}); }},
        {"DistSplt.tmp",
         [](LandUseProject& g) {
             g.p.Write(g.p.temp(), "DistSplt.tmp", "1 100 100 100 100 100 0\r\n9 1 1 1 1 1 1\r\n");
         }},
        {"DistList.tmp",
         [](LandUseProject& g) { g.p.Write(g.p.temp(), "DistList.tmp", ScratchProject::Lines({"3"})); }},
        {"DistList.tmp", [](LandUseProject& g) { std::filesystem::remove(g.p.temp() + "DistList.tmp"); }},
        {"HTimes0.tmp",
         [](LandUseProject& g) { g.p.Write(g.p.temp(), "HTimes0.tmp", ScratchProject::Lines({"1 0 10"})); }},
        {"SpTagLst.tmp", [](LandUseProject& g) { g.ctx.model.network.EmploymentTagCount = 1; }},
        {"SpTagLst.tmp", [](LandUseProject& g) { g.WriteTag(3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}); }},
        {"Constrt.tmp", [](LandUseProject& g) {
             g.WriteTag(1, {0, 0, 0});
         }},
        {"Zonal.tmp", [](LandUseProject& g) { g.p.Write(g.p.temp(), "Zonal.tmp", ScratchProject::Lines({" 1 2 3"})); }},
        {"Deterr.txt", [](LandUseProject& g) { std::filesystem::remove(g.p.project() + "Deterr.txt"); }},
        {"LandUse.txt", [](LandUseProject& g) {
             g.LaterPass();
             for (char* flag : {&g.ctx.params.Capture, &g.ctx.params.LandUse, &g.ctx.params.Attract}) *flag = 'Y';
             g.p.Write(g.p.reports(), "LandUse.txt", ScratchProject::Lines({"short"}));
         }},
        {"Summary.txt", [](LandUseProject& g) {
             // A report that cannot be written.
             g.ctx.params.SummarySt = 'Y';
             std::filesystem::create_directory(g.p.reports() + "Summary.txt");
         }},
        {"DistLabl.txt", [](LandUseProject& g) {
             g.ctx.params.LabelFiles = 'Y';
             g.ctx.params.LandUse = 'Y';
             g.p.Write(g.p.reports(), "DistLabl.txt", ScratchProject::Lines({"North"}));
         }},
    };
    for (const Case& c : cases) {
        LandUseProject g;
        c.change(g);
        g.Run();
        EXPECT_TRUE(g.ctx.Stopped()) << c.file;
        EXPECT_NE(g.p.LastError().find(c.file), std::string::npos) << c.file << ": " << g.p.LastError();
    }
}

}  // namespace
}  // namespace kez
