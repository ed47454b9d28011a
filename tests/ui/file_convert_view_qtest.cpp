// The window of the file conversion tool: its controls go to the model, "Add >>"
// lists the entry, "Remove <<" is live only with an entry selected, and OK
// stores the list.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "file_convert_view.h"
#include "model/context.h"
#include "platform/recording_host.h"
#include "ui/file_convert/file_convert_tool.h"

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

}  // namespace
}  // namespace kez::gui
