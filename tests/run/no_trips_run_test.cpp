// A run that loads no trip says so before its end line, naming the trip sources
// its switches turned on, each of which gave none; a run that loads trips does
// not. A run that loads trips without writing its loaded network says that.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::Scenario;
using fixture::ScenarioRun;

using Lines = std::vector<std::string>;

// The first line of the History that begins with `head`.
Lines::const_iterator FindLine(const Lines& h, const char* head) {
    return std::find_if(h.begin(), h.end(), [head](const std::string& l) { return l.rfind(head, 0) == 0; });
}

// A run that ended "Done" says `line` (which begins with `head`) just before
// its end line, or nothing that begins with `head` when `line` is empty.
void ExpectLineBeforeDone(const Lines& h, const char* head, const std::string& line) {
    const auto done = FindLine(h, "Done");
    ASSERT_NE(done, h.end()) << "the run did not end \"Done\"";
    const auto said = FindLine(h, head);
    if (line.empty()) {
        EXPECT_EQ(said, h.end()) << *said;
        return;
    }
    ASSERT_NE(said, h.end());
    EXPECT_EQ(*said, line);
    EXPECT_EQ(said + 1, done) << "not the line before the end line";
}

// Every trip source of the Town off.
const std::vector<std::string> kNoSources = {
    "EquilibriumIter[1]\t0",  "DoPurpose[1-8]\tN\tN\tN\tN\tN\tN\tN\tN", "GetVehicleTrips[1]\tN",
    "GetPersonTrips[1]\tN",   "AddMTrips[1]\tN",  "AddFTrips[1]\tN",  "AddDTrips[1]\tN",  "AddODKFactors[1]\tN"};

// The sample's vehicle trip tables with every trip 0.
std::string NoVehicleTrips() {
    const std::string text = fixture::ReadFile(fixture::SampleFolder() + "AddVTrips.txt");
    static const std::regex kValueLine("^[0-9 .]+$");
    std::string out;
    for (const std::string& line : fixture::LinesOf(text)) {
        out += std::regex_match(line, kValueLine) ? std::regex_replace(line, std::regex("[0-9.]+"), "0") : line;
        out += "\r\n";
    }
    return out;
}

TEST(NoTripsRun, TheHistorySaysWhichSourcesGaveNoTrips) {
    struct Case {
        const char* what;
        std::vector<std::string> params;
        std::vector<std::pair<std::string, std::string>> files;
        std::string line;  // "" : no such line
    } cases[] = {
        {"the Town", {"EquilibriumIter[1]\t0"}, {}, ""},
        {"no source turned on", kNoSources, {},
         "No trips were loaded: no trip source is turned on (DoPurpose, GetVehicleTrips, GetPersonTrips)."},
        {"vehicle tables of zeros", kNoSources, {{"AddVTrips.txt", NoVehicleTrips()}},
         "No trips were loaded: AddVTrips (GetVehicleTrips) gave none."},
        {"no source turned on, LoadTraffic empty", kNoSources, {},
         "No trips were loaded: no trip source is turned on (DoPurpose, GetVehicleTrips, GetPersonTrips)."},
    };
    cases[2].params.push_back("GetVehicleTrips[1]\tY");
    // A "Param.txt" without LoadTraffic (or with it empty) loads traffic all the same.
    cases[3].params.push_back("LoadTraffic[1]\t");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario row;
        row.name = "NoTrips";
        row.params = c.params;
        row.files = c.files;
        ScenarioRun run(row, 2);
        run.Run();
        ExpectLineBeforeDone(run.host.historyLines, "No trips", c.line);
    }
}

// Output other than 'Y' in a run that loads trips: no loaded network, and none of
// what is worked out with it, and the line before the end line says so. With Output
// 'Y' (the examples) the History has no such line. LeftTurnPenalties 'N': the
// Town's turn penalties are read from the loaded network's delays.
TEST(NoTripsRun, TheHistorySaysThatNoLoadedNetworkWasWritten) {
    const std::string kLine = "No loaded network was written: Output = \"";
    const std::string kRest = "\" (not Y), so there are no loaded times or delays, no \"Output.dta\", no \"MOE.txt\" "
                              "and no \"Total VHT\".";
    const std::vector<std::string> kOnePass = {"EquilibriumIter[1]\t0", "LeftTurnPenalties[1]\tN"};
    const auto with = [&](std::vector<std::string> lines, const char* output) {
        lines.push_back(std::string("Output[1]\t") + output);
        return lines;
    };
    std::vector<std::string> noSources = kNoSources;
    noSources.push_back("Output[1]\tN");
    noSources.push_back("LeftTurnPenalties[1]\tN");
    struct Case {
        const char* what;
        std::string base;
        std::vector<std::string> params;
        std::string line;  // "" : no such line, and the loaded network written
    } cases[] = {
        {"the Town, one pass", "", with(kOnePass, "Y"), ""},
        {"the Town, its passes", "", {}, ""},
        {"the Town, Output N", "", with(kOnePass, "N"), kLine + "N" + kRest},
        {"the Town, Output empty", "", with(kOnePass, ""), kLine + kRest},
        {"the intervals, Output N", "intervals", with(kOnePass, "N"), kLine + "N" + kRest},
        {"the refinement, its passes", "refine", {}, ""},
        {"no trips, Output N", "", noSources, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scenario row;
        row.name = "NoLoadedNetwork";
        row.base = c.base;
        row.params = c.params;
        ScenarioRun run(row, 2);
        run.Run();
        const Lines& h = run.host.historyLines;
        ExpectLineBeforeDone(h, "No loaded network", c.line);
        if (!c.line.empty()) {
            EXPECT_EQ(FindLine(h, "Total VHT"), h.end());
        }
        const bool loaded = FindLine(h, "No trips") == h.end();
        const bool written = c.line.empty() && loaded;
        for (const char* output : {"Output.dta", "MOE.txt"}) {
            EXPECT_EQ(!run.OutputPath(output).empty(), written) << output;
        }
    }
}

}  // namespace
}  // namespace kez
