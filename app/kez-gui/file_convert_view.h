// The window of the file conversion tool ("Convert File Formats") over its
// headless model: the conversion items, class, interval and select options,
// "Do One File Now", and the automatic conversion list with "Add >>",
// "Remove <<" and OK. Every action goes to the model.
#pragma once

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace kez {
struct Context;
class FileConvertTool;
}  // namespace kez

namespace kez::gui {

class FileConvertView : public QDialog {
    Q_OBJECT
public:
    // The tool must have been shown (FileConvertTool::Show) and outlive the view.
    FileConvertView(FileConvertTool& tool, Context& ctx, QWidget* parent = nullptr);

    QListWidget* List() const { return list_; }
    QPushButton* Button(const QString& name) const;

private:
    // The widgets into the model, and the model's list back into the widgets.
    void Collect();
    void ShowList();

    FileConvertTool& tool_;
    Context& ctx_;
    QButtonGroup* items_ = nullptr;
    QComboBox* classes_ = nullptr;
    QSpinBox* interval_ = nullptr;
    QCheckBox* removeZeros_ = nullptr;
    QSpinBox* decimals_ = nullptr;
    QLineEdit* minimum_ = nullptr;
    QListWidget* list_ = nullptr;
    QPushButton* remove_ = nullptr;
};

}  // namespace kez::gui
