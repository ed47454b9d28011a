// Nested logit shares and the transit adjustment.
#include "demand/mode_split/nested_logit.h"

#include <algorithm>
#include <cmath>

#include "params/parameter_store.h"

namespace kez {

// Maps a nest code character to a mode number: 'A' gives 1, 'T' gives 2, and the digits '3' to '8'
// give themselves (for example '5' - '0' = 5). Any other character gives 0, which PlanNests treats
// as an empty slot.
int NestModeOfCode(char code) {
    if (code == 'A') return 1;
    if (code == 'T') return 2;
    if (code >= '3' && code <= '8') return code - '0';
    return 0;
}

// Builds the nest structure of purpose p from the parameter codes. There are five lower nests of
// four mode slots each, and three upper nests of four slots that name lower nests 1..5. Parameter
// slot k (1-based) lands at index k - 1, and upper codes outside '1'..'5' become 0.
NestStructure NestStructureOf(const ParameterStore& params, int p) {
    NestStructure nests;
    const auto purpose = static_cast<std::size_t>(p);
    for (std::size_t n = 1; n <= 5; ++n) {
        for (std::size_t k = 1; k <= 4; ++k) nests.LowerModes[n][k - 1] = NestModeOfCode(params.NestLevel1[purpose][n][k]);
    }
    for (std::size_t u = 1; u <= 3; ++u) {
        for (std::size_t k = 1; k <= 4; ++k) {
            const char code = params.NestLevel2[purpose][u][k];
            nests.UpperNests[u][k - 1] = code >= '1' && code <= '5' ? code - '0' : 0;
        }
    }
    return nests;
}

// Gathers the coefficients of set s and purpose p, all indexed from 1: the per-mode multipliers
// and constants, the transit constant, the caller's fare time, and the bias and constant of each
// lower nest (1..5) and each upper nest (1..3).
SplitCoefficients SplitCoefficientsOf(const ParameterStore& params, int s, int p, double fareTime) {
    SplitCoefficients c;
    const auto set = static_cast<std::size_t>(s);
    const auto purpose = static_cast<std::size_t>(p);
    for (std::size_t m = 1; m <= 8; ++m) {
        c.Multiplier[m] = params.ModeMultipliers[set][purpose][m];
        c.Constant[m] = params.ModeConstants[set][purpose][m];
    }
    c.TransitConstant = params.ModeConstant[set][purpose];
    c.FareTime = fareTime;
    for (std::size_t n = 1; n <= 5; ++n) {
        c.NestBias[n] = params.NestBias[set][purpose][n];
        c.NestConst[n] = params.NestConst[set][purpose][n];
    }
    for (std::size_t u = 1; u <= 3; ++u) {
        c.CombiBias[u] = params.CombiBias[set][purpose][u];
        c.CombiConst[u] = params.CombiConst[set][purpose][u];
    }
    return c;
}

// Limits the exponent to [-40, 40]. Above 40 the result is e^40; below -40 it is exactly 0, which
// the share code tests for as "no share".
double ClampedExp(double x) {
    if (x > 40) return 2.3538526683702e17;
    if (x < -40) return 0.0;
    return std::exp(x);
}

namespace {

constexpr double kExpForty = 2.3538526683702e17;  // e^40
constexpr double kExpMinusForty = 4.248354255291589e-18;  // e^-40

// ClampedExp(ln S) for a sum S of clamped exponentials, without the log and the exp.
double ClampedSum(double S) {
    // Within the limits, log and exp cancel, so the sum itself is returned. For example, S = 3
    // gives 3 and S = 1e18 gives e^40.
    if (S > kExpForty) return kExpForty;
    if (S < kExpMinusForty) return 0.0;
    return S;
}

}  // namespace

// Keeps only nonempty groups and drops zero slots, so the share loops never visit them. The parts
// list, for each upper nest in order, every mode of each of its lower nests as (mode, lower nest,
// upper nest): the three factors a final share is multiplied from.
NestPlan PlanNests(const NestStructure& nests) {
    NestPlan plan;
    for (std::size_t n = 1; n <= 5; ++n) {
        NestPlan::Group g;
        g.index = static_cast<std::uint8_t>(n);
        for (const int m : nests.LowerModes[n]) {
            if (m != 0) g.members[g.count++] = static_cast<std::uint8_t>(m);
        }
        if (g.count > 0) plan.lowers[plan.lowerCount++] = g;
    }
    for (std::size_t u = 1; u <= 3; ++u) {
        NestPlan::Group g;
        g.index = static_cast<std::uint8_t>(u);
        for (const int n : nests.UpperNests[u]) {
            if (n == 0) continue;
            g.members[g.count++] = static_cast<std::uint8_t>(n);
            // The shares are put together in this order: a mode named in several
            // places keeps the last value.
            for (const int m : nests.LowerModes[static_cast<std::size_t>(n)]) {
                if (m != 0) {
                    plan.parts[plan.partCount++] = {static_cast<std::uint8_t>(m), static_cast<std::uint8_t>(n),
                                                    static_cast<std::uint8_t>(u)};
                }
            }
        }
        if (g.count > 0) plan.uppers[plan.upperCount++] = g;
    }
    return plan;
}

// The log-sum of a nest of one member is that member's utility (limited to 40),
// and a nest with bias 1 and constant 0 passes its sum on as it is: both are
// taken without a log and an exp, which are most of the cost of a zone pair.
void NestedLogitShares(const NestPlan& plan, const SplitCoefficients& c, const double* U, double* P) {
    std::array<double, 9> modeShare{};
    std::array<double, 6> lowerExp{}, lowerShare{}, lowerUtility{};
    std::array<bool, 6> utilityKnown{};
    // First level: each lower nest gets a within-nest share per mode and an exponential lowerExp
    // for the upper level. A nest skipped here keeps lowerExp 0 and takes no part above.
    for (int k = 0; k < plan.lowerCount; ++k) {
        const NestPlan::Group& g = plan.lowers[static_cast<std::size_t>(k)];
        const std::size_t n = g.index;
        if (g.count == 1) {
            const std::size_t only = g.members[0];
            const double u = U[only];
            if (u < -40) continue;  // exponential 0: utility -7200, no share
            modeShare[only] = 1;
            // With one member, the within-nest share is 1 and log(exp(u)) = u, so the nest utility
            // is bias times u (capped at 40) plus constant. For example, bias 0.5, constant 1 and
            // u = -10 give -4.
            lowerUtility[n] = c.NestBias[n] * std::min(u, 40.0) + c.NestConst[n];
            utilityKnown[n] = true;
            lowerExp[n] = ClampedExp(lowerUtility[n]);
            continue;
        }
        // Each slot's exponential: a mode named twice counts twice, as written.
        std::array<double, 4> e;
        double S = 0;
        for (std::size_t i = 0; i < g.count; ++i) S += e[i] = ClampedExp(U[g.members[i]]);
        if (S == 0) continue;  // utility -7200: no share
        for (std::size_t i = 0; i < g.count; ++i) modeShare[g.members[i]] = e[i] / S;
        // A bias of 1 with constant 0 makes ClampedExp(log S) equal to S within the limits, so no
        // log is taken and utilityKnown stays false.
        if (c.NestBias[n] == 1 && c.NestConst[n] == 0) {
            lowerExp[n] = ClampedSum(S);
        } else {
            lowerUtility[n] = c.NestBias[n] * std::log(S) + c.NestConst[n];
            utilityKnown[n] = true;
            lowerExp[n] = ClampedExp(lowerUtility[n]);
        }
    }
    std::array<double, 4> upperExp{};
    double root = 0;
    // Second level: each upper nest sums its lower nests' exponentials, and root, the sum over
    // upper nests, becomes the denominator of the upper shares.
    for (int k = 0; k < plan.upperCount; ++k) {
        // Each upper nest starts its terms afresh: only its own lower nests get shares.
        const NestPlan::Group& g = plan.uppers[static_cast<std::size_t>(k)];
        const std::size_t u = g.index;
        double S = 0;
        for (std::size_t i = 0; i < g.count; ++i) S += lowerExp[g.members[i]];
        if (S == 0) continue;  // utility -7200: no share
        for (std::size_t i = 0; i < g.count; ++i) {
            const std::size_t n = g.members[i];
            if (lowerExp[n] > 0) lowerShare[n] = lowerExp[n] / S;
        }
        if (c.CombiBias[u] == 1 && c.CombiConst[u] == 0) {
            upperExp[u] = ClampedSum(S);
        } else {
            const std::size_t n = g.members[0];
            // A single lower nest with a computed utility has log(S) equal to that utility within
            // the limits, so the capped utility replaces the log. After a plain lower nest,
            // utilityKnown is false and the log is taken.
            const double logSum = g.count == 1 && utilityKnown[n] ? std::min(lowerUtility[n], 40.0) : std::log(S);
            upperExp[u] = ClampedExp(c.CombiBias[u] * logSum + c.CombiConst[u]);
        }
        root += upperExp[u];
    }
    for (int m = 1; m <= 8; ++m) P[m] = 0;
    // A root of 0, or one that is not a number, leaves every share at 0.
    if (!(root > 0)) return;
    std::array<double, 4> upperShare{};
    for (int k = 0; k < plan.upperCount; ++k) {
        const std::size_t u = plan.uppers[static_cast<std::size_t>(k)].index;
        upperShare[u] = upperExp[u] / root;
    }
    for (int k = 0; k < plan.partCount; ++k) {
        const NestPlan::Part& part = plan.parts[static_cast<std::size_t>(k)];
        // The final share is the within-nest share times the lower nest's share times the upper
        // nest's share, for example 0.5 × 0.4 × 0.6 = 0.12. Modes in no part stay 0.
        P[part.mode] = modeShare[part.mode] * lowerShare[part.nest] * upperShare[part.upper];
    }
}

// Plans the nests again on every call. PurposeSplit plans once and calls the plan overload
// instead.
void NestedLogitShares(const NestStructure& nests, const SplitCoefficients& c, const double* U, double* P) {
    NestedLogitShares(PlanNests(nests), c, U, P);
}

// Sizes each per-pair row to count. Utilities start at kNoUtility and every other value at 0.
void NestRows::Resize(int count) {
    const auto n = static_cast<std::size_t>(count);
    for (auto& row : U) row.assign(n, kNoUtility);
    for (auto* group : {&P, &modeShare, &reverseShare}) {
        for (auto& row : *group) row.assign(n, 0.0);
    }
    for (auto* group : {&lowerExp, &lowerShare, &lowerUtility}) {
        for (auto& row : *group) row.assign(n, 0.0);
    }
    for (auto& row : upperExp) row.assign(n, 0.0);
    root.assign(n, 0.0);
}

// Does the same computation as NestedLogitShares for count pairs at once, with element j of each
// row being one pair. The caller fills r.U for the purpose's modes first and reads r.P afterwards.
void NestedLogitRowShares(const NestPlan& plan, const SplitCoefficients& c, NestRows& r, int count) {
    // Nothing is cleared between rows: every value a share is made of is written
    // for every pair, except the mode shares of a nest without a share, and those
    // are multiplied by that nest's share of 0.
    const auto pairs = static_cast<std::size_t>(count);
    for (int k = 0; k < plan.lowerCount; ++k) {
        const NestPlan::Group& g = plan.lowers[static_cast<std::size_t>(k)];
        const std::size_t n = g.index;
        double* E = r.lowerExp[n].data();
        double* L = r.lowerUtility[n].data();
        const double bias = c.NestBias[n], constant = c.NestConst[n];
        if (g.count == 1) {
            const double* u = r.U[g.members[0]].data();
            double* share = r.modeShare[g.members[0]].data();
            for (std::size_t j = 0; j < pairs; ++j) {
                if (u[j] < -40) {
                    E[j] = 0;  // exponential 0: utility -7200, no share
                    continue;
                }
                share[j] = 1;
                L[j] = bias * std::min(u[j], 40.0) + constant;
                E[j] = ClampedExp(L[j]);
            }
            continue;
        }
        const bool plain = bias == 1 && constant == 0;
        for (std::size_t j = 0; j < pairs; ++j) {
            std::array<double, 4> e;
            double S = 0;
            for (std::size_t i = 0; i < g.count; ++i) S += e[i] = ClampedExp(r.U[g.members[i]][j]);
            if (S == 0) {
                E[j] = 0;
                continue;
            }
            for (std::size_t i = 0; i < g.count; ++i) r.modeShare[g.members[i]][j] = e[i] / S;
            if (plain) {
                E[j] = ClampedSum(S);
            } else {
                L[j] = bias * std::log(S) + constant;
                E[j] = ClampedExp(L[j]);
            }
        }
    }
    // Only the first count pairs are reset, since root is accumulated with += over the upper
    // nests.
    std::fill_n(r.root.begin(), pairs, 0.0);
    for (int k = 0; k < plan.upperCount; ++k) {
        const NestPlan::Group& g = plan.uppers[static_cast<std::size_t>(k)];
        const std::size_t u = g.index;
        double* UE = r.upperExp[u].data();
        const double bias = c.CombiBias[u], constant = c.CombiConst[u];
        const bool plain = bias == 1 && constant == 0;
        const std::size_t first = g.members[0];
        // The log-sum of a single lower nest is its utility when that was computed
        // (one mode, or a bias or constant of its own); a plain sum takes the log.
        const bool known = g.count == 1 && [&] {
            for (int l = 0; l < plan.lowerCount; ++l) {
                const NestPlan::Group& lower = plan.lowers[static_cast<std::size_t>(l)];
                if (lower.index == first) {
                    return lower.count == 1 || !(c.NestBias[first] == 1 && c.NestConst[first] == 0);
                }
            }
            return false;
        }();
        for (std::size_t j = 0; j < pairs; ++j) {
            double S = 0;
            for (std::size_t i = 0; i < g.count; ++i) S += r.lowerExp[g.members[i]][j];
            if (S == 0) {
                UE[j] = 0;  // utility -7200: no share
                // Unlike the single-pair version, lowerShare is zeroed here, because row values
                // remain from earlier blocks and pairs.
                for (std::size_t i = 0; i < g.count; ++i) r.lowerShare[g.members[i]][j] = 0;
                continue;
            }
            for (std::size_t i = 0; i < g.count; ++i) {
                const double E = r.lowerExp[g.members[i]][j];
                r.lowerShare[g.members[i]][j] = E > 0 ? E / S : 0.0;
            }
            if (plain) {
                UE[j] = ClampedSum(S);
            } else {
                const double logSum = known ? std::min(r.lowerUtility[first][j], 40.0) : std::log(S);
                UE[j] = ClampedExp(bias * logSum + constant);
            }
            r.root[j] += UE[j];
        }
    }
    for (std::size_t j = 0; j < pairs; ++j) {
        const double root = r.root[j];
        if (!(root > 0)) {
            for (int k = 0; k < plan.partCount; ++k) r.P[plan.parts[static_cast<std::size_t>(k)].mode][j] = 0;
            continue;
        }
        std::array<double, 4> upperShare{};
        for (int k = 0; k < plan.upperCount; ++k) {
            const std::size_t u = plan.uppers[static_cast<std::size_t>(k)].index;
            upperShare[u] = r.upperExp[u][j] / root;
        }
        for (int k = 0; k < plan.partCount; ++k) {
            const NestPlan::Part& part = plan.parts[static_cast<std::size_t>(k)];
            r.P[part.mode][j] = r.modeShare[part.mode][j] * r.lowerShare[part.nest][j] * upperShare[part.upper];
        }
    }
}

// f is the product of the two zones' transit split factors. Above 1, with a small tolerance, the
// call fails and s is left unwritten. Otherwise transit becomes f times (captivity plus the logit
// share), capped at 1: f = 1, captivity 0.1 and P[2] = 0.3 give 0.4.
bool AdjustTransitShares(double f, double captivity, const double* P, double* s) {
    if (f > 1.0000001) return false;
    s[2] = std::min(1.0, f * (captivity + P[2]));
    const double others = 1 - P[2];
    // The other modes give up the captives' share in proportion to their own.
    const double scale = others > 0 ? (s[2] - P[2]) / others : 0.0;
    for (int m = 1; m <= 8; ++m) {
        if (m == 2) continue;
        s[m] = others > 0 ? P[m] - scale * P[m] : 0.0;
    }
    return true;
}

}  // namespace kez
