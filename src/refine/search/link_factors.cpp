/*
 * Keeps one factor K per counted link and a cell table KF. Each cell is the product of K raised to
 * the share v of every link record that crosses it. Flow and Scale compare the seed times KF with
 * the counts. WriteLinkFactorResults writes the refined table and the factor text.
 * LinkFactorSearch finds the K by RunGradientSearch; its objective is the weighted squared link
 * errors plus ODz times the squared cell deviations from the seed.
 */
#include "refine/search/link_factors.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/text/text_format.h"
#include "refine/inputs/record_lists.h"
#include "refine/refine_output.h"
#include "refine/refine_state.h"
#include "refine/search/gradient_search.h"

namespace kez {

LinkFactorTable::LinkFactorTable(RefinementData& d) : d_(d), N_(d.zones), links_(CountedLinksInOrder(d)) {
    // The number of links in the first interval's first direction list. DirectionZeroCount uses it
    // to tag the first that many links with 0 in the factor text.
    direction0_ = d.intervals.empty() ? 0 : d.intervals[0].links[0].size();
    K_.assign(links_.size(), 1.0);
    const std::size_t side = static_cast<std::size_t>(N_) + 1;
    // The side is N + 1 so that zone numbers 1..N index rows and columns directly, as the search's
    // constructor also assumes.
    KF_.assign(side * side, 1.0);
}

void LinkFactorTable::Multiply(const LinkODRecord& r, double f) {
    double& cell = KF_[Index(r.Orig, r.Dest)];
    const double power = std::pow(f, static_cast<double>(r.v));
    const double product = cell * power;
    // An overflowing power or product resets the cell to 1, dropping every factor it had
    // accumulated.
    cell = std::isfinite(power) && std::isfinite(product) ? product : 1.0;
}

void LinkFactorTable::Rebuild() {
    // Rebuilding starts from all-ones, so the cells depend only on the current K and not on
    // earlier updates.
    std::fill(KF_.begin(), KF_.end(), 1.0);
    for (std::size_t l = 0; l < links_.size(); ++l) {
        for (const LinkODRecord& r : links_[l]->records) Multiply(r, K_[l]);
    }
}

void LinkFactorTable::UpdateLink(std::size_t l, double previous) {
    // previous must be the K that was in force when the link's cells were last multiplied;
    // otherwise the cells drift from Rebuild's result.
    const double ratio = K_[l] / previous;
    for (const LinkODRecord& r : links_[l]->records) Multiply(r, ratio);
}

void LinkFactorTable::ScaleLink(std::size_t l, double ratio) {
    for (const LinkODRecord& r : links_[l]->records) {
        // Cells holding 0 stay 0 rather than being multiplied.
        if (KF_[Index(r.Orig, r.Dest)] > 0) Multiply(r, ratio);
    }
}

double LinkFactorTable::Flow(std::size_t l) const {
    double f = 0;
    for (const LinkODRecord& r : links_[l]->records) {
        f += static_cast<double>(r.v) * d_.Seed(0, r.Orig, r.Dest) * KF_[Index(r.Orig, r.Dest)];
    }
    return f;
}

double LinkFactorTable::Scale() const {
    // Links with no modelled flow cannot be scaled, so their weighted counts leave the numerator.
    // Example: a weighted total of 300, of which 100 lies on a zero-flow link, with weighted flows
    // of 100, gives s = 2.
    double counts = d_.WeightedCountTotal, flows = 0;
    for (std::size_t l = 0; l < links_.size(); ++l) {
        const double f = Flow(l);
        const CountedLink& c = *links_[l];
        if (f == 0) counts -= c.weight * c.count;
        flows += c.weight * f;
    }
    return flows > 0 ? counts / flows : 1.0;
}

namespace {

// A change beyond +-1000000 is written as the limit; one that is not a number as 0.
double LimitChange(double a) {
    if (std::isnan(a)) return 0;
    return std::clamp(a, -1000000.0, 1000000.0);
}

// The K factor of a cell as written: 0 below 1e-30, at most 1e30.
double LimitCellFactor(double k) {
    if (std::isnan(k) || k < 1e-30) return 0;
    return std::min(k, 1e30);
}

}  // namespace

bool WriteLinkFactorResults(Context& ctx, const RefinementData& d, const LinkFactorTable& table, double s,
                            double& adjustmentSquares) {
    const int N = table.Zones();
    RefinedTableWriter writer(ctx, 0);
    writer.WithKFactors();
    if (!writer.Start()) return false;
    std::vector<double> change(static_cast<std::size_t>(N) + 1, 0.0), factors(change);
    adjustmentSquares = 0;
    for (int o = 1; o <= N; ++o) {
        for (int dd = 1; dd <= N; ++dd) {
            const double T = d.Seed(0, o, dd);
            const double kf = table.Cell(o, dd);
            // The change is the refined cell s x T x KF minus the seed T.
            const double a = LimitChange(T * (s * kf - 1));
            change[static_cast<std::size_t>(dd)] = a;
            factors[static_cast<std::size_t>(dd)] = LimitCellFactor(s * kf);
            adjustmentSquares += a * a;
        }
        if (!writer.Row(o, change, factors)) return false;
    }
    if (!writer.Finish()) return false;
    // A header line carries the scale; then each link gets one line with its direction tag, its
    // link number and its K.
    std::string text = "2 0  " + FormatDefaultReal(s) + "\r\n";
    for (std::size_t l = 0; l < table.LinkCount(); ++l) {
        text += (l < table.DirectionZeroCount() ? "0 " : "1 ") + std::to_string(table.Link(l).link) + "  " +
                FormatDefaultReal(table.K(l)) + "\r\n";
    }
    return WriteODFactorText(ctx, 0, text);
}

namespace {

class LinkFactorSearch {
public:
    LinkFactorSearch(Context& ctx, RefinementData& d) : ctx_(ctx), d_(d), table_(d), N_(d.zones) {
        // The distinct cells of each link's records, whose factors a derivative changes.
        const std::size_t side = static_cast<std::size_t>(N_) + 1;
        // Marking cells with l + 1 keeps each link's cells distinct without clearing the array
        // between links.
        std::vector<std::uint32_t> seen(side * side, 0);
        cells_.resize(table_.LinkCount());
        for (std::size_t l = 0; l < table_.LinkCount(); ++l) {
            for (const LinkODRecord& r : table_.Link(l).records) {
                const std::size_t c = static_cast<std::size_t>(r.Orig) * side + static_cast<std::size_t>(r.Dest);
                if (seen[c] == l + 1) continue;
                seen[c] = static_cast<std::uint32_t>(l + 1);
                cells_[l].push_back({r.Orig, r.Dest});
            }
        }
    }

    void Run() {
        // The scale is taken once, from the seed (every factor 1).
        s_ = table_.Scale();
        ctx_.refine->UniformScale = s_;
        std::vector<double> z(table_.LinkCount(), 1.0);
        SearchProblem problem;
        problem.objective = [this](const std::vector<double>& k, double& rmse) {
            // Every evaluation replaces all K and rebuilds the whole cell table, so the objective
            // never depends on the order of earlier calls.
            table_.Factors() = k;
            table_.Rebuild();
            return Objective(rmse);
        };
        problem.gradient = [this](const std::vector<double>& k, std::vector<double>& g) { return Gradient(k, g); };
        problem.project = [](const std::vector<double>&, std::vector<double>&) {};
        // K is held at or above 1e-30; a clipped factor's gradient component is zeroed so the
        // search does not push it further down.
        problem.clip = [](std::vector<double>& k, std::vector<double>& g) {
            for (std::size_t l = 0; l < k.size(); ++l) {
                if (k[l] < 1e-30) {
                    k[l] = 1e-30;
                    g[l] = 0;
                }
            }
        };
        // For example, 100 links give h0 = 1; the step applies to a unit-length direction.
        problem.h0 = 0.1 * std::sqrt(static_cast<double>(table_.LinkCount()));
        problem.restartEachSearch = true;
        problem.originalLine = false;
        double original = 0;
        if (!RunGradientSearch(ctx_, problem, z, original)) return;
        double rmse = 0;
        // Evaluating again at the final z puts its factors back in the table. The search's last
        // evaluation may have been a rejected step that z has since undone.
        const double objective = problem.objective(z, rmse);
        AddHistoryLine(ctx_, "Adjusted link rmse: " + FormatReal(rmse));
        AddHistoryLine(ctx_, "Adjusted OD table rmse: " + FormatReal(odRmse_));
        AddHistoryLine(ctx_, "Objective: " + FormatReal(objective));
        ShowStatus(ctx_, 621);
        if (ctx_.Stopped()) return;
        double squares = 0;
        // The squared-change total is not used here; the OD RMSE reported above comes from the
        // objective.
        WriteLinkFactorResults(ctx_, d_, table_, s_, squares);
    }

private:
    double LinkPart() const {
        double sum = 0;
        for (std::size_t l = 0; l < table_.LinkCount(); ++l) {
            const CountedLink& c = table_.Link(l);
            const double e = c.count - s_ * table_.Flow(l);
            sum += c.weight * e * e;
        }
        return sum;
    }
    double CellTerm(int o, int dd) const {
        const double T = d_.Seed(0, o, dd);
        const double e = T - s_ * T * table_.Cell(o, dd);
        return e * e;
    }
    double TablePart() const {
        double sum = 0;
        for (int o = 1; o <= N_; ++o) {
            for (int dd = 1; dd <= N_; ++dd) sum += CellTerm(o, dd);
        }
        return sum;
    }
    // JM at the current factor table; sets the link and OD RMSE.
    double Objective(double& rmse) {
        const double link = LinkPart();
        const double cells = TablePart();
        // The link RMSE is weighted: the weighted squared errors over the total weight.
        rmse = d_.WeightTotal > 0 ? std::sqrt(link / d_.WeightTotal) : 0;
        odRmse_ = N_ > 0 ? std::sqrt(cells / (static_cast<double>(N_) * N_)) : 0;
        return link + ctx_.params.ODz * cells;
    }

    // Forward differences: each factor raised by 1e-6 of itself, only its own
    // cells updated, JM compared with JM at k; the cells are then restored.
    bool Gradient(const std::vector<double>& k, std::vector<double>& g) {
        table_.Factors() = k;
        table_.Rebuild();
        const double baseLink = LinkPart();
        std::vector<double> saved;
        for (std::size_t l = 0; l < table_.LinkCount(); ++l) {
            g[l] = 0;
            const double K = table_.K(l);
            // Factors at the lower bound get a zero gradient component and are not perturbed.
            if (K < 1e-30) continue;
            const std::vector<std::pair<int, int>>& cells = cells_[l];
            saved.clear();
            double before = 0;
            for (const auto& [o, dd] : cells) {
                saved.push_back(table_.Cell(o, dd));
                before += CellTerm(o, dd);
            }
            // A step relative to K keeps the difference meaningful for factors of any size.
            const double delta = 1e-6 * K;
            table_.K(l) = K + delta;
            table_.UpdateLink(l, K);
            double after = 0;
            for (const auto& [o, dd] : cells) after += CellTerm(o, dd);
            // All links are summed again, because other links crossing the same cells change their
            // flows too.
            const double raised = LinkPart();
            table_.K(l) = K;
            // Cells are restored from the saved values instead of being divided back, so no
            // rounding error accumulates across links.
            for (std::size_t i = 0; i < cells.size(); ++i) table_.Cell(cells[i].first, cells[i].second) = saved[i];
            const double slope = ((raised - baseLink) + ctx_.params.ODz * (after - before)) / delta;
            g[l] = std::isfinite(slope) ? slope : 0.0;
        }
        ctx_.host.ProcessPendingMessages();
        return !ctx_.Stopped();
    }

    Context& ctx_;
    RefinementData& d_;
    LinkFactorTable table_;
    int N_;
    double s_ = 1;
    double odRmse_ = 0;
    std::vector<std::vector<std::pair<int, int>>> cells_;
};

}  // namespace

void RefineLinkFactors(Context& ctx, RefinementData& d) { LinkFactorSearch(ctx, d).Run(); }

}  // namespace kez
