// Productions Cross Classification Rates: per purpose and parameter set the
// household trip rates of 4 levels of the first variable by 5 of the second,
// and per purpose the attribute set whose names label the table.
#include <string>

#include "model/context.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"

namespace kez::dialogs {

namespace {

constexpr int kRows = 4;
constexpr int kColumns = 5;
// The pages' captions until the fourth page has been shown.
const char* const kPageTags[8] = {"HBW", "HBNW", "HB?", "NHB", "HB4", "HB5", "HB6", "HB7"};
const char* const kAttributeGroups[8] = {"AttributeSetHBWRG", "AttributeSetHBNWRG", "AttributeSetHBQRG",
                                         "AttributeSetNHBRG", "AttributeSetHB4RG",  "AttributeSetHB5RG",
                                         "AttributeSetHB6RG", "AttributeSetHB7RG"};

// Edit n (1..160) of purpose p (1..8), row r (1..4), column c (1..5): the edits
// run down the columns of a page, page after page.
int EditNumber(int p, int r, int c) { return 20 * (p - 1) + 4 * (c - 1) + r; }
std::string EditName(int p, int r, int c) { return "trealedit" + std::to_string(EditNumber(p, r, c)); }
std::string RowLabel(int p, int r) { return "RowName" + std::to_string(p) + "_" + std::to_string(r); }
std::string ColumnLabel(int p, int c) { return "ColName" + std::to_string(p) + "_" + std::to_string(c); }
std::string VariableLabel(int p) { return "Variable1Name" + std::to_string(p); }

// The labels of purpose p from its attribute set; a group without a choice (a
// stored set other than 1 or 2) shows the names of set 1.
void Relabel(DialogModel& m, const Context& ctx, int p) {
    const int item = m.field(RowNamed(m, kAttributeGroups[p - 1])).item;
    const std::size_t a = item == 1 ? 2 : 1;
    const ParameterStore& st = ctx.params;
    for (int r = 1; r <= kRows; ++r) m.field(RowNamed(m, RowLabel(p, r))).label = st.CrossClassRowName[a][static_cast<std::size_t>(r)];
    const std::string variable2 = (st.Variable2Name[a] + ", ").substr(0, 14);
    for (int c = 1; c <= kColumns; ++c)
        m.field(RowNamed(m, ColumnLabel(p, c))).label =
            (variable2 + st.CrossClassColumnName[a][static_cast<std::size_t>(c)]).substr(0, 26);
    m.field(RowNamed(m, VariableLabel(p))).label = st.Variable1Name[a];
}

}  // namespace

const DialogTable& CrossClassification() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "TCrossClassDialog";
        d.caption = "Productions Cross Classification Rates";
        d.fixedRefusalCaption = "Cross-Classification";
        d.fixedRefusalText = "Illegal values!";
        d.markRefused = true;
        d.sets.variant = SetVariant::RefusalBox;
        d.sets.label = "Parameter Set in View:";
        for (int p = 1; p <= 8; ++p) {
            d.pages.emplace_back(kPageTags[p - 1]);
            d.grids.push_back(DialogGrid{p - 1, {}, {}});
            const int grid = p - 1;
            d.rows.push_back(InGrid(OnPage(NoteRow(VariableLabel(p), "Variable 1"), p - 1), grid, -1, -1));
            for (int c = 1; c <= kColumns; ++c)
                d.rows.push_back(InGrid(OnPage(NoteRow(ColumnLabel(p, c), "Variable 2, Level " + std::to_string(c)), p - 1),
                                        grid, -1, c - 1));
            for (int r = 1; r <= kRows; ++r) {
                d.rows.push_back(
                    InGrid(OnPage(NoteRow(RowLabel(p, r), "Level " + std::to_string(r)), p - 1), grid, r - 1, -1));
                for (int c = 1; c <= kColumns; ++c) {
                    // CrossClassRates[set][purpose][row][column]: the set in the first place.
                    d.rows.push_back(InGrid(OnPage(Real(EditName(p, r, c), "",
                                                        Key(Id::CrossClassRates, ParameterIndex{0, p, r, c}, 0), true),
                                                   p - 1),
                                            grid, r - 1, c - 1));
                }
            }
            DialogRow group = OptionRow(kAttributeGroups[p - 1], "Demographic Attribute Set", K(Id::AttributeSet, p),
                                        Items({{"First Attribute Set", 1}, {"Second Attribute Set", 2}}));
            group.numericCodes = true;
            d.rows.push_back(OnPage(group, p - 1));
        }
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            for (int p = 1; p <= 8; ++p) {
                // A stored set other than 1 or 2 selects nothing, and OK leaves it as it is.
                const int set = ctx.params.AttributeSet[static_cast<std::size_t>(p)];
                if (set != 1 && set != 2) m.field(RowNamed(m, kAttributeGroups[p - 1])).item = -1;
                Relabel(m, ctx, p);
            }
        };
        d.hooks.changed = [](DialogModel& m, Context& ctx, int row) {
            for (int p = 1; p <= 8; ++p)
                if (m.row(row).name == kAttributeGroups[p - 1]) Relabel(m, ctx, p);
        };
        d.hooks.pageShown = [](DialogModel& m, Context& ctx, int page) {
            if (page != 3) return;
            for (int p = 1; p <= 8; ++p) m.pageCaptions[static_cast<std::size_t>(p - 1)] = ctx.params.PurpName[static_cast<std::size_t>(p)];
        };
        return d;
    }();
    return t;
}

}  // namespace kez::dialogs
