// Assignment Options, BPR Global, Functional Classes, Reliability Parameters and
// Time Intervals.
#include <array>
#include <string>

#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"

namespace kez::dialogs {

namespace {

// Names for Real's checkForNeg argument, so that each row reads as refusing negatives or allowing
// any sign.
constexpr bool kNeg = true;
constexpr bool kAny = false;

// The facility classes in the order of the functional-class parameters: the
// standard ones, then the user-defined ones; their control-name parts.
constexpr std::array<const char*, 14> kClassNames = {"Freeway", "Expressway", "Major",  "Minor",  "Collector",
                                                     "Local",   "Other",      "User A", "User B", "User C",
                                                     "User D",  "User P",     "User Q", "User R"};
// Runs parallel to kClassNames, so class c (1..14) uses element c-1 of both arrays.
constexpr std::array<const char*, 14> kClassParts = {"Free",  "Express", "Maj",   "Min",   "Coll",  "Loc",   "Oth",
                                                     "UserA", "UserB",   "UserC", "UserD", "UserP", "UserQ", "UserR"};

// Two tabs of seven facility classes each, one grid per tab with these columns.
void ClassPages(DialogTable& d, std::vector<std::string> columns) {
    // Replaces the pages but appends the grids. InClassGrid uses the page number as the grid
    // number, so this must run while d.grids is still empty.
    d.pages = {"Standard Classes", "User Defined Classes"};
    for (int page = 0; page < 2; ++page) {
        DialogGrid grid;
        grid.page = page;
        grid.columns = columns;
        // The name index is page*7+r: page 1, row 0 gives index 7, "User A".
        for (int r = 0; r < 7; ++r) grid.rows.emplace_back(kClassNames[static_cast<std::size_t>(page * 7 + r)]);
        d.grids.push_back(grid);
    }
}

// The cell of class c (1..14) in column `column` of the class grids.
DialogRow InClassGrid(DialogRow row, int c, int column) {
    // Grid and page are both (c-1)/7, and the grid row is (c-1)%7. For c=9: grid 1, row 1, page 1,
    // which is "User B" on the user-defined tab. For c=7: grid 0, row 6, page 0, which is "Other".
    return OnPage(InGrid(std::move(row), (c - 1) / 7, (c - 1) % 7, column), (c - 1) / 7);
}

// Sets the iterations spin's tooltip from the number it holds now. Exactly 1 gets the "no
// adjustments" text; any other number gets the downgrade text.
void IterationHint(DialogModel& m) {
    FieldState& f = m.field(RowNamed(m, "IterationsEB"));
    f.hint = f.number == 1 ? "No adjustments to match path impedance."
                           : "Link reliability downgraded to match path impedance";
}

}  // namespace

const DialogTable& AssignOptions() {
    // The lambda runs once, on the first call, and the returned reference stays valid for the rest
    // of the run. The same pattern is used by every table below.
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "AssignOptions";
        d.caption = "Assignment Options";
        // Only the caption comes from a message number here; the refusal text keeps its default of
        // 355.
        d.refusalCaption = 372;
        d.rows = {SpinRow("EquilIter", "Max Equilibrium Iterations:", K(Id::EquilibriumIter), 0, 10000),
                  SpinRow("MaxLinkRMSSE", "Max Link RMS Change:", K(Id::RMSChangeCriterion), 0, 10000),
                  YesNoRow("DoDynamicsCB", "Use Time Intervals", K(Id::DoDynamics)),
                  YesNoRow("LeftHandCB", "Left Hand (UK Style) Drive", K(Id::LeftHand)),
                  YesNoRow("ReliabilityCB", "Reliability Impedance", K(Id::ReliabilityImpedance)),
                  YesNoRow("ForceVineCB", "Vine Building", K(Id::ForceVines)),
                  YesNoRow("ZoneSpreadCB", "Area Spread Assignment", K(Id::ZoneSpread)),
                  // Checked at OK whether shown or not.
                  Real("IncrementalExpBox", "Incremental Exponent:", K(Id::IncrementalExponent), kAny, Between(0.5, 2)),
                  ButtonRow("Button1", "More")};
        // Runs on every showing. The model is resident and keeps visibility between showings, so
        // without this the exponent would reopen in whatever state the last showing left it.
        d.hooks.show = [](DialogModel& m, Context&) {
            m.field(RowNamed(m, "IncrementalExpBox")).visible = false;
            m.field(RowNamed(m, "Button1")).label = "More";
        };
        // The only Button row, so the row argument is ignored. The label follows the new
        // visibility: shown gives "Less", hidden gives "More".
        d.hooks.button = [](DialogModel& m, Context&, int) {
            FieldState& exponent = m.field(RowNamed(m, "IncrementalExpBox"));
            exponent.visible = !exponent.visible;
            m.field(RowNamed(m, "Button1")).label = exponent.visible ? "Less" : "More";
        };
        return d;
    }();
    return t;
}

const DialogTable& BPRGlobal() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "BPRGlobal";
        d.caption = "BPR Global";
        d.refusalCaption = 371;
        // kNeg with AtMost(1) keeps the step between 0 and 1: 1.5 and -0.1 are both refused at OK.
        d.rows = {Real("StepEdit", "Travel Time Step Size:", K(Id::StepSize), kNeg, AtMost(1)),
                  Real("BTEdit", "Base Traffic Multiplier:", K(Id::BaseMultiplier), kNeg),
                  Real("ActualEdit", "Actual Speed Multiplier:", K(Id::ActualSpeedMultiplier), kNeg),
                  Real("FreeEdit", "Free Speed Multiplier:", K(Id::FreeSpeedMultiplier), kNeg),
                  Real("OppositeEdit", "Opposite Direction Factor:", K(Id::SecondWayAdd), kNeg),
                  Real("AutoCostsEdit", "Auto Costs per Minute:", K(Id::AutoCostRate), kNeg),
                  Real("TimeValueEdit", "Auto Value of Time:", K(Id::ValTimeLU), kNeg, Above(0)),
                  Real("TWeightEB", "Time Weight:", K(Id::ClassTimeWeight, 1), kAny),
                  Real("DWeightEB", "Distance Weight:", K(Id::ClassDistanceWeight, 1), kAny),
                  YesNoRow("BaseInMOECB", "Include Base Volumes in MOEs", K(Id::BaseInMOE))};
        return d;
    }();
    return t;
}

const DialogTable& BPRClasses() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "TBPRClasses";
        d.caption = "Functional Classes";
        d.refusalCaption = 371;
        ClassPages(d, {"V/C Muliplier", "V/C Exponent", "Hour Ave Factor", "Assign?"});
        // Adds four rows per class, in columns 0 to 3: 56 rows in all. The Real names come from
        // kClassParts, so c=3 gives "VCMMajBox", "VCEMajBox" and "HAFMajBox".
        for (int c = 1; c <= 14; ++c) {
            const std::string part = kClassParts[static_cast<std::size_t>(c - 1)];
            d.rows.push_back(InClassGrid(Real("VCM" + part + "Box", "", K(Id::VCMultiplier, c), kNeg), c, 0));
            // The open low bound refuses an exponent of exactly 0.
            d.rows.push_back(InClassGrid(Real("VCE" + part + "Box", "", K(Id::VCExponent, c), kNeg, Above(0)), c, 1));
            d.rows.push_back(InClassGrid(Real("HAF" + part + "Box", "", K(Id::GivenVolHour, c), kNeg), c, 2));
            // The check box names use the class number, "Assign1" to "Assign14", not the name
            // part.
            d.rows.push_back(InClassGrid(YesNoRow("Assign" + std::to_string(c), "", K(Id::AllowClass, c)), c, 3));
        }
        return d;
    }();
    return t;
}

const DialogTable& Reliability() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "TReliabilityDialog";
        d.caption = "Reliability Parameters";
        // The fixed texts are shown in place of the message-number caption and text.
        d.fixedRefusalCaption = "Reliability";
        d.fixedRefusalText = "Value error.";
        ClassPages(d, {"Constant", "T/To Exponent", "D Exponent", "Correlation"});
        for (int c = 1; c <= 14; ++c) {
            // Here every control name ends in the class number: c=12 gives "ConstEB12".
            const std::string n = std::to_string(c);
            d.rows.push_back(InClassGrid(Real("ConstEB" + n, "", K(Id::ReliabilityConstant, c), kNeg), c, 0));
            d.rows.push_back(InClassGrid(Real("TToEB" + n, "", K(Id::ReliabilityTToExp, c), kNeg), c, 1));
            // The D exponent is the only column that allows a negative value.
            d.rows.push_back(InClassGrid(Real("DExpEB" + n, "", K(Id::ReliabilityDExp, c), kAny), c, 2));
            d.rows.push_back(InClassGrid(Real("CovarEB" + n, "", K(Id::ReliabilityCorrelation, c), kNeg), c, 3));
        }
        // This row and the two that follow get no OnPage or InGrid, so they keep page -1 and grid
        // -1 and stand outside both tabs.
        d.rows.push_back(Real("ReliabilityWeightEB", " Impedance to standard deviation ratio:",
                              K(Id::ReliabilityWeight), kNeg));
        d.rows.push_back(SpinRow("IterationsEB", "Path bulding iterations:", K(Id::ReliabilityIterations), 1, 1000));
        d.rows.push_back(NoteRow("NoteLabel",
                                 "Note:  Reliability calculations require 2000/10 HCM signalized and some-way stop "
                                 "procedures.  Also, equilibrium iterations should be greater than 0 and vine "
                                 "building should be selected."));
        // Sets the hint on show, because the spin is filled from its parameter without a change
        // notice.
        d.hooks.show = [](DialogModel& m, Context&) { IterationHint(m); };
        // Only a change to the iterations spin updates the hint; every other row is ignored.
        d.hooks.changed = [](DialogModel& m, Context&, int row) {
            if (row == RowNamed(m, "IterationsEB")) IterationHint(m);
        };
        return d;
    }();
    return t;
}

const DialogTable& TimeIntervals() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "TrafficDynamics";
        d.caption = "Time Intervals";
        d.refusalCaption = 618;
        d.rows = {
            SpinRow("NumberIntervalsEB", "Number of Intervals:", K(Id::NumberOfIntervals), 1, 255),
            SpinRow("IntervalMinutesEB", "Minutes per Interval:", K(Id::IntervalMinutes), 1, 60),
            SpinRow("BeginIntervalEB", "Reports begin at:", K(Id::ReportIntervalBegin), 1, 255),
            SpinRow("EndIntervalEB", "Reports end at:", K(Id::ReportIntervalEnd), 1, 255),
            SpinRow("TransitIntervalEB", "Typical Interval:", K(Id::TransitInterval), 1, 255),
            YesNoRow("InterpolateCB", "Interpolate HRates", K(Id::InterpolateRates)),
            YesNoRow("ForwardPathsCB", "Dynamic Paths", K(Id::ClassDynamicPaths, 1)),
            YesNoRow("StartUpWeightCB", "Apply Weights at Spin Up", K(Id::SpinUpWeight)),
            YesNoRow("SmearCB", "Smear Volumes into Next", K(Id::SmearVolumes)),
            YesNoRow("QueueDelayCB", "Plus thru/left queue delays", K(Id::UseQueueDelays)),
            OptionRow("AddVTripsRG", "AddVTrips", K(Id::IntervalAddVTrips),
                      Items({{"Use single AddVTrips.txt with single factor", 'S'},
                             {"Use single AddVTrips.txt with CRates factors", 'T'},
                             {"Use multiple AddVTripsN.txt with single factor", 'M'}})),
            OptionRow("AddFTripsRG", "AddFTrips, AddDTrips", K(Id::IntervalAddFTrips),
                      Items({{"Use single AddF[D]Trips.txt with single factor", 'S'},
                             {"Use single AddF[D]Trips.txt with CRates factors", 'T'},
                             {"No additional factoring", 'N'}})),
            OptionRow("AddETimeRG", "AddETime", K(Id::IntervalETimes),
                      Items({{"Use single AddETime.txt", 'N'}, {"Use multiple AddETimeN.txt", 'Y'}})),
            OptionRow("AddCTimeRG", "AddCTime", K(Id::IntervalCTimes),
                      Items({{"Use single AddCTime.txt", 'N'}, {"Use multiple AddCTimeN.txt or using queue delays", 'Y'}})),
        };
        // Reports lie inside the intervals, in order; the typical interval too.
        d.crossRules = {{"BeginIntervalEB", Compare::LessEqual, "NumberIntervalsEB"},
                        {"EndIntervalEB", Compare::LessEqual, "NumberIntervalsEB"},
                        {"BeginIntervalEB", Compare::LessEqual, "EndIntervalEB"},
                        {"TransitIntervalEB", Compare::LessEqual, "NumberIntervalsEB"}};
        // Checking the queue-delay box selects item 1 of AddCTimeRG, the 'Y' item that names queue
        // delays. Unchecking it leaves that choice as it is.
        d.hooks.changed = [](DialogModel& m, Context&, int row) {
            const int queue = RowNamed(m, "QueueDelayCB");
            if (row == queue && m.field(queue).checked) m.field(RowNamed(m, "AddCTimeRG")).item = 1;
        };
        return d;
    }();
    return t;
}

}  // namespace kez::dialogs
