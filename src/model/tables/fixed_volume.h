// Volumes summed by worker threads. Which worker loads which origin changes from
// run to run, and floating-point sums depend on their order; integer sums do not.
// A FixedVolume counts units of 2^-36 vehicle in a signed 64-bit integer: it holds
// up to 2^27 (about 1.3 x 10^8) vehicles, hundreds of times a real link's volume,
// and its quantum lies far below every digit the reports print. Every term and
// every sum is checked: a caller that gets false reports the overflow (naming the
// link) instead of writing a wrapped volume.
#pragma once

#include <cmath>
#include <cstdint>

namespace kez {

class FixedVolume {
public:
    static constexpr int kFractionBits = 36;
    static constexpr double kScale = static_cast<double>(std::int64_t{1} << kFractionBits);
    // The largest magnitude a term or a sum may reach.
    static constexpr double kLimit = static_cast<double>(std::int64_t{1} << (63 - kFractionBits));

    constexpr FixedVolume() = default;

    // The fixed-point form of a vehicle count, rounded to the nearest unit; false
    // (and the value unchanged) when it is not finite or out of range.
    static bool FromVehicles(double vehicles, FixedVolume& out) {
        if (!std::isfinite(vehicles) || std::fabs(vehicles) >= kLimit) return false;
        out.units_ = std::llround(vehicles * kScale);
        return true;
    }

    // Adds a vehicle count; false (and the sum unchanged) on a bad term or overflow.
    bool Add(double vehicles) {
        FixedVolume term;
        return FromVehicles(vehicles, term) && Add(term);
    }

    // Adds another sum; false (and the sum unchanged) on overflow.
    bool Add(FixedVolume other) {
        std::int64_t sum = 0;
        if (__builtin_add_overflow(units_, other.units_, &sum)) return false;
        units_ = sum;
        return true;
    }

    double Vehicles() const { return static_cast<double>(units_) / kScale; }
    std::int64_t Units() const { return units_; }
    static FixedVolume FromUnits(std::int64_t units) {
        FixedVolume v;
        v.units_ = units;
        return v;
    }

    friend bool operator==(FixedVolume a, FixedVolume b) { return a.units_ == b.units_; }

private:
    std::int64_t units_ = 0;
};

}  // namespace kez
