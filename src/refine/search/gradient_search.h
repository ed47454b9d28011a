// The projected steepest-descent search that the least-squares refinement
// methods share: cycles of two searches along the analytic gradient and one
// along the net change of the cycle, each a line search whose step halves on
// failure and doubles after five successes in a row.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kez {

struct Context;

// One method's instance of the search over the variables z.
struct SearchProblem {
    // The objective at z; also sets the link RMSE.
    std::function<double(const std::vector<double>& z, double& linkRmse)> objective;
    // The derivatives of the objective at z into g (worker passes); false when stopped.
    std::function<bool(const std::vector<double>& z, std::vector<double>& g)> gradient;
    // Zero the components of g that point out of the feasible set at a bound.
    std::function<void(const std::vector<double>& z, std::vector<double>& g)> project;
    // After a step: bring z back into bounds, zeroing those components of g.
    std::function<void(std::vector<double>& z, std::vector<double>& g)> clip;
    double h0 = 1;
    // Take Q afresh from the objective at the start of every search instead of
    // carrying it over from the previous one.
    bool restartEachSearch = false;
    // Write the "Original link rmse: " History line at the start.
    bool originalLine = true;
};

// The status text of the search: "Objective: " Q "  Link RMSE: " r.
void ShowSearchStatus(Context& ctx, double objective, double linkRmse);

// Runs the search from z (which it leaves at the best point found). Writes the
// "Original link rmse: " History line and the status texts; returns false when
// the run was stopped during the search. `originalRmse` is the link RMSE at the
// start; `reference`, when given, receives the reference objective Q at the end.
bool RunGradientSearch(Context& ctx, const SearchProblem& problem, std::vector<double>& z, double& originalRmse,
                       double* reference = nullptr);

}  // namespace kez
