// The tables the last pass of an equilibrium run hands to the next project of a
// cascade: the averaged trip table or a mode table as "AddVTrips", the disutilities
// of the chosen class as the mode times, and the added base volumes.
#pragma once

#include <functional>
#include <string>

namespace kez {

struct Context;

// The conversions the exports call; a fresh table holds the program's own.
struct CascadeExportSteps {
    CascadeExportSteps();
    std::function<void(Context&, const std::string& source, const std::string& target, int destination,
                       bool perWorker, int interval)>
        ConvertBinaryTable;
    std::function<void(Context&)> WriteAddBaseFromTurnMove, WriteAddBaseFromMovements;
};

// The exports of one averaging call (`interval` 0 in a single-period run), only on
// the last pass (RemainingPasses 0). With time intervals the trip table goes out in
// the call of the last interval and the class-1 disutilities in the call of
// TransitInterval; the mode table in every call.
void ExportCascadeTables(Context& ctx, int interval, const CascadeExportSteps& steps = CascadeExportSteps());

}  // namespace kez
