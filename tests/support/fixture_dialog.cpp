/*
 * Builds the fixture dialog table once for each set variant and hands out references to the kept
 * copies. Build fills one table with its two pages, the occupancy grid, the rows, a cross rule, an
 * enable rule and a button hook. The three copies differ only in the set variant. FixtureDialog
 * keeps each copy as a function-local static, so every call for a variant returns the same table,
 * and that table lives until the program ends.
 */
#include "support/fixture_dialog.h"

#include "ui/dialog_model.h"

namespace kez::fixture {

namespace {

// The two occupancy rows differ only in the second InGrid argument and in the key index, 1 or 2,
// so each cell of the grid edits its own Occupancy entry.
DialogTable Build(SetVariant variant) {
    DialogTable t;
    t.form = "FixtureDialog";
    t.caption = "Fixture Dialog";
    t.refusalCaption = 618;
    t.pages = {"General", "Sets"};
    t.grids = {DialogGrid{1, {"Occupancy"}, {"Purpose 1", "Purpose 2"}}};
    t.sets.variant = variant;
    t.rows = {
        OnPage(RealRow("StepEdit", "Travel Time Step Size:", Key(ParameterKeyId::StepSize), true, AtMost(1)), 0),
        InGrid(RealRow("Occup1", "", Key(ParameterKeyId::Occupancy, {0, 1}, 0), true), 0, 0, 0),
        InGrid(RealRow("Occup2", "", Key(ParameterKeyId::Occupancy, {0, 2}, 0), true), 0, 1, 0),
        OnPage(YesNoRow("DynamicsCB", "Use Time Intervals", Key(ParameterKeyId::DoDynamics)), 0),
        OnPage(SpinRow("IntervalsEB", "Number of Intervals:", Key(ParameterKeyId::NumberOfIntervals), 1, 255), 0),
        OnPage(SpinRow("BeginEB", "Reports begin at:", Key(ParameterKeyId::ReportIntervalBegin), 1, 255), 0),
        OnPage(OptionRow("AddVTripsRG", "AddVTrips", Key(ParameterKeyId::IntervalAddVTrips),
                         {{"Single file", 'S'}, {"Single file with rates", 'T'}, {"Multiple files", 'M'}}),
               0),
        OnPage(OptionRow("TripTypeList", "Trip type:", Key(ParameterKeyId::TripType),
                         {{"Person trips", 'P'}, {"Vehicle trips", 'V'}}, OptionStyle::List),
               0),
        OnPage(TextRow("ModeNameEdit", "Third mode:", Key(ParameterKeyId::ModeNames, {3}), 12), 0),
        NoteRow("NoteLabel", "Note: a fixed text."),
        ButtonRow("MoreButton", "More"),
    };
    // BeginEB may not exceed IntervalsEB: with 5 intervals, a report beginning at 6 is refused.
    t.crossRules = {{"BeginEB", Compare::LessEqual, "IntervalsEB"}};
    // IntervalsEB and BeginEB are enabled only while DynamicsCB holds "Y".
    t.enableRules = {{"DynamicsCB", "Y", {"IntervalsEB", "BeginEB"}}};
    // The hook finds the note by name through RowOf rather than by position, so rows can be
    // reordered without breaking it. It ignores the context and the int argument.
    t.hooks.button = [](DialogModel& model, Context&, int) {
        model.field(model.RowOf("NoteLabel")).label = "Pressed.";
    };
    return t;
}

}  // namespace

const DialogTable& FixtureDialog(SetVariant variant) {
    // All three statics are declared before the switch, so the first call for any variant builds
    // all three tables. Local static initialisation happens once, even across threads.
    static const DialogTable refusal = Build(SetVariant::RefusalBox);
    static const DialogTable marking = Build(SetVariant::Marking);
    static const DialogTable none = Build(SetVariant::None);
    switch (variant) {
        case SetVariant::RefusalBox: return refusal;
        case SetVariant::Marking: return marking;
        // None leaves the switch and falls through to the return below. A value outside the enum
        // also gets the None table.
        case SetVariant::None: break;
    }
    return none;
}

}  // namespace kez::fixture
