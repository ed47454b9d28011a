// What whole runs do with what stands at the names of their outputs (a file of
// another case: name_cases_test.cpp): a symbolic link is the planner's, and
// the file behind it ends either as it was or holding what a plain run leaves at
// the name; a link to what is no file is refused, or written through when it is
// a character device, or deleted itself at a name the run deletes; a file the
// planner protected is never written, replaced or deleted; a file written from
// its start keeps its owner, its attributes and its readers.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/messages/outside_stop.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "run/model_steps.h"
#include "run/project/run_file_names.h"
#include "platform/set_aside_record.h"
#include "run/project/startup.h"
#include "run/project/user_hooks.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;
using fixture::Scenario;
using fixture::ScenarioRun;
using fixture::WriteFile;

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

// The stop message of the run, "" when it ended without one.
std::string StopMessage(const ScenarioRun& run) {
    const std::vector<std::string> stops = run.StopMessages();
    return stops.empty() ? std::string() : stops.front();
}

// A character device of the test's own (the null device's numbers), or false
// where devices cannot be made or used here.
bool MakeDevice(const std::string& path) {
    if (::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) != 0) return false;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
    return fd >= 0 && ::close(fd) == 0;
}

// `text` without the History's lines that name a file of the project folder the
// run replaces and does not read: a planner's file linked at such a name stands
// there, where the plain run found none.
std::string WithoutReplacedFilesNamed(std::string text) {
    const std::string mark = "of the project folder, which this run does not read";
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;) {
        const std::size_t begin = text.rfind('\n', at) == std::string::npos ? 0 : text.rfind('\n', at) + 1;
        const std::size_t end = text.find('\n', at);
        text.erase(begin, end == std::string::npos ? std::string::npos : end + 1 - begin);
    }
    return text;
}

// Every name the examples touch a symbolic link to a file of the planner's of its
// own (the parameters' holding them): the run ends as a plain run does, each file
// behind a link either keeps the planner's text or holds what the plain run leaves
// at the name, no planner's file becomes a link, and every link stays.
TEST(RunOutputNames, EveryNameLinkedAtOnceLeavesEachPlannersFileAsItWasOrAsThePlainRunLeavesIt) {
    for (const char* base : {"", "intervals", "refine"}) {
        SCOPED_TRACE(*base ? base : "sample");
        Scenario row;
        row.base = base;
        ScenarioRun plain(row, 2);
        plain.Run();
        ASSERT_FALSE(plain.Terminated());
        const std::map<std::string, std::string> expected = plain.ComparableFiles();

        ScenarioRun linked(row, 2);
        const std::string planner = linked.scratch.SubFolder("planner");
        std::map<std::string, std::string> targets;  // name -> the planner's file
        std::map<std::string, std::string> placed;   // the planner's file -> its text before the run
        int n = 0;
        for (const std::string& name : TouchedNames(plain)) {
            if (fixture::IsWorkerPartFile(fs::path(name).filename().string())) continue;
            // A work name is the run's own: anything of the planner's there refuses the run.
            if (IsReplacementWorkName(fs::path(name).filename().string())) continue;
            const std::string at = linked.folder + name;
            const std::string target = planner + "file" + std::to_string(++n);
            // A file the project holds keeps its text behind the link: the run reads it.
            const std::string text = fixture::FileExists(at) ? ReadFile(at) : "the planner's file " + name;
            WriteFile(target, text);
            fs::remove(at);
            fs::create_directories(fs::path(at).parent_path());
            fs::create_symlink(target, at);
            targets[name] = target;
            placed[target] = text;
        }
        ASSERT_GT(targets.size(), 90u);

        linked.Run();

        ASSERT_FALSE(linked.Terminated()) << StopMessage(linked);
        std::map<std::string, std::string> plainByLower, afterByLower;
        for (const auto& [name, text] : expected) plainByLower[LowerAscii(name)] = text;
        for (const auto& [name, text] : linked.ComparableFiles()) afterByLower[LowerAscii(name)] = text;
        for (const auto& [name, target] : targets) {
            SCOPED_TRACE(name);
            EXPECT_FALSE(fs::is_symlink(target));
            if (fs::is_symlink(linked.folder + name)) {
                EXPECT_EQ(fs::read_symlink(linked.folder + name), fs::path(target));
            } else {
                // Only a link at a name the run deletes at its start goes, itself.
                const fs::path path(name);
                const std::string own = path.filename().string();
                const bool reports = path.parent_path() == "Reports";
                EXPECT_TRUE((reports && IsStaleReport(linked.ctx, own)) ||
                            IsRunWorkFile(linked.ctx, reports ? RunFolder::Reports : RunFolder::Temporary, own) ||
                            IsRunWorkFile(linked.ctx, RunFolder::Project, own));
            }
            if (ReadFile(target) == placed[target]) continue;  // left as it was
            const auto plainFile = plainByLower.find(LowerAscii(name));
            ASSERT_NE(plainFile, plainByLower.end()) << "changed, though the plain run leaves no file there";
            ASSERT_TRUE(afterByLower.count(LowerAscii(name)));
            EXPECT_EQ(WithoutReplacedFilesNamed(afterByLower.at(LowerAscii(name))), plainFile->second);
        }
    }
}

// What a link at an output's name leads to, when it is no regular file: a device
// at a report written only (a stale result written again, one written from its
// start, one replaced whole) is written through and stays; a loop of links, a
// folder or a pipe at a name the run writes or moves is refused at the start,
// naming the name and what it leads to, before anything but the History is
// written. A row that cannot be set up here (no device can be made) is passed
// over alone.
TEST(RunOutputNames, ALinkToWhatIsNoFileIsWrittenThroughDeletedOrRefused) {
    const struct {
        const char* what;
        const char* name;
        const char* lead;  // "device", "folder", "pipe", "loop"
        const char* refusal;  // a part of the stop's detail; "" for a run that ends Done
    } rows[] = {
        {"a device at a stale result written again", "Reports/Summary.txt", "device", ""},
        {"a device at a report written from its start", "Reports/LinkRMSE1.txt", "device", ""},
        {"a device at a file replaced whole", "Reports/AddDistance.txt", "device", ""},
        {"a loop at a network the run moves", "Reports/Working.dta", "loop", "a symbolic link that leads round a loop"},
        {"a folder at a report", "Reports/CycleLn.txt", "folder", "a symbolic link to a folder"},
        {"a pipe at a work file", "Temp/TTimes.tmp", "pipe", "a symbolic link to a pipe"},
    };
    std::vector<std::string> skipped;
    for (const auto& r : rows) {
        SCOPED_TRACE(r.what);
        ScenarioRun run(Scenario{}, 2);
        run.Run();
        ASSERT_FALSE(run.Terminated());
        const std::string planner = run.scratch.SubFolder("planner");
        const std::string at = run.folder + r.name;
        std::string target = planner + "thing";
        const std::string lead = r.lead;
        if (lead == "device" && !MakeDevice(target)) {
            skipped.push_back(r.what);  // this row only: the others still run
            continue;
        }
        if (lead == "folder") fs::create_directory(target);
        if (lead == "pipe") {
            ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
        }
        if (lead == "loop") {
            fs::create_symlink(planner + "x2", planner + "x1");
            fs::create_symlink(at, planner + "x2");
            target = planner + "x1";
        }
        fs::remove(at);
        fs::create_symlink(target, at);
        struct stat before {};
        ::lstat(target.c_str(), &before);
        const std::map<std::string, std::string> files = fixture::FilesUnder(run.folder);

        run.Run();

        struct stat now {};
        ASSERT_EQ(::lstat(target.c_str(), &now), 0);
        EXPECT_EQ(now.st_ino, before.st_ino);
        EXPECT_EQ(now.st_mode & S_IFMT, before.st_mode & S_IFMT);
        if (std::string(r.refusal).empty()) {
            EXPECT_FALSE(run.Terminated()) << StopMessage(run);
            ASSERT_TRUE(fs::is_symlink(at));
            EXPECT_EQ(fs::read_symlink(at), fs::path(target));
            continue;
        }
        EXPECT_TRUE(run.Terminated());
        const std::string stop = StopMessage(run);
        EXPECT_EQ(stop.rfind("Cannot write file!", 0), 0u) << stop;
        const std::string history = ReadFile(run.folder + "Reports/History.txt");
        EXPECT_NE(history.find(at + ": " + r.refusal), std::string::npos) << history;
        EXPECT_EQ(fs::read_symlink(at), fs::path(target));
        // Nothing but the History was written.
        std::map<std::string, std::string> written = fixture::FilesUnder(run.folder);
        std::map<std::string, std::string> kept = files;
        written.erase("Reports/History.txt");
        kept.erase("Reports/History.txt");
        fixture::ExpectSameFiles(kept, written);
    }
    for (const std::string& row : skipped) std::cout << "[  SKIPPED ROW ] " << row << ": no device can be made here\n";
}

// A file the planner protected from writing (its mode gives the run's user no
// write permission; for root, no write bit at all) at a name the run writes,
// replaces or deletes: the run is refused at its start naming the file, and
// nothing but the History is written; the History itself is refused with its own
// headline; "Param.txt" is left as written and the run goes on.
TEST(RunOutputNames, AProtectedFileIsNeverWrittenReplacedOrDeleted) {
    const struct {
        const char* name;
        const char* stop;  // the headline; "" for a run that ends Done
    } rows[] = {
        {"Reports/MOE.txt", "Cannot write file!"},      // a stale result the run deletes
        {"Reports/Output.dta", "Cannot write file!"},   // the network the passes move
        {"Reports/VehTrips.txt", "Cannot write file!"}, {"Reports/Table.bin", "Cannot write file!"},
        {"Reports/LinkLabl.txt", "Cannot write file!"}, {"Temp/TTimes.tmp", "Cannot write file!"},
        {"Reports/History.txt", "Reports folder not found!"},
        {"Param.txt", ""},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        ScenarioRun run(Scenario{}, 2);
        run.Run();
        ASSERT_FALSE(run.Terminated());
        const std::string at = run.folder + r.name;
        ASSERT_TRUE(fixture::FileExists(at));
        if (std::string(r.name) == "Param.txt") {
            // A file of the planner's own lines, which a save would rewrite.
            WriteFile(at, ReadFile(at) + "MaxThreads[1]\t2\r\n");
        }
        ::chmod(at.c_str(), 0444);
        const std::string text = ReadFile(at);
        const std::map<std::string, std::string> files = fixture::FilesUnder(run.folder);

        run.Run();

        struct stat st {};
        ASSERT_EQ(::stat(at.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0444u);
        EXPECT_EQ(ReadFile(at), text);
        if (std::string(r.stop).empty()) {
            EXPECT_FALSE(run.Terminated()) << StopMessage(run);
            const std::string history = ReadFile(run.folder + "Reports/History.txt");
            EXPECT_NE(history.find("Param.txt left as written, not saved: "), std::string::npos);
            EXPECT_NE(history.find("protected from writing"), std::string::npos);
            continue;
        }
        EXPECT_TRUE(run.Terminated());
        const std::string stop = StopMessage(run);
        EXPECT_EQ(stop.rfind(r.stop, 0), 0u) << stop;
        EXPECT_NE(stop.find(fs::path(r.name).filename().string()), std::string::npos) << stop;
        EXPECT_NE(stop.find("protected from writing"), std::string::npos) << stop;
        std::map<std::string, std::string> written = fixture::FilesUnder(run.folder);
        std::map<std::string, std::string> kept = files;
        written.erase("Reports/History.txt");
        kept.erase("Reports/History.txt");
        fixture::ExpectSameFiles(kept, written);
    }
}

// A report and the History written from their start over a finished run's keep
// what made them the planner's: their owner and group, their extended attributes,
// and their readers (one following the History, as `tail -f` does, reads the new
// run's lines).
TEST(RunOutputNames, AFileWrittenFromItsStartStaysThePlannersFile) {
    ScenarioRun run(Scenario{}, 2);
    run.Run();
    ASSERT_FALSE(run.Terminated());
    const std::string history = run.folder + "Reports/History.txt";
    const std::string labels = run.folder + "Reports/LinkLabl.txt";
    const bool givenAway = ::chown(labels.c_str(), 4321, 4321) == 0 && ::chown(history.c_str(), 4321, 4321) == 0;
    const bool attributed = ::setxattr(labels.c_str(), "user.kez", "team", 4, 0) == 0;
    if (!givenAway && !attributed) GTEST_SKIP() << "files can neither be given away nor marked here";
    const int follower = ::open(history.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(follower, 0);

    run.Run();

    ASSERT_FALSE(run.Terminated()) << StopMessage(run);
    if (givenAway) {
        for (const std::string& path : {labels, history}) {
            struct stat st {};
            ASSERT_EQ(::stat(path.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 4321u) << path;
            EXPECT_EQ(st.st_gid, 4321u) << path;
        }
    }
    if (attributed) {
        char value[8] = {};
        EXPECT_EQ(::getxattr(labels.c_str(), "user.kez", value, sizeof value), 4);
    }
    std::string followed;
    char block[4096];
    for (ssize_t got; (got = ::pread(follower, block, sizeof block, static_cast<off_t>(followed.size()))) > 0;) {
        followed.append(block, static_cast<std::size_t>(got));
    }
    ::close(follower);
    EXPECT_EQ(followed, ReadFile(history));
    EXPECT_NE(followed.find("Done"), std::string::npos);
}

// A run killed while links at its outputs' names were set aside leaves their
// record in the reports folder; the next run's start puts each link back before
// it touches any output, its History says so, and the file behind the link then
// gets what that run writes.
TEST(RunOutputNames, TheNextRunPutsBackTheLinksAKilledRunSetAside) {
    ScenarioRun run(Scenario{}, 2);
    const std::string reports = run.folder + "Reports/";
    const std::string planner = run.scratch.SubFolder("planner");
    WriteFile(planner + "LinkLabl.txt", "the planner's labels");
    // What a run killed after it set the link aside leaves: its own file at the
    // name, a work file beside the planner's, and the record.
    WriteFile(reports + "LinkLabl.txt", "half of the killed run's report");
    WriteFile(planner + ".LinkLabl.txt.part", "half of a copy");
    {
        SetAsideRecord record;
        record.Place(reports);
        ASSERT_TRUE(record.LinkAside(reports + "LinkLabl.txt", planner + "LinkLabl.txt"));
        ASSERT_TRUE(record.FileAt(reports + "LinkLabl.txt", *RunFileAt(reports + "LinkLabl.txt", false)));
        ASSERT_TRUE(record.WorkMade(planner + ".LinkLabl.txt.part", reports + "LinkLabl.txt",
                                    RunFileAt(planner + ".LinkLabl.txt.part", false)));
    }

    run.Run();

    ASSERT_FALSE(run.Terminated()) << StopMessage(run);
    ASSERT_TRUE(fs::is_symlink(reports + "LinkLabl.txt"));
    EXPECT_EQ(fs::read_symlink(reports + "LinkLabl.txt"), fs::path(planner + "LinkLabl.txt"));
    EXPECT_NE(ReadFile(planner + "LinkLabl.txt"), "the planner's labels");  // the run's labels
    EXPECT_EQ(fixture::FileNames(planner), std::vector<std::string>{"LinkLabl.txt"});
    EXPECT_FALSE(fixture::FileExists(reports + std::string(SetAsideRecord::kName)));
    const std::string history = ReadFile(reports + "History.txt");
    EXPECT_NE(history.find("The link " + reports + "LinkLabl.txt"), std::string::npos);
    EXPECT_NE(history.find("The work file " + planner + ".LinkLabl.txt.part"), std::string::npos);
    EXPECT_TRUE(run.ctx.run.TextsNotGiven.empty());
}

// A record of set-aside links in the project folder whose lines name the
// input network and a trip table as a killed run's work files (damaged, or
// edited by hand): the next run's start removes neither, its History says so,
// and the run reads both and ends "Done".
TEST(RunOutputNames, ARecordNamingTheInputsAsWorkFilesRemovesNeither) {
    ScenarioRun run(Scenario{}, 2);
    const std::string network = ReadFile(run.folder + "Town.dta");
    const std::string trips = ReadFile(run.folder + "AddVTrips.txt");
    const std::string record = run.folder + std::string(SetAsideRecord::kName);
    WriteFile(record, "work\t.\tTown.dta\nwork\t.\tAddVTrips.txt\n");

    run.Run();

    ASSERT_FALSE(run.Terminated()) << StopMessage(run);
    EXPECT_EQ(ReadFile(run.folder + "Town.dta"), network);
    EXPECT_EQ(ReadFile(run.folder + "AddVTrips.txt"), trips);
    EXPECT_FALSE(fixture::FileExists(record));
    const std::string history = ReadFile(run.folder + "Reports/History.txt");
    for (const char* name : {"Town.dta", "AddVTrips.txt"}) {
        EXPECT_NE(history.find("The file " + run.folder + name + ", which the record " + record +
                               " lists as a work file of a killed run, is not removed"),
                  std::string::npos)
            << name;
    }
    EXPECT_TRUE(run.ctx.run.TextsNotGiven.empty());
}

// The file behind a link that cannot be given the run's text (protected) stays
// as it was, its link is back, and the run says where its text is kept: a
// shortfall of the Run command (exit status 7 of the command line).
TEST(RunOutputNames, AFileBehindALinkNotGivenTheTextIsNamedAsAShortfall) {
    ScenarioRun run(Scenario{}, 2);
    const std::string reports = run.folder + "Reports/";
    const std::string planner = run.scratch.SubFolder("planner");
    const std::string behind = planner + "LinkLabl.txt";
    WriteFile(behind, "the planner's labels");
    fs::create_symlink(behind, reports + "LinkLabl.txt");
    // Protected once the run has set the link aside (a file protected before is
    // refused at the start).
    const std::string name = reports + "LinkLabl.txt";
    run.ctx.outputs.OnEachStep([&behind, &name] {
        if (!fs::is_symlink(name)) ::chmod(behind.c_str(), 0444);
    });

    run.Run();

    ASSERT_FALSE(run.Terminated()) << StopMessage(run);
    EXPECT_EQ(ReadFile(behind), "the planner's labels");
    EXPECT_EQ(fs::read_symlink(reports + "LinkLabl.txt"), fs::path(behind));
    ASSERT_EQ(run.ctx.run.TextsNotGiven.size(), 1u);
    EXPECT_NE(run.ctx.run.TextsNotGiven[0].find(reports + ".LinkLabl.txt.kept"), std::string::npos);
    EXPECT_TRUE(fixture::FileExists(reports + ".LinkLabl.txt.kept"));
    const std::vector<std::string> shortfalls = RunCommandShortfalls(run.ctx);
    ASSERT_EQ(shortfalls.size(), 1u);
    EXPECT_NE(shortfalls[0].find(".LinkLabl.txt.kept"), std::string::npos);
}

// A run stopped before its end (a signal, a fatal error, a hook's answer) puts
// back every link it set aside, those at the stale results of an earlier run
// that it would have written again included: the run did not write them, and
// the file behind each stays as it was. Only a run that ends "Done" without
// writing such a name deletes the link there.
TEST(RunOutputNames, AStoppedRunPutsBackEveryLinkItSetAside) {
    // Reports the run writes at its end, after the stops below.
    const char* const stale[] = {"Reports/MOE.txt", "Reports/SystemSt.txt"};
    const struct {
        const char* how;
        std::function<void(Context&)> arm;  // makes the run stop in its first pass
    } rows[] = {
        {"a signal",
         [](Context& ctx) {
             ctx.hooks->PostPaths = [&ctx] {
                 StopRunFor(ctx, "Stopped by SIGTERM.");
                 return true;
             };
         }},
        {"a fatal error",
         [](Context& ctx) {
             ctx.steps->RunLandUseModel = [](Context& c) {
                 ShowFatalError(c, "Cannot write file!", "a fault in the land use model", 0);
             };
         }},
        {"a hook's answer", [](Context& ctx) { ctx.hooks->PostPaths = [] { return false; }; }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.how);
        ScenarioRun earlier(Scenario{}, 2);
        earlier.Run();
        ASSERT_FALSE(earlier.Terminated()) << StopMessage(earlier);
        // The run over the earlier run's results, in a context of its own (as
        // the command line runs).
        ScenarioRun run(Scenario{}, 2);
        run.folder = earlier.folder;
        const std::string planner = run.scratch.SubFolder("planner");
        for (const char* name : stale) {
            const std::string behind = planner + fs::path(name).filename().string();
            WriteFile(behind, "the planner's own\r\n");
            fs::remove(run.folder + name);
            fs::create_symlink(behind, run.folder + name);
        }
        row.arm(run.ctx);

        run.Run();

        ASSERT_TRUE(run.Terminated());
        for (const char* name : stale) {
            SCOPED_TRACE(name);
            const std::string behind = planner + fs::path(name).filename().string();
            ASSERT_TRUE(fs::is_symlink(run.folder + name));
            EXPECT_EQ(fs::read_symlink(run.folder + name), fs::path(behind));
            EXPECT_EQ(ReadFile(behind), "the planner's own\r\n");
        }
        EXPECT_FALSE(fixture::FileExists(run.folder + "Reports/" + std::string(SetAsideRecord::kName)));
    }
}

}  // namespace
}  // namespace kez
