// A period of several hours in a whole run of the Town: the network's end hour
// moved from 7 to 9, the model's own trips. With Full24 'N' the hour-averaging
// factors come from the hour rates of the study area's rate file ("HRATES4.TXT")
// and the pass's vehicle trips by purpose, worked out here from the file by the
// rule of the factors; with Full24 'Y' they are read, from "VolHourU.txt" as the
// Town has a metered ramp, the positive given factors over the file's. Both runs
// end "Done".
#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "assign/averaging/hour_factors.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

// Rows 0..23 of an hour-rate file: per purpose 1..8 the direct and the reverse percent.
std::vector<std::array<double, 16>> RateRows(const std::string& text) {
    std::vector<std::array<double, 16>> rows;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line) && rows.size() < 24) {
        std::istringstream numbers(line);
        std::array<double, 16> row{};
        for (double& x : row) numbers >> x;
        rows.push_back(row);
    }
    return rows;
}

TEST(PeriodHoursRun, AThreeHourPeriodTakesItsFactorsFromTheRateFile) {
    for (const char full24 : {'N', 'Y'}) {
        SCOPED_TRACE(std::string("Full24 ") + full24);
        fixture::SampleProjectRun run(2);
        run.ctx.params.Full24 = full24;
        run.ctx.params.AssumeVolHour = 'Y';
        std::string network = run.Read("Town.dta");
        const std::string endHour = "End hour                                7 0";
        ASSERT_NE(network.find(endHour), std::string::npos);
        network.replace(network.find(endHour), endHour.size(), "End hour                                9 0");
        fixture::WriteFile(run.folder + "Town.dta", network);
        if (full24 == 'Y') {
            std::string user = "0.5\r\n";
            for (int h = 0; h < 24; ++h) user += (h == 7 ? "0.2" : h == 8 ? "0.5" : h == 9 ? "0.3" : "0") + std::string("\r\n");
            fixture::WriteFile(run.folder + "VolHourU.txt", user);
        }
        RunWithCascades(run.ctx);
        ASSERT_FALSE(run.host.historyLines.empty());
        ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done")
            << (run.host.messageBoxes.empty() ? std::string() : run.host.messageBoxes.back().text);

        std::array<double, 24> fractions{};
        std::array<double, 14> factors{};
        if (full24 == 'N') {
            // Fraction of hour h: the sum over purposes q of direct rate(h, q) / (its sum
            // over hours 7..9) x the direct trips of q / all trips, and the same reverse.
            const auto rows = RateRows(run.Read("HRATES4.TXT"));
            ASSERT_EQ(rows.size(), 24u);
            const auto& demand = run.ctx.model.loadedDemand;
            double total = 0;
            for (std::size_t q = 0; q < 8; ++q) total += demand.VehicleTripsDirect[q] + demand.VehicleTripsReverse[q];
            ASSERT_GT(total, 0);
            for (std::size_t q = 0; q < 8; ++q) {
                for (std::size_t way = 0; way < 2; ++way) {
                    const double trips = way == 0 ? demand.VehicleTripsDirect[q] : demand.VehicleTripsReverse[q];
                    double sum = 0;
                    for (std::size_t h = 7; h <= 9; ++h) sum += rows[h][2 * q + way];
                    if (sum <= 0) continue;
                    for (std::size_t h = 7; h <= 9; ++h) fractions[h] += rows[h][2 * q + way] / sum * trips / total;
                }
            }
            for (std::size_t c = 0; c < 14; ++c) {
                for (std::size_t h = 7; h <= 9; ++h) {
                    factors[c] += std::pow(fractions[h], run.ctx.params.VCExponent[c + 1] + 1);
                }
            }
        } else {
            fractions[7] = 0.2;
            fractions[8] = 0.5;
            fractions[9] = 0.3;
            for (std::size_t c = 0; c < 14; ++c) factors[c] = run.ctx.params.GivenVolHour[c + 1];
        }
        HourFactors written;
        int bad = 0;
        ASSERT_TRUE(ParseVolHour(run.Read("VolHour.txt"), written, bad)) << bad;
        for (std::size_t h = 0; h < 24; ++h) EXPECT_NEAR(written.hourFractions[h], fractions[h], 1e-13) << h;
        for (std::size_t c = 0; c < 14; ++c) EXPECT_NEAR(written.classFactors[c], factors[c], 1e-13) << c;
        double sum = 0;
        for (const double f : written.hourFractions) sum += f;
        EXPECT_NEAR(sum, 1, 1e-13);
    }
}

// The reports folder's files by name, but the History and the path workers'
// pieces ("HighDis" and "Distance" with the worker's number), which hold the
// origins each worker took as they came.
std::map<std::string, std::string> Reports(const fixture::SampleProjectRun& run) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(run.reports)) {
        const std::string name = entry.path().filename().string();
        const bool piece = (name.rfind("HighDis", 0) == 0 && name.size() > 7 && std::isdigit(name[7]) != 0) ||
                           (name.rfind("Distance", 0) == 0 && name.size() > 8 && std::isdigit(name[8]) != 0);
        if (entry.is_regular_file() && name != "History.txt" && !piece) {
            files[name] = fixture::ReadFile(entry.path().string());
        }
    }
    return files;
}

// Given factors over those of "VolHourU.txt" (hours 7 to 9, Full24 'Y'): the run
// ends with the outputs of the run whose "VolHourU.txt" holds the factors it used,
// as its "VolHour.txt" gives them, and no given factor, whether the later passes
// average or not; the planner's file stays as written.
TEST(PeriodHoursRun, GivenFactorsGiveTheOutputsOfAFileThatHoldsThem) {
    std::string user = "1.5\r\n";
    for (int h = 0; h < 24; ++h) user += (h == 7 ? "0.2" : h == 8 ? "0.5" : h == 9 ? "0.3" : "0") + std::string("\r\n");
    for (const int passes : {0, 1}) {
        SCOPED_TRACE("EquilibriumIter " + std::to_string(passes));
        std::string used;
        std::map<std::string, std::string> outputs;
        for (const bool given : {true, false}) {
            fixture::SampleProjectRun run(2);
            run.ctx.params.Full24 = 'Y';
            run.ctx.params.EquilibriumIter = passes;
            if (given) {
                run.ctx.params.GivenVolHour.fill(1);
                run.ctx.params.GivenVolHour[3] = 2.5;
            } else {
                run.ctx.params.GivenVolHour.fill(0);
            }
            std::string network = run.Read("Town.dta");
            const std::string endHour = "End hour                                7 0";
            ASSERT_NE(network.find(endHour), std::string::npos);
            network.replace(network.find(endHour), endHour.size(), "End hour                                9 0");
            fixture::WriteFile(run.folder + "Town.dta", network);
            const std::string file = given ? user : used;
            fixture::WriteFile(run.folder + "VolHourU.txt", file);
            RunWithCascades(run.ctx);
            ASSERT_FALSE(run.host.historyLines.empty());
            ASSERT_EQ(run.host.historyLines.back().substr(0, 4), "Done")
                << (run.host.messageBoxes.empty() ? std::string() : run.host.messageBoxes.back().text);
            EXPECT_EQ(run.Read("VolHourU.txt"), file);
            if (given) {
                used = run.Read("VolHour.txt");
                outputs = Reports(run);
                ASSERT_FALSE(outputs.empty());
            } else {
                EXPECT_EQ(run.Read("VolHour.txt"), used);
                const std::map<std::string, std::string> same = Reports(run);
                EXPECT_EQ(same.size(), outputs.size());
                for (const auto& [name, text] : same) {
                    EXPECT_TRUE(outputs.count(name) != 0 && outputs.at(name) == text) << name;
                }
            }
        }
    }
}

}  // namespace
}  // namespace kez
