// Mode split: Mode Coefficients (per purpose, mode and parameter set), Nest
// Coefficients (per nest, purpose and parameter set), Mode Split Options (the
// modes' added times and occupancy sets) and Transit Disutility. Modes and
// nests that no purpose's tree holds are hidden but still stored.
#include <string>

#include "model/context.h"
#include "run/project/parameter_nests.h"
#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"

namespace kez::dialogs {

namespace {

const char* const kPurposeTags[8] = {"HBW", "HBNW", "HBQ", "NHB", "HB4", "HB5", "HB6", "HB7"};
const Id kDoModes[6] = {Id::DoThirdMode, Id::DoFourthMode, Id::DoFifthMode,
                        Id::DoSixthMode, Id::DoSeventhMode, Id::DoEighthMode};
const char* const kModeBoxes[6] = {"ThirdModeCB", "FourthModeCB", "FifthModeCB",
                                   "SixthModeCB", "SeventhModeCB", "EighthModeCB"};
const char* const kOccupancySpins[6] = {"OccSE3", "OccSE4", "OccSe5", "OccSE6", "OccSE7", "OccSE8"};
// The occupancy parameter sets a mode may name; 0 (below 1) is the purpose's usual occupancy.
constexpr int kOccupancySets = 10;

// Mode m (1..8) stands in a nest of some purpose.
bool InSomeNest(const Context& ctx, int m) {
    for (int p = 0; p < 8; ++p)
        if (IsModeInNest(ctx.params, m - 1, p)) return true;
    return false;
}

// The edits of mode m on page p: the multiplier and the constant.
std::string MultiplierEdit(int p, int m) {
    return "trealedit" + std::to_string(p == 1 ? m : 16 * (p - 1) + 2 * m - 1);
}
std::string ConstantEdit(int p, int m) { return "trealedit" + std::to_string(p == 1 ? 8 + m : 16 * (p - 1) + 2 * m); }

// Nest n (1..5) or combination c (1..3) holds something for some purpose.
bool NestInUse(const Context& ctx, int n) {
    for (int p = 1; p <= 8; ++p)
        for (int slot = 1; slot <= 4; ++slot)
            if (ctx.params.NestLevel1[static_cast<std::size_t>(p)][static_cast<std::size_t>(n)][static_cast<std::size_t>(slot)] != 'N') return true;
    return false;
}
bool CombinationInUse(const Context& ctx, int c) {
    for (int p = 1; p <= 8; ++p)
        for (int slot = 1; slot <= 4; ++slot)
            if (ctx.params.NestLevel2[static_cast<std::size_t>(p)][static_cast<std::size_t>(c)][static_cast<std::size_t>(slot)] != 'N') return true;
    return false;
}

std::string GroupBoxName(int box) { return "GroupBox" + std::to_string(box); }

// Group `i` of `level` in Nest Coefficients, in box `box`: captioned `name`, and
// with its two edits shown only while the group is `used`.
void ShowGroup(DialogModel& m, int box, int level, int i, const std::string& name, bool used) {
    const std::string k = std::to_string(i);
    const std::string l = "Level" + std::to_string(level);
    FieldState& group = m.field(RowNamed(m, GroupBoxName(box)));
    group.label = name;
    group.visible = used;
    m.field(RowNamed(m, l + "Bias" + k + "EB")).visible = used;
    m.field(RowNamed(m, l + "Const" + k + "EB")).visible = used;
}

}  // namespace

const DialogTable& NestCoefficients() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "TNestCoeffDialog";
        d.caption = "Nest Coefficients";
        d.sets.variant = SetVariant::Marking;
        d.sets.purposes = 8;
        // [set][purpose][nest]: the set in the first place, the purpose in the second.
        const auto coefficient = [](Id key, int n) { return PerPurpose(Key(key, ParameterIndex{0, 0, n, 0}, 0), 1); };
        // A group box and its two edits: group `i` of `level` (1 the nests, 2 the combinations).
        const auto group = [&d, &coefficient](int box, const std::string& title, int level, int i, Id bias, Id constant) {
            const std::string k = std::to_string(i);
            const std::string l = "Level" + std::to_string(level);
            d.rows.push_back(NoteRow(GroupBoxName(box), title + " " + k));
            d.rows.push_back(Real(l + "Bias" + k + "EB", "Logsum Parameter (utils/util):", coefficient(bias, i), false));
            d.rows.push_back(Real(l + "Const" + k + "EB", "Constant (utils):", coefficient(constant, i), false));
        };
        for (int n = 1; n <= 5; ++n) group(n, "Nest", 1, n, Id::NestBias, Id::NestConst);
        for (int c = 1; c <= 3; ++c) group(5 + c, "Combination", 2, c, Id::CombiBias, Id::CombiConst);
        d.rows.push_back(ButtonRow("Button1", "Apply these coefficients to all purposes"));
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            for (int n = 1; n <= 5; ++n)
                ShowGroup(m, n, 1, n, ctx.params.Level1NestName[static_cast<std::size_t>(n)], NestInUse(ctx, n));
            for (int c = 1; c <= 3; ++c)
                ShowGroup(m, 5 + c, 2, c, ctx.params.Level2NestName[static_cast<std::size_t>(c)], CombinationInUse(ctx, c));
        };
        // Within the set on show only; nothing is copied while a value is unreadable.
        d.hooks.button = [](DialogModel& m, Context& ctx, int) { m.ApplyToAllPurposes(ctx); };
        return d;
    }();
    return t;
}

const DialogTable& ModeCoefficients() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "TModeCoefficientsDB";
        d.caption = "Mode Coefficients";
        d.sets.variant = SetVariant::Marking;
        for (int p = 1; p <= 8; ++p) {
            d.pages.emplace_back(kPurposeTags[p - 1]);
            for (int m = 1; m <= 8; ++m) {
                // [set][purpose][mode], as "Param.txt" holds them and the mode split reads them.
                const ParameterIndex index{0, p, m, 0};
                d.rows.push_back(OnPage(Real(MultiplierEdit(p, m), "", Key(Id::ModeMultipliers, index, 0), false), p - 1));
                d.rows.push_back(OnPage(Real(ConstantEdit(p, m), "", Key(Id::ModeConstants, index, 0), false), p - 1));
            }
        }
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            for (int p = 1; p <= 8; ++p) {
                m.pageCaptions[static_cast<std::size_t>(p - 1)] = ctx.params.PurpName[static_cast<std::size_t>(p)];
                for (int mode = 1; mode <= 8; ++mode) {
                    // Auto always shows; the other modes where the purpose's nests hold them.
                    const bool shown = mode == 1 || IsModeInNest(ctx.params, mode - 1, p - 1);
                    const std::string& name = ctx.params.ModeNames[static_cast<std::size_t>(mode)];
                    FieldState& multiplier = m.field(RowNamed(m, MultiplierEdit(p, mode)));
                    multiplier.visible = shown;
                    multiplier.label = name + " Mode Multiplier (Utils/minute):";
                    FieldState& constant = m.field(RowNamed(m, ConstantEdit(p, mode)));
                    constant.visible = shown;
                    constant.label = name + " Mode Constant (Utils):";
                }
            }
        };
        return d;
    }();
    return t;
}

const DialogTable& ModeSplitOptions() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "TModeSplitOptionsDB";
        d.caption = "Mode Split Options";
        d.rows.push_back(YesNoRow("AddHighwayCB", "Add Highway times expression", K(Id::UserHTimes)));
        d.rows.push_back(YesNoRow("AddTransitCB", "Add Transit times expressions", K(Id::UserTTimes)));
        for (int m = 3; m <= 8; ++m) {
            d.rows.push_back(YesNoRow(kModeBoxes[m - 3], "", K(kDoModes[m - 3])));
            // The sets 1..10, or 0 for the usual occupancy: no set beyond the ten.
            d.rows.push_back(SpinRow(kOccupancySpins[m - 3], "Occupancy Parameter Set", K(Id::ModeOccupancy, m), 0,
                                     kOccupancySets));
        }
        d.rows.push_back(WithHint(YesNoRow("TwoWayCB", "Two-way disutilities", K(Id::TwoWayDisutilities)),
                                  "Check this box to annotate most report files."));
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            m.field(RowNamed(m, "AddTransitCB")).visible = InSomeNest(ctx, 2);
            for (int mode = 3; mode <= 8; ++mode) {
                FieldState& box = m.field(RowNamed(m, kModeBoxes[mode - 3]));
                box.label = ("Add " + ctx.params.ModeNames[static_cast<std::size_t>(mode)]).substr(0, 16);
                box.label = (box.label + " times expressions").substr(0, 34);
                const bool shown = InSomeNest(ctx, mode);
                box.visible = shown;
                m.field(RowNamed(m, kOccupancySpins[mode - 3])).visible = shown;
            }
        };
        return d;
    }();
    return t;
}

const DialogTable& TransitDisutility() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "ModeSplitBox";
        d.caption = "Transit Disutility";
        d.refusalCaption = 357;  // "Transit Disutility"
        d.sets.variant = SetVariant::RefusalBox;
        d.rows = {
            Real("WaitWBox", "Wait Weight (minutes/min):", K(Id::WaitW), true),
            Real("WalkWBox", "Access Time Weight (minutes/min):", K(Id::WalkWIn), true),
            Real("TransferWBox", "Transfer Weight (minutes/min):", K(Id::TransferW), true),
            Real("WaitPBox", "Wait Penalty (minutes):", K(Id::WaitP), true),
            Real("TransferPBox", "Transfer Penalty (minutes):", K(Id::TransferP), true),
            Real("Transfer2PBox", "Transfer Sp2 Penalty (minutes):", K(Id::TransferPS2), true),
            Real("Transfer3PBox", "Transfer Sp3 Penalty (minutes):", K(Id::TransferPS3), true),
            Real("TransferCPBox", "Coordinated Penalty (minutes):", K(Id::CoordP), true),
        };
        const char* const constants[8] = {"ConstantHBW", "ConstantHBWN", "ConstantHBQ", "ConstantNHB",
                                          "ConstantHB4", "ConstantHB5",  "ConstantHB6", "ConstantHB7"};
        for (int p = 1; p <= 8; ++p) {
            d.pages.emplace_back(kPurposeTags[p - 1]);
            const std::string tag = kPurposeTags[p - 1];
            const ParameterIndex index{0, p, 0, 0};
            // The set switch checks these page rows only (the weights are not per set).
            d.rows.push_back(OnPage(Real(constants[p - 1], "Transit Specific Constant (minutes):",
                                         Key(Id::ModeConstant, index, 0), false),
                                    p - 1));
            d.rows.push_back(OnPage(Real("TimeValue" + tag, "Transit Value of Time (cents/minute):",
                                         Key(Id::ValTime, index, 0), true, Above(0)),
                                    p - 1));
            d.rows.push_back(OnPage(Real("Composite" + tag + "EB", "Composite Cost Coeff (utils/minute):",
                                         Key(Id::CompositeCoeff, index, 0), true),
                                    p - 1));
        }
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            for (int p = 1; p <= 8; ++p)
                m.pageCaptions[static_cast<std::size_t>(p - 1)] = ctx.params.PurpName[static_cast<std::size_t>(p)];
        };
        return d;
    }();
    return t;
}

}  // namespace kez::dialogs
