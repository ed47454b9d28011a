// The program's start without its window: the command line, the window title,
// the parameters at start and at a change of project folder, and the Run and
// Stop commands' state.
#include <gtest/gtest.h>

#include <filesystem>

#include <set>
#include <string>
#include <vector>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "run/project/startup.h"
#include "run/project/user_hooks.h"
#include "support/networkless_steps.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

// A host that also records the main window's own controls.
class WindowHost : public RecordingHost {
public:
    void SetWindowTitle(std::string_view t) override { titles.emplace_back(t); }
    void ShowProjectFolder(std::string_view folder, bool cascading) override {
        folderBox.emplace_back(folder);
        lastCascading = cascading;
    }
    void ShowNetworkFiles(std::string_view highway, std::string_view) override { highwayBox.emplace_back(highway); }
    void SetRunActive(bool active) override { runActive.push_back(active); }

    std::vector<std::string> titles, folderBox, highwayBox;
    std::vector<bool> runActive;
    bool lastCascading = false;
};

TEST(CommandLine, AutoModeAndProjectFolder) {
    struct Case {
        std::vector<std::string> args;
        bool autoRun;
        std::string folder;
    };
    const Case cases[] = {
        {{}, false, ""},
        {{"AUTO"}, true, ""},
        {{"Auto"}, true, ""},
        {{"aut"}, false, "aut/"},
        // A first argument that only begins with "auto" is a folder's name, never the word.
        {{"automatic"}, false, "automatic/"},
        {{"Autobahn"}, false, "Autobahn/"},
        {{"auto/"}, false, "auto/"},
        {{"Autobahn", "auto"}, true, "Autobahn/"},
        {{"/work/Base"}, false, "/work/Base/"},
        {{"/work/Base/"}, false, "/work/Base/"},
        {{"C:\\Work\\Base"}, false, "C:/Work/Base/"},
        {{"/work/Base", "auto"}, true, "/work/Base/"},
        {{"/work/Base", "AutoRun"}, true, "/work/Base/"},
        {{"/work/Base", "aut"}, false, "/work/Base/"},
        {{"auto", "/work/Base"}, true, ""},  // argument 2 is not read as a folder
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? std::string("(none)") : c.args[0]);
        const CommandLine line = ReadCommandLine(c.args);
        EXPECT_EQ(line.AutoRun, c.autoRun);
        EXPECT_EQ(line.ProjectFolder, c.folder);
    }
}

// The command-line program takes a folder and "auto", in that order, or "auto"
// alone; a first argument that begins with "auto" but is not the word only when
// it names a folder.
TEST(CommandLine, RefusedArguments) {
    struct Case {
        std::vector<std::string> args;
        const char* refusal;  // what the refusal holds; empty: taken
    };
    const Case cases[] = {
        {{}, ""},
        {{"auto"}, ""},
        {{"/work/Base"}, ""},
        {{"/work/Base", "AUTO"}, ""},
        {{"-v"}, "unknown option -v"},
        {{"--verbose"}, "unknown option --verbose"},
        {{"/work/Base", "-q"}, "unknown option -q"},
        {{"-"}, "unknown option -"},
        // The program's own options, each alone.
        {{"--version"}, ""},
        {{"--help"}, ""},
        {{"-h"}, ""},
        {{"--version", "--bogus"}, "unknown option --bogus"},
        {{"/work/Base", "--help"}, "--help is given alone"},
        {{"-h", "auto"}, "-h is given alone"},
        {{"--version", "--version"}, "--version is given alone"},
        {{"auto", "/work/Base"}, "nothing may follow \"auto\""},
        {{"auto", "auto"}, "nothing may follow \"auto\""},
        {{"/work/Base", "now"}, "unexpected argument now"},
        {{"/work/Base", "auto", "x"}, "too many arguments"},
        // Beginning with "auto" but not the word: a folder when there is one ...
        {{"Autobahn"}, ""},
        {{"Autobahn", "auto"}, ""},
        {{"AUTO"}, ""},
        // ... and otherwise refused with the way to name such a folder.
        {{"autobahn"}, "\"autobahn\" is neither the word \"auto\" nor a folder; a folder of that name is given as kez ./autobahn"},
        {{"automatic", "auto"}, "kez ./automatic"},
        {{"auto/"}, "kez ./auto/"},
    };
    // The folders there are.
    const auto isFolder = [](const std::string& name) { return name == "Autobahn" || name == "/work/Base"; };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        const std::string refusal = CommandLineRefusal(c.args, isFolder);
        if (*c.refusal == '\0') {
            EXPECT_EQ(refusal, "");
        } else {
            EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        }
    }
}

TEST(WindowTitleRule, NameOfTheProjectFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"/work/Base/", "Kez II: Base"},
        {"C:\\Work\\Base\\", "Kez II: Base"},
        {"Base/", "Kez II"},
        {"/Base/", "Kez II"},  // the only separator stands at the first position
        {"/", "Kez II"},
        {"", "Kez II"},
        {"a/b/", "Kez II: b"},
    };
    for (const auto& [folder, title] : cases) {
        SCOPED_TRACE(folder);
        EXPECT_EQ(WindowTitle(folder), title);
    }
}

class StartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        ctx_.steps->LoadParameters = [this](Context& c) {
            loads_.push_back(c.run.ProjectFolder);
            if (!readable_.count(c.run.ProjectFolder)) return false;
            SetParameterDefaults(c.params);
            c.params.ActualSpeedMultiplier = 1;  // no default; a saved "Param.txt" holds it
            c.params.FreeSpeedMultiplier = 1;    // likewise
            c.params.Model = 'E';                // likewise
            c.params.HighwayName = c.run.ProjectFolder + "Town.dta";
            return true;
        };
        fixture::UseNetworklessSteps(*ctx_.steps, runs_);
    }

    // A reports folder of this test for the run log.
    std::string ReportsFolder() const { return reports_.Folder(); }

    fixture::ScratchFolder reports_;
    WindowHost host_;
    Context ctx_{host_};
    RunControl control_{ctx_};
    std::set<std::string> readable_;
    std::vector<std::string> loads_;
    int runs_ = 0;
};

TEST_F(StartupTest, MissingParametersLeaveTheWindowInactive) {
    control_.Start({"/nowhere/Project", "auto"}, "/start");
    EXPECT_TRUE(ctx_.run.ParametersMissing);
    EXPECT_EQ(host_.statusTexts.back(), "No parameters loaded!");
    EXPECT_EQ(host_.titles, std::vector<std::string>{"Kez II"});
    EXPECT_TRUE(host_.folderBox.empty());
    EXPECT_FALSE(control_.AutoRunDue());  // nothing posted
    control_.RunCommand();                // and Run does nothing
    EXPECT_EQ(runs_, 0);
    EXPECT_TRUE(host_.runActive == std::vector<bool>{false});
}

TEST_F(StartupTest, ParametersLoadedAtStart) {
    readable_ = {"/home/start/"};
    control_.Start({}, "/home/start");
    EXPECT_EQ(ctx_.run.ProjectFolder, "/home/start/");
    EXPECT_EQ(ctx_.run.StartFolder, "/home/start");
    EXPECT_FALSE(ctx_.run.ParametersMissing);
    EXPECT_FALSE(control_.AutoRunDue());  // not automatic
    EXPECT_EQ(host_.titles.back(), "Kez II: start");
    EXPECT_EQ(host_.folderBox.back(), "/home/start");
    EXPECT_EQ(host_.highwayBox.back(), "/home/start/Town.dta");
    EXPECT_EQ(host_.statusTexts.back(), "Kez II is inactive.");
}

// A folder named relative to the current folder is kept as its full path: the run
// saves it in "Param.txt" (an empty Mask becomes it), and a later run started in
// another folder must find the same reports folder, not its own current folder.
TEST_F(StartupTest, RelativeProjectFolderIsTakenFromTheCurrentFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {".", "/home/start/"}, {"Project", "/home/start/Project/"}, {"../Other/", "/home/Other/"}};
    for (const auto& [argument, folder] : cases) {
        SCOPED_TRACE(argument);
        readable_ = {folder};
        control_.Start({argument, "auto"}, "/home/start");
        EXPECT_EQ(ctx_.run.ProjectFolder, folder);
        EXPECT_FALSE(ctx_.run.ParametersMissing);
    }
}

TEST_F(StartupTest, SaveParametersSaysWhenTheFileCannotBeWritten) {
    const std::filesystem::path project = ReportsFolder();
    readable_ = {project.string()};
    control_.Start({project.string()}, "/start");
    ctx_.params.HighwayName = "Saved.dta";

    control_.SaveParameters();
    EXPECT_TRUE(host_.messageBoxes.empty());
    EXPECT_TRUE(std::filesystem::exists(project / "Param.TXT"));

    // The work file of the writer cannot be made: a folder stands in its place.
    std::filesystem::create_directory(project / ".Param.TXT.part");
    control_.SaveParameters();
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].caption, "Kez II");
    EXPECT_EQ(host_.messageBoxes[0].text.rfind("Cannot write parameter file! ", 0), 0u);
    EXPECT_FALSE(ctx_.Stopped());  // outside a run nothing is stopped
}

TEST_F(StartupTest, FailedFolderChangeRevertsAndRunStillWorks) {
    // The project that runs is a scratch folder: a run may write into its project.
    const std::string base = reports_.SubFolder("Base");
    const std::string broken = reports_.Path("Broken/");
    readable_ = {base};
    control_.Start({base, "auto"}, "/start");
    ASSERT_TRUE(control_.AutoRunDue());
    control_.ChangeProjectFolder(broken);
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].caption, "Run Controls");
    EXPECT_EQ(host_.messageBoxes[0].text, "Cannot read new parameters, reverting to previous set!");
    EXPECT_EQ(ctx_.run.ProjectFolder, base);
    EXPECT_EQ(loads_, (std::vector<std::string>{base, broken, base}));
    EXPECT_FALSE(ctx_.run.ParametersMissing);
    EXPECT_EQ(host_.folderBox.back(), base.substr(0, base.size() - 1));
    EXPECT_EQ(host_.titles.back(), "Kez II: Base");

    ctx_.params.Mask = ReportsFolder();
    control_.RunCommand();
    EXPECT_EQ(runs_, 1);
    EXPECT_TRUE(host_.runActive == (std::vector<bool>{false, true, false}));
}

TEST_F(StartupTest, FolderChangeToReadableFolder) {
    readable_ = {"/work/Base/", "/work/Other/"};
    control_.Start({"/work/Base"}, "/start");
    control_.ChangeProjectFolder("/work/Other");
    EXPECT_TRUE(host_.messageBoxes.empty());
    EXPECT_EQ(ctx_.run.ProjectFolder, "/work/Other/");
    EXPECT_EQ(host_.titles.back(), "Kez II: Other");
    EXPECT_EQ(host_.highwayBox.back(), "/work/Other/Town.dta");
    EXPECT_EQ(host_.folderBox.back(), "/work/Other");
    EXPECT_EQ(host_.statusTexts.back(), "Kez II is inactive.");
}

TEST_F(StartupTest, StopOutsideARunIsClearedByTheNextRun) {
    const std::string project = reports_.SubFolder("Project");
    readable_ = {project};
    control_.Start({}, project.substr(0, project.size() - 1));
    control_.Stop();
    EXPECT_TRUE(ctx_.Stopped());
    ctx_.params.Mask = ReportsFolder();
    control_.RunCommand();
    EXPECT_EQ(runs_, 1);
    EXPECT_FALSE(ctx_.run.RunCommandTerminated);
    EXPECT_EQ(host_.icons.back(), WindowIcon::LandedArrow);
}

TEST_F(StartupTest, StoppedRunShowsTheIdleIcon) {
    const std::string project = reports_.SubFolder("Project");
    readable_ = {project};
    control_.Start({}, project.substr(0, project.size() - 1));
    ctx_.params.Mask = ReportsFolder();
    ctx_.hooks->PostRun = [](std::int32_t, char*) { return false; };
    control_.RunCommand();
    EXPECT_TRUE(ctx_.run.RunCommandTerminated);
    EXPECT_EQ(host_.icons.back(), WindowIcon::BowArrow);
}

// Without a hook library PostRun answers True, which clears RunStopped after the
// run; the window still shows the idle icon of a stopped command.
TEST_F(StartupTest, RunStoppedByTheUserShowsTheIdleIconWhateverPostRunAnswers) {
    const std::string project = reports_.SubFolder("Project");
    readable_ = {project};
    control_.Start({}, project.substr(0, project.size() - 1));
    ctx_.params.Mask = ReportsFolder();
    ctx_.steps->RunModelPass = [this](Context&) { control_.Stop(); };
    control_.RunCommand();
    EXPECT_FALSE(ctx_.Stopped());
    EXPECT_TRUE(ctx_.run.RunCommandTerminated);
    EXPECT_EQ(host_.icons.back(), WindowIcon::BowArrow);
}

TEST_F(StartupTest, ModeUseFlagsFollowTheLogitNests) {
    for (int transitPurpose : {-1, 0, 7}) {
        SCOPED_TRACE(transitPurpose);
        ctx_.steps->IsModeInNest = [transitPurpose](Context&, int mode, int purpose) {
            return mode == 1 && purpose == transitPurpose;
        };
        SetModeUseFlags(ctx_);
        EXPECT_EQ(ctx_.run.TransitModelled, transitPurpose >= 0);
    }
}

}  // namespace
}  // namespace kez
