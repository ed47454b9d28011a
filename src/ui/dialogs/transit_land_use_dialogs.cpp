// Transit Path Finding, LU Controls and Activity Allocation.
#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"

namespace kez::dialogs {

const DialogTable& TransitPaths() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "TransitPaths";
        d.caption = "Transit Path Finding";
        d.refusalCaption = 356;
        d.rows = {Real("PathSplitEB", "Path Split Parameter:", K(Id::Theta), true),
                  Real("ExLimitRegEB", "Exponential Limit, Regular:", K(Id::TransferLimitIn), true),
                  Real("ExLimitCoordEB", "Exponential Limit, Coord:", K(Id::CoordLimitIn), true),
                  Real("ExLimitS2EB", "Exponential Limit, Special 2:", K(Id::TransferLimitS2In), true),
                  Real("ExLimitS3EB", "Exponential Limit, Special 3:", K(Id::TransferLimitS3In), true),
                  Real("ExLimitStopEB", "Exponetial Limit, Stop:", K(Id::StopLimitIn), true),
                  Real("WaitThreshEB", "Wait Threshold:", K(Id::WaitThreshold), true),
                  Real("NumSeatsEB", "Number of Seats:", K(Id::Seats), true, Above(0))};
        return d;
    }();
    return t;
}

const DialogTable& LUControls() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "LUControls";
        d.caption = "LU Controls";
        // Counts outside 1..100 show, and are stored again, as the nearest end.
        d.rows = {SpinRow("InitialEB", "Initial:", K(Id::LandUseIter), 1, 100),
                  SpinRow("SubsequentEB", "Subsequent:", K(Id::SubLandUseIter), 1, 100),
                  YesNoRow("AdjustServiceCB", "Adjust Service Attractions", K(Id::AdjustService)),
                  YesNoRow("AdjustResCB", "Adjust Residential Attractions", K(Id::AdjustResidential)),
                  YesNoRow("CaptureCB", "Capture Previous Estimates", K(Id::Capture)),
                  YesNoRow("DoLandUseCB", "Do Land Use", K(Id::DoLandUse)),
                  YesNoRow("DoFullCB", "Do Full Simulation", K(Id::LoadTraffic)),
                  YesNoRow("ApplyPopCB", "Apply Population Constraints", K(Id::PopConstraint)),
                  YesNoRow("ApplyServiceCB", "Apply Service Constraints", K(Id::ServiceConstraint)),
                  YesNoRow("DeterrenceCB", "User-Supplied Deterrence", K(Id::Deterrence))};
        return d;
    }();
    return t;
}

const DialogTable& ActivityAllocation() {
    static const DialogTable t = [] {
        DialogTable d;
        d.form = "LowryModelBox";
        d.caption = "Activity Allocation";
        d.refusalCaption = 349;
        d.rows = {Real("ResLocEB", "Residential Location:", K(Id::LBeta, 1), true),
                  Real("EmplServEB", "Employee Serving:", K(Id::LBeta, 2), true),
                  Real("ResServEB", "Residence Serving", K(Id::LBeta, 3), true),
                  Real("PerDUEB", "Persons/DU:", K(Id::PopToDU), true),
                  Real("CentralEB", "Central Tendency:", K(Id::CentralTendency), true),
                  Real("RetServEB", "Retail/Service Empl:", K(Id::ReToSe), true),
                  Real("RetBasicEB", "Retail/Basic Empl:", K(Id::ReToBe), true),
                  Real("ServiceServiceEB", "Service/Service Empl:", K(Id::ServiceToService), true),
                  Real("ServiceBasicEB", "Service/Basic Empl:", K(Id::ServiceToBasic), true),
                  Real("AreaServEB", "Area/Service Empl:", K(Id::ServiceAreaEmployee), true),
                  Real("ServTotEB", "Service/Total Empl:", K(Id::ServiceToEmployment), true),
                  Real("ServPopEB", "Service/Population:", K(Id::ServiceToPopulation), true)};
        return d;
    }();
    return t;
}

}  // namespace kez::dialogs
