/*
 * Lays out the conversion tool's controls from the tool's fields and writes them back when an
 * action needs them. The controls are read into the tool only by Collect, which runs before "Do
 * One File Now", "Add >>" and OK; "Remove <<" acts on the list alone. ShowList rebuilds the list
 * from the tool after each add or remove and clears the selection. Otherwise the list's current
 * row is kept in the tool's selectedEntry by the currentRowChanged handler.
 */
#include "file_convert_view.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "ui/file_convert/file_convert_tool.h"

namespace kez::gui {

namespace {

// Each byte of the string becomes one character, read as Latin-1.
QString Text(const std::string& s) { return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size())); }

QPushButton* MakeButton(const char* name, const char* caption, const char* hint, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    if (hint != nullptr) b->setToolTip(hint);
    // Every button made here stays out of Enter's way unless it is made the default afterwards, as
    // OK is.
    b->setAutoDefault(false);
    return b;
}

}  // namespace

FileConvertView::FileConvertView(FileConvertTool& tool, Context& ctx, QWidget* parent)
    : QDialog(parent), tool_(tool), ctx_(ctx) {
    setObjectName("FileConvertDB");
    setWindowTitle("Convert File Formats");

    auto* group = new QGroupBox("Conversion Selection", this);
    group->setObjectName("RadioGroup1");
    group->setToolTip(FileConvertTool::kSelectionHint);
    auto* groupLayout = new QVBoxLayout(group);
    items_ = new QButtonGroup(this);
    const std::vector<std::string> captions = FileConvertTool::ItemCaptions();
    for (std::size_t i = 0; i < captions.size(); ++i) {
        auto* radio = new QRadioButton(Text(captions[i]), group);
        items_->addButton(radio, static_cast<int>(i));
        groupLayout->addWidget(radio);
    }
    // When no radio button has the tool's selection, none is checked; Collect then reads that as
    // item 0.
    if (QAbstractButton* b = items_->button(tool_.selection)) b->setChecked(true);

    auto* form = new QFormLayout;
    classes_ = new QComboBox(this);
    classes_->setObjectName("ThirdModeClassLB");
    classes_->setToolTip("Allows designating which class's OD times are placed into a newly created  HighDis.txt file.");
    for (const std::string& c : tool_.classItems) classes_->addItem(Text(c));
    classes_->setCurrentIndex(tool_.classItem);
    form->addRow("Use HighDis.txt or Distance.txt from Class:", classes_);
    interval_ = new QSpinBox(this);
    interval_->setObjectName("IntervalSE");
    interval_->setToolTip("Select the time interval (dynamic traffic assignments).");
    // The interval counts from 1 up to the tool's maximum, so a maximum of 4 allows 1 to 4.
    interval_->setRange(1, tool_.intervalMaximum);
    interval_->setValue(tool_.interval);
    interval_->setEnabled(tool_.intervalEnabled);
    form->addRow("Use Data from Interval:", interval_);

    auto* panel = new QGroupBox("SelectL, GroundL, SelMatrixL and AddSelMatrix Options", this);
    panel->setObjectName("Panel1");
    auto* panelLayout = new QFormLayout(panel);
    removeZeros_ = new QCheckBox("Remove Zero Values from Link to Link Matrix", panel);
    removeZeros_->setObjectName("RemoveZerosCB");
    removeZeros_->setToolTip("Check to reduce file size");
    removeZeros_->setChecked(tool_.removeZeros);
    panelLayout->addRow(removeZeros_);
    decimals_ = new QSpinBox(panel);
    decimals_->setObjectName("DecimalPlacesEB");
    decimals_->setToolTip("Round values to  this number of decimal places.");
    // One to four decimal places; values outside this range cannot be entered.
    decimals_->setRange(1, 4);
    decimals_->setValue(tool_.decimals);
    panelLayout->addRow("Decimal Places:", decimals_);
    minimum_ = new QLineEdit(Text(tool_.minimumText), panel);
    minimum_->setObjectName("MinimumValueEB");
    minimum_->setToolTip("Filter out numbers smaller than this value to reduce file size.");
    panelLayout->addRow("Minimum Value:", minimum_);

    auto* left = new QVBoxLayout;
    left->addWidget(group);
    left->addLayout(form);
    left->addWidget(panel);
    auto* doOne = MakeButton("Button1", "Do One File Now", "Convert exactly one file from the last simulation.", this);
    left->addWidget(doOne);

    auto* middle = new QVBoxLayout;
    middle->addStretch();
    auto* add = MakeButton("Button3", "Add >>", "Add a file to list.", this);
    remove_ = MakeButton("Button4", "Remove <<", "Remove a file from the list.", this);
    middle->addWidget(add);
    middle->addWidget(remove_);
    middle->addStretch();

    auto* right = new QVBoxLayout;
    right->addWidget(new QLabel("Automatic Conversions after Simulation:", this));
    list_ = new QListWidget(this);
    list_->setObjectName("ConversionsListLB");
    list_->setToolTip("List of files to be created on next run.");
    right->addWidget(list_);
    auto* ok = MakeButton("Button2", "OK", nullptr, this);
    ok->setDefault(true);
    right->addWidget(ok);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addLayout(middle);
    layout->addLayout(right);
    ShowList();

    // Each change of the selected entry goes to the tool, which decides whether Remove is enabled.
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        tool_.selectedEntry = row;
        remove_->setEnabled(tool_.CanRemove());
    });
    connect(doOne, &QPushButton::clicked, this, [this] {
        // Collect runs first so the conversion uses what the window shows, not what the tool last
        // held.
        Collect();
        tool_.DoOneFileNow(ctx_, ProgramConverters());
    });
    connect(add, &QPushButton::clicked, this, [this] {
        Collect();
        tool_.Add();
        ShowList();
    });
    // Removing works on the selected entry alone, so the other controls are not collected.
    connect(remove_, &QPushButton::clicked, this, [this] {
        tool_.Remove();
        ShowList();
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        // The controls are collected, the tool stores them, and only then does the dialog close
        // with an accepted result.
        Collect();
        tool_.Ok(ctx_);
        accept();
    });
}

QPushButton* FileConvertView::Button(const QString& name) const { return findChild<QPushButton*>(name); }

void FileConvertView::Collect() {
    // With no radio button checked, checkedId gives -1, which is stored as item 0.
    tool_.selection = items_->checkedId() < 0 ? 0 : items_->checkedId();
    tool_.classItem = classes_->currentIndex();
    tool_.interval = interval_->value();
    tool_.removeZeros = removeZeros_->isChecked();
    tool_.decimals = decimals_->value();
    tool_.minimumText = minimum_->text().toStdString();
}

void FileConvertView::ShowList() {
    // Blocked, so clearing and refilling do not fire currentRowChanged; the selection is reset by
    // hand below instead.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const std::string& entry : tool_.list) list_->addItem(Text(entry));
    list_->setCurrentRow(-1);
    tool_.selectedEntry = -1;
    remove_->setEnabled(tool_.CanRemove());
}

}  // namespace kez::gui
