// Method W: every cell of the seed table inside the adjusted zone range (of every
// departure interval in a time-interval run) is a variable of its own, kept at 0
// or above, optionally only the cells of the OD mask; the search brings the
// counted links' modelled volumes close to their counts while the table stays
// close to the seed.
#pragma once

#include <cstdint>
#include <vector>

#include "refine/search/zone_factors.h"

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
    void Volumes(const std::vector<double>& z);
    double Objective(const std::vector<double>& z, double& rmse);
    bool Gradient(const std::vector<double>& z, std::vector<double>& g);
    bool Write(int t, const std::vector<double>& z);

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
    // Every record of the counted links as its cell and its value, in chunks of
    // at most 32 links of one bucket side: a chunk's entries go bucket by
    // bucket, within a bucket in OD key order, each tagged with its link's place
    // in the chunk, so each link's entries keep the order of its records; phase
    // p of a chunk (the buckets of origin residue p) holds the entries
    // phaseAt[p] .. phaseAt[p + 1] - 1. The cell is a block cell, or cells_ + j
    // for the seed value outside[j] of a record outside the adjusted range.
    struct Chunk {
        std::size_t first = 0;  // its first link in the order of the chunks
        int links = 0;
        std::vector<std::size_t> phaseAt;
    };
    // The chunks of one bucket side.
    struct Side {
        int side = 0;
        std::size_t first = 0, count = 0;  // of its chunks
    };
    static constexpr int kChunkLinks = 32;
    void BuildChunks();
    std::vector<Side> sides_;
    std::vector<Chunk> chunks_;
    std::vector<std::size_t> chunkLinks_;  // the links in the order of the chunks
    std::vector<std::uint32_t> entryCell_;
    std::vector<float> entryValue_;
    std::vector<std::uint8_t> entryLink_;
    std::vector<double> outside_;
    bool settled_ = false;  // the first derivatives are done (the mask holds no 2)
    // Per block cell: 0 outside the mask, 1 inside, 2 inside until the first
    // derivatives (a cell whose flows on the counted links sum to 0).
    std::vector<char> mask_;
    // Each block cell's flows on the counted links it crosses, in link order.
    // Compact (when every cell crosses at most 255 links, there are at most
    // 65536 links and n, and every flow is a float): a row's (t, o) cells that
    // cross links are listed by how many they cross, 1, 2, 3, then more: the
    // list of group h of row r is listed[groupAt[4 r + h]] .. listed[groupAt[4 r + h + 1] - 1]
    // (a cell's column in the row, and its count), and the entries of the row's
    // listed cells, in that order, start at rowStart[r]. Else the cell's entries
    // are cellStart[k] .. cellStart[k + 1] - 1.
    bool compact_ = false;
    std::vector<std::uint32_t> rowStart_;
    std::vector<std::uint32_t> groupAt_;
    std::vector<std::uint16_t> listedColumn_;
    std::vector<std::uint8_t> listedCount_;
    std::vector<std::uint16_t> flowLink16_;
    std::vector<float> flow32_;
    std::vector<std::uint32_t> cellStart_;
    std::vector<std::int32_t> flowLink_;
    std::vector<double> flow_;
    WorkerTeam team_;  // the workers of every pass
};

}  // namespace kez
