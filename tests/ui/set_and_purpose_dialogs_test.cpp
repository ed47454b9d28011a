// The two dialogs that switch between more than parameter sets: Nest
// Coefficients (a set and a purpose on show, unreadable values marked red
// without a box, "apply to all purposes" within the set on show) and the
// cross-classification rates (a page per purpose with 20 edits each, labels
// from each purpose's attribute set, page captions that change once the fourth
// page has shown, refusals marked red with one box).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/context.h"
#include "platform/recording_host.h"
#include "run/project/parameter_file.h"
#include "support/sample_dialog_test.h"
#include "support/scratch_folder.h"
#include "ui/dialog_model.h"
#include "ui/dialogs/dialogs.h"
#include "ui/value_controls.h"

namespace kez {
namespace {

namespace d = dialogs;

// Adds nothing to the sample dialog fixture. Each test uses its ctx_ parameters, the host_ that
// records message boxes, model_, and the Open, Type, Field, Row and Ok helpers.
class SetAndPurposeDialogsTest : public fixture::SampleDialogTest {};

// Nest Coefficients

TEST_F(SetAndPurposeDialogsTest, NestCoefficientsKeepEachSetAndPurposeAndStoreThemAllOnOk) {
    ParameterStore& p = ctx_.params;
    p.NestBias[3][2][1] = 0.7;
    p.CombiConst[1][8][2] = -4;
    Open(d::NestCoefficients());
    // Combo items are zero-based while PurpName is one-based, so item 1 is purpose 2.
    // ChangePurpose and CurrentPurpose use the one-based number.
    ASSERT_EQ(model_->purposeItems.size(), 8u);
    EXPECT_EQ(model_->purposeItems[1], p.PurpName[2]);

    Type("Level1Bias1EB", "0.25");         // set 1, purpose 1
    model_->ChangePurpose(ctx_, 2);
    ASSERT_EQ(model_->CurrentPurpose(), 2);
    Type("Level1Const2EB", "-1.5");        // set 1, purpose 2; negative values pass
    // A set change keeps the purpose on show, so the same edit now reads set 3, purpose 2.
    model_->ChangeSet(ctx_, 3);
    ASSERT_EQ(model_->CurrentSet(), 3);
    EXPECT_EQ(Field("Level1Bias1EB").text, "0.7");  // set 3, purpose 2
    Type("Level1Bias1EB", "0.9");
    // Going back to set 1, purpose 1 brings back the typed 0.25, which only the model holds until
    // Ok.
    model_->ChangeSet(ctx_, 1);
    model_->ChangePurpose(ctx_, 1);
    EXPECT_EQ(Field("Level1Bias1EB").text, "0.25");
    model_->ChangePurpose(ctx_, 8);
    model_->ChangeSet(ctx_, 1);
    // Level2 edits show the Combi arrays. A whole number shows with a trailing point, as "-4.".
    EXPECT_EQ(Field("Level2Const2EB").text, "-4.");
    ASSERT_TRUE(Ok());
    EXPECT_TRUE(host_.messageBoxes.empty());
    EXPECT_EQ(p.NestBias[1][1][1], 0.25);
    EXPECT_EQ(p.NestConst[1][2][2], -1.5);
    EXPECT_EQ(p.NestBias[3][2][1], 0.9);
    EXPECT_EQ(p.CombiConst[1][8][2], -4);
}

TEST_F(SetAndPurposeDialogsTest, NestCoefficientsMarkAnUnreadableValueAndStayWithoutABox) {
    ParameterStore& p = ctx_.params;
    const double kept = p.NestConst[1][1][3];
    Open(d::NestCoefficients());
    Type("Level1Const3EB", "abc");
    // The unreadable text refuses the change, so purpose 1 stays on show. The set change below is
    // refused the same way.
    model_->ChangePurpose(ctx_, 2);
    EXPECT_EQ(model_->CurrentPurpose(), 1);
    model_->ChangeSet(ctx_, 2);
    EXPECT_EQ(model_->CurrentSet(), 1);
    EXPECT_TRUE(Field("Level1Const3EB").marked);
    EXPECT_FALSE(Field("Level1Bias3EB").marked);
    // Ok fails without a message box, and the store keeps its old value.
    EXPECT_FALSE(Ok());
    EXPECT_TRUE(host_.messageBoxes.empty());
    EXPECT_EQ(p.NestConst[1][1][3], kept);

    Type("Level1Const3EB", "2");
    // Once the text reads, the change goes through and the red mark is cleared.
    model_->ChangePurpose(ctx_, 2);
    EXPECT_EQ(model_->CurrentPurpose(), 2);
    EXPECT_FALSE(Field("Level1Const3EB").marked);
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.NestConst[1][1][3], 2);
}

TEST_F(SetAndPurposeDialogsTest, NestCoefficientsApplyToAllPurposesWithinTheSetOnShow) {
    ParameterStore& p = ctx_.params;
    p.NestBias[2][5][4] = 0.4;
    p.CombiBias[1][6][1] = 0.6;
    Open(d::NestCoefficients());
    model_->ChangeSet(ctx_, 3);
    model_->ChangePurpose(ctx_, 2);
    // These edits show set 3, purpose 2. Their values are what gets copied to all purposes of set
    // 3.
    Type("Level1Bias4EB", "0.33");
    Type("Level2Bias1EB", "abc");
    // Nothing is copied while a value is unreadable.
    EXPECT_FALSE(model_->ApplyToAllPurposes(ctx_));
    EXPECT_TRUE(Field("Level2Bias1EB").marked);
    Type("Level2Bias1EB", "0.8");
    // Button1 triggers the same copy that was refused above, now that every value reads.
    model_->PressButton(ctx_, Row("Button1"));
    ASSERT_TRUE(Ok());
    // Purpose 2 itself and all seven other purposes of set 3 carry the copied values after Ok.
    for (int purpose = 1; purpose <= 8; ++purpose) {
        SCOPED_TRACE(purpose);
        EXPECT_EQ(p.NestBias[3][static_cast<std::size_t>(purpose)][4], 0.33);
        EXPECT_EQ(p.CombiBias[3][static_cast<std::size_t>(purpose)][1], 0.8);
    }
    // Other sets keep their own values.
    EXPECT_EQ(p.NestBias[2][5][4], 0.4);
    EXPECT_EQ(p.CombiBias[1][6][1], 0.6);
}

TEST_F(SetAndPurposeDialogsTest, NestCoefficientsHideNestsNoPurposeUsesButStoreThem) {
    ParameterStore& p = ctx_.params;
    // Filling with 'N' leaves every nest unused, so only the two marks set below count.
    for (auto& purpose : p.NestLevel1)
        for (auto& nest : purpose) nest.fill('N');
    for (auto& purpose : p.NestLevel2)
        for (auto& combination : purpose) combination.fill('N');
    p.NestLevel1[6][2][3] = 'T';  // nest 2, in purpose 6 only
    p.NestLevel2[1][3][1] = '2';  // combination 3
    p.Level1NestName[2] = "Public";
    p.NestBias[1][1][4] = 0.5;    // a nest no purpose uses
    Open(d::NestCoefficients());
    // Nest 2 is used by purpose 6 alone, which is enough to show its group box. The box takes its
    // label from Level1NestName.
    EXPECT_TRUE(Field("GroupBox2").visible);
    EXPECT_EQ(Field("GroupBox2").label, "Public");
    EXPECT_TRUE(Field("Level1Bias2EB").visible);
    EXPECT_FALSE(Field("GroupBox1").visible);
    EXPECT_FALSE(Field("Level1Const4EB").visible);
    // Level2 combination 1 has no purpose using it and is hidden. Combination 3 is shown.
    EXPECT_FALSE(Field("Level2Bias1EB").visible);
    EXPECT_TRUE(Field("Level2Bias3EB").visible);
    EXPECT_TRUE(Field("GroupBox8").visible);
    ASSERT_TRUE(Ok());
    // A hidden nest's value passes through Ok unchanged.
    EXPECT_EQ(p.NestBias[1][1][4], 0.5);
}

// Cross-classification rates

TEST_F(SetAndPurposeDialogsTest, CrossClassEditsRunDownTheColumnsPageAfterPage) {
    // Edits count down each page's four rows, then across five columns, 20 per page: edit =
    // (purpose-1)*20 + (column-1)*4 + row. For example, edit 23 is (2-1)*20 + 0*4 + 3, purpose 2,
    // row 3, column 1.
    struct Cell {
        int edit, purpose, row, column;
    };
    const Cell cells[] = {{1, 1, 1, 1}, {4, 1, 4, 1}, {5, 1, 1, 2}, {20, 1, 4, 5}, {23, 2, 3, 1}, {160, 8, 4, 5}};
    ParameterStore& p = ctx_.params;
    // Each cell gets a distinct value, edit + 0.5, so a misplaced edit shows the wrong number.
    for (const Cell& c : cells)
        p.CrossClassRates[1][static_cast<std::size_t>(c.purpose)][static_cast<std::size_t>(c.row)]
                         [static_cast<std::size_t>(c.column)] = c.edit + 0.5;
    Open(d::CrossClassification());
    for (const Cell& c : cells) {
        const std::string name = "trealedit" + std::to_string(c.edit);
        SCOPED_TRACE(name);
        EXPECT_EQ(Field(name).text, FormatValue(c.edit + 0.5));
        // The page index is zero-based, one less than the purpose.
        EXPECT_EQ(model_->row(Row(name)).page, c.purpose - 1);
        Type(name, std::to_string(c.edit + 1000));
    }
    ASSERT_TRUE(Ok());
    for (const Cell& c : cells)
        EXPECT_EQ(p.CrossClassRates[1][static_cast<std::size_t>(c.purpose)][static_cast<std::size_t>(c.row)]
                                   [static_cast<std::size_t>(c.column)],
                  c.edit + 1000);
}

TEST_F(SetAndPurposeDialogsTest, CrossClassLabelsFollowEachPagesAttributeSet) {
    ParameterStore& p = ctx_.params;
    SetParameterDefaults(p);  // the loader's names
    // Page 3 gets attribute set 7. The loop below expects its labels to match set 1.
    p.AttributeSet.fill(1);
    p.AttributeSet[3] = 7;    // no such set
    p.Variable2Name[2] = "Household size";
    p.CrossClassColumnName[2][5] = "Five or more";
    Open(d::CrossClassification());
    for (int page = 1; page <= 8; ++page) {
        SCOPED_TRACE(page);
        const std::string k = std::to_string(page);
        EXPECT_EQ(Field("ColName" + k + "_1").label, "Persons, 1");
        EXPECT_EQ(Field("ColName" + k + "_4").label, "Persons, 4");
        EXPECT_EQ(Field("ColName" + k + "_5").label, "Persons, 5+");
        EXPECT_EQ(Field("RowName" + k + "_1").label, "0");
        EXPECT_EQ(Field("RowName" + k + "_4").label, "3+");
        EXPECT_EQ(Field("Variable1Name" + k).label, "Autos");
    }
    // The radio item is the attribute set minus one. Set 7 has no item, so no item is chosen.
    EXPECT_EQ(Field("AttributeSetHBQRG").item, -1);
    EXPECT_EQ(Field("AttributeSetHBWRG").item, 0);

    model_->SetItem(ctx_, Row("AttributeSetHBNWRG"), 1);  // "Second Attribute Set" on page 2
    EXPECT_EQ(Field("RowName2_1").label, "Level 1");
    EXPECT_EQ(Field("Variable1Name2").label, "Variable1");
    // "Household size, " cut to 14, the whole to 26.
    EXPECT_EQ(Field("ColName2_1").label, "Household sizeLevel 1");
    EXPECT_EQ(Field("ColName2_5").label, "Household sizeFive or more");
    EXPECT_EQ(Field("ColName1_5").label, "Persons, 5+");
    EXPECT_EQ(Field("ColName4_5").label, "Persons, 5+");
    ASSERT_TRUE(Ok());
    // Ok stores the chosen item plus one, so item 1 becomes set 2.
    EXPECT_EQ(p.AttributeSet[2], 2);
    EXPECT_EQ(p.AttributeSet[3], 7);  // no choice: left as it was
    EXPECT_EQ(p.AttributeSet[1], 1);
}

TEST_F(SetAndPurposeDialogsTest, CrossClassPageCaptionsChangeOnceTheFourthPageHasShown) {
    ctx_.params.PurpName[3] = "School";
    Open(d::CrossClassification());
    // Before the fourth page has shown, page 3's caption is "HB?".
    EXPECT_EQ(model_->pageCaptions[2], "HB?");
    model_->ShowPage(ctx_, 1);
    // Showing pages 2 and 8 (indices 1 and 7) leaves the captions as they were.
    model_->ShowPage(ctx_, 7);
    EXPECT_EQ(model_->pageCaptions[2], "HB?");
    EXPECT_EQ(model_->pageCaptions[7], "HB7");
    // Index 3 is the fourth page. Once it shows, captions take the purpose names, so index 2 shows
    // PurpName[3].
    model_->ShowPage(ctx_, 3);
    EXPECT_EQ(model_->pageCaptions[2], "School");
    EXPECT_EQ(model_->pageCaptions[0], ctx_.params.PurpName[1]);
    // Shown again, the dialog starts over.
    model_->Show(ctx_);
    EXPECT_EQ(model_->pageCaptions[2], "HB?");
    EXPECT_EQ(model_->page, 0);
}

TEST_F(SetAndPurposeDialogsTest, CrossClassRefusalMarksTheRateOnAHiddenPageWithOneBox) {
    ParameterStore& p = ctx_.params;
    Open(d::CrossClassification());
    // Edit 160 is purpose 8, row 4, column 5, on a page not on show. A negative rate is refused.
    Type("trealedit160", "-0.5");
    EXPECT_FALSE(Ok());
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].caption, "Cross-Classification");
    EXPECT_EQ(host_.messageBoxes[0].text, "Illegal values!");
    EXPECT_TRUE(Field("trealedit160").marked);
    // Only the refused edit is marked, not edits on other pages.
    EXPECT_FALSE(Field("trealedit23").marked);

    // A refused set change keeps set 1; putting the spin edit back shows no second box.
    model_->ChangeSet(ctx_, 2);
    EXPECT_EQ(model_->CurrentSet(), 1);
    // The refused change to set 2 showed the second box. Setting the spin edit back to 1 adds
    // none.
    model_->ChangeSet(ctx_, 1);
    EXPECT_EQ(host_.messageBoxes.size(), 2u);

    Type("trealedit160", "0.5");
    ASSERT_TRUE(Ok());
    EXPECT_FALSE(Field("trealedit160").marked);
    // The corrected value lands in the cell the edit numbering gives for edit 160.
    EXPECT_EQ(p.CrossClassRates[1][8][4][5], 0.5);
}

TEST_F(SetAndPurposeDialogsTest, CrossClassSetsKeepTheirTypedValues) {
    ParameterStore& p = ctx_.params;
    p.CrossClassRates[3][2][3][1] = 1.75;
    Open(d::CrossClassification());
    // Edit 23 is purpose 2, row 3, column 1. As in Nest Coefficients, each set keeps its typed
    // text until Ok.
    Type("trealedit23", "2.5");
    model_->ChangeSet(ctx_, 3);
    ASSERT_EQ(model_->CurrentSet(), 3);
    EXPECT_EQ(Field("trealedit23").text, "1.75");
    Type("trealedit23", "3.25");
    model_->ChangeSet(ctx_, 1);
    EXPECT_EQ(Field("trealedit23").text, "2.5");
    ASSERT_TRUE(Ok());
    EXPECT_EQ(p.CrossClassRates[1][2][3][1], 2.5);
    EXPECT_EQ(p.CrossClassRates[3][2][3][1], 3.25);
    EXPECT_TRUE(host_.messageBoxes.empty());
}

}  // namespace
}  // namespace kez
