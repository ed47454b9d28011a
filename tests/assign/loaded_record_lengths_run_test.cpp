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

// What a run of three passes of the Town with `network` works out: the History's
// totals and changes of every pass and its last line, and every report and work
// file but the History, the networks (whose records may differ in length) and the
// workers' own part files (whose order follows the workers).
template <class ProjectRun>
std::map<std::string, std::string> Outcome(const std::string& network) {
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
            if (name == "History.txt" || name.ends_with(".dta") || fixture::IsWorkerPartFile(name)) continue;
            outcome[name] = fixture::ReadFile(folder + name);
        }
    }
    return outcome;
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
    const std::map<std::string, std::string> expected = outcomeOf(filled);
    const std::map<std::string, std::string> outcome = outcomeOf(cut);
    EXPECT_EQ(outcome.at("History"), expected.at("History"));
    EXPECT_EQ(expected.at("History").substr(expected.at("History").size() - 4), "Done");
    ASSERT_EQ(outcome.size(), expected.size());
    for (const auto& [name, text] : expected) {
        ASSERT_EQ(outcome.count(name), 1u) << name;
        EXPECT_TRUE(outcome.at(name) == text) << name;
    }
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

}  // namespace
}  // namespace kez
