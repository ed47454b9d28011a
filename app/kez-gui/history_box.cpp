/*
 * Builds a non-modal window around one read-only, unwrapped, monospace text box and keeps it as a
 * rolling log. Append trims a given number of lines off the top, adds one line at the bottom and
 * scrolls to it. Clear empties the box and Text reads it all back. OK only hides the window, so
 * the lines outlive it.
 */
#include "history_box.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

namespace kez::gui {

HistoryBox::HistoryBox(QWidget* parent) : QDialog(parent), memo_(new QPlainTextEdit(this)) {
    setWindowTitle("History Box");
    setModal(false);
    memo_->setObjectName("Memo1");
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setFont(QFont("Monospace"));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OK");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::hide);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo_);
    layout->addWidget(buttons);
    resize(480, 300);
}

void HistoryBox::Append(const QString& line, int dropFirst) {
    QTextDocument* doc = memo_->document();
    const bool empty = doc->isEmpty();
    // Nothing is trimmed when the count is zero or negative, or when the box holds no text yet.
    if (dropFirst > 0 && !empty) {
        const int blocks = doc->blockCount();
        // Dropping as many lines as there are, or more, empties the box: 3 lines with dropFirst 5
        // clears everything before the new line goes in.
        if (dropFirst >= blocks) {
            memo_->clear();
        } else {
            QTextCursor cursor(doc->findBlockByNumber(0));
            cursor.setPosition(doc->findBlockByNumber(dropFirst).position(), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
        }
    }
    memo_->appendPlainText(line);
    // Scrolled to the bottom so the newest line stays in view.
    memo_->verticalScrollBar()->setValue(memo_->verticalScrollBar()->maximum());
}

void HistoryBox::Clear() { memo_->clear(); }

QString HistoryBox::Text() const { return memo_->toPlainText(); }

}  // namespace kez::gui
