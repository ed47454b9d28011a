// Trip generation as the pass calls it, on hand-written work files: the
// parameter set of every zone (zone codes, "AddParam.txt", area-class
// defaults), the trip ends of the whole step, the refusal of missing or
// corrupt work files, the OD files of the pass, and the work files that
// later steps still read.
#include <gtest/gtest.h>

#include "demand/demand_state.h"
#include "support/file_location.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "demand/generation/parameter_sets.h"
#include "generation_fixture.h"
#include "model/messages/messages.h"
#include "run/run_drivers.h"
#include "support/networkless_steps.h"

namespace kez {
namespace {

using fixture::GenerationProject;
using fixture::ScratchProject;

constexpr int kHour = 1, kOccupancy = 2, kFriction = 3, kProduction = 4, kAttraction = 5, kModeSplit = 6,
              kInterval = 7;

TEST(TripGeneration, WholeStepOnHandWrittenWorkFiles) {
    GenerationProject g;
    ParameterStore& s = g.ctx.params;
    s.AverageProduction = 2;
    s.PercentProduction[1] = 60;
    s.PercentProduction[2] = 40;
    s.Coefficient[1][1][1] = 0.5;  // times retail employment
    g.Generate();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    const DemandState& d = *g.ctx.demand;
    EXPECT_EQ(g.ctx.model.network.ZoneCount, 4);
    EXPECT_EQ(g.ctx.model.InternalZoneCount, 3);
    EXPECT_EQ(d.ExternalCount, 1);
    EXPECT_TRUE(d.RatesByIncome);
    EXPECT_EQ((std::vector<int>{d.ZoneKind[1], d.ZoneKind[2], d.ZoneKind[3], d.ZoneKind[4]}),
              (std::vector<int>{2, 6, 12, 6}));
    // Alpha: 2 trips x 100 dwellings, 60 % and 40 %, plus the tag's 1 and 2.
    EXPECT_DOUBLE_EQ(g.Production(1, 1), 120 + 1);
    EXPECT_DOUBLE_EQ(g.Production(1, 2), 80 + 2);
    EXPECT_DOUBLE_EQ(g.Attraction(1, 1), 0.5 * 10 + 9);
    // Beta keeps its fixed trips; the gate its station values.
    EXPECT_DOUBLE_EQ(g.Production(2, 1), 11);
    EXPECT_DOUBLE_EQ(g.Production(2, 5), 15);
    EXPECT_DOUBLE_EQ(g.Attraction(2, 4), 24);
    EXPECT_DOUBLE_EQ(g.Attraction(2, 8), 28);
    EXPECT_DOUBLE_EQ(g.Production(3, 1), 240);
    EXPECT_DOUBLE_EQ(g.Production(4, 2), 30);
    EXPECT_DOUBLE_EQ(g.Attraction(4, 1), 50);
    // The skims of the pass, and the purposes and their passes.
    EXPECT_EQ(g.ctx.model.skims.HighwayTimes(3, 4), 7);
    EXPECT_TRUE(d.PurposeDistributed[1]);
    EXPECT_FALSE(d.PurposeDistributed[3]);
    EXPECT_EQ(d.PurposePasses[1], 1);  // BalanceCode 'N'
    EXPECT_TRUE(g.ctx.run.pass.ODFilesOpen);
}

// The main sequence sizes the trip ends without clearing them: a later pass must
// not add its tags and additions to the previous pass's trips.
TEST(TripGeneration, ALaterPassStartsFromNoTrips) {
    GenerationProject g;
    g.ctx.params.DefaultProd = 'X';  // no model sets the productions: only the tag and the linear term
    g.ctx.params.AddPsAndAs = 'Y';
    g.p.Write(g.p.project(), "AddPsAs.txt",
              ScratchProject::Lines({"Gamma", "END OF ROWS", "HBNW Attractions", "END OF COLUMNS", "25",
                                     "END OF TABLES"}));
    g.Generate();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    const double tagged = g.Production(1, 1);
    const double added = g.Attraction(3, 2);
    GenerateTrips(g.ctx);  // the next pass, on the same tables
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    EXPECT_EQ(g.Production(1, 1), tagged);
    EXPECT_EQ(g.Attraction(3, 2), added);
    EXPECT_EQ(tagged, 1);
    EXPECT_EQ(added, 25);
}

TEST(TripGeneration, TransitModelledOpensTheTransitTableAndPricesTheFare) {
    GenerationProject g;
    g.ctx.run.TransitModelled = true;
    g.ctx.params.Intermediate = 'N';
    g.ctx.model.transit.TransitStartHour = 6.5;
    g.ctx.model.transit.TransitEndHour = 9.5;
    g.ctx.model.transit.TransitFare = 2;
    g.ctx.params.ValTime[1][1] = 8;
    g.ctx.params.ValTime[1][2] = 0;
    g.p.Write(g.p.temp(), "TTimes.tmp", ScratchProject::Lines({" 1 2 3 4", " 2 1 3 4", " 3 3 1 4", " 4 4 4 1"}));
    g.Generate();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    EXPECT_EQ(fixture::ReadFile(g.p.temp() + "TranTrip.tmp"), std::string(4 * 240, '\0'));
    EXPECT_EQ(g.ctx.model.skims.TransitTimes(3, 4), 4);
    // Hours to whole numbers, halves to even.
    EXPECT_EQ(g.ctx.model.transit.TransitStartHour, 6);
    EXPECT_EQ(g.ctx.model.transit.TransitEndHour, 10);
    EXPECT_DOUBLE_EQ(g.ctx.demand->FareTime[1][1], 0.25);
    // A value of time of 0 prices nothing rather than making the fare infinite.
    EXPECT_EQ(g.ctx.demand->FareTime[1][2], 0);
    // The transit skim is consumed at the last pass.
    const auto& ends = g.ctx.run.RunEndDeletions;
    EXPECT_NE(std::find(ends.begin(), ends.end(), g.p.temp() + "TTimes.tmp"), ends.end());
}

TEST(TripGeneration, ZonesWithoutCodesTakeTheAreaClassForHourAndProductionRates) {
    GenerationProject g;
    g.WriteControlFile(25);  // between Break2 and Break3: class 3
    g.Generate();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    const DemandState& d = *g.ctx.demand;
    EXPECT_EQ(d.AreaClass, 3);
    for (int zone = 1; zone <= 4; ++zone) {
        for (int kind = 1; kind <= 7; ++kind) {
            EXPECT_EQ(g.Set(zone, kind), kind == kHour || kind == kProduction ? 3 : 1) << zone << " " << kind;
        }
    }
    for (int set = 1; set <= 10; ++set) {
        for (int kind = 1; kind <= 7; ++kind) {
            const bool expected = set == (kind == kHour || kind == kProduction ? 3 : 1);
            EXPECT_EQ(d.ParameterSetsUsed[static_cast<std::size_t>(set)][static_cast<std::size_t>(kind)], expected);
        }
    }
}

TEST(TripGeneration, AreaClassOfTheUrbanSize) {
    ParameterStore s;
    s.Break1 = 10;
    s.Break2 = 20;
    s.Break3 = 30;
    const std::pair<double, int> cases[] = {{9.99, 1}, {10, 2}, {19.9, 2}, {20, 3}, {29.9, 3}, {30, 4}, {1e9, 4}};
    for (const auto& [size, areaClass] : cases) EXPECT_EQ(AreaClassOf(s, size), areaClass) << size;
}

TEST(TripGeneration, ZoneCodesGiveTheSetsTheyName) {
    GenerationProject g;
    g.ctx.model.network.ZoneAttributeNotIncome = true;
    g.ctx.model.network.ZoneAttributeWidths[10] = 8;
    g.WriteControlFile(25);
    g.p.Write(g.p.temp(), "Zonal.tmp",
              ScratchProject::Lines({fixture::ZonalLine({{5, 100}}, "3A"),
                                     fixture::ZonalLine({{5, 21}}, "555555"),   // kind 6: no code
                                     fixture::ZonalLine({{5, 200}}, "x2a 91")}));
    g.Generate();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    EXPECT_EQ(g.Set(1, kHour), 3);
    EXPECT_EQ(g.Set(1, kOccupancy), 10);
    EXPECT_EQ(g.Set(1, kFriction), 1);
    EXPECT_EQ(g.Set(1, kProduction), 3);
    EXPECT_EQ(g.Set(2, kHour), 3);
    EXPECT_EQ(g.Set(2, kOccupancy), 1);
    // 'x' and ' ' name no set; 'a' is set 10; a single-period run reads six characters.
    EXPECT_EQ((std::vector<int>{g.Set(3, 1), g.Set(3, 2), g.Set(3, 3), g.Set(3, 4), g.Set(3, 5), g.Set(3, 6),
                                g.Set(3, 7)}),
              (std::vector<int>{3, 2, 10, 3, 9, 1, 1}));
    EXPECT_TRUE(g.ctx.demand->ParameterSetsUsed[10][kOccupancy]);
    EXPECT_TRUE(g.ctx.demand->ParameterSetsUsed[9][kAttraction]);
}

// A time-interval run of two 60-minute intervals from 7:00. Zone 1's code names
// hour-rate set 3 and, by its seventh character, interval-rate set 2; zone 3's
// code names no set ('x'): it takes the area class (set 1) for both. Hour 7 has
// the rates 10 (set 3) and 5 (set 1); the interval-rate files give 7 (set 2) and 8 (set 1) to interval 1;
// "CRATES.TXT" gives class 1 the factor 2.
struct IntervalGeneration : GenerationProject {
    IntervalGeneration(char interpolate, int minutes) {
        ctx.run.DynamicRun = true;
        ctx.run.IntervalCount = 2;
        ctx.params.InterpolateRates = interpolate;
        ctx.params.IntervalMinutes = minutes;
        ctx.params.ReportIntervalBegin = 1;
        ctx.params.Full24 = 'N';
        ctx.params.ClassList.fill('-');
        ctx.model.network.ClockStartHour = 7;
        ctx.model.network.ZoneAttributeNotIncome = true;
        ctx.model.network.ZoneAttributeWidths[10] = 8;
        p.Write(p.temp(), "Zonal.tmp",
                ScratchProject::Lines({fixture::ZonalLine({{5, 100}}, "3111112"), fixture::ZonalLine({{5, 21}}, "x"),
                                       fixture::ZonalLine({{5, 200}}, "x")}));
        for (const auto& [set, rate] : {std::pair{1, "5 5"}, std::pair{3, "10 4"}}) {
            std::vector<std::string> hours(24, "0 0");
            hours[7] = rate;
            p.Write(p.project(), "HRATES" + std::to_string(set) + ".TXT", ScratchProject::Lines(hours));
        }
        p.Write(p.project(), "TRATES2.TXT", ScratchProject::Lines({"7 3", "1 1"}));
        p.Write(p.project(), "TRATES1.TXT", ScratchProject::Lines({"8 8", "1 1"}));
        p.Write(p.project(), "CRATES.TXT", ScratchProject::Lines({"2", "2"}));
    }
    // Purpose 1's rate of interval n (PtoA, or AtoP with `reverse`) for the set.
    double Rate(int set, int n, bool reverse = false) const {
        const auto& rates = ctx.demand->IntervalRates;
        if (static_cast<std::size_t>(set) >= rates.size()) return -1;
        return rates[static_cast<std::size_t>(set)][static_cast<std::size_t>(n - 1 + (reverse ? kMaxIntervals : 0))][1];
    }
};

TEST(TripGeneration, IntervalRatesOfTheSetsTheZonesUse) {
    struct Case {
        const char* name;
        char interpolate;
        char addVTrips;       // IntervalAddVTrips: 'T' factors the added table by "CRATES.TXT"
        int zoneOneSet;       // zone 1's interval-rate set
        double zoneOneRate;   // its rates of interval 1, PtoA and AtoP
        double zoneOneReverse;
        double areaRate;      // set 1's PtoA rate of interval 1
        double secondRate;    // zone 1's PtoA rate of interval 2
        double classFactor;   // class 1's factor of interval 1
    } cases[] = {
        {"interpolated from the hour rates of the zone's hour set", 'Y', 'S', 3, 10, 4, 5, 0, 1},
        {"interpolated, with the class factors of an added table", 'Y', 'T', 3, 10, 4, 5, 0, 2},
        {"read from the file of the code's seventh character", 'N', 'S', 2, 7, 3, 8, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IntervalGeneration g(c.interpolate, 60);
        g.ctx.params.IntervalAddVTrips = c.addVTrips;
        g.WriteControlFile(5);
        g.Generate();
        ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
        EXPECT_EQ(g.Set(1, kInterval), c.zoneOneSet);
        EXPECT_EQ(g.Set(3, kInterval), 1);
        EXPECT_NEAR(g.Rate(c.zoneOneSet, 1), c.zoneOneRate, 1e-9);
        EXPECT_NEAR(g.Rate(c.zoneOneSet, 1, true), c.zoneOneReverse, 1e-9);
        EXPECT_NEAR(g.Rate(c.zoneOneSet, 2), c.secondRate, 1e-9);
        EXPECT_NEAR(g.Rate(1, 1), c.areaRate, 1e-9);
        EXPECT_EQ(g.ctx.run.pass.IntervalClassFactors[1][1], c.classFactor);
    }
}

// Refused as the run start refuses a value: one "Terminating" box (the error
// output of the command line) whose detail names the key, its value and why.
TEST(TripGeneration, InterpolationStopsTheRunWhenTheIntervalsDoNotDivideTheHour) {
    for (const int minutes : {7, 25, 45}) {
        SCOPED_TRACE(minutes);
        IntervalGeneration g('Y', minutes);
        g.Generate();
        EXPECT_TRUE(g.ctx.Stopped());
        ASSERT_EQ(g.p.host.messageBoxes.size(), 1u);
        EXPECT_EQ(g.p.host.messageBoxes[0].caption, "Terminating");
        EXPECT_EQ(OneLine(g.p.host.messageBoxes[0].text),
                  "Illegal values. IntervalMinutes = " + std::to_string(minutes) +
                      ": does not divide 60, the interval rates cannot be interpolated (InterpolateRates = Y)");
    }
}

TEST(TripGeneration, AnIntervalRunOpensTheTransitTableAtTheTransitIntervalOnly) {
    for (const int interval : {1, 2, 3}) {
        IntervalGeneration g('Y', 60);
        g.ctx.run.IntervalCount = 3;
        g.ctx.run.CurrentInterval = interval;
        g.ctx.params.TransitInterval = 2;
        g.ctx.run.TransitModelled = true;
        g.ctx.params.ValTime[1][1] = 8;
        g.p.Write(g.p.temp(), "TTimes.tmp", ScratchProject::Lines({" 1 2 3 4", " 2 1 3 4", " 3 3 1 4", " 4 4 4 1"}));
        g.Generate();
        ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
        EXPECT_EQ(fixture::FileExists(g.p.temp() + "TranTrip.tmp"), interval == 2) << interval;
        EXPECT_TRUE(fixture::FileExists(g.p.temp() + "AutoTrip.tmp")) << interval;
    }
}

TEST(TripGeneration, AddParamStartingWithEndOfTablesChangesNothing) {
    GenerationProject g;
    g.ctx.params.AddParams = 'Y';
    g.p.Write(g.p.project(), "AddParam.txt", "END OF TABLES\r\n");
    g.Generate();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    for (int kind = 1; kind <= 7; ++kind) EXPECT_EQ(g.Set(1, kind), 1);
}

TEST(TripGeneration, EachAddParamTableMapsItsOwnColumns) {
    GenerationProject g;
    g.ctx.params.AddParams = 'Y';
    g.ctx.model.network.ZoneAttributeNotIncome = true;
    g.ctx.model.network.ZoneAttributeWidths[10] = 8;
    g.p.Write(g.p.temp(), "Zonal.tmp",
              ScratchProject::Lines({fixture::ZonalLine({}, "4"), fixture::ZonalLine({}, " "),
                                     fixture::ZonalLine({}, "66")}));
    g.p.Write(g.p.project(), "AddParam.txt",
              ScratchProject::Lines({"Alpha", "END OF ROWS", "Occupancy", "Hour Rates", "END OF COLUMNS", "2 5",
                                     "Gamma", "Gate", "END OF ROWS", "hour rates", "MODE SPLIT", "END OF COLUMNS",
                                     "0 7", "8\t9", "END OF TABLES"}));
    g.Generate();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    EXPECT_EQ(g.Set(1, kOccupancy), 2);
    EXPECT_EQ(g.Set(1, kHour), 5);
    EXPECT_EQ(g.Set(1, kModeSplit), 1);
    // 0 hands Gamma's coded hour-rate set back to the default.
    EXPECT_EQ(g.Set(3, kHour), 1);
    EXPECT_EQ(g.Set(3, kOccupancy), 6);
    EXPECT_EQ(g.Set(3, kModeSplit), 7);
    EXPECT_EQ(g.Set(4, kHour), 8);
    EXPECT_EQ(g.Set(4, kModeSplit), 9);
    EXPECT_EQ(g.Set(4, kInterval), 1);
}

struct AddFileCase {
    const char* name;
    const char* file;     // "AddParam.txt" or "AddPsAs.txt"; missing when content is null
    const char* content;
    const char* box;      // the box's text as the user sees it
    friend void PrintTo(const AddFileCase& c, std::ostream* os) { *os << c.name; }
};

class AddFileErrors : public ::testing::TestWithParam<AddFileCase> {};

TEST_P(AddFileErrors, StopTheRunWithTheFilesMessage) {
    const AddFileCase& c = GetParam();
    GenerationProject g;
    const bool params = std::string(c.file) == "AddParam.txt";
    (params ? g.ctx.params.AddParams : g.ctx.params.AddPsAndAs) = 'Y';
    if (c.content != nullptr) g.p.Write(g.p.project(), c.file, c.content);
    g.Generate();
    EXPECT_TRUE(g.ctx.Stopped());
    // A table error's detail begins with the file and line of the fault.
    const fixture::FileLocation shown = fixture::SplitFileLocation(g.p.LastError());
    EXPECT_EQ(shown.box, fixture::SplitFileLocation(c.box).box) << g.p.LastError();
    // A row that names the place itself is shown as it stands.
    if (!fixture::SplitFileLocation(c.box).file.empty()) {
        EXPECT_EQ(g.p.LastError(), c.box);
    }
    EXPECT_EQ(g.p.host.messageBoxes.size(), 1u);
}

constexpr const char* kColumnsOfParams = "Alpha\r\nEND OF ROWS\r\nOccupancy\r\nEND OF COLUMNS\r\n";
constexpr const char* kColumnsOfPsAs = "Alpha\r\nEND OF ROWS\r\nHBW Productions\r\nEND OF COLUMNS\r\n";

INSTANTIATE_TEST_SUITE_P(
    Messages, AddFileErrors,
    ::testing::Values(
        AddFileCase{"P565", "AddParam.txt", nullptr, "Cannot find ADDPARAM.TXT!\n\rnot found"},
        AddFileCase{"P566", "AddParam.txt", "Alpha\r\n", "Unexpected end of ADDPARAM.TXT!"},
        AddFileCase{"P567", "AddParam.txt", "Alpha\r\nEND OF TABLES\r\n", "Unexpected END OF TABLES in ADDPARAM.TXT!"},
        AddFileCase{"P568", "AddParam.txt", "Alpha\r\nEND OF COLUMNS\r\n",
                    "Unexpected END OF COLUMNS in ADDPARAM.TXT!"},
        AddFileCase{"P569", "AddParam.txt", "Alpha\r\nEND OF ROWS\r\nOccupancy\r\nEND OF ROWS\r\n",
                    "Unexpected END OF ROWS in ADDPARAM.TXT!"},
        AddFileCase{"P570", "AddParam.txt", "END OF ROWS\r\nOccupancy\r\nEND OF COLUMNS\r\n",
                    "Zero rows or zero columns in ADDPARAM.TXT!"},
        AddFileCase{"P571OutOfRange", "AddParam.txt", "Alpha\r\nEND OF ROWS\r\nOccupancy\r\nEND OF COLUMNS\r\n11\r\n",
                    "Unable to read numbers in ADDPARAM.TXT!\n\rAddParam.txt line 5 field 1: set 11 is outside 0..10"},
        AddFileCase{"P571NotWhole", "AddParam.txt", "Alpha\r\nEND OF ROWS\r\nOccupancy\r\nEND OF COLUMNS\r\n2.5\r\n",
                    "Unable to read numbers in ADDPARAM.TXT!\n\rAddParam.txt line 5 field 1: set 2.5 is not a whole number"},
        AddFileCase{"P571NotANumber", "AddParam.txt",
                    "Alpha\r\nGamma\r\nEND OF ROWS\r\nOccupancy\r\nEND OF COLUMNS\r\n1\r\n1.2.3\r\n",
                    "Unable to read numbers in ADDPARAM.TXT!\n\rAddParam.txt line 7 field 1: \"1.2.3\" is not a number"},
        AddFileCase{"P572Row", "AddParam.txt", "Nowhere\r\nEND OF ROWS\r\n", "Unknown name in ADDPARAM.TXT!\n\rNowhere"},
        AddFileCase{"P572Column", "AddParam.txt", "Alpha\r\nEND OF ROWS\r\nAutos\r\nEND OF COLUMNS\r\n",
                    "Unknown name in ADDPARAM.TXT!\n\rAutos"},
        AddFileCase{"A547", "AddPsAs.txt", nullptr, "Cannot find ADDPSAS.TXT!\n\rnot found"},
        AddFileCase{"A548", "AddPsAs.txt", "Alpha\r\nEND OF ROWS\r\n", "Unexpected end of Ps and As file!"},
        AddFileCase{"A549", "AddPsAs.txt", "Alpha\r\nEND OF ROWS\r\nEND OF TABLES\r\n",
                    "Unexpected END OF TABLES in ADDPSAS.TXT!"},
        AddFileCase{"A550", "AddPsAs.txt", "Alpha\r\nEND OF COLUMNS\r\n", "Unexpected END OF COLUMNS in ADDPSAS.TXT!"},
        AddFileCase{"A551", "AddPsAs.txt", "Alpha\r\nEND OF ROWS\r\nEND OF ROWS\r\n",
                    "Unexpected END OF ROWS in ADDPSAS.TXT!"},
        AddFileCase{"A552", "AddPsAs.txt", "Alpha\r\nEND OF ROWS\r\nEND OF COLUMNS\r\n",
                    "Zero rows or zero columns in ADDPSAS.TXT!"},
        AddFileCase{"A553", "AddPsAs.txt", "Alpha\r\nEND OF ROWS\r\nHBW Productions\r\nEND OF COLUMNS\r\n1e999\r\n",
                    "Unable to read numbers in ADDPSAS.TXT!\n\rAddPsAs.txt line 5 field 1: \"1e999\" is out of range"},
        AddFileCase{"A553Beyond", "AddPsAs.txt", "Alpha\r\nEND OF ROWS\r\nHBW Productions\r\nEND OF COLUMNS\r\n1e20\r\n",
                    "Unable to read numbers in ADDPSAS.TXT!\n\rAddPsAs.txt line 5 field 1: 1e+20 is beyond 1e+09"},
        AddFileCase{"A554", "AddPsAs.txt", "Alpha\r\nEND OF ROWS\r\nHBW Trips\r\nEND OF COLUMNS\r\n",
                    "Unknown name in Add Ps As  file!\n\rHBW Trips"}),
    [](const ::testing::TestParamInfo<AddFileCase>& row) { return std::string(row.param.name); });

// A work file that is missing, short or corrupt stops the run with a fatal
// error naming it, before anything reads past it.
struct WorkFileCase {
    const char* name;
    const char* folder;  // "project", "reports" or "temp"
    const char* file;
    const char* content;  // nullptr: the file is missing
    int networkZones;
    const char* text;  // the box's first line
    friend void PrintTo(const WorkFileCase& c, std::ostream* os) { *os << c.name; }
};

class WorkFileFaults : public ::testing::TestWithParam<WorkFileCase> {};

TEST_P(WorkFileFaults, AreFatalErrorsNamingTheFile) {
    const WorkFileCase& c = GetParam();
    GenerationProject g;
    g.ctx.model.network.NetworkZoneCount = c.networkZones;
    const std::string folder = std::string(c.folder) == "project" ? g.p.project()
                               : std::string(c.folder) == "reports" ? g.p.reports()
                                                                    : g.p.temp();
    if (c.content == nullptr) {
        std::remove((folder + c.file).c_str());
    } else {
        g.p.Write(folder, c.file, c.content);
    }
    g.Generate();
    EXPECT_TRUE(g.ctx.Stopped());
    EXPECT_EQ(g.p.LastError(), std::string(c.text) + "\n\r" + folder + c.file);
}

INSTANTIATE_TEST_SUITE_P(
    Files, WorkFileFaults,
    ::testing::Values(
        WorkFileCase{"MissingControlFile", "project", "KezContl.txt", nullptr, 4, "Cannot find KezContl.txt"},
        WorkFileCase{"ControlFileWithoutCounts", "project", "KezContl.txt", "5\r\nTRUE\r\n7\r\n9\r\nTown.dta\r\n3\r\n", 4,
                     "Unable to read file: KezContl.txt (line 7)"},
        WorkFileCase{"MoreZonesThanTheNetwork", "project", "KezContl.txt",
                     "5\r\nTRUE\r\n7\r\n9\r\nTown.dta\r\n4\r\n1\r\n1\r\n0\r\n", 4,
                     "Zones of KezContl.txt exceed the 4 zones of the network!"},
        WorkFileCase{"NegativeTagCount", "project", "KezContl.txt",
                     "5\r\nTRUE\r\n7\r\n9\r\nTown.dta\r\n3\r\n1\r\n-1\r\n0\r\n", 4,
                     "Tags of KezContl.txt outside 0..6000 (line 8)"},
        WorkFileCase{"ShortNodeLabels", "reports", "NodeLabl.txt", "C Alpha\r\nG Beta\r\n", 4,
                     "Unable to read file: NodeLabl.txt (line 3)"},
        WorkFileCase{"UnknownZoneKind", "reports", "NodeLabl.txt", "C Alpha\r\nX Beta\r\nH Gamma\r\nE Gate\r\n", 4,
                     "Zone kind is not C, G or H in NodeLabl.txt! (line 2)"},
        WorkFileCase{"MissingZonalValues", "temp", "Zonal.tmp", nullptr, 4, "Cannot find Zonal.tmp"},
        WorkFileCase{"ShortExternalStations", "temp", "External.tmp", "1 2 3 4 5 6 7 8 1 2 3 4 5 6 7\r\n", 4,
                     "Unable to read file: External.tmp (line 2)"},
        WorkFileCase{"MissingTagLinks", "temp", "TagLink.tmp", nullptr, 4, "Cannot find TagLink.tmp"},
        WorkFileCase{"TagOutsideTheZones", "temp", "TagLink.tmp", "5\r\n", 4,
                     "Zone of tag 1 outside 1..4 in TagLink.tmp! (line 1)"},
        WorkFileCase{"MissingTagTrips", "temp", "Tag.tmp", nullptr, 4, "Cannot find Tag.tmp"},
        WorkFileCase{"MissingSkims", "temp", "HTimes0.tmp", nullptr, 4, "Cannot read skim file!"}),
    [](const ::testing::TestParamInfo<WorkFileCase>& row) { return std::string(row.param.name); });

TEST(TripGeneration, OpensEveryTableOfThePassWithZeroRows) {
    GenerationProject g;
    g.ctx.model.PurposeModes[2][0] = true;  // the third mode serves purpose 1; no purpose is split here
    g.Generate();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    // Four zones: one 240-byte record a row.
    const std::string zeros(4 * 240, '\0');
    EXPECT_EQ(fixture::ReadFile(g.p.temp() + "AutoTrip.tmp"), zeros);
    EXPECT_EQ(fixture::ReadFile(g.p.reports() + "TrdMdTrp.bin"), zeros);
    EXPECT_TRUE(g.ctx.model.odRows.ModeODFiles[2].IsOpen());
    EXPECT_FALSE(g.ctx.model.odRows.ODFile.IsOpen());
    EXPECT_FALSE(fixture::FileExists(g.p.reports() + "FourthMdTrp.bin"));
}

// The work files generation consumes, as a run with Intermediate, LabelFiles and
// NodeLabl 'N' (and nothing else that reads the zone labels) handles them.
struct ConsumedCase {
    const char* name;
    char intermediate;
    bool deletedAtRunEnd;
    friend void PrintTo(const ConsumedCase& c, std::ostream* os) { *os << c.name; }
};

class ConsumedWorkFiles : public ::testing::TestWithParam<ConsumedCase> {};

TEST_P(ConsumedWorkFiles, OutliveTheStepsAfterGenerationAndGoAtTheRunsEndUnlessKept) {
    const ConsumedCase& c = GetParam();
    GenerationProject g;
    g.ctx.params.Intermediate = c.intermediate;
    g.ctx.params.ActualSpeedMultiplier = 1;  // no default; a saved "Param.txt" holds it
    g.ctx.params.FreeSpeedMultiplier = 1;    // likewise
    g.ctx.params.Model = 'E';               // likewise
    for (auto& set : g.ctx.params.Occupancy) set.fill(1.0);  // likewise for purposes 1 to 4
    g.ctx.run.ProjectFolder = g.p.project();
    int runs = 0;
    fixture::UseNetworklessSteps(*g.ctx.steps, runs);
    const std::vector<std::pair<std::string, std::string>> files = {
        {g.p.project(), "KezContl.txt"}, {g.p.reports(), "NodeLabl.txt"}, {g.p.reports(), "DistLabl.txt"},
        {g.p.temp(), "Zonal.tmp"},       {g.p.temp(), "External.tmp"},    {g.p.temp(), "Tag.tmp"},
        {g.p.temp(), "TagLink.tmp"},     {g.p.temp(), "HTimes0.tmp"}};
    std::vector<std::string> missingAfterGeneration;
    g.ctx.steps->RunModelPass = [&](Context& ctx) {
        ++runs;
        g.ctx.model.network.NetworkZoneCount = 4;
        g.Generate();
        ASSERT_FALSE(ctx.Stopped()) << g.p.LastError();
        for (const auto& [folder, name] : files) {
            if (!fixture::FileExists(folder + name)) missingAfterGeneration.push_back(name);
        }
    };

    RunProject(g.ctx);

    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(missingAfterGeneration.empty()) << missingAfterGeneration.front();
    std::vector<std::string> left;
    for (const auto& [folder, name] : files) {
        if (fixture::FileExists(folder + name)) left.push_back(name);
    }
    // "Zonal.tmp" is the distribution's to dispose of; the zone and district
    // labels go by the label switches, whatever Intermediate says.
    const std::vector<std::string> expected =
        c.deletedAtRunEnd ? std::vector<std::string>{"Zonal.tmp"}
                          : std::vector<std::string>{"KezContl.txt", "Zonal.tmp", "External.tmp", "Tag.tmp",
                                                     "TagLink.tmp", "HTimes0.tmp"};
    EXPECT_EQ(left, expected);
}

INSTANTIATE_TEST_SUITE_P(Runs, ConsumedWorkFiles,
                         ::testing::Values(ConsumedCase{"IntermediateN", 'N', true},
                                           ConsumedCase{"IntermediateY", 'Y', false}),
                         [](const ::testing::TestParamInfo<ConsumedCase>& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kez
