// Method E: entropy maximisation by successive approximation. Each counted link
// direction carries a balancing factor; one link at a time, Newton's method finds
// the factor mu that brings the link's modelled volume to its count, and the
// cells it crosses are multiplied by mu raised to their shares.
#pragma once

#include <span>
#include <vector>

namespace kez {

struct Context;
struct RefinementData;

// One record of a link in the Newton iteration: a = s T KF of its cell, p its share.
struct BalanceTerm {
    double a = 0, p = 0;
};
struct BalanceResult {
    double mu = 1;  // before the limits of the sweep
    int steps = 0;
};
// Newton's method on V(mu) = sum a p mu^p = count from `mu`: at most 41 steps,
// until |V - count| < 1e-7 count; a negative mu becomes 1e-5 and the iteration
// goes on; V' = 0 gives mu = 1 at once. `trace` (when given) gets mu after each step.
BalanceResult SolveLinkBalance(std::span<const BalanceTerm> terms, double count, double mu,
                               std::vector<double>* trace = nullptr);

void RefineByEntropy(Context& ctx, RefinementData& d);

}  // namespace kez
