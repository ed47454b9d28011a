// The Run command through its drivers with recording steps: a table of
// scenarios, each compared by its call trace (steps and hooks in order) and the
// History lines it leaves (time stamps masked).
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

#include "model/context.h"
#include "model/messages/history_time_lines.h"
#include "model/messages/messages.h"
#include "model/messages/outside_stop.h"
#include "params/parameter_keys.h"
#include "platform/files.h"
#include "platform/folder_lock.h"
#include "platform/recording_host.h"
#include "run/model_steps.h"
#include "run/passes/convergence.h"
#include "run/project/run_notice.h"
#include "run/project/startup.h"
#include "run/project/user_hooks.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

// A project folder's parameters as the recording loader hands them out.
struct Folder {
    std::string name;
    std::string cascadeTo;  // CascadeDirectory of its "Param.txt", a folder name or ""
    bool loads = true;
    std::string reports = {};  // its reports folder (Mask), a folder name; "": the project folder
};

struct Scenario {
    std::string name;
    // Parameters of every folder.
    char doDynamics = 'N';
    int intervals = 1;
    int equilibriumIter = 0;
    int criterion = 0;
    int reportBegin = 1;
    int reportEnd = 1;
    char haltAtTimes = 'N';
    char loadTraffic = 'Y';
    char tableRefine = 'N';
    char labelFiles = 'N';
    int maximumCascades = 0;
    bool landUse = false;
    bool transit = false;
    bool delays = false;      // every pass writes delay details
    // Scripted answers and events.
    std::vector<double> rms;  // successive AverageVolumes calls write these
    int stopAtInterval = 0;   // Stop pressed during RunModelPass of this interval (first pass)
    int failAveraging = 0;    // this AverageVolumes call (1, 2, ...) ends with a fatal error
    bool failFreshRun = false;  // the run start of the first pass ends with a fatal error
    // The first RunModelPass ends with a fatal error naming a file: 1 on the run's
    // own thread, 2 on a worker thread of the step.
    int failModelPass = 0;
    bool automatic = false;     // the command line says "auto"
    bool preRun = true;
    bool postRun = true;        // the answer of PostRun
    bool postIteration = true;  // the answer of PostIteration
    std::map<int, std::string> postRunWrites;  // PostRun(index) writes this folder ("<root>/" = the test folder)
    std::vector<Folder> cascades;             // folders besides the home folder
    bool unwritableHistory = false;
    std::string heldFolder;  // a folder another run holds during the command ("Home" or a cascade folder)
    int lockError = 0;       // every folder lock is refused with this error number (no lock support)
    // One stop at one point: "BeforeRun" (after the start, before the Run command),
    // "PreRun", "PostRun(<index>)" or "RunModelPass(<folder name>)" (each of its
    // calls); the Stop button's, or a stop from outside (a signal to the
    // command-line program) when outsideStop.
    std::string stopAt;
    bool outsideStop = false;
    // Expected.
    // The folder names of the project runs that ended "Terminated", in order.
    std::vector<std::string> terminatedProjects;
    // The previous "History.txt" of the home folder is left as it was (nothing ran).
    bool historyUntouched = false;
    std::string trace;
    std::vector<std::string> history;
    bool terminated = false;
    std::string box;  // the whole text of the one message box expected, if any
    std::vector<WindowIcon> icons;  // checked when given
    std::vector<int> averagingRemaining;  // RemainingPasses each AverageVolumes call sees, when given
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

// The last steps of the drivers of a single-period and of a time-interval run.
const std::string kSinglePeriodEnd = "ReleaseAddedTimes SendRunNotice ";
const std::string kIntervalEnd = "FreeQueueLengthList ReleaseIntervalAddedTimes SendRunNotice ";
// The end of every project run, then the hook PostRun; a stopped run converts nothing.
const std::string kRunEnd = "ReleaseRunMemory RunAutoConversions WriteAddSplits ClearNetworkTables ";
const std::string kStoppedRunEnd = "ReleaseRunMemory ClearNetworkTables ";

// One complete single-period run of one pass, as RunProject calls it (the traces
// are compared word by word: blanks between the pieces do not count).
const std::string kOnePass =
    "PreparePass SizeNodeApproaches RunModelPass FreeLefts " + kSinglePeriodEnd + kRunEnd;

std::vector<std::string> Split(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

std::string MaskClock(const std::string& line) {
    static const std::regex clock(R"(\d{1,2}/\d{1,2} \d\d:\d\d:\d\d:\d\d\d$)");
    return std::regex_replace(line, clock, "<clock>");
}

class RunDriversTest : public ::testing::TestWithParam<Scenario> {
protected:
    void SetUp() override { fs::create_directories(root_ / "Home"); }

    std::string FolderOf(const std::string& name) const { return NormaliseFolder((root_ / name).string()); }

    void Record(const std::string& word) { trace_.push_back(word); }

    void SetParameters(ParameterStore& p, const Scenario& s, const std::string& folderName, const std::string& cascadeTo) {
        SetParameterDefaults(p);
        p.ActualSpeedMultiplier = 1;  // no default; a saved "Param.txt" holds it
        p.FreeSpeedMultiplier = 1;    // likewise
        p.Model = 'E';               // likewise
        p.Seats = 40;                // likewise; read where a scenario models transit
        p.DoDynamics = s.doDynamics;
        p.NumberOfIntervals = s.intervals;
        p.EquilibriumIter = s.equilibriumIter;
        p.RMSChangeCriterion = s.criterion;
        p.ReportIntervalBegin = s.reportBegin;
        p.ReportIntervalEnd = s.reportEnd;
        p.HaltAtTimes = s.haltAtTimes;
        p.LoadTraffic = s.loadTraffic;
        p.TableRefine = s.tableRefine;
        p.AverageTable = 'Y';  // no default; the run start refuses a refinement without the averaged table
        p.Output = 'Y';        // no default; a pass that loads vehicles writes its loaded network
        p.LabelFiles = s.labelFiles;
        p.MaximumCascades = s.maximumCascades;
        // Each folder is its own reports folder; the cascade names carry no separator.
        p.Mask = FolderOf(folderName);
        if (s.unwritableHistory) {
            fs::create_directories(root_ / "Reports" / "History.txt");  // a folder where the log should be
            p.Mask = FolderOf("Reports");
        }
        p.CascadeDirectory = cascadeTo.empty() ? "" : (root_ / cascadeTo).string();
    }

    // The folder name of a project folder of the scenario ("Home", "Next", ...).
    std::string NameOf(const std::string& folder) const {
        return fs::path(folder).parent_path().filename().string();
    }

    static void StopAt(Context& c, const Scenario& s, const std::string& point) {
        if (s.stopAt != point) return;
        if (s.outsideStop) {
            StopRunFor(c, "Stopped by SIGTERM.");
        } else {
            c.StopRun();
        }
    }

    void InstallRecorders(Context& ctx, const Scenario& s) {
        ModelSteps& st = *ctx.steps;
        auto plain = [this](const char* name) { return [this, name](Context&) { Record(name); }; };
        auto indexed = [this](const char* name) {
            return [this, name](Context&, int k) { Record(std::string(name) + "(" + std::to_string(k) + ")"); };
        };
        st.LoadParameters = [this, &s](Context& c) {
            const std::string folder = c.run.ProjectFolder;
            if (folder == FolderOf("Home")) {
                Record("LoadParameters(Home)");
                SetParameters(c.params, s, "Home", s.cascades.empty() ? "" : s.cascades.front().name);
                return true;
            }
            for (std::size_t i = 0; i < s.cascades.size(); ++i) {
                if (folder != FolderOf(s.cascades[i].name)) continue;
                Record("LoadParameters(" + s.cascades[i].name + ")");
                if (!s.cascades[i].loads) return false;
                fs::create_directories(root_ / s.cascades[i].name);
                SetParameters(c.params, s, s.cascades[i].name, s.cascades[i].cascadeTo);
                if (!s.cascades[i].reports.empty()) c.params.Mask = FolderOf(s.cascades[i].reports);
                return true;
            }
            Record("LoadParameters(?" + folder + ")");
            return false;
        };
        // The pass counter of the run start.
        auto counter = [](Context& c) {
            if (c.Stopped()) return;
            if (c.run.RemainingPasses < 0) {
                c.run.RemainingPasses = c.params.EquilibriumIter;
            } else if (c.run.CurrentInterval == 1) {
                --c.run.RemainingPasses;
            }
        };
        // The run start's fatal error of a fresh run, as a missing highway file gives it.
        auto freshRun = [&s](Context& c) {
            if (s.failFreshRun && c.run.RemainingPasses < 0 && !c.Stopped()) {
                ShowFatalError(c, "Cannot find highway file!", "", 0);
            }
        };
        st.PreparePass = [this, counter, freshRun](Context& c) { Record("PreparePass"); freshRun(c); counter(c); };
        st.PrepareIntervalPass = [this, counter, freshRun](Context& c) {
            Record("PrepareIntervalPass");
            freshRun(c);
            counter(c);
        };
        st.RunModelPass = [this, &s](Context& c) {
            Record("RunModelPass");
            c.run.ClassVolumesAllocated = true;
            c.run.TripsLoaded = true;  // the pass loads vehicles, as a real one does
            c.model.DelayDetailsWritten = s.delays;
            if (s.stopAtInterval == c.run.CurrentInterval) c.StopRun();
            StopAt(c, s, "RunModelPass(" + NameOf(c.run.ProjectFolder) + ")");
            const auto fail = [&c] { ShowFatalError(c, "Cannot find highway file!", "/projects/Town/Town.dta", 0); };
            if (s.failModelPass == 1) fail();
            if (s.failModelPass == 2) std::thread(fail).join();
        };
        st.AverageVolumes = [this, &s](Context& c, int k) {
            Record("AverageVolumes(" + std::to_string(k) + ")");
            averagingRemaining_.push_back(c.run.RemainingPasses);
            ASSERT_LT(rmsCalls_, s.rms.size()) << "more averaging than scripted";
            c.model.IntervalRMSChange[static_cast<std::size_t>(k)] = s.rms[rmsCalls_++];
            if (static_cast<std::size_t>(s.failAveraging) == rmsCalls_) {
                ShowFatalError(c, "Cannot find WorkSelect" + std::to_string(k) + ".DTA", "", 0);
            }
        };
        st.SendRunNotice = [this](Context& c) {
            Record("SendRunNotice");
            noticeAttachments_.push_back(RunNoticeArguments(c)[6]);
        };
        st.ReleaseAddedTimes = plain("ReleaseAddedTimes");
        st.ReleaseIntervalAddedTimes = plain("ReleaseIntervalAddedTimes");
        st.SizeNodeApproaches = plain("SizeNodeApproaches");
        st.ReleaseClassVolumes = [](Context&) {};  // follows every RunModelPass here; not traced
        st.CreateQueueLengthList = plain("CreateQueueLengthList");
        st.FreeQueueLengthList = plain("FreeQueueLengthList");
        st.ReleaseRunMemory = plain("ReleaseRunMemory");
        st.ClearNetworkTables = plain("ClearNetworkTables");
        st.RunTransit = indexed("RunTransit");
        st.RunLandUseModel = plain("RunLandUseModel");
        st.FreeLefts = plain("FreeLefts");
        st.ComputeQueueLengths = plain("ComputeQueueLengths");
        st.AddQueuePenalties = plain("AddQueuePenalties");
        st.LabelVolumeReports = indexed("LabelVolumeReports");
        st.MergeIntervalOutputs = plain("MergeIntervalOutputs");
        st.WriteQueueLengthReport = plain("WriteQueueLengthReport");
        st.WriteCycleLengthReport = indexed("WriteCycleLengthReport");
        st.LabelDelayReports = indexed("LabelDelayReports");
        st.WriteDelayTables = plain("WriteDelayTables");
        st.RefineIntervalTables = plain("RefineIntervalTables");
        st.RefineTripTable = plain("RefineTripTable");
        st.LabelODFactors = indexed("LabelODFactors");
        st.SplitRecordsByInterval = [this](Context&, bool links) {
            Record(links ? "SplitRecordsByInterval(links)" : "SplitRecordsByInterval(counts)");
        };
        st.DeleteClassTempFiles = plain("DeleteClassTempFiles");
        if (s.lockError != 0) st.LockFolder = [error = s.lockError](int) { return error; };
        st.RunAutoConversions = plain("RunAutoConversions");
        st.WriteAddSplits = plain("WriteAddSplits");

        UserHooks& h = *ctx.hooks;
        h.PreRun = [this, &s, &ctx] {
            Record("PreRun");
            StopAt(ctx, s, "PreRun");
            return s.preRun;
        };
        h.PostIteration = [this, &s] { Record("PostIteration"); return s.postIteration; };
        h.PostRun = [this, &s, &ctx](std::int32_t index, char* buffer) {
            Record("PostRun(" + std::to_string(index) + ")");
            StopAt(ctx, s, "PostRun(" + std::to_string(index) + ")");
            const auto write = s.postRunWrites.find(index);
            if (write != s.postRunWrites.end()) {
                std::string folder = write->second;
                if (folder.rfind("<root>/", 0) == 0) folder = (root_ / folder.substr(7)).string();
                std::snprintf(buffer, kCascadeBufferSize, "%s", folder.c_str());
            }
            return s.postRun;
        };
    }

    fixture::ScratchFolder scratch_;
    const fs::path root_ = fs::path(scratch_.Folder()).parent_path();
    std::vector<std::string> trace_;
    std::vector<std::string> noticeAttachments_;
    std::size_t rmsCalls_ = 0;
    std::vector<int> averagingRemaining_;
};

TEST_P(RunDriversTest, TraceAndHistory) {
    const Scenario& s = GetParam();
    RecordingHost host;
    Context ctx(host);
    InstallRecorders(ctx, s);
    ctx.run.TransitRequired = s.transit;
    ctx.model.network.LandUseData = s.landUse;

    RunControl control(ctx);
    std::vector<std::string> args = {FolderOf("Home")};
    if (s.automatic) args.push_back("auto");
    control.Start(args, root_.string());
    ASSERT_FALSE(ctx.run.ParametersMissing);
    trace_.clear();
    FolderLock otherRun;
    if (!s.heldFolder.empty()) {
        fs::create_directories(root_ / s.heldFolder);
        ASSERT_EQ(otherRun.Take(FolderOf(s.heldFolder)), FolderLock::Outcome::Held);
    }
    // The log of an earlier run.
    const std::string previousLog = "Parameters from: " + FolderOf("Home") + "\r\nDone  1/2 03:04:05:006\r\n";
    std::ofstream(root_ / "Home" / "History.txt", std::ios::binary) << previousLog;
    StopAt(ctx, s, "BeforeRun");
    control.RunCommand();
    // "<pid>" stands for this process, which holds the folder in place of another run.
    const auto withPid = [](std::string text) {
        if (const auto at = text.find("<pid>"); at != std::string::npos) text.replace(at, 5, std::to_string(::getpid()));
        return text;
    };

    EXPECT_EQ(trace_, Split(s.trace));
    std::vector<std::string> history;
    for (const std::string& line : host.historyLines) history.push_back(MaskClock(line));
    std::vector<std::string> expected;
    for (std::string line : s.history) {
        if (line == "@version") line = "Kez II Version: " + GetProgramVersion();
        const std::size_t open = line.find('<');
        if (line.rfind("Parameters from: <", 0) == 0) {
            const std::string name = line.substr(open + 1, line.size() - open - 2);
            line = "Parameters from: " + FolderOf(name == "home" ? "Home" : name);
        }
        if (const auto at = line.find("<root>/"); at != std::string::npos) line.replace(at, 7, root_.string() + "/");
        expected.push_back(withPid(line));
    }
    EXPECT_EQ(history, expected);
    EXPECT_EQ(ctx.run.RunCommandTerminated, s.terminated);
    std::vector<std::string> terminatedProjects;
    for (const std::string& name : s.terminatedProjects) terminatedProjects.push_back(FolderOf(name));
    EXPECT_EQ(ctx.run.TerminatedProjects, terminatedProjects);
    EXPECT_EQ(ctx.run.Outside.BeforeHistory, s.outsideStop && s.historyUntouched);
    if (!s.icons.empty()) {
        EXPECT_EQ(host.icons, s.icons);
    }
    if (!s.averagingRemaining.empty()) {
        EXPECT_EQ(averagingRemaining_, s.averagingRemaining);
    }
    if (s.box.empty()) {
        EXPECT_TRUE(host.messageBoxes.empty());
    } else {
        ASSERT_EQ(host.messageBoxes.size(), 1u);
        EXPECT_EQ(host.messageBoxes[0].caption, "Terminating");
        // The whole text, as the error output prints it (the box cuts a long one).
        ASSERT_EQ(host.stopTexts.size(), 1u);
        // "<Reports>" stands for the scenario's reports folder.
        std::string box = s.box;
        if (const auto at = box.find("<Reports>"); at != std::string::npos) box.replace(at, 9, FolderOf("Reports"));
        if (const auto at = box.find("<root>/"); at != std::string::npos) box.replace(at, 7, root_.string() + "/");
        EXPECT_EQ(host.stopTexts[0], withPid(box));
    }

    // The run log of the command holds every line, cascade runs included, and is
    // the file every notice attaches.
    if (s.historyUntouched) {
        EXPECT_EQ(fixture::ReadFile((root_ / "Home" / "History.txt").string()), previousLog);
    } else if (!s.unwritableHistory) {
        std::ifstream log(root_ / "Home" / "History.txt", std::ios::binary);
        std::vector<std::string> lines;
        for (std::string line; std::getline(log, line);) {
            ASSERT_FALSE(line.empty());
            ASSERT_EQ(line.back(), '\r');
            line.pop_back();
            lines.push_back(line);
        }
        EXPECT_EQ(lines, host.historyLines);
        for (const std::string& attached : noticeAttachments_) EXPECT_EQ(attached, FolderOf("Home") + "History.txt");
        for (const Folder& f : s.cascades) EXPECT_FALSE(fs::exists(root_ / f.name / "History.txt")) << f.name;
    }
    // The home folder and its parameters are back after the command.
    EXPECT_EQ(ctx.run.ProjectFolder, FolderOf("Home"));
}

std::string Passes(const std::string& pass, int count) {
    std::string all;
    for (int i = 0; i < count; ++i) all += pass + " ";
    return all;
}

// The History of one project run: the folder line ("<home>" or "<name>"), the
// version, `times` Time lines, then `last` unless it is empty.
std::vector<std::string> RunLog(const std::string& folder, int times, const std::string& last) {
    std::vector<std::string> lines = {"Parameters from: " + folder, "@version"};
    lines.insert(lines.end(), static_cast<std::size_t>(times), "Time  <clock>");
    if (!last.empty()) lines.push_back(last);
    return lines;
}

// What the refusal of a folder another run holds says to do.
const std::string kWaitOrOwnFolders = ": wait for that run to end, or give this run folders of its own";

std::vector<Scenario> Scenarios() {
    std::vector<Scenario> list;
    {
        Scenario s;
        s.name = "OnePassSinglePeriod";
        s.trace = "PreRun " + kOnePass + " PostRun(0)";
        s.history = RunLog("<home>", 2, "Done  <clock>");
        list.push_back(s);
    }
    {
        // Three passes whatever the criterion up to 10001: passes 1 and 2 test 10001.
        Scenario s;
        s.name = "ThreePassesWithCriterion10001";
        s.equilibriumIter = 2;
        s.criterion = 10001;
        s.labelFiles = 'Y';
        s.tableRefine = 'E';
        s.rms = {5, 3};
        s.trace =
            "PreRun "
            "PreparePass SizeNodeApproaches RunModelPass FreeLefts RefineTripTable LabelODFactors(0) "
            "PreparePass SizeNodeApproaches RunModelPass FreeLefts AverageVolumes(0) PostIteration RefineTripTable "
            "LabelODFactors(0) "
            "PreparePass SizeNodeApproaches RunModelPass FreeLefts AverageVolumes(0) PostIteration "
            "LabelVolumeReports(1) " +
            kSinglePeriodEnd + kRunEnd + "PostRun(0)";
        s.history = RunLog("<home>", 4, "Done  <clock>");
        s.averagingRemaining = {1, 0};
        list.push_back(s);
    }
    {
        // Criterion 4 between the RMS changes of passes 2 (5) and 3 (3): pass 4 tests 3
        // and is the last, and its averaging already sees RemainingPasses 0.
        Scenario s;
        s.name = "EarlyConvergenceSinglePeriod";
        s.equilibriumIter = 5;
        s.criterion = 4;
        s.rms = {5, 3, 1};
        const std::string pass = "PreparePass SizeNodeApproaches RunModelPass FreeLefts";
        s.trace = "PreRun " + pass + " " + Passes(pass + " AverageVolumes(0) PostIteration", 3) + kSinglePeriodEnd +
                  kRunEnd + "PostRun(0)";
        s.history = RunLog("<home>", 5, "Done  <clock>");
        s.averagingRemaining = {4, 3, 0};
        list.push_back(s);
    }
    {
        // EquilibriumIter 5, criterion 50: the averaging of pass 3 yields 40, so pass 4
        // is the last: it averages as the last pass (RemainingPasses 0 already), then
        // the last-pass steps, and no refinement.
        Scenario s;
        s.name = "EarlyConvergenceWithIntervals";
        s.doDynamics = 'Y';
        s.intervals = 2;
        s.reportEnd = 2;
        s.equilibriumIter = 5;
        s.criterion = 50;
        s.labelFiles = 'Y';
        s.tableRefine = 'L';
        s.transit = true;
        s.rms = {70, 60, 40, 30, 20, 10};
        const std::string chain = "PrepareIntervalPass SizeNodeApproaches RunModelPass PrepareIntervalPass RunModelPass FreeLefts ";
        const std::string refine = "RefineIntervalTables LabelODFactors(1) LabelODFactors(2) ";
        const std::string average = "AverageVolumes(1) AverageVolumes(2) ComputeQueueLengths PostIteration ";
        s.trace = "PreRun CreateQueueLengthList "
                  "PrepareIntervalPass SizeNodeApproaches RunTransit(1) RunModelPass PrepareIntervalPass RunModelPass "
                  "FreeLefts " + refine +
                  chain + average + refine +
                  chain + average + refine +
                  chain + average +
                  "LabelVolumeReports(1) LabelVolumeReports(2) MergeIntervalOutputs WriteQueueLengthReport RunTransit(2) "
                  "SplitRecordsByInterval(counts) " + kIntervalEnd + kRunEnd + "PostRun(0)";
        s.history = RunLog("<home>", 9, "Done   <clock>");
        s.icons = {WindowIcon::BowArrow, WindowIcon::FlyingArrow, WindowIcon::FlatArrow, WindowIcon::LandedArrow};
        s.averagingRemaining = {4, 4, 3, 3, 0, 0};
        list.push_back(s);
    }
    {
        // A pass with delay details: the delay reports follow the last-pass reports.
        Scenario s;
        s.name = "DelayReportsSinglePeriod";
        s.labelFiles = 'Y';
        s.delays = true;
        s.trace = "PreRun PreparePass SizeNodeApproaches RunModelPass FreeLefts LabelVolumeReports(1) "
                  "WriteCycleLengthReport(0) LabelDelayReports(0) " + kSinglePeriodEnd + kRunEnd + "PostRun(0)";
        s.history = RunLog("<home>", 2, "Done  <clock>");
        list.push_back(s);
    }
    {
        // An empty report-interval range (both ends among the run's intervals)
        // tests 0 from pass 3 on: any positive criterion ends it there.
        Scenario s;
        s.name = "EmptyReportIntervalRange";
        s.doDynamics = 'Y';
        s.intervals = 2;
        s.equilibriumIter = 3;
        s.criterion = 1;
        s.reportBegin = 2;
        s.reportEnd = 1;
        s.rms = {500, 500, 500, 500};
        const std::string pass =
            "PrepareIntervalPass SizeNodeApproaches RunModelPass PrepareIntervalPass RunModelPass FreeLefts";
        s.trace = "PreRun CreateQueueLengthList " + pass + " " +
                  Passes(pass + " AverageVolumes(1) AverageVolumes(2) ComputeQueueLengths PostIteration", 2) +
                  kIntervalEnd + kRunEnd + "PostRun(0)";
        s.history = RunLog("<home>", 7, "Done   <clock>");
        list.push_back(s);
    }
    {
        // A time-interval run labels the factor files its refinement wrote: one per
        // departure interval up to the last report interval for a method with a
        // per-interval form (an interval after the report range has none), none for
        // a method without one, which refines nothing in a time-interval run.
        struct Case {
            const char* name;
            char method;
            int reportEnd;
            const char* labels;
        };
        const Case cases[] = {
            {"IntervalRefinementLabelsReportIntervals", 'L', 2, "LabelODFactors(1) LabelODFactors(2)"},
            {"IntervalRefinementWholeTableLabelsAll", 'W', 3, "LabelODFactors(1) LabelODFactors(2) LabelODFactors(3)"},
            {"IntervalRefinementWithoutIntervalFormLabelsNothing", 'E', 3, ""},
            {"IntervalRefinementDisaggregationLabelsNothing", 'B', 3, ""},
        };
        for (const Case& c : cases) {
            Scenario s;
            s.name = c.name;
            s.doDynamics = 'Y';
            s.intervals = 3;
            s.reportEnd = c.reportEnd;
            s.labelFiles = 'Y';
            s.tableRefine = c.method;
            std::string labelled;
            for (int k = 1; k <= 3; ++k) labelled += "LabelVolumeReports(" + std::to_string(k) + ") ";
            s.trace = std::string("PreRun CreateQueueLengthList PrepareIntervalPass SizeNodeApproaches RunModelPass "
                                  "PrepareIntervalPass RunModelPass PrepareIntervalPass RunModelPass FreeLefts ") +
                      labelled + "MergeIntervalOutputs WriteQueueLengthReport RefineIntervalTables " + c.labels +
                      " SplitRecordsByInterval(counts) " + kIntervalEnd + kRunEnd + "PostRun(0)";
            s.history = RunLog("<home>", 4, "Done   <clock>");
            list.push_back(s);
        }
    }
    {
        // A fatal error in the averaging of interval 1 of pass 2 (of 3 intervals): the
        // other intervals are not averaged, no queues follow, the hook is still asked
        // but its True answer does not clear the stop: no further pass, "Terminated".
        Scenario s;
        s.name = "AveragingFailsWithIntervals";
        s.doDynamics = 'Y';
        s.intervals = 3;
        s.equilibriumIter = 2;
        s.labelFiles = 'Y';
        s.transit = true;
        s.rms = {5, 5, 5};
        s.failAveraging = 1;
        const std::string chain = "PrepareIntervalPass SizeNodeApproaches RunModelPass PrepareIntervalPass RunModelPass "
                                  "PrepareIntervalPass RunModelPass FreeLefts ";
        s.trace = "PreRun CreateQueueLengthList "
                  "PrepareIntervalPass SizeNodeApproaches RunTransit(1) RunModelPass PrepareIntervalPass RunModelPass "
                  "PrepareIntervalPass RunModelPass FreeLefts " +
                  chain + "AverageVolumes(1) PostIteration " + kIntervalEnd + kStoppedRunEnd + "PostRun(0)";
        s.history = RunLog("<home>", 7, "[Terminating] Cannot find WorkSelect1.DTA");
        s.history.push_back("Terminated   <clock>");
        s.terminated = true;
        s.terminatedProjects = {"Home"};
        s.box = "Cannot find WorkSelect1.DTA";
        list.push_back(s);
    }
    {
        // The same in a single-period run: the second pass's averaging fails, the run ends there.
        Scenario s;
        s.name = "AveragingFailsSinglePeriod";
        s.equilibriumIter = 3;
        s.rms = {5};
        s.failAveraging = 1;
        const std::string pass = "PreparePass SizeNodeApproaches RunModelPass FreeLefts";
        s.trace = "PreRun " + pass + " " + pass + " AverageVolumes(0) PostIteration " + kSinglePeriodEnd +
                  kStoppedRunEnd + "PostRun(0)";
        s.history = RunLog("<home>", 3, "[Terminating] Cannot find WorkSelect0.DTA");
        s.history.push_back("Terminated   <clock>");
        s.terminated = true;
        s.terminatedProjects = {"Home"};
        s.box = "Cannot find WorkSelect0.DTA";
        list.push_back(s);
    }
    {
        // HaltAtTimes: back after the first Time line, not stopped, no end line, no notice.
        Scenario s;
        s.name = "HaltAtTimes";
        s.haltAtTimes = 'Y';
        s.equilibriumIter = 3;
        s.trace = "PreRun PreparePass SizeNodeApproaches " + kRunEnd + "PostRun(0)";
        s.history = RunLog("<home>", 2, "");
        list.push_back(s);
    }
    {
        // HaltAtTimes after a fatal error of the run start: the stopped run ends
        // "Terminated" as any stopped run does (the hook's True answer does not make it "Done").
        Scenario s;
        s.name = "HaltAtTimesAfterAFatalError";
        s.haltAtTimes = 'Y';
        s.equilibriumIter = 3;
        s.failFreshRun = true;
        s.trace = "PreRun PreparePass SizeNodeApproaches FreeLefts " + kSinglePeriodEnd + kStoppedRunEnd + "PostRun(0)";
        // No clock line after the stop: the reason is the line before "Terminated".
        s.history = RunLog("<home>", 1, "[Terminating] Cannot find highway file!");
        s.history.push_back("Terminated   <clock>");
        s.terminated = true;
        s.terminatedProjects = {"Home"};
        s.box = "Cannot find highway file!";
        list.push_back(s);
    }
    {
        // The same with two intervals: the second is prepared as in any stopped run, without a clock line.
        Scenario s;
        s.name = "HaltAtTimesAfterAFatalErrorWithIntervals";
        s.haltAtTimes = 'Y';
        s.doDynamics = 'Y';
        s.intervals = 2;
        s.equilibriumIter = 3;
        s.failFreshRun = true;
        s.trace = "PreRun CreateQueueLengthList PrepareIntervalPass SizeNodeApproaches PrepareIntervalPass FreeLefts " +
                  kIntervalEnd + kStoppedRunEnd + "PostRun(0)";
        s.history = RunLog("<home>", 1, "[Terminating] Cannot find highway file!");
        s.history.push_back("Terminated   <clock>");
        s.terminated = true;
        s.terminatedProjects = {"Home"};
        s.box = "Cannot find highway file!";
        list.push_back(s);
    }
    {
        // A fatal error in a step says in the History why the run stopped: the
        // message and its detail, right before "Terminated" (also in the file,
        // which the test compares line by line with the History box).
        const std::string stoppedPass = "PreRun PreparePass SizeNodeApproaches RunModelPass FreeLefts " +
                                        kSinglePeriodEnd + kStoppedRunEnd + "PostRun(0)";
        for (const int thread : {1, 2}) {
            for (const bool automatic : {false, true}) {
                Scenario s;
                s.name = std::string("FatalErrorOn") + (thread == 1 ? "TheRunsThread" : "AWorker") +
                         (automatic ? "Automatic" : "");
                s.equilibriumIter = 3;
                s.failModelPass = thread;
                // An automatic run writes the message once: the "[Terminating]" line of
                // the box is the one before "Terminated".
                s.automatic = automatic;
                s.trace = stoppedPass;
                s.history = RunLog("<home>", 2, "[Terminating] Cannot find highway file! /projects/Town/Town.dta");
                s.history.push_back("Terminated   <clock>");
                s.terminated = true;
                s.terminatedProjects = {"Home"};
                s.box = "Cannot find highway file!\n\r/projects/Town/Town.dta";
                list.push_back(s);
            }
        }
    }
    {
        // LoadTraffic 'N': a land-use-only run, ended "Terminated" without conversions.
        Scenario s;
        s.name = "LandUseOnly";
        s.loadTraffic = 'N';
        s.landUse = true;
        s.trace = "PreRun PreparePass SizeNodeApproaches RunLandUseModel FreeLefts " + kSinglePeriodEnd +
                  kStoppedRunEnd + "PostRun(0)";
        // The line before its end says why it ends so.
        s.history = RunLog("<home>", 2, "No trips were loaded: LoadTraffic = N, a land-use-only run, ends after the land-use step.");
        s.history.push_back("Terminated   <clock>");
        s.terminated = true;
        s.terminatedProjects = {"Home"};
        list.push_back(s);
    }
    {
        // Stop during interval 2 of 3: interval 3 is still prepared, without a clock line; nothing else of it runs.
        Scenario s;
        s.name = "StopDuringSecondInterval";
        s.doDynamics = 'Y';
        s.intervals = 3;
        s.equilibriumIter = 2;
        s.stopAtInterval = 2;
        s.trace = "PreRun CreateQueueLengthList PrepareIntervalPass SizeNodeApproaches RunModelPass "
                  "PrepareIntervalPass RunModelPass PrepareIntervalPass FreeLefts " +
                  kIntervalEnd + kStoppedRunEnd + "PostRun(0)";
        s.history = RunLog("<home>", 3, "Terminated   <clock>");  // a Stop gives no reason line
        s.terminated = true;
        s.terminatedProjects = {"Home"};
        list.push_back(s);
        s.name = "StopDuringSecondIntervalAutomatic";
        s.automatic = true;
        list.push_back(s);
    }
    {
        // PreRun False, PostRun True naming a cascade folder: the project does not run,
        // the stop is cleared and the cascade folder runs.
        Scenario s;
        s.name = "PreRunFalsePostRunTrue";
        s.preRun = false;
        s.maximumCascades = 3;
        s.cascades = {{"Next", "", true}};
        s.postRunWrites = {{0, "<root>/Next"}};
        s.trace = "PreRun PostRun(0) LoadParameters(Next) " + kOnePass + " PostRun(1) LoadParameters(Home)";
        s.history = {"PreRun termination."};
        const std::vector<std::string> next = RunLog("<Next>", 2, "Done  <clock>");
        s.history.insert(s.history.end(), next.begin(), next.end());
        list.push_back(s);
    }
    {
        // PostRun False after a run that ended "Done": the History names the hook after the end line.
        Scenario s;
        s.name = "PostRunFalse";
        s.postRun = false;
        s.trace = "PreRun " + kOnePass + " PostRun(0)";
        s.history = RunLog("<home>", 2, "Done  <clock>");
        s.history.push_back("PostRun termination.");
        s.terminated = true;
        list.push_back(s);
    }
    {
        // PostIteration False after the first averaging: the hook is the reason, right before "Terminated".
        Scenario s;
        s.name = "PostIterationFalse";
        s.equilibriumIter = 3;
        s.rms = {5};
        s.postIteration = false;
        const std::string pass = "PreparePass SizeNodeApproaches RunModelPass FreeLefts";
        s.trace = "PreRun " + pass + " " + pass + " AverageVolumes(0) PostIteration " + kSinglePeriodEnd +
                  kStoppedRunEnd + "PostRun(0)";
        s.history = RunLog("<home>", 3, "PostIteration termination.");
        s.history.push_back("Terminated   <clock>");
        s.terminated = true;
        s.terminatedProjects = {"Home"};
        list.push_back(s);
    }
    {
        // The folders' own "Param.txt" chain B -> C -> D; MaximumCascades 2 of the home folder ends it at C.
        Scenario s;
        s.name = "CascadeChainUpToMaximum";
        s.maximumCascades = 2;
        s.cascades = {{"B", "C", true}, {"C", "D", true}, {"D", "", true}};
        s.trace = "PreRun " + kOnePass + " PostRun(0) LoadParameters(B) " + kOnePass +
                  " PostRun(1) LoadParameters(C) " + kOnePass + " PostRun(2) LoadParameters(Home)";
        for (const char* folder : {"<home>", "<B>", "<C>"}) {
            const std::vector<std::string> run = RunLog(folder, 2, "Done  <clock>");
            s.history.insert(s.history.end(), run.begin(), run.end());
        }
        list.push_back(s);
    }
    {
        Scenario s;
        s.name = "FailedCascadeLoad";
        s.maximumCascades = 5;
        s.cascades = {{"Gone", "", false}};
        s.trace = "PreRun " + kOnePass + " PostRun(0) LoadParameters(Gone) LoadParameters(Home)";
        // The failed load ends the command as a run ends: its reason, then "Terminated".
        // No run of "Gone" was made: it is no project that ended "Terminated".
        s.history = RunLog("<home>", 2, "Done  <clock>");
        s.history.push_back("[Terminating] Unable to find cascade folder!");
        s.history.push_back("Terminated   <clock>");
        s.terminated = true;
        s.terminatedProjects = {};
        s.box = "Unable to find cascade folder!";
        list.push_back(s);
    }
    {
        // Another run holds the home folder: the command is refused before its
        // History is created, and no hook is called.
        Scenario s;
        s.name = "HomeFolderHeldByAnotherRun";
        s.heldFolder = "Home";
        s.maximumCascades = 1;
        s.cascades = {{"Next", "", true}};
        s.trace = "";
        s.history = {};
        s.historyUntouched = true;  // refused before its History: the earlier record stays
        s.terminated = true;
        s.box = "Folder in use by another run!\n\r<root>/Home is held by the run of process <pid>" + kWaitOrOwnFolders;
        list.push_back(s);
    }
    {
        // Another run holds the cascade folder the home project hands its files
        // to: a folder the home's run writes in, refused as the home folder is.
        Scenario s;
        s.name = "CascadeFolderHeldByAnotherRun";
        s.heldFolder = "Next";
        s.maximumCascades = 3;
        s.cascades = {{"Next", "", true}};
        s.trace = "";
        s.history = {};
        s.historyUntouched = true;
        s.terminated = true;
        s.box = "Folder in use by another run!\n\r<root>/Next is held by the run of process <pid>" + kWaitOrOwnFolders;
        list.push_back(s);
    }
    {
        // Another run holds the cascade folder PostRun names in place of the
        // home's: the cascade ends there as a run ends, before that folder's
        // "Param.txt" is read, and its project does not run.
        Scenario s;
        s.name = "CascadeFolderNamedByPostRunHeldByAnotherRun";
        s.heldFolder = "Next";
        s.maximumCascades = 3;
        s.cascades = {{"Mid", "", true}, {"Next", "", true}};
        s.postRunWrites = {{0, "<root>/Next"}};
        s.trace = "PreRun " + kOnePass + " PostRun(0) LoadParameters(Home)";
        s.history = RunLog("<home>", 2, "Done  <clock>");
        s.history.push_back("[Terminating] Folder in use by another run! <root>/Next is held by the run of process <pid>" +
                            kWaitOrOwnFolders);
        s.history.push_back("Terminated   <clock>");
        s.terminated = true;
        s.terminatedProjects = {"Next"};
        s.box = "Folder in use by another run!\n\r<root>/Next is held by the run of process <pid>" + kWaitOrOwnFolders;
        list.push_back(s);
    }
    {
        // Another run holds the reports folder of the cascade folder's project:
        // that project holds every folder of its run while it runs, and is
        // refused on this one after its "Param.txt" is read, as a run is.
        Scenario s;
        s.name = "CascadeProjectsReportsFolderHeldByAnotherRun";
        s.heldFolder = "Shared";
        s.maximumCascades = 3;
        s.cascades = {{"Next", "", true, "Shared"}};
        s.trace = "PreRun " + kOnePass + " PostRun(0) LoadParameters(Next) LoadParameters(Home)";
        s.history = RunLog("<home>", 2, "Done  <clock>");
        s.history.push_back("[Terminating] Folder in use by another run! <root>/Shared is held by the run of process <pid>" +
                            kWaitOrOwnFolders);
        s.history.push_back("Terminated   <clock>");
        s.terminated = true;
        s.terminatedProjects = {"Next"};
        s.box = "Folder in use by another run!\n\r<root>/Shared is held by the run of process <pid>" + kWaitOrOwnFolders;
        list.push_back(s);
    }
    {
        // The folders' file system takes no lock: each project runs all the same,
        // and the History says so before its run.
        Scenario s;
        s.name = "FoldersThatCannotBeLocked";
        s.lockError = ENOLCK;
        s.maximumCascades = 3;
        s.cascades = {{"Next", "", true}};
        s.trace = "PreRun " + kOnePass + " PostRun(0) LoadParameters(Next) " + kOnePass +
                  " PostRun(1) LoadParameters(Home)";
        const auto unlocked = [](const std::string& folder) {
            return "Folder not locked against a second run: <root>/" + folder +
                   " (No locks available); the run goes on without the lock.";
        };
        s.history = {unlocked("Home")};
        for (const char* folder : {"<home>", "<Next>"}) {
            const std::vector<std::string> run = RunLog(folder, 2, "Done  <clock>");
            s.history.insert(s.history.end(), run.begin(), run.end());
            if (std::string(folder) == "<home>") s.history.push_back(unlocked("Next"));
        }
        list.push_back(s);
    }
    {
        // A cascade back to the home folder, and on to a folder that ran before:
        // the Run holds those folders itself and is not refused by them.
        Scenario s;
        s.name = "CascadeBackToFoldersItRan";
        s.maximumCascades = 3;
        s.cascades = {{"Next", "Home", true}};
        s.trace = "PreRun " + kOnePass + " PostRun(0) LoadParameters(Next) " + kOnePass +
                  " PostRun(1) LoadParameters(Home) " + kOnePass + " PostRun(2) LoadParameters(Next) " + kOnePass +
                  " PostRun(3) LoadParameters(Home)";
        for (const char* folder : {"<home>", "<Next>", "<home>", "<Next>"}) {
            const std::vector<std::string> run = RunLog(folder, 2, "Done  <clock>");
            s.history.insert(s.history.end(), run.begin(), run.end());
        }
        list.push_back(s);
    }
    {
        // A cascade goes on after a project that ended "Terminated" when PostRun
        // answers True, and may end "Done": the command keeps which project did not.
        Scenario s;
        s.name = "TerminatedProjectThenCascadeDone";
        s.maximumCascades = 3;
        s.cascades = {{"Next", "", true}};
        s.postRunWrites = {{0, "<root>/Next"}};
        s.stopAt = "RunModelPass(Home)";
        s.trace = "PreRun PreparePass SizeNodeApproaches RunModelPass FreeLefts " + kSinglePeriodEnd + kStoppedRunEnd +
                  "PostRun(0) LoadParameters(Next) " + kOnePass + " PostRun(1) LoadParameters(Home)";
        s.history = RunLog("<home>", 2, "Terminated   <clock>");
        const std::vector<std::string> next = RunLog("<Next>", 2, "Done  <clock>");
        s.history.insert(s.history.end(), next.begin(), next.end());
        s.terminated = true;
        s.terminatedProjects = {"Home"};
        list.push_back(s);
    }
    {
        // A stop from outside (a signal) before the Run command: nothing runs, no
        // hook is called and the previous History stays.
        Scenario s;
        s.name = "OutsideStopBeforeTheHistory";
        s.stopAt = "BeforeRun";
        s.outsideStop = true;
        s.trace = "";
        s.terminated = true;
        s.historyUntouched = true;
        list.push_back(s);
    }
    {
        // Right after the History's creation (PreRun is the first call after it):
        // the project does not run, and the History names the stop and ends
        // "Terminated", though PreRun answers True.
        Scenario s;
        s.name = "OutsideStopRightAfterTheHistory";
        s.stopAt = "PreRun";
        s.outsideStop = true;
        s.maximumCascades = 3;
        s.cascades = {{"Next", "", true}};
        s.postRunWrites = {{0, "<root>/Next"}};
        s.trace = "PreRun PostRun(0)";
        s.history = {"Stopped by SIGTERM.", "Terminated   <clock>"};
        s.terminated = true;
        s.terminatedProjects = {"Home"};
        list.push_back(s);
    }
    {
        // During the project: named right before its "Terminated".
        Scenario s;
        s.name = "OutsideStopDuringTheRun";
        s.stopAt = "RunModelPass(Home)";
        s.outsideStop = true;
        s.trace = "PreRun PreparePass SizeNodeApproaches RunModelPass FreeLefts " + kSinglePeriodEnd + kStoppedRunEnd +
                  "PostRun(0)";
        s.history = RunLog("<home>", 2, "Stopped by SIGTERM.");
        s.history.push_back("Terminated   <clock>");
        s.terminated = true;
        s.terminatedProjects = {"Home"};
        list.push_back(s);
    }
    {
        // After a project ended "Done": PostRun's True answer does not clear it, so
        // the cascade folder does not run; the History names it and ends "Terminated".
        Scenario s;
        s.name = "OutsideStopAfterDoneEndsTheCascade";
        s.stopAt = "PostRun(0)";
        s.outsideStop = true;
        s.maximumCascades = 3;
        s.cascades = {{"Next", "", true}};
        s.postRunWrites = {{0, "<root>/Next"}};
        s.trace = "PreRun " + kOnePass + " PostRun(0)";
        s.history = RunLog("<home>", 2, "Done  <clock>");
        s.history.push_back("Stopped by SIGTERM.");
        s.history.push_back("Terminated   <clock>");
        s.terminated = true;
        s.terminatedProjects = {"Home"};
        list.push_back(s);
    }
    {
        // No run log: nothing runs, no hook is called.
        Scenario s;
        s.name = "UnwritableHistory";
        s.unwritableHistory = true;
        s.trace = "";
        s.history = {};
        s.terminated = true;
        // The folder is there: the box names the log and says why it cannot be made.
        s.box = "Reports folder not found!\n\r<Reports>History.txt: cannot be replaced (Is a directory)";
        list.push_back(s);
    }
    return list;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, RunDriversTest, ::testing::ValuesIn(Scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& row) { return row.param.name; });

}  // namespace
}  // namespace kez
