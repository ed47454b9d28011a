// Intersections General, Signalized, Some Way Stop, All Way Stop and Metered Ramps.
#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"

namespace kez::dialogs {

namespace {

constexpr bool kNeg = true;   // negatives refused
constexpr bool kAny = false;  // negatives allowed

}  // namespace

// The option codes stored here are 'N', 'Y' and '7', plus '0' for Some Way only. The show hooks of
// Signalized and SomeWayStop switch on the same codes to choose the tab they open.
const DialogTable& IntersectionsGeneral() {
    // The lambda fills a local table and returns it by value. C++ runs this initialiser once, even
    // if first calls happen at the same time. Every call then returns a reference to the same
    // table, which lives until the program ends.
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "IntersectionsGeneral";
        d.caption = "Intersections General";
        d.refusalCaption = 555;
        // The Signalized list offers three codes and the Some Way list four. Only Some Way splits
        // 2000 and 2010 into '7' and '0'. The four rate rows also carry Above(0) besides refusing
        // negatives. The Unsignalized PCE row carries AtLeast(1), so a PCE of 0.5 fails its bound
        // while 1 passes.
        d.rows = {OptionRow("SignalizedRB", "Signalized", K(Id::Signalized94),
                            Items({{"1985 HCM", 'N'}, {"1994 HCM", 'Y'}, {"2000-10 HCM", '7'}})),
                  OptionRow("SomeWayRB", "Some Way", K(Id::Someway94),
                            Items({{"1985 HCM", 'N'}, {"1994 HCM", 'Y'}, {"2000 HCM", '7'}, {"2010 HCM", '0'}})),
                  Real("AccelRateEB", "Acceleration Rate:", K(Id::AccelRate), kNeg, Above(0)),
                  Real("DecelRateEB", "Deceleration Rate:", K(Id::DecelRate), kNeg, Above(0)),
                  Real("HVAccelRateEB", "HV Acceleration Rate:", K(Id::HVAccelRate), kNeg, Above(0)),
                  Real("HVDecelRateEB", "HV Deceleration Rate:", K(Id::HVDecelRate), kNeg, Above(0)),
                  Real("StopPCEEB", "Unsignalized PCE:", K(Id::StopPCE), kNeg, AtLeast(1)),
                  YesNoRow("LeftTurnCB", "Create Exclusive LeftTurn Penalties", K(Id::LeftTurnPenalties))};
        return d;
    }();
    return t;
}

// Cached like IntersectionsGeneral. Its rows are listed in blocks by their final argument, 0
// through 6, which lines up with the seven entries of d.pages. The show hook picks which of those
// pages opens.
const DialogTable& Signalized() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "Signalized";
        d.caption = "Signalized";
        d.refusalCaption = 358;
        // The pages are indexes 0..6, and the show hook uses only 2, 3 and 4. "2000 HCM" is the
        // caption of both 4 and 5, so the hook's '7' case lands on the first of the two.
        d.pages = {"Timing", "General", "1985 HCM", "1994 HCM", "2000 HCM", "2000 HCM", "Actuation"};
        // Kept false so the page set by the show hook survives. When the method code matches no
        // case, the hook leaves m.page untouched and the tab last shown remains.
        d.firstPageOnShow = false;
        // Only the two spin rows are placed with OnPage directly. The Signal Iterations spin
        // allows 1 through 100.
        d.rows = {
            R("Max Flow Ratio, Y:", Id::GreenYMax, kNeg, {}, 0),
            R("Min Y, Major:", Id::GreenYMin, kNeg, {}, 0),
            R("Min Y, Minor, 00:", Id::GreenYMinM, kNeg, {}, 0),
            R("Min Y, Collector, 00:", Id::GreenYMinC, kNeg, {}, 0),
            R("Min Y, Local, 00:", Id::GreenYMinL, kNeg, {}, 0),
            R("Protect G Extend:", Id::GreenExtension, kNeg, {}, 0),
            OnPage(SpinRow("IntersectionIterationsEB", "Signal Iterations:", K(Id::IntersectionIterations), 1, 100), 0),
            R("Through Lost Time:", Id::LostTimeThrough, kNeg, {}, 0),
            R("Protect Lost Time:", Id::LostTimeLeft, kNeg, {}, 0),

            R("Max Opp for Left:", Id::MaxOppose, kNeg, Above(0), 1),
            R("Left Sat Adjust:", Id::LeftSatAdjust, kNeg, AtMost(1), 1),
            R("Max Left Sat Fact:", Id::MaximumFs, kNeg, AtMost(1), 1),
            R("Total/Stopped:", Id::StoppedFactor, kNeg, AtLeast(1), 1),
            R("Overflow Period:", Id::OverFlowPeriod, kNeg, AtMost(24), 1),
            R("Right Turn Factor:", Id::RightDeduct, kNeg, AtMost(1), 1),

            R("Ideal Saturation:", Id::BaseSaturation, kNeg, Above(0), 2),
            R("Max Left PCE:", Id::MaxPCE, kNeg, AtLeast(1), 2),
            R("Double Left:", Id::DoubleLeft, kNeg, AtMost(1), 2),
            R("Max X for Stops:", Id::MaxStopsX, kNeg, {}, 2),

            R("Rough Saturation:", Id::BaseSaturation94, kNeg, {}, 3),
            R("Fm Lane Adjust:", Id::FmLaneAdjust, kNeg, {}, 3),
            R("Volc Power:", Id::VolcPower, kNeg, {}, 3),
            R("QRo Power:", Id::QROPower, kNeg, {}, 3),
            R("Gq Multiplier:", Id::GqMultiplier, kNeg, {}, 3),
            R("LTC Multiplier, 1:", Id::LTCMultiplierSingle, kAny, {}, 3),
            R("LTC Multiplier, 2+:", Id::LTCMultiplierMultiple, kAny, {}, 3),
            R("LTC Power, 1:", Id::LTCPowerSingle, kNeg, {}, 3),
            R("LTC Power, 2+:", Id::LTCPowerMultiple, kNeg, {}, 3),
            R("X > 1 Power:", Id::MoreXPower, kNeg, {}, 3),
            YN("Force Defacto Left Lanes", Id::DefactoLaneCheck, 3),

            R("Overflow I Power:", Id::OverflowIPower, kNeg, {}, 4),
            R("Overflow I Multiplier:", Id::OverflowIMultiplier, kAny, {}, 4),
            R("X > 1 Power:", Id::MoreXPower97, kNeg, {}, 4),
            R("Overflow k Pretimed:", Id::KPretimed, kNeg, {}, 4),
            R("Lane Utilization 2:", Id::LaneUtil2, kNeg, {}, 4),
            R("Lane Utilization 3+:", Id::LaneUtil3, kNeg, {}, 4),
            R("Lane Util Left 2+:", Id::LaneUtil2L, kNeg, {}, 4),
            R("Green Extra:", Id::GreenExtra, kNeg, {}, 4),
            R("Critical Gap:", Id::CriticalGap, kNeg, {}, 4),
            R("Follow Up Shared:", Id::FollowUpS, kNeg, {}, 4),
            R("Follow Up Exclu:", Id::FollowUpE, kNeg, {}, 4),
            R("Ideal Saturation:", Id::IdealSat97, kNeg, {}, 4),

            R("HV PCE:", Id::SignalHVPCE, kNeg, {}, 5),
            YN("Ignore Lane Geometry for Unopposed", Id::IgnoreOneWayLanes, 5),

            OnPage(SpinRow("ActuateCycleIterEB", "Cycle Iterations:", K(Id::ActuateCycleIter), 0, 0), 6),
            R("Jam Spacing:", Id::JamSpacing, kNeg, {}, 6),
            R("Lost Time, L1:", Id::LostTimeL1, kNeg, {}, 6),
            R("Detector Length, T:", Id::DetectorLengthT, kNeg, {}, 6),
            R("Detector Length, L:", Id::DetectorLengthL, kNeg, {}, 6),
            R("Bunching, N = 1:", Id::Bunching1, kNeg, {}, 6),
            R("Bunching, N = 2:", Id::Bunching2, kNeg, {}, 6),
            R("Bunching, N > 2:", Id::Bunching3, kNeg, {}, 6),
            R("Delta, N = 1:", Id::Delta1, kNeg, {}, 6),
            R("Delta, N > 1:", Id::Delta2, kNeg, {}, 6),
            R("MPH/fps or KPH/mps:", Id::MPHtoFPS, kNeg, {}, 6),
        };
        // The single cross-field rule requires the value in GreenYMinEB to be less than or equal
        // to the one in GreenYMaxEB. A minimum of 0.3 with a maximum of 0.25 is refused, while
        // equal values pass. The rule finds its rows by these edit names.
        d.crossRules = {{"GreenYMinEB", Compare::LessEqual, "GreenYMaxEB"}};
        // The tab of the method in use; another method keeps the tab last shown.
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            // The codes follow the Signalized option of IntersectionsGeneral. 'N' (1985 HCM) opens
            // page 2, 'Y' (1994 HCM) page 3, and '7' (2000-10 HCM) page 4. These indexes must stay
            // in step with d.pages.
            switch (ctx.params.Signalized94) {
                case 'N': m.page = 2; break;
                case 'Y': m.page = 3; break;
                case '7': m.page = 4; break;
                default: break;
            }
        };
        return d;
    }();
    return t;
}

// Cached like the other tables. It has eight pages, with the rows listed page by page in the order
// of d.pages. A show hook opens the gap page of the method chosen in the Some Way option of
// IntersectionsGeneral.
const DialogTable& SomeWayStop() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "SomeWay";
        d.caption = "Some Way Stop";
        d.refusalCaption = 359;
        // The pages are indexes 0..7, and the show hook opens only 0, 1 or 3. The General, yield,
        // adjustment, roundabout and 2010 pages are reached only by switching tab.
        d.pages = {"1985 HCM",       "1994 HCM",        "General",    "2000 HCM Gaps",
                   "HCM 2000 Yield", "2000 HCM Adjust", "Roundabout", "2010 HCM"};
        d.firstPageOnShow = false;
        // The two NoteRows on page 6 have no parameter key. They separate the two-lane roundabout
        // rows from the one-lane ones.
        d.rows = {
            R("Minor Right Gap:", Id::MinorRightGap, kNeg, {}, 0),
            R("Major Left Gap:", Id::MajorLeftGap, kNeg, {}, 0),
            R("Minor Through Gap:", Id::MinorThroughGap, kNeg, {}, 0),
            YN("Divide Right Conflicts by N", Id::NDivideRight, 0),

            R("Minor Right Gap:", Id::MinorRightGap94, kNeg, {}, 1),
            R("Major Left Gap:", Id::MajorLeftGap94, kNeg, {}, 1),
            R("Minor Thru Gap:", Id::MinorThroughGap94, kNeg, {}, 1),
            R("Minor Left Gap:", Id::MinorLeftGap, kNeg, {}, 1),
            R("Minor Right Follow:", Id::MinorRightFollow, kNeg, {}, 1),
            R("Major Left Follow:", Id::MajorLeftFollow, kNeg, {}, 1),
            R("Minor Thru Follow:", Id::MinorThroughFollow, kNeg, {}, 1),
            R("Minor Left Follow:", Id::MinorLeftFollow, kNeg, {}, 1),

            R("One Lane Volume:", Id::OneLaneOfVolume, kNeg, {}, 2),
            R("Minimum Capacity:", Id::MinimumStopCapacity, kNeg, {}, 2),
            R("S5:", Id::S5, kNeg, {}, 2),
            R("S6:", Id::S6, kNeg, {}, 2),
            R("Time Period:", Id::UnSigPeriod, kNeg, {}, 2),

            R("Minor Right Gap 2:", Id::MinorR2Gap97, kNeg, {}, 3),
            R("Major Left Gap 2:", Id::MajorL2Gap97, kNeg, {}, 3),
            R("Minor Thru Gap 2:", Id::MinorT2Gap97, kNeg, {}, 3),
            R("Minor Left Gap 2:", Id::MinorL2Gap97, kNeg, {}, 3),
            R("Minor Right Gap 4:", Id::MinorR4Gap97, kNeg, {}, 3),
            R("Major Left Gap 4:", Id::MajorL4Gap97, kNeg, {}, 3),
            R("Minor Thru Gap 4:", Id::MinorT4Gap97, kNeg, {}, 3),
            R("Minor Left Gap 4:", Id::MinorL4Gap97, kNeg, {}, 3),
            R("Minor Right Follow:", Id::MinorRFollow97, kNeg, {}, 3),
            R("Major Left Follow:", Id::MajorLFollow97, kNeg, {}, 3),
            R("Minor Thru Follow:", Id::MinorTFollow97, kNeg, {}, 3),
            R("Minor Left Follow:", Id::MinorLFollow97, kNeg, {}, 3),

            R("Yield Minor R Gap:", Id::RightGapY, kNeg, {}, 4),
            R("Yield Minor T 2 Gap:", Id::ThroughGapY, kNeg, {}, 4),
            R("Yield Minor L 2 Gap:", Id::LeftGapY, kNeg, {}, 4),
            R("Yield Minor T 4 Gap:", Id::ThroughGapY4, kNeg, {}, 4),
            R("Yield Minor L 4 Gap:", Id::LeftGapY4, kNeg, {}, 4),
            R("Yield Minor R Follow:", Id::RightFollowY, kNeg, {}, 4),
            R("Yield Minor T Follow:", Id::ThroughFollowY, kNeg, {}, 4),
            R("Yield Minor L Follow", Id::LeftFollowY, kNeg, {}, 4),

            R("HV Gap 1 Fact:", Id::StopHV1GapFact, kNeg, {}, 5),
            R("HV Gap 2+ Fact:", Id::StopHV2GapFact, kNeg, {}, 5),
            R("HV Follow 1 Fact:", Id::StopHV1FollowFact, kNeg, {}, 5),
            R("HV Follow 2+ Fact::", Id::StopHV2FollowFact, kNeg, {}, 5),
            R("1 Sign Left Adj:", Id::OneSignLeftAdjust, kNeg, {}, 5),

            OnPage(NoteRow("TwoLanesNote", "Two Circulating Lanes"), 6),
            R("Right Lane Gap:", Id::RLaneGapRA, kNeg, {}, 6),
            R("Left Lane Gap:", Id::LLaneGapRA, kNeg, {}, 6),
            R("Right Lane Follow:", Id::RLaneFollowRA, kNeg, {}, 6),
            R("Left Lane Follow:", Id::LLaneFollowRA, kNeg, {}, 6),
            R("Circulating Split:", Id::CirculatingSplit, kNeg, {}, 6),
            OnPage(NoteRow("OneLaneNote", "One Circulating Lane"), 6),
            R("Any Lane Gap:", Id::LaneGap1RA, kNeg, {}, 6),
            R("Any Lane Follow:", Id::LaneFollow1RA, kNeg, {}, 6),
            R("Intrabunch h:", Id::IntraBunchHeadway, kNeg, {}, 6),

            R("Minor Right Gap 6:", Id::MinorR6Gap97, kNeg, {}, 7),
            R("Major Left Gap 6:", Id::MajorL6Gap97, kNeg, {}, 7),
            R("Minor Thru Gap 6:", Id::MinorT6Gap97, kNeg, {}, 7),
            R("Minor Left Gap 6:", Id::MinorL6Gap97, kNeg, {}, 7),
        };
        // '7' (2000 HCM) and '0' (2010 HCM) both open page 3, "2000 HCM Gaps", not page 7, "2010
        // HCM". Any other code leaves the page as it was.
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            switch (ctx.params.Someway94) {
                case 'N': m.page = 0; break;
                case 'Y': m.page = 1; break;
                case '7':
                case '0': m.page = 3; break;
                default: break;
            }
        };
        return d;
    }();
    return t;
}

// A single-page table. Its Delay Formula option uses its own codes, 'M', '4' and '7', separate
// from the Some Way codes of IntersectionsGeneral. Its iterations spin allows 1 through 100.
const DialogTable& AllWayStop() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "AllWayStop";
        d.caption = "All Way Stop";
        d.refusalCaption = 360;
        // The unit wait and the two move-up rows refuse negatives, while every other wait row
        // accepts them. Two rows carry hints naming the only delay method they apply to.
        d.rows = {Real("UnitWaitEB", "Subject Unit Wait:", K(Id::UnitWait), kNeg),
                  Real("SLeftWaitEB", "1 Left Wait:", K(Id::SLeftWaitH), kAny),
                  Real("OSLeftWaitEB", "2+ Lefts Wait:", K(Id::OSLeftWaitH), kAny),
                  Real("SRightWaitEB", "1 Right Wait:", K(Id::SRightWaitH), kAny),
                  Real("OSRightWaitEB", "2+ Rights Wait:", K(Id::OSRightWaitH), kAny),
                  Real("SLaneWaitEB", "Another Lane Wait:", K(Id::SLaneWaitH), kAny),
                  Real("OppLaneWait1EB", "1 Opp Lane Wait:", K(Id::OppLaneWait1H), kAny),
                  Real("OppLaneWait2EB", "2+ Opp Lanes Wait:", K(Id::OppLaneWait2H), kAny),
                  Real("MoveUpBaseEB", "1 Lane Move Up", K(Id::MoveUpBaseH), kNeg),
                  Real("MoveUpLaneEB", "Add Lane Move Up", K(Id::MoveUpLaneH), kNeg),
                  Real("CAddUnitSEB", "1 Lane Added Wait:", K(Id::CAddUnitSH), kAny),
                  Real("CAddUnitEEB", "1+Right Added Wait:", K(Id::CAddUnitEH), kAny),
                  Real("CAddUnit2EB", "2 Lane Added Wait:", K(Id::CAddUnit2H), kAny),
                  Real("CAddUnit3EB", "3 Lane Added Wait:", K(Id::CAddUnit3H), kAny),
                  WithHint(Real("AllWayHVFactEB", "HV Factor:", K(Id::HVAllWayFact), kNeg), "1997 Delay Only"),
                  WithHint(Real("DelayCoeffEB", "Delay Coefficient 94:", K(Id::DelayCoeff), kNeg), "1994 Delay Only"),
                  SpinRow("AllWayIterEB", "All-Way Iterations:", K(Id::AllWayIterations), 1, 100),
                  OptionRow("RadioGroup1", "Delay Formula", K(Id::AllWayDelayF),
                            Items({{"M/G/1 Queuing Model", 'M'}, {"1994 HCM", '4'}, {"2000 HCM", '7'}}))};
        return d;
    }();
    return t;
}

// Cached like the other tables. Every row refuses negatives and also carries a bound.
const DialogTable& MeteredRamps() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "MeteredRamps";
        d.caption = "Metered Ramps";
        d.refusalCaption = 515;
        // The period and volume fractions are held by Inside(0, 1). The low V/C limit sits below 1
        // and the high one above 1, which keeps low under high without a cross rule, e.g. 0.8 and
        // 1.2.
        d.rows = {Real("OneLaneCapEB", "One Lane Capacity:", K(Id::RampOneLaneCapacity), kNeg, Above(0)),
                  Real("TwoLaneCapEB", "Two Lane Capacity:", K(Id::RampTwoLaneCapacity), kNeg, Above(0)),
                  Real("TotalRampPeriodEB", "Time Period (h):", K(Id::TotalRampPeriod), kNeg, Above(0)),
                  Real("MeteredPeriodFractEB", "Metered Period Fraction:", K(Id::MeteredPeriodFraction), kNeg, Inside(0, 1)),
                  Real("MeteredVolumeFractEB", "Metered Volume Fraction:", K(Id::MeteredVolumeFraction), kNeg, Inside(0, 1)),
                  Real("QueueVCLimitEB", "Low V/C Interpolation:", K(Id::QueueVCLimit), kNeg, Below(1)),
                  Real("StorageVCLimitEB", "High V/C Interpolation:", K(Id::StorageVCLimit), kNeg, Above(1)),
                  Real("MeterGreenEB", "Meter Green Time (s)", K(Id::MeterGreen), kNeg, Above(0)),
                  Real("JamDensityEB", "Jam Density (veh/mile):", K(Id::JamDensity), kNeg, Above(0))};
        return d;
    }();
    return t;
}

}  // namespace kez::dialogs
