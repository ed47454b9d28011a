// The dialogs that are built. Each dialog's table lives in a file of its own
// under dialogs/; add one line here for it.
#include "ui/dialog_registry.h"

#include <vector>

#include "ui/dialogs/dialogs.h"

namespace kez {

// Builds the list once, on the first call, as a function-local static, and returns a span over it,
// so every caller sees the same storage for the rest of the run. Each entry holds only a pointer
// to its table function; no table is built here. The table is built the first time that pointer is
// called.
std::span<const DialogEntry> DialogRegistry() {
    using L = DialogLifetime;
    // The forms are string literals, so the string_views in the entries stay valid. FindDialog
    // returns the first match, so a repeated form name would hide the later entry.
    static const std::vector<DialogEntry> entries = {
        {"DirectoryDB", L::Resident, &dialogs::RunControls},
        {"AddFiles", L::Resident, &dialogs::AddFiles},
        {"AssignOptions", L::Resident, &dialogs::AssignOptions},
        {"BPRGlobal", L::Resident, &dialogs::BPRGlobal},
        {"TBPRClasses", L::OnDemand, &dialogs::BPRClasses},
        {"TReliabilityDialog", L::OnDemand, &dialogs::Reliability},
        {"TrafficDynamics", L::Resident, &dialogs::TimeIntervals},
        {"IntersectionsGeneral", L::Resident, &dialogs::IntersectionsGeneral},
        {"Signalized", L::Resident, &dialogs::Signalized},
        {"SomeWay", L::Resident, &dialogs::SomeWayStop},
        {"AllWayStop", L::Resident, &dialogs::AllWayStop},
        {"MeteredRamps", L::Resident, &dialogs::MeteredRamps},
        {"TMulticlassDialog", L::OnDemand, &dialogs::Multiclass},
        {"ClassSplitsDialog", L::Resident, &dialogs::ClassSplits},
        {"Production", L::Resident, &dialogs::ProductionsGeneral},
        {"Attraction", L::Resident, &dialogs::GenerationRates},
        {"Balancing", L::Resident, &dialogs::Balancing},
        {"TCrossClassDialog", L::OnDemand, &dialogs::CrossClassification},
        {"TripDistribution", L::Resident, &dialogs::GravityModel},
        {"ODTableOther", L::Resident, &dialogs::ODTableOther},
        {"TimeOfDay", L::Resident, &dialogs::TimeOfDay},
        {"OccupancyBox", L::Resident, &dialogs::VehicleOccupancy},
        {"GenerationStringDB", L::Resident, &dialogs::Expressions},
        {"TNestCoeffDialog", L::OnDemand, &dialogs::NestCoefficients},
        {"TModeCoefficientsDB", L::OnDemand, &dialogs::ModeCoefficients},
        {"TModeSplitOptionsDB", L::OnDemand, &dialogs::ModeSplitOptions},
        {"ModeSplitBox", L::Resident, &dialogs::TransitDisutility},
        {"TransitPaths", L::Resident, &dialogs::TransitPaths},
        {"LUControls", L::Resident, &dialogs::LUControls},
        {"LowryModelBox", L::Resident, &dialogs::ActivityAllocation},
        {"TableRefineDB", L::Resident, &dialogs::Refinement},
        {"NetworkReports", L::Resident, &dialogs::NetworkReports},
        {"HighwayReports", L::Resident, &dialogs::EssentialReports},
        {"OtherReports", L::Resident, &dialogs::OtherReports},
        {"TransitReports", L::Resident, &dialogs::TransitReports},
        {"BinaryReports", L::Resident, &dialogs::BinaryReports},
        {"LandUseReports", L::Resident, &dialogs::LandUseReports},
    };
    // The vector converts to a span of const entries without copying.
    return entries;
}

// Walks the registry in order and compares names by content, not by pointer. The pointer it
// returns points into the registry's own storage. An empty registry, or a form such as "Foo" that
// no entry carries, gives null.
const DialogEntry* FindDialog(std::span<const DialogEntry> registry, std::string_view form) {
    for (const DialogEntry& entry : registry)
        if (entry.form == form) return &entry;
    // Callers must check for null before reading the entry's lifetime or table.
    return nullptr;
}

}  // namespace kez
