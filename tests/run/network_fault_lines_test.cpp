// The Town's network with one fault laid in, run by the Run command with one thread
// and with eight: the message names the network file once and the line of the
// fault (the record's line, or its value's where the fault is a value), with what
// of that line could not be read, and reads the same for both thread counts. A
// network the read refuses leaves none of the outputs of the steps after it, and
// a run stopped in path building leaves no distance table. An edit that the read
// takes and a later step refuses is named with the file of the edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/scenario_run.h"
#include "support/scratch_folder.h"
#include "support/small_disk.h"

namespace kez {
namespace {

using fixture::Scenario;
using fixture::ScenarioRun;

using TownLines = std::vector<std::string>;

// The index of the first line equal to `text`.
std::size_t IndexOf(const TownLines& town, const std::string& text) {
    const auto at = std::find(town.begin(), town.end(), text);
    if (at == town.end()) throw std::runtime_error("no line \"" + text + "\" in Town.dta");
    return static_cast<std::size_t>(at - town.begin());
}

// The blank-separated fields of a line, and back.
std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string f; in >> f;) fields.push_back(f);
    return fields;
}
std::string Joined(const std::vector<std::string>& fields) {
    std::string line;
    for (const std::string& f : fields) line += (line.empty() ? "" : " ") + f;
    return line;
}
// Field `field` of line k set to `value`.
void SetField(TownLines& lines, std::size_t k, std::size_t field, const std::string& value) {
    auto f = Fields(lines[k]);
    f[field] = value;
    lines[k] = Joined(f);
}

// A one-pass run of the Town with `file` holding `text`.
Scenario OnePassWith(std::string name, std::string file, std::string text) {
    Scenario row;
    row.name = std::move(name);
    row.params = {"EquilibriumIter[1]\t0"};
    row.files = {{std::move(file), std::move(text)}};
    return row;
}

struct Fault {
    std::string name;
    // Lays the fault into the lines of "Town.dta"; gives the line (from 1) the
    // message must name.
    std::function<std::size_t(TownLines&)> lay;
    std::string message;
    std::string what;  // the detail after the file and line
};

void PrintTo(const Fault& f, std::ostream* os) { *os << f.name; }

const std::string kProblem = "Problem reading network file.";

// The line index of the first node record (after the application section).
std::size_t FirstNode(const TownLines& town) { return IndexOf(town, "END OF APPLICATION") + 1; }

// The marker line that ends the application section with `after` after it: the
// marker must be the line exactly, and the message names the line that nearly is.
Fault MarkerFollowedBy(const std::string& name, const std::string& after) {
    return {name,
            [after](TownLines& t) {
                const std::size_t k = IndexOf(t, "END OF APPLICATION");
                t[k] += after;
                return k + 1;
            },
            kProblem, ": \"END OF APPLICATION\" has blanks or TABs after it"};
}

std::vector<Fault> Faults() {
    return {
        {"VersionTag", [](TownLines& t) { t[0] = "Vux 1.02"; return std::size_t{1}; }, "Not a valid Vux file.", ""},
        // A header line's value and count, each named as the field that could not be read.
        {"HeaderValueNotANumber",
         [](TownLines& t) {
             const std::size_t k = 5;  // "Scale ... 100 units 0"
             t[k].replace(t[k].find(" 100 "), 5, " 1x0 ");
             return k + 1;
         },
         kProblem, ": header value not a number, IO error 106"},
        {"HeaderCountNotAnInteger",
         [](TownLines& t) {
             const std::size_t k = 2;  // "Left penalty"
             t[k].back() = 'z';
             return k + 1;
         },
         kProblem, ": header count not an integer, IO error 106"},
        MarkerFollowedBy("MarkerTab", "\t"),
        MarkerFollowedBy("MarkerBlanks", "   "),
        {"UndefinedNode",
         [](TownLines& t) {
             const std::size_t k = FirstNode(t);
             SetField(t, k, 5, "0");
             return k + 1;
         },
         "An undefined node has been detected!", ": Node is 1"},
        // A record that the workers read when there are workers.
        {"UndefinedNodeFurtherOn",
         [](TownLines& t) {
             const std::size_t k = IndexOf(t, "Cedar & 4th") - 1;
             SetField(t, k, 5, "0");
             return k + 1;
         },
         "An undefined node has been detected!", ": Node is 24"},
        // A one-way link's speed (value 2) and a two-way link's time A to B (value 3).
        {"NegativeSpeed",
         [](TownLines& t) {
             const std::size_t label = IndexOf(t, "3rd Ave Oak-Elm");
             t[label + 2] = "-30";
             return label + 3;
         },
         "Link speed not positive!", ""},
        {"NegativeTwoWayTime",
         [](TownLines& t) {
             const std::size_t label = IndexOf(t, "Oak 1st-2nd");
             t[label + 3] = "-3";
             return label + 4;
         },
         "A negative link time has been detected!", ": Link is Oak 1st-2nd                    1"},
        {"NodeNumberBeyond32Bits",
         [](TownLines& t) {
             const std::size_t k = FirstNode(t);
             SetField(t, k, 4, "99999999999");
             return k + 1;
         },
         kProblem, ": node number not a 32-bit integer, IO error 106"},
        // Record lines that run on over a line end: every copy of the network takes
        // a record line as one line, so the read refuses them where they begin.
        {"NodeRecordLineRunsOn",
         [](TownLines& t) {
             const std::size_t k = FirstNode(t);
             auto f = Fields(t[k]);
             const std::vector<std::string> rest(f.begin() + 6, f.end());
             f.resize(6);
             t[k] = Joined(f);
             t.insert(t.begin() + static_cast<std::ptrdiff_t>(k) + 1, Joined(rest));
             return k + 1;
         },
         kProblem, ": record line ends before the value count"},
        {"LinkRecordLineRunsOn",
         [](TownLines& t) {
             const std::size_t k = IndexOf(t, "3rd Ave Oak-Elm") - 1;
             auto f = Fields(t[k]);
             const std::string shapes = f.back();
             f.pop_back();
             t[k] = Joined(f);
             t.insert(t.begin() + static_cast<std::ptrdiff_t>(k) + 1, shapes);
             return k + 1;
         },
         kProblem, ": record line ends before the shape-point count"},
        // The first shape point of a two-way link of 33 values, its longitude and
        // latitude on a line of their own.
        {"ShapePointRunsOn",
         [](TownLines& t) {
             const std::size_t k = IndexOf(t, "Cedar 4th-5th") + 34;
             auto f = Fields(t[k]);
             t[k] = f[0] + " " + f[1];
             t.insert(t.begin() + static_cast<std::ptrdiff_t>(k) + 1, f[2] + " " + f[3]);
             return k + 1;
         },
         kProblem, ": shape-point line ends before the shape longitude"},
    };
}

std::string TownWith(const Fault& fault, std::size_t& line) {
    TownLines town = fixture::LinesOf(fixture::ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/sample/Town.dta"));
    line = fault.lay(town);
    return fixture::CrLfLines(town);
}

class NetworkFaultLines : public testing::TestWithParam<Fault> {};

TEST_P(NetworkFaultLines, TheMessageNamesTheLineForAnyThreadCount) {
    const Fault& fault = GetParam();
    std::size_t line = 0;
    const Scenario row = OnePassWith(fault.name, "Town.dta", TownWith(fault, line));
    for (const int threads : {1, 8}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(threads));
        ScenarioRun run(row, threads);
        run.Run();
        ASSERT_TRUE(run.Terminated());
        const std::vector<std::string> stops = run.StopMessages();
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0], fault.message + "\n\r" + run.folder + "Town.dta line " + std::to_string(line) + fault.what);
        // The read stopped the run before any path was built.
        EXPECT_EQ(run.OutputPath("Distance.txt"), "");
        EXPECT_EQ(run.OutputPath("Result.dta"), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Town, NetworkFaultLines, testing::ValuesIn(Faults()),
                         [](const testing::TestParamInfo<Fault>& row) { return row.param.name; });

// A link record whose flag is 2 ends the link section (from version 1.06 only 1 is
// true): the read goes on with the polygons, and the History names the file, the
// line and the flag before whatever the shortened network then meets.
TEST(NetworkFaultLines, ALinkFlagOfTwoEndsTheSectionWithAHistoryLine) {
    TownLines town = fixture::LinesOf(fixture::ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/sample/Town.dta"));
    const std::size_t k = IndexOf(town, "3rd Ave Oak-Elm") - 1;
    SetField(town, k, 0, "2");
    const Scenario row = OnePassWith("LinkFlagTwo", "Town.dta", fixture::CrLfLines(town));
    for (const int threads : {1, 8}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(threads));
        ScenarioRun run(row, threads);
        run.Run();
        const std::string wanted = "Link section ended by record flag 2. " + run.folder + "Town.dta line " +
                                   std::to_string(k + 1) + ": a flag other than 1 ends the section";
        const auto& history = run.host.historyLines;
        EXPECT_NE(std::find(history.begin(), history.end(), wanted), history.end())
            << testing::PrintToString(history);
    }
}

// A record flag that ends a section early makes the read take the rest of that
// section for the next one, where it meets what it cannot read: the message names
// the line and the field it failed on, then the flag and its line as the cause.
// Here the flag of the link record three from the last (before "Ramp
// Main-Highway D") ends the link section; the polygon read takes the last link
// record for a polygon line and meets the label after it.
TEST(NetworkFaultLines, AFlagThatEndsASectionEarlyIsNamedWithTheFaultItLeadsTo) {
    TownLines town = fixture::LinesOf(fixture::ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/sample/Town.dta"));
    const std::size_t label = IndexOf(town, "Ramp Main-Highway D");
    const std::size_t flagged = label - 5;
    ASSERT_EQ(Fields(town[flagged])[0], "1");
    SetField(town, flagged, 0, "2");
    const Scenario row = OnePassWith("LinkFlagTwoBeforeThePolygons", "Town.dta", fixture::CrLfLines(town));
    for (const int threads : {1, 8}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(threads));
        ScenarioRun run(row, threads);
        run.Run();
        ASSERT_TRUE(run.Terminated());
        const std::vector<std::string> stops = run.StopMessages();
        ASSERT_EQ(stops.size(), 1u);
        const std::string at = "Town.dta line " + std::to_string(label + 1) +
                               ": polygon flag f not an integer, IO error 106; record flag 2 on line " +
                               std::to_string(flagged + 1) + " ended the link section";
        // The box may shorten the folder; the History names the whole path.
        EXPECT_EQ(stops[0].rfind(kProblem + "\n\r", 0), 0u) << stops[0];
        EXPECT_TRUE(stops[0].ends_with("/" + at)) << stops[0];
        const auto& history = run.host.historyLines;
        const std::string wanted = "[Terminating] " + kProblem + " " + run.folder + at;
        EXPECT_NE(std::find(history.begin(), history.end(), wanted), history.end())
            << "no line " << wanted << " in " << testing::PrintToString(history);
    }
}

// A network edit that the read takes and a later step refuses: the message keeps
// its own text and number, and its detail names the file of the edit (the transit
// network's for a transit edit) and, when a record flag ended the link section
// early, the line of that record, since the network is then shorter than the file.
struct Edit {
    std::string name;
    std::string file;  // "Town.dta" or "Transit.dta"
    // Lays the edit into the lines of the file; gives the line (from 1) the detail
    // must name, 0 for none.
    std::function<std::size_t(TownLines&)> lay;
    std::string message;
    std::string what;  // the detail after the file and line, the number included
};

void PrintTo(const Edit& e, std::ostream* os) { *os << e.name; }

// Value `k` (from 1) of the record labelled `label` becomes `value`.
std::function<std::size_t(TownLines&)> Value(const std::string& label, std::size_t k, const std::string& value) {
    return [=](TownLines& t) {
        t[IndexOf(t, label) + k] = value;
        return std::size_t{0};
    };
}

std::vector<Edit> Edits() {
    return {
        // The record before "3rd Ave Oak-Elm" flagged 2 ends the link section:
        // the links after it, the market's connector among them, are not read.
        {"LinkFlagTwo", "Town.dta",
         [](TownLines& t) {
             const std::size_t k = IndexOf(t, "3rd Ave Oak-Elm") - 1;
             SetField(t, k, 0, "2");
             return k + 1;
         },
         "Production/Attraction Tag not linked properly!", ": record flag 2 ended the link section here; Node is 57"},
        // Zone 18 (E2) with a negative value 4.
        {"NegativeAttraction", "Town.dta", Value("E2", 4, "-4000"), "Negative attraction for HBW!", ": Zone is 18"},
        {"NegativeThroughPenalty", "Town.dta", Value("Oak & 3rd", 1, "-5"), "Negative through penalty detected!",
         ": Node is 3"},
        // The transfer point Elm & 3rd (node 3) with the links of route 2 alone.
        {"OneRouteAtATransferPoint", "Transit.dta",
         [](TownLines& t) {
             for (const std::string label : {"Elm 2nd-3rd", "Elm 3rd-4th"}) t[IndexOf(t, label) + 3] = "2";
             return std::size_t{0};
         },
         "Less than 2 routes connected to a transfer point!", ": Node is 3"},
    };
}

class NetworkEditRefusals : public testing::TestWithParam<Edit> {};

TEST_P(NetworkEditRefusals, TheDetailNamesTheFileOfTheEdit) {
    const Edit& edit = GetParam();
    TownLines lines = fixture::LinesOf(fixture::ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/sample/" + edit.file));
    const std::size_t line = edit.lay(lines);
    const std::string at = edit.file + (line > 0 ? " line " + std::to_string(line) : std::string()) + edit.what;
    const Scenario row = OnePassWith(edit.name, edit.file, fixture::CrLfLines(lines));
    for (const int threads : {1, 8}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(threads));
        ScenarioRun run(row, threads);
        run.Run();
        ASSERT_TRUE(run.Terminated());
        const std::vector<std::string> stops = run.StopMessages();
        ASSERT_EQ(stops.size(), 1u);
        // The box may shorten the folder; the History names the whole path.
        EXPECT_EQ(stops[0].rfind(edit.message + "\n\r", 0), 0u) << stops[0];
        EXPECT_TRUE(stops[0].ends_with("/" + at)) << stops[0];
        const auto& history = run.host.historyLines;
        const std::string wanted = "[Terminating] " + edit.message + " " + run.folder + at;
        EXPECT_NE(std::find(history.begin(), history.end(), wanted), history.end())
            << "no line " << wanted << " in " << testing::PrintToString(history);
    }
}

INSTANTIATE_TEST_SUITE_P(Town, NetworkEditRefusals, testing::ValuesIn(Edits()),
                         [](const testing::TestParamInfo<Edit>& row) { return row.param.name; });

// A run that stops while the first class's paths are built leaves no
// "Distance.txt", as a run stopped before them: the run start removed the last
// one, and the table path building opened is removed with it. The stop: the
// temporary folder on a disk that fills with the path workers' files (at 192 KB
// the Town's earlier work files fit and the first class's trees do not). The disk
// is a small tmpfs mounted for the test, which needs root; elsewhere it is skipped.
TEST(NetworkFaultLines, AStopInPathBuildingLeavesNoDistanceTable) {
    const std::regex firstClassPathFile("(PathThread[0-9]+-|(Skims|Slices|HTimes|CTimes)[0-9]+)\\.tmp");
    for (const int threads : {1, 8}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(threads));
        fixture::ScratchFolder mountPoint;
        const std::string disk = mountPoint.SubFolder("disk");
        const fixture::SmallDisk mounted(disk, 192);
        if (!mounted.Mounted()) GTEST_SKIP() << "no tmpfs can be mounted here (the test needs root)";
        Scenario row;
        row.name = "PathFilesNotWritten";
        row.params = {"EquilibriumIter[1]\t0", "IntermediateMask[1]\t" + disk};
        ScenarioRun run(row, threads);
        run.Run();
        ASSERT_TRUE(run.Terminated());
        const std::vector<std::string> stops = run.StopMessages();
        ASSERT_EQ(stops.size(), 1u);
        EXPECT_EQ(stops[0].rfind("Cannot write file!", 0), 0u) << stops[0];
        // The file not written is a path worker's, of the first class.
        const auto& history = run.host.historyLines;
        const auto line = std::find_if(history.begin(), history.end(),
                                       [](const std::string& l) { return l.rfind("[Terminating]", 0) == 0; });
        ASSERT_NE(line, history.end());
        const std::string reason = ": not written: No space left on device";
        ASSERT_TRUE(line->ends_with(reason)) << *line;
        const std::string path = line->substr(0, line->size() - reason.size());
        EXPECT_TRUE(std::regex_match(path.substr(path.rfind('/') + 1), firstClassPathFile)) << *line;
        EXPECT_EQ(run.OutputPath("Distance.txt"), "");
    }
}

}  // namespace
}  // namespace kez
