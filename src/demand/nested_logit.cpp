// Nested logit shares and the transit adjustment.
#include "demand/nested_logit.h"

#include <algorithm>
#include <cmath>

#include "run/parameter_store.h"

namespace kez {

int NestModeOfCode(char code) {
    if (code == 'A') return 1;
    if (code == 'T') return 2;
    if (code >= '3' && code <= '8') return code - '0';
    return 0;
}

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
    if (S > kExpForty) return kExpForty;
    if (S < kExpMinusForty) return 0.0;
    return S;
}

// The only nonzero slot of a nest, 0 when it has none or several.
int OnlyMember(const std::array<int, 4>& slots, int& count) {
    int member = 0;
    count = 0;
    for (const int k : slots) {
        if (k != 0) {
            member = k;
            ++count;
        }
    }
    return count == 1 ? member : 0;
}

}  // namespace

// The log-sum of a nest of one member is that member's utility (limited to 40),
// and a nest with bias 1 and constant 0 passes its sum on as it is: both are
// taken without a log and an exp, which are most of the cost of a zone pair.
void NestedLogitShares(const NestStructure& nests, const SplitCoefficients& c, const double* U, double* P) {
    std::array<double, 9> modeShare{};
    std::array<double, 6> lowerExp{}, lowerShare{}, lowerUtility{};
    std::array<bool, 6> utilityKnown{};
    for (std::size_t n = 1; n <= 5; ++n) {
        const auto& slots = nests.LowerModes[n];
        int count = 0;
        const int only = OnlyMember(slots, count);
        if (count == 0) continue;
        const bool plain = c.NestBias[n] == 1 && c.NestConst[n] == 0;
        if (only != 0) {
            const double u = U[only];
            if (u < -40) continue;  // exponential 0: utility -7200, no share
            modeShare[static_cast<std::size_t>(only)] = 1;
            lowerUtility[n] = c.NestBias[n] * std::min(u, 40.0) + c.NestConst[n];
            utilityKnown[n] = true;
            lowerExp[n] = ClampedExp(lowerUtility[n]);
            continue;
        }
        // Each slot's exponential: a mode named twice counts twice, as written.
        std::array<double, 4> e{};
        double S = 0;
        for (std::size_t k = 0; k < 4; ++k) {
            if (slots[k] != 0) S += e[k] = ClampedExp(U[slots[k]]);
        }
        if (S == 0) continue;  // utility -7200: no share
        for (std::size_t k = 0; k < 4; ++k) {
            if (slots[k] != 0) modeShare[static_cast<std::size_t>(slots[k])] = e[k] / S;
        }
        if (plain) {
            lowerExp[n] = ClampedSum(S);
        } else {
            lowerUtility[n] = c.NestBias[n] * std::log(S) + c.NestConst[n];
            utilityKnown[n] = true;
            lowerExp[n] = ClampedExp(lowerUtility[n]);
        }
    }
    std::array<double, 4> upperExp{};
    double root = 0;
    for (std::size_t u = 1; u <= 3; ++u) {
        // Each upper nest starts its terms afresh: only its own lower nests get shares.
        const auto& slots = nests.UpperNests[u];
        int count = 0;
        const int only = OnlyMember(slots, count);
        if (count == 0) continue;
        const bool plain = c.CombiBias[u] == 1 && c.CombiConst[u] == 0;
        double S = 0;
        for (const int n : slots) {
            if (n != 0) S += lowerExp[static_cast<std::size_t>(n)];
        }
        if (S == 0) continue;  // utility -7200: no share
        for (const int n : slots) {
            if (n != 0 && lowerExp[static_cast<std::size_t>(n)] > 0) {
                lowerShare[static_cast<std::size_t>(n)] = lowerExp[static_cast<std::size_t>(n)] / S;
            }
        }
        if (plain) {
            upperExp[u] = ClampedSum(S);
        } else {
            const auto n = static_cast<std::size_t>(only);
            const double logSum = only != 0 && utilityKnown[n] ? std::min(lowerUtility[n], 40.0) : std::log(S);
            upperExp[u] = ClampedExp(c.CombiBias[u] * logSum + c.CombiConst[u]);
        }
        root += upperExp[u];
    }
    for (int m = 1; m <= 8; ++m) P[m] = 0;
    if (!(root > 0)) return;
    for (std::size_t u = 1; u <= 3; ++u) {
        const double upperShare = upperExp[u] / root;
        for (const int n : nests.UpperNests[u]) {
            if (n == 0) continue;
            for (const int m : nests.LowerModes[static_cast<std::size_t>(n)]) {
                if (m == 0) continue;
                P[m] = modeShare[static_cast<std::size_t>(m)] * lowerShare[static_cast<std::size_t>(n)] * upperShare;
            }
        }
    }
}

bool AdjustTransitShares(double f, double captivity, const double* P, double* s) {
    if (f > 1.0000001) return false;
    s[2] = std::min(1.0, f * (captivity + P[2]));
    const double others = 1 - P[2];
    for (int m = 1; m <= 8; ++m) {
        if (m == 2) continue;
        s[m] = others > 0 ? P[m] - (s[2] - P[2]) * P[m] / others : 0.0;
    }
    return true;
}

}  // namespace kez
