// Gap-acceptance capacities, delay curves and shared-lane combinations.
#include "intersections/gap_acceptance.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "model/text/text_format.h"

namespace kez {

namespace {

bool OneOf(char code, std::string_view codes) { return code != 0 && codes.find(code) != std::string_view::npos; }

// Beyond this an exponential of the capacity formulas under- or overflows.
constexpr double kExponentLimit = 80;

}  // namespace

bool IsSignedCode(char code) { return OneOf(code, "123RYyOo"); }
bool IsStopCode(char code) { return OneOf(code, "123R"); }
bool IsYieldCode(char code) { return OneOf(code, "Yy"); }
bool IsRoundaboutCode(char code) { return OneOf(code, "Oo"); }
bool RightTurnsFree(char code) { return OneOf(code, "GHJKNVWZ"); }
bool LeftTurnLane(char code) { return OneOf(code, "DEFGHJNWZ"); }

// The ratio is rounded with halves going to the even number, and the result is never below 1.
// Examples: 3400 / 1700 gives 2; 2550 / 1700 is 1.5 and gives 2; 4250 / 1700 is 2.5 and also gives
// 2; a saturation of 0 gives 1.
int LaneCount(double saturation, double oneLane) {
    return static_cast<int>(std::max<std::int64_t>(1, RoundHalfEven(saturation / oneLane)));
}

// Slot 0 of App is never searched. When several approaches name the same ImmRight link, the lowest
// j wins.
int ApproachOnLeft(const IntersectionRecord& r, int n, int k) {
    const int link = r.App[static_cast<std::size_t>(k)].Approach;
    for (int j = 1; j <= n; ++j) {
        if (r.App[static_cast<std::size_t>(j)].ImmRight == link) return j;
    }
    return 0;
}

int OpposedBy(const IntersectionRecord& r, int n, int k, const std::vector<char>* onlyOf) {
    const int link = r.App[static_cast<std::size_t>(k)].Approach;
    for (int j = 1; j <= n; ++j) {
        if (r.App[static_cast<std::size_t>(j)].Opposing[0] == link && (onlyOf == nullptr || (*onlyOf)[static_cast<std::size_t>(j)])) return j;
    }
    return 0;
}

// The limit is checked on the absolute value, so a negative conflicting flow also falls back to F.
// With vc = 0 the result is 3600 / tf, for example 1028.6 for tf = 3.5.
double PotentialCapacity(double vc, double tc, double tf, double F) {
    const double x = vc * (tc - tf / 2) / 3600;
    if (std::abs(x) > kExponentLimit) return F;
    return std::max(F, 3600 / tf * std::exp(-x));
}

// The exponent limit is tested before the zero-flow case. At vc = 0 both exponents are 0, so that
// case returns 7200 / (tc + 1), for example 1200 at tc = 5.
double PotentialCapacity1985(double vc, double tc, double F) {
    const double a = vc * tc / 3600;
    const double b = vc * (tc + 1) / 7200;
    if (std::abs(b - a) > kExponentLimit || std::abs(b) > kExponentLimit) return F;
    if (vc <= 0) return 7200 / (tc + 1);
    return std::max(F, vc * (1 - 1e-7 * vc * vc) * std::exp(b - a) / (std::exp(b) - 1));
}

// 19.78205 is 2.605² + 3.605², the squared radius of a circle centred at (-2.605, -2.605). At x =
// 0.5 the impedance comes out near 0.58.
double Impedance1985(double v, double c) {
    const double x = v / c;
    if (x <= 0) return 1;
    if (x >= 1) return 0;
    return std::sqrt(19.78205 - (x + 2.605) * (x + 2.605)) - 2.605;
}

// The two branches meet at 90 % of capacity. At v = 450 and c = 500 both give 72 seconds.
double StopDelay1985(double v, double c) {
    if (c <= 1) return 3600;
    const double x = v / c;
    if (x < 0.9) return 3600 / (c - v);
    return (10 / c + (x - 0.9) * 100 / c) * 3600;
}

double ControlDelay(double v, double c, double T) {
    const double x = v / c;
    return 3600 / c + 900 * T * (x - 1 + std::sqrt((x - 1) * (x - 1) + 3600 * x / (450 * c * T)));
}

double AdjustRank4Impedance(double p) { return 0.65 * p - p / (p + 3) + 0.6 * std::sqrt(p); }

// A movement without volume is left out of the load, so its capacity cannot turn the sum into 0/0.
// Example: 100 vehicles at 400 and 200 at 800 give a load of 0.5 and a capacity of 600.
double SharedLaneCapacity(std::initializer_list<LaneMovement> movements) {
    double volume = 0;
    double load = 0;
    double weights = 0;
    double weightedLoad = 0;
    for (const LaneMovement& m : movements) {
        volume += m.volume;
        if (m.volume != 0) load += m.volume / m.capacity;
        weights += m.weight;
        weightedLoad += m.weight / m.capacity;
    }
    return volume > 0 ? volume / load : weights / weightedLoad;
}

double WeightedDelay(std::initializer_list<LaneDelay> lanes) {
    double volume = 0;
    double total = 0;
    double weights = 0;
    double weighted = 0;
    for (const LaneDelay& l : lanes) {
        volume += l.volume;
        total += l.delay * l.volume;
        weights += l.weight;
        weighted += l.delay * l.weight;
    }
    return volume > 0 ? total / volume : weighted / weights;
}

// Example: T = 200, L = 100, R = 50, cT = 500 and cR = 250 give 0.2 + 0.4 - 0.2 = 0.4 before
// scaling, so the share is 500 × 0.4 / 400 = 0.5.
double RightLaneThroughShare(double T, double L, double R, double cT, double cR, bool leftInOwnLane) {
    if (T == 0) return 0;
    const double left = leftInOwnLane ? 0 : L / cT;
    return std::clamp(cT * (left + T / cT - R / cR) / (2 * T), 0.0, 1.0);
}

}  // namespace kez
