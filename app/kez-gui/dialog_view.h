// The window of a parameter dialog, built from its table: one widget per row
// (real and text edits, check boxes, spin edits, radio groups and lists, notes
// and buttons) on the table's pages and grids, the set spin edit of dialogs
// with parameter sets, and OK (the default button: Enter) and Cancel (also
// Escape). Every user action goes to the headless model, and the widgets show
// what the model holds.
#pragma once

#include <QDialog>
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

private:
    QWidget* Build(int row, QWidget* parent);
    void AfterButton();
    void Changed();

    DialogModel& model_;
    Context& ctx_;
    FolderPicking pickFolder_;
    DialogOpening openDialog_;
    std::vector<QWidget*> widgets_;  // per row
    std::vector<QWidget*> labels_;   // per row (null when the widget carries its label)
    std::vector<QWidget*> pages_;
    QTabWidget* tabs_ = nullptr;
    QSpinBox* setSpin_ = nullptr;
    QComboBox* purposeList_ = nullptr;
    bool refreshing_ = false;
};

}  // namespace kez::gui
