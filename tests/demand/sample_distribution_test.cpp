// Distribution in whole runs of the sample project: the vehicle trip totals of
// "LengthDs.txt" are the balanced productions times the period's hour factors,
// the History's trip times are filled, and the trip table, distances and
// report are the same whatever the number of path threads that made the skims.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "run/parameter_file.h"
#include "run/run_drivers.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

struct SampleRun {
    fixture::ScratchFolder scratch;
    RecordingHost host;
    Context ctx{host};
    std::string folder = scratch.SubFolder("sample");

    explicit SampleRun(int maxThreads) {
        fs::copy(fixture::SampleFolder(), folder, fs::copy_options::recursive);
        ctx.run.ProjectFolder = folder;
        EXPECT_TRUE(LoadParameters(ctx));
        ctx.params.EquilibriumIter = 0;
        ctx.params.Intermediate = 'Y';  // keep "AutoTrip.tmp" for the comparison
        ctx.params.LabelFiles = 'N';    // the reports read below in their plain layouts
        ctx.params.MaxThreads = maxThreads;
        ctx.run.ProcessorCountOverride = 8;
        RunProject(ctx);
    }
    std::string Read(const std::string& name) const { return fixture::ReadFile(folder + name); }

    // The numbers of line `k` (0 direct, 1 reverse) of the vehicle trip totals of
    // "LengthDs.txt" (unlabelled: each starts with 9999).
    std::vector<double> TotalsLine(int k) const {
        std::istringstream in(Read("LengthDs.txt"));
        for (std::string line; std::getline(in, line);) {
            if (line.rfind("   9999", 0) != 0 || k-- > 0) continue;
            std::istringstream fields(line.substr(7));
            std::vector<double> values;
            for (double x; fields >> x;) values.push_back(x);
            return values;
        }
        return {};
    }
    // Column `purpose` (1..8) of "PsAndAs.txt" summed over the zones.
    double Productions(int purpose) const {
        std::istringstream in(Read("PsAndAs.txt"));
        double total = 0;
        for (std::string line; std::getline(in, line);) {
            total += std::stod(line.substr(static_cast<std::size_t>(purpose - 1) * 10, 10));
        }
        return total;
    }
};

TEST(SampleDistribution, VehicleTripTotalsAreTheProductionsTimesThePeriodFactors) {
    SampleRun run(1);
    ASSERT_FALSE(run.ctx.Stopped()) << run.host.messageBoxes.size();
    const std::vector<double> direct = run.TotalsLine(0);
    const std::vector<double> reverse = run.TotalsLine(1);
    ASSERT_EQ(direct.size(), 8u);
    ASSERT_EQ(reverse.size(), 8u);
    // Hour 7 of "HRATES4.TXT" (occupancy 1): purposes 1, 2 and 4.
    const double directRate[] = {0, 20, 5, 0, 2}, reverseRate[] = {0, 1, 0, 0, 2};
    for (int p : {1, 2, 4}) {
        const double productions = run.Productions(p);
        ASSERT_GT(productions, 0) << p;
        EXPECT_NEAR(direct[static_cast<std::size_t>(p - 1)], productions * directRate[p] / 100, 0.1) << p;
        EXPECT_NEAR(reverse[static_cast<std::size_t>(p - 1)], productions * reverseRate[p] / 100, 0.1) << p;
    }
    bool timesLine = false;
    for (const std::string& line : run.host.historyLines) {
        if (line.rfind("HBW: ", 0) == 0) timesLine = line.find("HBW: Undone") == std::string::npos;
    }
    EXPECT_TRUE(timesLine);
}

TEST(SampleDistribution, OutputsDoNotDependOnThePathThreads) {
    SampleRun one(1);
    ASSERT_FALSE(one.ctx.Stopped());
    for (const char* name : {"Distance.txt", "LengthDs.txt", "AutoTrip.tmp"}) ASSERT_FALSE(one.Read(name).empty()) << name;
    for (const int threads : {2, 8}) {
        SampleRun other(threads);
        for (const char* name : {"Distance.txt", "LengthDs.txt", "PsAndAs.txt"}) {
            EXPECT_EQ(other.Read(name), one.Read(name)) << name << " with " << threads << " threads";
        }
        EXPECT_EQ(other.Read("AutoTrip.tmp"), one.Read("AutoTrip.tmp")) << threads;
    }
}

}  // namespace
}  // namespace kez
