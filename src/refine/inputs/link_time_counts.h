// Counts estimated from observed link times: where the user knows a link
// direction's travel time but not its volume, a straight line of volume over
// time is fitted to the 81 loadings of the pass with perturbed capacities and
// evaluated at the observed time. The estimates go to "GrdCountA" + N + ".tmp",
// the fits and their points to "volumetime.tmp"; the counts that the refinement
// methods use are not changed.
#pragma once

#include <vector>

namespace kez {

struct Context;

// A straight line y = c0 + c1 x fitted to the points of one link direction.
struct VolumeTimeFit {
    // False when no fit was made: the mean volume is not positive, every volume
    // is the same (no variance to explain), every time is the same (no slope to
    // find), or a point or result is not a finite number.
    bool fitted = false;
    double r2 = 0;  // (V - s^2 (n - 1) / n) / V, V the sample variance of y, s the RMS error
    double c0 = 0, c1 = 0;
};

// Least squares of y = c0 + c1 x, solved exactly: the model is linear in its
// two coefficients, so the normal equations give the minimum directly, whatever
// the size of the intercept.
VolumeTimeFit FitVolumeOnTime(const std::vector<double>& x, const std::vector<double>& y);

// For every link direction flagged 'b' or 'e' with an observed time: the count
// estimated at that time, written with the fits; History lines "RMS change from
// previous iteration: " (a later pass) and "Bypassed direction splits: ".
// `interval` 0 in a single-period run (files numbered 1), else 1..ReportIntervalEnd.
// A sample or volume network that cannot be read is the reader's fatal error:
// nothing is written.
void SynthesizeCountsFromTimes(Context& ctx, int interval);

}  // namespace kez
