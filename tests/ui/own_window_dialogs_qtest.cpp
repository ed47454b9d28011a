// The dialogs with windows of their own over headless models: the file
// conversion tool (its controls go to the model, "Add >>" lists the entry,
// "Remove <<" is live only with an entry selected, OK stores the list) and
// Logit Nests (a duplicate choice undone, OK storing the tree).
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "file_convert_view.h"
#include "logit_nests_view.h"
#include "model/context.h"
#include "platform/recording_host.h"
#include "ui/file_convert/file_convert_tool.h"
#include "ui/nests/logit_nests.h"

namespace kez::gui {
namespace {

TEST(FileConvertView, AddRemoveAndOkGoThroughTheModel) {
    RecordingHost host;
    Context ctx(host);
    ctx.params.DoDynamics = 'Y';
    ctx.params.NumberOfIntervals = 12;
    ctx.params.FileConversionStrings[1] = "TranDis.txt";
    FileConvertTool tool;
    tool.Show(ctx);
    FileConvertView view(tool, ctx);
    EXPECT_EQ(view.windowTitle(), "Convert File Formats");
    ASSERT_EQ(view.List()->count(), 1);
    EXPECT_FALSE(view.Button("Button4")->isEnabled());

    view.findChildren<QRadioButton*>().at(5)->setChecked(true);
    view.findChild<QSpinBox*>("IntervalSE")->setValue(12);
    view.findChild<QSpinBox*>("DecimalPlacesEB")->setValue(2);
    view.findChild<QLineEdit*>("MinimumValueEB")->setText("0.5");
    view.Button("Button3")->click();
    ASSERT_EQ(view.List()->count(), 2);
    EXPECT_EQ(view.List()->item(1)->text(), "SelMatrixL12.txt[NoZeros,2,0.5000]");

    view.List()->setCurrentRow(0);
    ASSERT_TRUE(view.Button("Button4")->isEnabled());
    view.Button("Button4")->click();
    EXPECT_EQ(view.List()->count(), 1);
    EXPECT_FALSE(view.Button("Button4")->isEnabled());
    EXPECT_EQ(ctx.params.FileConversionStrings[1], "TranDis.txt");  // nothing stored before OK

    view.Button("Button2")->click();
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(ctx.params.FileConversionStrings[1], "SelMatrixL12.txt[NoZeros,2,0.5000]");
    EXPECT_EQ(ctx.params.FileConversionStrings[2], "");
    EXPECT_EQ(ctx.run.ConversionSelection, 5);
    EXPECT_EQ(ctx.run.ConversionDecimalPlaces, 2);
}

TEST(LogitNestsView, ADuplicateModeIsUndoneAndOkStoresTheTree) {
    RecordingHost host;
    Context ctx(host);
    for (auto& purpose : ctx.params.NestLevel1)
        for (auto& nest : purpose) nest.fill('N');
    for (auto& purpose : ctx.params.NestLevel2)
        for (auto& combination : purpose) combination.fill('N');
    ctx.params.NestLevel1[1][1][1] = 'T';
    LogitNestsEditor editor;
    editor.Show(ctx);
    LogitNestsView view(editor, ctx);
    EXPECT_EQ(view.LowerSlot(1, 1)->currentIndex(), 2);
    EXPECT_TRUE(view.LowerSlot(1, 2)->isVisibleTo(&view));
    EXPECT_FALSE(view.LowerSlot(1, 3)->isVisibleTo(&view));
    view.LowerSlot(2, 1)->setCurrentIndex(2);  // Transit again
    EXPECT_EQ(view.LowerSlot(2, 1)->currentIndex(), 0);
    view.LowerSlot(2, 1)->setCurrentIndex(1);
    view.PurposeList()->setCurrentIndex(3);
    EXPECT_EQ(view.LowerSlot(2, 1)->currentIndex(), 0);
    view.findChild<QPushButton*>("OK")->click();
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(ctx.params.NestLevel1[1][2][1], 'A');
    EXPECT_EQ(ctx.params.NestLevel1[4][2][1], 'N');
}

}  // namespace
}  // namespace kez::gui
