// Every refusal of a value of "Param.txt" ("Illegal values.") names the element,
// its value, the line of "Param.txt" that gives it and why the value cannot be
// used, wherever the run refuses it: at its start, in the trip generation or at
// the intersections' delays, before or after the run's save has written the
// file anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/recording_host.h"
#include "run/project/parameter_file.h"
#include "run/run_drivers.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

// The number of the last line of the CR LF text `file` that begins with
// `keyPart` and a TAB; 0 when none does.
int LastLineOf(const std::string& file, const std::string& keyPart) {
    int number = 0;
    int found = 0;
    for (std::size_t at = 0; at < file.size();) {
        ++number;
        const std::size_t end = std::min(file.find("\r\n", at), file.size());
        if (file.compare(at, keyPart.size() + 1, keyPart + "\t") == 0) found = number;
        at = end + 2;
    }
    return found;
}

// `detail` with each "#key part#" replaced by the number of the last line of
// `file` that gives that key part.
std::string WithLines(std::string detail, const std::string& file) {
    for (std::size_t open; (open = detail.find('#')) != std::string::npos;) {
        const std::size_t close = detail.find('#', open + 1);
        const int line = LastLineOf(file, detail.substr(open + 1, close - open - 1));
        EXPECT_GT(line, 0) << detail.substr(open, close - open + 1);
        detail.replace(open, close - open + 1, std::to_string(line));
    }
    return detail;
}

// A refusal: the lines laid after the project's, the keys whose lines are taken
// out before, and the detail the stop must give ("#key part#" for the line that
// gives it in "Param.txt" as the run leaves the file).
struct Refusal {
    const char* name;
    const char* base;  // "" for the Town, "intervals" for examples/intervals
    std::vector<std::string> lines;
    std::vector<std::string> removed;
    std::string detail;
    // A status the run must not have shown: a step the refusal comes before.
    std::string notReached = {};
};

TEST(ParameterRefusals, EachNamesTheElementItsValueItsLineAndWhy) {
    const std::string threads = "a run has 1 to 64 threads";
    const std::string speedChange = "the speed-change delay divides by it; it must be above 0";
    std::vector<std::string> noOccupancy;
    for (int set = 1; set <= 10; ++set) {
        noOccupancy.push_back("Occupancy[" + std::to_string(set) + ",1-8]\t0\t0\t0\t0\t0\t0\t0\t0");
    }
    const Refusal cases[] = {
        // At the run's start, before the save: the line appended to the file.
        {"no threads", "", {"MaxThreads[1]\t0"}, {}, "MaxThreads = 0 on Param.txt line #MaxThreads[1]#: " + threads},
        {"too many threads", "", {"MaxThreads[1]\t65"}, {}, "MaxThreads = 65 on Param.txt line #MaxThreads[1]#: " + threads},
        {"no intervals", "", {"NumberOfIntervals[1]\t0"}, {},
         "NumberOfIntervals = 0 on Param.txt line #NumberOfIntervals[1]#: a run has 1 to 255 intervals"},
        {"no interval minutes", "", {"IntervalMinutes[1]\t0"}, {},
         "IntervalMinutes = 0 on Param.txt line #IntervalMinutes[1]#: the interval times divide by it; an interval "
         "is 1 minute at least"},
        {"a negative pass count", "", {"EquilibriumIter[1]\t-1"}, {},
         "EquilibriumIter = -1 on Param.txt line #EquilibriumIter[1]#: a negative count of passes would start the "
         "run afresh at every pass"},
        {"no distribution passes", "", {"Iterations[1]\t0"}, {},
         "Iterations = 0 on Param.txt line #Iterations[1]#: a balanced purpose is distributed in 1 to 100 passes"},
        {"too many distribution passes", "", {"Iterations[1]\t101"}, {},
         "Iterations = 101 on Param.txt line #Iterations[1]#: a balanced purpose is distributed in 1 to 100 passes"},
        {"a purpose name with a separator", "", {"PurpName[1]\tH/W"}, {},
         "PurpName[1] = H/W on Param.txt line #PurpName[1]#: a name is part of file names, and this one would lead "
         "out of their folder"},
        {"a mode name of two dots", "", {"ModeNames[2]\t.."}, {},
         "ModeNames[2] = .. on Param.txt line #ModeNames[2]#: a name is part of file names, and this one would "
         "lead out of their folder"},
        {"a refinement without its table", "", {"TableRefine[1]\tE", "AverageTable[1]\tN"}, {},
         "TableRefine = E on Param.txt line #TableRefine[1]#: the refinement reads class 1's trip table, which the "
         "run does not keep (AverageTable = N)"},
        {"a model letter outside its set", "", {"Model[1]\tX"}, {},
         "Model = X on Param.txt line #Model[1]#: not one of E, P, F, C; no trip distribution has this model"},
        // Divisors no run can use: the transit network's seats (the sample reads
        // transit), and an occupancy of no set above 0 for a modelled purpose.
        {"no seats", "", {"Seats[1]\t0"}, {},
         "Seats = 0 on Param.txt line #Seats[1]#: the load factor of a transit link without seats of its own "
         "divides by it; it must be above 0"},
        {"no occupancy", "", noOccupancy, {},
         "Occupancy[1,1] = 0 on Param.txt line #Occupancy[1,1-8]#: the auto trips of purpose 1, HBW (DoPurpose[1] = "
         "Y) are divided by the occupancy of their zone's set, and no set's (Occupancy[1-10,1]) is above 0"},
        // Once the network is read, before the paths are built: the occupancy
        // of the set that every zone of the Town takes.
        {"the occupancy of the zones' set", "", {"Occupancy[1,1-8]\t0\t0\t0\t0\t0\t0\t0\t0"}, {},
         "Occupancy[1,1] = 0 on Param.txt line #Occupancy[1,1-8]#: zones 1-28 take set 1, whose occupancy divides "
         "the auto trips of purpose 1, HBW (DoPurpose[1] = Y)",
         "Analyzing connections."},
        // A key without a default that the file lacks.
        {"no speed multiplier", "", {}, {"ActualSpeedMultiplier"},
         "ActualSpeedMultiplier = 0, the built-in value (no line of Param.txt gives it): the link times divide by "
         "it; it must be above 0"},
        // A time-interval run's own keys.
        {"an interval past the run's", "intervals", {"TransitInterval[1]\t5"}, {},
         "TransitInterval = 5 on Param.txt line #TransitInterval[1]#: not one of the run's intervals "
         "(NumberOfIntervals = 4)"},
        {"24-hour factors in intervals", "intervals", {"Full24[1]\tY"}, {},
         "Full24 = Y on Param.txt line #Full24[1]#: the 24-hour factors are for a single-period run (DoDynamics = "
         "Y)"},
        // In the trip generation, after the save wrote the file anew: the line it
        // wrote the value on.
        {"interval rates that cannot be interpolated", "intervals", {"IntervalMinutes[1]\t25"}, {},
         "IntervalMinutes = 25 on Param.txt line #IntervalMinutes[1]#: does not divide 60, the interval rates "
         "cannot be interpolated (InterpolateRates = Y)"},
        // At the intersections' delays, after the save.
        {"a negative acceleration", "", {"AccelRate[1]\t-5"}, {},
         "AccelRate = -5 on Param.txt line #AccelRate[1]#: " + speedChange},
        {"no jam density", "", {"JamDensity[1]\t0"}, {},
         "JamDensity = 0 on Param.txt line #JamDensity[1]#: the ramp meter's delay divides by it; it must be above 0"},
        {"no acceleration line", "", {}, {"AccelRate"},
         "AccelRate = 0 on Param.txt line #AccelRate[1]#, the built-in value that a save added: " + speedChange},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::ScratchFolder scratch;
        const std::string folder = scratch.SubFolder("town");
        std::filesystem::copy(fixture::SampleFolder(), folder, std::filesystem::copy_options::recursive);
        std::string param = *c.base == '\0' ? fixture::ReadFile(folder + "Param.txt")
                                            : fixture::ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/" + c.base +
                                                                "/Param.txt");
        for (const std::string& key : c.removed) {
            const std::size_t at = param.find("\n" + key + "[1]\t");
            ASSERT_NE(at, std::string::npos) << key;
            param.erase(at + 1, param.find("\r\n", at) + 1 - at);
        }
        for (const std::string& line : c.lines) param += line + "\r\n";
        fixture::WriteFile(folder + "Param.txt", param);

        RecordingHost host;
        Context ctx(host);
        ctx.run.ProjectFolder = folder;
        ctx.run.ProcessorCountOverride = 8;
        ASSERT_TRUE(LoadParameters(ctx));
        RunWithCascades(ctx);

        std::vector<std::string> stops;
        for (const std::string& line : host.historyLines) {
            if (line.starts_with("[Terminating] ")) stops.push_back(line);
        }
        ASSERT_EQ(stops.size(), 1u) << (stops.empty() ? host.historyLines.back() : stops.back());
        EXPECT_EQ(stops[0], "[Terminating] Illegal values. " + WithLines(c.detail, fixture::ReadFile(folder + "Param.txt")));
        if (!c.notReached.empty()) {
            EXPECT_EQ(std::count(host.statusTexts.begin(), host.statusTexts.end(), c.notReached), 0) << c.notReached;
        }
    }
}

}  // namespace
}  // namespace kez
