/*
 * Shows a folder tree over the file system and keeps three things in agreement: the picker model's
 * directory, the read-only path line and the tree's current item. Each change of the tree's
 * current folder goes to the picker, and the path line shows the directory the picker then holds.
 * OK and Cancel only close the dialog.
 */
#include "folder_picker_view.h"

#include <QDialogButtonBox>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

#include "ui/folder_picker.h"

namespace kez::gui {

FolderPickerView::FolderPickerView(FolderPicker& picker, QWidget* parent)
    : QDialog(parent), picker_(picker), folders_(new QFileSystemModel(this)), tree_(new QTreeView(this)),
      path_(new QLineEdit(this)) {
    setWindowTitle(QString::fromStdString(picker.Caption()));
    // Only folders appear, and the "." and ".." entries are left out.
    folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    folders_->setRootPath("/");
    tree_->setObjectName("DirectoryListBox1");
    tree_->setModel(folders_);
    for (int column = 1; column < folders_->columnCount(); ++column) tree_->hideColumn(column);
    tree_->header()->hide();
    path_->setReadOnly(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid()) SelectFolder(folders_->filePath(current));
            });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(path_);
    layout->addWidget(tree_);
    layout->addWidget(buttons);
    resize(420, 380);
    SelectFolder(QString::fromStdString(picker.Directory()));
}

// The picker may hold another folder than the one asked for, so the shown path is read back from
// it. The tree moves only when its index differs; the currentChanged this sends then comes back
// with the same folder and stops.
void FolderPickerView::SelectFolder(const QString& folder) {
    picker_.ChangeDirectory(folder.toStdString());
    const QString shown = QString::fromStdString(picker_.Directory());
    path_->setText(shown);
    const QModelIndex index = folders_->index(shown);
    if (index.isValid() && tree_->currentIndex() != index) {
        tree_->setCurrentIndex(index);
        tree_->scrollTo(index);
    }
}

}  // namespace kez::gui
