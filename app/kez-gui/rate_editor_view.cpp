/*
 * Shows a RateEditor as a dialog: a spin box picks the parameter set, a table shows the editor's
 * header and rows, and Save writes them. Edits travel from the widgets straight into the editor.
 * Refresh rebuilds the widgets from the editor, and the refreshing_ flag keeps the signals Refresh
 * itself causes from being sent back.
 */
#include "rate_editor_view.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTableWidget>
#include <QVBoxLayout>

#include "ui/rates/rate_editor.h"

namespace kez::gui {

namespace {

// Grid edits go back through toLatin1, so Latin-1 text passes through the grid unchanged.
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

RateEditorView::RateEditorView(RateEditor& editor, Context& ctx, QWidget* parent)
    : QDialog(parent), editor_(editor), ctx_(ctx) {
    setObjectName(Text(std::string(editor.Form())));
    setWindowTitle(Text(editor.Caption()));
    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel("Parameter Set:", this));
    spin_ = new QSpinBox(this);
    spin_->setObjectName("SpinEdit1");
    spin_->setRange(editor.MinSet(), editor.MaxSet());
    top->addWidget(spin_);
    top->addStretch();
    save_ = new QPushButton("Save", this);
    save_->setObjectName("Button1");
    // With autoDefault off, Enter pressed while editing the grid does not press Save.
    save_->setAutoDefault(false);
    top->addWidget(save_);
    layout->addLayout(top);

    grid_ = new QTableWidget(this);
    grid_->setObjectName("StringGrid1");
    grid_->setTabKeyNavigation(true);
    layout->addWidget(grid_);
    resize(760, 420);

    connect(spin_, &QSpinBox::valueChanged, this, [this](int set) {
        if (refreshing_) return;
        // The editor loads the other set, and Refresh then puts its header and rows in the grid.
        editor_.ChangeSet(ctx_, set);
        Refresh();
    });
    connect(grid_, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (refreshing_) return;
        // The grid's row and column are the editor's own, because Refresh lays the rows out in the
        // editor's order.
        editor_.EditCell(item->row(), item->column(), item->text().toLatin1().toStdString());
    });
    if (editor.RowsMovable()) {
        QHeaderView* rows = grid_->verticalHeader();
        rows->setSectionsMovable(true);
        // The rows take their new order in the editor; the grid then shows that order plainly.
        connect(rows, &QHeaderView::sectionMoved, this, [this](int, int from, int to) {
            if (refreshing_) return;
            editor_.MoveRow(from, to);
            // Queued, so the grid is rebuilt after the header has finished handling its own move
            // rather than in the middle of it.
            QMetaObject::invokeMethod(this, [this] { Refresh(); }, Qt::QueuedConnection);
        });
    }
    connect(save_, &QPushButton::clicked, this, [this] {
        // A cell still being edited keeps what was typed.
        if (QWidget* focused = grid_->focusWidget(); focused != nullptr && grid_->isAncestorOf(focused))
            grid_->setCurrentItem(nullptr);
        // The grid then shows what was written (a cell left empty before a value holds 0).
        if (editor_.Save(ctx_)) Refresh();
    });
    // Fills the widgets once, with the connections already in place.
    Refresh();
}

void RateEditorView::Refresh() {
    // Without the flag, rewriting the cells would feed every value back into EditCell.
    refreshing_ = true;
    {
        // The blocker also stops valueChanged, so the set is not sent back to ChangeSet.
        const QSignalBlocker block(spin_);
        spin_->setValue(editor_.Set());
    }
    const std::vector<std::string>& header = editor_.Header();
    const RateRows& rows = editor_.Rows();
    grid_->setRowCount(0);  // also forgets any dragged order of the row headers
    grid_->setColumnCount(static_cast<int>(header.size()));
    QStringList labels;
    for (const std::string& h : header) labels << Text(h);
    grid_->setHorizontalHeaderLabels(labels);
    // A row shorter than the header leaves its later cells with no item.
    grid_->setRowCount(static_cast<int>(rows.size()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            grid_->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(Text(rows[r][c])));
    refreshing_ = false;
}

}  // namespace kez::gui
