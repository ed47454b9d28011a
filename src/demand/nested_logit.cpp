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

void NestedLogitShares(const NestStructure& nests, const SplitCoefficients& c, const double* U, double* P) {
    // Each mode's exponential once: every slot that names the mode takes the same value.
    std::array<double, 9> e;
    e[0] = 0;
    for (std::size_t m = 1; m <= 8; ++m) e[m] = ClampedExp(U[m]);
    std::array<double, 9> modeShare{};
    std::array<double, 6> lowerExp{}, lowerShare{};
    for (std::size_t n = 1; n <= 5; ++n) {
        const auto& slots = nests.LowerModes[n];
        const double S = e[static_cast<std::size_t>(slots[0])] + e[static_cast<std::size_t>(slots[1])] +
                         e[static_cast<std::size_t>(slots[2])] + e[static_cast<std::size_t>(slots[3])];
        if (S == 0) continue;  // utility -7200: no share
        for (const int m : slots) {
            if (m != 0) modeShare[static_cast<std::size_t>(m)] = e[static_cast<std::size_t>(m)] / S;
        }
        lowerExp[n] = ClampedExp(c.NestBias[n] * std::log(S) + c.NestConst[n]);
    }
    std::array<double, 4> upperExp{};
    double root = 0;
    for (std::size_t u = 1; u <= 3; ++u) {
        // Each upper nest starts its terms afresh: only its own lower nests get shares.
        const auto& slots = nests.UpperNests[u];
        const double S = lowerExp[static_cast<std::size_t>(slots[0])] + lowerExp[static_cast<std::size_t>(slots[1])] +
                         lowerExp[static_cast<std::size_t>(slots[2])] + lowerExp[static_cast<std::size_t>(slots[3])];
        if (S == 0) continue;  // utility -7200: no share
        for (const int n : slots) {
            if (n != 0 && lowerExp[static_cast<std::size_t>(n)] > 0) {
                lowerShare[static_cast<std::size_t>(n)] = lowerExp[static_cast<std::size_t>(n)] / S;
            }
        }
        upperExp[u] = ClampedExp(c.CombiBias[u] * std::log(S) + c.CombiConst[u]);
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
