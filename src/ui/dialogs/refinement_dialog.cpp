// Trip Table Refinement: the method and its settings; the controls the chosen
// method does not use are disabled (and still read and stored).
#include <string>

#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"

namespace kez::dialogs {

const DialogTable& Refinement() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "TableRefineDB";
        d.caption = "Trip Table Refinement";
        d.refusalCaption = 617;
        d.okDefault = false;
        d.rows = {
            OptionRow("RefineMethodRG", "Refinement Method", K(Id::TableRefine),
                      Items({{"None", 'N'},
                             {"Entropy (Static, Scaled)", 'E'},
                             {"Least Squares Biproportional", 'L'},
                             {"Least Squares Uniproportional (Static)", 'U'},
                             {"Least Squares, Whole", 'W'},
                             {"Least Squares, Single Factor", 'S'},
                             {"Least Squares Table Disaggregation (Static)", 'B'},
                             {"Least Squares Multiproportional (Static)", 'M'}})),
            NoteRow("Panel1", "OD mask is required"),
            SpinRow("EntropyIterEB", "Entropy Successive Approximations:", K(Id::EntropyIter), 1, 10000),
            Real("ODzeb", "Trip Table Weight:", K(Id::ODz), true),
            Real("MinODxyeb", "Minimum Adjustment:", K(Id::MinODxy), true),
            Real("MaxODxyeb", "Maximum Adjustment:", K(Id::MaxODxy), true),
            Real("ToleranceEB", "Line Search Tolerance:", K(Id::ODTolerance), true),
            Real("PrecisionEB", "Objective Precision:", K(Id::ODPrecision), true),
            Real("IgnoreODEB", "Min Link OD Flows:", K(Id::IgnoreOD), true),
            YesNoRow("AllowFactorCB", "Allow Uniform Scaling of Prior Table", K(Id::AllowFactor)),
            YesNoRow("UniformWeightCB", "Uniform Link Weighting = 1", K(Id::UniformLinkWeights)),
            OptionRow("ZoneIncludeRG", "Zones Included", K(Id::ExcludeExternals),
                      Items({{"Exclude Externals", 'E'}, {"Exclude Internals", 'I'}, {"Include All", 'A'}})),
            OptionRow("LinksIncludeRG", "Links Included", K(Id::LinksInclude),
                      Items({{"Exclude Bidirectional", 'B'}, {"Combine Bidirectional", 'C'}, {"Include All", 'A'}})),
            // Item i is class i + 1; its items are filled on show.
            [] {
                DialogRow r = OptionRow("ClassLB", "Classes:", K(Id::RefineClass), {}, OptionStyle::List);
                r.numericCodes = true;
                return r;
            }(),
            YesNoRow("TimeAdjustCB", "Do Time Adjustment, Disaggregation", K(Id::TimeAdjust)),
            Real("DisagConstEB", "Disaggregation Const:", K(Id::DisaggConstant), false),
        };
        // The controls each method uses; the minimum flows, the link group and
        // the class list are always on.
        d.enableRules = {{"RefineMethodRG", "E", {"EntropyIterEB"}},
                         {"RefineMethodRG", "LUWSBM", {"ODzeb", "ToleranceEB", "PrecisionEB"}},
                         {"RefineMethodRG", "LUB", {"MinODxyeb", "MaxODxyeb"}},
                         {"RefineMethodRG", "LUWB", {"AllowFactorCB", "ZoneIncludeRG"}},
                         {"RefineMethodRG", "LUWBM", {"UniformWeightCB"}},
                         {"RefineMethodRG", "B", {"TimeAdjustCB", "DisagConstEB"}}};
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            const ParameterStore& p = ctx.params;
            m.field(RowNamed(m, "Panel1")).visible = p.AddODMask == 'Y';
            // The older switch values: 'Y' excluded the externals, 'N' included all.
            const int zones = RowNamed(m, "ZoneIncludeRG");
            if (p.ExcludeExternals == 'Y') m.field(zones).item = 0;
            if (p.ExcludeExternals == 'N') m.field(zones).item = 2;
            std::vector<std::string> labels = {"All"};
            std::string codes(1, static_cast<char>(1));
            for (int k = 2; k <= 10; ++k) {
                labels.emplace_back(1, p.ClassList[static_cast<std::size_t>(k)]);
                codes += static_cast<char>(k);
            }
            const int classes = RowNamed(m, "ClassLB");
            m.SetItems(classes, std::move(labels), std::move(codes));
            // A class outside 1..10 selects nothing, and OK then leaves it as it is.
            m.field(classes).item = p.RefineClass >= 1 && p.RefineClass <= 10 ? p.RefineClass - 1 : -1;
        };
        return d;
    }();
    return t;
}

}  // namespace kez::dialogs
