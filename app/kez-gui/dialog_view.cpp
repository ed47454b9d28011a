/*
 * Turns a dialog model's table into widgets and keeps them in step with the model. The constructor
 * lays out the optional set spin edit and purpose list, the page tabs, the grids and one widget
 * per row, then calls Refresh. Each widget's signal calls a model method with the row index and
 * then Refresh. Refresh rewrites every widget from the model's field states, under signal blockers
 * and with refreshing_ set, so its own changes do not echo back into the model. The scroll area is
 * sized once, on the first show, against the room the screen leaves.
 */
#include "dialog_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <climits>

#include "ui/dialog_model.h"

namespace kez::gui {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

DialogView::DialogView(DialogModel& model, Context& ctx, QWidget* parent, FolderPicking pickFolder,
                       DialogOpening openDialog)
    : QDialog(parent), model_(model), ctx_(ctx), pickFolder_(std::move(pickFolder)), openDialog_(std::move(openDialog)) {
    const DialogTable& table = model.table();
    setObjectName(Q(table.form));
    // The rows in a scroll area that grows to hold them, up to the room the
    // screen leaves; OK and Cancel below it stay in view.
    auto* outer = new QVBoxLayout(this);
    scroll_ = new FittingScrollArea(this);
    auto* content = new QWidget(scroll_);
    content->setObjectName("Rows");
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);

    // Only dialogs with parameter sets get this row. Sets count from 1, so a table with three sets
    // allows 1, 2 and 3.
    if (table.sets.variant != SetVariant::None) {
        auto* row = new QHBoxLayout;
        setSpin_ = new QSpinBox(this);
        setSpin_->setObjectName(Q(table.sets.name));
        setSpin_->setRange(1, table.sets.count);
        row->addWidget(new QLabel(Q(table.sets.label), this));
        row->addWidget(setSpin_);
        row->addStretch();
        layout->addLayout(row);
        // The model decides whether the set changes. The setValue below is not blocked, so it runs
        // this handler once more with the model's current set, after which the two values agree.
        connect(setSpin_, &QSpinBox::valueChanged, this, [this](int set) {
            model_.ChangeSet(ctx_, set);
            Refresh();
            // A set that could not be left: the spin edit goes back, and that change shows nothing.
            if (setSpin_->value() != model_.CurrentSet()) setSpin_->setValue(model_.CurrentSet());
        });
        if (table.sets.purposes > 0) {
            purposeList_ = new QComboBox(this);
            purposeList_->setObjectName(Q(table.sets.purposeName));
            // Index count() - 1 is the trailing stretch, so each insert lands just before it: the
            // label, then the list, both left of the stretch.
            row->insertWidget(row->count() - 1, new QLabel(Q(table.sets.purposeLabel), this));
            row->insertWidget(row->count() - 1, purposeList_);
            connect(purposeList_, &QComboBox::currentIndexChanged, this, [this](int item) {
                if (refreshing_) return;
                // List indices count from 0 and the model's purposes from 1, so the third item is
                // purpose 3. Refresh does the reverse with CurrentPurpose() - 1.
                model_.ChangePurpose(ctx_, item + 1);
                // A purpose that could not be left: the list goes back (Refresh shows the one on show).
                Refresh();
            });
        }
    }

    // Where rows go: a form per page (and one outside the pages), a grid per grid.
    std::vector<QFormLayout*> pageForms;
    // Tabs exist only when the table has pages. pageForms and pages_ are filled in page order, so
    // index p in either is page p.
    if (!table.pages.empty()) {
        tabs_ = new QTabWidget(this);
        for (std::size_t p = 0; p < table.pages.size(); ++p) {
            auto* page = new QWidget(tabs_);
            auto* pageLayout = new QVBoxLayout(page);
            auto* form = new QFormLayout;
            pageLayout->addLayout(form);
            pageForms.push_back(form);
            pages_.push_back(page);
            tabs_->addTab(page, Q(table.pages[p]));
        }
        layout->addWidget(tabs_);
        // Refresh may set the current tab itself; refreshing_ keeps that change from reaching
        // ShowPage again.
        connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
            if (refreshing_) return;
            model_.ShowPage(ctx_, index);
            Refresh();
        });
    }
    // Rows with no page, or with a page number outside the table's pages, go into this form below
    // the tabs.
    auto* outside = new QFormLayout;
    layout->addLayout(outside);
    std::vector<QGridLayout*> grids;
    // Row 0 holds the column captions from column 1 on, and column 0 holds the row captions from
    // row 1 on. A row at gridRow 0, gridColumn 0 therefore lands in cell (1, 1).
    for (const DialogGrid& grid : table.grids) {
        auto* gridLayout = new QGridLayout;
        for (std::size_t c = 0; c < grid.columns.size(); ++c)
            gridLayout->addWidget(new QLabel(Q(grid.columns[c]), this), 0, static_cast<int>(c) + 1);
        for (std::size_t r = 0; r < grid.rows.size(); ++r)
            gridLayout->addWidget(new QLabel(Q(grid.rows[r]), this), static_cast<int>(r) + 1, 0);
        // A grid whose page is out of range is placed below the tabs, like rows without a page.
        if (grid.page >= 0 && static_cast<std::size_t>(grid.page) < pages_.size())
            static_cast<QVBoxLayout*>(pages_[static_cast<std::size_t>(grid.page)]->layout())->addLayout(gridLayout);
        else
            layout->addLayout(gridLayout);
        grids.push_back(gridLayout);
    }

    // One slot per model row, with the same index. A label slot stays null for rows in a grid and
    // for rows whose widget shows its own label.
    widgets_.assign(static_cast<std::size_t>(model.RowCount()), nullptr);
    labels_.assign(static_cast<std::size_t>(model.RowCount()), nullptr);
    for (int r = 0; r < model.RowCount(); ++r) {
        const DialogRow& row = model.row(r);
        QWidget* host = this;
        QFormLayout* form = outside;
        if (row.page >= 0 && static_cast<std::size_t>(row.page) < pages_.size()) {
            host = pages_[static_cast<std::size_t>(row.page)];
            form = pageForms[static_cast<std::size_t>(row.page)];
        }
        QWidget* widget = Build(r, host);
        widgets_[static_cast<std::size_t>(r)] = widget;
        // Check boxes, notes, buttons and radio groups carry their label text themselves (as text
        // or group title), so they take a whole form row.
        const bool ownLabel = row.kind == RowKind::YesNo || row.kind == RowKind::Note ||
                              row.kind == RowKind::Button ||
                              (row.kind == RowKind::Option && row.style == OptionStyle::Radio);
        // A grid row gets no label of its own; the grid's row and column captions name it.
        if (row.grid >= 0 && static_cast<std::size_t>(row.grid) < grids.size()) {
            grids[static_cast<std::size_t>(row.grid)]->addWidget(widget, row.gridRow + 1, row.gridColumn + 1);
        } else if (ownLabel) {
            form->addRow(widget);
        } else {
            auto* label = new QLabel(host);
            labels_[static_cast<std::size_t>(r)] = label;
            form->addRow(label, widget);
        }
    }

    // OK is the default button only when the table asks for it. Cancel is kept from becoming the
    // default when it takes the focus.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    QPushButton* ok = buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName("OK");
    ok->setDefault(table.okDefault);
    ok->setAutoDefault(table.okDefault);
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setObjectName("Cancel");
    connect(buttons, &QDialogButtonBox::accepted, this, &DialogView::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &DialogView::reject);
    // The content is handed to the scroll area only after all rows are in it.
    scroll_->setWidget(content);
    outer->addWidget(scroll_);
    outer->addWidget(buttons);
    // Fills every widget with the model's texts, values and states before the first show.
    Refresh();
}

void DialogView::showEvent(QShowEvent* event) {
    // The rows' sizes are known once they are shown with their texts.
    if (!fitted_) {
        fitted_ = true;
        FitToScreen();
    }
    QDialog::showEvent(event);
}

// Takes the content's hint plus the frame. A scroll bar's breadth is added where that size exceeds
// the room, and the result is cut to the room. Example: content 600x900 in a room of 1280x740 is
// too high, so the width grows by the vertical bar's width and the height is cut to 740.
QSize FittingScrollArea::sizeHint() const {
    const QWidget* content = widget();
    if (content == nullptr) return QScrollArea::sizeHint();
    const int frame = 2 * frameWidth();
    QSize wanted = content->sizeHint() + QSize(frame, frame);
    // A scroll bar takes room beside (or below) what it scrolls.
    if (wanted.height() > room_.height()) wanted.rwidth() += verticalScrollBar()->sizeHint().width();
    if (wanted.width() > room_.width()) wanted.rheight() += horizontalScrollBar()->sizeHint().height();
    return wanted.boundedTo(room_);
}

bool FittingScrollArea::eventFilter(QObject* watched, QEvent* event) {
    // When the content's layout asks to be redone, this hint changes too, and updateGeometry lets
    // the dialog's layout ask for it again.
    if (watched == widget() && event->type() == QEvent::LayoutRequest) updateGeometry();
    return QScrollArea::eventFilter(watched, event);
}

void FittingScrollArea::SetRoom(QSize room) {
    room_ = room;
    // A new room changes the size hint, so the layout is told to ask for it again.
    updateGeometry();
}

QSize DialogRoom(const QWidget* widget) {
    QSize room = kDialogRoom;
    // With no screen, the widget keeps kDialogRoom.
    if (const QScreen* screen = widget->screen()) {
        // The window frame's title bar lies outside the dialog.
        room = room.boundedTo(screen->availableGeometry().size() - QSize(0, kTitleBarRoom));
    }
    return room;
}

// The rows get the dialog room less what the rest of the dialog takes. Example: with a 1280x740
// room, if margins, OK and Cancel take 60 pixels of height beyond the scroll area's hint, the rows
// may take 680 before they scroll.
void DialogView::FitToScreen() {
    // What the dialog needs besides the scrolled rows: margins, OK and Cancel.
    scroll_->updateGeometry();
    const QSize rest = layout()->sizeHint() - scroll_->sizeHint();
    scroll_->SetRoom(DialogRoom(this) - rest);
    // The layout caches its size hint; invalidating it makes sizeHint below reflect the new room.
    layout()->invalidate();
    // Shown at its size hint: a window left to size itself takes at most two
    // thirds of the screen, and would scroll rows that fit.
    resize(sizeHint());
}

DialogView::~DialogView() {
    // Taking the window down moves the focus out of a field, whose "editing
    // finished" would reach a view that is half gone: the rows tell nothing more.
    for (QWidget* widget : widgets_) {
        if (widget != nullptr) widget->disconnect(this);
    }
}

// Makes the widget for one row kind and connects its signals to the matching model call. The row's
// control name becomes the widget's object name, which Control and lookups by name rely on.
QWidget* DialogView::Build(int r, QWidget* parent) {
    const DialogRow& row = model_.row(r);
    QWidget* widget = nullptr;
    switch (row.kind) {
        case RowKind::Real:
        case RowKind::Text: {
            auto* edit = new QLineEdit(parent);
            edit->setReadOnly(row.readOnly);
            // Only edits with a double click action are watched; eventFilter turns their double
            // clicks into a model call.
            if (!row.doubleClick.empty()) edit->installEventFilter(this);
            connect(edit, &QLineEdit::editingFinished, this, [this, r] {
                model_.LeaveField(ctx_, r);
                Changed();
            });
            // textEdited comes only from typing, not from setText, so Refresh writing the text
            // back does not return here. When the model keeps the old text, the cursor steps back
            // over the refused character: typing at position 5 leaves the cursor at 6, and it is
            // put back to 5.
            connect(edit, &QLineEdit::textEdited, this, [this, r, edit](const QString& text) {
                const int cursor = edit->cursorPosition();
                model_.EditText(ctx_, r, text.toStdString());
                if (edit->text() != Q(model_.field(r).text)) {
                    // Typing past the length limit: the text stays as it was.
                    edit->setText(Q(model_.field(r).text));
                    edit->setCursorPosition(std::max(0, cursor - 1));
                }
                Changed();
            });
            widget = edit;
            break;
        }
        case RowKind::YesNo: {
            auto* box = new QCheckBox(parent);
            connect(box, &QCheckBox::toggled, this, [this, r](bool checked) {
                if (refreshing_) return;
                model_.SetChecked(ctx_, r, checked);
                Changed();
            });
            widget = box;
            break;
        }
        case RowKind::Spin: {
            auto* spin = new QSpinBox(parent);
            // Equal bounds mean the row has no range, so the spin edit takes the whole int range.
            if (row.min == row.max) spin->setRange(INT_MIN, INT_MAX);  // no range
            else spin->setRange(row.min, row.max);
            connect(spin, &QSpinBox::valueChanged, this, [this, r](int value) {
                if (refreshing_) return;
                model_.SetNumber(ctx_, r, value);
                Changed();
            });
            widget = spin;
            break;
        }
        case RowKind::Option: {
            if (row.style == OptionStyle::List) {
                auto* list = new QComboBox(parent);
                for (const OptionItem& item : row.items) list->addItem(QString::fromUtf8(item.label.data(), static_cast<int>(item.label.size())));
                connect(list, &QComboBox::currentIndexChanged, this, [this, r](int index) {
                    if (refreshing_) return;
                    model_.SetItem(ctx_, r, index);
                    Changed();
                });
                widget = list;
            } else {
                auto* group = new QGroupBox(parent);
                auto* buttons = new QButtonGroup(group);
                auto* groupLayout = new QVBoxLayout(group);
                for (std::size_t i = 0; i < row.items.size(); ++i) {
                    auto* radio = new QRadioButton(
                        QString::fromUtf8(row.items[i].label.data(), static_cast<int>(row.items[i].label.size())), group);
                    buttons->addButton(radio, static_cast<int>(i));
                    groupLayout->addWidget(radio);
                }
                // idClicked comes only from user clicks, never from setChecked, so Refresh's
                // checking does not need the refreshing_ guard here.
                connect(buttons, &QButtonGroup::idClicked, this, [this, r](int id) {
                    model_.SetItem(ctx_, r, id);
                    Changed();
                });
                widget = group;
            }
            break;
        }
        case RowKind::Note: widget = new QLabel(parent); break;
        case RowKind::Button: {
            auto* button = new QPushButton(parent);
            // A row button never becomes the default, so Enter in a field does not press it.
            button->setAutoDefault(false);
            connect(button, &QPushButton::clicked, this, [this, r] {
                model_.PressButton(ctx_, r);
                AfterButton();
            });
            widget = button;
            break;
        }
    }
    widget->setObjectName(Q(row.name));
    if (!row.hint.empty()) widget->setToolTip(Q(row.hint));
    return widget;
}

// A button press or double click may leave the model a folder request or a dialog request. Each is
// taken whether or not a callback is set, and the widgets are refreshed after the picker or the
// other dialog has closed.
void DialogView::AfterButton() {
    if (const auto folder = model_.TakeFolderRequest(); folder && pickFolder_) pickFolder_(*folder);
    if (const auto request = model_.TakeDialogRequest(); request && openDialog_)
        openDialog_(request->form, request->settings);
    Changed();
}

bool DialogView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Finds the row whose widget sent the double click. The event is consumed, so the edit
        // does not also select a word.
        for (int r = 0; r < model_.RowCount(); ++r) {
            if (widgets_[static_cast<std::size_t>(r)] != watched) continue;
            model_.DoubleClick(ctx_, r);
            AfterButton();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QWidget* DialogView::Control(const QString& name) const {
    const int r = model_.RowOf(name.toStdString());
    // A name no row has gives a negative row and so a null widget.
    return r < 0 ? nullptr : widgets_[static_cast<std::size_t>(r)];
}

void DialogView::Changed() { Refresh(); }

void DialogView::Refresh() {
    refreshing_ = true;
    setWindowTitle(Q(model_.caption));
    if (tabs_ != nullptr) {
        for (int p = 0; p < tabs_->count() && static_cast<std::size_t>(p) < model_.pageCaptions.size(); ++p)
            tabs_->setTabText(p, Q(model_.pageCaptions[static_cast<std::size_t>(p)]));
    }
    // The tab changes only when it differs from the model's page; the currentChanged this sends is
    // ignored while refreshing_ is set.
    if (tabs_ != nullptr && model_.page >= 0 && model_.page < tabs_->count() && tabs_->currentIndex() != model_.page)
        tabs_->setCurrentIndex(model_.page);
    // Blocked, so setting the spin edit here does not call ChangeSet again.
    if (setSpin_ != nullptr && setSpin_->value() != model_.CurrentSet()) {
        const QSignalBlocker block(setSpin_);
        setSpin_->setValue(model_.CurrentSet());
    }
    if (purposeList_ != nullptr) {
        QStringList items;
        for (const std::string& item : model_.purposeItems) items << Q(item);
        QStringList shown;
        for (int i = 0; i < purposeList_->count(); ++i) shown << purposeList_->itemText(i);
        // The items are rebuilt only when their texts differ, so an unchanged list keeps its
        // state. Purpose 1 selects index 0.
        if (shown != items) {
            purposeList_->clear();
            purposeList_->addItems(items);
        }
        purposeList_->setCurrentIndex(model_.CurrentPurpose() - 1);
    }
    for (int r = 0; r < model_.RowCount(); ++r) {
        const DialogRow& row = model_.row(r);
        const FieldState& f = model_.field(r);
        QWidget* widget = widgets_[static_cast<std::size_t>(r)];
        // Blocks each row widget's signals while it is rewritten. A radio group's QButtonGroup is
        // a separate object, but setChecked does not send idClicked anyway.
        const QSignalBlocker block(widget);
        switch (row.kind) {
            case RowKind::Real:
            case RowKind::Text: {
                auto* edit = static_cast<QLineEdit*>(widget);
                // The text is set only when it differs, so an edit being typed in keeps its
                // cursor.
                if (edit->text() != Q(f.text)) edit->setText(Q(f.text));
                break;
            }
            case RowKind::YesNo:
                static_cast<QCheckBox*>(widget)->setChecked(f.checked);
                static_cast<QCheckBox*>(widget)->setText(Q(f.label));
                break;
            case RowKind::Spin: static_cast<QSpinBox*>(widget)->setValue(f.number); break;
            case RowKind::Option:
                if (row.style == OptionStyle::List) {
                    auto* list = static_cast<QComboBox*>(widget);
                    const std::vector<OptionItem> items = model_.ItemsOf(r);
                    bool same = list->count() == static_cast<int>(items.size());
                    for (int i = 0; same && i < list->count(); ++i)
                        same = list->itemText(i).toStdString() == items[static_cast<std::size_t>(i)].label;
                    if (!same) {
                        list->clear();
                        for (const OptionItem& item : items)
                            list->addItem(QString::fromUtf8(item.label.data(), static_cast<int>(item.label.size())));
                    }
                    // An item of -1 leaves the list with no current item.
                    list->setCurrentIndex(f.item);
                } else {
                    auto* group = static_cast<QGroupBox*>(widget);
                    group->setTitle(Q(f.label));
                    auto* buttons = group->findChild<QButtonGroup*>();
                    // When no radio button has the model's item, the checked one is cleared. An
                    // exclusive group does not let its checked button be unchecked, so exclusivity
                    // is turned off around that step.
                    if (QAbstractButton* b = buttons->button(f.item)) {
                        b->setChecked(true);
                    } else if (QAbstractButton* checked = buttons->checkedButton()) {
                        buttons->setExclusive(false);
                        checked->setChecked(false);
                        buttons->setExclusive(true);
                    }
                }
                break;
            case RowKind::Note: static_cast<QLabel*>(widget)->setText(Q(f.label)); break;
            case RowKind::Button: static_cast<QPushButton*>(widget)->setText(Q(f.label)); break;
        }
        widget->setEnabled(f.enabled);
        widget->setVisible(f.visible);
        widget->setToolTip(Q(f.hint));
        // A refused entry is red; a field that is off keeps the style's colour for disabled text.
        QPalette palette = widget->palette();
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            palette.setColor(group, QPalette::Text, f.marked ? QColor(Qt::red) : this->palette().color(group, QPalette::Text));
        }
        widget->setPalette(palette);
        // A separate label follows its widget's text, visibility and enabled state.
        if (QWidget* label = labels_[static_cast<std::size_t>(r)]) {
            static_cast<QLabel*>(label)->setText(Q(f.label));
            label->setVisible(f.visible);
            label->setEnabled(f.enabled);
        }
    }
    refreshing_ = false;
}

void DialogView::accept() {
    // The model checks and stores the entries; only when it accepts does the dialog close.
    if (model_.Ok(ctx_)) {
        QDialog::accept();
        return;
    }
    Refresh();  // refused: the entries stay, failing fields may be marked
}

void DialogView::reject() {
    // The model is told first, then the dialog closes with a rejected result.
    model_.Cancel();
    QDialog::reject();
}

}  // namespace kez::gui
