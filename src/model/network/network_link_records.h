// The link section of a network text read by the run's workers. Each worker reads
// the records that begin in its own stretch of the text, as a reading from the
// start would read them; the stretches are chained on the calling thread in text
// order, and the workers then process the links into their records and lines,
// which are joined in link order. Whatever a reading from the start would do
// otherwise (a message, a History line, the end of the section) is left to it:
// the workers stop before the first such record and the reading goes on from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "model/network/network_state.h"

namespace kez {

struct Context;
struct NetworkLayout;
struct LinkSectionFiles;

// What the link section's reading keeps beside NetworkState.
struct LinkSectionRead {
    NetworkState& net;
    const NetworkLayout& layout;
    LinkSectionFiles& files;
    bool firstPass;
    // The shape-point positions of the links (1.08 and later) and where each stored
    // link's end in them.
    std::vector<std::size_t>& shapeStart;
    std::vector<VertexPoint>& shapePositions;
};

// Where the reading from the start goes on.
struct LinkSectionResume {
    std::size_t position = 0;
    std::int64_t line = 0;
};

// Read, on the workers, the link records of `text` from `start` (on line `line`;
// the section's first record) up to, not including, the last one that the workers
// can read alike: the links go to NetworkLinks (LinksRead, LinkCount), their lines
// to the files, and the flags and counts of the section are updated, as a reading
// from the start would leave them before that record. False when the run stopped.
bool ReadLinkRecordsOnWorkers(Context& ctx, LinkSectionRead& read, std::string_view text, std::size_t start,
                              std::int64_t line, LinkSectionResume& resume);

}  // namespace kez
