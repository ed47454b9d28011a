// The nested logit model of the mode split: up to eight modes in up to five lower
// nests, the lower nests in up to three upper nests, and the adjustment of the
// transit share for captive riders and transit coverage. Plain arrays indexed by
// mode 1..8 (1 Auto, 2 Transit, 3..8 the further modes); nothing is allocated.
#pragma once

#include <array>

namespace kez {

struct ParameterStore;

inline constexpr double kNoUtility = -7200;

// The nests of one purpose: the modes of each lower nest 1..5 and the lower
// nests of each upper nest 1..3 (0 for an empty slot).
struct NestStructure {
    std::array<std::array<int, 4>, 6> LowerModes{};
    std::array<std::array<int, 4>, 4> UpperNests{};
};

// The coefficients of one parameter set and purpose.
struct SplitCoefficients {
    std::array<double, 9> Multiplier{}, Constant{};
    double TransitConstant = 0, FareTime = 0;
    std::array<double, 6> NestBias{}, NestConst{};
    std::array<double, 4> CombiBias{}, CombiConst{};
};

// The mode of a lower-nest code ('A' 1, 'T' 2, '3'..'8'), 0 for any other.
int NestModeOfCode(char code);
// The nests of purpose p from NestLevel1 and NestLevel2.
NestStructure NestStructureOf(const ParameterStore& params, int p);
// The coefficients of set s and purpose p (the fare time given by the caller).
SplitCoefficients SplitCoefficientsOf(const ParameterStore& params, int s, int p, double fareTime);

// e^x within -40..40; e^40 above, 0 below.
double ClampedExp(double x);

// The logit shares P[1..8] from the utilities U[1..8] (kNoUtility for a mode
// the purpose does not use). A mode named in several places keeps the last.
void NestedLogitShares(const NestStructure& nests, const SplitCoefficients& c, const double* U, double* P);

// The final shares s[1..8] with the transit split factor product f and the
// captivity of the purpose: false when f exceeds 1 beyond rounding (s untouched).
bool AdjustTransitShares(double f, double captivity, const double* P, double* s);

}  // namespace kez
