// Hour-averaging factors: computed from the trips and hour rates of a period of
// hours 7-9, read from "VolHour.txt" (one number for all classes, overrides, a bad
// file), defaults without the file, the single hour of one-hour periods and of
// time-interval runs, and the stops 201, 202, 205 and 501.
#include "assign/averaging/hour_factors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>

#include "assign/averaging/averaging_networks.h"
#include "demand/generation/rate_files.h"
#include "demand/vehicle_factors.h"
#include "model/hand_overs.h"
#include "model/tables/field_findings.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// The first pass of a period from hour 7 to hour 9 with equal hour rates of 10 % in
// hours 7, 8 and 9, both directions, and 100 direct and 50 reverse trips of purpose 1.
void PeriodOfThreeHours(ScratchProject& p) {
    Context& ctx = p.ctx;
    ctx.run.ProjectFolder = p.project();
    ctx.params.EquilibriumIter = 0;
    ctx.run.RemainingPasses = 0;
    ctx.params.Full24 = 'N';
    ctx.params.GivenVolHour.fill(1);
    ctx.params.VCExponent.fill(4);
    ctx.model.network.HighwayStartHour = 7;
    ctx.model.network.HighwayEndHour = 9;
    // As the demand step leaves them: the rates of the area class's set, the auto period.
    DemandState& rates = *ctx.demand;
    rates.AreaClass = 1;
    for (std::size_t h = 7; h <= 9; ++h) rates.HourRates[1][h][1] = rates.HourRates[1][24 + h][1] = 10;
    rates.ModeHourRanges[1] = 1;
    rates.ModeStartHour[1][0] = 7;
    rates.ModeEndHour[1][0] = 9;
    LoadedNetworkDemand& d = ctx.model.loadedDemand;
    d.VehicleTripsDirect[0] = 100;
    d.VehicleTripsReverse[0] = 50;
}

class HourFactorsTest : public ::testing::Test {
protected:
    void SetUp() override { PeriodOfThreeHours(p); }
    const std::array<double, 24>& Fractions() const { return ctx.model.HourFractions; }
    const std::array<double, 14>& Factors() const { return ctx.run.pass.VolHourClassFactors; }
    std::string VolHour() const { return p.Read(p.project(), "VolHour.txt"); }
    static std::array<double, 24> Hours(std::initializer_list<int> hours, double share) {
        std::array<double, 24> f{};
        for (const int h : hours) f[static_cast<std::size_t>(h)] = share;
        return f;
    }
    static std::string FileOf(double factor, std::array<double, 24> fractions) {
        HourFactors f;
        f.classFactors.fill(factor);
        f.hourFractions = fractions;
        return VolHourText(f);
    }

    ScratchProject p;
    Context& ctx = p.ctx;
};

TEST_F(HourFactorsTest, EqualRatesOverThreeHoursGiveThirdsAndFactor3TimesAThirdToTheFifth) {
    ComputeHourAveragingFactors(ctx);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    for (int h = 0; h < 24; ++h) EXPECT_NEAR(Fractions()[static_cast<std::size_t>(h)], h >= 7 && h <= 9 ? 1.0 / 3 : 0, 1e-15);
    for (const double f : Factors()) EXPECT_NEAR(f, 3 * std::pow(1.0 / 3, 5), 1e-15);
    // The first pass writes the file: line 1 the 14 factors, then hours 0..23.
    const std::string text = VolHour();
    EXPECT_EQ(text.substr(0, 47), " 1.23456790123457E-0002  1.23456790123457E-0002");
    EXPECT_EQ(text.find(" 3.33333333333333E-0001"), text.find("\r\n", 0) + 2 + 7 * 25);  // hour 7
    // A later pass writes no file.
    std::filesystem::remove(p.project() + "VolHour.txt");
    ctx.params.EquilibriumIter = 2;
    ctx.run.RemainingPasses = 1;
    ComputeHourAveragingFactors(ctx);
    EXPECT_FALSE(p.Exists(p.project(), "VolHour.txt"));
}

// The demand step's own reading of a rate file of the area class's set (2 here;
// set 1 keeps the fixture's equal rates), and the pass's vehicle trips of purpose 1:
// 100 direct, 50 reverse. Hours 7, 8, 9 hold 10/5, 12/5 and 8/10 percent (direct /
// reverse), hour 10 50/50 outside the period.
TEST_F(HourFactorsTest, APeriodOfSeveralHoursTakesTheRatesTheDemandStepRead) {
    std::string file;
    for (int h = 0; h < 24; ++h) {
        const char* purpose1 = h == 7 ? "10 5" : h == 8 ? "12 5" : h == 9 ? "8 10" : h == 10 ? "50 50" : "0 0";
        file += std::string(purpose1) + " 0 0 0 0 0 0 0 0 0 0 0 0 0 0\r\n";
    }
    struct Case {
        char full24;
        std::array<double, 24> fractions;
        double factor;              // of every class, exponent 4
        double autoDirect, autoReverse;  // the pair's vehicle factors of the mode split
    };
    std::array<double, 24> period{}, day;
    // Fraction of hour h: direct rate / 30 x 100 / 150 + reverse rate / 20 x 50 / 150.
    period[7] = 11.0 / 36;
    period[8] = 7.0 / 20;
    period[9] = 31.0 / 90;
    day.fill(1.0 / 24);
    const Case cases[] = {
        {'N', period, std::pow(11.0 / 36, 5) + std::pow(7.0 / 20, 5) + std::pow(31.0 / 90, 5), 0.30, 0.20},
        // A day: no hour rates; the given factors (1) and every hour alike, half the trips each way.
        {'Y', day, 1, 0.5, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("Full24 ") + c.full24);
        ScratchProject fresh;
        Context& x = fresh.ctx;
        PeriodOfThreeHours(fresh);
        x.params.Full24 = c.full24;
        x.params.Flip = 'N';  // the file's columns as written: direct, then reverse
        DemandState& d = *x.demand;
        d.AreaClass = 2;
        d.ModeHourRanges[1] = 0;
        d.TripOccupancy[1][1] = 1;
        x.model.PurposeModes[0][0] = true;
        fresh.Write(fresh.project(), "HRATES2.TXT", file);
        ASSERT_TRUE(ReadHourRates(x, 2)) << fresh.LastError();
        ASSERT_TRUE(CheckModeHours(x)) << fresh.LastError();
        VehicleFactors vehicles;
        ASSERT_TRUE(PeriodVehicleFactors(x, 1, 2, 1, 1, kNoExpressionOccupancy, vehicles));
        EXPECT_NEAR(vehicles.Direct[1], c.autoDirect, 1e-12);
        EXPECT_NEAR(vehicles.Reverse[1], c.autoReverse, 1e-12);

        SetHourAveragingFactors(x, false);
        ASSERT_FALSE(x.Stopped()) << fresh.LastError();
        for (std::size_t h = 0; h < 24; ++h) {
            EXPECT_NEAR(x.model.HourFractions[h], c.fractions[h], 1e-15) << h;
        }
        for (const double f : x.run.pass.VolHourClassFactors) EXPECT_NEAR(f, c.factor, 1e-15);
        HourFactors written;
        int bad = 0;
        ASSERT_TRUE(ParseVolHour(fresh.Read(fresh.project(), "VolHour.txt"), written, bad));
        for (std::size_t h = 0; h < 24; ++h) EXPECT_NEAR(written.hourFractions[h], c.fractions[h], 1e-14) << h;
    }
}

TEST_F(HourFactorsTest, FileWithOneNumberAppliesToEveryClassAndPositiveGivenFactorsOverride) {
    ctx.params.Full24 = 'Y';  // the file is read
    const auto hours = Hours({7, 8}, 0.5);
    std::string file = FileOf(0, hours);
    file.replace(0, file.find("\r\n"), "1.5");
    p.Write(p.project(), "VolHour.txt", file);
    ctx.params.GivenVolHour.fill(0);
    ctx.params.GivenVolHour[3] = 2.5;  // class 3 (Major)
    ctx.model.network.FunctionalClassPresent = true;
    ctx.model.network.LinkClassesRead[2] = true;  // the network has links of class 3
    ReadHourAveragingFactors(ctx, false);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    std::array<double, 14> expected;
    expected.fill(1.5);
    expected[2] = 2.5;
    EXPECT_EQ(Factors(), expected);
    EXPECT_EQ(Fractions(), hours);
    EXPECT_EQ(p.host.statusTexts.back(), "VOLHOUR.TXT found.");
    // The planner's file stays as written; the History says which factor was used in its place.
    EXPECT_EQ(VolHour(), file);
    EXPECT_NE(std::find(p.host.historyLines.begin(), p.host.historyLines.end(),
                        "Hour factor of class 3: GivenVolHour[3] 2.5 used in place of VolHour.txt's 1.5"),
              p.host.historyLines.end());
}

TEST_F(HourFactorsTest, WithoutTheFileTheGivenFactorsAndTheHoursOfThePeriod) {
    struct Case {
        const char* name;
        char full24;
        double start, end;
        std::array<double, 24> fractions;
    };
    std::array<double, 24> day;
    day.fill(1.0 / 24);
    const Case cases[] = {
        {"hours 7 to 9", 'N', 7, 9, Hours({7, 8, 9}, 1.0 / 3)},
        {"past midnight, 22 to 1", 'N', 22, 1, Hours({22, 23, 0, 1}, 0.25)},
        {"rounded 7.4 to 8.6", 'N', 7.4, 8.6, Hours({7, 8, 9}, 1.0 / 3)},
        {"Full24", 'Y', 7, 9, day},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.params.Full24 = c.full24;
        ctx.model.network.HighwayStartHour = c.start;
        ctx.model.network.HighwayEndHour = c.end;
        ctx.params.GivenVolHour.fill(0.8);
        ReadHourAveragingFactors(ctx, false);
        ASSERT_FALSE(ctx.Stopped()) << p.LastError();
        EXPECT_EQ(p.host.statusTexts.back(), "VOLHOUR.TXT not found.");
        for (const double f : Factors()) EXPECT_EQ(f, 0.8);
        for (std::size_t h = 0; h < 24; ++h) EXPECT_NEAR(Fractions()[h], c.fractions[h], 1e-15) << h;
        EXPECT_EQ(VolHour(), FileOf(0.8, Fractions()));
        // The next case is a run of its own, which finds no file.
        std::filesystem::remove(p.project() + "VolHour.txt");
        ReleaseHandOvers(ctx);
    }
}

TEST_F(HourFactorsTest, OneHourCarriesThePeriod) {
    struct Case {
        const char* name;
        bool intervals;
        double start, end;
        int hour;
    };
    const Case cases[] = {
        {"a period of one hour", false, 7, 7, 7},
        {"time intervals from 7.5, rounded", true, 7.5, 9, 8},
        {"time intervals from 23.6, the next day's hour", true, 23.6, 25, 0},
        {"start and end rounding to one hour", false, 7.2, 6.8, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ctx.run.DynamicRun = c.intervals;
        ctx.model.network.HighwayStartHour = c.start;
        ctx.model.network.HighwayEndHour = c.end;
        ctx.model.loadedDemand.UserTripTableRead = true;  // a user table: read, not computed
        ctx.params.AssumeVolHour = 'N';
        SetHourAveragingFactors(ctx, false);
        ASSERT_FALSE(ctx.Stopped()) << p.LastError();
        for (const double f : Factors()) EXPECT_EQ(f, 1);
        EXPECT_EQ(Fractions(), Hours({c.hour}, 1));
        EXPECT_EQ(VolHour(), FileOf(1, Hours({c.hour}, 1)));
    }
    // Later passes keep the fractions of the first.
    ctx.params.EquilibriumIter = 2;
    ctx.run.RemainingPasses = 0;
    ctx.model.network.HighwayStartHour = 12;
    ctx.model.network.HighwayEndHour = 12;
    SetSingleHourFactors(ctx);
    EXPECT_EQ(Fractions(), Hours({7}, 1));
}

TEST_F(HourFactorsTest, FailuresStopTheRunWithoutWritingTheFile) {
    struct Case {
        const char* name;
        std::function<void(Context&, ScratchProject&)> set;
        std::function<void(Context&)> call;
        std::string box;
        std::string detail;  // what the detail names
    };
    auto compute = [](Context& c) { ComputeHourAveragingFactors(c); };
    const Case cases[] = {
        {"no vehicle trips",
         [](Context& c, ScratchProject&) {
             c.model.loadedDemand.VehicleTripsDirect.fill(0);
             c.model.loadedDemand.VehicleTripsReverse.fill(0);
         },
         compute, "No vehicle trips in the system!",
         "hours 7 to 9 are weighed by the vehicle trips of the trip purposes (DoPurpose), and they made none"},
        {"a fraction above 1 raised to a high power",
         [](Context& c, ScratchProject&) {
             c.demand->HourRates[1][8][1] = -15;  // hour 7 then carries 10 / 5 of the direct trips
             c.params.VCExponent[4] = 300;  // 301 x ln(13 / 9) is above 80
         },
         compute, "Unable to compute hour averaging factor!", "VCExponent[4] = 300"},
        {"a given factor not positive", [](Context& c, ScratchProject&) { c.params.GivenVolHour[5] = 0; },
         [](Context& c) { ReadHourAveragingFactors(c, false); }, "Default HAF not positive!",
         "GivenVolHour[5] = 0 and "},
        {"movement data without VolHourU.txt",
         [](Context&, ScratchProject& p) { p.Write(p.project(), "VolHour.txt", FileOf(1, Hours({7}, 1))); },
         [](Context& c) { ReadHourAveragingFactors(c, true); }, "Cannot find VOLHOURU.TXT!",
         "VolHourU.txt: not found; the hours of the period weigh the intersections' turning movements"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchProject fresh;
        Context& x = fresh.ctx;
        PeriodOfThreeHours(fresh);
        c.set(x, fresh);
        const std::string before = fresh.Read(fresh.project(), "VolHour.txt");
        c.call(x);
        EXPECT_TRUE(x.Stopped());
        const std::string box = fresh.LastError();
        EXPECT_EQ(box.rfind(c.box + "\n\r", 0), 0u) << box;
        EXPECT_NE(box.find(c.detail), std::string::npos) << box;
        EXPECT_EQ(fresh.Read(fresh.project(), "VolHour.txt"), before);
    }
}

TEST_F(HourFactorsTest, ABadFileStopsTheRunNamingItsLine) {
    std::string file = FileOf(2, Hours({7}, 1));
    file.replace(file.find(" 1.00000000000000E+0000\r\n"), 23, "one");  // hour 7, line 9
    p.Write(p.project(), "VolHour.txt", file);
    ctx.params.Full24 = 'Y';
    ReadHourAveragingFactors(ctx, false);
    EXPECT_TRUE(ctx.Stopped());
    EXPECT_EQ(p.LastError(),
              "Problem reading hour factor file.\n\r" + p.project() + "VolHour.txt line 9 field 1: \"one\" is not a number");
    struct Case {
        const char* text;
        int line;
        const char* why;
    };
    const Case cases[] = {{"", 1, "missing"},
                          {"1 2 3\r\n", 1, "field 4: missing"},
                          {"1\r\n0\r\n0\r\n", 4, "missing"},
                          {"1e999\r\n", 1, "field 1: \"1e999\" is out of range"},
                          {"1\r\n0.5x\r\n", 2, "field 1: \"0.5x\" is not a number"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        HourFactors f;
        int line = 0;
        std::string why;
        FieldFindings findings;
        EXPECT_FALSE(ParseVolHour(c.text, f, line, why, findings));
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(why, c.why);
    }
}

// A "VolHour.txt" of the planner's that the run does not read is replaced by the
// run's factors, and named as the run first writes them, in the History and on
// the error output: for a time-interval run, a period of one hour, factors
// computed from the trips, or read from "VolHourU.txt". A file the run reads,
// none there, and one that holds the very text the run writes (its own of an
// earlier run) are not named; nor is the run's own file at its later writes.
TEST_F(HourFactorsTest, AFileTheRunDoesNotReadIsNamedAsTheRunReplacesIt) {
    // Class factor 2.0, hours 7, 8 and 9 of a count, a note below.
    std::string fractions;
    for (int h = 0; h < 24; ++h) fractions += std::string(h == 7 ? "0.5" : h == 8 ? "0.3" : h == 9 ? "0.2" : "0") + "\r\n";
    const std::string planners = "2.0\r\n" + fractions + "counted in May\r\n";
    const std::string notRead =
        ": the run's \"VolHour.txt\" replaces \"VolHour.txt\" of the project folder, which this run does not read (";
    struct Case {
        const char* name;
        std::string volHour;  // the planner's file; "" none; "=" the text the run writes
        bool intervals;
        double start, end;
        char full24;
        char get;            // GetVehicleTrips
        char assume;         // AssumeVolHour
        bool movementData;   // "VolHourU.txt" read, which the case writes
        std::string named;   // the line's beginning, up to the parenthesis; "" none
    };
    const Case cases[] = {
        {"time intervals", planners, true, 7, 9, 'N', 'Y', 'N', false, "DoDynamics = Y" + notRead +
                                                                          "a time-interval run's hour factors are 1"},
        {"a period of one hour", planners, false, 7, 7, 'N', 'Y', 'N', false,
         "A period of one hour" + notRead + "its hour factors are 1; hours 7 to 7 (1 hour)"},
        {"a period rounding to one hour", planners, false, 7.2, 6.8, 'N', 'Y', 'N', false,
         "A period of one hour" + notRead + "its hour factors are 1; hours 7 to 7 (1 hour)"},
        {"computed, no vehicle trips added", planners, false, 7, 9, 'N', 'N', 'N', false,
         "GetVehicleTrips = N" + notRead + "the hour factors computed from the trips and their hour rates"},
        {"computed, AssumeVolHour Y", planners, false, 7, 9, 'N', 'Y', 'Y', false,
         "AssumeVolHour = Y" + notRead + "the hour factors computed from the trips and their hour rates"},
        {"VolHourU.txt read for the movements", planners, false, 7, 9, 'Y', 'Y', 'N', true,
         "\"VolHourU.txt\" read" + notRead + "the hour factors of \"VolHourU.txt\", for the intersections' turning "
                                              "movements"},
        {"the file read", planners, false, 7, 9, 'Y', 'Y', 'N', false, ""},
        {"no file", "", true, 7, 9, 'N', 'Y', 'N', false, ""},
        {"the very text the run writes", "=", true, 7, 9, 'N', 'Y', 'N', false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchProject q;
        Context& x = q.ctx;
        PeriodOfThreeHours(q);
        // The first of two passes, with a user trip table (read where asked for).
        x.params.EquilibriumIter = 1;
        x.run.RemainingPasses = 1;
        x.params.Full24 = c.full24;
        x.params.GetVehicleTrips = c.get;
        x.params.AssumeVolHour = c.assume;
        x.model.loadedDemand.UserTripTableRead = c.get == 'Y';
        x.run.DynamicRun = c.intervals;
        x.model.network.HighwayStartHour = c.start;
        x.model.network.HighwayEndHour = c.end;
        if (c.movementData) q.Write(q.project(), "VolHourU.txt", "1\r\n" + fractions);
        const std::string own = FileOf(1, Hours({7}, 1));
        if (!c.volHour.empty()) q.Write(q.project(), "VolHour.txt", c.volHour == "=" ? own : c.volHour);
        const std::string before = q.Read(q.project(), "VolHour.txt");
        SetHourAveragingFactors(x, c.movementData);
        ASSERT_FALSE(x.Stopped()) << q.LastError();
        // The later pass writes the run's own file again: nothing more is said.
        x.run.RemainingPasses = 0;
        SetHourAveragingFactors(x, c.movementData);
        ASSERT_FALSE(x.Stopped()) << q.LastError();
        std::vector<std::string> warned;
        for (const std::string& line : q.host.readingWarnings) {
            if (line.find("\"VolHour.txt\" replaces") != std::string::npos) warned.push_back(line);
        }
        if (c.named.empty()) {
            EXPECT_TRUE(warned.empty()) << warned.front();
        } else {
            ASSERT_EQ(warned.size(), 1u) << testing::PrintToString(warned);
            EXPECT_EQ(warned[0].rfind(c.named, 0), 0u) << warned[0];
            EXPECT_EQ(warned[0].back(), ')') << warned[0];
            const auto& lines = q.host.historyLines;
            EXPECT_EQ(std::count(lines.begin(), lines.end(), warned[0]), 1) << warned[0];
        }
        // A file read stays as written; any other is the run's factors.
        const std::string after = q.Read(q.project(), "VolHour.txt");
        if (c.volHour == planners && c.named.empty()) {
            EXPECT_EQ(after, before);
        } else {
            HourFactors written;
            int bad = 0;
            EXPECT_TRUE(ParseVolHour(after, written, bad)) << bad;
            EXPECT_EQ(after, VolHourText(written));
        }
    }
}

// An hour line holds its fraction first; what follows it on the line (the hour,
// say) is not read, and not named. The 25 lines are the table's rows in order:
// a line of blanks and TABs alone reads 0 (for every class, or for its hour),
// named; an empty line put in before an hour is that hour, and the line it
// pushes past the 25th is named with it, not read.
TEST(HourFactorLines, AnHourLineIsReadForItsFirstNumberAndEveryLineIsARowInItsPlace) {
    const auto file = [](const std::function<std::string(int)>& hourLine, const std::string& before7 = "",
                         const std::string& classLine = "1") {
        std::string text = classLine + "\r\n";
        for (int h = 0; h < 24; ++h) text += (h == 7 ? before7 : "") + hourLine(h) + "\r\n";
        return text;
    };
    const auto fraction = [](int h) { return h == 7 ? std::string("0.5") : h == 8 ? std::string("0.5") : std::string("0"); };
    struct Case {
        const char* name;
        std::string text;
        double classFactor, hour7, hour9;
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"the hour after a TAB", file([&](int h) { return fraction(h) + "\t" + std::to_string(h); }), 1, 0.5, 0, {}},
        {"hour 7 of TABs alone", file([&](int h) { return h == 7 ? std::string("\t\t") : fraction(h); }), 1, 0, 0,
         {"V.txt line 9: a row of empty cells (a line of TABs) read as 0"}},
        {"an empty line put in before hour 7", file(fraction, "\r\n"), 1, 0, 0.5,
         {"V.txt line 9: a row of empty cells (an empty line) read as 0; line 26, after the table's 25 rows, holds "
          "values and was not read as a row"}},
        {"an empty class line", file(fraction, "", ""), 0, 0.5, 0,
         {"V.txt line 1: a row of empty cells (an empty line) read as 0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HourFactors f;
        int line = 0;
        std::string why;
        FieldFindings findings;
        ASSERT_TRUE(ParseVolHour(c.text, f, line, why, findings)) << line << " " << why;
        EXPECT_EQ(f.classFactors[0], c.classFactor);
        EXPECT_EQ(f.classFactors[13], c.classFactor);
        EXPECT_EQ(f.hourFractions[7], c.hour7);
        EXPECT_EQ(f.hourFractions[8], 0.5);
        EXPECT_EQ(f.hourFractions[9], c.hour9);
        EXPECT_EQ(findings.Lines("V.txt"), c.named);
    }
}

// A cell left empty between two TABs reads 0 in its place and is named; one
// factor with nothing but blanks, TABs and empty cells after it stands for all
// 14 classes, as one alone does.
TEST_F(HourFactorsTest, AnEmptyCellReadsZeroInItsPlace) {
    struct Case {
        std::string first;  // line 1
        double second;      // the second class's factor read
        double last;        // the 14th's
        std::vector<std::string> named;
    };
    const Case cases[] = {
        {"2\t\t3 3 3 3 3 3 3 3 3 3 3 4", 0, 4,
         {"VolHour.txt line 1 field 2: a field without a number was read as 0: 2<TAB><TAB>3 3 3 3 3 3 3 3 3 3 3 4"}},
        {"2\t3 3 3 3 3 3 3 3 3 3 3 3 4", 3, 4, {}},
        {"2\t\t\t", 2, 2, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        ScratchProject q;
        std::string text = c.first + "\r\n";
        for (int h = 0; h < 24; ++h) text += h == 7 ? "1\r\n" : "0\r\n";
        q.Write(q.project(), "VolHour.txt", text);
        q.ctx.run.ProjectFolder = q.project();
        q.ctx.params.Full24 = 'Y';
        q.ctx.model.network.HighwayStartHour = 7;
        q.ctx.model.network.HighwayEndHour = 9;
        ReadHourAveragingFactors(q.ctx, false);
        ASSERT_FALSE(q.ctx.Stopped()) << q.LastError();
        EXPECT_EQ(q.ctx.run.pass.VolHourClassFactors[1], c.second);
        EXPECT_EQ(q.ctx.run.pass.VolHourClassFactors[13], c.last);
        EXPECT_EQ(q.host.readingWarnings, c.named);
    }
}

// A run of two passes: the first pass sets the factors twice (its loaded and its
// free-flow networks), the later pass sets its own and its averaging takes
// those of the run. A file of the project the run read stays byte for byte as
// the planner wrote it; where the run read none it writes "VolHour.txt" of the
// factors it used. Every call after the first takes the factors it took when it
// read them back from that file as the run wrote it (the long form): the same
// call in a project whose "VolHour.txt" holds that text gives the same factors.
TEST(HourFactorsOfARun, AFileReadStaysAsWrittenAndThePassesUseTheFactorsOfTheRun) {
    // Hour 9's share has more digits than the long form keeps: read back, it is 0.3.
    std::string fractions;
    for (std::size_t h = 0; h < 24; ++h) {
        fractions += std::string(h == 7 ? "0.2" : h == 8 ? "0.5" : h == 9 ? "0.30000000000000004" : "0") + "\r\n";
    }
    const std::string fourteen = "1.5 0.9 1.25 1 1 1 1 1 1 1 1 1 1 1";
    std::array<double, 15> overrides{};  // class 3 and, as by default, classes 8-14
    overrides[3] = 2.5;
    for (std::size_t c = 8; c <= 14; ++c) overrides[c] = 1;
    std::array<double, 15> none{};
    std::array<double, 15> given{};
    given.fill(0.8);
    struct Case {
        const char* name;
        std::string volHour, volHourU;  // the planner's files ("" none)
        std::array<double, 15> given;    // GivenVolHour
        bool movementData, intervals;
        double start, end;
        char full24;
        bool userTable;  // a user trip table read, AssumeVolHour 'N': the factors are read, not computed
        bool read;       // the run reads the planner's "VolHour.txt"
        std::vector<std::string> history;  // lines the History must have
    };
    std::array<double, 15> whole = overrides;  // class 3 a whole number
    whole[3] = 2;
    const Case cases[] = {
        {"VolHour.txt read, given factors in place of its own", fourteen + "\r\n" + fractions, "", overrides, false,
         false, 7, 9, 'Y', false, true,
         {"Hour factor of class 3: GivenVolHour[3] 2.5 used in place of VolHour.txt's 1.25"}},
        // One factor for all 14: the given factors of classes 8-14 differ from it,
        // but no link has those classes.
        {"VolHour.txt of one factor read, a whole given factor in place of it", "1.5\r\n" + fractions, "", whole,
         false, false, 7, 9, 'Y', false, true,
         {"Hour factor of class 3: GivenVolHour[3] 2 used in place of VolHour.txt's 1.5"}},
        {"VolHour.txt of one short number read, nothing in its place", "1.5\r\n" + fractions, "", none, false, false, 7,
         9, 'Y', false, true, {"VolHour.txt read and left as written"}},
        {"VolHour.txt with words after its numbers, a user trip table", fourteen + " the planner's note\r\n" + fractions,
         "", none, false, false, 7, 9, 'N', true, true, {"VolHour.txt read and left as written"}},
        {"VolHourU.txt read for the movements", "", "1.5\r\n" + fractions, overrides, true, false, 7, 9, 'Y', false,
         false, {}},
        {"no file: the given factors", "", "", given, false, false, 7, 9, 'Y', false, false, {}},
        {"computed from the trips over a VolHour.txt not read", "2\r\n" + fractions, "", given, false, false, 7, 9, 'N',
         false, false, {}},
        {"a period of one hour over a VolHour.txt not read", "2\r\n" + fractions, "", given, false, false, 7, 7, 'N',
         true, false, {}},
        {"time intervals over a VolHour.txt not read", "2\r\n" + fractions, "", given, false, true, 7, 9, 'N', true,
         false, {}},
    };
    // The project of the case at a pass; `passesLeft` 1 is the first of two.
    const auto set = [](ScratchProject& p, const Case& c, int passesLeft) {
        Context& ctx = p.ctx;
        PeriodOfThreeHours(p);
        ctx.params.EquilibriumIter = 1;
        ctx.run.RemainingPasses = passesLeft;
        ctx.params.Full24 = c.full24;
        ctx.params.GivenVolHour = c.given;
        ctx.params.AssumeVolHour = 'N';
        ctx.model.loadedDemand.UserTripTableRead = c.userTable;
        ctx.run.DynamicRun = c.intervals;
        ctx.model.network.HighwayStartHour = c.start;
        ctx.model.network.HighwayEndHour = c.end;
        // Links of classes 1, 3 and 4 only.
        NetworkState& net = ctx.model.network;
        net.FunctionalClassPresent = true;
        net.LinkClassesRead = {true, false, true, true};
    };
    const auto factorsOf = [](const Context& ctx) {
        HourFactors f;
        f.classFactors = ctx.run.pass.VolHourClassFactors;
        f.hourFractions = ctx.model.HourFractions;
        return f;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchProject p;
        Context& ctx = p.ctx;
        set(p, c, 1);
        if (!c.volHour.empty()) p.Write(p.project(), "VolHour.txt", c.volHour);
        if (!c.volHourU.empty()) p.Write(p.project(), "VolHourU.txt", c.volHourU);
        SetHourAveragingFactors(ctx, c.movementData);
        ASSERT_FALSE(ctx.Stopped()) << p.LastError();
        const HourFactors first = factorsOf(ctx);
        const std::string written = VolHourText(first);
        // The first pass's second network, the later pass, and its averaging: as
        // the same call where "VolHour.txt" holds what the run wrote.
        for (const int left : {1, 0}) {
            ScratchProject q;
            set(q, c, left);
            q.Write(q.project(), "VolHour.txt", written);
            if (!c.volHourU.empty()) q.Write(q.project(), "VolHourU.txt", c.volHourU);
            q.ctx.model.HourFractions = first.hourFractions;  // what the first pass left
            ctx.run.RemainingPasses = left;
            for (Context* x : {&ctx, &q.ctx}) {
                SetHourAveragingFactors(*x, c.movementData);
                EXPECT_FALSE(x->Stopped());
            }
            EXPECT_EQ(factorsOf(ctx).classFactors, factorsOf(q.ctx).classFactors) << left;
            EXPECT_EQ(factorsOf(ctx).hourFractions, factorsOf(q.ctx).hourFractions) << left;
            if (left == 1) continue;
            for (Context* x : {&ctx, &q.ctx}) {
                ReadAveragingVolHour(*x);
                EXPECT_FALSE(x->Stopped());
            }
            EXPECT_EQ(factorsOf(ctx).classFactors, factorsOf(q.ctx).classFactors);
            EXPECT_EQ(factorsOf(ctx).hourFractions, factorsOf(q.ctx).hourFractions);
        }
        // The project's files after the run.
        if (c.read) {
            EXPECT_EQ(p.Read(p.project(), "VolHour.txt"), c.volHour);
        } else {
            EXPECT_EQ(p.Read(p.project(), "VolHour.txt"), written);
        }
        if (!c.volHourU.empty()) {
            EXPECT_EQ(p.Read(p.project(), "VolHourU.txt"), c.volHourU);
        }
        const auto& lines = p.host.historyLines;
        for (const std::string& line : c.history) {
            EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        }
        // The given factors used in place of the file's: those named, no other.
        const auto inPlace = [](const std::vector<std::string>& of) {
            std::vector<std::string> named;
            for (const std::string& line : of) {
                if (line.find("used in place of VolHour.txt's") != std::string::npos) named.push_back(line);
            }
            return named;
        };
        EXPECT_EQ(inPlace(lines), inPlace(c.history));
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "VolHour.txt read and left as written"), c.read ? 1 : 0);
    }
}

// A hook library's turn between the passes may have rewritten "VolHour.txt", the
// run's own or the planner's it read: the later pass's averaging reads it again.
// The planner's file as the run read it is not the run's factors (no given factor
// in it): where the hook left it so, those kept stand.
TEST(HourFactorsOfARun, AfterAHookTurnTheRunsOwnFileIsReadAgain) {
    struct Case {
        const char* name;
        bool planners;  // a planner's "VolHour.txt" of factor 1.5, read with given factors 2
        bool rewritten;  // the hook writes the file of factor 3
        double averaged;
    };
    const Case cases[] = {{"the run's own file", false, true, 3},
                          {"the planner's file rewritten by the hook", true, true, 3},
                          {"the planner's file as the run read it", true, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchProject p;
        Context& ctx = p.ctx;
        PeriodOfThreeHours(p);
        ctx.params.EquilibriumIter = 1;
        ctx.run.RemainingPasses = 1;
        ctx.params.Full24 = 'Y';
        ctx.params.GivenVolHour.fill(2);
        HourFactors file;
        file.classFactors.fill(1.5);
        file.hourFractions[7] = 1;
        if (c.planners) p.Write(p.project(), "VolHour.txt", VolHourText(file));
        ReadHourAveragingFactors(ctx, false);
        ASSERT_FALSE(ctx.Stopped()) << p.LastError();
        file.classFactors.fill(3);  // what the hook writes
        if (c.rewritten) p.Write(p.project(), "VolHour.txt", VolHourText(file));
        ++ctx.run.LibraryHookTurns;
        ctx.run.RemainingPasses = 0;
        ReadAveragingVolHour(ctx);
        ASSERT_FALSE(ctx.Stopped()) << p.LastError();
        for (const double f : ctx.run.pass.VolHourClassFactors) EXPECT_EQ(f, c.averaged);
    }
}

}  // namespace
}  // namespace kez
