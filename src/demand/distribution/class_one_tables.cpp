// The user's additions to the class-1 vehicle trip table after the mode split:
// the added vehicle trips and K factors of every class file, the growth-factor
// table, and the refined or district trips.
#include <algorithm>
#include <string>

#include "demand/demand_services.h"
#include "demand/distribution/auto_trip_files.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/tables/od_rows.h"
#include "model/tables/user_tables.h"
#include "model/work_file_names.h"
#include "params/parameter_questions.h"
#include "platform/text_reader.h"
#include "refine/refine_services.h"

namespace kez {
namespace {

// Reads every existing `kind` file of the classes in use ("AddVTrips.txt",
// "AddVTripsB.txt", ... with the interval number under IntervalAddVTrips 'M')
// into the class-1 table. False when the run stopped.
// The vehicle trip files that GetVehicleTrips 'Y' asks for, none of which stands
// in the project folder: the trips were not added, which the run says (a missing
// file of one class among others is no finding: a class's tables may stand in
// another class's file, after "END OF ROWS" and its letter).
void NoteNoVehicleTripFile(Context& ctx, const std::string& names, bool perInterval) {
    std::string line = "GetVehicleTrips = Y, but none of the files it adds stands in " +
                       NormaliseFolder(ctx.run.ProjectFolder) + " (" + names + ")";
    if (perInterval) line += " for interval " + std::to_string(ctx.run.CurrentInterval);
    AddNotDoneWarningOnce(ctx, line + ": no vehicle trip table was added");
}

bool AddClassFiles(Context& ctx, const char* kind, double factor, bool kFactor) {
    const ParameterStore& p = ctx.params;
    const bool perInterval = ctx.run.DynamicRun && p.IntervalAddVTrips == 'M';
    std::string lookedFor;
    bool found = false;
    for (int c = 1; c <= 10; ++c) {
        if (c > 1 && !ClassInUse(p, c)) continue;
        const std::string name = UserTripFileName(p, kind, c, perInterval ? ctx.run.CurrentInterval : 0);
        if (perInterval) NoteUnreadTripFileSpelling(ctx, kind, c, ctx.run.CurrentInterval);
        lookedFor += (lookedFor.empty() ? "" : ", ") + name;
        const std::string path = ProjectFilePath(ctx, name);
        if (!ctx.files.Exists(path)) continue;
        found = true;
        TextReader file;
        if (!file.Open(ctx.files.Resolve(path))) {
            CloseODFilesWithFatalError(ctx, LoadMessage(ctx, 116), path, 0);  // "Cannot find ADDVTRIPS.TXT!"
            return false;
        }
        AddUserTripTable(ctx, file, {.factor = factor, .tableClass = 1, .purpose = 1, .kFactor = kFactor});
        if (ctx.Stopped()) return false;
        if (!kFactor) ctx.model.loadedDemand.UserTripTableRead = true;
        file.Close();
    }
    if (!kFactor && !found) NoteNoVehicleTripFile(ctx, lookedFor, perInterval);
    return true;
}

}  // namespace

void AddClassOneTables(Context& ctx) {
    if (ctx.Stopped()) return;
    const ParameterStore& p = ctx.params;
    RunState& run = ctx.run;
    TripTableArray& table = ctx.model.TripTable;
    if (p.GetVehicleTrips == 'Y') {
        ShowStatus(ctx, 115);  // "Adding a vehicle trip table."
        // AddedTableFactor takes an unknown IntervalAddVTrips as 'S'.
        const double factor = run.DynamicRun ? AddedTableFactor(ctx, 1) : p.AddVTripsFactor;
        if (!AddClassFiles(ctx, "AddVTrips", factor, false)) return;
    } else {
        ctx.model.loadedDemand.UserTripTableRead = false;
    }
    if (p.AddODKFactors == 'Y' && !AddClassFiles(ctx, "AddKTrips", 1.0, true)) return;
    if (p.AddFTrips == 'Y') {
        AddFratarTrips(ctx, 1, run.CurrentInterval, table);
        if (ctx.Stopped()) return;
    }

    const int interval = std::clamp(run.CurrentInterval, 0, 255);
    const bool refined = run.AddATripsExists[static_cast<std::size_t>(interval)];
    const bool refineOne = p.RefineClass == 1;
    if (!(p.AddRTrips == 'Y' || (refined && refineOne) || (p.TableRefine == 'B' && refineOne) || p.AddDTrips == 'Y')) {
        return;
    }
    if ((p.TableRefine == 'B' && !refined) || p.AddDTrips == 'Y') {
        DisaggregateDistrictTrips(ctx, 1, run.CurrentInterval, table);
        return;
    }
    const std::string name =
        "AddRTrips" + (run.DynamicRun ? std::to_string(run.CurrentInterval) : std::string()) + ".txt";
    const std::string path = ProjectFilePath(ctx, name);
    TextReader file;
    if (!ctx.files.Exists(path) || !file.Open(ctx.files.Resolve(path))) {
        // "Cannot find AddITrips.txt or AddRTrips.txt!": the file, and the key that asks for it.
        CloseODFilesWithFatalError(
            ctx, LoadMessage(ctx, 117),
            FileDetail(path, 0,
                       "not found; " + (p.AddRTrips == 'Y' ? std::string("AddRTrips = Y")
                                                           : "TableRefine = " + std::string(1, p.TableRefine)) +
                           " reads it"),
            0);
        return;
    }
    AddUserTripTable(ctx, file, {.factor = 1.0, .tableClass = 1, .purpose = 1, .keepPositive = true});
    if (!ctx.Stopped()) file.Close();
}

}  // namespace kez
