// The headless dialog engine on the fixture table: show fills every kind of
// control from the store, OK stores all or nothing, Cancel nothing, the two
// kinds of rule, and the two variants of the parameter-set switch.
#include <gtest/gtest.h>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "run/project/parameter_file.h"
#include "support/fixture_dialog.h"
#include "ui/dialog_model.h"

namespace kez {
namespace {

class DialogModelTest : public ::testing::Test {
protected:
    // Each set s gets occupancies s and 10*s, so the texts show which set is on screen; for
    // example, 1 is shown as "1.".
    void SetUp() override {
        SetParameterDefaults(ctx_.params);
        ParameterStore& p = ctx_.params;
        p.StepSize = 0.5;
        for (int s = 1; s <= 10; ++s) {
            p.Occupancy[s][1] = s;
            p.Occupancy[s][2] = 10 * s;
        }
        p.DoDynamics = 'Y';
        p.NumberOfIntervals = 24;
        p.ReportIntervalBegin = 3;
        p.IntervalAddVTrips = 'T';
        p.TripType = 'V';
        p.ModeNames[3] = "Bike";
    }

    // Field returns a reference into the model's state, so tests read what the last call left.
    int Row(const char* name) const { return model_.RowOf(name); }
    FieldState& Field(const char* name) { return model_.field(Row(name)); }

    // host_ is declared before ctx_, which takes it, so it is constructed first.
    RecordingHost host_;
    Context ctx_{host_};
    DialogModel model_{fixture::FixtureDialog()};
};

// On show, 'T' selects item 1 of AddVTripsRG and 'V' item 1 of TripTypeList, and the set switch
// starts at set 1.
TEST_F(DialogModelTest, ShowFillsEveryKindOfControl) {
    model_.Show(ctx_);
    EXPECT_EQ(Field("StepEdit").text, "0.5");
    EXPECT_EQ(Field("Occup1").text, "1.");  // set 1 on show
    EXPECT_EQ(Field("Occup2").text, "10.");
    EXPECT_TRUE(Field("DynamicsCB").checked);
    EXPECT_EQ(Field("IntervalsEB").number, 24);
    EXPECT_EQ(Field("BeginEB").number, 3);
    EXPECT_EQ(Field("AddVTripsRG").item, 1);
    EXPECT_EQ(Field("TripTypeList").item, 1);
    EXPECT_EQ(Field("ModeNameEdit").text, "Bike");
    EXPECT_EQ(Field("NoteLabel").label, "Note: a fixed text.");
    EXPECT_EQ(model_.CurrentSet(), 1);
    EXPECT_EQ(model_.caption, "Fixture Dialog");
}

// Unchecking then re-checking leaves 'Y'. BeginEB 12 equals the 12 intervals, which the
// cross-field rule accepts. Radio item 2 stores 'M' and list item 0 stores 'P'.
TEST_F(DialogModelTest, OkStoresEveryValue) {
    model_.Show(ctx_);
    model_.EditText(ctx_, Row("StepEdit"), "0.75");
    model_.EditText(ctx_, Row("Occup1"), "2.5");
    model_.SetChecked(ctx_, Row("DynamicsCB"), false);
    model_.SetChecked(ctx_, Row("DynamicsCB"), true);
    model_.SetNumber(ctx_, Row("IntervalsEB"), 12);
    model_.SetNumber(ctx_, Row("BeginEB"), 12);
    model_.SetItem(ctx_, Row("AddVTripsRG"), 2);
    model_.SetItem(ctx_, Row("TripTypeList"), 0);
    model_.EditText(ctx_, Row("ModeNameEdit"), "Tram");
    ASSERT_TRUE(model_.Ok(ctx_));
    const ParameterStore& p = ctx_.params;
    EXPECT_EQ(p.StepSize, 0.75);
    EXPECT_EQ(p.Occupancy[1][1], 2.5);
    EXPECT_EQ(p.Occupancy[2][1], 2);  // the other sets as they were
    EXPECT_EQ(p.DoDynamics, 'Y');
    EXPECT_EQ(p.NumberOfIntervals, 12);
    EXPECT_EQ(p.ReportIntervalBegin, 12);
    EXPECT_EQ(p.IntervalAddVTrips, 'M');
    EXPECT_EQ(p.TripType, 'P');
    EXPECT_EQ(p.ModeNames[3], "Tram");
    EXPECT_TRUE(host_.messageBoxes.empty());
}

// Each case has one bad field among good ones. The formatted parameter file is a snapshot of the
// whole store, so any partial write would show.
TEST_F(DialogModelTest, ARefusedOkLeavesTheStoreAsItWas) {
    struct Case {
        const char* what;
        const char* control;
        const char* text;  // for real edits
        int begin;         // BeginEB
    };
    const Case cases[] = {
        {"unreadable real", "StepEdit", "abc", 3},
        {"negative refused", "Occup2", "-1", 3},
        {"above its bound", "StepEdit", "1.0001", 3},
        {"cross-field rule", "StepEdit", "1", 25},  // reports begin after the last interval
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string before = FormatParameterFile(ctx_.params);
        host_.messageBoxes.clear();
        // Show reloads every field from the store, discarding the previous case's entries.
        model_.Show(ctx_);
        model_.EditText(ctx_, Row("ModeNameEdit"), "Tram");  // a good field among the bad
        model_.EditText(ctx_, Row(c.control), c.text);
        model_.SetNumber(ctx_, Row("BeginEB"), c.begin);
        EXPECT_FALSE(model_.Ok(ctx_));
        EXPECT_EQ(FormatParameterFile(ctx_.params), before);
        ASSERT_EQ(host_.messageBoxes.size(), 1u);
        EXPECT_EQ(host_.messageBoxes[0].caption, "Dynamics");
        EXPECT_EQ(host_.messageBoxes[0].text, "Illegal values.");
        // The dialog keeps the entries as typed.
        EXPECT_EQ(Field(c.control).text, c.text);
        EXPECT_EQ(Field("ModeNameEdit").text, "Tram");
    }
}

// Cancel leaves the store as it was, and the next Show replaces the edits with stored values.
TEST_F(DialogModelTest, CancelThenShowRestoresTheStoredValues) {
    model_.Show(ctx_);
    model_.EditText(ctx_, Row("StepEdit"), "0.9");
    model_.SetChecked(ctx_, Row("DynamicsCB"), false);
    model_.Cancel();
    EXPECT_EQ(ctx_.params.StepSize, 0.5);
    model_.Show(ctx_);
    EXPECT_EQ(Field("StepEdit").text, "0.5");
    EXPECT_TRUE(Field("DynamicsCB").checked);
}

// A character that matches no item leaves the item the group already had, here 2, and OK then
// writes 'M' over the 'x'.
TEST_F(DialogModelTest, AnUnknownCharacterKeepsTheItemOnShow) {
    model_.Show(ctx_);
    model_.SetItem(ctx_, Row("AddVTripsRG"), 2);
    ctx_.params.IntervalAddVTrips = 'x';
    model_.Show(ctx_);
    EXPECT_EQ(Field("AddVTripsRG").item, 2);  // resident state: the index it had
    ASSERT_TRUE(model_.Ok(ctx_));
    EXPECT_EQ(ctx_.params.IntervalAddVTrips, 'M');

    // A group that never had an item stores nothing.
    DialogModel fresh(fixture::FixtureDialog());
    // A fresh model has no item yet, so Show of '?' leaves -1 and OK stores nothing for that
    // group.
    ctx_.params.TripType = '?';
    fresh.Show(ctx_);
    EXPECT_EQ(fresh.field(fresh.RowOf("TripTypeList")).item, -1);
    ASSERT_TRUE(fresh.Ok(ctx_));
    EXPECT_EQ(ctx_.params.TripType, '?');
}

// Stored 0 shows as the minimum 1 and is stored back as 1 by OK; an entry of 300 is cut to 255.
TEST_F(DialogModelTest, SpinsClampOnShowAndOnEntry) {
    ctx_.params.NumberOfIntervals = 0;
    ctx_.params.ReportIntervalBegin = 0;
    model_.Show(ctx_);
    EXPECT_EQ(Field("IntervalsEB").number, 1);
    model_.SetNumber(ctx_, Row("IntervalsEB"), 300);
    EXPECT_EQ(Field("IntervalsEB").number, 255);
    ASSERT_TRUE(model_.Ok(ctx_));
    EXPECT_EQ(ctx_.params.NumberOfIntervals, 255);
    EXPECT_EQ(ctx_.params.ReportIntervalBegin, 1);
}

// The check box turns off both interval spins but not StepEdit. Show evaluates the rule again from
// the store.
TEST_F(DialogModelTest, EnablingRuleFollowsTheCheckBox) {
    model_.Show(ctx_);
    EXPECT_TRUE(Field("IntervalsEB").enabled);
    model_.SetChecked(ctx_, Row("DynamicsCB"), false);
    EXPECT_FALSE(Field("IntervalsEB").enabled);
    EXPECT_FALSE(Field("BeginEB").enabled);
    EXPECT_TRUE(Field("StepEdit").enabled);
    ctx_.params.DoDynamics = 'Y';
    model_.Show(ctx_);
    EXPECT_TRUE(Field("BeginEB").enabled);
}

// An entry longer than the limit is refused whole and the previous text stays, while an
// 18-character stored text is shown uncut.
TEST_F(DialogModelTest, TextLimitBoundsTypingButShowsALongerStoredText) {
    ctx_.params.ModeNames[3] = "Light Rail Transit";  // 18 characters
    model_.Show(ctx_);
    EXPECT_EQ(Field("ModeNameEdit").text, "Light Rail Transit");
    model_.EditText(ctx_, Row("ModeNameEdit"), "Light Rail Transit!");
    EXPECT_EQ(Field("ModeNameEdit").text, "Light Rail Transit");
    model_.EditText(ctx_, Row("ModeNameEdit"), "Light Rail");
    EXPECT_EQ(Field("ModeNameEdit").text, "Light Rail");
}

TEST_F(DialogModelTest, ButtonHookActs) {
    model_.Show(ctx_);
    model_.PressButton(ctx_, Row("MoreButton"));
    EXPECT_EQ(Field("NoteLabel").label, "Pressed.");
}

// Switching sets keeps set 1's pending 1.5. A bad entry refuses the switch with one box and stays
// typed. Asking for the current set shows nothing, and 11 is out of range.
TEST_F(DialogModelTest, RefusalBoxVariantKeepsTheSetAndThePutBackShowsNoSecondBox) {
    model_.Show(ctx_);
    model_.EditText(ctx_, Row("Occup1"), "1.5");
    model_.ChangeSet(ctx_, 3);
    EXPECT_EQ(model_.CurrentSet(), 3);
    EXPECT_EQ(Field("Occup1").text, "3.");
    EXPECT_EQ(Field("Occup2").text, "30.");

    model_.EditText(ctx_, Row("Occup2"), "-4");
    model_.ChangeSet(ctx_, 7);
    EXPECT_EQ(model_.CurrentSet(), 3);
    EXPECT_EQ(Field("Occup2").text, "-4");
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].caption, "Dynamics");
    // The view puts its spin edit back to set 3: that change shows nothing more.
    model_.ChangeSet(ctx_, 3);
    EXPECT_EQ(host_.messageBoxes.size(), 1u);
    // Out of range while typing: ignored.
    model_.ChangeSet(ctx_, 11);
    EXPECT_EQ(model_.CurrentSet(), 3);

    model_.EditText(ctx_, Row("Occup2"), "33");
    // OK stores the pending edits of sets 1 and 3 together, and set 7, never changed, keeps 70.
    model_.ChangeSet(ctx_, 1);
    EXPECT_EQ(Field("Occup1").text, "1.5");  // set 1 kept its edit
    ASSERT_TRUE(model_.Ok(ctx_));
    EXPECT_EQ(ctx_.params.Occupancy[1][1], 1.5);
    EXPECT_EQ(ctx_.params.Occupancy[3][2], 33);
    EXPECT_EQ(ctx_.params.Occupancy[7][2], 70);
    EXPECT_EQ(host_.messageBoxes.size(), 1u);
}

// In this variant a refused switch marks the unreadable field instead of showing a box, and a
// later valid switch clears the mark.
TEST_F(DialogModelTest, MarkingVariantDrawsUnreadableFieldsRedWithoutABox) {
    DialogModel marking(fixture::FixtureDialog(SetVariant::Marking));
    marking.Show(ctx_);
    const int occup1 = marking.RowOf("Occup1");
    const int occup2 = marking.RowOf("Occup2");
    marking.EditText(ctx_, occup1, "x");
    marking.ChangeSet(ctx_, 2);
    EXPECT_EQ(marking.CurrentSet(), 1);
    EXPECT_TRUE(marking.field(occup1).marked);
    EXPECT_FALSE(marking.field(occup2).marked);
    EXPECT_TRUE(host_.messageBoxes.empty());

    marking.EditText(ctx_, occup1, "4");
    marking.ChangeSet(ctx_, 2);
    EXPECT_EQ(marking.CurrentSet(), 2);
    EXPECT_FALSE(marking.field(occup1).marked);
    EXPECT_EQ(marking.field(occup1).text, "2.");

    // OK checks the fields on show and, like the set change, refuses by marking them, without a box.
    marking.EditText(ctx_, occup2, "");
    // Set 1's pending 4 is not stored while set 2's field is refused; the second OK stores both
    // sets.
    EXPECT_FALSE(marking.Ok(ctx_));
    EXPECT_TRUE(marking.field(occup2).marked);
    EXPECT_TRUE(host_.messageBoxes.empty());
    EXPECT_EQ(ctx_.params.Occupancy[1][1], 1);
    marking.EditText(ctx_, occup2, "21");
    ASSERT_TRUE(marking.Ok(ctx_));
    EXPECT_EQ(ctx_.params.Occupancy[1][1], 4);
    EXPECT_EQ(ctx_.params.Occupancy[2][2], 21);
}

}  // namespace
}  // namespace kez
