// The nested logit model of the mode split: up to eight modes in up to five lower
// nests, the lower nests in up to three upper nests, and the adjustment of the
// transit share for captive riders and transit coverage. Plain arrays indexed by
// mode 1..8 (1 Auto, 2 Transit, 3..8 the further modes); nothing is allocated.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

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

// The nests read once for the zone pairs of a purpose: the nests that name
// something, their members in slot order, and the order in which the shares
// are put together.
struct NestPlan {
    struct Group {
        std::uint8_t index = 0, count = 0;        // the nest, its number of members
        std::array<std::uint8_t, 4> members{};   // modes of a lower nest, lower nests of an upper one
    };
    struct Part {
        std::uint8_t mode, nest, upper;
    };
    std::array<Group, 5> lowers{};
    std::array<Group, 3> uppers{};
    std::array<Part, 48> parts{};
    int lowerCount = 0, upperCount = 0, partCount = 0;
};
NestPlan PlanNests(const NestStructure& nests);

// The logit shares P[1..8] from the utilities U[1..8] (kNoUtility for a mode
// the purpose does not use). A mode named in several places keeps the last.
void NestedLogitShares(const NestPlan& plan, const SplitCoefficients& c, const double* U, double* P);
void NestedLogitShares(const NestStructure& nests, const SplitCoefficients& c, const double* U, double* P);

// The working rows of NestedLogitRowShares: one value per zone pair of a row.
struct NestRows {
    // Rows of `count` pairs; the utilities of every mode start at kNoUtility.
    void Resize(int count);
    std::array<std::vector<double>, 9> U, P, modeShare;                 // [mode 1..8][pair]
    std::array<std::vector<double>, 6> lowerExp, lowerShare, lowerUtility;  // [lower nest 1..5][pair]
    std::array<std::vector<double>, 4> upperExp;                        // [upper nest 1..3][pair]
    std::vector<double> root;
    std::array<std::vector<double>, 9> reverseShare;  // [mode 1..8][pair]: the caller's reverse shares
};

// NestedLogitShares for the pairs 0..count-1 of a row with one set of
// coefficients, stage by stage over the whole row (so that the pairs' long
// chains of exponentials overlap): rows.U in, rows.P out, the same values as
// pair by pair.
void NestedLogitRowShares(const NestPlan& plan, const SplitCoefficients& c, NestRows& rows, int count);

// The final shares s[1..8] with the transit split factor product f and the
// captivity of the purpose: false when f exceeds 1 beyond rounding (s untouched).
bool AdjustTransitShares(double f, double captivity, const double* P, double* s);

}  // namespace kez
