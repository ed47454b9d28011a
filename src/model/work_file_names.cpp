/*
 * Builds parts of work-file and planner-file names from the run state and the parameters, and
 * decides whether a class can use class 1's trees.
 */
#include "model/work_file_names.h"

#include "model/context.h"
#include "params/parameter_questions.h"

namespace kez {

std::string IntervalSuffix(bool on, int interval) { return on ? std::to_string(interval) : std::string(); }

std::string IntervalSuffix(const Context& ctx, int interval) { return IntervalSuffix(ctx.run.DynamicRun, interval); }

std::string ClassPart(const Context& ctx, int vehicleClass) { return ClassLetterOf(ctx.params, vehicleClass); }

std::string ClassPartDashed(const Context& ctx, int vehicleClass) {
    return vehicleClass == 1 ? std::string("-") : ClassLetterOf(ctx.params, vehicleClass);
}

// The interval is appended whenever it is above 0, whatever the run's DynamicRun flag says.
std::string UserTripFileName(const ParameterStore& p, std::string_view stem, int vehicleClass, int interval) {
    return std::string(stem) + ClassLetterOf(p, vehicleClass) + IntervalSuffix(interval > 0, interval) + ".txt";
}

std::string ClassModeTimesName(int mode) {
    static constexpr const char* kStems[] = {"Add3rdMd", "Add4thMd", "Add5thMd", "Add6thMd", "Add7thMd", "Add8thMd"};
    // Mode 2 gives "Add3rdMd.tmp" and mode 7 gives "Add8thMd.tmp". Any other mode gives an empty
    // name.
    if (mode < 2 || mode > 7) return {};
    return std::string(kStems[mode - 2]) + ".tmp";
}

bool SharesClassOneTrees(const ParameterStore& p, const RunState& run, int j) {
    const auto c = static_cast<std::size_t>(j);
    const int mode = p.ClassModes[c];
    // True only when neither class j nor class 1 has times of its own, class j has no pauses, its
    // dynamic-path setting and both weights equal class 1's, and its mode lies outside 2..7.
    return !run.ClassOwnTimes[c] && !run.ClassOwnTimes[1] && !run.ClassPauses[c] &&
           p.ClassDynamicPaths[c] == p.ClassDynamicPaths[1] && p.ClassTimeWeight[c] == p.ClassTimeWeight[1] &&
           p.ClassDistanceWeight[c] == p.ClassDistanceWeight[1] && !(mode >= 2 && mode <= 7);
}

}  // namespace kez
