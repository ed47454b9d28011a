// Method M: one factor K_l per counted link direction; every OD cell is
// multiplied by the product of the factors of the counted links it crosses,
// each raised to the cell's share on that link (KF_od = prod K_l ^ p), and by
// the uniform scale s. The factors are found by the gradient search with a
// forward-difference gradient. Method E keeps the same cell factors and files.
#pragma once

#include <cstddef>
#include <vector>

#include "refine/inputs/refine_data.h"

namespace kez {

struct Context;

// The link factors and the OD factor table they give.
class LinkFactorTable {
public:
    explicit LinkFactorTable(RefinementData& d);

    int Zones() const { return N_; }
    std::size_t LinkCount() const { return links_.size(); }
    const CountedLink& Link(std::size_t l) const { return *links_[l]; }
    // Counted links of direction 0 come first: links 0 .. DirectionZeroCount() - 1.
    std::size_t DirectionZeroCount() const { return direction0_; }

    double& K(std::size_t l) { return K_[l]; }
    double K(std::size_t l) const { return K_[l]; }
    std::vector<double>& Factors() { return K_; }
    double& Cell(int o, int d) { return KF_[Index(o, d)]; }
    double Cell(int o, int d) const { return KF_[Index(o, d)]; }

    // KF := 1 for every cell, then KF_od *= K_l ^ p over every record.
    void Rebuild();
    // Only the cells of link l: KF_od *= (K_l / previous) ^ p.
    void UpdateLink(std::size_t l, double previous);
    // KF_od *= ratio ^ p over the records of link l, where KF_od > 0.
    void ScaleLink(std::size_t l, double ratio);
    // sum over the records of link l of p T KF (unscaled).
    double Flow(std::size_t l) const;
    // The uniform scale: (weighted counts less those of links without flow) /
    // weighted flows; 1 when the weighted flows are not positive.
    double Scale() const;

private:
    std::size_t Index(int o, int d) const {
        return static_cast<std::size_t>(o) * (static_cast<std::size_t>(N_) + 1) + static_cast<std::size_t>(d);
    }
    // KF_od *= f ^ p; a power or product that is not finite sets KF_od to 1.
    void Multiply(const LinkODRecord& r, double f);

    RefinementData& d_;
    int N_;
    std::vector<CountedLink*> links_;
    std::size_t direction0_ = 0;
    std::vector<double> K_;
    std::vector<double> KF_;
};

// The tables of a link-factor method: "AddRTrips" T (s KF - 1) limited to
// +-1000000, "AddWTrips" and "KFactors" s KF (0 below 1e-30, at most 1e30), then
// "ODFactors.txt": "2 0  s" and per counted link its direction, link number and
// factor. `adjustmentSquares` gets the sum of the squared limited changes.
// False after a stop or a fatal error (no table is then left behind).
bool WriteLinkFactorResults(Context& ctx, const RefinementData& d, const LinkFactorTable& table, double s,
                            double& adjustmentSquares);

void RefineLinkFactors(Context& ctx, RefinementData& d);

}  // namespace kez
