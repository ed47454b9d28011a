// Whole runs of the Town over three passes, in one period or in the four
// intervals of examples/intervals. Every pass after the first reads the loaded
// network of the pass before ("Working.dta") as its network, so the loaded
// volumes must stand past every value a pass reads. A value a record lacks reads
// as 0: a record cut short must run as the same record with its missing values
// written as 0, whatever its length and with or without capacity changes.
#include <gtest/gtest.h>

#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "run/run_drivers.h"
#include "support/sample_run.h"
#include "support/scenario_run.h"

namespace kez {
namespace {

std::vector<std::string> Fields(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> fields;
    for (std::string field; in >> field;) fields.push_back(field);
    return fields;
}

// The Town's network (version 1.09) with every link record of `type` given `count`
// values: its own cut there, or followed by zeros up to it.
std::string WithValueCount(const std::string& network, int type, int count) {
    const std::vector<std::string> lines = fixture::LinesOf(network);
    std::vector<std::string> out;
    std::size_t i = 0;
    while (lines[i] != "END OF APPLICATION") out.push_back(lines[i++]);
    out.push_back(lines[i++]);
    // Node records: flag, X, Y, an integer, number, type, value count, longitude, latitude.
    while (Fields(lines[i])[0] == "1") {
        const std::size_t values = std::stoul(Fields(lines[i])[6]);
        for (std::size_t k = 0; k < values + 2; ++k) out.push_back(lines[i++]);
    }
    out.push_back(lines[i++]);
    // Link records: flag, the end coordinates, type, A node, B node, value count, shape points.
    for (std::vector<std::string> f = Fields(lines[i]); f[0] == "1"; f = Fields(lines[i])) {
        const std::size_t values = std::stoul(f[8]);
        const std::size_t shapes = std::stoul(f[9]);
        const bool changed = std::stoi(f[5]) == type;
        if (changed) f[8] = std::to_string(count);
        std::string record = f[0];
        for (std::size_t k = 1; k < f.size(); ++k) record += " " + f[k];
        out.push_back(record);
        out.push_back(lines[i + 1]);  // the label
        const std::size_t kept = changed ? std::min(values, static_cast<std::size_t>(count)) : values;
        for (std::size_t k = 0; k < kept; ++k) out.push_back(lines[i + 2 + k]);
        for (std::size_t k = kept; changed && k < static_cast<std::size_t>(count); ++k) out.push_back("0");
        for (std::size_t k = 0; k < shapes; ++k) out.push_back(lines[i + 2 + values + k]);
        i += 2 + values + shapes;
    }
    while (i < lines.size()) out.push_back(lines[i++]);
    return fixture::CrLfLines(out);
}

struct Row {
    int type;
    int count;         // the values the records are cut to
    int filledCount;   // the values of the same records with zeros after them
    bool capacityChanges;
    bool intervals = false;  // the time-interval variant
};

void PrintTo(const Row& row, std::ostream* os) {
    *os << "type " << row.type << ", " << row.count << " values against " << row.filledCount
        << (row.capacityChanges ? ", capacity changes" : ", no capacity changes")
        << (row.intervals ? ", time intervals" : "");
}

// The Town's network with stored link `link` retyped to `type`: its values kept,
// or (`cut`) cut to its code and the last values, where its volumes stand.
std::string Retyped(const std::string& network, int link, int type, bool cut) {
    const std::vector<std::string> lines = fixture::LinesOf(network);
    std::vector<std::string> out;
    std::size_t i = 0;
    while (lines[i] != "END OF APPLICATION") out.push_back(lines[i++]);
    out.push_back(lines[i++]);
    while (Fields(lines[i])[0] == "1") {
        const std::size_t values = std::stoul(Fields(lines[i])[6]);
        for (std::size_t k = 0; k < values + 2; ++k) out.push_back(lines[i++]);
    }
    out.push_back(lines[i++]);
    int stored = 0;
    for (std::vector<std::string> f = Fields(lines[i]); f[0] == "1"; f = Fields(lines[i])) {
        const std::size_t values = std::stoul(f[8]);
        const std::size_t shapes = std::stoul(f[9]);
        std::vector<std::string> kept(lines.begin() + static_cast<std::ptrdiff_t>(i + 2),
                                      lines.begin() + static_cast<std::ptrdiff_t>(i + 2 + values));
        if (std::stoi(f[6]) >= 1 && ++stored == link) {
            f[5] = std::to_string(type);
            const std::size_t volumes = type == 5 ? 1 : 2;
            if (cut) kept.erase(kept.begin() + 1, kept.end() - static_cast<std::ptrdiff_t>(volumes));
            f[8] = std::to_string(kept.size());
        }
        std::string record = f[0];
        for (std::size_t k = 1; k < f.size(); ++k) record += " " + f[k];
        out.push_back(record);
        out.push_back(lines[i + 1]);  // the label
        out.insert(out.end(), kept.begin(), kept.end());
        for (std::size_t k = 0; k < shapes; ++k) out.push_back(lines[i + 2 + values + k]);
        i += 2 + values + shapes;
    }
    while (i < lines.size()) out.push_back(lines[i++]);
    return fixture::CrLfLines(out);
}

// What a run of three passes of the Town with `network` works out: the History's
// totals and changes of every pass and its last line, and every report and work
// file but the History, the networks (whose records may differ in length; they go
// to `networks` when given) and the workers' own part files (whose order follows
// the workers).
template <class ProjectRun>
std::map<std::string, std::string> Outcome(const std::string& network,
                                           std::map<std::string, std::string>* networks = nullptr) {
    ProjectRun run(2);
    fixture::WriteFile(run.folder + "Town.dta", network);
    run.ctx.params.EquilibriumIter = 2;
    run.ctx.params.RMSChangeCriterion = 0;
    RunWithCascades(run.ctx);
    std::map<std::string, std::string> outcome;
    std::string& numbers = outcome["History"];
    for (const std::string& line : run.host.historyLines) {
        if (line.rfind("Total VHT", 0) == 0 || line.rfind("RMS change", 0) == 0) numbers += line + "\n";
    }
    numbers += run.host.historyLines.back().substr(0, 4);
    for (const std::string& folder : {run.reports, run.temp}) {
        for (const std::string& name : fixture::FileNames(folder)) {
            if (name == "History.txt" || fixture::IsWorkerPartFile(name)) continue;
            const bool isNetwork = name.ends_with(".dta") || name.ends_with(".DTA");
            if (isNetwork && networks != nullptr) (*networks)[name] = fixture::ReadFile(folder + name);
            if (!isNetwork) outcome[name] = fixture::ReadFile(folder + name);
        }
    }
    return outcome;
}

// The outcomes are the same, and they are of a run that ended "Done".
void ExpectSameOutcome(const std::map<std::string, std::string>& outcome,
                       const std::map<std::string, std::string>& expected) {
    EXPECT_EQ(outcome.at("History"), expected.at("History"));
    EXPECT_EQ(expected.at("History").substr(expected.at("History").size() - 4), "Done");
    ASSERT_EQ(outcome.size(), expected.size());
    for (const auto& [name, text] : expected) {
        ASSERT_EQ(outcome.count(name), 1u) << name;
        EXPECT_TRUE(outcome.at(name) == text) << name;
    }
}

class LoadedRecordLengths : public ::testing::TestWithParam<Row> {};

TEST_P(LoadedRecordLengths, ARecordCutShortRunsAsItsCopyWithZeros) {
    const Row& row = GetParam();
    std::string town = fixture::ReadFile(fixture::SampleFolder() + "Town.dta");
    if (!row.capacityChanges) {
        // The one-way class's 15th attribute under another name: no capacity changes.
        const std::size_t at = town.find("Capacity Change ");
        ASSERT_NE(at, std::string::npos);
        town.replace(at, 16, "Link value 15   ");
    }
    const std::string cut = WithValueCount(town, row.type, row.count);
    const std::string filled = WithValueCount(cut, row.type, row.filledCount);
    ASSERT_NE(cut, filled);
    auto outcomeOf = row.intervals ? Outcome<fixture::IntervalsProjectRun> : Outcome<fixture::SampleProjectRun>;
    ExpectSameOutcome(outcomeOf(cut, nullptr), outcomeOf(filled, nullptr));
}

// The Town's connectors (type 3) carry 5 values, its one-way links (type 1) 19 and
// its two-way links (type 2) 33. Values 13-15 of a one-way link (the capacity
// change) are read in time-interval runs.
const Row kRows[] = {
    {3, 5, 9, true},    {3, 7, 9, true},    {1, 6, 20, true},   {1, 8, 20, true},   {1, 14, 20, true},
    {1, 19, 20, true},  {2, 8, 33, true},   {2, 10, 33, true},  {2, 31, 33, true},  {2, 33, 34, true},
    {3, 5, 9, false},   {3, 7, 9, false},   {1, 6, 20, false},  {1, 8, 20, false},  {1, 14, 20, false},
    {1, 19, 20, false}, {2, 8, 33, false},  {2, 10, 33, false}, {2, 31, 33, false}, {2, 33, 34, false},
    {3, 5, 9, true, true}, {1, 14, 20, true, true},
};

INSTANTIATE_TEST_SUITE_P(Town, LoadedRecordLengths, ::testing::ValuesIn(kRows));

// A link of type 5, 6 or 7 carries its volumes in its last value or two, whatever
// its length: the record of a link retyped with its values kept runs as the same
// record cut to its code and those values.
struct DummyRow {
    int link;  // the stored link retyped
    int type;
    bool intervals = false;
};

void PrintTo(const DummyRow& row, std::ostream* os) {
    *os << "link " << row.link << " as type " << row.type << (row.intervals ? ", time intervals" : "");
}

class LongDummyRecords : public ::testing::TestWithParam<DummyRow> {};

TEST_P(LongDummyRecords, ARecordRunsAsItsCodeAndVolumes) {
    const DummyRow& row = GetParam();
    const std::string town = fixture::ReadFile(fixture::SampleFolder() + "Town.dta");
    auto outcomeOf = row.intervals ? Outcome<fixture::IntervalsProjectRun> : Outcome<fixture::SampleProjectRun>;
    ExpectSameOutcome(outcomeOf(Retyped(town, row.link, row.type, false), nullptr),
                      outcomeOf(Retyped(town, row.link, row.type, true), nullptr));
}

// Link 30 is a one-way link of 19 values (3rd Ave Elm-Main), link 2 a two-way link
// of 33 (Oak 2nd-3rd).
const DummyRow kDummyRows[] = {{30, 5}, {2, 6}, {2, 7}, {30, 5, true}, {2, 6, true}};

INSTANTIATE_TEST_SUITE_P(Town, LongDummyRecords, ::testing::ValuesIn(kDummyRows));

// A record whose A node is below 1 stands for no link: the run reads it whole and
// keeps nothing of it. Records of the kinds a run lengthens, too short for their
// volumes, left among the Town's links: the run is the Town's, and every network
// it writes holds them as read, not lengthened, nothing written into their values.
TEST(UnstoredLinkRecords, RunAsWithoutThemAndAreWrittenAsRead) {
    const std::string town = fixture::ReadFile(fixture::SampleFolder() + "Town.dta");
    const std::vector<std::string> unstored = {
        "1 2000 1000 2000 2000 1 0 13 3 0", "Unstored one-way", "1M3c   d", "45", "0",
        "1 0 0 1000 0 2 -1 2 1 0",          "Unstored two-way", "0S3OS3U",
        "1 0 0 1000 0 5 0 2 0 0",           "Unstored dummy"};
    // After the record of link 30 (19 values, no shape points).
    const std::string after = "3rd Ave Elm-Main";
    std::size_t at = town.find("\r\n" + after);
    ASSERT_NE(at, std::string::npos);
    at += 2;
    for (int line = 0; line < 20; ++line) at = town.find("\r\n", at) + 2;
    std::string network = town;
    network.insert(at, fixture::CrLfLines(unstored));
    std::map<std::string, std::string> networks;
    ExpectSameOutcome(Outcome<fixture::SampleProjectRun>(network, &networks),
                      Outcome<fixture::SampleProjectRun>(town));
    int holding = 0;
    for (const auto& [name, text] : networks) {
        if (text.find(unstored[1]) == std::string::npos) continue;
        ++holding;
        EXPECT_NE(text.find(fixture::CrLfLines(unstored)), std::string::npos) << name;
    }
    // "Output.dta", "Working.dta", "Result.dta", the class network "ClassVolsT.dta"
    // and the select-link and select-zone networks of classes 1 and T.
    EXPECT_EQ(holding, 8);
}

}  // namespace
}  // namespace kez
