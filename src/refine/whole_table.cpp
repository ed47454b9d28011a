/*
 * Refines the seed table cell by cell, with each cell of the adjusted n x n block in each
 * departure interval as a search variable. Prepare copies every seed table into the dense table A_
 * and builds the mask, the uniform scale s and per-cell lists of link flows. Run hands Objective
 * and Gradient to the gradient search. Both of them first Load the variables into A_ and then
 * recompute every counted link's volume. Cells outside the block keep their seed values
 * throughout, so Write reports them as scaled by s alone. Prepare must run before Cells,
 * Derivatives or the search, because those read the table, sizes, lists and mask it builds.
 */
#include "refine/whole_table.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/history.h"
#include "model/text_format.h"
#include "refine/gradient_search.h"
#include "refine/record_lists.h"
#include "refine/refine_data.h"
#include "refine/refine_output.h"
#include "refine/seed_tables.h"
#include "refine/worker_pass.h"

namespace kez {

// Seed indexes are 0-based, while intervals in the table methods start at 1.
inline int WholeTable::TOf(const LinkODRecord& r) const { return d_.SeedIndexOf(r) + 1; }

inline double WholeTable::SeedOf(std::size_t k) const {
    return d_.Seed(IntervalOf(k) - 1, OriginOf(k), DestinationOf(k));
}

WholeTable::WholeTable(Context& ctx, RefinementData& d)
    : ctx_(ctx), d_(d), N_(d.zones), K_(d.perInterval ? d.intervalEnd : 1), links_(CountedLinksInOrder(d)) {
    // With an empty range n_ is 0, so block_ and cells_ are 0 as well.
    range_ = AdjustedZoneRange(ctx, N_);
    n_ = range_.Count();
    block_ = static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_);
    cells_ = block_ * static_cast<std::size_t>(K_);
    records_ = RecordsOf(links_);
}

bool WholeTable::Prepare() {
    const std::size_t side = static_cast<std::size_t>(N_) + 1;
    // Each interval has (N+1)^2 slots so that zone numbers index A_ directly; row and column 0
    // stay 0.
    A_.assign(side * side * static_cast<std::size_t>(K_), 0.0);
    for (int t = 1; t <= K_; ++t) {
        for (int o = 1; o <= N_; ++o) {
            for (int dd = 1; dd <= N_; ++dd) A_[Cell(t, o, dd)] = d_.Seed(t - 1, o, dd);
        }
    }
    mask_.assign(cells_, 1);
    if (ctx_.params.AddODMask == 'Y') {
        std::vector<bool> mask;
        ReadODMask(ctx_, d_.perInterval, mask);
        if (ctx_.Stopped()) return false;
        for (std::size_t k = 0; k < cells_; ++k) {
            // The mask is indexed over all zones by o*(N+1)+d. Per interval that index is
            // multiplied by K and offset by t-1, so with N=3 and K=2 cell (2,3) of interval 2
            // reads slot (2*4+3)*2+1=23. A slot beyond the mask's size counts as masked out.
            std::size_t c = static_cast<std::size_t>(OriginOf(k)) * side + static_cast<std::size_t>(DestinationOf(k));
            if (d_.perInterval) c = c * static_cast<std::size_t>(K_) + static_cast<std::size_t>(IntervalOf(k) - 1);
            mask_[k] = c < mask.size() && mask[c] ? 1 : 0;
        }
    }
    // The scale multiplies A_ in every volume, objective term and written cell; A_ itself stays in
    // seed units.
    s_ = Scale();
    ctx_.refine.UniformScale = s_;
    mean_ = 0;
    for (std::size_t k = 0; k < cells_; ++k) mean_ += SeedOf(k);
    // With an empty range cells_ is 0, so the division is skipped and Run evaluates the seed once
    // without searching.
    if (n_ > 0) {
        mean_ /= static_cast<double>(cells_);
        // A block of empty seed cells has nothing to adjust: nothing is written.
        if (mean_ == 0) return false;
    }
    BuildCellLists();
    return true;
}

std::vector<double> WholeTable::Cells() const {
    std::vector<double> z(cells_);
    for (std::size_t k = 0; k < cells_; ++k) z[k] = A_[CellOf(k)];
    return z;
}

bool WholeTable::Derivatives(const std::vector<double>& z, std::vector<double>& g) {
    g.resize(cells_);
    return Gradient(z, g);
}

void WholeTable::Run() {
    if (!Prepare()) return;
    std::vector<double> z = Cells();
    double original = 0;
    double reference = 0;
    if (n_ > 0) {
        SearchProblem problem;
        problem.objective = [this](const std::vector<double>& v, double& rmse) { return Objective(v, rmse); };
        problem.gradient = [this](const std::vector<double>& v, std::vector<double>& g) { return Gradient(v, g); };
        // A positive derivative at a cell that is already at or below zero is dropped, so the step
        // does not move that cell.
        problem.project = [](const std::vector<double>& v, std::vector<double>& g) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (g[i] > 0 && v[i] <= 0) g[i] = 0;
            }
        };
        // Cells that a step pushed below zero are reset to zero and their derivative is cleared,
        // which keeps every cell at 0 or above.
        problem.clip = [](std::vector<double>& v, std::vector<double>& g) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (v[i] < 0) {
                    v[i] = 0;
                    g[i] = 0;
                }
            }
        };
        // The first step grows with the mean seed cell, the block side and the root of the
        // interval count: mean 2, n 100 and K 4 give 0.1*2*100*2 = 40.
        problem.h0 = 0.1 * mean_ * n_ * std::sqrt(static_cast<double>(K_));
        if (!RunGradientSearch(ctx_, problem, z, original, &reference)) return;
    } else {
        // With no variables, the seed is both the starting state and the final state.
        double rmse = 0;
        reference = Objective(z, rmse);
        original = rmse;
        AddHistoryLine(ctx_, "Original link rmse: " + FormatReal(rmse));
    }
    double rmse = 0;
    // Evaluating again at the final cells also refreshes odRmse_ for the lines below.
    const double objective = Objective(z, rmse);
    long long relevant = 0;
    // Gradient removes cells that cross no counted link from mask_, so after a search this counts
    // only the cells still allowed to change.
    for (const char m : mask_) relevant += m;
    AddHistoryLine(ctx_, "Adjusted link rmse: " + FormatReal(rmse));
    AddHistoryLine(ctx_, "Adjusted OD table rmse: " + FormatReal(odRmse_));
    AddHistoryLine(ctx_, "OD elements affected: " + std::to_string(static_cast<long long>(cells_)));
    AddHistoryLine(ctx_, "Relevant and unmasked ODs: " + std::to_string(relevant));
    // Per interval the search's reference objective.
    AddHistoryLine(ctx_, "OD table objective: " + FormatReal(d_.perInterval ? reference : objective));
    if (original < rmse) AddHistoryLine(ctx_, "OD convergence failure");
    ShowStatus(ctx_, 621);
    if (ctx_.Stopped()) return;
    // A failed write stops the remaining intervals.
    for (int t = 1; t <= K_; ++t) {
        if (!Write(t)) return;
    }
}

// With AllowFactor: the weighted counts over the weighted flows of the seed.
double WholeTable::Scale() const {
    if (ctx_.params.AllowFactor != 'Y') return 1;
    double counts = 0, flows = 0;
    for (const CountedLink* c : links_) {
        double sum = 0;
        // Example: one link with weight 1, count 120 and weighted seed flow 100 gives s = 1.2. If
        // there is no positive flow, s is 1.
        for (const LinkODRecord& r : c->records) sum += r.v * d_.Seed(d_.SeedIndexOf(r), r.Orig, r.Dest);
        counts += c->weight * c->count;
        flows += c->weight * sum;
    }
    return flows > 0 ? counts / flows : 1.0;
}

// Each block cell's flows on the counted links, in link order; the records of
// one cell on one link (one per class) summed in their bucket order.
void WholeTable::BuildCellLists() {
    // The first pass counts the distinct links of each cell. sizes is shifted by one so that the
    // prefix sum below yields each cell's start offset directly.
    std::vector<std::uint32_t> sizes(cells_ + 1, 0);
    std::vector<std::uint32_t> lastLink(cells_, 0);  // 1 + the last link that gave the cell an entry
    for (std::size_t l = 0; l < links_.size(); ++l) {
        const auto mark = static_cast<std::uint32_t>(l + 1);
        for (const LinkODRecord& r : links_[l]->records) {
            if (!InRange(r.Orig) || !InRange(r.Dest)) continue;
            const std::size_t k = BlockCell(r);
            if (lastLink[k] != mark) {
                lastLink[k] = mark;
                ++sizes[k + 1];
            }
        }
    }
    cellStart_.assign(cells_ + 1, 0);
    for (std::size_t k = 0; k < cells_; ++k) cellStart_[k + 1] = cellStart_[k] + sizes[k + 1];
    flowLink_.assign(cellStart_[cells_], 0);
    flow_.assign(cellStart_[cells_], 0.0);
    // at[k] is the next free entry of cell k.
    std::vector<std::uint32_t> at(cellStart_.begin(), cellStart_.end() - 1);
    std::fill(lastLink.begin(), lastLink.end(), 0);
    for (std::size_t l = 0; l < links_.size(); ++l) {
        const CountedLink& c = *links_[l];
        const auto mark = static_cast<std::uint32_t>(l + 1);
        // The second pass walks the buckets. A cell's first record on a link opens its entry, and
        // later records of that cell on the same link add to it at at[k]-1. For example, records
        // of 0.3 and 0.2 on link 4 and 0.5 on link 7 give entries (4, 0.5) and (7, 0.5).
        for (int b = 0; b < c.bucketSide * c.bucketSide; ++b) {
            for (const LinkODRecord& r : c.Bucket(b)) {
                if (!InRange(r.Orig) || !InRange(r.Dest)) continue;
                const std::size_t k = BlockCell(r);
                if (lastLink[k] != mark) {
                    lastLink[k] = mark;
                    flowLink_[at[k]++] = static_cast<std::int32_t>(l);
                }
                flow_[at[k] - 1] += r.v;
            }
        }
    }
}

void WholeTable::Load(const std::vector<double>& z) {
    for (int t = 1; t <= K_; ++t) {
        for (int o = range_.first; o <= range_.last; ++o) {
            // z holds each block row as n contiguous values, matching that origin's contiguous
            // destinations first..last in A_, so each row is a single copy.
            const double* from = z.data() + BlockCell(t, o, range_.first);
            std::copy(from, from + n_, A_.begin() + static_cast<std::ptrdiff_t>(Cell(t, o, range_.first)));
        }
    }
}

// Each link's volume is summed over its records in their order by one worker.
void WholeTable::Volumes() {
    // Each link is one item and writes only its own modelVolume, so no lock is needed. The volume
    // is in seed units, and callers multiply it by s_.
    RunBlocks(ctx_.run.ThreadCount, static_cast<std::int64_t>(links_.size()), [this](std::int64_t l) {
        CountedLink& c = *links_[static_cast<std::size_t>(l)];
        double m = 0;
        const LinkODRecord* r = c.records.data();
        const std::size_t size = c.records.size();
        // The cells of a link lie all over the table: ask for them ahead.
        constexpr std::size_t kAhead = 16;
        for (std::size_t i = 0; i < size; ++i) {
            // The prefetch is skipped for the last 16 records of the link.
            if (i + kAhead < size) {
                const LinkODRecord& a = r[i + kAhead];
                __builtin_prefetch(&A_[Cell(TOf(a), a.Orig, a.Dest)]);
            }
            m += r[i].v * A_[Cell(TOf(r[i]), r[i].Orig, r[i].Dest)];
        }
        c.modelVolume = m;
    }, records_);
}

double WholeTable::Objective(const std::vector<double>& z, double& rmse) {
    Load(z);
    Volumes();
    double link = 0;
    for (const CountedLink* c : links_) {
        // The link error uses the scaled volume. rmse divides by the total weight, and the table
        // rmse divides by the block's cell count.
        const double e = c->count - s_ * c->modelVolume;
        link += c->weight * e * e;
    }
    double table = 0;
    for (int t = 1; t <= K_; ++t) {
        for (int o = range_.first; o <= range_.last; ++o) {
            for (int dd = range_.first; dd <= range_.last; ++dd) {
                const double e = d_.Seed(t - 1, o, dd) - s_ * A_[Cell(t, o, dd)];
                table += e * e;
            }
        }
    }
    rmse = d_.WeightTotal > 0 ? std::sqrt(link / d_.WeightTotal) : 0;
    odRmse_ = cells_ > 0 ? std::sqrt(table / static_cast<double>(cells_)) : 0;
    // ODz weighs keeping the block near the seed against matching the counts.
    return link + ctx_.params.ODz * table;
}

// 2s [ sum over links (s m - c) w p + ODz (s A - T) ]; a cell that crosses no
// counted link leaves the mask.
bool WholeTable::Gradient(const std::vector<double>& z, std::vector<double>& g) {
    Load(z);
    Volumes();
    const double odz = ctx_.params.ODz;
    // Per link the factor of its flows, (s m - c) w, computed once.
    std::vector<double> weight(links_.size());
    // Computing the per-link factors before the pass lets every cell read them without
    // recomputing.
    for (std::size_t l = 0; l < links_.size(); ++l) {
        const CountedLink& c = *links_[l];
        weight[l] = (s_ * c.modelVolume - c.count) * c.weight;
    }
    // The cells are the items; the workers claim them a block of rows (of one
    // departure interval) at a time.
    if (ctx_.run.ThreadCount > 0 && static_cast<std::size_t>(ctx_.run.ThreadCount) > cells_) {
        // The lowered thread count stays in ctx for later passes.
        ctx_.run.ThreadCount = static_cast<int>(cells_);
    }
    RunBlocks(ctx_.run.ThreadCount, static_cast<std::int64_t>(K_) * n_, [&](std::int64_t row) {
        // Example: with n 100, row 250 gives t 3 and origin first + 50.
        const int t = 1 + static_cast<int>(row / n_);
        const int o = range_.first + static_cast<int>(row % n_);
        // Each interval's seed is laid out with N+1 slots per origin, so Cell(1, o, 0) is where
        // origin o's row starts; T and A are then indexed by the zone dd.
        const float* T = &d_.seeds[static_cast<std::size_t>(t - 1)][Cell(1, o, 0)];
        const double* A = &A_[Cell(t, o, 0)];
        for (int dd = range_.first; dd <= range_.last; ++dd) {
            const std::size_t k = BlockCell(t, o, dd);
            if (!mask_[k]) {
                g[k] = 0;
                continue;
            }
            double link = 0, flows = 0;
            for (std::uint32_t e = cellStart_[k]; e < cellStart_[k + 1]; ++e) {
                link += weight[static_cast<std::size_t>(flowLink_[e])] * flow_[e];
                flows += flow_[e];
            }
            // Derivative of w(s m - c)^2 is 2 s w (s m - c) p and of ODz(s A - T)^2 is 2 s ODz (s
            // A - T); s 1, w 1, m 110, c 100, p 0.5, ODz 0.1, A 12, T 10 give 2(5 + 0.2) = 10.4.
            g[k] = 2 * s_ * (link + odz * (s_ * A[dd] - T[dd]));
            // A cell with no flow keeps this derivative but is masked from the next call on. Each
            // worker writes only the cells of its own row, so no lock is needed.
            if (flows == 0) mask_[k] = 0;
        }
    });
    ctx_.host.ProcessPendingMessages();
    // A stopped run makes this return false, which the search receives.
    return !ctx_.Stopped();
}

bool WholeTable::Write(int t) {
    // A single period writes table 0.
    const int table = d_.perInterval ? t : 0;
    RefinedTableWriter writer(ctx_, table);
    writer.WithKFactors();
    if (!writer.Start()) return false;
    std::vector<double> change(static_cast<std::size_t>(N_) + 1, 0.0), k(change);
    for (int o = 1; o <= N_; ++o) {
        for (int dd = 1; dd <= N_; ++dd) {
            const double T = d_.Seed(t - 1, o, dd);
            const double adjusted = s_ * A_[Cell(t, o, dd)];
            const double a = adjusted - T;
            change[static_cast<std::size_t>(dd)] = std::isfinite(a) ? a : 0;
            // Example: T 10, A 10 and s 1.2 give a change of 2 and a factor of 1.2. A seed of 0
            // gives factor 1, and non-finite values become change 0 or factor 1.
            const double f = T > 0 ? adjusted / T : 1;
            k[static_cast<std::size_t>(dd)] = std::isfinite(f) ? f : 1;
        }
        if (!writer.Row(o, change, k)) return false;
    }
    if (!writer.Finish()) return false;
    // The factors file receives only the one uniform scale.
    return WriteODFactors(ctx_, table, {s_});
}

void RefineWholeTable(Context& ctx, RefinementData& d) { WholeTable(ctx, d).Run(); }

}  // namespace kez
