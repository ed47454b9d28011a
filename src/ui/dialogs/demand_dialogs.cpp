// Time Of Day Parameters and Vehicle Occupancy: how the hour-rates files are
// read, and the occupancies that turn person trips into vehicle trips.
#include <string>
#include <string_view>

#include "model/context.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"
#include "ui/rates/rate_editor.h"

namespace kez::dialogs {

namespace {

// The occupancy edits in purpose order.
const char* const kOccupancyEdits[8] = {"HBWOccup",     "HBNWOccup",    "HNQOccup",     "NHBOccup",
                                        "HB4Occupancy", "HB5Occupancy", "HB6Occupancy", "HB7Occupancy"};

// Inspect opens the rate-file editor `form` over the dialog.
void OpenEditor(DialogModel& m, std::string_view form) { m.RequestDialog({std::string(form), {}}); }

}  // namespace

const DialogTable& TimeOfDay() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "TimeOfDay";
        d.caption = "Time Of Day Parameters";
        d.rows = {YesNoRow("FlipCB", "Flip Directions of PtoA and AtoP from HRatesN.txt", K(Id::Flip)),
                  ButtonRow("Button2", "Inspect HRatesN.txt")};
        d.hooks.button = [](DialogModel& m, Context&, int) { OpenEditor(m, kHourRatesForm); };
        return d;
    }();
    return t;
}

const DialogTable& VehicleOccupancy() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "OccupancyBox";
        d.caption = "Vehicle Occupancy";
        d.refusalCaption = 361;  // "Occupancy"
        d.sets.variant = SetVariant::RefusalBox;
        EnableRule personOnly{"RadioGroup1", "P", {"HourAdjustCB"}};
        for (int p = 1; p <= 8; ++p) {
            // Occupancy[set][purpose]: the set goes in the first place.
            d.rows.push_back(Real(kOccupancyEdits[p - 1], "", Key(Id::Occupancy, ParameterIndex{0, p, 0, 0}, 0), true));
            personOnly.targets.emplace_back(kOccupancyEdits[p - 1]);
        }
        d.rows.push_back(OptionRow("RadioGroup1", "Trip Type", K(Id::TripType), Items({{"Person", 'P'}, {"Vehicle", 'V'}})));
        d.rows.push_back(YesNoRow("HourAdjustCB", "Perform Hour Adjustment", K(Id::DoHourAdjust)));
        d.rows.push_back(YesNoRow("Full24CB", "Full 24 Hours, Use HAF's", K(Id::Full24)));
        d.rows.push_back(YesNoRow("ExpressionsCB", "Occupancy Expressions", K(Id::UserOccups)));
        d.rows.push_back(ButtonRow("Button2", "Inspect HAdjustN.txt"));
        d.enableRules = {personOnly};
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            for (int p = 1; p <= 8; ++p)
                m.field(RowNamed(m, kOccupancyEdits[p - 1])).label = ctx.params.PurpName[static_cast<std::size_t>(p)] + ":";
        };
        d.hooks.button = [](DialogModel& m, Context&, int) { OpenEditor(m, kHourAdjustForm); };
        return d;
    }();
    return t;
}

}  // namespace kez::dialogs
