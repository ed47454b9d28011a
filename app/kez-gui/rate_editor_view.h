// The window of a rate-file editor over its headless model: the set spin edit,
// the grid under its header row, and Save. The hour-adjustment grid's rows are
// dragged by their row headers.
#pragma once

#include <QDialog>

class QPushButton;
class QSpinBox;
class QTableWidget;

namespace kez {
struct Context;
class RateEditor;
}  // namespace kez

namespace kez::gui {

class RateEditorView : public QDialog {
    Q_OBJECT
public:
    // The editor must have been shown (RateEditor::Show) and outlive the view.
    RateEditorView(RateEditor& editor, Context& ctx, QWidget* parent = nullptr);

    QSpinBox* SetSpin() const { return spin_; }
    QTableWidget* Grid() const { return grid_; }
    QPushButton* SaveButton() const { return save_; }
    // The widgets as the editor holds them now.
    void Refresh();

private:
    RateEditor& editor_;
    Context& ctx_;
    QSpinBox* spin_ = nullptr;
    QTableWidget* grid_ = nullptr;
    QPushButton* save_ = nullptr;
    bool refreshing_ = false;
};

}  // namespace kez::gui
