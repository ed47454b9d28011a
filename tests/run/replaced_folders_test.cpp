// A run answers for the folders that stand at its paths while it runs: a folder
// deleted and made again, or replaced by an exact copy, while the run holds it
// (no notice of the folder's going comes then), the project reached through a
// symbolic link that is pointed at another folder, and the project set aside
// and another put in its place between two runs of one window. Each run leaves
// what a plain run of the folder standing there leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "model/context.h"
#include "run/project/user_hooks.h"
#include "run/run_drivers.h"
#include "support/sample_run.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

// The reports and temporary folders' files by their paths under the project,
// the History (its time lines) and the Town's placeholders ".gitkeep" aside.
std::map<std::string, std::string> Outputs(const std::string& project) {
    std::map<std::string, std::string> files;
    for (const std::string folder : {"Reports/", "Temp/"}) {
        for (const auto& [name, text] : fixture::FilesUnder(project + folder)) {
            if (name != "History.txt" && name != ".gitkeep") files[folder + name] = text;
        }
    }
    return files;
}

std::string LastLine(const fixture::SampleProjectRun& run) {
    return run.host.historyLines.empty() ? std::string() : run.host.historyLines.back();
}

// A twin of "AddVTrips.txt" with one cell changed, in `project`: the case rule picks it.
void AddTwin(const std::string& project) {
    std::string text = fixture::ReadFile(project + "AddVTrips.txt");
    const std::size_t at = text.find("0 40 60 30");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 10, "0 90 60 30");
    fixture::WriteFile(project + "ADDVTRIPS.TXT", text);
}

// A plain run of the Town, on one thread (the per-worker files are then the
// same from run to run), with a twin of "AddVTrips.txt" when `twin`.
struct PlainRun : fixture::SampleProjectRun {
    explicit PlainRun(bool twin) : SampleProjectRun(1) {
        if (twin) AddTwin(folder);
        RunWithCascades(ctx);
        EXPECT_EQ(LastLine(*this).rfind("Done", 0), 0u) << LastLine(*this);
    }
};

// The folder (ending with '/') replaced by an exact copy: the copy is made
// beside it and moved into its place once the folder is deleted, as a sync tool
// may do.
void ReplaceByCopy(const std::string& folder) {
    const std::string copy = folder.substr(0, folder.size() - 1) + ".copy";
    fs::copy(folder, copy, fs::copy_options::recursive);
    fs::remove_all(folder);
    fs::rename(copy, folder);
}

TEST(ReplacedFolders, AFolderDeletedOrReplacedWhileTheRunHoldsItLeavesWhatAPlainRunLeaves) {
    const auto plain = Outputs(PlainRun(false).folder);
    ASSERT_GT(plain.size(), 20u);
    struct Case {
        const char* name;
        std::function<void(fixture::SampleProjectRun&, const UserHooks::Entry&)> place;
        std::function<void(fixture::SampleProjectRun&)> change;
    };
    const Case cases[] = {
        {"PreRun deletes the reports folder and makes it again",
         [](fixture::SampleProjectRun& run, const UserHooks::Entry& hook) { run.ctx.hooks->PreRun = hook; },
         [](fixture::SampleProjectRun& run) {
             fs::remove_all(run.reports);
             fs::create_directory(run.reports);
         }},
        {"PostPaths replaces the reports folder by an exact copy",
         [](fixture::SampleProjectRun& run, const UserHooks::Entry& hook) { run.ctx.hooks->PostPaths = hook; },
         [](fixture::SampleProjectRun& run) { ReplaceByCopy(run.reports); }},
        {"PostPaths replaces the temporary folder by an exact copy",
         [](fixture::SampleProjectRun& run, const UserHooks::Entry& hook) { run.ctx.hooks->PostPaths = hook; },
         [](fixture::SampleProjectRun& run) { ReplaceByCopy(run.temp); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::SampleProjectRun run(1);
        int changes = 0;
        c.place(run, [&] {
            c.change(run);
            ++changes;
            return true;
        });
        RunWithCascades(run.ctx);
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(LastLine(run).rfind("Done", 0), 0u)
            << LastLine(run) << (run.host.messageBoxes.empty() ? "" : "\n" + run.host.messageBoxes.back().text);
        fixture::ExpectSameFiles(plain, Outputs(run.folder), "was not written", "differs from a plain run's");
    }
}

// "b" is the project of a plain run of the Town with a case twin of
// "AddVTrips.txt" put in afterwards. The project folder "sample" is a link to a
// copy of the Town, "a", that is pointed at "b" by the PreRun hook or between
// two runs of one window; or the window's project is set aside after a run
// stopped at its start and "b" is copied in its place. The run then leaves in
// "b" what a plain run of the Town with the twin leaves.
TEST(ReplacedFolders, AProjectFolderThatLeadsElsewhereIsRunAsTheFolderItLeadsTo) {
    const PlainRun plain(false);
    const auto twin = Outputs(PlainRun(true).folder);
    ASSERT_NE(Outputs(plain.folder), twin);  // the twin is read: the runs below prove something
    enum class When { PreRun, BetweenRuns, SetAside };
    const struct {
        const char* name;
        When when;
    } cases[] = {{"the link pointed at b by PreRun", When::PreRun},
                 {"the link pointed at b between two runs", When::BetweenRuns},
                 {"the project set aside after a run stopped at its start, and b copied in its place", When::SetAside}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fixture::SampleProjectRun run(1);
        const std::string project = run.folder.substr(0, run.folder.size() - 1);
        const std::string a = run.scratch.Path("a"), b = run.scratch.Path("b");
        fs::copy(plain.folder, b, fs::copy_options::recursive);
        AddTwin(b + "/");
        if (c.when != When::SetAside) {
            fs::rename(project, a);
            fs::create_directory_symlink(a, project);
        }
        const auto pointAtB = [&] {
            fs::remove(project);
            fs::create_directory_symlink(b, project);
        };
        if (c.when == When::PreRun) {
            run.ctx.hooks->PreRun = [&] {
                pointAtB();
                return true;
            };
        } else {
            const bool stopped = c.when == When::SetAside;
            run.ctx.hooks->PreRun = [stopped] { return !stopped; };
            RunWithCascades(run.ctx);
            ASSERT_EQ(LastLine(run).rfind(stopped ? "PreRun termination." : "Done", 0), 0u) << LastLine(run);
            run.ctx.hooks->PreRun = [] { return true; };
            if (c.when == When::BetweenRuns) {
                pointAtB();
            } else {
                fs::rename(project, project + ".run1");
                fs::copy(b, project, fs::copy_options::recursive);
            }
        }
        RunWithCascades(run.ctx);
        EXPECT_EQ(LastLine(run).rfind("Done", 0), 0u)
            << LastLine(run) << (run.host.messageBoxes.empty() ? "" : "\n" + run.host.messageBoxes.back().text);
        fixture::ExpectSameFiles(twin, Outputs(run.folder), "was not written", "differs from a plain run's");
    }
}

}  // namespace
}  // namespace kez
