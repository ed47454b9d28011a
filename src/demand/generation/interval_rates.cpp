/*
 * Turns hour rates into per-interval rates for a time-interval run. CentreRate interpolates
 * linearly between the midpoints of the two hours around an interval's centre, weighting each by a
 * per-hour factor. InterpolateIntervalRates first fits those factors hour by hour, then fills each
 * interval's P-to-A and A-to-P rows at the start time IntervalStart gives.
 */
#include "demand/generation/interval_rates.h"

#include <algorithm>
#include <cmath>

#include "model/text/text_format.h"

namespace kez {
namespace {

constexpr int kHours = 24;

// [direction 0 PtoA, 1 AtoP][hour 0..23][purpose 1..8].
using HourFactors = std::array<std::array<std::array<double, 9>, kHours>, 2>;

double HourRate(const HourRateTable& hours, int direction, int hour, std::size_t purpose) {
    // Rows 0..23 hold the P-to-A hours and rows 24..47 the A-to-P hours.
    return hours[static_cast<std::size_t>(hour + direction * kHours)][purpose];
}

// The rate of the interval starting `minute` minutes after hour `hour`.
double CentreRate(const HourRateTable& hours, const HourFactors& f, int im, int direction, int hour, int minute,
                  std::size_t purpose) {
    // Take a 15-minute interval at minute 0: its centre is 7.5, so it lies between the previous
    // hour (wrapping 0 to 23) and this one. The weight w is 37.5/60 = 0.625, and the rate is 0.25
    // x (0.375 x previous + 0.625 x this hour's factored rate).
    const double centre = minute + im / 2.0;
    int h1 = 0, h2 = 0;
    double w = 0;
    if (centre < 30) {
        h1 = hour == 0 ? 23 : hour - 1;
        h2 = hour;
        w = (centre + 30) / 60;
    } else {
        h1 = hour;
        h2 = hour == 23 ? 0 : hour + 1;
        w = (centre - 30) / 60;
    }
    const auto d = static_cast<std::size_t>(direction);
    return im / 60.0 * (HourRate(hours, direction, h1, purpose) * (1 - w) * f[d][static_cast<std::size_t>(h1)][purpose] +
                        HourRate(hours, direction, h2, purpose) * w * f[d][static_cast<std::size_t>(h2)][purpose]);
}

}  // namespace

void IntervalStart(const IntervalClock& clock, int n, int& hour, int& minute) {
    // For example, start 7:30, IntervalMinutes 15, ReportIntervalBegin 1 and n 3 give t = 7 + (30
    // + 30)/60 = 8.0, that is hour 8, minute 0. Hours wrap into 0..23, and the minute is rounded
    // half to even.
    const double t = clock.ClockStartHour +
                     ((n - clock.ReportIntervalBegin) * clock.IntervalMinutes + clock.ClockStartMinute) / 60.0;
    const double whole = std::floor(t);
    int a = static_cast<int>(whole);
    while (a < 0) a += kHours;
    while (a >= kHours) a -= kHours;
    hour = a;
    minute = static_cast<int>(RoundHalfEven((t - whole) * 60));
}

bool InterpolateIntervalRates(const HourRateTable& hours, const IntervalClock& clock, IntervalRateTable& rates) {
    const int im = clock.IntervalMinutes;
    // Each hour must hold whole intervals, so 15 gives four per hour. A length of 0 or 7 returns
    // false with rates unchanged.
    if (im <= 0 || 60 % im != 0) return false;
    HourFactors f;
    for (auto& direction : f) {
        for (auto& hour : direction) hour.fill(1.0);
    }
    // Hour by hour, so that an hour's factor already counts for the hours after it.
    for (int hour = 0; hour < kHours; ++hour) {
        for (int direction = 0; direction <= 1; ++direction) {
            for (std::size_t p = 1; p <= 8; ++p) {
                double sum = 0;
                for (int minute = 0; minute < 60; minute += im) sum += CentreRate(hours, f, im, direction, hour, minute, p);
                if (sum > 0) {
                    // The factor is the hour rate over the sum, so the hour's intervals add up to
                    // its rate. A sum of 0 keeps the factor at 1.
                    f[static_cast<std::size_t>(direction)][static_cast<std::size_t>(hour)][p] =
                        HourRate(hours, direction, hour, p) / sum;
                }
            }
        }
    }
    for (auto& row : rates) row.fill(0);
    // Intervals are capped at kMaxIntervals; rows not filled keep the zeros set above. Interval n
    // takes row n-1 for P to A and row n-1+kMaxIntervals for A to P.
    const int intervals = std::min(clock.IntervalCount, kMaxIntervals);
    for (int n = 1; n <= intervals; ++n) {
        int hour = 0, minute = 0;
        IntervalStart(clock, n, hour, minute);
        for (std::size_t p = 1; p <= 8; ++p) {
            rates[static_cast<std::size_t>(n - 1)][p] = CentreRate(hours, f, im, 0, hour, minute, p);
            rates[static_cast<std::size_t>(n - 1 + kMaxIntervals)][p] = CentreRate(hours, f, im, 1, hour, minute, p);
        }
    }
    return true;
}

}  // namespace kez
