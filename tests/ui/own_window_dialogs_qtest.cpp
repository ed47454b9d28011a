// The dialogs with windows of their own over headless models: the file
// conversion tool (its controls go to the model, "Add >>" lists the entry,
// "Remove <<" is live only with an entry selected, OK stores the list) and
// Logit Nests (a duplicate choice undone, OK storing the tree); the rate-file
// editors (rows dragged by their headers and saved in that order, cells typed,
// the set spin edit); and the engine window's purpose list and page captions
// of Nest Coefficients and the cross-classification rates.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableWidget>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include "dialog_view.h"
#include "file_convert_view.h"
#include "logit_nests_view.h"
#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "rate_editor_view.h"
#include "support/scratch_folder.h"
#include "ui/dialog_model.h"
#include "ui/dialogs/dialogs.h"
#include "ui/file_convert/file_convert_tool.h"
#include "ui/nests/logit_nests.h"
#include "ui/rates/rate_editor.h"

namespace kez::gui {
namespace {

// Show has already loaded FileConversionStrings[1] into the tool, so the view opens with that
// single entry listed. "Button4", the Remove button, starts disabled because no row is selected.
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

    // Radio button index 5 is the choice that OK later stores as ConversionSelection 5. With
    // interval 12, 2 decimal places and minimum "0.5", Add builds the entry
    // "SelMatrixL12.txt[NoZeros,2,0.5000]", which writes the minimum with four decimals.
    view.findChildren<QRadioButton*>().at(5)->setChecked(true);
    view.findChild<QSpinBox*>("IntervalSE")->setValue(12);
    view.findChild<QSpinBox*>("DecimalPlacesEB")->setValue(2);
    view.findChild<QLineEdit*>("MinimumValueEB")->setText("0.5");
    view.Button("Button3")->click();
    ASSERT_EQ(view.List()->count(), 2);
    EXPECT_EQ(view.List()->item(1)->text(), "SelMatrixL12.txt[NoZeros,2,0.5000]");

    // Selecting row 0, the entry loaded from the parameters, is what enables Remove. After that
    // row goes, no row is selected, so the button turns off again.
    view.List()->setCurrentRow(0);
    ASSERT_TRUE(view.Button("Button4")->isEnabled());
    view.Button("Button4")->click();
    EXPECT_EQ(view.List()->count(), 1);
    EXPECT_FALSE(view.Button("Button4")->isEnabled());
    EXPECT_EQ(ctx.params.FileConversionStrings[1], "TranDis.txt");  // nothing stored before OK

    // "Button2" is OK. It accepts the dialog and writes the list into the slots from 1 on, so the
    // slot left over after the removal reads as empty. It also stores the tool's selection and
    // decimal places.
    view.Button("Button2")->click();
    EXPECT_EQ(view.result(), QDialog::Accepted);
    EXPECT_EQ(ctx.params.FileConversionStrings[1], "SelMatrixL12.txt[NoZeros,2,0.5000]");
    EXPECT_EQ(ctx.params.FileConversionStrings[2], "");
    EXPECT_EQ(ctx.conversionTool->ConversionSelection, 5);
    EXPECT_EQ(ctx.conversionTool->ConversionDecimalPlaces, 2);
}

// Every level-1 and level-2 slot is cleared to 'N' first, so the only choice is 'T' for purpose 1,
// first nest, first slot. That choice shows as index 2 in slot (1,1), the next slot becomes
// visible and the one after it stays hidden.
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
    // Index 2 is the choice already held by slot (1,1), so the view resets slot (2,1) to index 0.
    // Index 1 is then taken, and switching the purpose list to index 3 shows that purpose's own,
    // still empty, slots. OK stores 'A' only under purpose 1 and leaves purpose 4 at 'N'.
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

// The file name carries set number 2, so rows appear only once the spin, which starts at 0,
// reaches 2. Each value read is shown with four decimals.
TEST(RateEditorView, DraggedRowsAndTypedCellsAreSavedAsShown) {
    fixture::ScratchProject t;
    t.ctx.run.ProjectFolder = t.project();
    t.Write(t.project(), "HAdjust2.txt", t.Lines({"1", "2", "3"}));
    RateEditor editor(RateKind::HourAdjust);
    editor.Show(t.ctx);
    RateEditorView view(editor, t.ctx);
    EXPECT_EQ(view.windowTitle(), "HAdjustN.txt");
    EXPECT_EQ(view.SetSpin()->minimum(), 0);
    EXPECT_EQ(view.SetSpin()->value(), 0);
    EXPECT_EQ(view.Grid()->columnCount(), 8);
    view.SetSpin()->setValue(2);
    ASSERT_EQ(view.Grid()->rowCount(), 3);
    EXPECT_EQ(view.Grid()->item(0, 0)->text(), "1.0000");

    // Dragging the header moves only the visual order. After processEvents the view has moved the
    // items themselves, and the header's visual index of logical row 0 is back to 0, so saving
    // writes the rows in the order shown.
    view.Grid()->verticalHeader()->moveSection(0, 2);  // the first row dragged to the end
    QApplication::processEvents();
    EXPECT_EQ(view.Grid()->item(0, 0)->text(), "2.0000");
    EXPECT_EQ(view.Grid()->item(2, 0)->text(), "1.0000");
    EXPECT_EQ(view.Grid()->verticalHeader()->visualIndex(0), 0);
    view.Grid()->item(1, 7)->setText("9.5");
    view.SaveButton()->click();
    // Each saved line is eight fields, each right-aligned in ten characters, ending in CRLF. For
    // example, "2.0000" gets four leading spaces. The typed "9.5" is written as typed, not
    // reformatted, so it gets seven spaces.
    auto line = [](const char* first, const char* last) {
        std::string text = std::string(10 - std::string(first).size(), ' ') + first;
        for (int c = 1; c < 7; ++c) text += "    0.0000";
        return text + std::string(10 - std::string(last).size(), ' ') + last + "\r\n";
    };
    EXPECT_EQ(t.Read(t.project(), "HAdjust2.txt"),
              line("2.0000", "0.0000") + line("3.0000", "9.5") + line("1.0000", "0.0000"));
    EXPECT_TRUE(t.host.messageBoxes.empty());
}

// For production rates the rows cannot be moved, the set spin starts at 1 rather than 0, and the
// first column is headed "Income".
TEST(RateEditorView, ProductionRowsStayInPlace) {
    fixture::ScratchProject t;
    t.ctx.run.ProjectFolder = t.project();
    RateEditor editor(RateKind::Production);
    editor.Show(t.ctx);
    RateEditorView view(editor, t.ctx);
    EXPECT_FALSE(view.Grid()->verticalHeader()->sectionsMovable());
    EXPECT_EQ(view.SetSpin()->minimum(), 1);
    EXPECT_EQ(view.Grid()->horizontalHeaderItem(0)->text(), "Income");
}

// The list holds 8 purposes and item 1 shows PurpName[2], so list index i stands for purpose i +
// 1. After "abc" is typed into the bias edit through the model, switching the purpose is refused:
// the list snaps back to index 1, CurrentPurpose stays 2, and no message box appears.
TEST(EngineDialogView, NestCoefficientsPurposeListGoesBackWhileAValueIsUnreadable) {
    RecordingHost host;
    Context ctx(host);
    SetParameterDefaults(ctx.params);
    ctx.params.PurpName[2] = "Shopping";
    ctx.params.NestBias[1][2][1] = 0.5;
    DialogModel model(dialogs::NestCoefficients());
    model.Show(ctx);
    DialogView view(model, ctx);
    QComboBox* purposes = view.PurposeList();
    ASSERT_NE(purposes, nullptr);
    EXPECT_EQ(purposes->objectName(), "TripPurposeLB");
    ASSERT_EQ(purposes->count(), 8);
    EXPECT_EQ(purposes->itemText(1), "Shopping");
    purposes->setCurrentIndex(1);
    auto* bias = qobject_cast<QLineEdit*>(view.Control("Level1Bias1EB"));
    ASSERT_NE(bias, nullptr);
    EXPECT_EQ(bias->text(), "0.5");
    model.EditText(ctx, model.RowOf("Level1Bias1EB"), "abc");
    view.Refresh();
    purposes->setCurrentIndex(4);
    EXPECT_EQ(purposes->currentIndex(), 1);
    EXPECT_EQ(model.CurrentPurpose(), 2);
    EXPECT_TRUE(host.messageBoxes.empty());
}

// The tabs keep their default captions after page 1 is opened. They take the purpose names only
// once page index 3 is opened, and that page's controls, such as "trealedit160", exist.
TEST(EngineDialogView, CrossClassPagesTakeThePurposeNamesOnceTheFourthIsOpened) {
    RecordingHost host;
    Context ctx(host);
    SetParameterDefaults(ctx.params);
    ctx.params.PurpName[1] = "Work";
    DialogModel model(dialogs::CrossClassification());
    model.Show(ctx);
    DialogView view(model, ctx);
    auto* pages = view.findChild<QTabWidget*>();
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->tabText(0), "HBW");
    pages->setCurrentIndex(1);
    EXPECT_EQ(pages->tabText(0), "HBW");
    pages->setCurrentIndex(3);
    EXPECT_EQ(pages->tabText(0), "Work");
    EXPECT_NE(view.Control("trealedit160"), nullptr);
}

}  // namespace
}  // namespace kez::gui
