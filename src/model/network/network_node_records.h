// The node section of a network text read by the run's workers: the records that
// begin in each worker's stretch of the text, their values, and the "Cycle.tmp" or
// "Zonal.tmp" line that an intersection or a centroid adds, made from its record
// alone. The calling thread takes the records in file order (the numbering, the
// counts and every check stay there). Whatever a reading from the start would stop
// at or note is left to it: the records end before the first such one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/network/network_format.h"
#include "model/network/network_record_stretches.h"

namespace kez {

struct Context;

// A node record as read.
struct NodeRecordRead {
    std::size_t start = 0;  // where its record line begins
    std::int64_t line = 0;  // that line (counted from the stretch's first until chained)
    std::size_t next = 0;   // where the record after it begins, and its line
    std::int64_t nextLine = 0;
    NodeRecordLine record;
    std::string_view label;  // the label line's first 30 characters
    std::size_t values = 0;  // its values 1 .. valueCount from here in its stretch's values
    // Its "Cycle.tmp" (intersection) or "Zonal.tmp" (centroid) line in its stretch's lines.
    std::size_t formed = 0;
    std::size_t formedLength = 0;
};

class NodeRecords {
public:
    // Read the node records of `text` from `start` (on line `line`; the section's
    // first record) on the workers. `expected` (0: not known) is about how many bytes
    // the section takes: the workers split that much of the text, and a section that
    // goes on past it is read on from the chain's end by the reading from the start.
    // False when the run stopped.
    bool Read(Context& ctx, const NetworkState& net, const NetworkLayout& layout, std::string_view text,
              std::size_t start, std::int64_t line, std::size_t expected = 0);

    // The records a reading from the start takes in order, lines counted from the
    // text's start, up to, not including, the last one that the workers read alike.
    std::size_t Count() const { return chain_.size(); }
    const NodeRecordRead& Record(std::size_t k) const { return *chain_[k].record; }
    const double* Values(std::size_t k) const { return chain_[k].stretch->values.data() + chain_[k].record->values; }
    std::string_view Formed(std::size_t k) const;
    // Where the reading from the start goes on.
    ChainStop Resume() const { return resume_; }

private:
    struct Stretch : StretchStop {
        std::vector<NodeRecordRead> records;
        std::vector<double> values;
        std::string lines;
    };
    struct Chained {
        const Stretch* stretch;
        NodeRecordRead* record;
    };
    std::vector<Stretch> stretches_;
    std::vector<Chained> chain_;
    ChainStop resume_;
};

}  // namespace kez
