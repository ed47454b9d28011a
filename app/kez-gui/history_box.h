// The History box: a window that shows the run log as the core's History memo
// holds it (the newest lines, under 4000 characters), shown without blocking
// the main window and usable while a run goes on. OK hides it; its lines stay.
#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;

namespace kez::gui {

class HistoryBox : public QDialog {
    Q_OBJECT
public:
    explicit HistoryBox(QWidget* parent = nullptr);

    // Drop `dropFirst` lines from the top, then append `line`.
    void Append(const QString& line, int dropFirst);
    void Clear();
    QString Text() const;

private:
    QPlainTextEdit* memo_;
};

}  // namespace kez::gui
