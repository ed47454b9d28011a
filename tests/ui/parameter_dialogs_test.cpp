// The parameter dialogs on the sample's parameters: per dialog a table of the
// values its OK accepts and refuses (a refusal shows the dialog's box and leaves
// the saved parameters byte for byte as they were), then the behaviour of each
// dialog beyond the pattern: what show fills, what controls switch on and off,
// and what OK stores.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "run/project/parameter_file.h"
#include "support/sample_dialog_test.h"
#include "support/scratch_folder.h"
#include "ui/dialog_model.h"
#include "ui/dialogs/dialogs.h"

namespace kez {
namespace {

namespace d = dialogs;

// Adds nothing to the sample fixture. The tests use its ctx_, host_ and model_ members and its
// Open, Row, Type, Field and Ok helpers.
class ParameterDialogsTest : public fixture::SampleDialogTest {};

// One entry typed into a dialog: a text for edits, a number for spin edits.
struct Entry {
    // The control's object name, which Row resolves to the model's row index.
    const char* control;
    // For spin rows this text is converted with std::stoi, so it must be an integer. For all other
    // rows it is typed as is.
    std::string value;
};

// One line of the accept-or-refuse table: which dialog is opened, what is entered, and whether OK
// must refuse it.
struct Case {
    const char* what;
    const DialogTable& (*table)();
    // The entries are applied in order, which matters where OK compares fields (for example, begin
    // against end interval). Only the last entry is checked to remain on screen after a refusal.
    std::vector<Entry> entries;
    const char* refusedWith;  // the refusal box's caption; null when accepted
};

// Pairs of cases bracket each limit. For example, the exponent passes at 0.5 and 2 and fails at
// 0.49 and 2.01, even while its box is hidden. Values on pages not on show, disabled fields and
// unreadable texts are refused as well, except where a case says accepted.
const Case kCases[] = {
    {"exponent 0.5", &d::AssignOptions, {{"IncrementalExpBox", "0.5"}}, nullptr},
    {"exponent 2", &d::AssignOptions, {{"IncrementalExpBox", "2"}}, nullptr},
    {"exponent 0.49 while hidden", &d::AssignOptions, {{"IncrementalExpBox", "0.49"}}, "Options"},
    {"exponent 2.01 while hidden", &d::AssignOptions, {{"IncrementalExpBox", "2.01"}}, "Options"},
    {"step 1", &d::BPRGlobal, {{"StepEdit", "1"}}, nullptr},
    {"step 1.0001", &d::BPRGlobal, {{"StepEdit", "1.0001"}}, "BPR"},
    {"value of time 0", &d::BPRGlobal, {{"TimeValueEdit", "0"}}, "BPR"},
    {"negative base multiplier", &d::BPRGlobal, {{"BTEdit", "-1"}}, "BPR"},
    {"negative time weight", &d::BPRGlobal, {{"TWeightEB", "-1"}}, nullptr},
    {"V/C exponent 0 of a user class", &d::BPRClasses, {{"VCEUserQBox", "0"}}, "BPR"},
    {"V/C multiplier 0", &d::BPRClasses, {{"VCMFreeBox", "0"}}, nullptr},
    {"negative D exponent", &d::Reliability, {{"DExpEB3", "-0.5"}}, nullptr},
    {"negative constant", &d::Reliability, {{"ConstEB14", "-1"}}, "Reliability"},
    {"reports after the intervals", &d::TimeIntervals,
     {{"NumberIntervalsEB", "24"}, {"EndIntervalEB", "30"}, {"BeginIntervalEB", "25"}}, "Dynamics"},
    {"reports ending before they begin", &d::TimeIntervals,
     {{"NumberIntervalsEB", "24"}, {"BeginIntervalEB", "6"}, {"EndIntervalEB", "5"}}, "Dynamics"},
    {"typical interval after the intervals", &d::TimeIntervals,
     {{"NumberIntervalsEB", "24"}, {"TransitIntervalEB", "25"}}, "Dynamics"},
    {"reports 5 to 5, typical interval 24", &d::TimeIntervals,
     {{"NumberIntervalsEB", "24"}, {"BeginIntervalEB", "5"}, {"EndIntervalEB", "5"}, {"TransitIntervalEB", "24"}},
     nullptr},
    {"min Y above max Y", &d::Signalized, {{"GreenYMaxEB", "0.8"}, {"GreenYMinEB", "0.81"}}, "Signalized"},
    {"max Y lowered below min Y", &d::Signalized, {{"GreenYMinEB", "0.5"}, {"GreenYMaxEB", "0.4"}}, "Signalized"},
    {"overflow period 24", &d::Signalized, {{"OverFlowPeriodEB", "24"}}, nullptr},
    {"overflow period 24.5", &d::Signalized, {{"OverFlowPeriodEB", "24.5"}}, "Signalized"},
    {"max left PCE 1", &d::Signalized, {{"MaxPCEEB", "1"}}, nullptr},
    {"max left PCE 0.99", &d::Signalized, {{"MaxPCEEB", "0.99"}}, "Signalized"},
    {"negative LTC multiplier", &d::Signalized, {{"LTCMultiplierSingleEB", "-2"}}, nullptr},
    {"ideal saturation 0", &d::Signalized, {{"BaseSaturationEB", "0"}}, "Signalized"},
    {"negative 2010 gap", &d::SomeWayStop, {{"MinorL6Gap97EB", "-1"}}, "Some-Way Stop"},
    {"negative turn waits", &d::AllWayStop, {{"SLeftWaitEB", "-1"}, {"CAddUnit3EB", "-2"}}, nullptr},
    {"negative subject unit wait", &d::AllWayStop, {{"UnitWaitEB", "-1"}}, "All-Way Stop"},
    {"metered period fraction 0", &d::MeteredRamps, {{"MeteredPeriodFractEB", "0"}}, "Metered Ramps"},
    {"metered volume fraction 1", &d::MeteredRamps, {{"MeteredVolumeFractEB", "1"}}, "Metered Ramps"},
    {"low V/C 0", &d::MeteredRamps, {{"QueueVCLimitEB", "0"}}, nullptr},
    {"low V/C 1", &d::MeteredRamps, {{"QueueVCLimitEB", "1"}}, "Metered Ramps"},
    {"high V/C 1", &d::MeteredRamps, {{"StorageVCLimitEB", "1"}}, "Metered Ramps"},
    {"unsignalized PCE 1", &d::IntersectionsGeneral, {{"StopPCEEB", "1"}}, nullptr},
    {"acceleration 0", &d::IntersectionsGeneral, {{"AccelRateEB", "0"}}, "Intersections General"},
    {"0 seats", &d::TransitPaths, {{"NumSeatsEB", "0"}}, "Transit Path Finding"},
    {"negative wait threshold", &d::TransitPaths, {{"WaitThreshEB", "-1"}}, "Transit Path Finding"},
    {"negative persons per dwelling", &d::ActivityAllocation, {{"PerDUEB", "-1"}}, "Lowry Model"},
    {"unreadable disabled field", &d::Refinement, {{"MaxODxyeb", "abc"}}, "Refinement"},
    {"minimum adjustment above the maximum", &d::Refinement, {{"MinODxyeb", "5"}, {"MaxODxyeb", "2"}}, nullptr},
    {"negative break among other changes", &d::RunControls,
     {{"Mode3EB", "Bike"}, {"Edit1", "planner@example.org"}, {"RMSESE1", "600"}, {"Break2Edit", "-1"}},
     "Run Controls"},
    {"unreadable class HV share", &d::Multiclass, {{"HVPropEB5", "x"}}, "Multiclass"},
    {"fraction to 1", &d::ClassSplits, {{"FractionToEB1", "1"}}, nullptr},
    {"fraction to 1.01", &d::ClassSplits, {{"FractionToEB2", "1.01"}}, "Multiclass"},
    {"fraction from 1.01", &d::ClassSplits, {{"FractionFromEB5", "1.01"}}, "Multiclass"},
    {"negative bias", &d::ClassSplits, {{"BiasEb3", "-4"}}, nullptr},
    {"negative multiplier", &d::ClassSplits, {{"MultiplierEB4", "-1"}}, "Multiclass"},
    {"occupancy 0", &d::VehicleOccupancy, {{"HBWOccup", "0"}}, nullptr},
    {"occupancy -0.1", &d::VehicleOccupancy, {{"NHBOccup", "-0.1"}}, "Occupancy"},
    {"unreadable occupancy", &d::VehicleOccupancy, {{"HB7Occupancy", "x"}}, "Occupancy"},
    {"splits 100, 100 and 0", &d::ProductionsGeneral, {{"HBWSplit", "100"}, {"HBNWSplit", "100"}, {"HBQSplit", "0"}},
     nullptr},
    {"split 100.01", &d::ProductionsGeneral, {{"NHBSplit", "100.01"}}, "Production"},
    {"negative inflation index", &d::ProductionsGeneral, {{"InflationEdit", "-1"}}, "Production"},
    {"unreadable constant rate", &d::ProductionsGeneral, {{"TotalEdit", "x"}}, "Production"},
    {"rate 0", &d::GenerationRates, {{"RetailHBW_P", "0"}}, nullptr},
    {"exponential -0.3 and power -10", &d::GravityModel, {{"ExpHBW", "-0.3"}, {"PowerHBW", "-10"}}, nullptr},
    {"exponential -0.31", &d::GravityModel, {{"ExpNHB", "-0.31"}}, "Distribution"},
    {"power -10.01", &d::GravityModel, {{"PowerHB7", "-10.01"}}, "Distribution"},
    {"AddVTrips factor 0", &d::ODTableOther, {{"AddVTripsFactorEB", "0"}}, nullptr},
    {"value of time 0", &d::TransitDisutility, {{"TimeValueHBW", "0"}}, "Transit Disutility"},
    {"transit constant -5", &d::TransitDisutility, {{"ConstantHBW", "-5"}}, nullptr},
    {"negative wait weight", &d::TransitDisutility, {{"WaitWBox", "-1"}}, "Transit Disutility"},
    {"negative composite coefficient on a page not on show", &d::TransitDisutility, {{"CompositeHB7EB", "-0.1"}},
     "Transit Disutility"},
    {"negative AddVTrips factor", &d::ODTableOther, {{"AddVTripsFactorEB", "-1"}}, "Distribution"},
    {"unreadable K factor", &d::ODTableOther, {{"MaxKFactorEB", "1..2"}}, "Distribution"},
    {"negative rate on a page not on show", &d::GenerationRates, {{"Demog8HB7_P", "-0.5"}}, "Attraction"},
};

TEST_F(ParameterDialogsTest, EachDialogAcceptsAndRefusesItsEdgeValues) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        // SetUp is rerun by hand so that each case starts from the sample's parameters. The
        // message boxes are cleared so that only this case's box is counted.
        SetUp();
        host_.messageBoxes.clear();
        DialogModel& m = Open(c.table());
        // The parameters are captured as parameter-file text so that a refusal can be checked byte
        // for byte.
        const std::string before = FormatParameterFile(ctx_.params);
        for (const Entry& e : c.entries) {
            const int r = Row(e.control);
            ASSERT_GE(r, 0);
            // Spin rows take a number through the model; every other row is typed as text through
            // the fixture.
            if (m.row(r).kind == RowKind::Spin) m.SetNumber(ctx_, r, std::stoi(e.value));
            else Type(e.control, e.value);
        }
        const bool accepted = Ok();
        // A case counts as accepted exactly when it names no refusal caption.
        ASSERT_EQ(accepted, c.refusedWith == nullptr);
        if (accepted) {
            EXPECT_TRUE(host_.messageBoxes.empty());
            continue;
        }
        ASSERT_EQ(host_.messageBoxes.size(), 1u);
        EXPECT_EQ(host_.messageBoxes[0].caption, c.refusedWith);
        // The Reliability dialog is the only one in this table whose refusal text is "Value
        // error."; every other refusal reads "Illegal values."
        if (std::string(c.refusedWith) == "Reliability") {
            EXPECT_EQ(host_.messageBoxes[0].text, "Value error.");
        } else {
            EXPECT_EQ(host_.messageBoxes[0].text, "Illegal values.");
        }
        EXPECT_EQ(FormatParameterFile(ctx_.params), before);
        // The entries stay on screen.
        const Entry& last = c.entries.back();
        // Spin entries have no text to compare, so the check is made only for typed entries.
        if (m.row(Row(last.control)).kind != RowKind::Spin) {
            EXPECT_EQ(Field(last.control).text, last.value);
        }
    }
}

// The folder is shown without its trailing separator and stored with one. An empty folder stays
// empty in both directions. "/" alone is shown and stored unchanged.
TEST_F(ParameterDialogsTest, RunControlsFoldersShowWithoutAndStoreWithTheirSeparator) {
    struct FolderCase {
        std::string stored, shown, storedAgain;
    };
    const FolderCase cases[] = {{"/runs/", "/runs", "/runs/"}, {"/runs", "/runs", "/runs/"}, {"", "", ""}, {"/", "/", "/"}};
    for (const FolderCase& c : cases) {
        SCOPED_TRACE(c.stored);
        ctx_.params.Mask = c.stored;
        ctx_.params.CascadeDirectory = c.stored;
        Open(d::RunControls());
        EXPECT_EQ(Field("ReportsEdit").text, c.shown);
        EXPECT_EQ(Field("CascadeEB").text, c.shown);
        ASSERT_TRUE(Ok());
        EXPECT_EQ(ctx_.params.Mask, c.storedAgain);
        EXPECT_EQ(ctx_.params.CascadeDirectory, c.storedAgain);
    }
}

// Longer stored names are cut on OK: purpose 2 from "ABCDEFG" to "ABCD", mode names from 20
// characters to 12, and demographic names from 40 to 30. The 300-character mail text is stored
// whole.
TEST_F(ParameterDialogsTest, RunControlsCutsNamesWhenStoring) {
    ParameterStore& p = ctx_.params;
    p.PurpName[2] = "ABCDEFG";  // a hand-edited file may hold longer texts
    p.ModeNames[4] = std::string(20, 'm');
    p.DemographicNames[8] = std::string(40, 'g');
    Open(d::RunControls());
    // Typing stops at the edit's limit: 3 characters, 4 for purposes 2 and 6.
    Type("PurpName1EB", "HBWX");
    // Typing past the limit is refused as a whole rather than cut, so the edit stays empty.
    EXPECT_EQ(Field("PurpName1EB").text, "");
    Type("PurpName1EB", "HBW");
    Type("PurpName6EB", "NHBO");
    const std::string mail(300, 'x');
    // The mail text is set straight into the field rather than typed, so it passes no typing
    // limit.
    Field("Edit3").text = mail;
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.PurpName[1], "HBW");
    EXPECT_EQ(p.PurpName[2], "ABCD");
    EXPECT_EQ(p.PurpName[6], "NHBO");
    EXPECT_EQ(p.ModeNames[4], std::string(12, 'm'));
    EXPECT_EQ(p.DemographicNames[8], std::string(30, 'g'));
    EXPECT_EQ(p.EmailText, mail);
}

// A processor count of 0 is replaced by the count found when the dialog opens, and that count
// appears in the label. The three "Count >=" labels start at 0 and then take CountRange[1] and
// CountRange[2]. The second spin shows 1500.
TEST_F(ParameterDialogsTest, RunControlsShowsProcessorsAndCountRanges) {
    ctx_.run.ProcessorCount = 0;
    ctx_.params.CountRange[1] = 500;
    ctx_.params.CountRange[2] = 1500;
    DialogModel& m = Open(d::RunControls());
    EXPECT_GT(ctx_.run.ProcessorCount, 0);
    EXPECT_EQ(Field("Label22").label, "Number of processors = " + std::to_string(ctx_.run.ProcessorCount));
    EXPECT_EQ(Field("RMSEEdit1").label, "0");
    EXPECT_EQ(Field("RMSEEdit2").label, "500");
    EXPECT_EQ(Field("RMSEEdit3").label, "1500");
    EXPECT_EQ(Field("RMSESE2").number, 1500);
    // The "Count >=" boxes follow the stored ranges only.
    m.SetNumber(ctx_, Row("RMSESE1"), 700);
    EXPECT_EQ(Field("RMSEEdit2").label, "500");
    EXPECT_EQ(Field("MaxThreadsSE").number, ctx_.params.MaxThreads);
}

// With these stored values, every cascade control that depends on the lists starts disabled.
// Setting CreateXModeTimesLB to item 3 turns on its times edit, and CascadeTableLB item 1 turns on
// the AddVTrips choices. OK stores '5' for item 3 (item 0 showed '2'), 'A' for table item 1, 'C'
// for AddVTripsRB item 0, and 'C' for class item 3.
TEST_F(ParameterDialogsTest, RunControlsCascadeControlsFollowTheirLists) {
    ParameterStore& p = ctx_.params;
    p.CascadeTimes = '2';
    p.CascadeTable = 'N';
    p.AddVTripsPlace = 'A';
    DialogModel& m = Open(d::RunControls());
    EXPECT_EQ(Field("CreateXModeTimesLB").item, 0);
    for (const char* name : {"ThirdModeClassLB", "AddXTimesButton", "AddXTimesEB", "AddVTripsRB", "CascadeVClassLB",
                             "AddVTripsButton", "AddVTripsEB"})
        EXPECT_FALSE(Field(name).enabled) << name;
    m.SetItem(ctx_, Row("CreateXModeTimesLB"), 3);
    EXPECT_TRUE(Field("AddXTimesEB").enabled);
    m.SetItem(ctx_, Row("CascadeTableLB"), 1);
    EXPECT_TRUE(Field("AddVTripsRB").enabled);
    EXPECT_TRUE(Field("AddVTripsButton").enabled);  // "Separate AddVTrips Folder" is selected
    m.SetItem(ctx_, Row("AddVTripsRB"), 0);
    EXPECT_FALSE(Field("AddVTripsEB").enabled);
    m.SetItem(ctx_, Row("CascadeVClassLB"), 0);
    EXPECT_FALSE(Field("ClassAddVTripsNameCB").enabled);
    m.SetItem(ctx_, Row("CascadeVClassLB"), 3);
    EXPECT_TRUE(Field("ClassAddVTripsNameCB").enabled);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.CascadeTimes, '5');
    EXPECT_EQ(p.CascadeTable, 'A');
    EXPECT_EQ(p.AddVTripsPlace, 'C');
    EXPECT_EQ(p.CascadeClass, 'C');
}

// A list whose stored code matches none of its items shows item -1. OK then writes nothing for it,
// so CascadeTimes '1', CascadeClass '?', RefineClass 0 and the Multiclass entries '?' and 9 all
// survive.
TEST_F(ParameterDialogsTest, ListsWithoutASelectionLeaveTheirParameters) {
    ParameterStore& p = ctx_.params;
    p.CascadeTimes = '1';
    p.CascadeClass = '?';
    Open(d::RunControls());
    EXPECT_EQ(Field("CreateXModeTimesLB").item, -1);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.CascadeTimes, '1');
    EXPECT_EQ(p.CascadeClass, '?');

    p.RefineClass = 0;
    Open(d::Refinement());
    EXPECT_EQ(Field("ClassLB").item, -1);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.RefineClass, 0);

    p.ClassList[4] = '?';
    p.ClassModes[5] = 9;
    Open(d::Multiclass());
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.ClassList[4], '?');
    EXPECT_EQ(p.ClassModes[5], 9);
}

TEST_F(ParameterDialogsTest, FolderButtonsAndDoubleClicksAskForThePicker) {
    // Each control is paired with the folder kind it must request. Buttons are pressed and edits
    // are double-clicked, according to the row's kind.
    const std::pair<const char*, DirectoryType> cases[] = {{"ReportsButton", DirectoryType::Report},
                                                           {"TempEdit", DirectoryType::Temp},
                                                           {"CascadeButton", DirectoryType::Cascad},
                                                           {"AddVTripsEB", DirectoryType::AddV},
                                                           {"AddXTimesButton", DirectoryType::AddT}};
    // These values are set before Open, so the cascade and AddVTrips controls start in the state
    // these settings give.
    ctx_.params.CascadeTimes = '3';
    ctx_.params.CascadeTable = 'A';
    ctx_.params.AddVTripsPlace = 'A';
    DialogModel& m = Open(d::RunControls());
    for (const auto& [control, folder] : cases) {
        SCOPED_TRACE(control);
        if (m.row(Row(control)).kind == RowKind::Button) m.PressButton(ctx_, Row(control));
        else m.DoubleClick(ctx_, Row(control));
        // TakeFolderRequest hands over the request the last press made. Each control is checked on
        // its own request.
        EXPECT_EQ(m.TakeFolderRequest(), folder);
    }
}

// "More" shows the hidden exponent box and relabels itself "Less". Reopening the dialog hides the
// box again, so the state is not kept from one showing to the next.
TEST_F(ParameterDialogsTest, AssignmentOptionsMoreShowsTheExponent) {
    DialogModel& m = Open(d::AssignOptions());
    EXPECT_FALSE(Field("IncrementalExpBox").visible);
    EXPECT_EQ(Field("Button1").label, "More");
    m.PressButton(ctx_, Row("Button1"));
    EXPECT_TRUE(Field("IncrementalExpBox").visible);
    EXPECT_EQ(Field("Button1").label, "Less");
    Open(d::AssignOptions());
    EXPECT_FALSE(Field("IncrementalExpBox").visible);
}

// Whatever page was left on, Show puts both dialogs back on page 0.
TEST_F(ParameterDialogsTest, FunctionalClassesAndReliabilityOpenOnTheStandardClasses) {
    for (const DialogTable& (*table)() : {&d::BPRClasses, &d::Reliability}) {
        DialogModel& m = Open(table());
        m.page = 1;
        m.Show(ctx_);
        EXPECT_EQ(m.page, 0);
    }
}

// The hint is chosen from the current value: 1 gives the "No adjustments" text, and 3 gives the
// "downgraded" text as soon as the spin changes.
TEST_F(ParameterDialogsTest, ReliabilityIterationHintFollowsTheValue) {
    ctx_.params.ReliabilityIterations = 1;
    DialogModel& m = Open(d::Reliability());
    EXPECT_EQ(Field("IterationsEB").hint, "No adjustments to match path impedance.");
    m.SetNumber(ctx_, Row("IterationsEB"), 3);
    EXPECT_EQ(Field("IterationsEB").hint, "Link reliability downgraded to match path impedance");
}

// Show selects the stored IntervalCTimes, not one derived from the queue delays. Only checking
// QueueDelayCB moves AddCTimeRG to item 1. The user can still pick item 0 afterwards, and OK then
// stores 'N' alongside 'Y'.
TEST_F(ParameterDialogsTest, QueueDelaysSelectTheMultipleClockTimes) {
    ctx_.params.UseQueueDelays = 'Y';
    ctx_.params.IntervalCTimes = 'N';
    DialogModel& m = Open(d::TimeIntervals());
    EXPECT_EQ(Field("AddCTimeRG").item, 0);  // the stored value, whatever the queue delays hold
    m.SetChecked(ctx_, Row("QueueDelayCB"), false);
    EXPECT_EQ(Field("AddCTimeRG").item, 0);
    m.SetChecked(ctx_, Row("QueueDelayCB"), true);
    EXPECT_EQ(Field("AddCTimeRG").item, 1);
    m.SetItem(ctx_, Row("AddCTimeRG"), 0);  // the user may still choose the other
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ctx_.params.IntervalCTimes, 'N');
    EXPECT_EQ(ctx_.params.UseQueueDelays, 'Y');
}

TEST_F(ParameterDialogsTest, IntersectionBooksOpenTheTabOfTheMethodInUse) {
    struct TabCase {
        const DialogTable& (*table)();
        // This member pointer picks the method parameter the case sets before Show.
        char ParameterStore::*method;
        char value;
        int page;  // -1: the tab last shown stays
    };
    const TabCase cases[] = {{&d::Signalized, &ParameterStore::Signalized94, 'N', 2},
                             {&d::Signalized, &ParameterStore::Signalized94, 'Y', 3},
                             {&d::Signalized, &ParameterStore::Signalized94, '7', 4},
                             {&d::Signalized, &ParameterStore::Signalized94, 'X', -1},
                             {&d::SomeWayStop, &ParameterStore::Someway94, 'N', 0},
                             {&d::SomeWayStop, &ParameterStore::Someway94, 'Y', 1},
                             {&d::SomeWayStop, &ParameterStore::Someway94, '7', 3},
                             {&d::SomeWayStop, &ParameterStore::Someway94, '0', 3},
                             {&d::SomeWayStop, &ParameterStore::Someway94, 'X', -1}};
    // A fresh model is made for each case with page 6 as the last one shown. A known method code
    // moves Show to that method's tab: for Signalized 'N', 'Y' and '7' go to 2, 3 and 4; for
    // SomeWayStop 'N' and 'Y' go to 0 and 1, and '7' and '0' go to 3. An unknown 'X' leaves page
    // 6.
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.value);
        DialogModel m(c.table());
        m.page = 6;  // last shown
        ctx_.params.*c.method = c.value;
        m.Show(ctx_);
        EXPECT_EQ(m.page, c.page < 0 ? 6 : c.page);
    }
}

// Both counts are brought into 1 to 100 when shown (0 becomes 1, 250 becomes 100), and OK stores
// the values shown.
TEST_F(ParameterDialogsTest, LandUseIterationsAreBroughtIntoRange) {
    ctx_.params.LandUseIter = 0;
    ctx_.params.SubLandUseIter = 250;
    Open(d::LUControls());
    EXPECT_EQ(Field("InitialEB").number, 1);
    EXPECT_EQ(Field("SubsequentEB").number, 100);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ctx_.params.LandUseIter, 1);
    EXPECT_EQ(ctx_.params.SubLandUseIter, 100);
}

// With both switches stored as 'Y', factored trips win: district trips show unchecked and disabled
// under refinement 'B'. The "add to table" box is disabled yet still checked, and it is stored as
// shown.
TEST_F(ParameterDialogsTest, AddFilesKeepsFactoredAndDistrictTripsExclusive) {
    ParameterStore& p = ctx_.params;
    p.AddFTrips = 'Y';
    p.AddDTrips = 'Y';
    p.TableRefine = 'B';
    p.GetVehicleTrips = 'N';
    p.AddToTable = 'Y';
    Open(d::AddFiles());
    EXPECT_TRUE(Field("AddFTripsCB").checked);
    EXPECT_FALSE(Field("AddDTripsCB").checked);
    EXPECT_FALSE(Field("AddDTripsCB").enabled);
    EXPECT_FALSE(Field("AddtoTableCB").enabled);
    EXPECT_FALSE(Field("AssumeVolHourCB").enabled);
    EXPECT_TRUE(Field("AddtoTableCB").checked);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.AddFTrips, 'Y');
    EXPECT_EQ(p.AddDTrips, 'N');
    EXPECT_EQ(p.AddToTable, 'Y');  // disabled, stored as shown

    // Under refinement 'L', district trips can be chosen. Checking either trips box unchecks the
    // other, and checking the user trip table enables the two boxes that depend on it.
    p.TableRefine = 'L';
    Open(d::AddFiles());
    EXPECT_TRUE(Field("AddDTripsCB").enabled);
    model_->SetChecked(ctx_, Row("AddDTripsCB"), true);
    EXPECT_FALSE(Field("AddFTripsCB").checked);
    model_->SetChecked(ctx_, Row("AddFTripsCB"), true);
    EXPECT_FALSE(Field("AddDTripsCB").checked);
    model_->SetChecked(ctx_, Row("UserTripTableCheckBox"), true);
    EXPECT_TRUE(Field("AddtoTableCB").enabled);
    EXPECT_TRUE(Field("AssumeVolHourCB").enabled);
}

// The distance switch is disabled but still shows the stored 'Y', and OK stores it as shown.
TEST_F(ParameterDialogsTest, OtherReportsStoresTheDistanceSwitchAsShown) {
    ctx_.params.TripDistance = 'Y';
    Open(d::OtherReports());
    EXPECT_FALSE(Field("DistanceCB").enabled);
    EXPECT_TRUE(Field("DistanceCB").checked);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ctx_.params.TripDistance, 'Y');
}

TEST_F(ParameterDialogsTest, RefinementEnablesTheControlsOfItsMethod) {
    const char* const controls[] = {"EntropyIterEB", "ODzeb",           "MinODxyeb",     "MaxODxyeb",
                                    "ToleranceEB",   "PrecisionEB",     "AllowFactorCB", "UniformWeightCB",
                                    "ZoneIncludeRG", "TimeAdjustCB",    "DisagConstEB",  "IgnoreODEB",
                                    "LinksIncludeRG", "ClassLB"};
    // The controls on, in the order above, per method.
    const std::pair<char, const char*> cases[] = {
        {'N', "00000000000111"}, {'E', "10000000000111"}, {'L', "01111111100111"}, {'U', "01111111100111"},
        {'W', "01001111100111"}, {'S', "01001100000111"}, {'B', "01111111111111"}, {'M', "01001101000111"}};
    for (const auto& [method, on] : cases) {
        SCOPED_TRACE(method);
        ctx_.params.TableRefine = method;
        Open(d::Refinement());
        for (std::size_t i = 0; i < std::size(controls); ++i)
            EXPECT_EQ(Field(controls[i]).enabled, on[i] == '1') << controls[i];
    }
    // Choosing a method on screen switches them too.
    ctx_.params.TableRefine = 'N';
    Open(d::Refinement());
    // Item 5 switches the controls exactly as the 'S' row above expects: tolerance on, minimum
    // adjustment off.
    model_->SetItem(ctx_, Row("RefineMethodRG"), 5);  // Single Factor
    EXPECT_TRUE(Field("ToleranceEB").enabled);
    EXPECT_FALSE(Field("MinODxyeb").enabled);
}

TEST_F(ParameterDialogsTest, RefinementShowsOlderZoneSwitchesAndTheClassLetters) {
    ParameterStore& p = ctx_.params;
    // OK rewrites the older zone codes: 'Y' is stored as 'E', 'N' as 'A', and 'I' stays 'I'.
    const std::pair<char, char> zones[] = {{'Y', 'E'}, {'N', 'A'}, {'I', 'I'}};
    for (const auto& [stored, storedAgain] : zones) {
        p.ExcludeExternals = stored;
        Open(d::Refinement());
        ASSERT_TRUE(Ok());
        EXPECT_EQ(p.ExcludeExternals, storedAgain);
    }
    p.RefineClass = 1;
    p.ClassList[2] = 'A';
    p.minRSquare = 0.25;
    p.PerturbFraction = 0.125;
    p.AddODMask = 'Y';
    DialogModel& m = Open(d::Refinement());
    // RefineClass 1 shows item 0, "All". The ten items follow "All" with the class letters, so
    // items[1] is ClassList[2]. Choosing item 1 stores RefineClass 2, so item i stands for class i
    // + 1. The two fractions set above survive OK unchanged.
    EXPECT_EQ(Field("ClassLB").item, 0);
    const std::vector<OptionItem> items = m.ItemsOf(Row("ClassLB"));
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0].label, "All");
    EXPECT_EQ(items[1].label, "A");
    EXPECT_TRUE(Field("Panel1").visible);
    EXPECT_FALSE(m.table().okDefault);
    m.SetItem(ctx_, Row("ClassLB"), 1);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.RefineClass, 2);
    EXPECT_EQ(p.minRSquare, 0.25);
    EXPECT_EQ(p.PerturbFraction, 0.125);
}

// Mode 1 shows as item 0, highway. The seven items take their labels from ModeNames, so item 3 is
// ModeNames[5]. Item 3 is stored as mode 4, while item 0 writes 0 where 1 was held. OK also
// overwrites the letter of class 1 with '-'.
TEST_F(ParameterDialogsTest, MulticlassStoresModesAndNeverLettersClassOne) {
    ParameterStore& p = ctx_.params;
    p.ClassList[1] = 'Q';
    p.ClassModes[3] = 1;
    p.ModeNames[5] = "Rail";
    DialogModel& m = Open(d::Multiclass());
    EXPECT_EQ(Field("ModeLB3").item, 0);  // mode 1 shows as highway
    const std::vector<OptionItem> modes = m.ItemsOf(Row("ModeLB3"));
    ASSERT_EQ(modes.size(), 7u);
    EXPECT_EQ(modes[3].label, "Rail");
    m.SetItem(ctx_, Row("ModwLB8"), 3);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.ClassModes[8], 4);
    EXPECT_EQ(p.ClassModes[3], 0);
    EXPECT_EQ(p.ClassList[1], '-');
    Open(d::Multiclass());
    EXPECT_EQ(Field("ModwLB8").item, 3);
}

TEST_F(ParameterDialogsTest, ClassSplitsOfferTheLettersChosenInMulticlass) {
    ParameterStore& p = ctx_.params;
    // Only classes 2 and 3 hold letters, A and B. C is chosen on the Multiclass screen and is not
    // stored.
    for (int k = 2; k <= 10; ++k) p.ClassList[k] = '-';
    p.ClassList[2] = 'A';
    p.ClassList[3] = 'B';
    DialogModel& multiclass = Open(d::Multiclass());
    multiclass.SetItem(ctx_, Row("VClassLB4"), 3);  // C, on screen only
    multiclass.PressButton(ctx_, Row("Button1"));
    const auto request = multiclass.TakeDialogRequest();
    ASSERT_TRUE(request.has_value());
    EXPECT_EQ(request->form, "ClassSplitsDialog");

    p.FromClassList[1] = 'C';
    p.ToClassList[1] = 'Z';  // not offered
    DialogModel splits(d::ClassSplits());
    // The request's settings carry the letters on screen, C included. Passing them to the splits
    // model before Show makes it offer four items, ending in A, B and C. The stored From letter
    // 'C' selects item 3, and the To letter 'Z', which is not offered, shows as item 0.
    for (const auto& [name, value] : request->settings) splits.SetSetting(name, value);
    splits.Show(ctx_);
    const std::vector<OptionItem> items = splits.ItemsOf(splits.RowOf("VClassLB1"));
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[1].label, "A");
    EXPECT_EQ(items[3].label, "C");
    EXPECT_EQ(splits.field(splits.RowOf("VClassLB1")).item, 3);
    EXPECT_EQ(splits.field(splits.RowOf("ComboBox1")).item, 0);

    // The classes are stored even when the values are refused.
    splits.field(splits.RowOf("FractionToEB1")).text = "1.01";
    // The refused OK still writes the class letters, and it writes the unoffered 'Z' as '-'. No
    // fraction is written.
    EXPECT_FALSE(splits.Ok(ctx_));
    EXPECT_EQ(p.FromClassList[1], 'C');
    EXPECT_EQ(p.ToClassList[1], '-');
    EXPECT_EQ(p.ClassSplitToFraction[1], 0.0);
}

// Class 2's multiplier of 1.5 turns on its bias, while class 1's bias, whose multiplier is not set
// here, starts off. Typing 0 changes nothing until LeaveField is called, which then turns off both
// the bias and the fraction-from edit. Leaving after typing 2 turns them back on.
TEST_F(ParameterDialogsTest, ClassSplitsMultiplierZeroDisablesBiasAndFractionFrom) {
    ctx_.params.ClassSplitMultiplier[2] = 1.5;
    DialogModel& m = Open(d::ClassSplits());
    EXPECT_TRUE(Field("BiasEB2").enabled);
    EXPECT_FALSE(Field("BiasEB1").enabled);
    Type("MultiplierEB2", "0");
    EXPECT_TRUE(Field("BiasEB2").enabled);  // until the field is left
    m.LeaveField(ctx_, Row("MultiplierEB2"));
    EXPECT_FALSE(Field("BiasEB2").enabled);
    EXPECT_FALSE(Field("FractionFromEB2").enabled);
    Type("MultiplierEB2", "2");
    m.LeaveField(ctx_, Row("MultiplierEB2"));
    EXPECT_TRUE(Field("FractionFromEB2").enabled);
}

// Each button is enabled when the dialog opens, no request is pending before it is pressed, and
// the press queues a request naming that button's rate editor form.
TEST_F(ParameterDialogsTest, EachInspectButtonAsksForItsRateEditor) {
    struct Case {
        const DialogTable& (*table)();
        const char* button;
        const char* editor;
    };
    const Case cases[] = {{&d::ProductionsGeneral, "Button1", "PRatesDB"},
                          {&d::TimeOfDay, "Button2", "HRatesDB"},
                          {&d::VehicleOccupancy, "Button2", "HAdjustDB"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.editor);
        Open(c.table());
        EXPECT_TRUE(Field(c.button).enabled);
        EXPECT_FALSE(model_->TakeDialogRequest().has_value());
        model_->PressButton(ctx_, Row(c.button));
        const auto request = model_->TakeDialogRequest();
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(request->form, c.editor);
    }
}

// Cancel throws away the check made on screen, and reopening shows the stored 'N' again. Only OK
// writes 'Y'.
TEST_F(ParameterDialogsTest, TimeOfDayStoresFlipOnOkOnly) {
    ctx_.params.Flip = 'N';
    Open(d::TimeOfDay());
    EXPECT_FALSE(Field("FlipCB").checked);
    model_->SetChecked(ctx_, Row("FlipCB"), true);
    model_->Cancel();
    EXPECT_EQ(ctx_.params.Flip, 'N');

    Open(d::TimeOfDay());
    EXPECT_FALSE(Field("FlipCB").checked);
    model_->SetChecked(ctx_, Row("FlipCB"), true);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ctx_.params.Flip, 'Y');
}

// Trip type 'P' shows the person-trip layout, with each edit labelled by its purpose name.
// Choosing item 1 of RadioGroup1 disables every occupancy edit and the hour adjustment box. Yet OK
// still checks the disabled -1 and refuses it, leaving the file text as it was.
TEST_F(ParameterDialogsTest, VehicleTripTypeDisablesOccupanciesThatAreStillCheckedAndStored) {
    ctx_.params.TripType = 'P';
    ctx_.params.DoHourAdjust = 'N';
    Open(d::VehicleOccupancy());
    EXPECT_EQ(Field("HBWOccup").label, ctx_.params.PurpName[1] + ":");
    EXPECT_EQ(Field("HB7Occupancy").label, ctx_.params.PurpName[8] + ":");
    EXPECT_TRUE(Field("HourAdjustCB").enabled);
    model_->SetChecked(ctx_, Row("HourAdjustCB"), true);
    Type("HB5Occupancy", "-1");
    model_->SetItem(ctx_, Row("RadioGroup1"), 1);
    for (const char* edit : {"HBWOccup", "HBNWOccup", "HNQOccup", "NHBOccup", "HB4Occupancy", "HB5Occupancy",
                             "HB6Occupancy", "HB7Occupancy", "HourAdjustCB"}) {
        EXPECT_FALSE(Field(edit).enabled) << edit;
    }
    EXPECT_TRUE(Field("Full24CB").enabled);
    EXPECT_TRUE(Field("ExpressionsCB").enabled);

    const std::string before = FormatParameterFile(ctx_.params);
    EXPECT_FALSE(Ok());
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].caption, "Occupancy");
    EXPECT_EQ(FormatParameterFile(ctx_.params), before);

    // Once 1.4 replaces -1, OK stores trip type 'V', the occupancy, and the hour adjustment that
    // was checked before it was disabled.
    Type("HB5Occupancy", "1.4");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ctx_.params.TripType, 'V');
    EXPECT_EQ(ctx_.params.Occupancy[1][6], 1.4);  // HB5 is the sixth purpose
    EXPECT_EQ(ctx_.params.DoHourAdjust, 'Y');  // checked before it was disabled
}

// Occupancy is indexed [set][purpose]. Values typed into set 1 and set 2 are kept across the set
// change, and OK writes every set. Set 10's stored 1.9, never shown, survives.
TEST_F(ParameterDialogsTest, OccupancySetsKeepTheirTypedValuesAndOkStoresEverySet) {
    ctx_.params.Occupancy[10][8] = 1.9;
    Open(d::VehicleOccupancy());
    Type("HBWOccup", "1.25");
    model_->ChangeSet(ctx_, 2);
    ASSERT_EQ(model_->CurrentSet(), 2);
    Type("HBWOccup", "1.75");
    model_->ChangeSet(ctx_, 1);
    EXPECT_EQ(Field("HBWOccup").text, "1.25");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ctx_.params.Occupancy[1][1], 1.25);
    EXPECT_EQ(ctx_.params.Occupancy[2][1], 1.75);
    EXPECT_EQ(ctx_.params.Occupancy[10][8], 1.9);

    // A refused set change keeps the set on show; Cancel stores nothing typed.
    const double nhb = ctx_.params.Occupancy[1][4];
    // Switching sets checks the set on show: -2 refuses the move to set 3 with the "Occupancy"
    // box. Cancel then leaves the stored value unchanged.
    Open(d::VehicleOccupancy());
    Type("NHBOccup", "-2");
    model_->ChangeSet(ctx_, 3);
    EXPECT_EQ(model_->CurrentSet(), 1);
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].caption, "Occupancy");
    model_->Cancel();
    EXPECT_EQ(ctx_.params.Occupancy[1][4], nhb);
}

// The menu command's settings pick one of the eleven tables of expressions.
void OpenExpressions(DialogModel& m, int isProduction, int isOccupancy, int isAMode, int whichMode) {
    // These four settings must be in place before Show, which reads them to choose the table.
    m.SetSetting("IsProduction", isProduction);
    m.SetSetting("IsOccupancy", isOccupancy);
    m.SetSetting("IsAMode", isAMode);
    m.SetSetting("WhichMode", whichMode);
}

TEST_F(ParameterDialogsTest, EachExpressionOpenerShowsItsOwnTable) {
    ctx_.params.ModeNames[5] = "Fifth Mode";
    ctx_.params.ProdString[1][2] = "P2";
    ctx_.params.AttrString[1][2] = "A2";
    ctx_.params.OccupString[1][2] = "O2";
    ctx_.params.HTimesString[1][2] = "H2";
    ctx_.params.TTimesString[1][2] = "T2";
    for (int m = 3; m <= 8; ++m) ctx_.params.ThirdModeString[1][2][m] = "M" + std::to_string(m);
    struct Opener {
        int isProduction, isOccupancy, isAMode, whichMode;
        const char* shownEdit;  // the purpose-2 edit on show
        const char* text;
        const char* caption;
        bool note;
    };
    // WhichMode 0 and 1 pick the highway and transit times tables. From WhichMode 2 to 7 the table
    // edits ThirdModeString[..][m] with m = WhichMode + 1, takes its caption from ModeNames[m]
    // (WhichMode 4 gives "Fifth Mode"), and shows the Label10 note.
    const Opener openers[] = {
        {1, 0, 0, 0, "Edit2_1", "P2", "Trip Production Expressions", false},
        {0, 0, 0, 0, "Edit2_2", "A2", "Trip Attraction Expressions", false},
        {0, 1, 0, 0, "Edit2_3", "O2", "Vehicle Occupancy Expressions", false},
        // A left-over production flag loses to the occupancy one.
        {1, 1, 0, 0, "Edit2_3", "O2", "Vehicle Occupancy Expressions", false},
        {0, 0, 1, 0, "Edit2_4", "H2", "Add Highway Times Expressions", false},
        {0, 0, 1, 1, "Edit2_5", "T2", "Add Transit Times Expressions", false},
        {0, 0, 1, 2, "Edit2_6", "M3", nullptr, true},
        {0, 0, 1, 3, "Edit2_7", "M4", nullptr, true},
        {0, 0, 1, 4, "Edit2_8", "M5", "Fifth Mode Times Expressions", true},
        {0, 0, 1, 5, "Edit2_9", "M6", nullptr, true},
        {0, 0, 1, 6, "Edit2_10", "M7", nullptr, true},
        {0, 0, 1, 7, "Edit2_11", "M8", nullptr, true},
    };
    // A single model is reused for every opener. All four settings are set anew each time, so none
    // carries over from the previous opener.
    model_ = std::make_unique<DialogModel>(d::Expressions());
    for (const Opener& o : openers) {
        SCOPED_TRACE(o.shownEdit);
        OpenExpressions(*model_, o.isProduction, o.isOccupancy, o.isAMode, o.whichMode);
        model_->Show(ctx_);
        EXPECT_EQ(Field(o.shownEdit).text, o.text);
        EXPECT_TRUE(Field(o.shownEdit).visible);
        EXPECT_EQ(Field(o.shownEdit).label, ctx_.params.PurpName[2]);
        // Exactly eight text rows are visible, one per purpose, so each opener hides every other
        // table's edits.
        int shown = 0;
        for (int r = 0; r < model_->RowCount(); ++r)
            if (model_->row(r).kind == RowKind::Text && model_->field(r).visible) ++shown;
        EXPECT_EQ(shown, 8);
        if (o.caption != nullptr) {
            EXPECT_EQ(model_->caption, o.caption);
        }
        EXPECT_EQ(Field("Label10").visible, o.note);
    }
    // A mode name's caption is cut to 30 characters.
    ctx_.params.ModeNames[4] = "Neighbourhood";
    OpenExpressions(*model_, 0, 0, 1, 3);
    model_->Show(ctx_);
    // "Neighbourhood Times Expressions" is 31 characters, so the 30-character cut drops its final
    // "s".
    EXPECT_EQ(model_->caption, "Neighbourhood Times Expression");
}

// Cancel discards what was typed in both set 1 and set 4. A new Show starts again at set 1.
TEST_F(ParameterDialogsTest, ExpressionsOfTwoSetsAreStoredOnOkAndNeitherOnCancel) {
    ctx_.params.ProdString[4][8] = "old";
    model_ = std::make_unique<DialogModel>(d::Expressions());
    OpenExpressions(*model_, 1, 0, 0, 0);
    model_->Show(ctx_);
    Type("Edit1_1", "POP*1.2");
    model_->ChangeSet(ctx_, 4);
    Type("Edit8_1", "");
    model_->Cancel();
    EXPECT_EQ(ctx_.params.ProdString[4][8], "old");

    model_->Show(ctx_);
    EXPECT_EQ(model_->CurrentSet(), 1);
    // Here OK writes both sets, including the emptied set 4 entry. It touches only the production
    // array; the attraction array stays as it was.
    Type("Edit1_1", "POP*1.2");
    model_->ChangeSet(ctx_, 4);
    Type("Edit8_1", "");  // an empty text is stored as empty
    const std::string attraction = ctx_.params.AttrString[4][8];
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ctx_.params.ProdString[1][1], "POP*1.2");
    EXPECT_EQ(ctx_.params.ProdString[4][8], "");
    EXPECT_EQ(ctx_.params.AttrString[4][8], attraction);
    EXPECT_TRUE(host_.messageBoxes.empty());
}

// With method 'Y' the constant rate is on and the inflation index off, and HB4Split is labelled by
// PurpName[5]. After method item 1 the splits are disabled, yet the typed 150 is still checked and
// refused, so DefaultProd stays 'Y'.
TEST_F(ParameterDialogsTest, TraditionalMethodDisablesTheConstantRateWhoseSplitsAreStillChecked) {
    ctx_.params.DefaultProd = 'Y';
    ctx_.params.PurpName[5] = "Shop";
    Open(d::ProductionsGeneral());
    EXPECT_EQ(Field("HB4Split").label, "Shop:");
    EXPECT_TRUE(Field("TotalEdit").enabled);
    EXPECT_FALSE(Field("InflationEdit").enabled);
    Type("HBWSplit", "150");
    model_->SetItem(ctx_, Row("ProdMethodRG"), 1);
    for (const char* edit : {"TotalEdit", "HBWSplit", "HB7Split"}) EXPECT_FALSE(Field(edit).enabled) << edit;
    EXPECT_TRUE(Field("InflationEdit").enabled);
    EXPECT_FALSE(Ok());
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].caption, "Production");
    EXPECT_EQ(ctx_.params.DefaultProd, 'Y');

    // With the split at 40, method item 2 stores 'C' and split 40 for the first purpose.
    Type("HBWSplit", "40");
    model_->SetItem(ctx_, Row("ProdMethodRG"), 2);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(ctx_.params.DefaultProd, 'C');
    EXPECT_EQ(ctx_.params.PercentProduction[1], 40.0);
}

// The opener's IsAttraction picks caption and array; the other array is neither
// checked nor stored.
TEST_F(ParameterDialogsTest, RatesDialogEditsTheArrayItsOpenerAsksFor) {
    ParameterStore& p = ctx_.params;
    p.Coefficient[1][1][1] = 0.75;
    p.Coefficient[3][2][2] = -1;  // a hand-edited value of the array not on show
    p.PurpName[2] = "Shop";
    // The model is rebuilt for each opening, so the IsAttraction setting of the first opening
    // cannot reach the second.
    auto open = [&](int isAttraction) {
        model_ = std::make_unique<DialogModel>(d::GenerationRates());
        model_->SetSetting("IsAttraction", isAttraction);
        model_->Show(ctx_);
    };
    // The production opener shows the "_P" edits and hides the attraction ones. Page captions come
    // from the purpose names. Values typed into sets 1 and 3 land in PCoefficient[set][1][1].
    open(0);
    EXPECT_EQ(model_->caption, "Add Trip Production Rates");
    EXPECT_EQ(model_->pageCaptions[1], "Shop");
    EXPECT_FALSE(Field("RetailHBW").visible);
    Type("RetailHBW_P", "2.5");
    model_->ChangeSet(ctx_, 3);
    ASSERT_EQ(model_->CurrentSet(), 3);
    Type("RetailHBW_P", "3.5");
    model_->ChangeSet(ctx_, 1);
    EXPECT_EQ(Field("RetailHBW_P").text, "2.5");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.PCoefficient[1][1][1], 2.5);
    EXPECT_EQ(p.PCoefficient[3][1][1], 3.5);
    EXPECT_EQ(p.Coefficient[1][1][1], 0.75);
    EXPECT_EQ(p.Coefficient[3][2][2], -1);

    // The attraction opener shows Coefficient's values, the hand-edited -1 in set 3 included. OK
    // refuses that value with the "Attraction" box.
    open(1);
    EXPECT_EQ(model_->caption, "Trip Attraction Rates");
    EXPECT_EQ(Field("RetailHBW").text, "0.75");
    EXPECT_TRUE(Field("RetailHBW").visible);
    EXPECT_FALSE(Field("RetailHBW_P").visible);
    model_->ChangeSet(ctx_, 3);  // set 3 holds the negative rate
    EXPECT_EQ(model_->CurrentSet(), 3);
    EXPECT_FALSE(Ok());
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].caption, "Attraction");
}

// Labels take the purpose names, PurpName[4] for the NHB checkbox. A code no item matches, such as
// 'X', shows as item -1 and is kept on OK. 'A' shows as item 1. Item 2 stores 'N', and checking
// HB5 sets EqualizeArray[6].
TEST_F(ParameterDialogsTest, BalancingNamesTheFourthPurposeAndLeavesUnknownCodes) {
    ParameterStore& p = ctx_.params;
    p.PurpName[4] = "Shop";
    p.PurpName[1] = "Work";
    p.BalanceCode[2] = 'X';
    p.BalanceCode[3] = 'A';
    Open(d::Balancing());
    EXPECT_EQ(Field("NHBProductionsCB").label, "Make Shop Productions Equal Attractions");
    EXPECT_EQ(Field("HB7ProductionsCB").label, "Make NB7 Productions Equal Attractions");
    EXPECT_EQ(Field("HBWBalance").label, "Work:");
    EXPECT_EQ(Field("HBNWBalance").item, -1);
    EXPECT_EQ(Field("HBQBalance").item, 1);
    model_->SetItem(ctx_, Row("HBWBalance"), 2);
    model_->SetChecked(ctx_, Row("HB5ProductionsCB"), true);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.BalanceCode[1], 'N');
    EXPECT_EQ(p.BalanceCode[2], 'X');
    EXPECT_EQ(p.EqualizeArray[6], 'Y');
}

// Model 'E' enables the exponential and disables the power coefficients. Friction item 2, "Table",
// disables both, but OK still checks the disabled -0.5 and refuses it.
TEST_F(ParameterDialogsTest, GravityTableFunctionDisablesCoefficientsThatAreStillChecked) {
    ParameterStore& p = ctx_.params;
    p.PurpName[1] = "Work";
    p.Model = 'E';
    p.Composite = 'Y';
    p.AreaSplitComposite = 'Y';
    Open(d::GravityModel());
    EXPECT_EQ(Field("DoHBWCB").label, "Do Work:");
    EXPECT_TRUE(Field("ExpHBW").enabled);
    EXPECT_FALSE(Field("PowerHBW").enabled);
    model_->SetItem(ctx_, Row("FrictionList"), 2);  // "Table"
    EXPECT_FALSE(Field("ExpHB7").enabled);
    EXPECT_FALSE(Field("PowerHB7").enabled);
    Type("ExpHBNW", "-0.5");
    EXPECT_FALSE(Ok());
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].caption, "Distribution");

    // After the fix, OK stores 'F' for the table function and Beta[set][purpose]. Unchecking
    // Composite disables the area split box, which is still checked and stored as 'Y'.
    Type("ExpHBNW", "0.2");
    model_->SetChecked(ctx_, Row("CompositeCB"), false);
    EXPECT_FALSE(Field("CompositeSplitsCB").enabled);
    EXPECT_TRUE(Field("CompositeSplitsCB").checked);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.Model, 'F');
    EXPECT_EQ(p.Beta[1][2], 0.2);
    EXPECT_EQ(p.Composite, 'N');
    EXPECT_EQ(p.AreaSplitComposite, 'Y');
}

// Beta and Alpha are indexed [set][purpose], and NHB is the fourth purpose. Values typed in sets 1
// and 3 are kept across set changes and stored together on OK. A power of -11, below the -10
// limit, refuses the set change.
TEST_F(ParameterDialogsTest, GravitySetsKeepTheirTypedValuesAndOkStoresEverySet) {
    ParameterStore& p = ctx_.params;
    Open(d::GravityModel());
    Type("ExpHBW", "0.11");
    model_->ChangeSet(ctx_, 3);
    ASSERT_EQ(model_->CurrentSet(), 3);
    Type("PowerNHB", "1.5");
    model_->ChangeSet(ctx_, 1);
    EXPECT_EQ(Field("ExpHBW").text, "0.11");
    Type("ExpHBW", "0.12");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.Beta[1][1], 0.12);
    EXPECT_EQ(p.Alpha[3][4], 1.5);

    // A refused set change stays on the set on show.
    Open(d::GravityModel());
    Type("PowerHBW", "-11");
    model_->ChangeSet(ctx_, 2);
    EXPECT_EQ(model_->CurrentSet(), 1);
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].caption, "Distribution");
}

// Purpose 1 nests Auto and Transit, purpose 2 also the fourth mode; no purpose the fifth.
void NestSomeModes(ParameterStore& p) {
    // Every level-1 slot is set to 'N' first, so only the four assignments below count as nested
    // modes.
    for (auto& purpose : p.NestLevel1)
        for (auto& nest : purpose) nest.fill('N');
    p.NestLevel1[1][1][1] = 'A';
    p.NestLevel1[1][2][1] = 'T';
    p.NestLevel1[2][1][1] = 'A';
    p.NestLevel1[2][3][4] = '4';
}

// Values of modes a purpose does not nest are hidden but still loaded, as trealedit4's 0.5 shows.
TEST_F(ParameterDialogsTest, ModeCoefficientsShowNestedModesAndMarkUnreadableValuesWithoutABox) {
    ParameterStore& p = ctx_.params;
    NestSomeModes(p);
    // Held as "Param.txt" holds them and the mode split reads them: [set][purpose][mode].
    p.ModeMultipliers[1][1][4] = 0.5;  // a mode purpose 1 does not nest
    p.ModeMultipliers[1][2][4] = 0.07;  // the fourth mode of purpose 2
    p.ModeConstants[1][2][1] = 1.25;    // Auto's constant of purpose 2
    model_ = std::make_unique<DialogModel>(d::ModeCoefficients());
    model_->Show(ctx_);
    EXPECT_TRUE(Field("trealedit1").visible);   // Auto, purpose 1
    EXPECT_TRUE(Field("trealedit10").visible);  // Transit's constant, purpose 1
    EXPECT_FALSE(Field("trealedit4").visible);  // the fourth mode, purpose 1
    EXPECT_TRUE(Field("trealedit23").visible);  // the fourth mode's multiplier, purpose 2 (16 + 2 * 4 - 1)
    EXPECT_TRUE(Field("trealedit33").visible);  // Auto on page 3 shows
    // Each page shows its own purpose's values.
    EXPECT_EQ(std::stod(Field("trealedit23").text), 0.07);
    EXPECT_EQ(std::stod(Field("trealedit18").text), 1.25);  // page 2, Auto's constant (16 + 2)
    EXPECT_EQ(std::stod(Field("trealedit4").text), 0.5);

    // An unreadable value on a page not on show refuses both the set change and OK. It only marks
    // the field and shows no message box.
    Type("trealedit34", "abc");  // Auto's constant on page 3, not on show
    model_->ChangeSet(ctx_, 2);
    EXPECT_EQ(model_->CurrentSet(), 1);
    EXPECT_TRUE(Field("trealedit34").marked);
    EXPECT_FALSE(Ok());
    EXPECT_TRUE(host_.messageBoxes.empty());

    // Negative values pass. OK stores the page 3 constant under purpose 3 and the purpose 1
    // multiplier, leaves the hidden and un-nested values as they were, and leaves purpose 1's
    // third mode at 0.
    Type("trealedit34", "-1.5");  // negative values pass
    Type("trealedit1", "0.03");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.ModeConstants[1][3][1], -1.5);
    EXPECT_EQ(p.ModeConstants[1][1][3], 0.0);  // purpose 1's third mode untouched
    EXPECT_EQ(p.ModeMultipliers[1][1][1], 0.03);
    EXPECT_EQ(p.ModeMultipliers[1][1][4], 0.5);  // hidden, kept
    EXPECT_EQ(p.ModeMultipliers[1][2][4], 0.07);
}

// Mode names are cut to 12 characters in the labels: "A very long mode name" becomes "A very long
// ", hence the double space. The fifth-mode controls are hidden because no purpose nests that
// mode. Occupancy sets are held to 0 to 10 on show and on entry: 12 and 11 become 10, and -1
// becomes 0.
TEST_F(ParameterDialogsTest, ModeSplitOptionsHideUnnestedModesAndKeepOccupancySetsInRange) {
    ParameterStore& p = ctx_.params;
    NestSomeModes(p);
    p.ModeNames[4] = "Third Mode";
    p.ModeNames[5] = "A very long mode name";
    p.ModeOccupancy[5] = 12;  // beyond the ten occupancy sets
    p.DoFifthMode = 'Y';
    Open(d::ModeSplitOptions());
    EXPECT_EQ(Field("FourthModeCB").label, "Add Third Mode times expressions");
    EXPECT_TRUE(Field("FourthModeCB").visible);
    EXPECT_TRUE(Field("OccSE4").visible);
    EXPECT_FALSE(Field("OccSe5").visible);
    EXPECT_FALSE(Field("FifthModeCB").visible);
    EXPECT_EQ(Field("FifthModeCB").label, "Add A very long  times expressions");
    EXPECT_EQ(Field("OccSe5").number, 10);
    model_->SetNumber(ctx_, Row("OccSE4"), 11);
    EXPECT_EQ(Field("OccSE4").number, 10);
    model_->SetNumber(ctx_, Row("OccSE6"), -1);
    EXPECT_EQ(Field("OccSE6").number, 0);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.ModeOccupancy[4], 10);
    EXPECT_EQ(p.ModeOccupancy[5], 10);
    EXPECT_EQ(p.ModeOccupancy[6], 0);
    EXPECT_EQ(p.DoFifthMode, 'Y');  // hidden, stored as shown
}

// A set change checks only the values that belong to a set. The -1 wait weight lets the move to
// set 2 through, while a value of time of 0 in set 2 blocks the move back. ValTime is indexed
// [set][purpose], and NHB is purpose 4.
TEST_F(ParameterDialogsTest, TransitDisutilitySetSwitchChecksThePagesOnly) {
    ParameterStore& p = ctx_.params;
    Open(d::TransitDisutility());
    Type("WaitWBox", "-1");
    Type("TimeValueNHB", "12");
    model_->ChangeSet(ctx_, 2);
    ASSERT_EQ(model_->CurrentSet(), 2);
    EXPECT_TRUE(host_.messageBoxes.empty());
    Type("TimeValueNHB", "0");
    model_->ChangeSet(ctx_, 1);
    EXPECT_EQ(model_->CurrentSet(), 2);
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].caption, "Transit Disutility");
    Type("TimeValueNHB", "9");
    Type("WaitWBox", "1.5");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.ValTime[1][4], 12.0);
    EXPECT_EQ(p.ValTime[2][4], 9.0);
    EXPECT_EQ(p.WaitW, 1.5);
}

}  // namespace
}  // namespace kez
