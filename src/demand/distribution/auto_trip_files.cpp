/*
 * Writes the pass's class-1 vehicle trip table to the temporary folder, under a name that carries
 * the interval only when time-interval runs average tables. It also picks the factor for a class's
 * added trip tables.
 */
#include "demand/distribution/auto_trip_files.h"

#include <algorithm>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/work_file_names.h"

namespace kez {

std::string AutoTripPath(const Context& ctx) {
    // Only this case numbers the file, so each interval keeps its own table; otherwise every write
    // replaces the one "AutoTrip.tmp".
    const bool numbered = ctx.run.DynamicRun && ctx.params.AverageTable == 'Y';
    return TemporaryPath(ctx, "AutoTrip" + IntervalSuffix(numbered, ctx.run.CurrentInterval) + ".tmp");
}

void WriteAutoTrip(Context& ctx) {
    ODRowState& od = ctx.model.odRows;
    const std::string path = AutoTripPath(ctx);
    GuardStep(ctx, [&] {
        const std::string real = ctx.files.Resolve(path);
        // A table the conversion list offers: written afresh.
        od.ODFile.Create(ctx.outputs, real, Overwrite::Afresh);
        const int zones = ctx.model.network.ZoneCount;
        const TripTableArray& table = ctx.model.TripTable;
        for (int r = 1; r <= zones; ++r) {
            // The buffer is zeroed for every origin, so destinations past the end of a short
            // TripTable row are written as 0.
            std::fill(od.ODRow.begin(), od.ODRow.end(), 0.0);
            // An origin with no row in TripTable is written as a row of zeros rather than being
            // skipped.
            if (static_cast<std::size_t>(r) < table.size()) {
                const auto& row = table[static_cast<std::size_t>(r)];
                for (int d = 1; d <= zones && static_cast<std::size_t>(d) < row.size(); ++d) {
                    od.ODRow[static_cast<std::size_t>(d)] = row[static_cast<std::size_t>(d)];
                }
            }
            WriteODRow(ctx, od.ODRow, r, 0);
        }
    });
    od.ODFile.Close();
}

double AddedTableFactor(const Context& ctx, int vehicleClass) {
    const ParameterStore& p = ctx.params;
    // 'T' takes the current interval's factor for the class from the pass table. Anything else
    // uses the fixed keys: AddVTripsFactor for class 1, ClassODFactor for the other classes.
    if (p.IntervalAddVTrips == 'T') {
        return ctx.run.pass.IntervalClassFactors[static_cast<std::size_t>(ctx.run.CurrentInterval)]
                                                [static_cast<std::size_t>(vehicleClass)];
    }
    return vehicleClass == 1 ? p.AddVTripsFactor : p.ClassODFactor[static_cast<std::size_t>(vehicleClass)];
}

}  // namespace kez
