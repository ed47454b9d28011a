// The expression dialog: one dialog for the eleven tables of expressions over
// zone values (productions, attractions, occupancies and the added times of
// each mode). The menu command's settings pick the table; the other tables'
// edits stay hidden and store back what they showed.
#include <string>

#include "model/context.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"

namespace kez::dialogs {

namespace {

constexpr int kTables = 11;

// The edit of purpose `p` in table `status` (1..11).
std::string EditName(int status, int p) { return "Edit" + std::to_string(p) + "_" + std::to_string(status); }

// The text of purpose `p` in table `status`, the set in the first place.
ParameterRef TableText(int status, int p) {
    const ParameterIndex index{0, p, 0, 0};
    switch (status) {
        case 1: return Key(Id::ProdString, index, 0);
        case 2: return Key(Id::AttrString, index, 0);
        case 3: return Key(Id::OccupString, index, 0);
        case 4: return Key(Id::HTimesString, index, 0);
        case 5: return Key(Id::TTimesString, index, 0);
        default: return Key(Id::ThirdModeString, ParameterIndex{0, p, status - 3, 0}, 0);
    }
}

// Which table the opener asked for.
int StatusOf(const DialogModel& m) {
    int status = m.Setting("IsOccupancy") != 0 ? 3 : m.Setting("IsProduction") != 0 ? 1 : 2;
    if (m.Setting("IsAMode") != 0) status = m.Setting("WhichMode") + 4;
    return status;
}

}  // namespace

const DialogTable& Expressions() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "GenerationStringDB";
        d.caption = "Trip Production Expressions";
        d.sets.variant = SetVariant::RefusalBox;  // nothing is checked, so no box ever shows
        d.sets.name = "SpinEdit1";
        for (int status = 1; status <= kTables; ++status)
            for (int p = 1; p <= 8; ++p) d.rows.push_back(TextRow(EditName(status, p), "", TableText(status, p), 0));
        d.rows.push_back(NoteRow("Label10",
                                 "User-defined mode times start at 7200 unless an add-times file overwrites them: "
                                 "an expression that alone makes a mode's times must first subtract 7200. "
                                 "Units are minutes."));
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            const int status = StatusOf(m);
            for (int s = 1; s <= kTables; ++s)
                for (int p = 1; p <= 8; ++p) {
                    FieldState& f = m.field(RowNamed(m, EditName(s, p)));
                    f.visible = s == status;
                    f.label = ctx.params.PurpName[static_cast<std::size_t>(p)];
                }
            static const char* const kCaptions[] = {"Trip Production Expressions", "Trip Attraction Expressions",
                                                     "Vehicle Occupancy Expressions", "Add Highway Times Expressions",
                                                     "Add Transit Times Expressions"};
            if (status >= 1 && status <= 5) {
                m.caption = kCaptions[status - 1];
            } else if (status >= 6 && status <= kTables) {
                m.caption = (ctx.params.ModeNames[static_cast<std::size_t>(status - 3)] + " Times Expressions").substr(0, 30);
            }
            m.field(RowNamed(m, "Label10")).visible = status >= 6;
        };
        return d;
    }();
    return t;
}

}  // namespace kez::dialogs
