/*
 * Builds the Logit Nests window from its editor and keeps the two in step. Each slot list and the
 * purpose list writes the user's choice into the editor, and then Refresh reads every selection,
 * visibility and top-level name back out of it. The refreshing_ flag stops Refresh's own
 * setCurrentIndex calls from returning to the editor as new choices. OK hands the editor the
 * context before the window closes; Cancel only closes it.
 */
#include "logit_nests_view.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/nests/logit_nests.h"

namespace kez::gui {

namespace {

// Each byte becomes one character (Latin-1), so any byte string converts without error.
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

// Items go in their given order, so an index in the editor's list is the row in this one.
QComboBox* SlotList(const std::vector<std::string>& items, const QString& name, QWidget* parent) {
    auto* list = new QComboBox(parent);
    list->setObjectName(name);
    for (const std::string& item : items) list->addItem(Text(item));
    return list;
}

}  // namespace

LogitNestsView::LogitNestsView(LogitNestsEditor& editor, Context& ctx, QWidget* parent)
    : QDialog(parent), editor_(editor), ctx_(ctx) {
    setObjectName("LogitNestsDB");
    setWindowTitle("Logit Nests");
    auto* layout = new QVBoxLayout(this);

    auto* nestRow = new QHBoxLayout;
    // Nests and slots count from 1, as the editor's calls take them; the arrays are 0-based, hence
    // n - 1 and s - 1.
    for (int n = 1; n <= LogitNestsEditor::kNests; ++n) {
        auto* box = new QGroupBox(Text(editor_.NestCaption(n)), this);
        box->setObjectName("GroupBox" + QString::number(n));
        auto* boxLayout = new QVBoxLayout(box);
        for (int s = 1; s <= LogitNestsEditor::kSlots; ++s) {
            // Object names number the slots across all nests: nest 2, slot 3 becomes Level1N7LB
            // (4·1 + 3).
            QComboBox* list = SlotList(editor_.ModeItems(), "Level1N" + QString::number(4 * (n - 1) + s) + "LB", box);
            // Each change goes to the editor first, and then Refresh redraws the whole window from
            // it, including which slots are visible.
            connect(list, &QComboBox::currentIndexChanged, this, [this, n, s](int item) {
                if (refreshing_) return;
                editor_.SetLowerItem(n, s, item);
                Refresh();
            });
            lower_[n - 1][s - 1] = list;
            boxLayout->addWidget(list);
        }
        nestRow->addWidget(box);
    }
    layout->addLayout(nestRow);

    auto* combinationRow = new QHBoxLayout;
    for (int c = 1; c <= LogitNestsEditor::kCombinations; ++c) {
        auto* box = new QGroupBox(Text(editor_.CombinationCaption(c)), this);
        // Combination boxes continue the GroupBox numbering after the nests, from GroupBox6.
        box->setObjectName("GroupBox" + QString::number(5 + c));
        auto* boxLayout = new QVBoxLayout(box);
        for (int s = 1; s <= LogitNestsEditor::kSlots; ++s) {
            QComboBox* list = SlotList(editor_.NestItems(), "Level2N" + QString::number(4 * (c - 1) + s) + "LB", box);
            connect(list, &QComboBox::currentIndexChanged, this, [this, c, s](int item) {
                if (refreshing_) return;
                editor_.SetUpperItem(c, s, item);
                Refresh();
            });
            upper_[c - 1][s - 1] = list;
            boxLayout->addWidget(list);
        }
        combinationRow->addWidget(box);
    }
    layout->addLayout(combinationRow);

    auto* top = new QGroupBox("Top Level", this);
    auto* topLayout = new QHBoxLayout(top);
    // The top level is read-only text that only Refresh writes, one box per combination.
    const char* const topNames[3] = {"Level3N1EB", "Level3N2LB", "Level3N3LB"};
    for (int c = 0; c < 3; ++c) {
        top_[c] = new QLineEdit(top);
        top_[c]->setObjectName(topNames[c]);
        top_[c]->setReadOnly(true);
        topLayout->addWidget(top_[c]);
    }
    layout->addWidget(top);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel("Trip Purpose:", this));
    purpose_ = SlotList(editor_.Purposes(), "TripPurposeLB", this);
    bottom->addWidget(purpose_);
    auto* applyAll = new QPushButton("Apply this structure to all purposes", this);
    applyAll->setObjectName("Button1");
    // Not auto-default, so having focus does not make it the button that Enter presses.
    applyAll->setAutoDefault(false);
    bottom->addWidget(applyAll);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName("OK");
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("Cancel");
    bottom->addWidget(buttons);
    layout->addLayout(bottom);

    connect(purpose_, &QComboBox::currentIndexChanged, this, [this](int purpose) {
        if (refreshing_) return;
        editor_.ChangePurpose(purpose);
        Refresh();
    });
    // No Refresh follows, so the lists keep showing what they showed before.
    connect(applyAll, &QPushButton::clicked, this, [this] { editor_.ApplyToAll(); });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // The editor's Ok runs before accept, while the window is still open; Cancel goes straight
        // to reject and never reaches the editor.
        editor_.Ok(ctx_);
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    Refresh();
}

void LogitNestsView::Refresh() {
    // Held for the whole pass, so every handler above returns at once on the signals that these
    // setCurrentIndex calls raise.
    refreshing_ = true;
    for (int n = 1; n <= LogitNestsEditor::kNests; ++n)
        for (int s = 1; s <= LogitNestsEditor::kSlots; ++s) {
            QComboBox* list = lower_[n - 1][s - 1];
            list->setCurrentIndex(editor_.LowerItem(n, s));
            list->setVisible(editor_.LowerVisible(n, s));
        }
    for (int c = 1; c <= LogitNestsEditor::kCombinations; ++c) {
        for (int s = 1; s <= LogitNestsEditor::kSlots; ++s) {
            QComboBox* list = upper_[c - 1][s - 1];
            list->setCurrentIndex(editor_.UpperItem(c, s));
            list->setVisible(editor_.UpperVisible(c, s));
        }
        const std::string name = editor_.TopLevel(c);
        top_[c - 1]->setText(Text(name));
        // An empty top-level name hides its box.
        top_[c - 1]->setVisible(!name.empty());
    }
    // The purpose is set last, still under the flag, so showing it does not call ChangePurpose.
    purpose_->setCurrentIndex(editor_.Purpose());
    refreshing_ = false;
}

}  // namespace kez::gui
