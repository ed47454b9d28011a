// Trip generation: Productions General, the rates dialog (attraction rates or
// the rates added to productions, as its opener asks) and Balancing Parameters.
#include <string>

#include "model/context.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"
#include "ui/rates/rate_editor.h"

namespace kez::dialogs {

namespace {

// The purposes as the controls' names spell them.
const char* const kPurposeTags[8] = {"HBW", "HBNW", "HBQ", "NHB", "HB4", "HB5", "HB6", "HB7"};
// These are the percent-of-production edits in purpose order. Their labels start empty, and the
// show hook writes each purpose's name into them.
const char* const kSplitEdits[8] = {"HBWSplit", "HBNWSplit", "HBQSplit", "NHBSplit",
                                    "HB4Split", "HB5Split",  "HB6Split", "HB7Split"};


// The rates of the eight zonal variables.
struct RateVariable {
    const char* stem;
    const char* label;
};
// Entry v - 1 is zonal variable v, which is the third index of both Coefficient and PCoefficient.
const RateVariable kVariables[8] = {
    {"Retail", "Retail Employment:"},     {"NonRetail", "Nonretail Employment:"},
    {"Dwelling", "Dwelling Units:"},      {"Demo4", "Demographic 4 (Service):"},
    {"Demo5", "Demographic 5 (CBD Retail):"}, {"Demog6", "Demographic 6"},
    {"Demog7", "Demographic 7"},          {"Demog8", "Demographic 8"},
};

// The index p is used as is, so PurpName is read at positions 1..8.
std::string PurposeLabel(const Context& ctx, int p) { return ctx.params.PurpName[static_cast<std::size_t>(p)] + ":"; }

// The edit of purpose p and variable v; the rates added to productions carry "_P".
std::string RateEdit(bool attraction, int p, int v) {
    // For purpose 1 and variable 3 this gives "DwellingHBW", or "DwellingHBW_P" for the production
    // rates. Both arrays live in one table, so their names must differ for RowNamed.
    return std::string(kVariables[v - 1].stem) + kPurposeTags[p - 1] + (attraction ? "" : "_P");
}


}  // namespace

const DialogTable& ProductionsGeneral() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "Production";
        d.caption = "Productions General";
        d.refusalCaption = 366;  // "Production"
        // The method is stored as code Y, N or C. The enable rules below key off these letters.
        d.rows.push_back(OptionRow("ProdMethodRG", "Trip Production Method", K(Id::DefaultProd),
                                   Items({{"Constant Rate per HH", 'Y'},
                                          {"Traditional, NCHRP #187", 'N'},
                                          {"Cross-classification, NCHRP #716", 'C'}})));
        d.rows.push_back(Real("TotalEdit", "Constant Rate:", K(Id::AverageProduction), true));
        // Under code Y, this rule enables the constant rate and the eight splits.
        EnableRule constantRate{"ProdMethodRG", "Y", {"TotalEdit"}};
        for (int p = 1; p <= 8; ++p) {
            // Neg is true and the upper bound is AtMost(100), so each split is held between 0 and
            // 100.
            d.rows.push_back(Real(kSplitEdits[p - 1], "", K(Id::PercentProduction, p), true, AtMost(100)));
            constantRate.targets.emplace_back(kSplitEdits[p - 1]);
        }
        d.rows.push_back(Real("InflationEdit", "Inflation Index for NCHRP #187:", K(Id::Inflation), true));
        d.rows.push_back(YesNoRow("UserProdCB", "Production Expressions", K(Id::UserProds)));
        d.rows.push_back(YesNoRow("UserAttrCB", "Attraction Expressions", K(Id::UserAttrs)));
        d.rows.push_back(ButtonRow("Button1", "Inspect PRatesN.txt"));
        // A disabled edit keeps its value and is still checked and stored.
        d.enableRules = {constantRate, EnableRule{"ProdMethodRG", "NC", {"InflationEdit"}}};
        // Only the labels change here; the split values come from PercentProduction through the
        // row keys.
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            for (int p = 1; p <= 8; ++p) m.field(RowNamed(m, kSplitEdits[p - 1])).label = PurposeLabel(ctx, p);
        };
        // Inspect opens the production-rates editor over this dialog.
        d.hooks.button = [](DialogModel& m, Context&, int) {
            // The button hook ignores the button index, which is fine because this table has a
            // single button.
            m.RequestDialog({std::string(kProductionRatesForm), {}});
        };
        return d;
    }();
    return t;
}

// One table serves both openers. It holds 64 attraction edits on Coefficient and 64 production
// edits on PCoefficient, so each of the eight pages carries 16 edits, 8 from each array.
const DialogTable& GenerationRates() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "Attraction";
        d.caption = "Trip Attraction Rates";
        d.refusalCaption = 362;  // "Attraction", for both uses
        d.sets.variant = SetVariant::RefusalBox;
        // Page p - 1 holds purpose p. These tags show until the show hook writes the user's
        // purpose names into pageCaptions.
        for (int p = 1; p <= 8; ++p) d.pages.emplace_back(kPurposeTags[p - 1]);
        // Both arrays have their edits; the show hook switches out the one not asked for.
        for (bool attraction : {true, false}) {
            // The first pass builds the attraction edits and the second builds the "_P" edits over
            // the added production rates.
            const Id key = attraction ? Id::Coefficient : Id::PCoefficient;
            for (int p = 1; p <= 8; ++p)
                for (int v = 1; v <= 8; ++v)
                    d.rows.push_back(OnPage(Real(RateEdit(attraction, p, v), kVariables[v - 1].label,
                                                 Key(key, ParameterIndex{0, p, v, 0}, 0), true),
                                            p - 1));
        }
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            // Any nonzero IsAttraction setting selects the attraction rates; zero or an absent
            // setting selects the production rates.
            const bool attraction = m.Setting("IsAttraction") != 0;
            m.caption = attraction ? "Trip Attraction Rates" : "Add Trip Production Rates";
            for (int p = 1; p <= 8; ++p) {
                m.pageCaptions[static_cast<std::size_t>(p - 1)] = ctx.params.PurpName[static_cast<std::size_t>(p)];
                for (int v = 1; v <= 8; ++v) {
                    FieldState& other = m.field(RowNamed(m, RateEdit(!attraction, p, v)));
                    other.visible = false;
                    // The edits of the array not asked for are both hidden and marked inactive. As
                    // a result, only the 64 requested edits appear across the eight pages.
                    other.inactive = true;
                }
            }
        };
        return d;
    }();
    return t;
}

const DialogTable& Balancing() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "Balancing";
        d.caption = "Balancing Parameters";
        for (int p = 1; p <= 8; ++p) {
            // The rows are named "HBWBalance", "HBQBalance" and so on, with empty labels until the
            // show hook fills them.
            d.rows.push_back(OptionRow(std::string(kPurposeTags[p - 1]) + "Balance", "", K(Id::BalanceCode, p),
                                       Items({{"Hold Prod", 'P'}, {"Hold Attr", 'A'}, {"None", 'N'}}),
                                       OptionStyle::List));
        }
        // EqualizeArray indices 4 to 8 match purposes NHB to HB7. Purposes 1 to 3 have no equalize
        // box.
        d.rows.push_back(YesNoRow("NHBProductionsCB", "Make NHB Productions Equal Attractions", K(Id::EqualizeArray, 4)));
        d.rows.push_back(YesNoRow("HB4ProductionsCB", "Make HB4 Productions Equal Attractions", K(Id::EqualizeArray, 5)));
        d.rows.push_back(YesNoRow("HB5ProductionsCB", "Make HB5 Productions Equal Attractions", K(Id::EqualizeArray, 6)));
        d.rows.push_back(YesNoRow("HB6ProductionsCB", "Make HB6 Productions Equal Attractions", K(Id::EqualizeArray, 7)));
        d.rows.push_back(YesNoRow("HB7ProductionsCB", "Make NB7 Productions Equal Attractions", K(Id::EqualizeArray, 8)));
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            for (int p = 1; p <= 8; ++p) {
                FieldState& list = m.field(RowNamed(m, std::string(kPurposeTags[p - 1]) + "Balance"));
                list.label = PurposeLabel(ctx, p);
                // A code of no item selects nothing, and OK leaves it as it is.
                const char code = ctx.params.BalanceCode[static_cast<std::size_t>(p)];
                // For example, a stored code of 'X' leaves the list with no selection instead of
                // showing one of the three choices.
                if (code != 'P' && code != 'A' && code != 'N') list.item = -1;
            }
            FieldState& nhb = m.field(RowNamed(m, "NHBProductionsCB"));
            // Only the NHB box takes the user's purpose name from PurpName[4]; the other four
            // boxes keep their built-in labels.
            nhb.label = "Make " + ctx.params.PurpName[4] + " Productions Equal Attractions";
        };
        return d;
    }();
    return t;
}

}  // namespace kez::dialogs
