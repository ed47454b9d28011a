// The window of a parameter dialog, built from its table: one widget per row
// (real and text edits, check boxes, spin edits, radio groups and lists, notes
// and buttons) on the table's pages and grids, the set spin edit of dialogs
// with parameter sets, and OK (the default button: Enter) and Cancel (also
// Escape). Every user action goes to the headless model, and the widgets show
// what the model holds.
#pragma once

#include <QDialog>
#include <QScrollArea>
#include <QSize>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "model/run_state.h"

class QComboBox;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace kez {
struct Context;
class DialogModel;
}  // namespace kez

namespace kez::gui {

// The most a dialog takes: a 1280x800 screen less a panel and the title bar.
inline constexpr QSize kDialogRoom{1280, 740};
inline constexpr int kTitleBarRoom = 30;
// kDialogRoom, or less where the widget's screen is smaller.
QSize DialogRoom(const QWidget* widget);

// A scroll area whose size hint is its content's, up to a given room; past it,
// the content scrolls.
class FittingScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit FittingScrollArea(QWidget* parent = nullptr) : QScrollArea(parent) {
        setWidgetResizable(true);
        setFrameShape(QFrame::NoFrame);
    }
    QSize sizeHint() const override;
    void SetRoom(QSize room);

protected:
    // Rows that change their size (texts shown, rows hidden) change this hint.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize room_{QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
};

class DialogView : public QDialog {
    Q_OBJECT
public:
    // Shows the folder picker for a folder the dialog asked for (modal; the picker
    // hands its folder to the dialog's model).
    using FolderPicking = std::function<void(DirectoryType)>;
    // Shows another dialog a hook asked for (modal), with the settings made on it.
    using DialogOpening = std::function<void(const std::string& form, const std::map<std::string, int>& settings)>;

    // The model must have been shown (DialogModel::Show) and outlive the view.
    DialogView(DialogModel& model, Context& ctx, QWidget* parent = nullptr, FolderPicking pickFolder = {},
               DialogOpening openDialog = {});
    ~DialogView() override;

    // The widget of a row, by its control name; null when none has it.
    QWidget* Control(const QString& name) const;
    QSpinBox* SetSpin() const { return setSpin_; }
    QComboBox* PurposeList() const { return purposeList_; }
    // The widgets as the model holds them now.
    void Refresh();

    void accept() override;  // OK: stored, or refused and kept open
    void reject() override;  // Cancel, Escape, the close button: nothing stored

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* Build(int row, QWidget* parent);
    void AfterButton();
    void FitToScreen();
    void Changed();

    DialogModel& model_;
    Context& ctx_;
    FolderPicking pickFolder_;
    DialogOpening openDialog_;
    std::vector<QWidget*> widgets_;  // per row
    std::vector<QWidget*> labels_;   // per row (null when the widget carries its label)
    std::vector<QWidget*> pages_;
    FittingScrollArea* scroll_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QSpinBox* setSpin_ = nullptr;
    QComboBox* purposeList_ = nullptr;
    bool refreshing_ = false;
    bool fitted_ = false;
};

}  // namespace kez::gui
