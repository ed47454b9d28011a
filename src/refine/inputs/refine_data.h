// The refinement's in-memory data: the counted link directions of every count
// interval with their counts, weights and the link-OD index (for each counted
// link direction, the OD pairs whose trips cross it, bucketed by origin and
// destination remainders and sorted by OD key), and the seed tables. One object,
// owned by the refinement driver; releasing it is its destruction.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace kez {

struct Context;

// One OD flow on one counted link direction: after preparation the share of the
// OD cell that crosses the link direction, or that share times the seed cell.
struct LinkODRecord {
    float v = 0;
    std::int16_t Orig = 0;
    std::int16_t Dest = 0;
    std::uint8_t ODInterval = 0;  // departure interval (1..); 0 in a single-period run
    std::uint8_t tclass = 0;      // vehicle class of the trips
};

// One counted link direction.
struct CountedLink {
    int link = 0;
    double count = 0;        // base volume removed, at least 0.01
    double weight = 0;
    double modelVolume = 0;  // computed by the methods
    double odFlowSum = 0;    // trips of its records as read
    double loadedVolume = 0;
    int bucketSide = 0;                     // b; 0 without records
    std::vector<std::uint32_t> bucketStart;  // b x b + 1 offsets into records
    std::vector<LinkODRecord> records;       // bucket by bucket

    std::span<const LinkODRecord> Bucket(int k) const {
        return {records.data() + bucketStart[static_cast<std::size_t>(k)],
                records.data() + bucketStart[static_cast<std::size_t>(k) + 1]};
    }
};

// The counted link directions of one count interval.
struct CountIntervalData {
    std::array<std::vector<CountedLink>, 2> links;  // [direction][k - 1], ascending link number
    std::array<std::vector<int>, 2> index;          // [direction][link] -> k, 0 when not counted
};

struct RefinementData {
    bool perInterval = false;
    int zones = 0;        // N
    int intervalEnd = 1;  // departure intervals of the seeds (ReportIntervalEnd; 1 in a single period)
    int first = 1;        // count intervals first..last are filled
    int last = 1;
    std::vector<CountIntervalData> intervals;  // [count interval - 1]
    std::vector<std::vector<float>> seeds;     // [departure interval - 1] (single: [0]), (N + 1) x (N + 1)
    std::vector<char> LinkCountKind;           // [link]: 'b' two-way count, 'd' directional
    double WeightTotal = 0;
    double WeightedCountTotal = 0;
    double AverageWeightedCount = 0;
    int GroundCountTotal = 0;
    std::int64_t RecordCount = 0;

    float& Seed(int t, int o, int d) {
        return seeds[static_cast<std::size_t>(t)][static_cast<std::size_t>(o) * static_cast<std::size_t>(zones + 1) +
                                                  static_cast<std::size_t>(d)];
    }
    float Seed(int t, int o, int d) const {
        return seeds[static_cast<std::size_t>(t)][static_cast<std::size_t>(o) * static_cast<std::size_t>(zones + 1) +
                                                  static_cast<std::size_t>(d)];
    }
    // The seed table of a record (its departure interval; single period: the one table).
    int SeedIndexOf(const LinkODRecord& r) const { return perInterval ? r.ODInterval - 1 : 0; }
    // The OD key that orders every bucket: (o - 1) N + d, per interval
    // ((o - 1) N + d - 1) x intervalEnd + departure interval; 64 bits wide.
    std::int64_t KeyOf(const LinkODRecord& r) const {
        const std::int64_t od = static_cast<std::int64_t>(r.Orig - 1) * zones + r.Dest;
        return perInterval ? (od - 1) * intervalEnd + r.ODInterval : od;
    }
};

// Fill `data` from the work files of the last loading: counts, weights, base
// volumes, split links, ground records, loaded volumes, the seed tables and the
// previous refinement's smoothed change. Returns with RunStopped set when stopped
// or when the counts are unusable (messages and History lines as the run shows them).
void PrepareRefinementData(Context& ctx, RefinementData& data, bool perInterval);

// The bucket side of a link with m records: about eight records a bucket; 0 without records.
inline int BucketSideOf(std::int64_t m) {
    return m > 0 ? static_cast<int>(std::sqrt(static_cast<double>(m) / 8.0)) + 1 : 0;
}

// The bucket of an OD pair in a link with bucket side b.
inline int BucketOf(int b, int o, int d) { return (o % b) * b + (d % b); }

}  // namespace kez
