// The main window's logic without widgets: what stays live during a run, the
// folder picker's captions and hand-overs, the change of project folder after
// the picker and after a drop, the menu items of dialogs not built, and the
// relabelled add-times items.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "run/model_steps.h"
#include "support/fixture_dialog.h"
#include "ui/main_window_model.h"

namespace kez {
namespace {

// The Run Controls dialog as far as the picker writes into it.
const DialogTable& RunControlsFixture() {
    // The table is built once on first call and returned by reference, so every lookup through the
    // registry sees the same rows.
    static const DialogTable table = [] {
        DialogTable t;
        t.form = "DirectoryDB";
        t.caption = "Run Controls";
        // Five text rows, one per Run Controls edit; the picker tests find them by name and check
        // which one received the chosen folder.
        for (const char* edit : {"ReportsEdit", "TempEdit", "CascadeEB", "AddVTripsEB", "AddXTimesEB"})
            t.rows.push_back(TextRow(edit, edit, Key(ParameterKeyId::Mask), 0));
        return t;
    }();
    return table;
}

// DirectoryDB is Resident, so ResidentDialog returns its model; AssignOptions is OnDemand, and the
// menu tests borrow it by setting an item's form to it.
const DialogEntry kRegistry[] = {
    {"DirectoryDB", DialogLifetime::Resident, &RunControlsFixture},
    {"AssignOptions", DialogLifetime::OnDemand, []() -> const DialogTable& { return fixture::FixtureDialog(); }},
};

class MainWindowModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Records each folder asked for, fails for any folder not in readable_, and otherwise
        // fills defaults, so tests decide which loads succeed.
        ctx_.steps->LoadParameters = [this](Context& c) {
            loads_.push_back(c.run.ProjectFolder);
            if (!readable_.count(c.run.ProjectFolder)) return false;
            SetParameterDefaults(c.params);
            return true;
        };
        // Set before Start so its load of "/work/Base/" succeeds (the trailing '/' is added by the
        // window); loads_ is then cleared so each test counts only its own loads.
        readable_ = {"/work/Base/", "/work/Other/"};
        window_.Start({"/work/Base"}, "/home/user");
        loads_.clear();
    }

    RecordingHost host_;
    Context ctx_{host_};
    // Declared after ctx_ because member order is construction order and the window needs a live
    // context.
    MainWindowModel window_{ctx_, kRegistry};
    std::set<std::string> readable_;
    std::vector<std::string> loads_;
};

TEST_F(MainWindowModelTest, PickerCaptionAndTargetForEveryFolder) {
    struct Case {
        DirectoryType isReport;
        const char* caption;
        const char* edit;  // the Run Controls edit, or null for the project-folder box
    };
    // AddV and AddT share one caption, trailing space included, yet fill different edits; Param
    // fills no edit and instead sets NeedParameters and ParamEdit.
    const Case cases[] = {
        {DirectoryType::Report, "Reports Folder", "ReportsEdit"},
        {DirectoryType::Temp, "Temporary Folder", "TempEdit"},
        {DirectoryType::Param, "Project Folder", nullptr},
        {DirectoryType::Cascad, "Cascade Folder", "CascadeEB"},
        {DirectoryType::AddV, "Put AddVTrips or AddXTimes Folder ", "AddVTripsEB"},
        {DirectoryType::AddT, "Put AddVTrips or AddXTimes Folder ", "AddXTimesEB"},
    };
    DialogModel& runControls = *window_.ResidentDialog("DirectoryDB");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Edits are cleared per case so a folder left by an earlier case cannot pass the check.
        for (int r = 0; r < runControls.RowCount(); ++r) runControls.field(r).text.clear();
        window_.NeedParameters = false;
        window_.ShowPicker(c.isReport, "/opt/kez/");
        EXPECT_EQ(window_.picker().Caption(), c.caption);
        EXPECT_EQ(window_.IsReport, c.isReport);
        // Given with a trailing '/', handed over without it: "/data/Folder".
        window_.picker().ChangeDirectory("/data/Folder/");
        window_.PickerOk();
        for (int r = 0; r < runControls.RowCount(); ++r) {
            const bool target = c.edit != nullptr && runControls.row(r).name == c.edit;
            EXPECT_EQ(runControls.field(r).text, target ? "/data/Folder" : "") << runControls.row(r).name;
        }
        EXPECT_EQ(window_.NeedParameters, c.edit == nullptr);
        if (c.edit == nullptr) {
            EXPECT_EQ(window_.ParamEdit(), "/data/Folder");
        }
    }
    EXPECT_TRUE(loads_.empty());  // handing over alone loads nothing
}

TEST_F(MainWindowModelTest, PickerMovesFromTheProgramFolderToTheProject) {
    // The picker left in the program folder "/opt/kez" is moved to the project "/work/Base"; left
    // anywhere else it stays put.
    window_.picker().ChangeDirectory("/opt/kez");
    window_.ShowPicker(DirectoryType::Param, "/opt/kez/");
    EXPECT_EQ(window_.picker().Directory(), "/work/Base");
    window_.picker().ChangeDirectory("/srv/data/");
    window_.ShowPicker(DirectoryType::Param, "/opt/kez/");
    EXPECT_EQ(window_.picker().Directory(), "/srv/data");  // stays where it was left
    window_.picker().ChangeDirectory("/");
    EXPECT_EQ(window_.picker().Directory(), "/");  // the root keeps its separator
}

TEST_F(MainWindowModelTest, ProjectChangesOnlyAfterAHandedOverFolder) {
    // Cancel: nothing handed over, nothing loaded.
    window_.ShowPicker(DirectoryType::Param, "/opt/kez/");
    // Closing without PickerOk has handed nothing over, so nothing is loaded.
    window_.ProjectPickerClosed();
    EXPECT_TRUE(loads_.empty());

    window_.ShowPicker(DirectoryType::Param, "/opt/kez/");
    window_.picker().ChangeDirectory("/work/Other");
    // PickerOk hands "/work/Other" over; only the close that follows loads it, as "/work/Other/".
    window_.PickerOk();
    window_.ProjectPickerClosed();
    EXPECT_EQ(loads_, std::vector<std::string>{"/work/Other/"});
    EXPECT_EQ(ctx_.run.ProjectFolder, "/work/Other/");

    // A later picker closed with Cancel neither reloads "Param.txt" nor drops the
    // edits made since.
    ctx_.params.StepSize = 0.123;
    window_.ShowPicker(DirectoryType::Param, "/opt/kez/");
    window_.ProjectPickerClosed();
    EXPECT_EQ(loads_.size(), 1u);
    EXPECT_EQ(ctx_.params.StepSize, 0.123);
    EXPECT_FALSE(window_.NeedParameters);
}

TEST_F(MainWindowModelTest, DropTakesTheFirstNameAndRevertsABadOne) {
    // Only the first dropped name is used; the other two are ignored.
    window_.Drop({"/work/Other", "/work/Base", "/x"});
    EXPECT_EQ(loads_, std::vector<std::string>{"/work/Other/"});
    // "/work/Broken" is not readable, so the load fails, the project stays "/work/Other/" and one
    // box is shown.
    window_.Drop({"/work/Broken/file.dta"});
    EXPECT_EQ(ctx_.run.ProjectFolder, "/work/Other/");
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].text, "Cannot read new parameters, reverting to previous set!");
    // Two loads occur between the first drop and this one, so this is loads_[3]; the 600-character
    // name is cut to 510 characters plus '/'.
    window_.Drop({std::string(600, 'a')});
    EXPECT_EQ(loads_[3], std::string(510, 'a') + "/");
}

TEST_F(MainWindowModelTest, NothingThatReloadsTheStoreIsLiveInARun) {
    const MenuItem& project = *FindMenuItem("Project1");
    const MenuItem& history = *FindMenuItem("History1");
    const MenuItem& convert = *FindMenuItem("FileConvert1");
    const MenuItem& runControls = *FindMenuItem("Directories1");
    EXPECT_TRUE(window_.Enabled(runControls));
    EXPECT_TRUE(window_.Enabled(convert));  // a window of its own, no dialog table
    EXPECT_EQ(window_.ShowDialog(convert), nullptr);
    EXPECT_FALSE(window_.Enabled(*FindMenuItem("NestCoefficients1")));  // not built
    // The first BeginRun starts the run; any further call returns false while it lasts.
    ASSERT_TRUE(window_.BeginRun());
    EXPECT_FALSE(window_.BeginRun());  // one run at a time
    EXPECT_FALSE(window_.RunEnabled());
    EXPECT_TRUE(window_.StopEnabled());
    EXPECT_FALSE(window_.BoxesEnabled());
    for (const char* menu : {"File1", "Parameters1", "LandUse1", "Highway2", "Transit3", "Binary1", "LandUse2"})
        EXPECT_FALSE(window_.Enabled(*FindMenuItem(menu))) << menu;
    EXPECT_FALSE(window_.Enabled(convert));
    EXPECT_FALSE(window_.Enabled(runControls));  // inside File
    EXPECT_TRUE(window_.Enabled(history));
    EXPECT_TRUE(window_.Enabled(*FindMenuItem("Help1")));
    EXPECT_TRUE(window_.Enabled(*FindMenuItem("Reports1")));

    // Inside a run the drop, the highway file and the pending project load are all ignored: no
    // load happens and HighwayName keeps its value.
    window_.Drop({"/work/Other"});
    window_.SetHighwayFile("/work/Other/Town.dta");
    window_.NeedParameters = true;
    window_.ProjectPickerClosed();
    EXPECT_TRUE(loads_.empty());
    EXPECT_NE(ctx_.params.HighwayName, "/work/Other/Town.dta");

    window_.EndRun();
    EXPECT_TRUE(window_.Enabled(project));
    EXPECT_TRUE(window_.RunEnabled());
}

TEST_F(MainWindowModelTest, RunDoesNothingWithoutParameters) {
    // With no readable folder the start-up load fails, so BeginRun refuses and no run is marked.
    readable_.clear();
    window_.Start({"/work/None"}, "/home/user");
    EXPECT_FALSE(window_.BeginRun());
    EXPECT_FALSE(window_.Running());
}

TEST_F(MainWindowModelTest, OnDemandDialogsGetTheirMenuSettings) {
    // A copy of the item pointed at a built dialog, so the item's own settings (IsAttraction = 1)
    // reach that dialog; the unchanged item still has no built dialog.
    MenuItem item = *FindMenuItem("Attractions1");
    item.form = "AssignOptions";
    DialogModel* dialog = window_.ShowDialog(item);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->Setting("IsAttraction"), 1);
    window_.DialogClosed(item);
    EXPECT_EQ(window_.ShowDialog(*FindMenuItem("Attractions1")), nullptr);  // not built
}

TEST_F(MainWindowModelTest, LogitNestsShowTheTransitUseWhenClosed) {
    MenuItem nests = *FindMenuItem("Nests1");
    nests.form = "AssignOptions";
    host_.transitUse.clear();
    // A 'T' code in purpose 2's first nest is enough for closing Logit Nests to report transit as
    // used.
    ctx_.params.NestLevel1[2][1][1] = 'T';
    window_.DialogClosed(nests);
    EXPECT_EQ(host_.transitUse, std::vector<bool>{true});
    EXPECT_TRUE(ctx_.run.TransitRequired);
}

TEST_F(MainWindowModelTest, AddTimesItemsTakeTheModeNames) {
    ctx_.params.ModeNames[3] = "Bike";
    // Six relabelled items, from the third mode to the eighth; the third takes ModeNames[3],
    // giving "Add Bike Times...".
    const auto captions = window_.ModeSplitCaptions();
    ASSERT_EQ(captions.size(), 6u);
    EXPECT_EQ(captions[0].first, "ThirdModeTimes1");
    EXPECT_EQ(captions[0].second, "Add Bike Times...");
    EXPECT_EQ(captions[5].first, "AddEighthModeTimes1");
}

}  // namespace
}  // namespace kez
