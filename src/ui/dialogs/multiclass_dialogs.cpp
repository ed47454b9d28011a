// Multiclass (vehicle classes 2..10) and Class Splits, which Multiclass opens
// with the class letters chosen on its screen.
#include <optional>
#include <string>

#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"

namespace kez::dialogs {

namespace {

// This string is both ClassSplits' form name and the target of the dialog request sent by
// Multiclass's button. That one string links the two dialogs.
const char* const kClassSplits = "ClassSplitsDialog";

// Key of the per-class setting passed from Multiclass to ClassSplits; class 7, for example, gives
// "ValidClassList7". The Multiclass button writes keys 2..10, and the ClassSplits show hook reads
// the same keys.
std::string ValidClassSetting(int k) { return "ValidClassList" + std::to_string(k); }

// The first character of the item a list shows; none without a selection.
std::optional<char> SelectedCharacter(const DialogModel& m, int row) {
    // Reads the row's items and its selected index. A negative index, an index past the end of the
    // list, or an item with an empty label yields nothing. Otherwise it yields the label's first
    // character, so a selected "C" gives 'C'.
    const std::vector<OptionItem> items = m.ItemsOf(row);
    const int item = m.field(row).item;
    if (item < 0 || static_cast<std::size_t>(item) >= items.size() || items[static_cast<std::size_t>(item)].label.empty())
        return std::nullopt;
    return items[static_cast<std::size_t>(item)].label.front();
}

// Bias and fraction from are on while the row's multiplier (unreadable: 0) is not 0.
void EnableSplitRows(DialogModel& m) {
    // Covers the five split rows. ValueOf clears ok when the multiplier text cannot be read, which
    // turns both rows off just like a 0. Row 3's bias edit is named "BiasEb3", as in the
    // ClassSplits table, so the lookup keeps that spelling.
    for (int i = 1; i <= 5; ++i) {
        const std::string n = std::to_string(i);
        bool ok = true;
        const FieldValue v = m.ValueOf(RowNamed(m, "MultiplierEB" + n), ok);
        const bool on = ok && std::get<double>(v) != 0;
        m.field(RowNamed(m, i == 3 ? "BiasEb3" : "BiasEB" + n)).enabled = on;
        m.field(RowNamed(m, "FractionFromEB" + n)).enabled = on;
    }
}

}  // namespace

// Cached like the other tables. The grid has one row per class 2..10 (grid row k - 2) and ten
// columns. The mode lists are filled at show time, and a button hands the class letters on screen
// to Class Splits.
const DialogTable& Multiclass() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "TMulticlassDialog";
        d.caption = "Mulitclass";
        d.refusalCaption = 623;
        DialogGrid grid;
        grid.columns = {"",           "HV Proportion", "HV PCE",          "Type of Path",      "Pause for",
                        "After each", "Time Weight",   "Distance Weight", "Trip Table Factor", "Mode"};
        for (int k = 2; k <= 10; ++k) {
            const std::string n = std::to_string(k);
            grid.rows.push_back(k == 6 ? "Class 6" : "Class " + n + ":");
            const int r = k - 2;
            auto& rows = d.rows;
            rows.push_back(InGrid(OptionRow("VClassLB" + n, "", K(Id::ClassList, k), ClassLetterItems(), OptionStyle::List),
                                  0, r, 0));
            rows.push_back(InGrid(Real("HVPropEB" + n, "", K(Id::ClassHVProp, k), false), 0, r, 1));
            rows.push_back(InGrid(Real("HVPCEEB" + n, "", K(Id::ClassHVPce, k), false), 0, r, 2));
            rows.push_back(InGrid(OptionRow("PathLB" + n, "", K(Id::ClassDynamicPaths, k),
                                            Items({{"Static", 'N'}, {"Dynamic", 'Y'}, {"Free", 'F'}}), OptionStyle::List),
                                  0, r, 3));
            rows.push_back(InGrid(SpinRow("Pause" + n + "SE", "", K(Id::ClassPauseTime, k), 0, 1440), 0, r, 4));
            rows.push_back(InGrid(SpinRow("After" + n + "SE", "", K(Id::ClassAfterTime, k), 0, 1440), 0, r, 5));
            rows.push_back(InGrid(Real("TWeightEB" + n, "", K(Id::ClassTimeWeight, k), false), 0, r, 6));
            rows.push_back(InGrid(Real("DWeightEB" + n, "", K(Id::ClassDistanceWeight, k), false), 0, r, 7));
            rows.push_back(InGrid(Real("ODFactorEB" + n, "", K(Id::ClassODFactor, k), false), 0, r, 8));
            // Items filled on show: "Highway" (0), then modes 3..8 (2..7).
            DialogRow mode = OptionRow(k == 8 ? "ModwLB8" : "ModeLB" + n, "", K(Id::ClassModes, k), {}, OptionStyle::List);
            // The mode list's codes are the numbers 0 and 2..7 that the show hook supplies, not
            // letters, hence numericCodes.
            mode.numericCodes = true;
            rows.push_back(InGrid(mode, 0, r, 9));
        }
        d.grids.push_back(grid);
        d.rows.push_back(OptionRow("ClassHVActionRB", "HV PCE Action", K(Id::ClassHVAction),
                                   Items({{"Use network's PCEs for all classes, always", 'A'},
                                          {"Use network's PCEs for only class #1", 'F'},
                                          {"Use network's PCEs for all classes when nonzero only", 'E'}})));
        d.rows.push_back(ButtonRow("Button1", "View Class Splits"));
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            const ParameterStore& p = ctx.params;
            std::vector<std::string> labels = {"Highway"};
            // The codes run parallel to the labels: '\0' for Highway, then mode - 1 for each of
            // modes 3..8. So item i, for i of 1 or more, has code i + 1.
            std::string codes(1, '\0');
            for (int mode = 3; mode <= 8; ++mode) {
                labels.push_back(p.ModeNames[static_cast<std::size_t>(mode)]);
                codes += static_cast<char>(mode - 1);
            }
            for (int k = 2; k <= 10; ++k) {
                const int row = RowNamed(m, k == 8 ? "ModwLB8" : "ModeLB" + std::to_string(k));
                m.SetItems(row, labels, codes);
                // Mode 1 shows as highway too; a number beyond the list selects nothing.
                const int v = p.ClassModes[static_cast<std::size_t>(k)];
                // Item v - 1 is the one whose code is v. A stored 5 selects item 4, labelled with
                // mode 6's name. A stored 8 or more selects nothing (-1).
                m.field(row).item = v < 2 ? 0 : v <= 7 ? v - 1 : -1;
            }
        };
        // Class 1 has no grid row, and each store sets its ClassList entry to '-'.
        d.hooks.stored = [](DialogModel&, Context& ctx) { ctx.params.ClassList[1] = '-'; };
        // Reads the class lists as they are on screen, stored or not, so Class Splits sees choices
        // not yet saved. A class with nothing selected is sent as '-'.
        d.hooks.button = [](DialogModel& m, Context&, int) {
            DialogModel::DialogRequest request{kClassSplits, {}};
            for (int k = 2; k <= 10; ++k)
                request.settings[ValidClassSetting(k)] =
                    SelectedCharacter(m, RowNamed(m, "VClassLB" + std::to_string(k))).value_or('-');
            m.RequestDialog(std::move(request));
        };
        return d;
    }();
    return t;
}

// Cached like Multiclass. It has five split rows in a grid, whose from and to lists are filled at
// show time from the letters Multiclass sends. Each row's multiplier decides whether its bias and
// fraction-from edits are enabled.
const DialogTable& ClassSplits() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = kClassSplits;
        d.caption = "Class Splits";
        d.refusalCaption = 623;
        DialogGrid grid;
        grid.columns = {"From Class", "To Class", "Fraction To", "Impedance Multiplier", "Bias", "Fraction From"};
        for (int i = 1; i <= 5; ++i) {
            const std::string n = std::to_string(i);
            grid.rows.push_back(n);
            const int r = i - 1;
            auto& rows = d.rows;
            rows.push_back(InGrid(OptionRow("VClassLB" + n, "", K(Id::FromClassList, i), {}, OptionStyle::List), 0, r, 0));
            rows.push_back(InGrid(OptionRow("ComboBox" + n, "", K(Id::ToClassList, i), {}, OptionStyle::List), 0, r, 1));
            rows.push_back(InGrid(Real("FractionToEB" + n, "", K(Id::ClassSplitToFraction, i), true, AtMost(1)), 0, r, 2));
            rows.push_back(InGrid(Real("MultiplierEB" + n, "", K(Id::ClassSplitMultiplier, i), true), 0, r, 3));
            rows.push_back(InGrid(Real(i == 3 ? "BiasEb3" : "BiasEB" + n, "", K(Id::ClassSplitBias, i), false), 0, r, 4));
            rows.push_back(
                InGrid(Real("FractionFromEB" + n, "", K(Id::ClassSplitFromFraction, i), true, AtMost(1)), 0, r, 5));
        }
        d.grids.push_back(grid);
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            // "-", then the letters of the classes 2..10 chosen in Multiclass, in class order.
            std::vector<std::string> labels = {"-"};
            std::string codes = "-";
            for (int k = 2; k <= 10; ++k) {
                // Any value outside 'A'..'Z' is skipped, '-' included. For example, classes 2 'B',
                // 3 '-' and 4 'D' give the items "-", "B", "D". A letter chosen for two classes is
                // listed twice.
                const int c = m.Setting(ValidClassSetting(k));
                if (c < 'A' || c > 'Z') continue;
                labels.emplace_back(1, static_cast<char>(c));
                codes += static_cast<char>(c);
            }
            for (int i = 1; i <= 5; ++i) {
                const std::string n = std::to_string(i);
                const int from = RowNamed(m, "VClassLB" + n);
                const int to = RowNamed(m, "ComboBox" + n);
                // Both lists of a row get the same items, and then the stored letters are selected
                // in each.
                m.SetItems(from, labels, codes);
                m.SetItems(to, labels, codes);
                m.SelectCode(from, ctx.params.FromClassList[static_cast<std::size_t>(i)], 0);
                m.SelectCode(to, ctx.params.ToClassList[static_cast<std::size_t>(i)], 0);
            }
            // Runs after the stored values are selected, so the enabled state on opening matches
            // the stored multipliers.
            EnableSplitRows(m);
        };
        d.hooks.left = [](DialogModel& m, Context&, int row) {
            // Re-evaluates only on leaving a multiplier edit. Entering 0 in MultiplierEB2 disables
            // BiasEB2 and FractionFromEB2 once focus moves on.
            if (m.row(row).name.starts_with("MultiplierEB")) EnableSplitRows(m);
        };
        // The classes are stored before the values are checked, and stay stored when they are refused.
        d.hooks.check = [](DialogModel& m, Context& ctx) {
            for (int i = 1; i <= 5; ++i) {
                const std::string n = std::to_string(i);
                const auto slot = static_cast<std::size_t>(i);
                // A list with no selection keeps its stored letter, while picking "-" stores '-'.
                if (auto c = SelectedCharacter(m, RowNamed(m, "VClassLB" + n))) ctx.params.FromClassList[slot] = *c;
                if (auto c = SelectedCharacter(m, RowNamed(m, "ComboBox" + n))) ctx.params.ToClassList[slot] = *c;
            }
            // Returns true in every case, so this hook never refuses by itself.
            return true;
        };
        return d;
    }();
    return t;
}

}  // namespace kez::dialogs
