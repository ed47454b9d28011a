/*
 * Scales the seed table of the refined class by one factor, or by one factor per departure
 * interval, so that the scaled link volumes approach the weighted counts while ODz keeps the table
 * near its seed. RefineSingleFactor takes the factor in closed form from sums over the counted
 * links, reports the objective before and after, and writes the change tables.
 * RefineIntervalSingleFactors first builds IntervalSingleFactor, which sums each link's record
 * flows by departure interval. It then runs a projected gradient search with step halving: Volumes
 * fills the modelled volumes on the calling thread before the workers read them through Gradient.
 * Each interval's change table and factor file is written at the end.
 */
#include "refine/search/single_factor.h"

#include <cmath>
#include <cstdio>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/text/text_format.h"
#include "refine/inputs/refine_data.h"
#include "refine/refine_output.h"
#include "refine/refine_state.h"
#include "refine/search/worker_pass.h"

namespace kez {
namespace {

std::string Fixed1(double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.1f", x);
    return buffer;
}

void ShowObjective(Context& ctx, double objective, double rmse) {
    ShowStatusText(ctx, "Objective: " + Fixed1(objective) + "  Link RMSE: " + Fixed1(rmse));
}

// Sums the cells 1..zones of seed table t, or their squares. The squared sum weighs the (1 - s)^2
// table term of the objective.
double TableTotal(const RefinementData& d, int t, bool squares) {
    double sum = 0;
    for (int o = 1; o <= d.zones; ++o) {
        for (int dd = 1; dd <= d.zones; ++dd) {
            const double v = d.Seed(t, o, dd);
            sum += squares ? v * v : v;
        }
    }
    return sum;
}

// Interval numbers run from 1, so interval i is stored at i - 1.
template <class Each>
void ForEachCounted(const RefinementData& d, Each each) {
    for (int i = d.first; i <= d.last; ++i) {
        for (const auto& links : d.intervals[static_cast<std::size_t>(i - 1)].links) {
            for (const CountedLink& c : links) each(c);
        }
    }
}

// A link's volume at factor 1: the plain sum of its records' v.
double SumOfFlows(const CountedLink& c) {
    double m = 0;
    for (const LinkODRecord& r : c.records) m += r.v;
    return m;
}

// Writes the change tables of interval t (0: single period): cell a = T (f - 1).
bool WriteChangeTables(Context& ctx, const RefinementData& d, int t, double factor) {
    RefinedTableWriter writer(ctx, t);
    if (!writer.Start()) return false;
    std::vector<double> row(static_cast<std::size_t>(d.zones) + 1, 0.0);
    // Interval t reads seed table t - 1, and t = 0 (a single period) reads table 0. For example t
    // = 2 reads seed 1.
    const int seed = t > 0 ? t - 1 : 0;
    for (int o = 1; o <= d.zones; ++o) {
        for (int dd = 1; dd <= d.zones; ++dd) {
            const double T = d.Seed(seed, o, dd);
            // With T = 50 and f = 1.2 the cell is 50 x 0.2 = 10.
            row[static_cast<std::size_t>(dd)] = T * (factor - 1);
        }
        if (!writer.Row(o, row)) return false;
    }
    if (!writer.Finish()) return false;
    // The factor file is written only after the table has been finished without failure.
    return WriteODFactors(ctx, t, {factor});
}

void AdjustedLines(Context& ctx, double rmse, double odRmse, double elements, double objective) {
    AddHistoryLine(ctx, "Adjusted link rmse: " + FormatReal(rmse));
    AddHistoryLine(ctx, "Adjusted OD table rmse: " + FormatReal(odRmse));
    AddHistoryLine(ctx, "OD elements affected: " + std::to_string(static_cast<long long>(elements)));
    AddHistoryLine(ctx, "OD table objective: " + FormatReal(objective));
}

}  // namespace

// For one link with w = 1, c = 110 and flows m = 100, s = 1 gives a link term of (110 - 100)^2 =
// 100. The table term is 0 at s = 1, whatever ODz is.
double SingleFactorObjective(const RefinementData& d, double odz, double s, double& linkRmse) {
    double link = 0;
    ForEachCounted(d, [&](const CountedLink& c) {
        const double e = c.count - s * SumOfFlows(c);
        link += c.weight * e * e;
    });
    const double table = TableTotal(d, 0, true) * (1 - s) * (1 - s);
    linkRmse = d.WeightTotal > 0 ? std::sqrt(link / d.WeightTotal) : 0;
    return link + odz * table;
}

// This is a weighted least-squares ratio of counts to flows; the ODz x TT added to both sums pulls
// the ratio toward 1. With ODz = 0 and the single link above, s = 11000 / 10000 = 1.1. A zero
// denominator gives 1.
double SingleFactor(const RefinementData& d, double odz) {
    double num = 0, den = 0;
    ForEachCounted(d, [&](const CountedLink& c) {
        const double m = SumOfFlows(c);
        num += c.weight * m * c.count;
        den += c.weight * m * m;
    });
    const double tt = TableTotal(d, 0, false);
    num += odz * tt;
    den += odz * tt;
    return den != 0 ? num / den : 1.0;
}

void RefineSingleFactor(Context& ctx, RefinementData& d) {
    const double odz = ctx.params.ODz;
    double rmse = 0;
    const double before = SingleFactorObjective(d, odz, 1.0, rmse);
    ShowObjective(ctx, before, rmse);
    AddHistoryLine(ctx, "Original link rmse: " + FormatReal(rmse));
    // Stores each link's unscaled flow; ForEachCounted hands out const references, but d itself is
    // mutable here.
    ForEachCounted(d, [](const CountedLink& c) { const_cast<CountedLink&>(c).modelVolume = SumOfFlows(c); });
    const double s = SingleFactor(d, odz);
    ctx.refine->UniformScale = s;
    const double objective = SingleFactorObjective(d, odz, s, rmse);
    // Zones squared is the cell count, reported as the elements affected.
    const double n2 = static_cast<double>(d.zones) * d.zones;
    const double odRmse = n2 > 0 ? std::sqrt(TableTotal(d, 0, true) * (1 - s) * (1 - s) / n2) : 0;
    AdjustedLines(ctx, rmse, odRmse, n2, objective);
    ShowStatus(ctx, 621);
    // After a stop, no table is written.
    if (ctx.Stopped()) return;
    WriteChangeTables(ctx, d, 0, s);
}

namespace {

// The per-interval objective and its pieces: for every counted link its record
// sums by departure interval, so that m = sum over t of f_t x V_t.
class IntervalSingleFactor {
public:
    // byInterval_ is laid out as [l x k_ + t - 1], so ODInterval must lie in 1..k_. squares_ is
    // indexed from 1.
    IntervalSingleFactor(const RefinementData& d, double odz) : d_(d), odz_(odz), k_(d.intervalEnd) {
        ForEachCounted(d, [&](const CountedLink& c) { links_.push_back(&c); });
        byInterval_.assign(links_.size() * static_cast<std::size_t>(k_), 0.0);
        for (std::size_t l = 0; l < links_.size(); ++l) {
            for (const LinkODRecord& r : links_[l]->records) {
                // For link 2, ODInterval 3 and k_ = 4, the slot is 2 x 4 + 2 = 10.
                byInterval_[l * static_cast<std::size_t>(k_) + static_cast<std::size_t>(r.ODInterval - 1)] += r.v;
            }
        }
        squares_.assign(static_cast<std::size_t>(k_) + 1, 0.0);
        for (int t = 1; t <= k_; ++t) squares_[static_cast<std::size_t>(t)] = TableTotal(d, t - 1, true);
        model_.assign(links_.size(), 0.0);
    }

    // Ji at f[1..k]; also the link RMSE and the OD RMSE.
    double Objective(const std::vector<double>& f, double& linkRmse, double& odRmse) {
        // Refreshes model_ so that the link errors below match f.
        Volumes(f);
        double link = 0;
        for (std::size_t l = 0; l < links_.size(); ++l) {
            const double e = links_[l]->count - model_[l];
            link += links_[l]->weight * e * e;
        }
        double table = 0;
        for (int t = 1; t <= k_; ++t) {
            const double g = 1 - f[static_cast<std::size_t>(t)];
            table += squares_[static_cast<std::size_t>(t)] * g * g;
        }
        linkRmse = d_.WeightTotal > 0 ? std::sqrt(link / d_.WeightTotal) : 0;
        const double cells = static_cast<double>(d_.zones) * d_.zones * k_;
        odRmse = cells > 0 ? std::sqrt(table / cells) : 0;
        return link + odz_ * table;
    }

    // The modelled volumes at f, once per gradient step on the calling thread.
    void Volumes(const std::vector<double>& f) {
        for (std::size_t l = 0; l < links_.size(); ++l) {
            double m = 0;
            const double* v = &byInterval_[l * static_cast<std::size_t>(k_)];
            for (int t = 1; t <= k_; ++t) m += f[static_cast<std::size_t>(t)] * v[t - 1];
            model_[l] = m;
        }
    }

    // dJi / df_t at the factors of the last Volumes call.
    double Gradient(const std::vector<double>& f, int t) const {
        // Reads only model_ and fixed tables, so the workers can call it together once Volumes is
        // done. This is -2 sum of w (c - m) V_t, less 2 ODz squares_t (1 - f_t).
        double link = 0;
        for (std::size_t l = 0; l < links_.size(); ++l) {
            const double v = byInterval_[l * static_cast<std::size_t>(k_) + static_cast<std::size_t>(t - 1)];
            if (v != 0) link += links_[l]->weight * (links_[l]->count - model_[l]) * v;
        }
        return -2 * (link + odz_ * squares_[static_cast<std::size_t>(t)] * (1 - f[static_cast<std::size_t>(t)]));
    }

private:
    const RefinementData& d_;
    double odz_;
    int k_;
    std::vector<const CountedLink*> links_;
    std::vector<double> byInterval_;  // [link][t - 1]
    std::vector<double> squares_;     // [t]: sum of the squared seed cells
    std::vector<double> model_;
};

// Slot 0 of these 1-based vectors is skipped.
double Norm(const std::vector<double>& v) {
    double s = 0;
    for (std::size_t i = 1; i < v.size(); ++i) s += v[i] * v[i];
    return std::sqrt(s);
}

}  // namespace

void RefineIntervalSingleFactors(Context& ctx, RefinementData& d) {
    const int k = d.intervalEnd;
    const ParameterStore& p = ctx.params;
    IntervalSingleFactor model(d, p.ODz);
    // Index 0 is unused, so the factors are f[1..k].
    const std::size_t n = static_cast<std::size_t>(k) + 1;
    // P is the start of the round's first pass, C the point before a step, D the direction and G
    // the gradient.
    std::vector<double> f(n, 1.0), P(n, 1.0), C(n, 1.0), D(n, 0.0), G(n, 0.0);
    std::vector<char> todo(n, 0);
    double rmse = 0, odRmse = 0;
    // B is the best objective found so far.
    double B = model.Objective(f, rmse, odRmse);
    const double r0 = rmse;
    AddHistoryLine(ctx, "Original link rmse: " + FormatReal(r0));
    for (;;) {
        // E is the objective at the round's start, used by the convergence test after the passes.
        const double E = model.Objective(f, rmse, odRmse);
        for (int pass = 1; pass <= 3; ++pass) {
            // D is scaled to unit length, so h bounds the whole move. For k = 4, h = 0.2.
            double h = 0.1 * std::sqrt(static_cast<double>(k));
            if (pass == 1) P = f;
            if (pass == 3) {
                for (int t = 1; t <= k; ++t) {
                    const double sum = P[static_cast<std::size_t>(t)] + f[static_cast<std::size_t>(t)];
                    // Pass 3 steps f by -h (P - f) / (P + f), carrying on from the change made
                    // since pass 1. A zero sum gives no move.
                    D[static_cast<std::size_t>(t)] = sum > 0 ? (P[static_cast<std::size_t>(t)] - f[static_cast<std::size_t>(t)]) / sum : 0;
                }
            } else {
                model.Volumes(f);
                std::fill(todo.begin() + 1, todo.end(), 1);
                RunWorkerPass(ctx, 1, k, todo, G, [&](int t) { return model.Gradient(f, t); });
                for (int t = 1; t <= k; ++t) {
                    D[static_cast<std::size_t>(t)] = G[static_cast<std::size_t>(t)];
                    // A factor already at 0 cannot go lower, so a positive gradient there is
                    // dropped.
                    if (D[static_cast<std::size_t>(t)] > 0 && f[static_cast<std::size_t>(t)] <= 0) D[static_cast<std::size_t>(t)] = 0;
                }
            }
            const double norm = Norm(D);
            // A zero direction stays zero. The step then changes nothing, is never accepted, and
            // the line search ends.
            if (norm > 0) {
                for (int t = 1; t <= k; ++t) D[static_cast<std::size_t>(t)] /= norm;
            }
            for (;;) {
                C = f;
                for (int t = 1; t <= k; ++t) {
                    double& x = f[static_cast<std::size_t>(t)];
                    x -= h * D[static_cast<std::size_t>(t)];
                    // Clipped at 0 with its direction zeroed, so later steps of this line leave it
                    // there.
                    if (x < 0) {
                        x = 0;
                        D[static_cast<std::size_t>(t)] = 0;
                    }
                }
                const double V = model.Objective(f, rmse, odRmse);
                ctx.host.ProcessPendingMessages();
                if (ctx.Stopped()) return;
                // On an improvement the point is kept and the same h is tried again.
                if (V < B && norm != 0) {
                    B = V;
                    continue;
                }
                // A worse point is undone before h is halved.
                if (V >= B) f = C;
                h /= 2;
                // An exact fit (B = 0) or a step that changes nothing ends the search too.
                if (std::fabs(V - B) < B * p.ODTolerance || B == 0 || V == B || h == 0) break;
            }
            ShowObjective(ctx, B, rmse);
        }
        // The rounds stop when one gains no more than ODPrecision of E. For E = 1000 and
        // ODPrecision 0.001, reaching B = 999.5 gains 0.5 <= 1 and stops.
        if (E - B <= E * p.ODPrecision) break;
    }
    const double objective = model.Objective(f, rmse, odRmse);
    AdjustedLines(ctx, rmse, odRmse, static_cast<double>(d.zones) * d.zones * k, objective);
    // A final link RMSE above the original is reported as a failure.
    if (r0 < rmse) AddHistoryLine(ctx, "OD convergence failure");
    ShowStatus(ctx, 621);
    if (ctx.Stopped()) return;
    // The table of interval t takes f[t]. The writing stops at the first table that fails.
    for (int t = 1; t <= k; ++t) {
        if (!WriteChangeTables(ctx, d, t, f[static_cast<std::size_t>(t)])) return;
    }
}

}  // namespace kez
