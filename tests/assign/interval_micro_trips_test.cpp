// Micro trips in a time-interval run of the Town (examples/intervals, one pass):
// a truck given in "AddMTrips.txt" departs in the interval of its minute and is
// loaded once. Its volume on each link of the class network "ClassVolsT" + n +
// ".DTA" is the run's without it plus 1, in the interval in which the truck
// drives the link: nothing before its departure interval, and over the intervals
// each link carries it once. The trucks' own table ("AddVTrips.txt" with
// `IntervalAddVTrips` 'S': the whole table in every interval) is the same in both
// runs and cancels out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/network/network_written.h"
#include "platform/recording_host.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

// Values 1..v of every link of a written network, by link.
using LinkValues = std::map<int, std::vector<double>>;

struct MicroTripRun : fixture::IntervalsProjectRun {
    // `truck`: one line of "AddMTrips.txt", or empty for a run without micro trips.
    explicit MicroTripRun(const std::string& truck) : IntervalsProjectRun(1) {
        ctx.params.EquilibriumIter = 0;
        ctx.params.AddMTrips = truck.empty() ? 'N' : 'Y';
        if (!truck.empty()) std::ofstream(folder + "AddMTrips.txt", std::ios::binary) << truck << "\r\n";
        RunProject(ctx);
    }
    LinkValues ClassNetwork(int interval) {
        LinkValues links;
        TextReader file;
        if (!file.Open(reports + "ClassVolsT" + std::to_string(interval) + ".DTA")) return links;
        ReadWrittenNetwork(ctx, file, 100000, [&](const WrittenLink& l) {
            links[l.n] = std::vector<double>(l.values + 1, l.values + l.valueCount + 1);
            return true;
        });
        return links;
    }
};

TEST(IntervalMicroTrips, ATruckIsLoadedOnceFromTheIntervalOfItsMinute) {
    constexpr int kIntervals = 4;
    MicroTripRun without("");
    ASSERT_FALSE(without.ctx.Stopped());
    std::vector<LinkValues> base(kIntervals + 1);
    for (int n = 1; n <= kIntervals; ++n) {
        base[static_cast<std::size_t>(n)] = without.ClassNetwork(n);
        ASSERT_FALSE(base[static_cast<std::size_t>(n)].empty()) << n;
    }
    // The trucks' table is loaded whole in every interval, the warm-up included:
    // Highway D carries Gate D's row of it (6 + 9 trucks) in each.
    for (int n = 1; n <= kIntervals; ++n) {
        std::istringstream report(fixture::ReadFile(without.reports + "ClassVolsT" + std::to_string(n) + ".txt"));
        std::string line;
        while (std::getline(report, line) && line.rfind("Highway D ", 0) != 0) {
        }
        std::istringstream volumes(line.substr(std::min<std::size_t>(line.size(), 10)));
        double ab = -1, ba = -1;
        volumes >> ab >> ba;
        EXPECT_EQ(ab, 15.0) << "interval " << n << ": " << line;
        EXPECT_EQ(ba, 0.0) << "interval " << n;
    }
    // The clock starts at 07:00 with interval 2 (intervals of 15 minutes): 06:40
    // is in the warm-up interval 1, 07:05 in interval 2, 07:20 in interval 3.
    struct Case {
        int minute, interval;
    };
    for (const Case c : {Case{400, 1}, Case{425, 2}, Case{440, 3}}) {
        SCOPED_TRACE("minute " + std::to_string(c.minute));
        // A truck from zone 1 to zone 12.
        MicroTripRun with("0.05 40.05 0.35 40.25 " + std::to_string(c.minute) + " T");
        ASSERT_FALSE(with.ctx.Stopped()) << (with.host.messageBoxes.empty() ? "" : with.host.messageBoxes.back().text);
        // [link][value]: the truck's volume summed over the intervals.
        std::map<std::pair<int, std::size_t>, double> once;
        int firstLinks = 0;  // links it drives in its departure interval
        for (int n = 1; n <= kIntervals; ++n) {
            const LinkValues links = with.ClassNetwork(n);
            const LinkValues& other = base[static_cast<std::size_t>(n)];
            ASSERT_EQ(links.size(), other.size()) << n;
            for (const auto& [link, values] : links) {
                const std::vector<double>& was = other.at(link);
                ASSERT_EQ(values.size(), was.size()) << link;
                for (std::size_t k = 0; k < values.size(); ++k) {
                    const double added = values[k] - was[k];
                    if (std::abs(added) < 1e-6) continue;
                    EXPECT_GE(n, c.interval) << "link " << link << " value " << k + 1 << " interval " << n;
                    if (n == c.interval) ++firstLinks;
                    once[{link, k}] += added;
                }
            }
        }
        EXPECT_GT(firstLinks, 0);
        EXPECT_GE(once.size(), 2u);  // its path: the connector from zone 1 and the streets after it
        for (const auto& [at, total] : once) {
            EXPECT_NEAR(total, 1.0, 1e-6) << "link " << at.first << " value " << at.second + 1;
        }
    }
}

}  // namespace
}  // namespace kez
