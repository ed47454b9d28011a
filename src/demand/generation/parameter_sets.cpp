// The parameter set of every zone and kind: zone codes, "AddParam.txt", defaults.
#include "demand/generation/parameter_sets.h"

#include <cmath>
#include <optional>
#include <string>

#include "demand/demand_state.h"
#include "demand/distribution/zone_table_files.h"
#include "model/context.h"
#include "model/text/text_format.h"

namespace kez {
namespace {

// The index of the zone input value that holds the parameter-set code.
constexpr std::size_t kZoneCodeValue = 10;

// The set a code character names, or 0.
std::uint8_t SetOfCodeCharacter(char c) {
    // A result of 0 means the character names no set, and the caller then leaves that kind
    // unchanged.
    if (c >= '1' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c == 'A' || c == 'a') return 10;
    return 0;
}

bool InterpolatedIntervalRates(const Context& ctx) {
    return ctx.run.DynamicRun && ctx.params.InterpolateRates == 'Y';
}

class AddParamSink : public ZoneRowSink {
public:
    using ZoneRowSink::ZoneRowSink;
    std::optional<int> MatchColumn(std::string_view label) override { return MatchName(label, kParameterSetKindNames); }
    // A set number is whole: 2.5 names no set.
    std::string Refusal(double value) const override {
        return RangeRefusal("set", value, 0, kParameterSetCount, true);
    }
    void Value(int zone, int kind, double value) override {
        // The value is rounded half to even before it is stored. A 0 leaves the kind unset, for
        // ApplyDefaultParameterSets to fill.
        ctx_.demand->ZoneParameterSets[static_cast<std::size_t>(zone)][static_cast<std::size_t>(kind)] =
            static_cast<std::uint8_t>(RoundHalfEven(value));
    }
};

}  // namespace

void ApplyZoneCodes(Context& ctx, const ZoneInputs& inputs) {
    // Nothing is read unless the network's zones carry a parameter-set code.
    if (!ctx.model.network.ZoneAttributeNotIncome) return;
    DemandState& d = *ctx.demand;
    // Kind 7 is read from the code only without interpolated rates; with interpolation,
    // ApplyDefaultParameterSets copies the hour-rate set into it instead.
    const bool intervalCode = ctx.run.DynamicRun && ctx.params.InterpolateRates != 'Y';
    const std::size_t kinds = intervalCode ? 7 : 6;
    for (int z = 1; z <= ctx.model.InternalZoneCount; ++z) {
        const std::uint8_t kind = d.ZoneKind[static_cast<std::size_t>(z)];
        if (kind != kModelledZone && kind != kHeldOutModelledZone) continue;
        // Character k-1 of the code's text gives kind k. For example, text starting "20" sets kind
        // 1 to set 2 and leaves kind 2 unchanged.
        const std::string code = DoubleToString8(inputs.Values[static_cast<std::size_t>(z)][kZoneCodeValue]);
        auto& sets = d.ZoneParameterSets[static_cast<std::size_t>(z)];
        for (std::size_t k = 1; k <= kinds; ++k) {
            if (const std::uint8_t set = SetOfCodeCharacter(code[k - 1]); set != 0) sets[k] = set;
        }
    }
}

bool ReadAddParam(Context& ctx) {
    // 565 "Cannot find ADDPARAM.TXT!" .. 572 "Unknown name in ADDPARAM.TXT!".
    return ReadZoneTableFile<AddParamSink>(ctx, "AddParam.txt", 565, {572, 566, 567, 568, 569, 570, 571});
}

void MarkParameterSetsUsed(Context& ctx) {
    DemandState& d = *ctx.demand;
    // The table is cleared first, so only sets that zones hold now are marked.
    for (auto& row : d.ParameterSetsUsed) row.fill(false);
    for (int z = 1; z <= ctx.model.network.ZoneCount; ++z) {
        const auto& sets = d.ZoneParameterSets[static_cast<std::size_t>(z)];
        for (std::size_t k = 1; k <= kParameterSetKindCount; ++k) {
            // Each zone's set indexes the used table directly; set 0 is skipped.
            if (sets[k] != 0) d.ParameterSetsUsed[sets[k]][k] = true;
        }
    }
}

int AreaClassOf(const ParameterStore& params, double urbanSize) {
    // The comparisons are strict, so a size equal to Break1 falls in class 2.
    if (urbanSize < params.Break1) return 1;
    if (urbanSize < params.Break2) return 2;
    if (urbanSize < params.Break3) return 3;
    return 4;
}

void ApplyDefaultParameterSets(Context& ctx) {
    DemandState& d = *ctx.demand;
    const auto area = static_cast<std::uint8_t>(d.AreaClass);
    auto defaultSet = [&](std::size_t kind) {
        return kind == KindIndex(ParameterSetKind::HourRates) || kind == KindIndex(ParameterSetKind::ProductionRates)
                   ? area
                   : std::uint8_t{1};
    };
    // Each default set is marked used whether or not any zone takes it.
    for (std::size_t k = 1; k <= kParameterSetKindCount; ++k) d.ParameterSetsUsed[defaultSet(k)][k] = true;
    for (int z = 1; z <= ctx.model.network.ZoneCount; ++z) {
        auto& sets = d.ZoneParameterSets[static_cast<std::size_t>(z)];
        for (std::size_t k = 1; k <= kParameterSetKindCount; ++k) {
            if (sets[k] == 0) sets[k] = defaultSet(k);
        }
    }
    // Here the interval-rate set follows the hour-rate set for every zone, overriding whatever
    // codes or AddParam.txt gave.
    if (InterpolatedIntervalRates(ctx)) {
        constexpr auto hour = static_cast<std::size_t>(KindIndex(ParameterSetKind::HourRates));
        constexpr auto interval = static_cast<std::size_t>(KindIndex(ParameterSetKind::IntervalRates));
        for (int z = 1; z <= ctx.model.network.ZoneCount; ++z) {
            auto& sets = d.ZoneParameterSets[static_cast<std::size_t>(z)];
            sets[interval] = sets[hour];
        }
        for (auto& used : d.ParameterSetsUsed) used[interval] = used[hour];
    }
}

}  // namespace kez
