// Methods L and U: one factor per origin zone and one per destination zone (L),
// or one factor per zone for both ends of its trips (U), found by the gradient
// search so that the modelled volumes of the counted links come close to the
// counts while the table s x_o y_d T stays close to the seed.
#pragma once

#include <cstdint>
#include <vector>

#include "refine/inputs/record_lists.h"
#include "refine/inputs/refine_data.h"
#include "refine/search/group_sums.h"
#include "refine/search/worker_pass.h"

namespace kez {

struct Context;

// The zones a method adjusts, from ExcludeExternals ('E' or 'Y': the internal
// zones, 'I': the external stations, anything else: all); empty when last < first.
struct ZoneRange {
    int first = 1, last = 0;
    int Count() const { return last >= first ? last - first + 1 : 0; }
};
ZoneRange AdjustedZoneRange(const Context& ctx, int zones);

// TableRefine 'U' refines by one factor per zone, any other letter by origin
// and destination factors (per departure interval when the data is per interval).
void RefineOriginDestinationFactors(Context& ctx, RefinementData& d);

// The method on prepared data. Constructing it applies the uniform scale
// (AllowFactor) to the records and builds the zone record lists.
class OriginDestinationFactors {
public:
    OriginDestinationFactors(Context& ctx, RefinementData& d);
    // The search, the History lines and the files.
    void Run();
    // The derivatives at factors x, y (zones 0..N; with one factor per zone y
    // must be x) into gx, gy over the adjusted range, by worker passes; false when stopped.
    bool Derivatives(const std::vector<double>& x, const std::vector<double>& y, std::vector<double>& gx,
                     std::vector<double>& gy);

private:
    // The factor slot of a zone in departure interval t (1 in a single period).
    std::size_t I(int zone, int t) const {
        return static_cast<std::size_t>(t - 1) * (static_cast<std::size_t>(N_) + 1) + static_cast<std::size_t>(zone);
    }
    std::size_t VariableCount() const;
    void Load(const std::vector<double>& z);
    void Volumes();
    double TableSquares(double f) const;
    double TableRmse(double f, double elements) const;
    double Objective(const std::vector<double>& z, double& rmse);
    void Kernels(const LengthOrderedLists& lists, int a, int b, int t, const std::vector<double>& own,
                 const std::vector<double>& partner, bool byOrigin, std::vector<double>& result) const;
    double ZoneKernel(int zone) const;
    bool Gradient(const std::vector<double>& z, std::vector<double>& g);
    bool Passes();
    bool Write(int t);

    Context& ctx_;
    RefinementData& d_;
    int N_;
    int K_;  // departure intervals (1 in a single period)
    std::vector<CountedLink*> links_;
    std::int64_t records_ = 0;  // of the counted links
    bool uni_;  // one factor per zone: y is x
    double s_ = 1;
    ZoneRange range_;
    int n_ = 0;
    LengthOrderedLists origins_, destinations_;
    std::vector<std::vector<float>> columns_;  // [t - 1]: the seed table by column
    std::vector<double> x_, y_;  // [I(zone, t)]
    std::vector<double> gx_, gy_;
    std::vector<double> linkFactor_;  // per link in order: (m - c) w at the factors of the step
    WorkerTeam team_;  // the workers of every pass
};

}  // namespace kez
