// The report switches and Add Files: dialogs of Y/N boxes only.
#include <utility>

#include "ui/dialogs/dialog_kit.h"
#include "ui/dialogs/dialogs.h"

namespace kez::dialogs {

namespace {

struct Box {
    const char* name;
    const char* caption;
    Id key;
    const char* hint = "";
};

DialogTable Switches(const char* form, const char* caption, std::initializer_list<Box> boxes) {
    DialogTable t;
    t.form = form;
    t.caption = caption;
    for (const Box& b : boxes) t.rows.push_back(WithHint(YesNoRow(b.name, b.caption, K(b.key)), b.hint));
    return t;
}

}  // namespace

const DialogTable& NetworkReports() {
    static const DialogTable t = Switches("NetworkReports", "Network  Reports",
                                          {{"OutputCB", "Updated Network (Output.dta)", Id::Output},
                                           {"ResultCB", "Skim Tree (Result.dta)", Id::Resultt}});
    return t;
}

const DialogTable& EssentialReports() {
    static const DialogTable t = Switches("HighwayReports", "Essential Reports",
                                          {{"NodeLablCB", "Node Labels (NodeLabl.txt)", Id::NodeLabl},
                                           {"LinkLablCB", "Link Labels (LinkLabl.txt)", Id::LinkLabl},
                                           {"DistLablCB", "District Labels (DistLabl.txt)", Id::DistLabl}});
    return t;
}

const DialogTable& OtherReports() {
    static const DialogTable t = [] {
        DialogTable d = Switches(
            "OtherReports", "Other Reports",
            {{"PsAndAsCB", "Productions and Attractions (PsAndAs.txt)", Id::ProdAttr},
             {"LinkVolsCB", "Link Volumes (LinkVols.txt)", Id::LinkVols},
             {"LengthDsCB", "Trip Length Distributions (LengthDS.txt)", Id::Lengthds},
             {"VehTripsCB", "Vehicle Trips (VehTrips.txt)", Id::VehTrips},
             {"TurnMoveCB", "Turning Movements (TurnMove.txt)", Id::TurnMove},
             {"DistrictCB", "District Interchanges (District.txt)", Id::District},
             {"SelectCB", "Select Link Flows", Id::Select},
             {"DelayCB", "Intersection Delays", Id::DelayInfo},
             {"SelZonesCB", "Selected Zone Volumes (SelZones.txt)", Id::SelectZones},
             {"VHTClassesCB", "VHT Classes, Time Ratios (TRatios.txt)", Id::VHTClasses},
             {"DistanceCB", "Shortest Path Distance (Distance.txt)", Id::TripDistance},
             {"LeftTurnCB", "Left Turn Penalties", Id::TurnPenalty}});
        // The distance switch is shown but cannot be changed.
        d.hooks.show = [](DialogModel& m, Context&) { EnableRows(m, {"DistanceCB"}, false); };
        return d;
    }();
    return t;
}

const DialogTable& TransitReports() {
    static const DialogTable t =
        Switches("TransitReports", "Transit Reports",
                 {{"TResultCB", "Network Volumes (TResult.dta)", Id::TransitResult},
                  {"RevenueCB", "Route Ridership (Revenue.txt)", Id::Revenue},
                  {"TranLablCB", "Transfer Point Labels (TranLabl.txt)", Id::TransferLabels},
                  {"RouteLablCB", "Link Labels (RoutLabl.txt)", Id::RouteLabels},
                  {"TranLoadCB", "Link Loads (TranLoad.txt)", Id::TranLinkLoads},
                  {"TransVolsCB", "Transfer Volumes (TranVols.txt)", Id::TransferVolumes},
                  {"SystemStCB", "System Statistics (System.txt)", Id::SystemStat},
                  {"DistTranCB", "District Interchanges (DistTran.txt)", Id::TranDist},
                  {"TranTripCB", "Zonal Trips (TranTrip.txt", Id::TranTrip},
                  {"StatLoadCB", "Station Volumes (StatLoad.txt)", Id::StationLoads}});
    return t;
}

const DialogTable& BinaryReports() {
    static const DialogTable t =
        Switches("BinaryReports", "Binary Reports",
                 {{"AverageTripsCB", "Average Trip Table (Table.bin)", Id::AverageTable},
                  {"DisutilitiesCB", "Disutilities (HighDis.bin, TranDis.bin)", Id::Disutilities}});
    return t;
}

const DialogTable& LandUseReports() {
    static const DialogTable t =
        Switches("LandUseReports", "Land Use Reports",
                 {{"LandUseCB", "Population and Employment (LANDUSE.TXT)", Id::LandUse},
                  {"AttractCB", "Computed Attractiveness (ATTRACT.TXT)", Id::Attract},
                  {"LengthLUCB", "Trip Length Distributions (LENGTHLU.TXT)", Id::LengthLU},
                  {"HResultCB", "Results on Network (HRESULT.DTA)", Id::HResultt},
                  {"SummaryCB", "Summary Statistics (SUMMARY.TXT)", Id::SummarySt}});
    return t;
}

const DialogTable& AddFiles() {
    static const DialogTable t = [] {
        // The district-trips box stands before the factored-trips box: it is set first on show.
        DialogTable d = Switches(
            "AddFiles", "Add Files",
            {{"UserTripTableCheckBox", "Add Vehicle Trip Tables", Id::GetVehicleTrips, "AddVTrips.txt or AddVTripsN.txt"},
             {"AddtoTableCB", "Add Vehicles to Binary Tables", Id::AddToTable},
             {"AssumeVolHourCB", "Assume Hourly Volumes", Id::AssumeVolHour},
             {"AddRTripsCB", "Add Trip Table Refinements", Id::AddRTrips, "AddRTrips.txt"},
             {"AddDTripsCB", "Add District Trip Tables", Id::AddDTrips, "AddDTrips.txt"},
             {"AddFTripsCB", "Add Factored Trip Tables", Id::AddFTrips, "AddFTrips.txt"},
             {"AddPsAndAsCB", "Add Ps And As", Id::AddPsAndAs, "AddPsAs.txt"},
             {"PersonTripCB", "Add Person Trip Tables", Id::GetPersonTrips, "AddPTrips.txt"},
             {"AddCountsCB", "Add Ground Counts", Id::AddCounts, "AddCount.txt"},
             {"AddCapacityCB", "Add Capacity", Id::AddCapacity, "AddCapacity.txt"},
             {"AddTimingCB", "Add Green Times", Id::AddTiming, "AddTiming.txt"},
             {"AddETimesCB", "Add Link Extra Times", Id::AddETimes, "AddETime.txt"},
             {"AddCTimesCB", "Add Link Clock Times", Id::AddCTimes, "AddCTime.txt"},
             {"AddSplitsCB", "Add Bidirectional Splits", Id::AddSplits, "AddSplits.txt"},
             {"AddMicroTripsCB", "Add Micro Trips", Id::AddMTrips, "AddMTrips.txt"},
             {"AddBaseCB", "Add Intersection Base Volumes", Id::AddBase, "AddBase.txt"},
             {"AddPenaltyCB", "Add Intersection Turn Penalties", Id::AddPenalty, "AddPenalty.txt"},
             {"AddTransitRoutesCB", "Add Transit Routes", Id::AddTransitRoutes, "AddRoute.txt"},
             {"AddHTimesCB", "Add Highway Times", Id::AddHTimes, "AddHTime.txt"},
             {"AddTTimesCB", "Add Transit Times", Id::AddTTimes, "AddTTime.txt"},
             {"AddThirdModeCB", "Add Third Mode Times", Id::AddThirdMode, "Add3rdMd.txt"},
             {"AddFourthModeCB", "Add Fourth Mode Times", Id::AddFourthMode, "Add4thMd.txt"},
             {"AddFifthModeCB", "Add Fifth Mode Times", Id::AddFifthMode, "Add5thMd.txt"},
             {"AddSixthModeCB", "Add Sixth Mode Times", Id::AddSixthMode, "Add6thMd.txt"},
             {"AddSeventhModeCB", "Add Seventh Mode Times", Id::AddSeventhMode, "Add7thMd.txt"},
             {"AddEighthModeCB", "Add Eighth Mode Times", Id::AddEighthMode, "Add8thMd.txt"},
             {"AddParamsCB", "Add Parameter Sets", Id::AddParams, "AddParam.txt"},
             {"AddODMaskCB", "Add OD Mask", Id::AddODMask, "AddODMask.txt"},
             {"AddODKFactorsCB", "Add OD K Factors", Id::AddODKFactors}});
        d.enableRules = {{"UserTripTableCheckBox", "Y", {"AddtoTableCB", "AssumeVolHourCB"}}};
        d.hooks.show = [](DialogModel& m, Context& ctx) {
            EnableRows(m, {"AddDTripsCB"}, ctx.params.TableRefine != 'B');
            // Setting the factored box after the district box unchecks the district box.
            if (m.field(RowNamed(m, "AddFTripsCB")).checked) m.field(RowNamed(m, "AddDTripsCB")).checked = false;
        };
        d.hooks.changed = [](DialogModel& m, Context&, int row) {
            const int f = RowNamed(m, "AddFTripsCB");
            const int dd = RowNamed(m, "AddDTripsCB");
            if (row == f && m.field(f).checked) m.field(dd).checked = false;
            if (row == dd && m.field(dd).checked) m.field(f).checked = false;
        };
        return d;
    }();
    return t;
}

}  // namespace kez::dialogs
