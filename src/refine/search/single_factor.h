// Method S: the seed table of the refined class scaled by one factor (a single
// period, closed form) or by one factor per departure interval (a gradient search
// with worker threads), then the change tables and the factor files written.
#pragma once

#include <vector>

namespace kez {

struct Context;
struct RefinementData;

// Objective of one factor s over the prepared data (method S records: share x seed):
// sum of w (c - s m)^2 + ODz x sum of (T (1 - s))^2; rmse gets the link RMSE.
double SingleFactorObjective(const RefinementData& data, double odz, double s, double& linkRmse);
// The closed-form factor: (sum w m c + ODz TT) / (sum w m^2 + ODz TT).
double SingleFactor(const RefinementData& data, double odz);
void RefineSingleFactor(Context& ctx, RefinementData& data);
void RefineIntervalSingleFactors(Context& ctx, RefinementData& data);

}  // namespace kez
