// Every dialog fits a 1280x800 screen with room for a panel (1280x740): the
// parameter dialogs on the sample's parameters, the tools with windows of their
// own and the folder picker. A dialog whose rows are taller than that keeps OK
// and Cancel in view and scrolls its rows; one that fits does not scroll.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <memory>
#include <string>

#include "dialog_view.h"
#include "file_convert_view.h"
#include "folder_picker_view.h"
#include "logit_nests_view.h"
#include "rate_editor_view.h"
#include "support/sample_dialog_test.h"
#include "ui/dialog_registry.h"
#include "ui/file_convert/file_convert_tool.h"
#include "ui/folder_picker.h"
#include "ui/nests/logit_nests.h"
#include "ui/rates/rate_editor.h"

namespace kez::gui {
namespace {

const QSize kScreenLessPanel(1280, 740);

class DialogSizesTest : public fixture::SampleDialogTest {
protected:
    // The dialog as the window shows it: its size, OK in view, and the scroll bar's need.
    void ExpectFits(QDialog& dialog, const std::string& name) {
        SCOPED_TRACE(name);
        dialog.show();
        QApplication::processEvents();
        const QSize hint = dialog.sizeHint();
        EXPECT_LE(hint.width(), kScreenLessPanel.width()) << hint.width();
        EXPECT_LE(hint.height(), kScreenLessPanel.height()) << hint.height();
        EXPECT_LE(dialog.height(), kScreenLessPanel.height());
        if (auto* ok = dialog.findChild<QPushButton*>("OK")) {
            const QPoint bottom = ok->mapTo(&dialog, QPoint(0, ok->height()));
            EXPECT_LE(bottom.y(), dialog.height());  // OK is not scrolled away
        }
        dialog.close();
    }
};

TEST_F(DialogSizesTest, EveryParameterDialogFitsAndScrollsOnlyWhenItsRowsDoNot) {
    bool someScrolled = false;
    for (const DialogEntry& entry : DialogRegistry()) {
        const std::string form(entry.form);
        DialogModel& model = Open(entry.table());
        DialogView view(model, ctx_);
        ExpectFits(view, form);
        auto* scroll = view.findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr) << form;
        view.show();
        QApplication::processEvents();
        const QSize rows = scroll->widget()->sizeHint();
        const bool scrolls = scroll->verticalScrollBar()->isVisible();
        // Rows that the screen can hold are shown whole.
        // OK and Cancel with the margins take less than 60 px.
        if (rows.height() + 60 < DialogRoom(&view).height()) {
            EXPECT_FALSE(scrolls) << form << ": rows " << rows.height() << " px tall";
        }
        someScrolled = someScrolled || scrolls;
    }
    EXPECT_TRUE(someScrolled);  // Run Controls' rows are taller than the screen
}

TEST_F(DialogSizesTest, TheToolsAndThePickerFit) {
    FileConvertTool tool;
    tool.Show(ctx_);
    FileConvertView convert(tool, ctx_);
    ExpectFits(convert, "file conversion");

    LogitNestsEditor nests;
    nests.Show(ctx_);
    LogitNestsView nestsView(nests, ctx_);
    ExpectFits(nestsView, "logit nests");

    fixture::ScratchFolder scratch;
    ctx_.run.ProjectFolder = scratch.Folder();
    for (const RateKind kind : {RateKind::Production, RateKind::HourRates, RateKind::HourAdjust}) {
        RateEditor editor(kind);
        editor.Show(ctx_);
        RateEditorView view(editor, ctx_);
        ExpectFits(view, view.windowTitle().toStdString());
    }

    FolderPicker picker(scratch.Folder());
    FolderPickerView pickerView(picker);
    ExpectFits(pickerView, "folder picker");
}

}  // namespace
}  // namespace kez::gui
