// A run killed before its end put back the links at its outputs' names; the
// planner then puts a file of their own at such a name, or edits in place the
// killed run's file standing there. The next run never writes over that file
// nor puts the link back over the edit: it is refused at its start, naming the
// file, the link and what to do, with nothing but its History written, and the
// Run command ends with the status of a link not put back (7), not
// "Terminated". Once the planner has followed the advice (the file moved
// away), the run after puts every link back and ends "Done".
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "model/context.h"
#include "run/model_steps.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;
using fixture::Scenario;
using fixture::ScenarioRun;
using fixture::WriteFile;

// The names, under the project folder, that the sample's run writes as each of
// its writers does: reports written whole or line by line, networks written and
// copied, a network moved to its work name, binary tables, work files of the
// temporary folder, and files of the project folder.
const std::vector<std::string> kNames = {
    "Reports/MOE.txt",      "Reports/Output.dta",  "Reports/Working.dta", "Reports/Summary.txt",
    "Reports/SystemSt.txt", "Reports/Distance.txt", "Reports/Table.bin",  "Reports/TurnMoveT.txt",
    "Reports/LinkVols.txt", "Reports/Select.txt",   "Temp/Turns.tmp",     "Temp/Move1.tmp",
    "VolHour.txt",
};

// Two passes (so that "Output.dta" of the first moves to "Working.dta"), on one thread.
Scenario TwoPasses() {
    Scenario row;
    row.params = {"EquilibriumIter[1]\t1"};
    return row;
}

// What the planner does at a name that holds the killed run's file.
struct Edit {
    const char* what;
    std::function<void(const std::string& path)> make;
};

const Edit kEdits[] = {
    {"a new file of the planner's moved to the name (mv)",
     [](const std::string& path) {
         WriteFile(path + ".mine", "the planner's own file\r\n");
         fs::rename(path + ".mine", path);
     }},
    {"the run's file edited as sed -i edits it (a new file takes the name)",
     [](const std::string& path) {
         WriteFile(path + ".sed", "my edit\r\n" + ReadFile(path));
         fs::rename(path + ".sed", path);
     }},
    {"a line appended to the run's file (>>)",
     [](const std::string& path) {
         std::FILE* f = std::fopen(path.c_str(), "ab");
         ASSERT_NE(f, nullptr);
         std::fputs("my added line\r\n", f);
         std::fclose(f);
     }},
    {"the run's file cut short (truncate -s 7)", [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 7), 0); }},
    {"another file copied over the run's (cp)",
     [](const std::string& path) {
         std::FILE* f = std::fopen(path.c_str(), "wb");
         ASSERT_NE(f, nullptr);
         std::fputs("another file of the planner's, copied over this one\r\n", f);
         std::fclose(f);
     }},
};

// What stands under the project folder but the History and the records of the
// links set aside (which the start writes anew with the entries it keeps).
std::map<std::string, std::string> WithoutHistoryAndRecords(std::map<std::string, std::string> names) {
    std::erase_if(names, [](const auto& name) {
        return name.first == "Reports/History.txt" || name.first.ends_with(".kez-set-aside");
    });
    return names;
}

// Runs `killed` in a child killed once the run has written every output,
// before its end puts the links back; whether it was so killed.
bool KilledAtItsEnd(ScenarioRun& killed) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        killed.ctx.steps->RunAutoConversions = [](Context&) { ::raise(SIGKILL); };
        killed.Run();
        ::_exit(0);
    }
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(FilesAtSetAsideNames, APlannersFileAtANameWhoseLinkIsAsideStopsTheNextRunAtItsStart) {
    for (const Edit& edit : kEdits) {
        SCOPED_TRACE(edit.what);
        ScenarioRun killed(TwoPasses(), 1);
        const std::string folder = killed.folder;
        const std::string planner = killed.scratch.SubFolder("planner");
        std::map<std::string, std::string> behind;  // name -> the file behind its link
        std::map<std::string, std::string> theirs;  // name -> what that file holds
        int n = 0;
        for (const std::string& name : kNames) {
            const std::string at = folder + name;
            const std::string file = planner + "file" + std::to_string(n++);
            WriteFile(file, fixture::FileExists(at) ? ReadFile(at) : "the planner's file at " + name + "\r\n");
            fs::remove(at);
            fs::create_symlink(file, at);
            behind[name] = file;
            theirs[name] = ReadFile(file);
        }
        ASSERT_TRUE(KilledAtItsEnd(killed)) << "the run was not killed at its end";
        std::map<std::string, std::string> left;  // name -> what the planner left there
        for (const std::string& name : kNames) {
            const std::string at = folder + name;
            ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(at))) << name << ": the run's file is not at the name";
            edit.make(at);
            left[name] = ReadFile(at);
        }
        const auto before = fixture::Snapshot(folder);

        ScenarioRun next(TwoPasses(), 1);
        next.folder = folder;
        next.Run();
        // Not a run that ended "Terminated": the Run command's status is that of
        // links not put back (7).
        EXPECT_FALSE(next.Terminated());
        const std::string history = ReadFile(folder + "Reports/History.txt");
        EXPECT_EQ(history.find("Terminated"), std::string::npos);
        EXPECT_EQ(history.find("Done"), std::string::npos);
        EXPECT_EQ(WithoutHistoryAndRecords(fixture::Snapshot(folder)), WithoutHistoryAndRecords(before))
            << "the refused run wrote more than its History";
        const std::vector<std::string>& named = next.ctx.run.TextsNotGiven;
        EXPECT_EQ(named.size(), kNames.size());
        for (const std::string& name : kNames) {
            const std::string at = folder + name;
            EXPECT_FALSE(fs::is_symlink(at)) << name << ": the link was put back over the planner's file";
            EXPECT_EQ(ReadFile(at), left[name]) << name << ": the planner's file was not kept";
            EXPECT_EQ(ReadFile(behind[name]), theirs[name]) << name << ": the file behind the link changed";
            bool said = false;
            for (const std::string& entry : named) {
                said = said || (entry.find(at + " to " + behind[name]) != std::string::npos &&
                                entry.find("move that file away") != std::string::npos);
            }
            EXPECT_TRUE(said) << name << ": not named with its link and what to do";
            EXPECT_NE(history.find("The run is not made: it would write over " + at + ","), std::string::npos) << name;
        }

        // The advice followed: the next run puts every link back and ends "Done".
        for (const std::string& name : kNames) fs::rename(folder + name, planner + "moved" + std::to_string(n++));
        ScenarioRun then(TwoPasses(), 1);
        then.folder = folder;
        then.Run();
        EXPECT_FALSE(then.Terminated());
        EXPECT_EQ(then.ctx.run.TextsNotGiven, std::vector<std::string>{});
        EXPECT_NE(ReadFile(folder + "Reports/History.txt").find("Done"), std::string::npos);
        for (const std::string& name : kNames) {
            std::error_code ec;
            EXPECT_TRUE(fs::is_symlink(folder + name, ec) && fs::read_symlink(folder + name, ec) == fs::path(behind[name]))
                << name << ": the link is not back";
        }
    }
}

// A run killed with "Reports/MOE.txt" aside (the name holding the run's own
// file); the planner then puts a file of their own at ".MOE.txt.link", where
// the start makes the link again beside its name to put it back. The next
// start never makes the link over that file nor takes it away: it names the
// file in the way, keeps the link's entry, and the run is not made (nothing
// but the History written, the run's own file still at the name), as the
// project of a cascade's folder too. Once the planner has moved the file
// away, the run after puts the link back and ends "Done".
TEST(FilesAtSetAsideNames, AFileInTheWayOfAPutBackStopsTheNextRunAtItsStart) {
    for (const bool cascade : {false, true}) {
        SCOPED_TRACE(cascade ? "the folder of a cascade" : "the project run");
        ScenarioRun killed(TwoPasses(), 1);
        const std::string folder = killed.folder;
        const std::string planner = killed.scratch.SubFolder("planner");
        const std::string name = folder + "Reports/MOE.txt";
        const std::string beside = folder + "Reports/.MOE.txt.link";
        WriteFile(planner + "MOE.txt", ReadFile(name));
        fs::remove(name);
        fs::create_symlink(planner + "MOE.txt", name);
        const std::string theirs = ReadFile(planner + "MOE.txt");
        ASSERT_TRUE(KilledAtItsEnd(killed)) << "the run was not killed at its end";
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << "the run's file is not at the name";
        const std::string runs = ReadFile(name);
        WriteFile(beside, "the planner's notes\r\n");
        const auto before = fixture::Snapshot(folder);

        // The next run: of the project itself, or of a project whose cascade folder it is.
        Scenario row = TwoPasses();
        if (cascade) row.params.insert(row.params.end(), {"CascadeDirectory[1]\t" + folder, "MaximumCascades[1]\t1"});
        ScenarioRun next(row, 1);
        if (!cascade) next.folder = folder;
        next.Run();
        EXPECT_EQ(ReadFile(beside), "the planner's notes\r\n");
        EXPECT_EQ(ReadFile(name), runs) << "the run wrote at the name whose link is aside";
        EXPECT_EQ(ReadFile(planner + "MOE.txt"), theirs);
        EXPECT_EQ(WithoutHistoryAndRecords(fixture::Snapshot(folder)), WithoutHistoryAndRecords(before))
            << "the refused run wrote more than its History";
        const std::string history = ReadFile(next.folder + "Reports/History.txt");
        EXPECT_NE(history.find("The run is not made: the link " + name + " to " + planner + "MOE.txt"),
                  std::string::npos)
            << history;
        bool said = false;
        for (const std::string& entry : next.ctx.run.TextsNotGiven) {
            said = said || (entry.find(beside) != std::string::npos && entry.find("move it away") != std::string::npos);
        }
        EXPECT_TRUE(said) << testing::PrintToString(next.ctx.run.TextsNotGiven);
        if (!cascade) {
            EXPECT_EQ(history.find("Done"), std::string::npos);
            EXPECT_EQ(history.find("Terminated"), std::string::npos);
        }

        // The advice followed: the run after puts the link back and ends "Done".
        fs::rename(beside, planner + "moved away");
        ScenarioRun then(TwoPasses(), 1);
        then.folder = folder;
        then.Run();
        EXPECT_FALSE(then.Terminated());
        EXPECT_EQ(then.ctx.run.TextsNotGiven, std::vector<std::string>{});
        EXPECT_NE(ReadFile(folder + "Reports/History.txt").find("Done"), std::string::npos);
        std::error_code ec;
        EXPECT_TRUE(fs::is_symlink(name, ec) && fs::read_symlink(name, ec) == fs::path(planner + "MOE.txt"));
    }
}

// A run killed with "Reports/MOE.txt" aside; its record is then changed: one
// letter of the link's text ("MOE.txt" to "MOF.txt", another file of the
// planner's): the line's check no longer holds. The next start puts no link
// back to where the record now says: it names the record (damaged), keeps it
// as it is, and the run is not made; neither file of the planner's is written.
TEST(FilesAtSetAsideNames, ARecordThatNoLongerTellsTheTruthStopsTheNextRunAtItsStart) {
    {
        ScenarioRun killed(TwoPasses(), 1);
        const std::string folder = killed.folder;
        const std::string planner = killed.scratch.SubFolder("planner");
        const std::string name = folder + "Reports/MOE.txt";
        WriteFile(planner + "MOE.txt", ReadFile(name));
        WriteFile(planner + "MOF.txt", "the planner's other measures\r\n");
        fs::remove(name);
        fs::create_symlink(planner + "MOE.txt", name);
        const std::string theirs = ReadFile(planner + "MOE.txt");
        ASSERT_TRUE(KilledAtItsEnd(killed)) << "the run was not killed at its end";
        ASSERT_TRUE(fs::is_regular_file(fs::symlink_status(name))) << "the run's file is not at the name";
        const std::string runs = ReadFile(name);
        const std::string record = folder + "Reports/.kez-set-aside";
        std::string changed;
        std::istringstream lines(ReadFile(record));
        for (std::string line; std::getline(lines, line);) {
            const std::size_t at = line.find("planner/MOE.txt\t");
            if (at != std::string::npos) {
                line[at + std::string("planner/MO").size()] = 'F';
            }
            changed += line + "\n";
        }
        ASSERT_NE(changed, ReadFile(record)) << "the record does not name the link";
        WriteFile(record, changed);
        const auto before = fixture::Snapshot(folder);

        ScenarioRun next(TwoPasses(), 1);
        next.folder = folder;
        next.Run();
        EXPECT_EQ(ReadFile(name), runs) << "the run wrote at the name whose link is aside";
        EXPECT_EQ(ReadFile(planner + "MOE.txt"), theirs);
        EXPECT_EQ(ReadFile(planner + "MOF.txt"), "the planner's other measures\r\n");
        EXPECT_EQ(WithoutHistoryAndRecords(fixture::Snapshot(folder)), WithoutHistoryAndRecords(before))
            << "the refused run wrote more than its History";
        const std::string history = ReadFile(folder + "Reports/History.txt");
        EXPECT_NE(history.find("The run is not made: "), std::string::npos) << history;
        EXPECT_NE(history.find(record + " of what a killed run set aside is damaged"), std::string::npos) << history;
        EXPECT_EQ(history.find("Done"), std::string::npos);
        EXPECT_EQ(ReadFile(record), changed) << "the damaged record was not kept as it is";
    }
}

}  // namespace
}  // namespace kez
