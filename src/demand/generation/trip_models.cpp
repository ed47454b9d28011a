// The production and attraction models of the internal zones, the external
// stations and the special generators.
#include "demand/generation/trip_models.h"

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/parameter_checks.h"
#include "model/text/expression.h"

namespace kez {
namespace {

// The zone values of the linear models, in the order of their coefficients 1..8.
constexpr std::array<std::size_t, 9> kLinearValues = {0, 3, 4, 5, 7, 8, 33, 34, 35};
// Positions in ZoneValues that the rate models read: income (divided by Inflation) picks an income
// bracket, autos per household picks a point on the rate curve, and dwellings scale trips per
// household.
constexpr std::size_t kIncome = 1;
constexpr std::size_t kAutosPerHousehold = 2;
constexpr std::size_t kDwellings = 5;

// Zones read as 'C' or 'H' from NodeLabl.txt get their trips from the models. Every other kind,
// such as 'G', takes fixed trips from its own values.
bool Modelled(const DemandState& d, int zone) {
    const std::uint8_t kind = d.ZoneKind[static_cast<std::size_t>(zone)];
    return kind == kModelledZone || kind == kHeldOutModelledZone;
}

// ZoneParameterSets keeps one set number per kind for each zone, indexed by KindIndex. Callers use
// the number directly as an index into the set-sized tables.
int SetOf(const DemandState& d, int zone, ParameterSetKind kind) {
    return d.ZoneParameterSets[static_cast<std::size_t>(zone)][static_cast<std::size_t>(KindIndex(kind))];
}

// Purposes run 1..8 but the record arrays start at 0, hence purpose - 1. Both helpers return
// references so callers can either assign or add.
double& Production(Context& ctx, int zone, std::size_t purpose) {
    return ctx.model.ZoneProductions[static_cast<std::size_t>(zone)].Productions[purpose - 1];
}
double& Attraction(Context& ctx, int zone, std::size_t purpose) {
    return ctx.model.ZoneAttractions[static_cast<std::size_t>(zone)].Attractions[purpose - 1];
}

// The fixed trips of a kind-6 zone.
void FixedProductions(Context& ctx, int zone, const ZoneValues& v) {
    // Purpose p of 1..4 comes from value p, and purpose p + 4 from value p + 12. For example,
    // purpose 6 takes value 14.
    for (std::size_t p = 1; p <= 4; ++p) {
        Production(ctx, zone, p) = v[p];
        Production(ctx, zone, p + 4) = v[p + 12];
    }
}
void FixedAttractions(Context& ctx, int zone, const ZoneValues& v) {
    // Purpose p of 1..4 comes from value p + 4, and purpose p + 4 from value p + 16. For example,
    // purpose 2 takes value 6 and purpose 6 takes value 18.
    for (std::size_t p = 1; p <= 4; ++p) {
        Attraction(ctx, zone, p) = v[p + 4];
        Attraction(ctx, zone, p + 4) = v[p + 16];
    }
}

// sum of c[k] x value kLinearValues[k] over k = 1..8.
double LinearTerm(const std::array<double, 9>& c, const ZoneValues& v) {
    // Coefficient slot 0 is never used. For example, c[6] multiplies zone value 33, because
    // kLinearValues[6] is 33.
    double sum = 0;
    for (std::size_t k = 1; k <= 8; ++k) sum += c[k] * v[kLinearValues[k]];
    return sum;
}

// The expressions of one kind, read once per purpose and set when first needed.
class ExpressionCache {
public:
    // Only a reference to the texts is kept, so the parameter arrays must outlive the cache. A set
    // and purpose that no zone uses is never compiled, and each one that is used is compiled once
    // per cache.
    explicit ExpressionCache(const std::array<std::array<std::string, 9>, 11>& texts) : texts_(texts) {}
    const CompiledExpression& Get(int set, std::size_t purpose) {
        auto& slot = compiled_[static_cast<std::size_t>(set)][purpose];
        if (!slot) slot = CompileExpression(texts_[static_cast<std::size_t>(set)][purpose]);
        return *slot;
    }

private:
    const std::array<std::array<std::string, 9>, 11>& texts_;
    // An empty slot means the text has not been compiled yet.
    std::array<std::array<std::optional<CompiledExpression>, 9>, 11> compiled_;
};

// The variable table of a zone: its values 1..100 at positions 1..100 of the
// group starting at `groupCell`, and the attribute widths in the further data.
ExpressionVariables ZoneVariables(const Context& ctx, const ZoneValues& v, int groupCell) {
    // Cells start at zero. Value n goes to cell groupCell + n. From cell 303 on, the widths are
    // copied as raw int bytes rather than converted to doubles; the static_assert checks that they
    // fit.
    ExpressionVariables vars{};
    for (int n = 1; n <= kZoneValueCount; ++n) vars[static_cast<std::size_t>(groupCell + n)] = v[static_cast<std::size_t>(n)];
    const auto& widths = ctx.model.network.ZoneAttributeWidths;
    static_assert(sizeof(int) * kZoneValueCount <= sizeof(double) * (kExpressionCells - 303));
    std::memcpy(&vars[303], &widths[1], sizeof(int) * kZoneValueCount);
    return vars;
}

// A group's values occupy offset + 1 to offset + 100, so the groups never overlap: cells 1..100,
// 102..201 and 203..302.
constexpr int kProductionGroup = 0;    // P, Q, R
constexpr int kAttractionGroup = 101;  // A, B, C
constexpr int kCoefficientGroup = 202; // X, W, V

void ExpressionAttractions(Context& ctx, const ZoneInputs& inputs) {
    const DemandState& d = *ctx.demand;
    const ParameterStore& p = ctx.params;
    ExpressionCache cache(p.AttrString);
    for (int z = 1; z <= ctx.model.InternalZoneCount; ++z) {
        const ZoneValues& v = inputs.Values[static_cast<std::size_t>(z)];
        if (!Modelled(d, z)) {
            FixedAttractions(ctx, z, v);
            continue;
        }
        const int s = SetOf(d, z, ParameterSetKind::AttractionRates);
        ExpressionVariables vars = ZoneVariables(ctx, v, kAttractionGroup);
        // Coefficient k of purpose q lands in cell 202 + 8(q - 1) + k. For example, purpose 2,
        // coefficient 3 goes to cell 213. This lets an attraction expression read the coefficients
        // of every purpose in the zone's set.
        for (std::size_t q = 1; q <= 8; ++q) {
            for (std::size_t k = 1; k <= 8; ++k) {
                vars[kCoefficientGroup + 8 * (q - 1) + k] = p.Coefficient[static_cast<std::size_t>(s)][q][k];
            }
        }
        for (std::size_t purpose = 1; purpose <= 8; ++purpose) {
            Attraction(ctx, z, purpose) = cache.Get(s, purpose).Evaluate(vars);
        }
    }
}

void LinearAttractions(Context& ctx, const ZoneInputs& inputs) {
    const DemandState& d = *ctx.demand;
    for (int z = 1; z <= ctx.model.InternalZoneCount; ++z) {
        const ZoneValues& v = inputs.Values[static_cast<std::size_t>(z)];
        if (!Modelled(d, z)) {
            FixedAttractions(ctx, z, v);
            continue;
        }
        const auto s = static_cast<std::size_t>(SetOf(d, z, ParameterSetKind::AttractionRates));
        for (std::size_t purpose = 1; purpose <= 8; ++purpose) {
            Attraction(ctx, z, purpose) = LinearTerm(ctx.params.Coefficient[s][purpose], v);
        }
    }
}

// The productions of a modelled zone from a rate row: trips per household times
// dwellings, spread by the row's percentages.
void RateRowProductions(Context& ctx, int zone, const ProductionRateRow& row, const ZoneValues& v) {
    // For example, 2.5 trips per household and 400 dwellings give 1000 trips. A purpose at 30
    // percent then receives 300 of them.
    const double trips = row.TripsPerHousehold * v[kDwellings];
    for (std::size_t p = 1; p <= 8; ++p) Production(ctx, zone, p) = row.Percentages[p] * trips / 100;
}

// Reports a fatal error on Inflation and returns what RefuseParameter returns. ComputeProductions
// passes that value straight back.
bool RefuseInflation(Context& ctx) {
    return RefuseParameter(ctx, ParameterKeyId::Inflation,
                           "the incomes are divided by it to find their bracket; it must be above 0");
}

}  // namespace

ProductionRateRow CurveRate(const std::vector<ProductionRateRow>& table, double x) {
    if (table.empty()) return {};
    if (table.size() == 1 || x < table.front().Key) return table.front();
    for (std::size_t r = 0; r + 1 < table.size(); ++r) {
        const ProductionRateRow& lo = table[r];
        const ProductionRateRow& hi = table[r + 1];
        if (lo.Key == x) return lo;
        if (lo.Key < x && x < hi.Key) {
            const double f = (x - lo.Key) / (hi.Key - lo.Key);
            ProductionRateRow row;
            row.Key = x;
            row.TripsPerHousehold = lo.TripsPerHousehold + f * (hi.TripsPerHousehold - lo.TripsPerHousehold);
            for (std::size_t p = 1; p <= 8; ++p) {
                row.Percentages[p] = lo.Percentages[p] + f * (hi.Percentages[p] - lo.Percentages[p]);
            }
            return row;
        }
    }
    return table.back();
}

// kNone is static, so the reference returned for an empty table stays valid after the call. For
// keys 10, 20 and 30: x = 5 returns row 10, x = 15 or 20 returns row 20, x = 25 returns row 30,
// and x = 35 falls through to row 30.
const ProductionRateRow& IncomeBracketRate(const std::vector<ProductionRateRow>& table, double x) {
    static const ProductionRateRow kNone{};
    if (table.empty()) return kNone;
    for (std::size_t r = 0; r + 1 < table.size(); ++r) {
        if (table[r].Key > x) return table[r];
        if (x <= table[r + 1].Key) return table[r + 1];
    }
    return table.back();
}

void ComputeAttractions(Context& ctx, const ZoneInputs& inputs) {
    if (ctx.params.UserAttrs == 'Y') {
        ExpressionAttractions(ctx, inputs);
    } else {
        LinearAttractions(ctx, inputs);
    }
}

bool ComputeProductions(Context& ctx, const ZoneInputs& inputs) {
    const DemandState& d = *ctx.demand;
    const ParameterStore& p = ctx.params;
    const bool byExpression = p.UserProds == 'Y';
    const bool byIncome = !byExpression && p.DefaultProd == 'N' && d.RatesByIncome;
    // Incomes are divided by Inflation to find their bracket.
    if (byIncome && !(p.Inflation > 0)) return RefuseInflation(ctx);
    // The cache is built even when productions are not made by expression. If Get is never called,
    // nothing is compiled.
    ExpressionCache cache(p.ProdString);
    for (int z = 1; z <= ctx.model.InternalZoneCount; ++z) {
        const ZoneValues& v = inputs.Values[static_cast<std::size_t>(z)];
        if (!Modelled(d, z)) {
            FixedProductions(ctx, z, v);
            continue;
        }
        const auto s = static_cast<std::size_t>(SetOf(d, z, ParameterSetKind::ProductionRates));
        if (byExpression) {
            const ExpressionVariables vars = ZoneVariables(ctx, v, kProductionGroup);
            // Production expressions see only the zone's values in cells 1..100 plus the widths.
            // They do not get the coefficient cells that attraction expressions receive.
            for (std::size_t q = 1; q <= 8; ++q) Production(ctx, z, q) = cache.Get(static_cast<int>(s), q).Evaluate(vars);
            continue;
        }
        switch (p.DefaultProd) {
            case 'C':
                for (std::size_t q = 1; q <= 8; ++q) {
                    // Values 13..32 (attribute set 1) or 36..55 (set 2): variable 1 level by level.
                    const std::size_t first = p.AttributeSet[q] == 2 ? 35 : 12;
                    double sum = 0;
                    for (std::size_t k = 1; k <= 4; ++k) {
                        for (std::size_t m = 1; m <= 5; ++m) {
                            // For example, attribute set 1 with level k = 2 and m = 3 reads value
                            // 12 + 5 + 3 = 20. Set 2 at the same levels reads value 43.
                            sum += p.CrossClassRates[s][q][k][m] * v[first + (k - 1) * 5 + m];
                        }
                    }
                    Production(ctx, z, q) = sum;
                }
                break;
            case 'N':
                if (byIncome) {
                    // Inflation was already checked to be above 0 before any zone was touched, so
                    // a refusal leaves no production written.
                    RateRowProductions(ctx, z, IncomeBracketRate(d.ProductionRates[s], v[kIncome] / p.Inflation), v);
                } else {
                    RateRowProductions(ctx, z, CurveRate(d.ProductionRates[s], v[kAutosPerHousehold]), v);
                }
                break;
            case 'Y':
                for (std::size_t q = 1; q <= 8; ++q) {
                    // AverageProduction is trips per dwelling. For example, 9 trips times 100
                    // dwellings at 20 percent gives 180.
                    Production(ctx, z, q) = p.AverageProduction * v[kDwellings] * p.PercentProduction[q] * 0.01;
                }
                break;
            default: break;  // no model: the linear term alone
        }
        // This term is added after every DefaultProd branch. In the default case it is the only
        // term. Expression productions skip it through the continue above.
        for (std::size_t q = 1; q <= 8; ++q) Production(ctx, z, q) += LinearTerm(p.PCoefficient[s][q], v);
    }
    return true;
}

void ExternalStationTrips(Context& ctx, const ZoneInputs& inputs) {
    DemandState& d = *ctx.demand;
    // Stations take the zone numbers after the internal zones; with 50 internal zones, station 1
    // is zone 51. Their kind is set here because ReadZoneKinds reads kinds for internal zones
    // only.
    for (int e = 1; e <= d.ExternalCount; ++e) {
        const int z = ctx.model.InternalZoneCount + e;
        const TripEndValues& v = inputs.Externals[static_cast<std::size_t>(e)];
        d.ZoneKind[static_cast<std::size_t>(z)] = kFixedTripZone;
        for (std::size_t p = 1; p <= 8; ++p) {
            Production(ctx, z, p) = v[p];
            Attraction(ctx, z, p) = v[p + 8];
        }
    }
}

void SpecialGenerators(Context& ctx, const ZoneInputs& inputs, const std::vector<TripEndValues>& tagTrips) {
    // Tag trips are added onto what the models and stations already wrote, so this must run after
    // them. Two tags pointing at the same zone both add to it.
    for (int t = 1; t <= ctx.demand->PATagCount; ++t) {
        const int z = inputs.TagZones[static_cast<std::size_t>(t)];
        const TripEndValues& v = tagTrips[static_cast<std::size_t>(t)];
        for (std::size_t p = 1; p <= 8; ++p) {
            Production(ctx, z, p) += v[p];
            Attraction(ctx, z, p) += v[p + 8];
        }
    }
}

}  // namespace kez
