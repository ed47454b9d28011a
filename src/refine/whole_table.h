// Method W: every cell of the seed table inside the adjusted zone range (of every
// departure interval in a time-interval run) is a variable of its own, kept at 0
// or above, optionally only the cells of the OD mask; the search brings the
// counted links' modelled volumes close to their counts while the table stays
// close to the seed.
#pragma once

#include <cstdint>
#include <vector>

#include "refine/zone_factors.h"

namespace kez {

struct Context;
struct RefinementData;

void RefineWholeTable(Context& ctx, RefinementData& d);

// The method on prepared data.
class WholeTable {
public:
    WholeTable(Context& ctx, RefinementData& d);
    // The table, the mask, the uniform scale and the cell record lists; false
    // when stopped or when the block's seed is empty (nothing to adjust).
    bool Prepare();
    // Prepare, the search, the History lines and the files.
    void Run();
    // The block cells (origin-major over the adjusted range, interval by
    // interval) at the seed.
    std::vector<double> Cells() const;
    // After Prepare: the derivatives at the block cells z into g, by a worker
    // pass; cells that cross no counted link leave the mask. False when stopped.
    bool Derivatives(const std::vector<double>& z, std::vector<double>& g);

private:
    // Table cells (o, d) of departure interval t (1 in a single period); the
    // block cells k run over the n x n block of interval 1, then of interval 2, ...
    std::size_t Cell(int t, int o, int dd) const {
        const std::size_t side = static_cast<std::size_t>(N_) + 1;
        return (static_cast<std::size_t>(t - 1) * side + static_cast<std::size_t>(o)) * side + static_cast<std::size_t>(dd);
    }
    int IntervalOf(std::size_t k) const { return 1 + static_cast<int>(k / block_); }
    int OriginOf(std::size_t k) const { return range_.first + static_cast<int>(k % block_ / static_cast<std::size_t>(n_)); }
    int DestinationOf(std::size_t k) const { return range_.first + static_cast<int>(k % static_cast<std::size_t>(n_)); }
    std::size_t CellOf(std::size_t k) const { return Cell(IntervalOf(k), OriginOf(k), DestinationOf(k)); }
    double SeedOf(std::size_t k) const;
    int TOf(const LinkODRecord& r) const;
    bool InRange(int zone) const { return zone >= range_.first && zone <= range_.last; }
    std::size_t BlockCell(int t, int o, int dd) const {
        return static_cast<std::size_t>(t - 1) * block_ +
               static_cast<std::size_t>(o - range_.first) * static_cast<std::size_t>(n_) +
               static_cast<std::size_t>(dd - range_.first);
    }
    std::size_t BlockCell(const LinkODRecord& r) const { return BlockCell(TOf(r), r.Orig, r.Dest); }
    double Scale() const;
    void BuildCellLists();
    void Load(const std::vector<double>& z);
    void Volumes();
    double Objective(const std::vector<double>& z, double& rmse);
    bool Gradient(const std::vector<double>& z, std::vector<double>& g);
    bool Write(int t);

    Context& ctx_;
    RefinementData& d_;
    int N_;
    int K_;  // departure intervals (1 in a single period)
    std::vector<CountedLink*> links_;
    std::int64_t records_ = 0;  // of the counted links
    ZoneRange range_;
    int n_ = 0;
    std::size_t block_ = 0;  // n x n cells of one departure interval
    std::size_t cells_ = 0;
    double s_ = 1;
    double mean_ = 0;
    double odRmse_ = 0;
    std::vector<double> A_;
    std::vector<char> mask_;  // per block cell: may be adjusted
    // Each block cell's flows on the counted links it crosses, in link order:
    // the cell's entries are cellStart[k] .. cellStart[k + 1] - 1.
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::int32_t> flowLink_;
    std::vector<double> flow_;
};

}  // namespace kez
