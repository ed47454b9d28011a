/*
 * Refines the seed trip table by entropy maximisation, one counted link at a time.
 * SolveLinkBalance is the per-link Newton solver. The Entropy class builds a LinkFactorTable over
 * the refinement data and takes the uniform scale once, before any factor moves. It then runs
 * EntropyIter sweeps; in each, every link gets a new mu, which multiplies the link's K factor and
 * its cells. Afterwards WriteLinkFactorResults writes the results and the History gets the
 * adjusted RMSEs and the Lagrangian. A stop request is checked after every link, and a stop leaves
 * before anything is written.
 */
#include "refine/search/entropy_factors.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/text/text_format.h"
#include "refine/inputs/refine_data.h"
#include "refine/refine_state.h"
#include "refine/search/link_factors.h"

namespace kez {

// Example: one term a = 10, p = 1, count 20, mu = 1. Step 1 gives V = 10, slope 10, e = -10, so mu
// = 2. Step 2 gives V = 20, e = 0, and the loop ends with mu = 2.
BalanceResult SolveLinkBalance(std::span<const BalanceTerm> terms, double count, double mu, std::vector<double>* trace) {
    BalanceResult result;
    double e = 0;
    do {
        ++result.steps;
        double V = 0, slope = 0;
        for (const BalanceTerm& t : terms) {
            const double v = t.a * t.p * std::pow(mu, t.p);
            // Terms whose power overflows are dropped, so a large mu or share cannot turn the sum
            // into inf or NaN.
            if (std::isfinite(v)) V += v;
            const double s = t.a * t.p * t.p * std::pow(mu, t.p - 1);
            if (std::isfinite(s)) slope += s;
        }
        e = V - count;
        // A zero slope arises from an empty span or all-zero terms. The neutral factor 1 is taken
        // instead of dividing by zero.
        if (slope == 0) {
            mu = 1;
            if (trace != nullptr) trace->push_back(mu);
            break;
        }
        const double next = mu - e / slope;
        // A non-finite Newton step leaves mu where it was; the step limit still ends the loop.
        if (std::isfinite(next)) mu = next;
        if (mu < 0) mu = 1e-5;
        if (trace != nullptr) trace->push_back(mu);
    } while (result.steps <= 40 && std::fabs(e / count) >= 1e-7);
    result.mu = mu;
    return result;
}

namespace {

class Entropy {
public:
    Entropy(Context& ctx, RefinementData& d) : ctx_(ctx), d_(d), table_(d), N_(d.zones) {}

    void Run() {
        const std::size_t links = table_.LinkCount();
        const double count = static_cast<double>(links);
        // Taken while every K and cell factor is still 1, so it is the scale of the seed table.
        // The same s_ is used in every later term.
        s_ = table_.Scale();
        ctx_.refine->UniformScale = s_;
        double squares = 0, volumes = 0;
        for (std::size_t l = 0; l < links; ++l) {
            // The original RMSE compares counts with the unscaled flow; the adjusted one later
            // uses s_ times the flow.
            const double m = table_.Flow(l);
            const double e = table_.Link(l).count - m;
            squares += e * e;
            volumes += m;
        }
        const double original = count > 0 ? std::sqrt(squares / count) : 0;
        AddHistoryLine(ctx_, "Original link rmse: " + FormatReal(original));
        AddHistoryLine(ctx_, "Average link volume: " + FormatReal(count > 0 ? volumes / count : 0));
        // Each link's mu carries over between sweeps, so Newton starts from the link's previous
        // solution.
        std::vector<double> mu(links, 1.0);
        std::vector<BalanceTerm> terms;
        for (int sweep = 1; sweep <= ctx_.params.EntropyIter; ++sweep) {
            for (std::size_t l = 0; l < links; ++l) {
                const CountedLink& c = table_.Link(l);
                const double before = table_.K(l);
                terms.clear();
                for (const LinkODRecord& r : c.records) {
                    // A record with a zero share adds nothing to V or its slope.
                    if (r.v == 0) continue;
                    const double a = s_ * d_.Seed(0, r.Orig, r.Dest) * table_.Cell(r.Orig, r.Dest);
                    if (std::isfinite(a)) terms.push_back({a, static_cast<double>(r.v)});
                }
                // Each sweep may change a link's factor by at most a factor of 2 either way.
                mu[l] = std::clamp(SolveLinkBalance(terms, c.count, mu[l]).mu, 0.5, 2.0);
                const double raised = before * mu[l];
                // A non-finite product keeps the old K. The clamp then holds K within [1e-30,
                // 1e30].
                if (std::isfinite(raised)) table_.K(l) = raised;
                table_.K(l) = std::clamp(table_.K(l), 1e-30, 1e30);
                ctx_.host.ProcessPendingMessages();
                if (ctx_.Stopped()) return;
                // Cells are rescaled by the ratio actually applied, which the limits may make
                // differ from mu.
                if (before > 0) table_.ScaleLink(l, table_.K(l) / before);
            }
            // Status is shown only every tenth sweep, because the Lagrangian costs a pass over all
            // N x N cells.
            if (sweep % 10 == 0) {
                ShowStatusText(ctx_, "Entropy Iter: " + std::to_string(sweep) + "   L = " +
                                         std::to_string(RoundHalfEven(Lagrangian())) +
                                         "  Link RMSE: " + FormatFixed(original, 0, 1));
            }
        }
        ShowStatus(ctx_, 621);
        if (ctx_.Stopped()) return;
        double adjustments = 0;
        // adjustments receives the sum of squared cell changes. A failed write ends the run
        // without the adjusted History lines.
        if (!WriteLinkFactorResults(ctx_, d_, table_, s_, adjustments)) return;
        double errors = 0;
        for (std::size_t l = 0; l < links; ++l) {
            const double e = table_.Link(l).count - s_ * table_.Flow(l);
            errors += e * e;
        }
        AddHistoryLine(ctx_, "Adjusted link rmse: " + FormatReal(count > 0 ? std::sqrt(errors / count) : 0));
        // Dividing the root of the squares by N is the root mean over the N x N cells.
        AddHistoryLine(ctx_, "Adjusted OD table rmse: " + FormatReal(N_ > 0 ? std::sqrt(adjustments) / N_ : 0));
        AddHistoryLine(ctx_, "Lagrangian: " + FormatReal(Lagrangian()));
    }

private:
    // TA ln TA - TA + A - B - C over the scaled table e = s T KF; a term whose
    // logarithm or product is not finite is left out.
    double Lagrangian() const {
        double TT = 0, TA = 0;
        for (int o = 1; o <= N_; ++o) {
            for (int dd = 1; dd <= N_; ++dd) {
                const double T = d_.Seed(0, o, dd);
                TT += T;
                TA += s_ * T * table_.Cell(o, dd);
            }
        }
        // An empty seed or refined total has no logarithm; 0 is reported instead.
        if (TT == 0 || TA == 0 || !std::isfinite(TA)) return 0;
        const auto add = [](double& sum, double term) {
            if (std::isfinite(term)) sum += term;
        };
        double A = 0, B = 0, C = 0;
        for (int o = 1; o <= N_; ++o) {
            for (int dd = 1; dd <= N_; ++dd) {
                const double T = d_.Seed(0, o, dd);
                const double e = s_ * T * table_.Cell(o, dd);
                if (T > 0) add(A, e * std::log(T / TT));
                if (e > 0) add(B, e * std::log(e) - e);
            }
        }
        const double links = static_cast<double>(table_.LinkCount());
        for (std::size_t l = 0; l < table_.LinkCount(); ++l) {
            if (table_.K(l) <= 0) continue;
            // Links with a non-positive K have no logarithm and are left out of C.
            add(C, (std::log(TT) / links - std::log(table_.K(l))) * (table_.Link(l).count - s_ * table_.Flow(l)));
        }
        const double value = TA * std::log(TA) - TA + A - B - C;
        return std::isfinite(value) ? value : 0;
    }

    Context& ctx_;
    RefinementData& d_;
    LinkFactorTable table_;
    int N_;
    double s_ = 1;
};

}  // namespace

void RefineByEntropy(Context& ctx, RefinementData& d) { Entropy(ctx, d).Run(); }

}  // namespace kez
