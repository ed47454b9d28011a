// The kez front end as a user runs it: exit status and printed lines of a run
// that ends "Done", a run that the example hook library stops at PostPaths, a
// folder without "Param.txt", hook libraries that must not or cannot be used,
// and kez in a script (its standard output a pipe, its errors apart).
// kez loads "libkezlib64.so" only from its own folder, so each case runs a copy
// of kez from a folder of its own.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <sstream>
#include <thread>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <vector>
#include <string>

#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using kez::fixture::ReadFile;

struct Outcome {
    int status = -1;
    std::string out;     // the standard output (a pipe)
    std::string err;     // the error output
    std::string output;  // both, the standard output first
};

// Runs `command` with its standard output on a pipe and its error output in `errFile`.
Outcome RunShell(const std::string& command, const fs::path& errFile) {
    Outcome out;
    std::FILE* pipe = popen((command + " 2>'" + errFile.string() + "'").c_str(), "r");
    if (pipe == nullptr) return out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.out.append(chunk, n);
    const int raw = pclose(pipe);
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    out.err = ReadFile(errFile);
    out.output = out.out + out.err;
    return out;
}

// The lines of a file written with CR LF line ends, each followed by LF.
std::string LinesOf(const std::string& text) {
    std::string lines = text;
    for (std::size_t at; (at = lines.find("\r\n")) != std::string::npos;) lines.erase(at, 1);
    return lines;
}

class KezCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "program");
        fs::copy_file(KEZ_PROGRAM, root_ / "program" / "kez");
        // The sample project, loading traffic, as the project of every run.
        fs::copy(fs::path(KEZ_SOURCE_DIR) / "examples" / "sample", root_ / "project", fs::copy_options::recursive);
        std::string param = ReadFile(root_ / "project" / "Param.txt");
        const std::string noLoading = "LoadTraffic[1]\tN";
        const std::size_t at = param.find(noLoading);
        if (at != std::string::npos) param.replace(at, noLoading.size(), "LoadTraffic[1]\tY");
        std::ofstream(root_ / "project" / "Param.txt", std::ios::binary) << param;
    }

    // Give `key` (element 1) of the folder's "Param.txt" the value, or remove its line when null.
    static void SetKey(const fs::path& folder, const std::string& key, const char* value) {
        std::string param = ReadFile(folder / "Param.txt");
        const std::string head = "\n" + key + "[1]\t";
        const std::size_t at = param.find(head);
        ASSERT_NE(at, std::string::npos) << key;
        const std::size_t end = param.find("\r\n", at + head.size());
        if (value == nullptr) {
            param.erase(at + 1, end + 2 - (at + 1));
        } else {
            param.replace(at + head.size(), end - (at + head.size()), value);
        }
        std::ofstream(folder / "Param.txt", std::ios::binary) << param;
    }

    // kez with `args` in the project folder; `environment` ("NAME=value ") before it.
    Outcome Kez(const std::string& args, const std::string& environment = "") {
        return RunShell("cd '" + (root_ / "project").string() + "' && " + environment + "'" +
                        (root_ / "program" / "kez").string() + "' " + args);
    }
    Outcome RunShell(const std::string& command) const { return ::RunShell(command, root_ / "stderr.txt"); }
    std::string Folder(const char* name) const { return "'" + (root_ / name).string() + "'"; }

    kez::fixture::ScratchFolder scratch_;
    const fs::path root_ = fs::path(scratch_.Folder()).parent_path();
};

TEST_F(KezCommandTest, HooklessRunEndsDone) {
    const Outcome out = Kez(Folder("project") + " auto");
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.output.find("Parameters from: " + (root_ / "project").string() + "/"), std::string::npos);
    EXPECT_NE(out.output.find("\nDone  "), std::string::npos) << out.output;
    const std::string log = ReadFile(root_ / "project" / "Reports" / "History.txt");
    EXPECT_EQ(log.rfind("Done  "), log.rfind("\r\n", log.size() - 3) + 2) << log;  // the last line
}

// The example library beside kez stops the run where KEZ_HOOK_STOP says, and
// lets it end "Done" without it.
TEST_F(KezCommandTest, ExampleHookLibraryStopsTheRunAtPostPaths) {
    fs::copy_file(KEZ_HOOK_LIBRARY, root_ / "program" / "libkezlib64.so");
    SetKey(root_ / "project", "EquilibriumIter", "0");
    const Outcome free = Kez(Folder("project"));
    EXPECT_EQ(free.status, 0) << free.output;
    EXPECT_EQ(free.output.find("termination."), std::string::npos) << free.output;
    EXPECT_NE(free.output.find("\nDone  "), std::string::npos) << free.output;

    const Outcome out = Kez(Folder("project"), "KEZ_HOOK_STOP=PostPaths ");
    EXPECT_EQ(out.status, 1) << out.output;
    const std::size_t stop = out.output.find("PostPaths termination.\n");
    const std::size_t end = out.output.find("\nTerminated   ");
    ASSERT_NE(stop, std::string::npos) << out.output;
    ASSERT_NE(end, std::string::npos) << out.output;
    EXPECT_LT(stop, end);
    const std::string log = ReadFile(root_ / "project" / "Reports" / "History.txt");
    EXPECT_NE(log.find("PostPaths termination.\r\n"), std::string::npos);
    EXPECT_NE(log.find("Terminated   "), std::string::npos);
}

TEST_F(KezCommandTest, HookLibraryOutsideTheProgramFolderIsNotLoaded) {
    // In the project folder, which is also the current folder of the run.
    fs::copy_file(KEZ_HOOK_LIBRARY, root_ / "project" / "libkezlib64.so");
    // Loaded, the library would stop the run at PostPaths.
    const Outcome out = Kez("auto", "KEZ_HOOK_STOP=PostPaths ");
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.output.find("PostPaths termination."), std::string::npos);
}

TEST_F(KezCommandTest, LibraryLackingAnEntryIsRefusedAtStart) {
    fs::copy_file(KEZ_INCOMPLETE_HOOK_LIBRARY, root_ / "program" / "libkezlib64.so");
    const Outcome out = Kez(Folder("project"));
    EXPECT_EQ(out.status, 3) << out.output;
    EXPECT_NE(out.output.find("lacks the entry PreRun"), std::string::npos) << out.output;
    EXPECT_FALSE(fs::exists(root_ / "project" / "Reports" / "History.txt"));  // nothing ran
}

TEST_F(KezCommandTest, FolderWithoutParametersExitsTwo) {
    fs::create_directories(root_ / "empty");
    const Outcome out = Kez(Folder("empty") + " AUTO");
    EXPECT_EQ(out.status, 2) << out.output;
    EXPECT_NE(out.output.find("No parameters loaded!"), std::string::npos) << out.output;
    EXPECT_FALSE(fs::exists(root_ / "empty" / "History.txt"));
}

// A project run from another current folder: the folders and files its
// "Param.txt" names take their relative names from the project folder. The run
// has one time interval, so that the Add file "AddCapacity.txt" is read and its
// work file kept in the temporary folder, and one cascade to a copy of the sample
// (whose own folder names, "Reports" and "Temp", are taken from that folder).
TEST_F(KezCommandTest, ParameterFolderAndFileNamesAreTakenFromTheProjectFolder) {
    const fs::path project = root_ / "project";
    fs::create_directories(project / "network");
    fs::rename(project / "Town.dta", project / "network" / "Town.dta");
    const struct Case {
        const char* name;
        bool absolute;
    } cases[] = {{"relative names", false}, {"absolute names", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_ / "elsewhere");
        fs::create_directories(root_ / "elsewhere");
        for (const char* folder : {"reports", "temp", "cascade"}) fs::remove_all(project / folder);
        for (const char* folder : {"reports", "temp"}) fs::create_directories(project / folder);
        fs::copy(fs::path(KEZ_SOURCE_DIR) / "examples" / "sample", project / "cascade", fs::copy_options::recursive);
        auto name = [&](const std::string& relative) {
            return c.absolute ? (project / relative).string() : relative;
        };
        SetKey(project, "Mask", name("reports").c_str());
        SetKey(project, "IntermediateMask", name("temp\\").c_str());  // a stored separator
        SetKey(project, "CascadeDirectory", name("cascade").c_str());
        SetKey(project, "HighwayName", name("network/Town.dta").c_str());
        SetKey(project, "MaximumCascades", "1");
        SetKey(project, "DoDynamics", "Y");
        SetKey(project, "NumberOfIntervals", "1");
        SetKey(project, "AddCapacity", "Y");
        SetKey(project, "Intermediate", "Y");
        std::ofstream(project / "AddCapacity.txt", std::ios::binary)
            << "Oak 1st-2nd\r\nEND OF ROWS\r\nA==>B1\r\nEND OF COLUMNS\r\n100\r\nEND OF TABLES\r\n";

        const Outcome out = RunShell("cd '" + (root_ / "elsewhere").string() + "' && '" +
                                     (root_ / "program" / "kez").string() + "' " + Folder("project") + " auto");

        EXPECT_EQ(out.status, 0) << out.output;
        const std::string log = ReadFile(project / "reports" / "History.txt");
        EXPECT_NE(log.find("Parameters from: " + (project / "cascade").string() + "/\r\n"), std::string::npos) << log;
        EXPECT_EQ(log.rfind("Done  "), log.rfind("\r\n", log.size() - 3) + 2) << log;  // the last line
        // A single report interval: its loaded network takes the period name.
        EXPECT_TRUE(fs::exists(project / "reports" / "Output.DTA"));
        EXPECT_TRUE(fs::exists(project / "temp" / "Zonal.tmp"));
        EXPECT_NE(ReadFile(project / "temp" / "CapChange1.tmp"), "");  // from the Add file
        EXPECT_TRUE(fs::exists(project / "cascade" / "Reports" / "Output.dta"));
        // Nothing in the current folder, no report in the project folder itself.
        EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));
        for (const char* file : {"History.txt", "Output1.dta", "Zonal.tmp", "NodeLabl.txt"}) {
            EXPECT_FALSE(fs::exists(project / file)) << file;
        }
        // The saved parameters keep the names as written.
        const std::string saved = ReadFile(project / "Param.txt");
        EXPECT_NE(saved.find("\nMask[1]\t" + name("reports") + "\r\n"), std::string::npos);
        EXPECT_NE(saved.find("\nIntermediateMask[1]\t" + name("temp\\") + "\r\n"), std::string::npos);
        EXPECT_NE(saved.find("\nCascadeDirectory[1]\t" + name("cascade") + "\r\n"), std::string::npos);
    }
}

// A scenario made by copying a project folder that has run: the copy runs into
// itself and leaves the original alone. The first run saves its folder names as
// the user wrote them (the reports folder empty, the temporary folder relative).
TEST_F(KezCommandTest, CopiedProjectFolderRunsIntoItselfAlone) {
    const fs::path original = root_ / "project";
    const fs::path copy = root_ / "scenario";
    fs::create_directories(original / "temp");
    SetKey(original, "Mask", "");
    SetKey(original, "IntermediateMask", "temp");
    SetKey(original, "EquilibriumIter", "1");
    ASSERT_EQ(Kez(Folder("project") + " auto").status, 0);
    const std::string saved = ReadFile(original / "Param.txt");
    EXPECT_NE(saved.find("\nMask[1]\t\r\n"), std::string::npos);
    EXPECT_NE(saved.find("\nIntermediateMask[1]\ttemp\r\n"), std::string::npos);

    fs::copy(original, copy, fs::copy_options::recursive);
    fs::remove(original / "History.txt");
    std::map<fs::path, fs::file_time_type> before;
    for (const auto& e : fs::recursive_directory_iterator(original)) before[e.path()] = e.last_write_time();

    const Outcome out = Kez(Folder("scenario") + " auto");
    EXPECT_EQ(out.status, 0) << out.output;
    const std::string log = ReadFile(copy / "History.txt");
    EXPECT_EQ(log.rfind("Parameters from: " + copy.string() + "/\r\n", 0), 0u) << log;
    EXPECT_EQ(log.rfind("Done  "), log.rfind("\r\n", log.size() - 3) + 2) << log;  // the last line
    // The original folder holds the same files, none of them written again.
    std::vector<std::string> changed;
    for (const auto& e : fs::recursive_directory_iterator(original)) {
        const auto it = before.find(e.path());
        if (it == before.end() || it->second != e.last_write_time()) changed.push_back(e.path().filename().string());
        if (it != before.end()) before.erase(it);
    }
    for (const auto& [path, time] : before) changed.push_back(path.filename().string() + " (gone)");
    EXPECT_TRUE(changed.empty()) << testing::PrintToString(changed);
}

// The refinement example with its reports folder emptied: the run would write its
// own "AddSplits.txt" over the user's, which it reads. Refused before anything runs.
TEST_F(KezCommandTest, RunNeverWritesOverTheAddSplitsItReads) {
    const fs::path project = root_ / "project";
    const fs::path refine = fs::path(KEZ_SOURCE_DIR) / "examples" / "refine";
    for (const char* file : {"AddCount.txt", "AddDTrips.txt", "AddODMask.txt", "AddSplits.txt"}) {
        fs::copy_file(refine / file, project / file, fs::copy_options::overwrite_existing);
    }
    std::ofstream(project / "Param.txt", std::ios::binary | std::ios::app) << ReadFile(refine / "Param.txt") << "Mask[1]\t\r\n";
    const std::string splits = ReadFile(project / "AddSplits.txt");
    const Outcome out = Kez(Folder("project") + " auto");
    EXPECT_EQ(out.status, 1) << out.output;
    // The line of the refinement's AddSplits, after the sample's lines.
    const std::string written = ReadFile(project / "Param.txt");
    const std::size_t at = written.rfind("\nAddSplits[1]\tY\r\n");
    ASSERT_NE(at, std::string::npos);
    const std::string line = std::to_string(std::count(written.begin(), written.begin() + static_cast<long>(at), '\n') + 2);
    EXPECT_NE(out.output.find("Illegal values.\nAddSplits = Y on Param.txt line " + line +
                              ": the run's \"AddSplits.txt\" would replace the input: change Mask, or "
                              "set AddSplits = N; Mask = \"\""),
              std::string::npos)
        << out.output;
    EXPECT_EQ(ReadFile(project / "AddSplits.txt"), splits);
}

// The halt after the first Time line does not hide a fatal error before it.
TEST_F(KezCommandTest, FatalErrorWithHaltAtTimesEndsTerminated) {
    SetKey(root_ / "project", "HaltAtTimes", "Y");
    SetKey(root_ / "project", "HighwayName", "Missing.dta");
    const Outcome out = Kez(Folder("project") + " auto");
    EXPECT_EQ(out.status, 1) << out.output;
    EXPECT_NE(out.output.find("Cannot find highway file!"), std::string::npos) << out.output;
    const std::string log = ReadFile(root_ / "project" / "Reports" / "History.txt");
    EXPECT_EQ(log.rfind("Terminated   "), log.rfind("\r\n", log.size() - 3) + 2) << log;  // the last line
}

// What the load read otherwise than written is a History line and also a line
// of the error output, once each: a planner who runs kez from a terminal or a
// script sees it. The run goes on as the lines read.
TEST_F(KezCommandTest, MisreadParametersAreOnTheErrorOutputOnce) {
    SetKey(root_ / "project", "HaltAtTimes", "Y");
    const std::string misread = "EquilibrumIter[1]\t3\r\nStepSize[1] 0.1\r\nRMSChangeCriterion[1]\t0.5\r\n"
                                "StepSize[1]\t0,5\r\nDoPurpose[1-2]\ty\tN\r\n";
    std::ofstream(root_ / "project" / "Param.txt", std::ios::binary | std::ios::app) << misread;
    const Outcome out = Kez(Folder("project") + " auto");
    // The run ends "Done"; halted after its first times, it leaves the sample's
    // automatic conversions without their sources (status 4).
    EXPECT_EQ(out.status, 4) << out.output;
    std::string expected;
    int count = 0;
    for (std::size_t start = 0, end; (end = out.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = out.out.substr(start, end - start + 1);
        if (line.rfind("Param.txt line ", 0) == 0) {
            expected += line;
            ++count;
        }
    }
    EXPECT_EQ(count, 5) << out.out;
    std::string warned;
    for (std::size_t start = 0, end; (end = out.err.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = out.err.substr(start, end - start + 1);
        if (line.rfind("Param.txt", 0) == 0) warned += line;
    }
    EXPECT_EQ(warned, expected);
}

// A run that read a line of "Param.txt" otherwise than written goes on with what
// it read and may end "Done": kez then ends with status 5, the error output names
// each finding and, at the end, the first with the folder, and "Param.txt" is
// left as written (a NUL byte and all). A key given again (the examples' appended
// lines) is read as written: status 0, the file saved; so is an empty field whose
// element is a blank by default, which the error output names all the same.
TEST_F(KezCommandTest, ALineReadOtherwiseThanWrittenEndsWithStatusFive) {
    using namespace std::string_literals;
    const fs::path project = root_ / "project";
    const std::string param = ReadFile(project / "Param.txt");
    const std::string yesOnly = ", read as N (DoPurpose is yes only for Y)";
    const std::string at = "Param.txt line 2352";
    const struct Case {
        const char* name;
        std::string line;                   // added after the sample's lines
        int status;
        std::vector<std::string> findings;  // on the error output; the first is said again at the end for status 5
    } cases[] = {
        {"a misspelt key", "EquilibrumIter[1]\t10\r\n", 5, {at + " ignored: unknown key EquilibrumIter"}},
        {"a value too many", "Iterations[1]\t10\t20\r\n", 5,
         {at + ": more values than Iterations[1] takes, left over: 20"}},
        {"values parted by blanks", "DoPurpose[1-8]\tY Y N Y N N N N\r\n", 5,
         {at + ": value Y Y N Y N N N N of DoPurpose[1] read as Y", at + ": no value for DoPurpose[2]" + yesOnly,
          at + ": no value for DoPurpose[3]" + yesOnly, at + ": no value for DoPurpose[4]" + yesOnly,
          at + ": no value for DoPurpose[5]" + yesOnly, at + ": no value for DoPurpose[6]" + yesOnly,
          at + ": no value for DoPurpose[7]" + yesOnly, at + ": no value for DoPurpose[8]" + yesOnly}},
        {"a NUL after a letter", "Model[1]\tE\0\r\n"s, 5,
         {at + ": value E? of Model[1] holds a control character (code 0), read as E"}},
        {"a letter of class 1", "ClassList[1]\tA\r\n", 5,
         {at + ": letter A of ClassList[1] ignored: class 1 (the cars) has no letter; classes 2 to 10 take letters"}},
        {"a key given again", "Iterations[1]\t10\r\n", 0, {}},
        {"an empty field of a blank by default", "DoPurpose[1-8]\t\tY\tY\tN\tY\tN\tN\tN\r\n", 0,
         {at + ": no value for DoPurpose[1] (an empty field)" + yesOnly + "; a save writes it as a blank"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = param + c.line;
        std::ofstream(project / "Param.txt", std::ios::binary) << written;
        const Outcome out = Kez(Folder("project") + " auto");
        const std::string log = LinesOf(ReadFile(project / "Reports" / "History.txt"));
        EXPECT_EQ(log.rfind("Done  "), log.rfind('\n', log.size() - 2) + 1) << log;  // the last line
        EXPECT_EQ(out.status, c.status) << out.output;
        for (const std::string& finding : c.findings) {
            EXPECT_NE(out.err.find(finding + "\n"), std::string::npos) << finding << "\nin:\n" << out.err;
        }
        if (c.status == 0) {
            EXPECT_EQ(out.err.find("read otherwise than written"), std::string::npos) << out.err;
            if (c.findings.empty()) {
                EXPECT_EQ(out.err, "");
                EXPECT_EQ(ReadFile(project / "Param.txt"), param);  // the sample's lines are what the save writes
            }
            continue;
        }
        const std::string last = "kez: \"Param.txt\" read otherwise than written: " + c.findings.front() + " (" +
                                 project.string() + "/).\n";
        EXPECT_EQ(out.err.compare(out.err.size() - std::min(out.err.size(), last.size()), last.size(), last), 0)
            << out.err;
        EXPECT_EQ(ReadFile(project / "Param.txt"), written);
    }
}

// A "Param.txt" of a few lines has no LoadTraffic and no trip source: the run
// loads traffic, finds none, and says so before it ends "Done".
TEST_F(KezCommandTest, AParamTxtOfAFewLinesSaysNoTripsWereLoaded) {
    std::ofstream(root_ / "project" / "Param.txt", std::ios::binary)
        << "HighwayName[1]\tTown.dta\r\nTransitName[1]\tTransit.dta\r\nActualSpeedMultiplier[1]\t1\r\n"
           "FreeSpeedMultiplier[1]\t1\r\nModel[1]\tE\r\nMask[1]\tReports/\r\nIntermediateMask[1]\tTemp/\r\n";
    const Outcome out = Kez(Folder("project") + " auto");
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_NE(out.out.find("\nNo trips were loaded: no trip source is turned on (DoPurpose, GetVehicleTrips, "
                           "GetPersonTrips).\nDone  "),
              std::string::npos)
        << out.out;
}

// A switch that some steps read as yes only for Y and others as no only for N
// (Output, AverageTable) has no one reading of a value neither Y nor N: the run is
// refused at its start naming the key, the value and its line, before any step
// reads it the one way or the other, and "Param.txt" stays as written. A switch
// with one reading (LinkVols, yes only for Y) is read so and the run goes on.
TEST_F(KezCommandTest, ASwitchReadBothWaysNeitherYNorNIsRefusedAtTheStart) {
    const fs::path project = root_ / "project";
    const std::string param = ReadFile(project / "Param.txt");
    const struct Case {
        const char* key;
        const char* value;
        bool refused;
    } cases[] = {{"Output", "y", true}, {"AverageTable", "x", true}, {"LinkVols", "y", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        std::ofstream(project / "Param.txt", std::ios::binary) << param;
        SetKey(project, c.key, c.value);
        const std::string written = ReadFile(project / "Param.txt");
        const std::size_t at = written.find(std::string("\n") + c.key + "[1]\t");
        ASSERT_NE(at, std::string::npos);
        const std::string line = std::to_string(std::count(written.begin(), written.begin() + at + 1, '\n') + 1);
        const Outcome out = Kez(Folder("project") + " auto");
        const std::string log = LinesOf(ReadFile(project / "Reports" / "History.txt"));
        const std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
        if (!c.refused) {
            EXPECT_EQ(out.err.find("Illegal values."), std::string::npos) << out.err;
            EXPECT_EQ(last.rfind("Done  ", 0), 0u) << log;
            continue;
        }
        EXPECT_EQ(out.status, 1) << out.output;
        EXPECT_NE(out.err.find(std::string("[Terminating] Illegal values.\n") + c.key + " = " + c.value +
                               " on Param.txt line " + line +
                               ": neither Y nor N, which some steps would read as Y and others as N\n"),
                  std::string::npos)
            << out.err;
        EXPECT_EQ(out.err.find("Cannot find OUTPUT.DTA!"), std::string::npos) << out.err;
        EXPECT_EQ(last.rfind("Terminated   ", 0), 0u) << log;
        EXPECT_EQ(ReadFile(project / "Param.txt"), written);
    }
}

// A cascade to a folder that does not exist: the project's check at its start
// names the folder, the key with its line and what to do, once (the cascade does
// not go on to that folder), and the error output says that the folder its
// CascadeDirectory names is missing, naming the project, not that a run of that
// folder ended "Terminated" (none was made there).
TEST_F(KezCommandTest, ACascadeToAMissingFolderIsNamedAsMissing) {
    const fs::path project = root_ / "project";
    SetKey(project, "CascadeDirectory", "nowhere");
    SetKey(project, "MaximumCascades", "1");
    const Outcome out = Kez(Folder("project") + " auto");
    EXPECT_EQ(out.status, 1) << out.output;
    const std::string home = project.string() + "/";
    const std::string missing = home + "nowhere";
    // The line of the key: the sample's, whose value SetKey changed.
    const std::string written = ReadFile(project / "Param.txt");
    const auto at = static_cast<long>(written.find("\nCascadeDirectory[1]\t"));
    const std::string line = std::to_string(std::count(written.begin(), written.begin() + at, '\n') + 2);
    for (const std::string& said :
         {"[Terminating] Cannot find cascade folder!\n" + missing +
              ": folder does not exist (CascadeDirectory = \"nowhere\" on Param.txt line " + line +
              "): make it, or empty CascadeDirectory\n",
          "kez: the run of " + home + " ended \"Terminated\".\n",
          "kez: the cascade folder that CascadeDirectory of " + home + " names was not run: " + missing +
              ": folder does not exist.\n"}) {
        EXPECT_NE(out.err.find(said), std::string::npos) << said << "\nin:\n" << out.err;
    }
    // Said once: the cascade does not go on to the folder the start found missing.
    EXPECT_EQ(out.err.find("Unable to find cascade folder!"), std::string::npos) << out.err;
    EXPECT_EQ(out.err.find("the run of " + missing), std::string::npos) << out.err;
}

// Every link time divides by ActualSpeedMultiplier, and the loading starts each
// link's time from its free-flow time times FreeSpeedMultiplier: keys without a
// default, a run refuses either when it is not above 0.
TEST_F(KezCommandTest, SpeedMultiplierZeroOrAbsentIsRefusedBeforeTheNetworkIsRead) {
    const struct Case {
        const char* key;
        const char* name;
        const char* value;  // null: no line for the key
    } cases[] = {{"ActualSpeedMultiplier", "zero", "0"},
                 {"ActualSpeedMultiplier", "absent", nullptr},
                 {"ActualSpeedMultiplier", "negative", "-1.5"},
                 {"FreeSpeedMultiplier", "zero", "0"},
                 {"FreeSpeedMultiplier", "absent", nullptr}};
    const std::string param = ReadFile(root_ / "project" / "Param.txt");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.name);
        std::ofstream(root_ / "project" / "Param.txt", std::ios::binary) << param;
        SetKey(root_ / "project", c.key, c.value);
        const Outcome out = Kez(Folder("project") + " auto");
        EXPECT_EQ(out.status, 1) << out.output;
        const std::string value = c.value ? c.value : "0";
        EXPECT_NE(out.output.find("Illegal values.\n" + std::string(c.key) + " = " + value), std::string::npos)
            << out.output;
        EXPECT_EQ(out.output.find("speed not positive"), std::string::npos) << out.output;
        EXPECT_NE(out.output.find("\nTerminated   "), std::string::npos) << out.output;
    }
}

// The History's last line may say "Done" while the Run command did not do all it
// was asked: a cascade goes on after a project that ended "Terminated" (PostRun
// answers True without a hook library), the automatic conversions run after
// "Done", the file behind a planner's link at an output's name may not take the
// run's text (its link leads into a folder that is not there), and the start
// may find a link a killed run set aside that it cannot put back. The History
// stays as it is; the exit status is not 0 and the error output names each
// shortfall. A run that ended "Terminated" gives 1 whatever else, a failed
// conversion 4 over a text not given (7).
TEST_F(KezCommandTest, WhatTheRunLeftUndoneSetsTheStatusAndIsNamed) {
    const fs::path project = root_ / "project";
    const std::string param = ReadFile(project / "Param.txt");
    const std::string notGiven = "kez: " + project.string() + "/Reports/Summary.txt: not given to " + project.string() +
                                 "/Reports/../nowhere/Summary.txt";
    const std::string failed = "kez: automatic conversion failed: FifthMdTrp.txt (" + project.string() + "/).\n";
    // A link an earlier release recorded as set aside, by a whole path outside
    // the project's folders: left, and kept in the record.
    const std::string elsewhere = (root_ / "elsewhere").string() + "/Output.dta";
    const std::string notPutBack = "kez: The link " + elsewhere + " to ../keep/Output.dta that a killed run set aside is not put back";
    const struct Case {
        const char* name;
        int status;
        std::vector<std::string> errors;  // the error output holds each
        std::string last;                 // the History's last line begins so
        bool cascade;                     // the project ends "Terminated", then its cascade runs
        const char* entry;                // the conversion entry added to the sample's list
        bool linkNowhere;                 // the cascade's (or the project's) "Summary.txt" a link into no folder
        bool leftAside;                   // the record holds a link it cannot put back
    } cases[] = {
        {"a cascade after a project that ended Terminated", 1,
         {"kez: the run of " + project.string() + "/ ended \"Terminated\".\n"}, "Done  ", true, nullptr, false, false},
        // The sample has no fifth mode.
        {"a conversion that failed after Done", 4, {failed}, "Automatic conversion failed: FifthMdTrp.txt", false,
         "FifthMdTrp.txt", false, false},
        {"an entry that names no conversion", 4,
         {"kez: automatic conversion failed: NoSuchTable.txt, which names no conversion (" + project.string() +
          "/).\n"},
         "Automatic conversion failed: NoSuchTable.txt names no conversion", false, "NoSuchTable.txt", false, false},
        // The History says so after "Done".
        {"a text not given to the file behind a link", 7, {notGiven}, notGiven.substr(5), false, nullptr, true, false},
        {"a text not given and a conversion that failed", 4, {notGiven, failed}, notGiven.substr(5), false,
         "FifthMdTrp.txt", true, false},
        {"a text not given in a cascade after a project that ended Terminated", 1,
         {"kez: the run of " + project.string() + "/ ended \"Terminated\".\n",
          "kez: " + project.string() + "/cascade/Reports/Summary.txt: not given to "},
         project.string() + "/cascade/Reports/Summary.txt: not given to ", true, nullptr, true, false},
        {"a link a killed run set aside that the start cannot put back", 7, {notPutBack}, "Done  ", false, nullptr,
         false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(project / "Param.txt", std::ios::binary) << param;
        fs::remove_all(project / "cascade");
        fs::remove(project / "Reports" / "Summary.txt");
        fs::remove(project / "Reports" / ".Summary.txt.kept");
        fs::remove(project / "Reports" / ".kez-set-aside");
        fs::path reports = project / "Reports";
        if (c.cascade) {
            fs::copy(fs::path(KEZ_SOURCE_DIR) / "examples" / "sample", project / "cascade", fs::copy_options::recursive);
            SetKey(project, "HighwayName", "Missing.dta");
            SetKey(project, "CascadeDirectory", "cascade");
            SetKey(project, "MaximumCascades", "1");
            reports = project / "cascade" / "Reports";
        }
        if (c.entry != nullptr) {
            std::string changed = ReadFile(project / "Param.txt");
            const std::string list = "FileConversionStrings[6-10]\tAddDistanceT.txt\t";
            const std::size_t at = changed.find(list);
            ASSERT_NE(at, std::string::npos);
            changed.insert(at + list.size(), c.entry);
            std::ofstream(project / "Param.txt", std::ios::binary) << changed;
        }
        if (c.linkNowhere) {
            fs::remove(reports / "Summary.txt");
            fs::create_symlink("../nowhere/Summary.txt", reports / "Summary.txt");
        }
        if (c.leftAside) {
            std::ofstream(reports / ".kez-set-aside", std::ios::binary)
                << "link\t" << elsewhere << "\t../keep/Output.dta\n";
        }
        const Outcome out = Kez(Folder("project") + " auto");
        EXPECT_EQ(out.status, c.status) << out.output;
        for (const std::string& error : c.errors) EXPECT_NE(out.err.find(error), std::string::npos) << out.err;
        const std::string log = LinesOf(ReadFile(project / "Reports" / "History.txt"));
        const std::size_t last = log.rfind('\n', log.size() - 2) + 1;
        EXPECT_EQ(log.compare(last, c.last.size(), c.last), 0) << log;
        if (c.linkNowhere) {
            // The link stays, and the run's text is kept beside it.
            EXPECT_EQ(fs::read_symlink(reports / "Summary.txt"), fs::path("../nowhere/Summary.txt"));
            EXPECT_TRUE(fs::exists(reports / ".Summary.txt.kept"));
        }
        if (c.leftAside) {
            EXPECT_NE(ReadFile(reports / ".kez-set-aside").find(elsewhere), std::string::npos);
        }
    }
}

// GetVehicleTrips 'Y' asks for the vehicle trips of "AddVTrips.txt" and of the
// classes' files ("AddVTripsT.txt"): with none of them in the project folder no
// trip is added and the run says so, on the error output and in the History,
// with the files it looked for, and ends "Done" with status 5. The sample has no
// "AddVTripsT.txt" (class T's table stands in "AddVTrips.txt"): no finding.
TEST_F(KezCommandTest, AVehicleTripSwitchWithoutAnyOfItsFilesEndsWithStatusFive) {
    const fs::path project = root_ / "project";
    const std::string line = "GetVehicleTrips = Y, but none of the files it adds stands in " + project.string() +
                             "/ (AddVTrips.txt, AddVTripsT.txt): no vehicle trip table was added";
    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "without AddVTrips.txt" : "the sample");
        if (removed) fs::remove(project / "AddVTrips.txt");
        const Outcome out = Kez(Folder("project") + " auto");
        const std::string log = LinesOf(ReadFile(project / "Reports" / "History.txt"));
        EXPECT_EQ(log.rfind("Done  "), log.rfind('\n', log.size() - 2) + 1) << log;  // the last line
        if (!removed) {
            EXPECT_EQ(out.status, 0) << out.output;
            EXPECT_EQ(out.err, "");
            continue;
        }
        EXPECT_EQ(out.status, 5) << out.output;
        EXPECT_NE(log.find("\n" + line + "\n"), std::string::npos) << log;
        EXPECT_NE(out.err.find(line + "\n"), std::string::npos) << out.err;
        const std::string last = "kez: not done: " + line + ".\n";
        EXPECT_TRUE(out.err.ends_with(last)) << out.err;
    }
}

// A letter outside its key's set: one that every step reads one way is named
// with its line and the run ends "Done" with status 5; one that the steps read
// differently (the model, a class letter, the all-way stop formula) refuses the
// run at its start, naming the key, the value and the line. "Param.txt" stays as
// written either way.
TEST_F(KezCommandTest, ALetterOutsideItsSetIsNamedOrRefusedWithItsLine) {
    const fs::path project = root_ / "project";
    const std::string param = ReadFile(project / "Param.txt");
    const struct Case {
        const char* was;  // the sample's line
        const char* now;
        const char* said;  // after the line's number: the finding, or the refusal's detail
        bool refused;
    } cases[] = {
        {"Signalized94[1]\t7", "Signalized94[1]\ty",
         ": value y of Signalized94[1] not one of N, Y, 7, read as no method (no delay at signalized intersections)",
         false},
        {"AllWayDelayF[1]\t7", "AllWayDelayF[1]\tZ",
         ": not one of M, 4, 7, blank; the delay takes parts of the 2000 formula and of the others", true},
        {"Model[1]\tE", "Model[1]\te", ": not one of E, P, F, C; no trip distribution has this model", true},
        {"ClassList[1-10]\t-\tT\t", "ClassList[1-10]\t-\tt\t",
         ": not one of -, A to Z; a class in use to some steps, not in use to others", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now);
        // The line that begins with c.was (the first line, or one after a line end).
        std::string written = "\n" + param;
        const std::size_t at = written.find(std::string("\n") + c.was);
        ASSERT_NE(at, std::string::npos);
        written.replace(at + 1, std::strlen(c.was), c.now);
        written.erase(0, 1);
        std::ofstream(project / "Param.txt", std::ios::binary) << written;
        const std::string line = std::to_string(std::count(written.begin(), written.begin() + at, '\n') + 1);
        const Outcome out = Kez(Folder("project") + " auto");
        const std::string log = LinesOf(ReadFile(project / "Reports" / "History.txt"));
        const std::string last = log.substr(log.rfind('\n', log.size() - 2) + 1);
        EXPECT_EQ(ReadFile(project / "Param.txt"), written);
        if (!c.refused) {
            const std::string finding = "Param.txt line " + line + c.said;
            EXPECT_EQ(out.status, 5) << out.output;
            EXPECT_NE(out.err.find(finding + "\n"), std::string::npos) << out.err;
            EXPECT_EQ(last.rfind("Done  ", 0), 0u) << log;
            continue;
        }
        const std::string value = std::string(c.now).substr(std::string(c.now).find('[')) == "[1-10]\t-\tt\t"
                                      ? "ClassList[2] = t"
                                      : std::string(c.now).substr(0, std::string(c.now).find('[')) + " = " +
                                            std::string(1, c.now[std::strlen(c.now) - 1]);
        EXPECT_EQ(out.status, 1) << out.output;
        EXPECT_NE(out.err.find("[Terminating] Illegal values.\n" + value + " on Param.txt line " + line + c.said + "\n"),
                  std::string::npos)
            << out.err;
        EXPECT_EQ(last.rfind("Terminated   ", 0), 0u) << log;
    }
}

// A number with more significant digits than a save keeps (as a calibration
// script writes doubles) is read as written: the run says that a save would
// round it, leaves "Param.txt" as written and ends "Done" with status 0.
TEST_F(KezCommandTest, ANumberASaveWouldRoundIsKeptAsWrittenWithStatusZero) {
    const fs::path project = root_ / "project";
    SetKey(project, "ActualSpeedMultiplier", "1.0000000000000002");
    const std::string written = ReadFile(project / "Param.txt");
    const Outcome out = Kez(Folder("project") + " auto");
    EXPECT_EQ(out.status, 0) << out.output;
    EXPECT_EQ(out.err, "");
    EXPECT_EQ(ReadFile(project / "Param.txt"), written);
    const std::string log = LinesOf(ReadFile(project / "Reports" / "History.txt"));
    EXPECT_NE(log.find(" of ActualSpeedMultiplier[1] kept as written: a save would round it to "
                       "1.00000000000000E+0000\n"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("\nParam.txt left as written, not saved: a save would round a number of it (Param.txt line "),
              std::string::npos)
        << log;
}

// In a script the standard output is a file or a pipe: it carries the run's
// History, line for line as "History.txt" has it, and then the final status text
// (the terminal's status texts on the bar would be hundreds of lines, and some of
// them, as "Weight: 0.5", are History lines too). Nothing goes to the error output.
TEST_F(KezCommandTest, OutputOffATerminalIsTheHistoryAndTheFinalStatus) {
    const Outcome out = Kez(Folder("project") + " auto");
    EXPECT_EQ(out.status, 0) << out.output;
    const std::string history = LinesOf(ReadFile(root_ / "project" / "Reports" / "History.txt"));
    ASSERT_NE(history.find("\nWeight: 0.5\n"), std::string::npos) << history;  // the run averages
    EXPECT_EQ(out.out, history + "Kez II is inactive.\n");
    EXPECT_EQ(out.err, "");
    // No line printed twice in a row.
    std::string previous;
    for (std::size_t start = 0, end; (end = out.out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = out.out.substr(start, end - start);
        EXPECT_NE(line, previous);
        previous = line;
    }

    // --version prints the version the run's History gives, and runs nothing.
    const std::size_t version = history.find("Kez II Version: ");
    ASSERT_NE(version, std::string::npos);
    fs::remove(root_ / "project" / "Reports" / "History.txt");
    const Outcome shown = Kez("--version");
    EXPECT_EQ(shown.status, 0);
    EXPECT_EQ(shown.out, history.substr(version, history.find('\n', version) + 1 - version));
    EXPECT_EQ(shown.err, "");
    EXPECT_FALSE(fs::exists(root_ / "project" / "Reports" / "History.txt"));
}

// Every error goes to the error output, none to the standard output: parameters
// that cannot be loaded (also for a folder that does not exist) and a fatal
// message of the run.
TEST_F(KezCommandTest, ErrorsGoToTheErrorOutputOnly) {
    fs::create_directories(root_ / "empty");
    fs::create_directories(root_ / "refused");
    fs::copy(root_ / "project", root_ / "refused", fs::copy_options::recursive);
    SetKey(root_ / "refused", "ActualSpeedMultiplier", "0");
    const struct Case {
        const char* name;
        const char* folder;
        int status;
        const char* error;  // the error output holds it, the standard output does not
    } cases[] = {
        {"a folder without Param.txt", "empty", 2, "No parameters loaded!\n"},
        {"a folder that does not exist", "missing", 2, "No parameters loaded!\n"},
        {"a value refused at run start", "refused", 1, "[Terminating] Illegal values.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome out = Kez(Folder(c.folder) + " auto");
        EXPECT_EQ(out.status, c.status) << out.output;
        EXPECT_NE(out.err.find(c.error), std::string::npos) << out.err;
        EXPECT_EQ(out.out.find(c.error), std::string::npos) << out.out;
        if (c.status == 2) {
            // The reason, naming the folder, then the status text.
            EXPECT_TRUE(out.err.ends_with(c.error)) << out.err;
            EXPECT_NE(out.err.find((root_ / c.folder).string()), std::string::npos) << out.err;
            EXPECT_EQ(out.out, "");
        }
    }
}

// Arguments kez does not take are refused before anything is read or run: the
// reason and the usage on the error output, status 2. A "Param.txt" given in
// place of its folder is named as a file.
TEST_F(KezCommandTest, ArgumentsItDoesNotTakeAreRefusedWithTheUsage) {
    const struct Case {
        std::string args;
        const char* reason;
    } cases[] = {
        {"-v", "unknown option -v"},
        {"--verbose", "unknown option --verbose"},
        {"auto " + Folder("project"), "nothing may follow \"auto\""},
        {Folder("project") + " auto -q", "unknown option -q"},
        // An option of its own only alone: nothing is printed but the refusal.
        {"--version --bogus", "unknown option --bogus"},
        {Folder("project") + " --help", "--help is given alone"},
        {"--version auto", "--version is given alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome out = Kez(c.args);
        EXPECT_EQ(out.status, 2) << out.output;
        EXPECT_NE(out.err.find(c.reason), std::string::npos) << out.err;
        EXPECT_NE(out.err.find("Usage: kez [FOLDER] [auto]"), std::string::npos) << out.err;
        EXPECT_EQ(out.out, "");
        EXPECT_FALSE(fs::exists(root_ / "project" / "Reports" / "History.txt"));
    }

    const Outcome file = Kez(Folder("project") + "/Param.txt auto");
    EXPECT_EQ(file.status, 2) << file.output;
    EXPECT_NE(file.err.find((root_ / "project" / "Param.txt").string() + ": is a file; the project folder that holds it"),
              std::string::npos)
        << file.err;
    EXPECT_EQ(file.err.find("does not exist"), std::string::npos) << file.err;
}

// kez started inside a project folder that holds another project, "Autobahn":
// a first argument that only begins with "auto" names a folder, never the mode
// word, and a run never falls back on the current folder's project. The word
// itself, in any case, stays the mode.
TEST_F(KezCommandTest, FirstArgumentBeginningWithAutoIsAFolderOrRefused) {
    const fs::path current = root_ / "project";
    const fs::path inner = current / "Autobahn";
    fs::copy(fs::path(KEZ_SOURCE_DIR) / "examples" / "sample", inner, fs::copy_options::recursive);
    SetKey(inner, "EquilibriumIter", "0");
    SetKey(current, "EquilibriumIter", "0");
    const struct Case {
        const char* args;
        int status;
        const char* ran;    // the project whose History is written: "Autobahn", "current" or "" (none)
        const char* error;  // the error output holds it, when given
    } cases[] = {
        {"Autobahn", 0, "Autobahn", nullptr},
        {"Autobahn auto", 0, "Autobahn", nullptr},
        {"./Autobahn", 0, "Autobahn", nullptr},
        {"autobahn", 2, "", "kez ./autobahn"},  // no folder of that name (names are case-sensitive)
        {"automatic", 2, "", "\"automatic\" is neither the word \"auto\" nor a folder"},
        {"AUTO", 0, "current", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        fs::remove(inner / "Reports" / "History.txt");
        fs::remove(current / "Reports" / "History.txt");
        const Outcome out = Kez(c.args);
        EXPECT_EQ(out.status, c.status) << out.output;
        if (c.error != nullptr) {
            EXPECT_NE(out.err.find(c.error), std::string::npos) << out.err;
        }
        const std::string ran = c.ran;
        EXPECT_EQ(fs::exists(inner / "Reports" / "History.txt"), ran == "Autobahn");
        EXPECT_EQ(fs::exists(current / "Reports" / "History.txt"), ran == "current");
        if (ran == "Autobahn") {
            EXPECT_NE(out.out.find("Parameters from: " + inner.string() + "/\n"), std::string::npos) << out.out;
        }
    }
}

// In a child about to run kez: as from a terminal, whatever the test runner
// ignores or blocks, kez starts with SIGINT and SIGTERM at their default.
void SignalsAsFromATerminal() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    sigset_t both;
    sigemptyset(&both);
    sigaddset(&both, SIGINT);
    sigaddset(&both, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &both, nullptr);
}

// kez started in the project folder with its standard output on a pipe; `signal`
// is sent once the run has printed its first History line. The status as
// waitpid gives it, and all of the standard output.
Outcome SignalledKez(const fs::path& program, const fs::path& project, int signal) {
    Outcome out;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return out;
    const pid_t child = fork();
    if (child == 0) {
        SignalsAsFromATerminal();
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(project.c_str()) != 0) _exit(127);
        execl(program.c_str(), "kez", "auto", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    bool sent = false;
    char chunk[4096];
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
        out.out.append(chunk, static_cast<std::size_t>(n));
        if (!sent && out.out.find("Parameters from: ") != std::string::npos) {
            kill(child, signal);
            sent = true;
        }
    }
    close(pipeEnds[0]);
    waitpid(child, &out.status, 0);
    return out;
}

// Ctrl-C or SIGTERM during a run stops it as the Stop button does: the History
// ends with the signal and "Terminated", and kez ends by that signal (a shell's 130
// or 143). The run has passes enough to be under way when the signal comes.
TEST_F(KezCommandTest, SignalStopsTheRunAndEndsTheProgramByIt) {
    SetKey(root_ / "project", "EquilibriumIter", "60");
    const struct Case {
        int signal;
        const char* line;
    } cases[] = {{SIGINT, "Stopped by SIGINT (Ctrl-C)."}, {SIGTERM, "Stopped by SIGTERM."}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove(root_ / "project" / "Reports" / "History.txt");
        const Outcome out = SignalledKez(root_ / "program" / "kez", root_ / "project", c.signal);
        ASSERT_TRUE(WIFSIGNALED(out.status)) << out.status << "\n" << out.out;
        EXPECT_EQ(WTERMSIG(out.status), c.signal);
        const std::string log = LinesOf(ReadFile(root_ / "project" / "Reports" / "History.txt"));
        const std::size_t end = log.rfind("\nTerminated   ");
        ASSERT_NE(end, std::string::npos) << log;
        EXPECT_EQ(log.find('\n', end + 1), log.size() - 1) << log;  // the last line
        EXPECT_TRUE(log.substr(0, end + 1).ends_with(std::string("\n") + c.line + "\n")) << log;
        EXPECT_EQ(log.find("\nDone  "), std::string::npos) << log;
        // The printed lines are the History's.
        EXPECT_NE(out.out.find(std::string("\n") + c.line + "\nTerminated   "), std::string::npos) << out.out;
    }
}

// A second kez on the folder of a kez under way: the first is held still (SIGSTOP)
// once its run has started, the second is refused naming the reports folder and
// the first's process and leaves every file as it was, and the first, let go on,
// ends "Done" with its History whole.
TEST_F(KezCommandTest, SecondKezOnAFolderUnderWayIsRefusedTouchingNothing) {
    const fs::path project = root_ / "project";
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        if (chdir(project.c_str()) != 0) _exit(127);
        const std::string program = (root_ / "program" / "kez").string();
        execl(program.c_str(), "kez", "auto", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeEnds[1]);
    std::string firstOut;
    bool stopped = false;
    char chunk[4096];
    for (ssize_t n; !stopped && (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) {
        firstOut.append(chunk, static_cast<std::size_t>(n));
        if (firstOut.find("Parameters from: ") != std::string::npos) stopped = kill(first, SIGSTOP) == 0;
    }
    ASSERT_TRUE(stopped) << firstOut;
    // The stop is whole only once every thread of the run has stopped: a thread
    // the machine had not run for a while may still end a call that writes.
    int stopStatus = -1;
    ASSERT_EQ(waitpid(first, &stopStatus, WUNTRACED), first);
    ASSERT_TRUE(WIFSTOPPED(stopStatus));

    const std::map<std::string, std::string> before = kez::fixture::FilesUnder(project.string());
    const Outcome second = Kez(Folder("project") + " auto");
    const std::map<std::string, std::string> after = kez::fixture::FilesUnder(project.string());
    kill(first, SIGCONT);
    for (ssize_t n; (n = read(pipeEnds[0], chunk, sizeof chunk)) > 0;) firstOut.append(chunk, static_cast<std::size_t>(n));
    close(pipeEnds[0]);
    int status = -1;
    ASSERT_EQ(waitpid(first, &status, 0), first);

    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_NE(second.err.find("Folder in use by another run!"), std::string::npos) << second.output;
    EXPECT_NE(second.err.find((project / "Reports").string() + " is held by the run of process " + std::to_string(first)),
              std::string::npos)
        << second.output;
    EXPECT_EQ(second.out.find("Parameters from: "), std::string::npos) << second.out;
    ASSERT_TRUE(before.count("Reports/History.txt"));
    EXPECT_TRUE(after == before);

    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << firstOut;
    const std::string log = LinesOf(ReadFile(project / "Reports" / "History.txt"));
    EXPECT_EQ(log.rfind("Parameters from: ", 0), 0u) << log;
    EXPECT_EQ(log.find("Parameters from: ", 1), std::string::npos) << log;
    EXPECT_NE(log.find("\nDone  "), std::string::npos) << log;
    EXPECT_EQ(log.find("in use"), std::string::npos) << log;
}

// The History line that names a signal.
std::string StopReason(int signal) { return signal == SIGINT ? "Stopped by SIGINT (Ctrl-C)." : "Stopped by SIGTERM."; }

// Whether `signal` is still pending for the process `pid` (not yet taken by it).
bool SignalPending(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("ShdPnd:", 0) != 0 && line.rfind("SigPnd:", 0) != 0) continue;
        std::istringstream mask(line.substr(7));
        unsigned long long bits = 0;
        mask >> std::hex >> bits;
        if ((bits >> (signal - 1)) & 1u) return true;
    }
    return false;
}

// The bound of every wait for kez below: a kez that hangs fails the test rather
// than holding it. No figure of speed: a run that works ends far within it.
constexpr auto kHangBound = std::chrono::seconds(20);

// Waits for `child` to end, at most kHangBound; -1 (and the child killed) when it did not.
int WaitBounded(pid_t child) {
    const auto until = std::chrono::steady_clock::now() + kHangBound;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return status;
}

// A signal that reaches kez before the run has created its History: nothing
// runs, the project folder is left as it was, the previous History included,
// and the error output says so; kez ends by the signal. The signal is pending
// when kez starts (so that it comes before the parameters are even read), or
// comes while kez is held still as soon as it is loaded, before its main and
// its own objects are set up (the first moments of the process, when no watch
// of its own has started yet).
TEST_F(KezCommandTest, SignalBeforeTheHistoryLeavesEverythingAsItWas) {
    const fs::path project = root_ / "project";
    const std::string previous = "Parameters from: " + project.string() + "/\r\nDone  1/2 03:04:05:006\r\n";
    std::ofstream(project / "Reports" / "History.txt", std::ios::binary) << previous;
    std::map<fs::path, fs::file_time_type> before;
    for (const auto& e : fs::recursive_directory_iterator(project)) before[e.path()] = e.last_write_time();
    const struct Case {
        bool heldAtStart;  // else pending when kez starts
        int signal;
    } cases[] = {{false, SIGINT}, {false, SIGTERM}, {true, SIGINT}, {true, SIGTERM}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << StopReason(c.signal)
                                        << (c.heldAtStart ? " held at start" : " pending at start"));
        const fs::path errFile = root_ / "stderr.txt";
        const pid_t child = fork();
        if (child == 0) {
            SignalsAsFromATerminal();
            if (c.heldAtStart) {
                setenv("LD_PRELOAD", KEZ_PAUSE_LIBRARY, 1);
            } else {
                sigset_t one;
                sigemptyset(&one);
                sigaddset(&one, c.signal);
                sigprocmask(SIG_BLOCK, &one, nullptr);
                kill(getpid(), c.signal);  // pending for the process, and kept so across exec
            }
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, STDERR_FILENO);
            const int out = open("/dev/null", O_WRONLY);
            dup2(out, STDOUT_FILENO);
            if (chdir(project.c_str()) != 0) _exit(127);
            execl((root_ / "program" / "kez").c_str(), "kez", "auto", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (c.heldAtStart) {
            int held = 0;
            ASSERT_EQ(waitpid(child, &held, WUNTRACED), child);
            ASSERT_TRUE(WIFSTOPPED(held)) << held;
            kill(child, c.signal);
            kill(child, SIGCONT);
        }
        const int status = WaitBounded(child);
        ASSERT_NE(status, -1) << "kez did not end";
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_EQ(ReadFile(errFile), "kez: " + StopReason(c.signal) +
                                         " The run was stopped before it started; \"History.txt\" is left as it was.\n");
        EXPECT_EQ(ReadFile(project / "Reports" / "History.txt"), previous);
        std::vector<std::string> changed;
        for (const auto& e : fs::recursive_directory_iterator(project)) {
            const auto it = before.find(e.path());
            if (it == before.end() || it->second != e.last_write_time()) changed.push_back(e.path().string());
        }
        EXPECT_TRUE(changed.empty()) << testing::PrintToString(changed);
    }
}

// kez on a pseudo-terminal: the master side is read until the run has printed
// its first History line, then the terminal is paused as Ctrl-S pauses it (every
// write to it waits) and kez is sent `first` and, when not 0, `second`, each
// once the one before was taken. Without a second signal the terminal is then
// resumed and read to the end.
struct TerminalOutcome {
    int status = -1;  // as waitpid gives it; -1: kez did not end within the bound
    std::string shown;
};

TerminalOutcome SignalledKezOnAPausedTerminal(const fs::path& program, const fs::path& project, int first, int second) {
    TerminalOutcome out;
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_col = 100;
    size.ws_row = 30;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return out;
    const pid_t child = fork();
    if (child == 0) {
        SignalsAsFromATerminal();
        setsid();
        dup2(slave, STDOUT_FILENO);
        close(master);
        close(slave);
        if (chdir(project.c_str()) != 0) _exit(127);
        execl(program.c_str(), "kez", "auto", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + kHangBound;
    auto readSome = [&] {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 50) <= 0) return false;
        char chunk[4096];
        const ssize_t n = read(master, chunk, sizeof chunk);
        if (n <= 0) return false;
        out.shown.append(chunk, static_cast<std::size_t>(n));
        return true;
    };
    while (out.shown.find("Parameters from: ") == std::string::npos && std::chrono::steady_clock::now() < until) {
        readSome();
    }
    tcflow(slave, TCOOFF);
    for (const int signal : {first, second}) {
        if (signal == 0) continue;
        kill(child, signal);
        while (SignalPending(child, signal) && std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    if (second == 0) {
        tcflow(slave, TCOON);
        close(slave);
        slave = -1;
        while (waitpid(child, &out.status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until) readSome();
        while (readSome()) {
        }
        if (std::chrono::steady_clock::now() >= until) {
            kill(child, SIGKILL);
            waitpid(child, &out.status, 0);
            out.status = -1;
        }
    } else {
        out.status = WaitBounded(child);
    }
    if (slave >= 0) close(slave);
    close(master);
    return out;
}

// A terminal that is not read (or is paused, Ctrl-S) makes every write to it
// wait, the run's own included. A signal is not held up by it: a second one ends
// kez at once, by that signal; after a single one the run ends "Terminated" with
// the signal named, and once the terminal is read again, the terminal's bar
// shows no step of it after that line (the lines after the signal may have
// been dropped when the terminal was read too late).
TEST_F(KezCommandTest, SignalsAreNotHeldUpByATerminalNobodyReads) {
    SetKey(root_ / "project", "EquilibriumIter", "400");
    SetKey(root_ / "project", "RMSChangeCriterion", "0");  // every pass is run
    const struct Case {
        int first;
        int second;  // 0: none
    } cases[] = {{SIGINT, SIGINT}, {SIGTERM, SIGTERM}, {SIGINT, SIGTERM}, {SIGINT, 0}, {SIGTERM, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "signals " << c.first << ", " << c.second);
        fs::remove(root_ / "project" / "Reports" / "History.txt");
        const TerminalOutcome out =
            SignalledKezOnAPausedTerminal(root_ / "program" / "kez", root_ / "project", c.first, c.second);
        ASSERT_NE(out.status, -1) << "kez did not end";
        ASSERT_TRUE(WIFSIGNALED(out.status)) << out.status;
        EXPECT_EQ(WTERMSIG(out.status), c.second != 0 ? c.second : c.first);
        if (c.second != 0) continue;
        const std::string log = LinesOf(ReadFile(root_ / "project" / "Reports" / "History.txt"));
        const std::size_t end = log.rfind("\nTerminated   ");
        ASSERT_NE(end, std::string::npos) << log;
        EXPECT_TRUE(log.substr(0, end + 1).ends_with(std::string("\n") + StopReason(c.first) + "\n")) << log;
        // After the end line the bar shows no step of the run that ended, only the idle text.
        const std::size_t shownEnd = out.shown.rfind("Terminated   ");
        if (shownEnd == std::string::npos) continue;
        for (std::size_t at = out.shown.find('%', shownEnd); at != std::string::npos; at = out.shown.find('%', at + 1)) {
            EXPECT_EQ(out.shown.compare(at, 21, "% Kez II is inactive."), 0) << testing::PrintToString(out.shown.substr(shownEnd));
        }
    }
}

// Whether the pipe whose writing end is `fd` would take a byte now.
bool Writable(int fd) {
    pollfd ready{fd, POLLOUT, 0};
    return poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT) != 0;
}

// Fills the pipe whose writing end is `fd` to its last byte, through a file
// description of its own that does not block: the one kez shares keeps blocking.
bool FillPipe(int fd) {
    const int filler = open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (filler < 0) return false;
    while (write(filler, ".", 1) == 1) {
    }
    const bool full = errno == EAGAIN;
    close(filler);
    return full;
}

// What holds kez's standard output: a pseudo-terminal paused as Ctrl-S pauses
// it (the error output there too, or in a file), or a pipe of one page nobody
// reads (the error output in a file, as a script keeps it apart).
enum class HeldOutput { PausedTerminal, PausedTerminalErrorsToo, UnreadPipe };

const char* NameOf(HeldOutput output) {
    return output == HeldOutput::PausedTerminal            ? "a paused terminal"
           : output == HeldOutput::PausedTerminalErrorsToo ? "a paused terminal, the errors too"
                                                           : "a pipe nobody reads";
}

// kez in `project` with its standard output held, and `first` sent: when
// `beforeHistory`, the output is held from the start and `first` is pending
// when kez starts, so that it comes before the run has made its History;
// otherwise the output is held once the run has printed its first History line
// (a pipe: filled then, so that kez's next write waits), and `first` is sent
// then. `second`, when not 0, is sent once kez has taken the first. The
// status as waitpid gives it (-1: kez did not end within the bound).
int SignalledKezWithItsOutputHeld(const fs::path& program, const fs::path& project, const fs::path& errFile,
                                  HeldOutput output, bool beforeHistory, int first, int second) {
    const bool terminal = output != HeldOutput::UnreadPipe;
    int master = -1;
    int slave = -1;
    int ends[2] = {-1, -1};
    if (terminal) {
        winsize size{};
        size.ws_col = 100;
        size.ws_row = 30;
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return -1;
        if (beforeHistory) tcflow(slave, TCOOFF);
    } else {
        if (pipe(ends) != 0) return -1;
        fcntl(ends[1], F_SETPIPE_SZ, 4096);
        if (beforeHistory && !FillPipe(ends[1])) return -1;  // full before kez writes a byte
    }
    const pid_t child = fork();
    if (child == 0) {
        SignalsAsFromATerminal();
        if (beforeHistory) {
            sigset_t one;
            sigemptyset(&one);
            sigaddset(&one, first);
            sigprocmask(SIG_BLOCK, &one, nullptr);
            kill(getpid(), first);  // pending for the process, and kept so across exec
        }
        if (terminal) setsid();
        dup2(terminal ? slave : ends[1], STDOUT_FILENO);
        if (output == HeldOutput::PausedTerminalErrorsToo) {
            dup2(slave, STDERR_FILENO);
        } else {
            const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, STDERR_FILENO);
        }
        if (chdir(project.c_str()) != 0) _exit(127);
        execl(program.c_str(), "kez", "auto", static_cast<char*>(nullptr));
        _exit(127);
    }
    const auto until = std::chrono::steady_clock::now() + kHangBound;
    const auto inTime = [&until] { return std::chrono::steady_clock::now() < until; };
    if (beforeHistory) {
        // kez has taken the pending signal once it runs and the signal is pending no more.
        const fs::path image = "/proc/" + std::to_string(child) + "/exe";
        std::error_code ec;
        while ((!fs::equivalent(image, program, ec) || SignalPending(child, first)) && inTime()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    } else {
        const int from = terminal ? master : ends[0];
        std::string shown;
        while (shown.find("Parameters from: ") == std::string::npos && inTime()) {
            pollfd ready{from, POLLIN, 0};
            char chunk[4096];
            if (poll(&ready, 1, 50) <= 0) continue;
            const ssize_t n = read(from, chunk, sizeof chunk);
            if (n <= 0) break;
            shown.append(chunk, static_cast<std::size_t>(n));
        }
        if (terminal) {
            tcflow(slave, TCOOFF);
        } else if (!FillPipe(ends[1])) {
            kill(child, SIGKILL);
        }
        kill(child, first);
        while (SignalPending(child, first) && inTime()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (second != 0) kill(child, second);
    const int status = WaitBounded(child);
    for (const int fd : {master, slave, ends[0], ends[1]}) {
        if (fd >= 0) close(fd);
    }
    return status;
}

// One SIGINT or SIGTERM ends kez whatever its output does: a paused terminal or
// a pipe nobody reads holds kez's writes, not the stop, and what kez was to show
// then is dropped. A History the run has made ends with the signal's line and
// "Terminated"; a signal before the run has made it leaves the previous one as
// it was, and the error output says so (unless that output is held too). A
// second signal ends kez at once, the History ended first all the same. (The
// second may come when kez has already ended by the first.)
TEST_F(KezCommandTest, OneSignalEndsKezWhateverItsOutputDoes) {
    const fs::path project = root_ / "project";
    SetKey(project, "EquilibriumIter", "400");
    SetKey(project, "RMSChangeCriterion", "0");  // every pass is run
    const fs::path history = project / "Reports" / "History.txt";
    const std::string previous = "Parameters from: " + project.string() + "/\r\nDone  1/2 03:04:05:006\r\n";
    const struct Case {
        HeldOutput output;
        bool beforeHistory;
        int first;
        int second;  // 0: none
    } cases[] = {
        {HeldOutput::PausedTerminal, true, SIGINT, 0},
        {HeldOutput::PausedTerminal, true, SIGTERM, SIGINT},
        {HeldOutput::PausedTerminal, false, SIGTERM, 0},
        {HeldOutput::PausedTerminal, false, SIGINT, SIGINT},
        {HeldOutput::UnreadPipe, true, SIGTERM, 0},
        {HeldOutput::UnreadPipe, true, SIGINT, SIGINT},
        {HeldOutput::UnreadPipe, false, SIGINT, 0},
        {HeldOutput::UnreadPipe, false, SIGTERM, SIGTERM},
        {HeldOutput::PausedTerminalErrorsToo, true, SIGINT, 0},
        {HeldOutput::PausedTerminalErrorsToo, false, SIGTERM, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << NameOf(c.output)
                                        << (c.beforeHistory ? ", before the History" : ", after the History")
                                        << ", signals " << c.first << ", " << c.second);
        std::ofstream(history, std::ios::binary) << previous;
        const fs::path errFile = root_ / "stderr.txt";
        fs::remove(errFile);
        const int status = SignalledKezWithItsOutputHeld(root_ / "program" / "kez", project, errFile, c.output,
                                                         c.beforeHistory, c.first, c.second);
        if (status == -1) {
            ADD_FAILURE() << "kez did not end";
            continue;
        }
        EXPECT_TRUE(WIFSIGNALED(status)) << status;
        if (c.second == 0) {
            EXPECT_EQ(WTERMSIG(status), c.first);
        } else {
            EXPECT_TRUE(WTERMSIG(status) == c.first || WTERMSIG(status) == c.second) << WTERMSIG(status);
        }
        const std::string log = ReadFile(history);
        if (c.beforeHistory) {
            EXPECT_EQ(log, previous);
            if (c.output != HeldOutput::PausedTerminalErrorsToo) {
                EXPECT_EQ(ReadFile(errFile), "kez: " + StopReason(c.first) +
                                                 " The run was stopped before it started; \"History.txt\" is left as it was.\n");
            }
            continue;
        }
        // The run's own lines, then the signal's and "Terminated", each once, last.
        const std::string lines = LinesOf(log);
        const std::size_t end = lines.rfind("\nTerminated   ");
        if (end == std::string::npos) {
            ADD_FAILURE() << "no end line: " << lines;
            continue;
        }
        EXPECT_EQ(lines.find('\n', end + 1), lines.size() - 1) << lines;
        EXPECT_TRUE(lines.substr(0, end + 1).ends_with("\n" + StopReason(c.first) + "\n")) << lines;
        EXPECT_EQ(lines.find("\nTerminated"), end) << lines;
        EXPECT_EQ(lines.find(StopReason(c.first)), lines.rfind(StopReason(c.first))) << lines;
        EXPECT_EQ(lines.rfind("Parameters from: " + project.string() + "/\n", 0), 0u) << lines;
    }
}

// Without a signal, a reader that reads kez's output slowly (here only once the
// pipe of one page is full, a few hundred bytes at a time) gets all of it.
TEST_F(KezCommandTest, APipeReadSlowlyGetsAllOfTheOutput) {
    SetKey(root_ / "project", "EquilibriumIter", "32");
    SetKey(root_ / "project", "RMSChangeCriterion", "0");  // every pass is run
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[1], F_SETPIPE_SZ, 4096);
    const pid_t child = fork();
    if (child == 0) {
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        if (chdir((root_ / "project").c_str()) != 0) _exit(127);
        const std::string program = (root_ / "program" / "kez").string();
        execl(program.c_str(), "kez", "auto", static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string out;
    int status = 0;
    bool ended = false;
    const auto until = std::chrono::steady_clock::now() + kHangBound * 3;
    while (!ended && std::chrono::steady_clock::now() < until) {
        ended = waitpid(child, &status, WNOHANG) == child;
        if (!ended && Writable(ends[1])) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            continue;
        }
        char chunk[300];
        const ssize_t n = read(ends[0], chunk, ended ? 0 : sizeof chunk);
        if (n > 0) out.append(chunk, static_cast<std::size_t>(n));
    }
    close(ends[1]);
    char chunk[4096];
    for (ssize_t n; (n = read(ends[0], chunk, sizeof chunk)) > 0;) out.append(chunk, static_cast<std::size_t>(n));
    close(ends[0]);
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended) << "kez did not end";
    ASSERT_TRUE(WIFEXITED(status)) << status;
    const std::string history = LinesOf(ReadFile(root_ / "project" / "Reports" / "History.txt"));
    ASSERT_GT(history.size(), 2u * 4096) << "the pipe fills more than once";
    EXPECT_TRUE(out == history + "Kez II is inactive.\n") << out.size() << " bytes for " << history.size();
}

// `kez . auto | head -1`: the reader of the standard output goes away once it has
// the first line. The run stops there as a signal stops it, and does not end
// mid-pass: the History's last lines say that the screen output was closed and
// "Terminated", each once, the error output names the run, and kez then ends by
// SIGPIPE as a program killed by it would.
TEST_F(KezCommandTest, AClosedOutputStopsTheRunAsASignalDoes) {
    const fs::path project = root_ / "project";
    SetKey(project, "EquilibriumIter", "400");
    SetKey(project, "RMSChangeCriterion", "0");  // every pass is run
    const fs::path errFile = root_ / "stderr.txt";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SignalsAsFromATerminal();
        std::signal(SIGPIPE, SIG_DFL);  // as a shell starts it
        dup2(ends[1], STDOUT_FILENO);
        close(ends[0]);
        close(ends[1]);
        const int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, STDERR_FILENO);
        if (chdir(project.c_str()) != 0) _exit(127);
        execl((root_ / "program" / "kez").c_str(), "kez", "auto", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    std::string shown;
    char chunk[1];
    while (shown.find('\n') == std::string::npos && read(ends[0], chunk, 1) == 1) shown.push_back(chunk[0]);
    close(ends[0]);  // head -1 has its line
    const int status = WaitBounded(child);
    ASSERT_NE(status, -1) << "kez did not end";
    EXPECT_EQ(shown.rfind("Parameters from: ", 0), 0u) << shown;
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGPIPE);
    const std::string reason = "Stopped by SIGPIPE: the screen output was closed.";
    const std::string log = LinesOf(ReadFile(project / "Reports" / "History.txt"));
    const std::size_t end = log.rfind("\nTerminated   ");
    ASSERT_NE(end, std::string::npos) << log;
    EXPECT_EQ(log.find('\n', end + 1), log.size() - 1) << log;  // the last line
    EXPECT_TRUE(log.substr(0, end + 1).ends_with("\n" + reason + "\n")) << log;
    EXPECT_EQ(log.find(reason), log.rfind(reason)) << log;
    EXPECT_EQ(log.find("\nDone  "), std::string::npos) << log;
    EXPECT_NE(ReadFile(errFile).find("kez: the run of " + project.string() + "/ ended \"Terminated\".\n"),
              std::string::npos)
        << ReadFile(errFile);
}

// The mail composer of the run notice, started by a run of kez: it gets the signal
// mask kez was started with (SIGUSR1 blocked here), not the one kez's signal watch
// holds (SIGINT and SIGTERM blocked, so Ctrl-C would not end the composer), and
// SIGPIPE at its default action, though kez ignores it. A fake "xdg-email" first on
// PATH (a bash script: bash, unlike some shells, keeps the mask it was started
// with) writes the signal state its commands start with.
TEST_F(KezCommandTest, TheMailComposerStartsWithTheSignalsKezWasStartedWith) {
    const fs::path project = root_ / "project";
    SetKey(project, "EquilibriumIter", "0");
    SetKey(project, "EmailAddress", "planner@example.org");
    const fs::path bin = root_ / "bin";
    fs::create_directories(bin);
    const fs::path record = root_ / "composer-signals.txt";
    std::ofstream(bin / "xdg-email") << "#!/bin/bash\ngrep -E '^Sig(Blk|Ign):' /proc/self/status > '" << record.string()
                                     << "'\n";
    fs::permissions(bin / "xdg-email", fs::perms::owner_all);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SignalsAsFromATerminal();
        std::signal(SIGPIPE, SIG_DFL);
        sigset_t started;
        sigemptyset(&started);
        sigaddset(&started, SIGUSR1);
        sigprocmask(SIG_SETMASK, &started, nullptr);
        const char* path = std::getenv("PATH");
        setenv("PATH", (bin.string() + ":" + (path ? path : "/usr/bin:/bin")).c_str(), 1);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        if (chdir(project.c_str()) != 0) _exit(127);
        execl((root_ / "program" / "kez").c_str(), "kez", "auto", static_cast<char*>(nullptr));
        _exit(127);
    }
    const int status = WaitBounded(child);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    std::map<std::string, unsigned long long> masks;
    std::istringstream lines(ReadFile(record));
    for (std::string name, mask; lines >> name >> mask;) masks[name] = std::stoull(mask, nullptr, 16);
    ASSERT_EQ(masks.size(), 2u) << ReadFile(record);
    const auto bit = [](int signal) { return 1ull << (signal - 1); };
    EXPECT_EQ(masks["SigBlk:"], bit(SIGUSR1));
    EXPECT_EQ(masks["SigIgn:"] & bit(SIGPIPE), 0u);
}

// "-h" is "--help", as the usage says; any other option is refused
// (ArgumentsItDoesNotTakeAreRefusedWithTheUsage).
TEST_F(KezCommandTest, HelpSaysTheExitStatuses) {
    for (const char* option : {"--help", "-h"}) {
        SCOPED_TRACE(option);
        const Outcome out = Kez(option);
        EXPECT_EQ(out.status, 0);
        EXPECT_EQ(out.err, "");
        for (const char* text :
             {"Usage: kez [FOLDER] [auto]\n       kez --version | --help | -h\n", "0  every run ended \"Done\"",
              "1  a run ended \"Terminated\"", "2  the parameters could not be loaded", "2  the arguments were refused",
              "4  every run ended \"Done\", but an automatic conversion failed",
              "5  every run ended \"Done\" and every automatic conversion was made, but\n"
              "     something the planner wrote was read otherwise than written (a line of\n"
              "     \"Param.txt\", the file then left as written; a field of an Add file or\n"
              "     of a table, a value of the network, a class letter that no class in use\n"
              "     has) or something a switch asks for was not done",
              "6  every run ended \"Done\", but the screen output could not be written",
              "130 for SIGINT, 143 for SIGTERM", "by SIGPIPE (141)", "libkezlib64.so"}) {
            EXPECT_NE(out.output.find(text), std::string::npos) << text;
        }
    }
}

}  // namespace
