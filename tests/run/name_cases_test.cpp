// Whole runs of each example where the names stand in other cases than the run
// spells them: beside every name the run touches a file of another case holding
// other bytes (the run writes into the file a read of the name finds, the
// smallest of the names, and reads back what it wrote), or every file of the
// project upper-cased, as a copy through a case-blind system leaves it (each name
// is read and written under its name). The
// outputs equal those of a clean run either way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/files.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::Scenario;
using fixture::ScenarioRun;
using fixture::WriteFile;

std::string Upper(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return s;
}

// The names a run touched under its project folder, by their paths under it, each
// once whatever its case.
std::vector<std::string> TouchedNames(const ScenarioRun& run) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const auto& [path, what] : run.ctx.outputs.Touched()) {
        if (path.rfind(run.folder, 0) != 0) continue;
        const std::string name = path.substr(run.folder.size());
        if (seen.insert(LowerAscii(name)).second) names.push_back(name);
    }
    return names;
}

// Every file under the project folder, by its path under it.
std::vector<std::string> FilesUnder(const std::string& folder) {
    std::vector<std::string> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        std::error_code ec;
        if (entry.is_regular_file(ec)) files.push_back(entry.path().lexically_relative(folder).string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string StopMessage(const ScenarioRun& run) {
    const std::vector<std::string> stops = run.StopMessages();
    return stops.empty() ? std::string() : stops.front();
}

// Each file of a clean run found, by its name of any case, among `after`: the one
// a read of the name finds (the smallest) holds the clean run's bytes, and at
// most `most` files share the name.
void ExpectTheCleanOutputs(const std::map<std::string, std::string>& expected,
                           const std::map<std::string, std::string>& after, std::size_t most) {
    std::map<std::string, std::vector<std::string>> byLower;
    for (const auto& [name, text] : after) byLower[LowerAscii(name)].push_back(name);
    for (const auto& [name, text] : expected) {
        SCOPED_TRACE(name);
        const auto found = byLower.find(LowerAscii(name));
        ASSERT_NE(found, byLower.end());
        const std::string& read = *std::min_element(found->second.begin(), found->second.end());
        // The control file names the networks the run read, and the History the
        // files it replaces, spelled as they stand.
        if (LowerAscii(name) == "kezcontl.txt" || LowerAscii(name) == "reports/history.txt") {
            EXPECT_EQ(LowerAscii(after.at(read)), LowerAscii(text));
        } else {
            EXPECT_EQ(after.at(read), text);
        }
        EXPECT_LE(found->second.size(), most);
    }
}

// The lines of each History among `files` (any case of its name) that name
// the hour factors the run replaced without reading them, taken out.
std::vector<std::string> TakeUnreadHourFactorsNamed(std::map<std::string, std::string>& files) {
    std::vector<std::string> named;
    for (auto& [name, text] : files) {
        if (LowerAscii(name) != "reports/history.txt") continue;
        std::string kept;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = std::min(text.find("\r\n", at), text.size());
            const std::string line = text.substr(at, end - at);
            if (line.find("\"VolHour.txt\" replaces") != std::string::npos) {
                named.push_back(line);
            } else {
                kept += line + text.substr(end, 2);
            }
            at = end + 2;
        }
        text = kept;
    }
    return named;
}

class NameCases : public ::testing::TestWithParam<const char*> {
protected:
    Scenario Row() const {
        Scenario row;
        row.base = GetParam();
        row.params = {"Intermediate[1]\tY"};  // the work files stay, to be compared too
        return row;
    }
    // A clean run twice (the second reads what the first left), its files.
    std::map<std::string, std::string> Clean() const {
        ScenarioRun clean(Row(), 2);
        clean.Run();
        clean.Run();
        EXPECT_FALSE(clean.Terminated()) << StopMessage(clean);
        return clean.ComparableFiles();
    }
};

// A file of another case beside every name the run touches, in each of its
// folders, holding other bytes: every output is what a clean run writes, and no
// second file of another case is made. The twin of the hour factors, which the
// run writes and does not read, is the one a read of the name finds: it holds
// other bytes than the run's own, and the History names it as replaced.
TEST_P(NameCases, ACaseTwinBesideEveryNameChangesNoOutput) {
    const std::map<std::string, std::string> expected = Clean();
    ScenarioRun twins(Row(), 2);
    twins.Run();
    ASSERT_FALSE(twins.Terminated()) << StopMessage(twins);
    int made = 0;
    for (const std::string& name : TouchedNames(twins)) {
        // The parameters the run reads, and the work file of their save.
        if (LowerAscii(name) == "param.txt" || LowerAscii(name) == "param.txt.tmp") continue;
        const fs::path path(name);
        const std::string own = path.filename().string();
        const std::string twin = Upper(own) != own ? Upper(own) : LowerAscii(own);
        if (twin == own) continue;
        WriteFile(twins.folder + (path.parent_path() / twin).string(), "the twin of " + name);
        ++made;
    }
    ASSERT_GT(made, 90);
    twins.Run();
    ASSERT_FALSE(twins.Terminated()) << StopMessage(twins);
    std::map<std::string, std::string> after = twins.ComparableFiles();
    const std::vector<std::string> named = TakeUnreadHourFactorsNamed(after);
    ASSERT_EQ(named.size(), 1u) << testing::PrintToString(named);
    const std::string why = std::string(GetParam()) == "intervals" ? "DoDynamics = Y" : "A period of one hour";
    EXPECT_EQ(named[0].rfind(why + ": the run's \"VolHour.txt\" replaces \"VOLHOUR.TXT\" of the project folder", 0), 0u)
        << named[0];
    ExpectTheCleanOutputs(expected, after, 2);
}

// Every file of the project upper-cased after a first run, inputs and outputs
// ("PARAM.TXT", "TOWN.DTA", "REPORTS/OUTPUT.DTA"): the run reads and writes them
// under those names, no second file of another case is made, every output is
// what a clean run writes, and every name ends the run in the planner's spelling,
// those the run removes or moves away and makes again included.
TEST_P(NameCases, EveryNameUpperCasedChangesNoOutput) {
    const std::map<std::string, std::string> expected = Clean();
    ScenarioRun upper(Row(), 2);
    upper.Run();
    ASSERT_FALSE(upper.Terminated()) << StopMessage(upper);
    int renamed = 0;
    for (const std::string& name : FilesUnder(upper.folder)) {
        const fs::path path(name);
        const std::string own = path.filename().string();
        if (Upper(own) == own) continue;
        fs::rename(upper.folder + name, upper.folder + (path.parent_path() / Upper(own)).string());
        ++renamed;
    }
    ASSERT_GT(renamed, 90);
    std::map<std::string, std::string> spelt;  // lower case -> as the planner spelt it
    for (const std::string& name : FilesUnder(upper.folder)) spelt[LowerAscii(name)] = name;
    upper.Run();
    ASSERT_FALSE(upper.Terminated()) << StopMessage(upper);
    ExpectTheCleanOutputs(expected, upper.ComparableFiles(), 1);
    int kept = 0;
    for (const std::string& name : FilesUnder(upper.folder)) {
        const auto before = spelt.find(LowerAscii(name));
        if (before == spelt.end()) continue;
        EXPECT_EQ(name, before->second);
        ++kept;
    }
    EXPECT_GT(kept, 90);
}

INSTANTIATE_TEST_SUITE_P(Examples, NameCases, ::testing::Values("", "intervals", "refine"),
                         [](const ::testing::TestParamInfo<const char*>& row) {
                             return *row.param == '\0' ? std::string("sample") : std::string(row.param);
                         });

}  // namespace
}  // namespace kez
