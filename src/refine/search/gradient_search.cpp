/*
 * Runs a projected steepest descent over z, driven entirely by the callbacks of a SearchProblem.
 * Each cycle makes three line searches: two along the normalised gradient, and one along the
 * normalised relative change of z since the cycle began. Q holds the best objective so far. Cycles
 * repeat while the cycle's gain over its starting objective L exceeds ODPrecision times L.
 */
#include "refine/search/gradient_search.h"

#include <cmath>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/text/text_format.h"

namespace kez {
namespace {

// Divides g by its norm; the norm.
double Normalise(std::vector<double>& g) {
    // A zero vector is left unchanged and its norm 0 is returned; the line search treats that as
    // having no direction.
    double sum = 0;
    for (const double x : g) sum += x * x;
    const double norm = std::sqrt(sum);
    if (norm > 0) {
        for (double& x : g) x /= norm;
    }
    return norm;
}

}  // namespace

void ShowSearchStatus(Context& ctx, double objective, double linkRmse) {
    ShowStatusText(ctx, "Objective: " + FormatFixed(objective, 0, 1) + "  Link RMSE: " + FormatFixed(linkRmse, 0, 1));
}

bool RunGradientSearch(Context& ctx, const SearchProblem& problem, std::vector<double>& z, double& originalRmse,
                       double* reference) {
    const ParameterStore& p = ctx.params;
    double rmse = 0;
    double Q = problem.objective(z, rmse);
    originalRmse = rmse;
    ShowSearchStatus(ctx, Q, rmse);
    if (problem.originalLine) AddHistoryLine(ctx, "Original link rmse: " + FormatReal(rmse));
    const std::size_t n = z.size();
    std::vector<double> g(n, 0.0), stepCopy(z), cycleCopy(z);
    double U = 0;
    for (;;) {
        const double L = problem.objective(z, rmse);
        for (int k = 1; k <= 3; ++k) {
            // Once a cycle has ended, the step starts at U, the length of that cycle's change;
            // before then it starts at h0.
            double h = U > 0 ? U : problem.h0;
            if (problem.restartEachSearch) Q = problem.objective(z, rmse);
            if (k == 1) cycleCopy = z;
            if (k == 3) {
                double change = 0;
                for (std::size_t i = 0; i < n; ++i) {
                    const double sum = cycleCopy[i] + z[i];
                    const double diff = cycleCopy[i] - z[i];
                    // Stepping against g = (old - new) / (old + new) continues in the direction
                    // the cycle moved z. A zero denominator gives no movement on that coordinate.
                    g[i] = sum > 0 ? diff / sum : 0;
                    change += diff * diff;
                }
                U = std::sqrt(change);
            } else {
                if (!problem.gradient(z, g)) return false;
                problem.project(z, g);
            }
            const double I = Normalise(g);
            for (;;) {
                double J = Q;
                int i = 0;
                bool stop = false;
                do {
                    ++i;
                    stepCopy = z;
                    // Up to five steps in a row along g. The loop stops at the first step that
                    // does not improve Q, or at once when there is no direction.
                    for (std::size_t j = 0; j < n; ++j) z[j] -= h * g[j];
                    problem.clip(z, g);
                    J = problem.objective(z, rmse);
                    stop = J >= Q || I == 0 || i > 4;
                    ctx.host.ProcessPendingMessages();
                    if (ctx.Stopped()) return false;
                    if (!stop) Q = J;
                } while (!stop);
                // A step that did not improve is undone. Q keeps the last accepted value.
                if (J >= Q) z = stepCopy;
                // Five accepted steps double the step; any stop caused by a failure halves it.
                if (i > 4 && J <= Q) {
                    h *= 2;
                } else {
                    h /= 2;
                }
                // An exact fit, no direction, or a step that changes nothing ends
                // the line search too (the tolerance test alone never would).
                if (Q * p.ODTolerance > std::fabs(J - Q) || Q == 0 || I == 0 || J == Q) break;
            }
            ShowSearchStatus(ctx, Q, rmse);
        }
        // Example: with L = 100 and ODPrecision 0.001, another cycle runs only if Q fell below
        // 99.9.
        if (!(L * p.ODPrecision < L - Q)) break;
    }
    if (reference != nullptr) *reference = Q;
    return true;
}

}  // namespace kez
