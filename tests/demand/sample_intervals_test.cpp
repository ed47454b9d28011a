// A whole run of the Town in four 15-minute intervals (examples/intervals): the
// demand step writes its tables and reports under each interval's number, and
// every interval carries the trips of its own rates, interpolated from the
// Town's hour rates (interval 1, 6:45 to 7:00, warms the network up before
// hour 7), and transit's captive riders leave the auto trips of every interval.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "demand/generation/interval_rates.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

struct IntervalsRun : fixture::IntervalsProjectRun {
    IntervalsRun() : IntervalsProjectRun(1) { RunProject(ctx); }

    // The files of the project folder and its reports and temporary folders whose
    // names start with one of `stems` followed by a digit or the extension's dot.
    std::set<std::string> FilesOf(const std::vector<std::string>& stems) const {
        std::set<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            for (const std::string& stem : stems) {
                if (name.rfind(stem, 0) != 0 || name.size() <= stem.size()) continue;
                const char next = name[stem.size()];
                if (next == '.' || (next >= '0' && next <= '9')) names.insert(name);
            }
        }
        return names;
    }

    // The vehicle trips of purpose p (1..8) leaving their productions in
    // "LengthDs" + n + ".txt" (its labelled line "Direct").
    double DirectTrips(int n, int p) const {
        std::istringstream in(Report("LengthDs" + std::to_string(n) + ".txt"));
        for (std::string text; std::getline(in, text);) {
            if (text.rfind("Direct ", 0) != 0) continue;
            std::istringstream fields(text.substr(7));
            std::vector<double> values;
            for (double x; fields >> x;) values.push_back(x);
            return values.size() >= static_cast<std::size_t>(p) ? values[static_cast<std::size_t>(p - 1)] : -1;
        }
        return -1;
    }
};

TEST(SampleIntervals, TheDemandFilesOfEveryIntervalAndTheReportPeriodsTotals) {
    IntervalsRun run;
    ASSERT_FALSE(run.ctx.Stopped()) << (run.host.messageBoxes.empty() ? "" : run.host.messageBoxes.back().text);
    // The trip tables of the extra modes (walks and shared rides), their trip
    // ends, the vehicle trip ends, the length distributions and the district
    // table of every interval; the vehicle and mode trip ends and district table
    // of the report intervals 2..4 summed; no transit table (`TranTrip` 'N').
    const std::set<std::string> expected = {
        "District.txt",     "VehTrips.txt",     "WalkTrip.txt",     "Shared rideTrip.txt",
        "District1.txt",    "District2.txt",    "District3.txt",    "District4.txt",
        "FourthMdTrp1.bin", "FourthMdTrp2.bin", "FourthMdTrp3.bin", "FourthMdTrp4.bin",
        "LengthDs1.txt",    "LengthDs2.txt",    "LengthDs3.txt",    "LengthDs4.txt",
        "Shared rideTrip1.txt", "Shared rideTrip2.txt", "Shared rideTrip3.txt", "Shared rideTrip4.txt",
        "TrdMdTrp1.bin",    "TrdMdTrp2.bin",    "TrdMdTrp3.bin",    "TrdMdTrp4.bin",
        "VehTrips1.txt",    "VehTrips2.txt",    "VehTrips3.txt",    "VehTrips4.txt",
        "WalkTrip1.txt",    "WalkTrip2.txt",    "WalkTrip3.txt",    "WalkTrip4.txt",
    };
    EXPECT_EQ(run.FilesOf({"District", "DistTran", "FourthMdTrp", "LengthDs", "Shared rideTrip", "TrdMdTrp",
                           "TranTrip", "VehTrips", "WalkTrip", "AutoTrip"}),
              expected);
}

TEST(SampleIntervals, EveryIntervalCarriesTheTripsOfItsInterpolatedRates) {
    IntervalsRun run;
    ASSERT_FALSE(run.ctx.Stopped());
    // Home-based non-work trips (no transit): the same daily trips in every
    // interval, times the interval's rate interpolated from the Town's hour rates
    // ("HRATES4.TXT", the area class's set).
    HourRateTable hours{};
    std::istringstream in(run.Read("HRATES4.TXT"));
    std::string line;
    for (std::size_t h = 0; h < 24 && std::getline(in, line); ++h) {
        std::istringstream numbers(line);
        for (std::size_t p = 1; p <= 8; ++p) numbers >> hours[h][p] >> hours[24 + h][p];
    }
    IntervalRateTable rates{};
    ASSERT_TRUE(InterpolateIntervalRates(hours, IntervalClock{15, 4, 7, 0, 2}, rates));
    std::vector<double> trips;
    for (int n = 1; n <= 4; ++n) trips.push_back(run.DirectTrips(n, 2));
    ASSERT_GT(trips[0], 0);  // the warm-up interval has trips of its own
    for (std::size_t k = 1; k < 4; ++k) {
        EXPECT_GT(trips[k], trips[k - 1]) << k + 1;  // rising towards the middle of hour 7
        EXPECT_NEAR(trips[k] / trips[0], rates[k][2] / rates[0][2], 1e-3) << k + 1;
    }
}

// Captive riders of transit take their share of a purpose's trips in every
// interval, not only in the transit interval (interval 1) whose transit table is
// written: with a captivity of 0.2 on the Town's transit centroids (the default
// captivity of "Transit.dta"), the one pass's interval 2 carries 308.112 auto trips
// among the cells Z1-Z12 (346.726 when only the transit interval had them).
TEST(SampleIntervals, CaptiveRidersLeaveTheAutoTripsOfEveryInterval) {
    fixture::IntervalsProjectRun run(1);
    run.ctx.params.EquilibriumIter = 0;
    run.ctx.params.Intermediate = 'Y';  // keeps the intervals' "AutoTrip" tables
    ASSERT_EQ(run.ctx.params.TransitInterval, 1);
    std::string transit = run.Read("Transit.dta");
    const std::string captivity = "Captivity                               0 units";
    const std::size_t at = transit.find(captivity);
    ASSERT_NE(at, std::string::npos);
    transit.replace(at, captivity.size(), "Captivity                               20 units");
    std::ofstream(run.folder + "Transit.dta", std::ios::binary) << transit;
    RunProject(run.ctx);
    ASSERT_FALSE(run.ctx.Stopped()) << (run.host.messageBoxes.empty() ? "" : run.host.messageBoxes.back().text);
    // One 240-byte record of 60 reals a zone (28 zones).
    const std::string table = run.Work("AutoTrip2.tmp");
    ASSERT_EQ(table.size(), 28u * 240u);
    double trips = 0;
    for (std::size_t i = 0; i < 12; ++i) {
        for (std::size_t j = 0; j < 12; ++j) {
            float v;
            std::memcpy(&v, table.data() + (i * 60 + j) * sizeof v, sizeof v);
            trips += v;
        }
    }
    EXPECT_NEAR(trips, 308.112, 1e-3);
}

}  // namespace
}  // namespace kez
