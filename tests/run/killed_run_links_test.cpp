// A whole run killed at a step of the output door with every output's name a
// symbolic link of the planner's: what the next run's start leaves at each name
// is the planner's link, and behind it either the planner's text or what a plain
// run writes there; the same when a second signal puts the links back at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "model/context.h"
#include "model/messages/outside_stop.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/set_aside_record.h"
#include "run/model_steps.h"
#include "run/passes/pass_preparation.h"
#include "run/passes/pass_steps.h"
#include "run/project/run_file_names.h"
#include "run/project/run_start.h"
#include "run/project/startup.h"
#include "support/child_process.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;
using fixture::Snapshot;
using fixture::Scenario;
using fixture::ScenarioRun;
using fixture::WriteFile;

// The sample in its shortest form: the free-flow pass alone, on one thread, so
// that the door's steps come in the same order in every run.
Scenario OnePass() {
    Scenario row;
    row.params = {"EquilibriumIter[1]\t0"};
    return row;
}

// The same keeping its reports in `reports` (an absolute Mask, as a scenario
// copy of a project keeps it).
Scenario OnePassReportingIn(const std::string& reports) {
    Scenario row = OnePass();
    row.params.push_back("Mask[1]\t" + reports);
    return row;
}

// Where a run keeps the record of the names of each of its folders.
std::vector<std::string> Records(const std::string& folder) {
    std::vector<std::string> records;
    for (const char* in : {"", "Reports/", "Temp/"}) records.push_back(folder + in + std::string(SetAsideRecord::kName));
    return records;
}
constexpr int kThreads = 1;

// A text as it compares between two copies of the project: its folder's path
// named alike.
std::string Comparable(std::string text, const std::string& folder) {
    const std::string bare = folder.substr(0, folder.size() - 1);
    for (std::size_t at = text.find(bare); at != std::string::npos; at = text.find(bare, at)) {
        text.replace(at, bare.size(), "<project>");
    }
    return text;
}

// Whether the run touched `name` (a path under the project folder) as one of
// its own work names: those are never the planner's.
bool RunsOwnWorkName(Context& ctx, const std::string& name) {
    const fs::path path(name);
    const std::string own = path.filename().string();
    const std::string folder = path.parent_path().string();
    const RunFolder where = folder == "Reports" ? RunFolder::Reports
                            : folder == "Temp"  ? RunFolder::Temporary
                                                : RunFolder::Project;
    return IsRunWorkFile(ctx, where, own);
}

// The names a plain run writes, moves or deletes under its project folder (the
// door's record of it), but its own work names; and what it leaves at each
// ("(none)" where it leaves nothing), its folder's path named alike.
struct PlainRun {
    std::vector<std::string> names;
    std::map<std::string, std::string> left;
    std::map<std::string, unsigned> what;  // by name: what the run did to it (OutputFiles::Touch)
    // The stale results of an earlier run that the run deletes and never writes:
    // a link there goes itself once a run has ended "Done" (the file behind it
    // stays); at those the run does not write again at all under its switches,
    // the run's start deletes it (`goneAtStart`).
    std::set<std::string> linkGoes;
    std::set<std::string> goneAtStart;
};

PlainRun RunPlainly() {
    PlainRun plain;
    ScenarioRun run(OnePass(), kThreads);
    run.Run();
    if (run.Terminated()) return plain;
    std::set<std::string> seen;
    constexpr unsigned kWrote = OutputFiles::kWritten | OutputFiles::kInPlace | OutputFiles::kAppended |
                                OutputFiles::kUpdated | OutputFiles::kRenamedTo;
    for (const auto& [path, what] : run.ctx.outputs.Touched()) {
        if (path.rfind(run.folder, 0) != 0) continue;
        const std::string name = path.substr(run.folder.size());
        plain.what[LowerAscii(name)] |= what;
        if (RunsOwnWorkName(run.ctx, name) || !seen.insert(LowerAscii(name)).second) continue;
        plain.names.push_back(name);
        const std::string at = run.folder + name;
        plain.left[name] = fixture::FileExists(at) ? Comparable(ReadFile(at), run.folder) : "(none)";
    }
    for (const std::string& name : plain.names) {
        const fs::path where(name);
        if (where.parent_path() == "Reports" && IsStaleReport(run.ctx, where.filename().string()) &&
            (plain.what.at(LowerAscii(name)) & kWrote) == 0) {
            plain.linkGoes.insert(name);
            if (!IsWrittenAgain(run.ctx, where.filename().string())) plain.goneAtStart.insert(name);
        }
    }
    return plain;
}

// A copy of the sample with a link at each of `names` to a file of the
// planner's of its own, in a folder beside the project; every third in a
// folder on another file system where one is at hand (`other`, "" for none).
// A name the project holds keeps its text behind the link (the run reads it).
struct LinkedProject {
    explicit LinkedProject(const std::vector<std::string>& names, const std::string& other)
        : run(OnePass(), kThreads), planner(run.scratch.SubFolder("planner")), other(other) {
        int n = 0;
        for (const std::string& name : names) {
            const std::string at = run.folder + name;
            const std::string behind = (!other.empty() && n % 3 == 2 ? other : planner) + "file" + std::to_string(n);
            ++n;
            const std::string text =
                fixture::FileExists(at) ? ReadFile(at) : "the planner's file at " + name;
            WriteFile(behind, text);
            ::chmod(behind.c_str(), 0640);
            fs::remove(at);
            fs::create_directories(fs::path(at).parent_path());
            fs::create_symlink(behind, at);
            links[name] = behind;
            before[name] = Comparable(text, run.folder);
        }
    }
    ScenarioRun run;
    std::string planner;
    std::string other;
    std::map<std::string, std::string> links;   // name -> the file behind its link
    std::map<std::string, std::string> before;  // name -> what that file held
};

// A work name (a name of the run's own too), a kept text or a record left in `folder`.
std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> left;
    for (const std::string& name : fixture::FileNames(folder)) {
        const bool kept = name.size() > 5 && name.compare(name.size() - 5, 5, ".kept") == 0;
        if (IsReplacementWorkName(name) || IsOwnName(name) || kept || name == SetAsideRecord::kName) {
            left.push_back(folder + name);
        }
    }
    return left;
}

// What is wrong at the names of `p` now, in the project folder where it stands
// (`folder`): a link missing or leading elsewhere, a file behind one that
// holds neither the planner's text nor the plain run's, or lost the planner's
// mode. A link at a stale result that a run ended "Done" without writing is
// gone where `ranToItsEnd`; one that no run writes again under the switches is
// gone once a run has started. The History is a log written through its link
// as the run goes (a reader following it sees each line): a killed run leaves
// its lines in it, and it is passed over here.
std::string WrongAtTheLinks(const LinkedProject& p, const std::string& folder, const PlainRun& plain,
                            bool ranToItsEnd) {
    std::string wrong;
    for (const auto& [name, behind] : p.links) {
        const std::string at = folder + name;
        std::error_code ec;
        if (!fs::is_symlink(at, ec)) {
            const bool mayBeGone = (ranToItsEnd && plain.linkGoes.count(name) > 0) || plain.goneAtStart.count(name) > 0;
            if (!mayBeGone || fs::exists(fs::symlink_status(at, ec))) {
                wrong += name + ": the link is not there; ";
            }
        } else if (fs::read_symlink(at, ec) != fs::path(behind)) {
            wrong += name + ": the link leads elsewhere; ";
        }
        if (LowerAscii(name) == "reports/history.txt") continue;
        const std::string text = fixture::FileExists(behind) ? Comparable(ReadFile(behind), folder) : "(none)";
        if (text != p.before.at(name) && text != plain.left.at(name)) {
            wrong += name + ": the file behind the link holds " + std::to_string(text.size()) +
                     " bytes, neither the planner's nor the plain run's; ";
        }
        struct stat st {};
        if (::stat(behind.c_str(), &st) == 0 && (st.st_mode & 07777) != 0640) wrong += name + ": the mode changed; ";
    }
    return wrong;
}

// The next run, stopped right after its start; `atItsStart` is called at its
// first door step, once it has put back what the record lists and before it
// touches any output. `atEachPutBack` is called before each change its start
// makes putting back what the record lists (what a kill there would leave).
void RunTheNextRun(ScenarioRun& run, const std::function<void()>& atItsStart,
                   const std::function<void()>& atEachPutBack = {}, bool named = false) {
    if (named) run.ctx.outputs.MakeNamedFilesOnly();
    bool first = true;
    run.ctx.outputs.OnEachStep([&] {
        if (first) atItsStart();
        first = false;
    });
    run.ctx.outputs.OnEachPutBackStep(atEachPutBack);
    RunControl control(run.ctx);
    control.Start({run.folder, "auto"}, run.folder);
    // The run's start is made as the pass is prepared.
    run.ctx.steps->PreparePass = [](Context& c) {
        PassSteps steps;
        steps.StartRun = [](Context& c2) {
            StartRun(c2);
            StopRunFor(c2, "stopped after the start");
        };
        PreparePassWith(c, steps);
    };
    control.RunCommand();
    if (first) atItsStart();
}

// The stride of the kill points over the steps between those chosen; set in
// the environment as KEZ_KILL_STRIDE, another (1: every step, a sweep of an
// hour or more, as on a file system of its own given as TMPDIR).
int Stride() {
    const char* given = std::getenv("KEZ_KILL_STRIDE");
    const int stride = given == nullptr ? 0 : std::atoi(given);
    return stride > 0 ? stride : 61;
}

// How a run is ended at its step.
enum class Ending { Kill, AtOnce };

// Where the next run finds the project of a run killed at its step (the kill
// points take them in turn).
enum class Where {
    AsRun,        // where the killed run had it
    AnotherPath,  // the killed run reached it through a link to its folder, gone since
    Renamed,      // its folder renamed
    Copied,       // its folder copied: the copy's run touches only the copy, then the project's own run
    // Another project keeps its reports in the killed project's reports folder
    // (an absolute Mask): its run touches nothing of the killed project's but
    // the names of that folder, and puts no link of its into its own folders;
    // then the project's own run.
    SharedReports,
    // A file of the planner's put at a name whose link is aside: the next run
    // keeps it and names it (exit status 7); once the planner has moved it
    // away, the run after puts the link back.
    PlannersFile,
};
constexpr Where kWheres[] = {Where::AsRun,  Where::AnotherPath,   Where::Renamed,
                             Where::Copied, Where::SharedReports, Where::PlannersFile};

const char* WhereWord(Where where) {
    switch (where) {
        case Where::AsRun: return "as the killed run had it";
        case Where::AnotherPath: return "reached by another path";
        case Where::Renamed: return "renamed";
        case Where::Copied: return "copied";
        case Where::SharedReports: return "its reports folder shared with another project";
        case Where::PlannersFile: return "with a file of the planner's at a name whose link is aside";
    }
    return "";
}

// The run of `p` ended at its door step `at` in a child; 1 when it ended
// there, 0 when it ran to its end first, 2 when a second signal's put-back
// came at its step but the run ended (perhaps "Done") before it was through,
// -1 when it ended otherwise. `named`: as on a file system that makes no file
// without a name.
int EndAtStep(LinkedProject& p, int at, Ending ending, bool named) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        OutputFiles& outputs = p.run.ctx.outputs;
        if (named) outputs.MakeNamedFilesOnly();
        std::atomic<int> step{0};
        std::atomic<bool> back{false};
        outputs.OnEachStep([&] {
            if (++step != at) return;
            if (ending == Ending::Kill) ::raise(SIGKILL);
            // The second signal's watch puts the links back from its own thread
            // while the run goes on; the program ends once the run has (the
            // longest the run may go on after it).
            std::thread([&outputs, &back] {
                outputs.PutLinksBackAtOnce();
                back = true;
            }).detach();
        });
        p.run.Run();
        // The put-back's thread not through when the run has ended: the run
        // went on to its end meanwhile, as it may until the program ends.
        const bool ranOn = step >= at && !back;
        while (step >= at && !back) std::this_thread::yield();
        ::_exit(ranOn ? 10 : step >= at ? 9 : 0);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    if (ending == Ending::Kill && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return 1;
    if (ending == Ending::AtOnce && WIFEXITED(status) && WEXITSTATUS(status) == 9) return 1;
    if (ending == Ending::AtOnce && WIFEXITED(status) && WEXITSTATUS(status) == 10) return 2;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

// The next run on `p` where it stands now (run.folder), and what is wrong
// at its start and after it (`wrong`, each finding beginning with `where`): a
// link not back or a file behind one neither as it was nor whole, the record
// left, a name that held something left empty by the start's put-back at any
// of its steps (a kill there would leave it so: a "Param.txt" missing makes the
// next run stop with no parameters, never reading its record), or a work
// name, kept text or record left after the run. The run stops after its start
// without writing the stale results: every link is back after it all the same.
void CheckTheNextRun(ScenarioRun& run, const LinkedProject& p, const PlainRun& plain, bool ranToItsEnd,
                     const std::string& where, std::string& wrong, bool named) {
    const std::string& folder = run.folder;
    std::vector<std::string> stood;
    int putBackSteps = 0;
    std::string emptied;
    RunTheNextRun(
        run,
        [&] {
            if (const std::string w = WrongAtTheLinks(p, folder, plain, ranToItsEnd); !w.empty()) {
                wrong += where + "at the next run's start: " + w;
            }
            for (const std::string& record : Records(folder)) {
                if (fixture::FileExists(record)) wrong += where + record + " is left at the next run's start; ";
            }
        },
        [&] {
            struct stat st {};
            if (putBackSteps++ == 0) {
                for (const auto& [name, behind] : p.links) {
                    if (::lstat((folder + name).c_str(), &st) == 0) stood.push_back(name);
                }
            }
            for (const std::string& name : stood) {
                if (::lstat((folder + name).c_str(), &st) != 0 && emptied.find(name + " ") == std::string::npos) {
                    emptied += name + " ";
                }
            }
        },
        named);
    if (!emptied.empty()) wrong += where + "the start's put-back left empty for a step: " + emptied + "; ";
    if (const std::string w = WrongAtTheLinks(p, folder, plain, ranToItsEnd); !w.empty()) {
        wrong += where + "after it: " + w;
    }
    for (const std::string& in : {folder, folder + "Reports/", folder + "Temp/", p.planner, p.other}) {
        if (in.empty()) continue;
        for (const std::string& left : Leftovers(in)) wrong += where + left + " is left; ";
    }
}

// One kill point: the findings (none: it held) written to `findings`. Killed,
// the next run finds the project `where` says. `ended` is the step at which the
// run has put back the last link it set aside: a second signal after it finds
// nothing aside, and the run, going on until the program ends, may end "Done"
// first and delete a link at a stale result it did not write, as such a run does.
int KillAt(const PlainRun& plain, const std::string& other, int at, Ending ending, Where where, bool named, int ended,
           const std::string& findings) {
    LinkedProject p(plain.names, other);
    const std::string folder = p.run.folder;
    const std::string scratch = p.run.scratch.Folder();
    if (where == Where::AnotherPath) {
        fs::create_directory_symlink(fs::path(folder).parent_path().filename(), scratch + "another-path");
        p.run.folder = scratch + "another-path/";
    }
    const int end = EndAtStep(p, at, ending, named);
    p.run.folder = folder;
    const bool ranToItsEnd = end == 0 || end == 2 || (ending == Ending::AtOnce && at > ended);
    std::string wrong;
    if (end < 0) wrong += "the run ended otherwise than at its step; ";
    if (ending == Ending::AtOnce) {
        // Put back at once: before any next run.
        if (const std::string w = WrongAtTheLinks(p, p.run.folder, plain, ranToItsEnd); !w.empty()) {
            wrong += "after the second signal: " + w;
        }
        for (const std::string& left : Leftovers(p.planner)) wrong += left + " is left; ";
        if (!other.empty()) {
            for (const std::string& left : Leftovers(other)) wrong += left + " is left; ";
        }
        for (const std::string& record : Records(p.run.folder)) {
            if (fixture::FileExists(record)) wrong += record + " is left; ";
        }
    } else if (where == Where::AnotherPath) {
        fs::remove(scratch + "another-path");
    } else if (where == Where::Renamed) {
        p.run.folder = scratch + "renamed/";
        fs::rename(folder, p.run.folder);
    } else if (where == Where::Copied) {
        // The copy's run, in a context of its own.
        ScenarioRun copy(OnePass(), kThreads);
        copy.folder = scratch + "copy/";
        fs::copy(folder, copy.folder, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        const std::map<std::string, std::string> left = Snapshot(folder);
        CheckTheNextRun(copy, p, plain, ranToItsEnd, "in the copy: ", wrong, named);
        if (Snapshot(folder) != left) wrong += "the copy's run changed the project it was copied from; ";
    } else if (where == Where::SharedReports) {
        // The other project's run, in a context of its own, on a fresh copy of the sample.
        ScenarioRun sharing(OnePassReportingIn(folder + "Reports/"), kThreads);
        const std::map<std::string, std::string> left = Snapshot(folder);
        const auto outsideReports = [](std::map<std::string, std::string> names) {
            std::erase_if(names, [](const auto& name) { return name.first.rfind("Reports", 0) == 0; });
            return names;
        };
        RunTheNextRun(sharing, [] {}, {}, named);
        for (const auto& [name, what] : Snapshot(sharing.folder)) {
            if (what.rfind("a link to ", 0) == 0) wrong += "the other project's run put a link at its " + name + "; ";
        }
        if (outsideReports(Snapshot(folder)) != outsideReports(left)) {
            wrong += "the other project's run changed the killed project's names outside the shared reports folder; ";
        }
        for (const std::string& entry : sharing.ctx.run.TextsNotGiven) {
            wrong += "the other project's run named " + entry + "; ";
        }
    } else if (where == Where::PlannersFile) {
        // The first name of the temporary folder that holds the killed run's
        // file, its link aside (the start of a run deletes a file at a stale
        // report's name, the planner's too, as it does in every run).
        std::string name;
        for (const auto& [linked, behind] : p.links) {
            if (linked.rfind("Temp/", 0) != 0) continue;
            std::error_code ec;
            if (fs::is_regular_file(fs::symlink_status(folder + linked, ec))) {
                name = linked;
                break;
            }
        }
        if (!name.empty()) {
            WriteFile(findings + ".planner", name);
            const std::string path = folder + name;
            const std::string mine = "the planner's own file at " + name;
            WriteFile(path + ".mine", mine);
            fs::rename(path + ".mine", path);
            ScenarioRun next(OnePass(), kThreads);
            next.folder = folder;
            RunTheNextRun(next, [] {}, {}, named);
            std::error_code ec;
            if (fs::is_symlink(path, ec) || !fixture::FileExists(path) || ReadFile(path) != mine) {
                wrong += "the planner's file at " + name + " was not kept; ";
            }
            const std::vector<std::string>& said = next.ctx.run.TextsNotGiven;
            if (said.size() != 1 || said[0].find(path) == std::string::npos ||
                said[0].find("move that file away") == std::string::npos) {
                wrong += "the run did not name the planner's file at " + name + " alone, with what to do; ";
            }
            // The planner moves it away; the run after puts the link back.
            fs::rename(path, p.planner + "moved away");
            if (ReadFile(p.planner + "moved away") != mine) wrong += "the planner's file changed; ";
        }
    }
    CheckTheNextRun(p.run, p, plain, ranToItsEnd, "", wrong, named);
    if (!wrong.empty()) {
        WriteFile(findings, "at step " + std::to_string(at) + (named ? " (no file made without a name)" : "") +
                                ", the project " + WhereWord(where) + ": " + wrong);
    }
    if (!other.empty()) {
        fs::remove_all(other);
        fs::create_directories(other);
    }
    return wrong.empty() ? (end == 0 ? 2 : 0) : 1;
}

// The steps of a whole linked run: how many there are, and after which step
// each link was taken away or put back (the step's operation did it), by name.
struct StepMap {
    int steps = 0;
    std::vector<std::pair<int, std::string>> changes;
};

StepMap MapTheSteps(const PlainRun& plain, const std::string& other, const std::string& record) {
    fixture::InChild([&] {
        LinkedProject p(plain.names, other);
        std::map<std::string, bool> linked;
        for (const auto& [name, behind] : p.links) linked[name] = true;
        std::ostringstream out;
        int step = 0;
        const auto look = [&] {
            for (auto& [name, was] : linked) {
                const bool is = fs::is_symlink(p.run.folder + name);
                if (is != was) out << step << ' ' << name << '\n';
                was = is;
            }
        };
        p.run.ctx.outputs.OnEachStep([&] {
            look();
            ++step;
        });
        p.run.Run();
        look();
        WriteFile(record, std::to_string(step) + "\n" + out.str());
        return 0;
    });
    StepMap map;
    std::istringstream in(ReadFile(record));
    in >> map.steps;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        const std::size_t space = line.find(' ');
        if (space != std::string::npos) map.changes.emplace_back(std::stoi(line.substr(0, space)), line.substr(space + 1));
    }
    return map;
}

// A run of the sample killed at a step of the door (a kill -9, a crash), every
// name it writes, moves or deletes a link of the planner's (a third of them to
// files on another file system where one is at hand): after the next run's
// start every link is there as the planner made it, every file behind it holds
// either the planner's text or what a plain run leaves at the name, and no work
// name, kept text or record is left. The same when a second signal puts the
// links back at once at that step (checked before the next run, and after its
// start).
//
// The kill points: the first and last five steps; the steps around the first
// link of each kind the run takes aside and puts back (a kind: what the plain
// run did to the name, written, appended, updated, moved, replaced or deleted,
// and for a put-back whether its file is on another file system), from the
// step before the one whose operation takes or puts back the link to the one
// after it; and every 61st step over the rest (or as KEZ_KILL_STRIDE says).
// The points take in turn where the next run finds the project (Where): as
// the killed run had it, reached by another path, renamed, copied, its
// reports folder shared with another project whose run comes first, or with
// a file of the planner's put at a name whose link is aside; each round of
// these in turn as on a file system that makes files without a name and one
// that makes none (the run's files made at a name of their own first).
TEST(KilledRunLinks, AKillAtAnyStepOfARunLeavesEveryLinkAndTheFileBehindItAsItWasOrWhole) {
    const PlainRun plain = RunPlainly();
    ASSERT_GT(plain.names.size(), 90u);
    fixture::ScratchFolder scratch;
    std::string other = "/dev/shm/kez-killed-run-" + std::to_string(::getpid()) + "/";
    fs::create_directories(other);
    {
        struct stat shm {}, here {};
        if (::stat(other.c_str(), &shm) != 0 || ::stat(scratch.Folder().c_str(), &here) != 0 ||
            shm.st_dev == here.st_dev) {
            fs::remove_all(other);
            other.clear();
        }
    }
    const StepMap map = MapTheSteps(plain, other, scratch.Path("steps"));
    ASSERT_GT(map.steps, 100);
    ASSERT_FALSE(map.changes.empty());

    std::set<int> points;
    for (int s = 1; s <= 5; ++s) points.insert(s);

    for (int s = map.steps - 4; s <= map.steps + 1; ++s) points.insert(s);
    for (int s = 1; s <= map.steps; s += Stride()) points.insert(s);
    std::set<std::string> kinds;
    std::map<std::string, int> seen;
    int lastBack = 0;  // the step whose operation put back the run's last link
    int n = 0;
    std::map<std::string, bool> onOther;
    for (const std::string& name : plain.names) onOther[name] = !other.empty() && n++ % 3 == 2;
    for (const auto& [step, name] : map.changes) {
        const bool back = seen[name]++ % 2 == 1;
        if (back) lastBack = std::max(lastBack, step);
        // Another file system matters only to the put-back (a copy beside the file).
        const std::string kind = std::to_string(plain.what.at(LowerAscii(name))) +
                                 (back ? (onOther[name] ? " back other" : " back") : " aside");
        if (!kinds.insert(kind).second) continue;
        for (int s = step - 1; s <= step + 1; ++s) {
            if (s >= 1) points.insert(s);
        }
    }

    for (const Ending ending : {Ending::Kill, Ending::AtOnce}) {
        SCOPED_TRACE(ending == Ending::Kill ? "killed" : "a second signal");
        // Three kill points at a time, each in a child of its own.
        std::map<pid_t, int> running;
        std::vector<std::string> findings;
        int ranToItsEnd = 0;
        const auto collect = [&] {
            int status = 0;
            const pid_t pid = ::waitpid(-1, &status, 0);
            if (pid <= 0) return;
            const int at = running[pid];
            running.erase(pid);
            const std::string file = scratch.Path("findings" + std::to_string(at));
            const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            if (code == 2) ++ranToItsEnd;
            if (code == 0 || code == 2) return;
            findings.push_back(fixture::FileExists(file) ? ReadFile(file)
                                                         : "at step " + std::to_string(at) + ": the check ended");
        };
        std::size_t index = 0;
        for (const int at : points) {
            while (running.size() >= 3) collect();
            const std::string shm = other.empty() ? "" : other + std::to_string(at) + "/";
            if (!shm.empty()) fs::create_directories(shm);
            // Each way the next run finds the project taken in turn, on a file
            // system that makes files without a name and (every other round of
            // them) on one that makes none, where the run makes each file at a
            // name first; but at the last steps, whose runs end.
            const Where where = kWheres[index % std::size(kWheres)];
            const bool named = (index++ / std::size(kWheres)) % 2 == 1 && at < map.steps - 4;
            const pid_t pid = ::fork();
            if (pid == 0) {
                ::_exit(KillAt(plain, shm, at, ending, where, named, lastBack,
                               scratch.Path("findings" + std::to_string(at))));
            }
            running[pid] = at;
        }
        while (!running.empty()) collect();
        EXPECT_EQ(ranToItsEnd, 1) << "the last point is past the run's last step";
        if (ending == Ending::Kill) {
            int planners = 0;
            for (const int at : points) {
                planners += fixture::FileExists(scratch.Path("findings" + std::to_string(at) + ".planner"));
            }
            EXPECT_GT(planners, 0) << "no kill point left a name with the killed run's file for the planner's";
        }
        std::string all;
        for (const std::string& f : findings) all += f + "\n";
        EXPECT_TRUE(findings.empty()) << findings.size() << " of " << points.size() << " kill points:\n" << all;
        std::printf("%s: %zu kill points of %d steps\n", ending == Ending::Kill ? "killed" : "a second signal",
                    points.size(), map.steps);
    }
    if (!other.empty()) fs::remove_all(other);
}

// "Param.txt" a link of the planner's, and a run killed while it is aside (the
// name holding the run's save); the planner then edits the file behind the link
// (two passes, and a line the load passes over). The project folder's record is
// read before the parameters: where the killed run's own copy, or nothing,
// stands at the name, the link goes back first and the next run reads the edit
// through it, leaving the planner's file as it was edited. Where a file of the
// planner's stands there (the copy edited in place), no parameters are loaded:
// the run is refused naming the file, the link and what to do (exit status 7),
// and touches neither; the advice followed (the file moved away), the next run
// puts the link back and reads through it.
TEST(KilledRunLinks, TheParametersLinkGoesBackBeforeTheLoadOrTheRunIsRefused) {
    enum class After { CopyLeft, NothingLeft, PlannersFile };
    const struct {
        const char* what;
        After after;
    } rows[] = {
        {"the killed run's copy left at the name", After::CopyLeft},
        {"nothing left at the name", After::NothingLeft},
        {"a file of the planner's at the name", After::PlannersFile},
    };
    const auto withPasses = [](std::string text, const char* passes) {
        const std::string key = "\nEquilibriumIter[1]\t";
        const std::size_t at = text.find(key);
        if (at == std::string::npos) return std::string();
        text.replace(at + key.size(), text.find('\r', at + key.size()) - (at + key.size()), passes);
        return text + "MyNote[1]\tplanner edit\r\n";
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ScenarioRun run(OnePass(), kThreads);
        const std::string keep = run.scratch.SubFolder("keep");
        const std::string param = run.folder + "Param.txt";
        fs::rename(param, keep + "Param.txt");
        fs::create_symlink(keep + "Param.txt", param);
        // Killed at the first step at which the name holds the run's own file.
        const pid_t pid = ::fork();
        if (pid == 0) {
            run.ctx.outputs.OnEachStep([&] {
                std::error_code ec;
                if (fs::is_regular_file(fs::symlink_status(param, ec))) ::raise(SIGKILL);
            });
            run.Run();
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the run was not killed with the link aside";
        ASSERT_FALSE(fs::is_symlink(param));
        const std::string copy = ReadFile(param);
        const std::string edit = withPasses(copy, "2");
        ASSERT_FALSE(edit.empty());
        if (row.after == After::PlannersFile) {
            WriteFile(param, edit);  // in place: the file keeps its inode
        } else {
            WriteFile(keep + "Param.txt", edit);  // the planner's file behind the link
            if (row.after == After::NothingLeft) fs::remove(param);
        }
        const std::string planners = ReadFile(keep + "Param.txt");

        ScenarioRun next(OnePass(), kThreads);
        next.folder = run.folder;
        next.Run();
        if (row.after != After::PlannersFile) {
            EXPECT_FALSE(next.ctx.run.ParametersMissing) << next.ctx.run.ParametersProblem;
            EXPECT_EQ(next.ctx.params.EquilibriumIter, 2) << "the run did not read the edit through the link";
            EXPECT_EQ(fs::read_symlink(param), fs::path(keep + "Param.txt"));
            EXPECT_NE(ReadFile(keep + "Param.txt").find("\nEquilibriumIter[1]\t2\r"), std::string::npos);
            EXPECT_EQ(next.ctx.run.TextsNotGiven, std::vector<std::string>{});
            EXPECT_NE(ReadFile(run.folder + "Reports/History.txt").find("The link " + param + " to " + keep +
                                                                         "Param.txt that a killed run set aside is put back."),
                      std::string::npos);
            for (const std::string& record : Records(run.folder)) EXPECT_FALSE(fixture::FileExists(record)) << record;
            continue;
        }
        // Refused before anything is read or written.
        EXPECT_TRUE(next.ctx.run.ParametersMissing);
        const std::vector<std::string>& named = next.ctx.run.TextsNotGiven;
        ASSERT_EQ(named.size(), 1u);
        EXPECT_EQ(next.ctx.run.ParametersProblem, named[0]);
        EXPECT_NE(named[0].find(param + " to " + keep + "Param.txt"), std::string::npos) << named[0];
        EXPECT_NE(named[0].find("move that file away and the next run puts the link back, or put the link back yourself"),
                  std::string::npos)
            << named[0];
        EXPECT_EQ(ReadFile(param), edit);
        EXPECT_EQ(ReadFile(keep + "Param.txt"), planners);
        EXPECT_TRUE(next.host.historyLines.empty());

        // The advice followed: the planner's file moved away, the next run puts
        // the link back and reads through it.
        fs::rename(param, keep + "Mine.txt");
        ScenarioRun after(OnePass(), kThreads);
        after.folder = run.folder;
        after.Run();
        EXPECT_FALSE(after.ctx.run.ParametersMissing) << after.ctx.run.ParametersProblem;
        EXPECT_EQ(after.ctx.params.EquilibriumIter, 0);
        EXPECT_EQ(after.ctx.run.TextsNotGiven, std::vector<std::string>{});
        EXPECT_EQ(fs::read_symlink(param), fs::path(keep + "Param.txt"));
        for (const std::string& record : Records(run.folder)) EXPECT_FALSE(fixture::FileExists(record)) << record;
    }
}

}  // namespace
}  // namespace kez
