// Method W: every cell of the seed table inside the adjusted zone range is a
// variable of its own, kept at 0 or above, optionally only the cells of the OD
// mask; the search brings the counted links' modelled volumes close to their
// counts while the table stays close to the seed.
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
    // The block cells (origin-major over the adjusted range) at the seed.
    std::vector<double> Cells() const;
    // After Prepare: the derivatives at the block cells z into g, by a worker
    // pass; cells that cross no counted link leave the mask. False when stopped.
    bool Derivatives(const std::vector<double>& z, std::vector<double>& g);

private:
    std::size_t Cell(int o, int dd) const {
        return static_cast<std::size_t>(o) * (static_cast<std::size_t>(N_) + 1) + static_cast<std::size_t>(dd);
    }
    int OriginOf(std::size_t k) const { return range_.first + static_cast<int>(k / static_cast<std::size_t>(n_)); }
    int DestinationOf(std::size_t k) const { return range_.first + static_cast<int>(k % static_cast<std::size_t>(n_)); }
    bool InRange(int zone) const { return zone >= range_.first && zone <= range_.last; }
    std::size_t BlockCell(int o, int dd) const {
        return static_cast<std::size_t>(o - range_.first) * static_cast<std::size_t>(n_) +
               static_cast<std::size_t>(dd - range_.first);
    }
    double Scale() const;
    void BuildCellLists();
    void Load(const std::vector<double>& z);
    void Volumes();
    double Objective(const std::vector<double>& z, double& rmse);
    bool Gradient(const std::vector<double>& z, std::vector<double>& g);
    void Write();

    Context& ctx_;
    RefinementData& d_;
    int N_;
    std::vector<CountedLink*> links_;
    std::int64_t records_ = 0;  // of the counted links
    ZoneRange range_;
    int n_ = 0;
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
