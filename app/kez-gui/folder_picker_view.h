// The folder picker's window: a tree of folders (no files, no drives) on the
// folder the headless picker holds, with OK and Cancel. The window that opens
// it routes the chosen folder (MainWindowModel::PickerOk).
#pragma once

#include <QDialog>
#include <QString>

class QFileSystemModel;
class QLineEdit;
class QTreeView;

namespace kez {
class FolderPicker;
}

namespace kez::gui {

class FolderPickerView : public QDialog {
    Q_OBJECT
public:
    FolderPickerView(FolderPicker& picker, QWidget* parent = nullptr);

    // Go to `folder` (what a click in the tree does).
    void SelectFolder(const QString& folder);

private:
    FolderPicker& picker_;
    QFileSystemModel* folders_;
    QTreeView* tree_;
    QLineEdit* path_;
};

}  // namespace kez::gui
