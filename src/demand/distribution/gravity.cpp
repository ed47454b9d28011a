// Gravity rows and composite times.
#include "demand/distribution/gravity.h"

#include <algorithm>
#include <cmath>

#include "model/text/text_format.h"

namespace kez {

// BalanceAttractions expects T to still hold the previous pass's column totals, and it clears them
// so the coming pass builds fresh ones. Example: pass 2 with A = 100, Abal = 100 and T = 80 gives
// Abal = 125; a zone with T = 0.5 goes back to A.
void BalanceAttractions(int pass, int zones, const double* A, double* Abal, double* T) {
    for (int j = 1; j <= zones; ++j) {
        if (pass <= 1 || T[j] < 1) {
            Abal[j] = A[j];
        } else {
            Abal[j] = A[j] * Abal[j] / T[j];
        }
        T[j] = 0;
    }
}

// Every tau[j] indexes F directly, so each time must lie within the rows of the friction column.
double GravityRowSum(const std::int16_t* tau, const double* F, const double* Abal, int last) {
    double sum = 0;
    for (int j = 1; j <= last; ++j) sum += F[tau[j]] * Abal[j];
    return sum;
}

void GravityRowTrips(const std::int16_t* tau, const double* F, const double* Abal, int last, double P, double sum,
                     double* T, float* row) {
    // A row with a sum that is not positive spreads no trips, although its column totals are still
    // visited.
    const double q = sum > 0 ? P / sum : 0.0;
    if (row == nullptr) {
        for (int j = 1; j <= last; ++j) T[j] += q * Abal[j] * F[tau[j]];
        return;
    }
    for (int j = 1; j <= last; ++j) {
        const double trips = q * Abal[j] * F[tau[j]];
        T[j] += trips;
        row[j] = static_cast<float>(trips);
    }
}

// This is the logsum t = ln(S) / w, rounded half-even and clamped to 0..7200. Example: w = -0.1, g
// = 1, tH = 10, tT = 20, no mode 3: xH = -1, xT = -2 and x3 = -720, so S = e^-1 + e^-2, about
// 0.503; ln S / w is about 6.87, giving 7, which is below either time.
int CompositeTime(int tH, int tT, int t3, bool useMode3, double w, double g) {
    const double xH = w * tH;
    const double xT = w * tT;
    const double x3 = useMode3 ? w * t3 : w * 7200.0;
    const auto usable = [](double x) { return x > -80; };
    const auto unusable = [](double x) { return x < -80; };
    double S = -1;
    if (usable(xH) && usable(xT) && unusable(x3)) {
        S = std::exp(xH) + g * std::exp(xT);
    } else if (usable(xH) && usable(xT) && usable(x3)) {
        S = std::exp(xH) + g * std::exp(xT) + std::exp(x3);
    } else if (unusable(xT) && usable(xH) && usable(x3)) {
        S = std::exp(xH) + std::exp(x3);
    } else if (unusable(xH) && usable(xT) && usable(x3)) {
        S = g * std::exp(xT) + std::exp(x3);
    }
    if (S > 0) {
        const std::int64_t t = RoundHalfEven(std::log(S) / w);
        return static_cast<int>(std::clamp<std::int64_t>(t, 0, 7200));
    }
    // This fallback is reached when no combination above applies, for example when both the
    // highway and the transit terms are unusable.
    int smallest = std::min(tH, tT);
    if (useMode3) smallest = std::min(smallest, t3);
    return smallest;
}

}  // namespace kez
