// Runs of the kez program killed at a write of an output a planner opens (the
// loaded network, the movement report, the path-building network), as a kill -9,
// an out-of-memory kill or a power cut would kill them: a library loaded into the
// program lets the chosen write put half of its bytes in the file and kills it
// there. The file left is the start of the text that write belonged to, and of
// nothing else: never the end of an earlier pass's or run's text behind it. So
// also for the files of the reports folder and those the conversion list offers
// (a path worker's own distance and disutility files, the trip tables), killed at
// their first writes of a run that starts over a finished run's files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using kez::fixture::ReadFile;
using kez::fixture::ScratchFolder;
using kez::fixture::WriteFile;

// How a run of kez ended.
struct Ending {
    bool killed = false;  // by SIGKILL
    int status = -1;      // the exit status when it ended itself
};

// kez on `project` ("auto"), with the kill library loaded and `environment` added;
// its error output kept in `errors` when given.
Ending RunKez(const std::string& project, const std::vector<std::string>& environment,
              const std::string& errors = {}) {
    std::vector<std::string> env = environment;
    env.push_back(std::string("LD_PRELOAD=") + KEZ_KILL_LIBRARY);
    if (const char* path = std::getenv("PATH")) env.push_back(std::string("PATH=") + path);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = KEZ_PROGRAM, folder = ".", mode = "auto";
    char* argv[] = {program.data(), folder.data(), mode.data(), nullptr};
    const pid_t child = ::fork();
    if (child == 0) {
        if (::chdir(project.c_str()) != 0) ::_exit(120);
        // The run's lines are not looked at.
        if (std::freopen("/dev/null", "w", stdout) == nullptr ||
            std::freopen(errors.empty() ? "/dev/null" : errors.c_str(), "w", stderr) == nullptr) {
            ::_exit(121);
        }
        ::execve(argv[0], argv, envp.data());
        ::_exit(122);
    }
    Ending ending;
    int raw = 0;
    if (child < 0 || ::waitpid(child, &raw, 0) != child) return ending;
    ending.killed = WIFSIGNALED(raw) && WTERMSIG(raw) == SIGKILL;
    if (WIFEXITED(raw)) ending.status = WEXITSTATUS(raw);
    return ending;
}

// The sample project laid afresh in `folder`: one equilibrium pass after the
// free-flow one (the loaded network is written, then averaged over), on `threads`;
// with `keepWorkFiles`, the work files stay after the run (Intermediate 'Y').
void LaySample(const std::string& folder, int threads, bool keepWorkFiles = false) {
    fs::remove_all(folder);
    fs::copy(kez::fixture::SampleFolder(), folder, fs::copy_options::recursive);
    std::string param = ReadFile(folder + "Param.txt");
    const auto set = [&](const std::string& key, const std::string& value) {
        const std::string head = "\n" + key + "[1]\t";
        const std::size_t at = param.find(head);
        ASSERT_NE(at, std::string::npos) << key;
        const std::size_t end = param.find("\r\n", at + head.size());
        param.replace(at + head.size(), end - (at + head.size()), value);
    };
    set("EquilibriumIter", "1");
    set("MaxThreads", std::to_string(threads));
    if (keepWorkFiles) set("Intermediate", "Y");
    WriteFile(folder + "Param.txt", param);
}

struct Case {
    const char* file;  // in `folder`
    int threads;
    const char* folder = "Reports/";
    // Killed at the first writes of the file only, this many, each run started
    // over the files a finished run left; 0: killed at each write in turn until a
    // run has none left, each run started on the sample laid afresh.
    int overFinishedRun = 0;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.folder << c.file << " on " << c.threads << " threads";
    if (c.overFinishedRun > 0) *out << " over a finished run";
}

class KilledRunOutputs : public ::testing::TestWithParam<Case> {};

TEST_P(KilledRunOutputs, AFileLeftByAKillHoldsTheStartOfOneTextOnly) {
    const Case c = GetParam();
    ScratchFolder scratch;
    const std::string project = scratch.Folder() + "sample/";
    const std::string record = scratch.Path("record");

    const bool over = c.overFinishedRun > 0;
    const std::string finishedRun = scratch.Folder() + "finished/";
    LaySample(project, c.threads, over);
    const Ending whole = RunKez(project, {});
    ASSERT_FALSE(whole.killed);
    ASSERT_EQ(whole.status, 0);
    const std::string finished = ReadFile(project + c.folder + c.file);
    ASSERT_FALSE(finished.empty());
    if (over) fs::copy(project, finishedRun, fs::copy_options::recursive);

    // Killed at each write of the file in turn, until a run has none left.
    int kills = 0;
    std::string lastLeft;
    for (int at = 1; at <= (over ? c.overFinishedRun : 64); ++at) {
        SCOPED_TRACE("killed at write " + std::to_string(at));
        if (over) {
            fs::remove_all(project);
            fs::copy(finishedRun, project, fs::copy_options::recursive);
        } else {
            LaySample(project, c.threads);
        }
        fs::remove(record);
        const Ending ending = RunKez(project, {std::string("KEZ_KILL_FILE=") + c.file,
                                               "KEZ_KILL_AT=" + std::to_string(at), "KEZ_KILL_RECORD=" + record});
        if (!ending.killed) {
            EXPECT_EQ(ending.status, 0);
            break;
        }
        ++kills;
        // What the stopped write was to put, and where.
        const std::string written = ReadFile(record);
        const std::size_t lineEnd = written.find('\n');
        ASSERT_NE(lineEnd, std::string::npos);
        const std::size_t from = std::stoull(written.substr(0, lineEnd));
        const std::string bytes = written.substr(lineEnd + 1);
        const std::string left = ReadFile(project + c.folder + c.file);
        // The file ends with the half of the write that went in: nothing of an
        // earlier text lies behind it.
        ASSERT_EQ(left.size(), from + bytes.size() / 2);
        EXPECT_EQ(left.substr(from), bytes.substr(0, bytes.size() / 2));
        lastLeft = left;
    }
    if (over) {
        EXPECT_EQ(kills, c.overFinishedRun);
        return;
    }
    // The file is written more than once in a run, and the last text written is
    // the finished run's: a kill at its last write leaves the start of it.
    EXPECT_GE(kills, 2);
    EXPECT_EQ(finished.substr(0, lastLeft.size()), lastLeft);
}

INSTANTIATE_TEST_SUITE_P(Outputs, KilledRunOutputs,
                         ::testing::Values(Case{"Output.dta", 1}, Case{"Output.dta", 3}, Case{"Movement.txt", 3},
                                           Case{"Result.dta", 3}, Case{"Distance0.txt", 1, "Reports/", 2},
                                           Case{"HighDis0-.bin", 1, "Reports/", 2}, Case{"AutoTrip.tmp", 1, "Temp/", 2},
                                           Case{"TranTrip.tmp", 1, "Temp/", 2}),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             std::string name;
                             for (const char c : std::string(param.param.file)) {
                                 if (c == '.') break;
                                 if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                             }
                             return name + "Threads" + std::to_string(param.param.threads) +
                                    (param.param.overFinishedRun > 0 ? "OverAFinishedRun" : "");
                         });

// A file of the planner's behind the link at "MOE.txt" that has another hard
// link keeps its inode: the run's end writes the run's text into it in place.
// Killed there, after the first half of its first write went in, the file holds
// neither the planner's text nor the run's. The next run names it, in its
// History and on the error output, as written part-way by a killed run, and
// ends 7; its own end gives the file the run's text whole (under both names),
// and the run after it has nothing more to say of it.
TEST(KilledRunInPlace, AFileWrittenPartWayInPlaceIsNamedByTheNextRun) {
    ScratchFolder scratch;
    const std::string project = scratch.Folder() + "sample/";
    const std::string planner = scratch.Folder() + "planner/";
    const std::string errors = scratch.Path("errors");
    LaySample(project, 1);
    ASSERT_EQ(RunKez(project, {}).status, 0);
    const std::string runs = ReadFile(project + "Reports/MOE.txt");
    ASSERT_FALSE(runs.empty());
    fs::create_directories(planner);
    std::string planners;
    for (int line = 0; planners.size() < 1700 * 1024; ++line) planners += "the planner's line " + std::to_string(line) + "\r\n";
    const std::string behind = planner + "Measures.txt";
    WriteFile(behind, planners);
    fs::create_hard_link(behind, planner + "Measures of May.txt");
    fs::remove(project + "Reports/MOE.txt");
    fs::create_symlink(behind, project + "Reports/MOE.txt");

    const Ending killed = RunKez(project, {"KEZ_KILL_FILE=Measures.txt", "KEZ_KILL_AT=1"});
    ASSERT_TRUE(killed.killed) << "the run was not killed in its write of the file behind the link";
    const std::string left = ReadFile(behind);
    ASSERT_NE(left, planners);
    ASSERT_NE(left, runs);

    const Ending next = RunKez(project, {}, errors);
    EXPECT_EQ(next.status, 7);
    const std::string said = "The file " + behind + " behind a link was written part-way by a killed run";
    EXPECT_NE(ReadFile(errors).find("kez: " + said), std::string::npos) << ReadFile(errors);
    EXPECT_NE(ReadFile(project + "Reports/History.txt").find(said), std::string::npos);
    EXPECT_EQ(fs::read_symlink(project + "Reports/MOE.txt"), fs::path(behind));
    EXPECT_EQ(ReadFile(behind), runs);
    EXPECT_EQ(ReadFile(planner + "Measures of May.txt"), runs);

    const Ending after = RunKez(project, {}, errors);
    EXPECT_EQ(after.status, 0);
    EXPECT_EQ(ReadFile(errors), "");
}

// "Param.txt" a link to a file of the planner's with other names, which the run
// writes in place when it saves the parameters: killed part-way, the next start
// reads no parameters from it, naming the file, and leaves it as it stands;
// so does every later start, until the planner puts a text back.
TEST(KilledRunInPlace, ParametersWrittenPartWayAreNotRead) {
    ScratchFolder scratch;
    const std::string project = scratch.Folder() + "sample/";
    const std::string planner = scratch.Folder() + "planner/";
    const std::string errors = scratch.Path("errors");
    LaySample(project, 1);
    fs::create_directories(planner);
    const std::string behind = planner + "Params.txt";
    // The parameters as the planner keeps them: the sample's with LF line ends,
    // which the run's save writes as CR LF.
    std::string planners;
    for (const char c : ReadFile(project + "Param.txt")) {
        if (c != '\r') planners += c;
    }
    WriteFile(behind, planners);
    fs::create_hard_link(behind, planner + "Params of May.txt");
    fs::remove(project + "Param.txt");
    fs::create_symlink(behind, project + "Param.txt");

    const Ending killed = RunKez(project, {"KEZ_KILL_FILE=Params.txt", "KEZ_KILL_AT=1"});
    ASSERT_TRUE(killed.killed) << "the run was not killed in its save of the parameters";
    const std::string left = ReadFile(behind);
    ASSERT_NE(left, planners);

    const Ending next = RunKez(project, {}, errors);
    EXPECT_EQ(next.status, 7);
    const std::string said = "The file " + behind + " behind a link was written part-way by a killed run";
    EXPECT_NE(ReadFile(errors).find(said), std::string::npos) << ReadFile(errors);
    EXPECT_NE(ReadFile(errors).find("the parameters are not read from it"), std::string::npos) << ReadFile(errors);
    EXPECT_EQ(ReadFile(behind), left);
    EXPECT_EQ(fs::read_symlink(project + "Param.txt"), fs::path(behind));

    const Ending later = RunKez(project, {}, errors);
    EXPECT_EQ(later.status, 7);
    EXPECT_NE(ReadFile(errors).find("the parameters are not read from it"), std::string::npos) << ReadFile(errors);
    EXPECT_EQ(ReadFile(behind), left);

    WriteFile(behind, planners);
    EXPECT_EQ(RunKez(project, {}, errors).status, 0) << ReadFile(errors);
    EXPECT_EQ(ReadFile(errors), "");
}

// The names left under `folder` that only a run makes: work files (".NAME.part",
// a name of the run's own, ".NAME.link"), kept texts and records.
std::vector<std::string> RunsNamesLeft(const std::string& folder) {
    std::vector<std::string> left;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().filename().string();
        const bool dotted = name.size() > 1 && name.front() == '.';
        if (dotted && (name.ends_with(".part") || name.ends_with(".new") || name.ends_with(".link") ||
                       name.ends_with(".kept") || name.starts_with(".kez-set-aside"))) {
            left.push_back(e.path().string());
        }
    }
    return left;
}

// The sample with "Param.txt" and "Reports/MOE.txt" links to the planner's
// files, run by kez killed at each write of its records of set-aside links and
// work files in turn (half a line written): the run's files at the links'
// names, its save of "Param.txt" through its work file, its other replacements
// (the tables of its conversions) and its work files beside the planner's files. The
// next run ends "Done" (status 0) every time: every link is back, each file
// behind one holds the planner's text or a plain run's, and nothing of the
// killed run's is left to stop a run or to be deleted by hand. So too where the
// file system makes no file without a name (O_TMPFILE refused: each file is
// made at a name of the run's own first), a kill between a file's making and
// its entry included.
TEST(KilledRunRecords, AKillAtAnyWriteOfTheRecordsLeavesNothingThatStopsTheNextRun) {
    for (const bool named : {false, true}) {
        SCOPED_TRACE(named ? "no file made without a name" : "files made without a name first");
        ScratchFolder scratch;
        const std::string project = scratch.Folder() + "sample/";
        const std::string planner = scratch.Folder() + "planner/";
        const std::string plain = scratch.Folder() + "plain/";
        const std::vector<std::string> env = named ? std::vector<std::string>{"KEZ_NO_TMPFILE=1"}
                                                   : std::vector<std::string>{};
        const auto lay = [&](const std::string& folder) {
            LaySample(folder, 1);
            std::string param = ReadFile(folder + "Param.txt");
            const std::string key = "\nEquilibriumIter[1]\t1\r";
            param.replace(param.find(key), key.size(), "\nEquilibriumIter[1]\t0\r");
            WriteFile(folder + "Param.txt", param);
        };
        // What a plain run leaves at the names.
        lay(plain);
        ASSERT_EQ(RunKez(plain, env).status, 0);
        const std::map<std::string, std::string> runs = {{"Param.txt", ReadFile(plain + "Param.txt")},
                                                         {"Reports/MOE.txt", ReadFile(plain + "Reports/MOE.txt")}};
        int kills = 0;
        for (int at = 1; at < 400; ++at) {
            SCOPED_TRACE("killed at the records' write " + std::to_string(at));
            lay(project);
            fs::remove_all(planner);
            fs::create_directories(planner);
            std::map<std::string, std::string> theirs;
            for (const auto& [name, text] : runs) {
                const std::string behind = planner + fs::path(name).filename().string();
                const std::string link = project + name;
                WriteFile(behind, fs::exists(link) ? ReadFile(link) : "the planner's " + name + "\r\n");
                theirs[name] = ReadFile(behind);
                fs::remove(link);
                fs::create_symlink(behind, link);
            }
            std::vector<std::string> kill = env;
            kill.insert(kill.end(), {"KEZ_KILL_FILE=.kez-set-aside", "KEZ_KILL_AT=" + std::to_string(at)});
            const Ending killed = RunKez(project, kill);
            if (!killed.killed) {
                EXPECT_EQ(killed.status, 0);
                break;
            }
            ++kills;
            const Ending next = RunKez(project, env, scratch.Path("errors"));
            EXPECT_EQ(next.status, 0) << ReadFile(scratch.Path("errors"));
            for (const auto& [name, text] : runs) {
                const std::string behind = planner + fs::path(name).filename().string();
                std::error_code ec;
                EXPECT_EQ(fs::read_symlink(project + name, ec), fs::path(behind)) << name;
                const std::string holds = ReadFile(behind);
                EXPECT_TRUE(holds == theirs[name] || holds == text) << name << " holds " << holds.size() << " bytes";
            }
            for (const std::string& folder : {project, planner}) {
                EXPECT_EQ(RunsNamesLeft(folder), std::vector<std::string>{});
            }
        }
        EXPECT_GT(kills, 10) << "the records were written";
        std::printf("%s: killed at each of %d writes of the records\n", named ? "named only" : "unnamed first", kills);
        std::fflush(stdout);
    }
}

// A file behind a link, with another hard link, that holds the run's text
// before the run writes it in place (the parameters as the run's save writes
// them, the measures as the last run left them) holds it still where a kill
// came in the first write into it: the next run says nothing of it, reads
// those parameters and ends 0, and the file is as it was.
TEST(KilledRunInPlace, AFileHoldingTheRunsTextWhereTheKillCameIsNotNamed) {
    for (const std::string name : {"Param.txt", "Reports/MOE.txt"}) {
        SCOPED_TRACE(name);
        ScratchFolder scratch;
        const std::string project = scratch.Folder() + "sample/";
        const std::string planner = scratch.Folder() + "planner/";
        const std::string errors = scratch.Path("errors");
        LaySample(project, 1);
        ASSERT_EQ(RunKez(project, {}).status, 0);
        const std::string text = ReadFile(project + name);
        fs::create_directories(planner);
        const std::string behind = planner + "Mine.txt";
        WriteFile(behind, text);
        fs::create_hard_link(behind, planner + "Mine of May.txt");
        fs::remove(project + name);
        fs::create_symlink(behind, project + name);

        const Ending killed = RunKez(project, {"KEZ_KILL_FILE=Mine.txt", "KEZ_KILL_AT=1"});
        ASSERT_TRUE(killed.killed) << "the run was not killed in its write of the file behind the link";
        ASSERT_EQ(ReadFile(behind), text);

        const Ending next = RunKez(project, {}, errors);
        EXPECT_EQ(next.status, 0);
        EXPECT_EQ(ReadFile(errors), "");
        EXPECT_EQ(ReadFile(project + "Reports/History.txt").find("written part-way"), std::string::npos);
        EXPECT_EQ(ReadFile(behind), text);
        EXPECT_EQ(fs::read_symlink(project + name), fs::path(behind));
    }
}

}  // namespace
