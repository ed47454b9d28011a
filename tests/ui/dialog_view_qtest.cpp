// The dialog window built from the fixture table: one round trip per kind of
// widget (shown from the store, changed as the user does, stored by OK), Enter
// and Escape, a refused OK that keeps the window open, and the set spin edit
// put back after a refused switch.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include "dialog_view.h"
#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "support/fixture_dialog.h"
#include "ui/dialog_model.h"

namespace kez::gui {
namespace {

class DialogViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetParameterDefaults(ctx_.params);
        ctx_.params.StepSize = 0.5;
        ctx_.params.DoDynamics = 'Y';
        ctx_.params.NumberOfIntervals = 24;
        ctx_.params.ReportIntervalBegin = 3;
        ctx_.params.IntervalAddVTrips = 'S';
        ctx_.params.TripType = 'P';
        ctx_.params.ModeNames[3] = "Bike";
        for (int s = 1; s <= 10; ++s) ctx_.params.Occupancy[s][1] = s;
        model_.Show(ctx_);
        view_ = std::make_unique<DialogView>(model_, ctx_);
        view_->show();
    }

    template <class W>
    W* Control(const char* name) {
        auto* widget = qobject_cast<W*>(view_->Control(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void PressOk() { QTest::mouseClick(view_->findChild<QPushButton*>("OK"), Qt::LeftButton); }
    // Replace a line edit's text as the user types it.
    void Type(const char* name, const QString& text) {
        auto* edit = Control<QLineEdit>(name);
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    RecordingHost host_;
    Context ctx_{host_};
    DialogModel model_{fixture::FixtureDialog()};
    std::unique_ptr<DialogView> view_;
};

TEST_F(DialogViewTest, ShowsTheStoreInEveryKindOfWidget) {
    EXPECT_EQ(view_->windowTitle(), "Fixture Dialog");
    EXPECT_EQ(Control<QLineEdit>("StepEdit")->text(), "0.5");
    EXPECT_EQ(Control<QLineEdit>("Occup1")->text(), "1.");
    EXPECT_TRUE(Control<QCheckBox>("DynamicsCB")->isChecked());
    EXPECT_EQ(Control<QSpinBox>("IntervalsEB")->value(), 24);
    auto* group = Control<QGroupBox>("AddVTripsRG");
    EXPECT_TRUE(group->findChildren<QRadioButton*>()[0]->isChecked());
    EXPECT_EQ(Control<QComboBox>("TripTypeList")->currentIndex(), 0);
    EXPECT_EQ(Control<QLineEdit>("ModeNameEdit")->text(), "Bike");
    EXPECT_EQ(view_->SetSpin()->value(), 1);
}

TEST_F(DialogViewTest, OneRoundTripPerWidgetKind) {
    Type("StepEdit", "0.75");                                       // real edit
    Control<QCheckBox>("DynamicsCB")->click();                     // check box
    EXPECT_FALSE(Control<QSpinBox>("IntervalsEB")->isEnabled());    // the enabling rule
    Control<QCheckBox>("DynamicsCB")->click();
    auto* spin = Control<QSpinBox>("IntervalsEB");                 // spin edit
    spin->selectAll();
    QTest::keyClicks(spin, "12");
    Control<QGroupBox>("AddVTripsRG")->findChildren<QRadioButton*>()[2]->click();  // radio group
    Control<QComboBox>("TripTypeList")->setCurrentIndex(1);        // drop-down list
    Type("ModeNameEdit", "Monorail Line X");                       // text: 12 characters at most
    EXPECT_EQ(Control<QLineEdit>("ModeNameEdit")->text(), "Monorail Lin");
    Control<QPushButton>("MoreButton")->click();                   // button hook
    EXPECT_EQ(view_->findChild<QLabel*>("NoteLabel")->text(), "Pressed.");

    QTest::keyClick(Control<QLineEdit>("StepEdit"), Qt::Key_Return);  // Enter presses OK
    EXPECT_EQ(view_->result(), QDialog::Accepted);
    EXPECT_EQ(ctx_.params.StepSize, 0.75);
    EXPECT_EQ(ctx_.params.DoDynamics, 'Y');
    EXPECT_EQ(ctx_.params.NumberOfIntervals, 12);
    EXPECT_EQ(ctx_.params.IntervalAddVTrips, 'M');
    EXPECT_EQ(ctx_.params.TripType, 'V');
    EXPECT_EQ(ctx_.params.ModeNames[3], "Monorail Lin");
}

TEST_F(DialogViewTest, EscapeStoresNothing) {
    Type("StepEdit", "0.25");
    QTest::keyClick(view_.get(), Qt::Key_Escape);
    EXPECT_FALSE(view_->isVisible());
    EXPECT_EQ(view_->result(), QDialog::Rejected);
    EXPECT_EQ(ctx_.params.StepSize, 0.5);
}

TEST_F(DialogViewTest, ARefusedOkKeepsTheWindowAndItsEntries) {
    Type("StepEdit", "2");
    Type("ModeNameEdit", "Tram");
    PressOk();
    EXPECT_TRUE(view_->isVisible());
    ASSERT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(host_.messageBoxes[0].text, "Illegal values.");
    EXPECT_EQ(Control<QLineEdit>("StepEdit")->text(), "2");
    EXPECT_EQ(ctx_.params.ModeNames[3], "Bike");
    Type("StepEdit", "1");
    PressOk();
    EXPECT_FALSE(view_->isVisible());
    EXPECT_EQ(ctx_.params.ModeNames[3], "Tram");
}

TEST_F(DialogViewTest, SetSpinGoesBackAfterARefusedSwitchWithOneBox) {
    Type("Occup1", "-3");
    view_->SetSpin()->setValue(4);
    EXPECT_EQ(view_->SetSpin()->value(), 1);
    EXPECT_EQ(host_.messageBoxes.size(), 1u);
    EXPECT_EQ(Control<QLineEdit>("Occup1")->text(), "-3");
    Type("Occup1", "3.5");
    view_->SetSpin()->setValue(4);
    EXPECT_EQ(Control<QLineEdit>("Occup1")->text(), "4.");
    PressOk();
    EXPECT_EQ(ctx_.params.Occupancy[1][1], 3.5);
    EXPECT_EQ(host_.messageBoxes.size(), 1u);
}

}  // namespace
}  // namespace kez::gui

namespace kez::gui {
namespace {

// A field that is off draws with the style's disabled text colour (grey), not the
// enabled one; a refused entry is red while the field is on.
TEST_F(DialogViewTest, AFieldThatIsOffDrawsAsDisabled) {
    auto* edit = Control<QLineEdit>("StepEdit");
    const QPalette standard = QApplication::palette(edit);
    ASSERT_NE(standard.color(QPalette::Disabled, QPalette::Text), standard.color(QPalette::Active, QPalette::Text));
    EXPECT_EQ(edit->palette().color(QPalette::Disabled, QPalette::Text),
              standard.color(QPalette::Disabled, QPalette::Text));
    EXPECT_EQ(edit->palette().color(QPalette::Active, QPalette::Text),
              view_->palette().color(QPalette::Active, QPalette::Text));
}

// The window taken down while a field being edited has the focus: the field's
// "editing finished" no longer reaches the view.
TEST_F(DialogViewTest, ClosingTheWindowWithAFieldInFocusIsSafe) {
    QApplication::setActiveWindow(view_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(view_.get()));
    auto* edit = Control<QLineEdit>("StepEdit");
    edit->setFocus();
    QTest::keyClicks(edit, "5");
    ASSERT_TRUE(edit->hasFocus());
    view_.reset();
    EXPECT_EQ(ctx_.params.StepSize, 0.5);  // nothing stored without OK
}

}  // namespace
}  // namespace kez::gui
