// The Logit Nests window over its headless editor: the slot lists of the five
// nests and three combinations, the top level, the purpose list, "Apply this
// structure to all purposes", OK and Cancel.
#pragma once

#include <QDialog>
#include <array>

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace kez {
struct Context;
class LogitNestsEditor;
}  // namespace kez

namespace kez::gui {

class LogitNestsView : public QDialog {
    Q_OBJECT
public:
    // The editor must have been shown (LogitNestsEditor::Show) and outlive the view.
    LogitNestsView(LogitNestsEditor& editor, Context& ctx, QWidget* parent = nullptr);

    QComboBox* LowerSlot(int nest, int slot) const { return lower_[nest - 1][slot - 1]; }
    QComboBox* UpperSlot(int combination, int slot) const { return upper_[combination - 1][slot - 1]; }
    QComboBox* PurposeList() const { return purpose_; }

private:
    void Refresh();

    LogitNestsEditor& editor_;
    Context& ctx_;
    std::array<std::array<QComboBox*, 4>, 5> lower_{};
    std::array<std::array<QComboBox*, 4>, 3> upper_{};
    std::array<QLineEdit*, 3> top_{};
    QComboBox* purpose_ = nullptr;
    bool refreshing_ = false;
};

}  // namespace kez::gui
