// The pass arithmetic of the run drivers: the convergence value tested at the
// end of a pass and its test.
#pragma once

namespace kez {

struct Context;

// No earlier pass has been averaged: the value of the first and second pass.
inline constexpr double kUnconvergedValue = 10001.0;

// The value a time-interval pass tests: 10001 on passes 1 and 2, else the largest
// IntervalRMSChange[k] for k = ReportIntervalBegin .. ReportIntervalEnd starting
// from 0 (0 for an empty range). Read before the pass's own averaging.
double IntervalConvergenceValue(const Context& ctx, int passNumber);
// The convergence test: when RMSChangeCriterion is greater than the value the
// current pass becomes the last (RemainingPasses 0).
void TestConvergence(Context& ctx, double value);

}  // namespace kez
