// Heavy-vehicle shares of the class volumes and their blend into the lane groups.
#include "assign/loading/heavy_vehicles.h"

#include <algorithm>

#include "model/context.h"
#include "params/parameter_questions.h"

namespace kez {

namespace {

// The shares from the volumes of class c in direction d that volumesOf(c, d) gives
// (LinkCount + 1 values, nullptr when the class has none).
template <class VolumesOf>
void ComputeShares(Context& ctx, const VolumesOf& volumesOf) {
    ModelState& m = ctx.model;
    const ParameterStore& p = ctx.params;
    const auto links = static_cast<std::size_t>(std::max(m.network.LinkCount, 0));
    // Only actions 'E' and 'F' weight each class by its own heavy-vehicle PCE; under any other
    // action the shares stay 0.
    const bool classPce = p.ClassHVAction == 'E' || p.ClassHVAction == 'F';
    for (int d = 0; d < 2; ++d) {
        auto& volume = m.LinkClassVolume[static_cast<std::size_t>(d)];
        auto& share = m.LinkHVShare[static_cast<std::size_t>(d)];
        auto& pce = m.LinkHVPce[static_cast<std::size_t>(d)];
        // Every direction is zeroed first, so links past LinkCount or past the array size keep 0.
        std::fill(volume.begin(), volume.end(), 0.0);
        std::fill(share.begin(), share.end(), 0.0);
        std::fill(pce.begin(), pce.end(), 0.0);
        for (std::size_t l = 1; l <= links && l < volume.size(); ++l) {
            double heavy = 0;
            // Class 1 is never summed; only classes 2 to 10 that are in use add volume. A class
            // with no volumes (nullptr) adds 0.
            for (int c = 2; c <= 10; ++c) {
                if (!ClassInUse(p, c)) continue;
                const double* v = volumesOf(c, d);
                const double vc = v != nullptr ? v[l] : 0.0;
                const double prop = p.ClassHVProp[static_cast<std::size_t>(c)];
                volume[l] += vc;
                heavy += prop * vc;
                if (classPce) {
                    pce[l] += prop * p.ClassHVPce[static_cast<std::size_t>(c)] * vc;
                    share[l] += prop * vc;
                } else if (p.ClassHVAction == 'A') {
                    // Under action 'A' the PCE is 1 only for a link with at least one class in
                    // use; otherwise it stays 0.
                    pce[l] = 1;
                }
            }
            // The PCE becomes the heavy-weighted mean of the class PCEs, and the share becomes
            // heavy over total volume. Example: class 2 has 100 at prop 0.1 and PCE 2, and class 3
            // has 50 at prop 0.2 and PCE 3. Then heavy = 20, pce = (20 + 30) / 20 = 2.5, and share
            // = 20 / 150 ≈ 0.133.
            if (classPce) {
                pce[l] = heavy > 0 ? pce[l] / heavy : 1.0;
                share[l] = volume[l] > 0 ? share[l] / volume[l] : 0.0;
            }
        }
    }
}

}  // namespace

void ComputeLinkClassShares(Context& ctx, int interval) {
    const PassState& pass = ctx.run.pass;
    ComputeShares(ctx, [&](int c, int d) {
        // Volumes come from the current pass for one interval, with d 0 meaning AB and d 1 meaning
        // BA.
        const ClassVolumeBlocks& table = d == 0 ? pass.ClassVolumesAB : pass.ClassVolumesBA;
        return table[static_cast<std::size_t>(c)][static_cast<std::size_t>(interval)];
    });
}

void ComputeLinkClassShares(Context& ctx, const std::array<DirectedLinkVolumes, 11>& averaged) {
    ComputeShares(ctx, [&](int c, int d) -> const double* {
        const LinkVolumes& v = averaged[static_cast<std::size_t>(c)][static_cast<std::size_t>(d)];
        // An empty averaged table stands for a class with no volumes.
        return v.empty() ? nullptr : v.data();
    });
}

void BlendLaneGroupHVShares(Context& ctx, int interval) {
    ModelState& m = ctx.model;
    const double hourFactor = ctx.run.pass.IntervalHourFactors[static_cast<std::size_t>(interval)];
    for (std::size_t node = 1; node < m.Intersections.size(); ++node) {
        IntersectionRecord* record = m.Intersections[node].get();
        if (record == nullptr) continue;
        for (int g = 1; g <= record->NumberApproaches; ++g) {
            LaneGroupRecord& group = record->App[static_cast<std::size_t>(g)];
            const double a = group.Left + group.Right + group.Through;
            if (a <= 0) continue;
            const auto dir = static_cast<std::size_t>(group.abdirect);
            const auto link = static_cast<std::size_t>(group.Approach);
            if (link >= m.LinkClassVolume[dir].size()) continue;
            // The class volume is scaled to the hour and capped at the group's turn total. The
            // link's share replaces the old proportion on that part only. Example: a = 100, volume
            // 40, factor 2, so d = 80. With old 0.05 and link 0.2, the result is (0.05 × 20 + 0.2
            // × 80) / 100 = 0.17.
            const double d = std::min(m.LinkClassVolume[dir][link] * hourFactor, a);
            group.HVProportion = (group.HVProportion * (a - d) + m.LinkHVShare[dir][link] * d) / a;
        }
    }
}

}  // namespace kez
