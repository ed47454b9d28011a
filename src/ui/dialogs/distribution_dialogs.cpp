// Trip distribution: Gravity Model Parameters (the friction function and its
// coefficients per purpose and parameter set) and OD Table Other Parameters.
#include <string>

#include "model/context.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"

namespace kez::dialogs {

namespace {

// Control-name spellings. The third entry is "HBQ" here, while kPurposeTokens carries "HB?" for
// the captions.
const char* const kPurposeTags[8] = {"HBW", "HBNW", "HBQ", "NHB", "HB4", "HB5", "HB6", "HB7"};
// The built-in purpose names the check boxes carry until the show puts the user's in.
const char* const kPurposeTokens[8] = {"HBW", "HBNW", "HB?", "NHB", "HB4", "HB5", "HB6", "HB7"};

// For purpose 3 these give "DoHBQCB", "ExpHBQ" and "PowerHBQ". The show hook and the enable rules
// find the rows by exactly these names.
std::string DoBox(int p) { return std::string("Do") + kPurposeTags[p - 1] + "CB"; }
std::string ExpEdit(int p) { return std::string("Exp") + kPurposeTags[p - 1]; }
std::string PowerEdit(int p) { return std::string("Power") + kPurposeTags[p - 1]; }

}  // namespace

const DialogTable& GravityModel() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "TripDistribution";
        d.caption = "Gravity Model Parameters";
        d.refusalCaption = 370;  // "Distribution"
        d.sets.variant = SetVariant::RefusalBox;
        // Each rule's targets are filled in the loop below. Combined ('C') appears in both code
        // strings, so it enables the exponential and the power coefficients together.
        EnableRule exponential{"FrictionList", "EC", {}};
        EnableRule power{"FrictionList", "PC", {}};
        for (int p = 1; p <= 8; ++p) {
            d.rows.push_back(YesNoRow(DoBox(p), std::string("Do ") + kPurposeTokens[p - 1], K(Id::DoPurpose, p)));
            // Beta and Alpha [set][purpose]: the set in the first place. Disabled
            // coefficients keep their values and are still checked and stored.
            d.rows.push_back(Real(ExpEdit(p), "", Key(Id::Beta, ParameterIndex{0, p, 0, 0}, 0), false, AtLeast(-0.3)));
            // Passing false for neg lets both coefficients go negative down to their AtLeast
            // bound: -0.3 for Beta and -10 for Alpha, both inclusive.
            d.rows.push_back(Real(PowerEdit(p), "", Key(Id::Alpha, ParameterIndex{0, p, 0, 0}, 0), false, AtLeast(-10)));
            exponential.targets.push_back(ExpEdit(p));
            power.targets.push_back(PowerEdit(p));
        }
        // The friction function is stored as one of the codes E, P, F or C, shown as a list rather
        // than radio buttons.
        d.rows.push_back(OptionRow("FrictionList", "Friction Factor Function:", K(Id::Model),
                                   Items({{"Exponential", 'E'}, {"Power", 'P'}, {"Table", 'F'}, {"Combined", 'C'}}),
                                   OptionStyle::List));
        // The iteration count is held between 1 and 100.
        d.rows.push_back(SpinRow("IterationsEdit", "Iterations:", K(Id::Iterations), 1, 100));
        d.rows.push_back(YesNoRow("CompositeCB", "Composite Costs with Transit", K(Id::Composite)));
        d.rows.push_back(YesNoRow("CompositeSplitsCB", "Composite Costs Use Areas Splits", K(Id::AreaSplitComposite)));
        d.rows.push_back(YesNoRow("ForceIntraCB", "Force Given Intrazonals (AS)", K(Id::ForceGivenIntrazonals)));
        // The composite-splits box follows CompositeCB and is enabled only while that box is Y.
        d.enableRules = {exponential, power, EnableRule{"CompositeCB", "Y", {"CompositeSplitsCB"}}};
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            for (int p = 1; p <= 8; ++p) {
                // This replaces the built-in token label with the user's purpose name. For
                // example, a purpose named "Work" gives "Do Work:".
                m.field(RowNamed(m, DoBox(p))).label = "Do " + ctx.params.PurpName[static_cast<std::size_t>(p)] + ":";
                const std::string& name = ctx.params.PurpName[static_cast<std::size_t>(p)];
                m.field(RowNamed(m, ExpEdit(p))).label = "Exponential " + name + ":";
                m.field(RowNamed(m, PowerEdit(p))).label = "Power " + name + ":";
            }
        };
        return d;
    }();
    return t;
}

const DialogTable& ODTableOther() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "ODTableOther";
        d.caption = "OD Table Other Parameters";
        d.refusalCaption = 370;  // "Distribution"
        // These four rows have no parameter-set selector, unlike GravityModel, so each edits a
        // single scalar key.
        d.rows = {
            WithHint(SpinRow("FratarIterEB", "Fratar Iterations:", K(Id::FratarIter), 1, 10),
                     "Requires AddFTrips.txt and row and column factors."),
            WithHint(Real("AddVTripsFactorEB", "AddVTrips Factor:", K(Id::AddVTripsFactor), true),
                     "Applies to OD tables brought in as AddVTrips.txt or similar."),
            WithHint(Real("AddFTripsFactorEB", "AddF[D]Trips Factor:", K(Id::AddFTripsFactor), true),
                     "Applies to OD tables created with AddFTrips.txt or AddDTrips.txt."),
            WithHint(Real("MaxKFactorEB", "Maximum K Factor:", K(Id::MaxKFactor), true),
                     "Applies to OD tables created with AddFTrips.txt or AddDTrips.txt."),
        };
        return d;
    }();
    return t;
}

}  // namespace kez::dialogs
