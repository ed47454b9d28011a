#include "refine/whole_table.h"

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
#include "refine/zone_factors.h"

namespace kez {
namespace {

class WholeTable {
public:
    WholeTable(Context& ctx, RefinementData& d)
        : ctx_(ctx), d_(d), N_(d.zones), K_(d.perInterval ? d.intervalEnd : 1), links_(CountedLinksInOrder(d)) {
        range_ = AdjustedZoneRange(ctx, N_);
        n_ = range_.Count();
        block_ = static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_);
        cells_ = block_ * static_cast<std::size_t>(K_);
    }

    void Run() {
        const std::size_t side = static_cast<std::size_t>(N_) + 1;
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
            if (ctx_.Stopped()) return;
            for (std::size_t k = 0; k < cells_; ++k) {
                std::size_t c = static_cast<std::size_t>(OriginOf(k)) * side + static_cast<std::size_t>(DestinationOf(k));
                if (d_.perInterval) c = c * static_cast<std::size_t>(K_) + static_cast<std::size_t>(IntervalOf(k) - 1);
                mask_[k] = c < mask.size() && mask[c] ? 1 : 0;
            }
        }
        s_ = Scale();
        ctx_.refine.UniformScale = s_;
        double mean = 0;
        for (std::size_t k = 0; k < cells_; ++k) mean += SeedOf(k);
        if (n_ > 0) {
            mean /= static_cast<double>(cells_);
            // A block of empty seed cells has nothing to adjust: nothing is written.
            if (mean == 0) return;
        }
        BuildCellLists();
        std::vector<double> z(cells_);
        for (std::size_t k = 0; k < cells_; ++k) z[k] = A_[CellOf(k)];
        double original = 0;
        double reference = 0;
        if (n_ > 0) {
            SearchProblem problem;
            problem.objective = [this](const std::vector<double>& v, double& rmse) { return Objective(v, rmse); };
            problem.gradient = [this](const std::vector<double>& v, std::vector<double>& g) { return Gradient(v, g); };
            problem.project = [](const std::vector<double>& v, std::vector<double>& g) {
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (g[i] > 0 && v[i] <= 0) g[i] = 0;
                }
            };
            problem.clip = [](std::vector<double>& v, std::vector<double>& g) {
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (v[i] < 0) {
                        v[i] = 0;
                        g[i] = 0;
                    }
                }
            };
            problem.h0 = 0.1 * mean * n_ * std::sqrt(static_cast<double>(K_));
            if (!RunGradientSearch(ctx_, problem, z, original, &reference)) return;
        } else {
            double rmse = 0;
            reference = Objective(z, rmse);
            original = rmse;
            AddHistoryLine(ctx_, "Original link rmse: " + FormatReal(rmse));
        }
        double rmse = 0;
        const double objective = Objective(z, rmse);
        long long relevant = 0;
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
        for (int t = 1; t <= K_; ++t) {
            if (!Write(t)) return;
        }
    }

private:
    // Table cells (o, d) of departure interval t (1 in a single period); the
    // variables k run over the block of interval 1, then of interval 2, ...
    std::size_t Cell(int t, int o, int dd) const {
        const std::size_t side = static_cast<std::size_t>(N_) + 1;
        return (static_cast<std::size_t>(t - 1) * side + static_cast<std::size_t>(o)) * side + static_cast<std::size_t>(dd);
    }
    int IntervalOf(std::size_t k) const { return 1 + static_cast<int>(k / block_); }
    int OriginOf(std::size_t k) const { return range_.first + static_cast<int>(k % block_ / static_cast<std::size_t>(n_)); }
    int DestinationOf(std::size_t k) const { return range_.first + static_cast<int>(k % static_cast<std::size_t>(n_)); }
    std::size_t CellOf(std::size_t k) const { return Cell(IntervalOf(k), OriginOf(k), DestinationOf(k)); }
    double SeedOf(std::size_t k) const { return d_.Seed(IntervalOf(k) - 1, OriginOf(k), DestinationOf(k)); }
    int TOf(const LinkODRecord& r) const { return d_.SeedIndexOf(r) + 1; }
    bool InRange(int zone) const { return zone >= range_.first && zone <= range_.last; }
    std::size_t BlockCell(const LinkODRecord& r) const {
        return static_cast<std::size_t>(TOf(r) - 1) * block_ +
               static_cast<std::size_t>(r.Orig - range_.first) * static_cast<std::size_t>(n_) +
               static_cast<std::size_t>(r.Dest - range_.first);
    }

    // With AllowFactor: the weighted counts over the weighted flows of the seed.
    double Scale() const {
        if (ctx_.params.AllowFactor != 'Y') return 1;
        double counts = 0, flows = 0;
        for (const CountedLink* c : links_) {
            double sum = 0;
            for (const LinkODRecord& r : c->records) sum += r.v * d_.Seed(d_.SeedIndexOf(r), r.Orig, r.Dest);
            counts += c->weight * c->count;
            flows += c->weight * sum;
        }
        return flows > 0 ? counts / flows : 1.0;
    }

    // Each block cell's flows on the counted links, in link order; the records of
    // one cell on one link (one per class) summed in their bucket order.
    void BuildCellLists() {
        std::vector<std::uint32_t> sizes(cells_ + 1, 0);
        std::vector<std::size_t> lastLink(cells_, SIZE_MAX);
        for (std::size_t l = 0; l < links_.size(); ++l) {
            for (const LinkODRecord& r : links_[l]->records) {
                if (!InRange(r.Orig) || !InRange(r.Dest)) continue;
                const std::size_t k = BlockCell(r);
                if (lastLink[k] != l) {
                    lastLink[k] = l;
                    ++sizes[k + 1];
                }
            }
        }
        cellStart_.assign(cells_ + 1, 0);
        for (std::size_t k = 0; k < cells_; ++k) cellStart_[k + 1] = cellStart_[k] + sizes[k + 1];
        flows_.assign(cellStart_[cells_], {});
        std::vector<std::uint32_t> at(cellStart_.begin(), cellStart_.end() - 1);
        std::fill(lastLink.begin(), lastLink.end(), SIZE_MAX);
        for (std::size_t l = 0; l < links_.size(); ++l) {
            const CountedLink& c = *links_[l];
            for (int b = 0; b < c.bucketSide * c.bucketSide; ++b) {
                for (const LinkODRecord& r : c.Bucket(b)) {
                    if (!InRange(r.Orig) || !InRange(r.Dest)) continue;
                    const std::size_t k = BlockCell(r);
                    if (lastLink[k] != l) {
                        lastLink[k] = l;
                        flows_[at[k]++] = {static_cast<int>(l), 0.0};
                    }
                    flows_[at[k] - 1].p += r.v;
                }
            }
        }
    }

    void Load(const std::vector<double>& z) {
        for (std::size_t k = 0; k < cells_; ++k) A_[CellOf(k)] = z[k];
    }

    void Volumes() {
        for (CountedLink* c : links_) {
            double m = 0;
            for (const LinkODRecord& r : c->records) m += r.v * A_[Cell(TOf(r), r.Orig, r.Dest)];
            c->modelVolume = m;
        }
    }

    double Objective(const std::vector<double>& z, double& rmse) {
        Load(z);
        Volumes();
        double link = 0;
        for (const CountedLink* c : links_) {
            const double e = c->count - s_ * c->modelVolume;
            link += c->weight * e * e;
        }
        double table = 0;
        for (std::size_t k = 0; k < cells_; ++k) {
            const double e = SeedOf(k) - s_ * A_[CellOf(k)];
            table += e * e;
        }
        rmse = d_.WeightTotal > 0 ? std::sqrt(link / d_.WeightTotal) : 0;
        odRmse_ = cells_ > 0 ? std::sqrt(table / static_cast<double>(cells_)) : 0;
        return link + ctx_.params.ODz * table;
    }

    // 2s [ sum over links (s m - c) w p + ODz (s A - T) ]; a cell that crosses no
    // counted link leaves the mask.
    bool Gradient(const std::vector<double>& z, std::vector<double>& g) {
        Load(z);
        Volumes();
        const double odz = ctx_.params.ODz;
        RunBlockPass(ctx_, static_cast<std::int64_t>(cells_), [&](std::int64_t item) {
            const auto k = static_cast<std::size_t>(item);
            if (!mask_[k]) {
                g[k] = 0;
                return;
            }
            double link = 0, flows = 0;
            for (std::uint32_t e = cellStart_[k]; e < cellStart_[k + 1]; ++e) {
                const CountedLink& c = *links_[static_cast<std::size_t>(flows_[e].link)];
                link += (s_ * c.modelVolume - c.count) * c.weight * flows_[e].p;
                flows += flows_[e].p;
            }
            g[k] = 2 * s_ * (link + odz * (s_ * A_[CellOf(k)] - SeedOf(k)));
            if (flows == 0) mask_[k] = 0;
        });
        ctx_.host.ProcessPendingMessages();
        return !ctx_.Stopped();
    }

    bool Write(int t) {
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
                const double f = T > 0 ? adjusted / T : 1;
                k[static_cast<std::size_t>(dd)] = std::isfinite(f) ? f : 1;
            }
            if (!writer.Row(o, change, k)) return false;
        }
        if (!writer.Finish()) return false;
        return WriteODFactors(ctx_, table, {s_});
    }

    struct Flow {
        int link = 0;
        double p = 0;
    };

    Context& ctx_;
    RefinementData& d_;
    int N_;
    int K_;  // departure intervals (1 in a single period)
    std::vector<CountedLink*> links_;
    ZoneRange range_;
    int n_ = 0;
    std::size_t block_ = 0;  // n x n cells of one departure interval
    std::size_t cells_ = 0;
    double s_ = 1;
    double odRmse_ = 0;
    std::vector<double> A_;
    std::vector<char> mask_;  // per block cell: may be adjusted
    std::vector<std::uint32_t> cellStart_;
    std::vector<Flow> flows_;
};

}  // namespace

void RefineWholeTable(Context& ctx, RefinementData& d) { WholeTable(ctx, d).Run(); }

}  // namespace kez
