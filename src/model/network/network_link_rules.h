// What the network reader makes of one link record by its type: times, length,
// through code, functional class and signs from the values and the link code, and
// the lines the link adds to the link-section work files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/network/network_state.h"

namespace kez {

struct Context;
struct NetworkLayout;
struct LinkSectionFiles;

struct LinkContext {
    Context& ctx;
    NetworkState& net;
    const NetworkLayout& layout;
    LinkSectionFiles& files;
    bool firstPass;  // "Bidirect.tmp" and "GrdTime1.tmp" are written
};

// A failure of the link section: message and detail by number (the detail followed by
// detailSuffix), and the number shown.
struct LinkFailure {
    std::uint16_t message = 0;
    std::uint16_t detail = 0;
    std::string detailSuffix;
    int number = 0;
};

// Entries of every link's TimeAB and TimeBA: the intervals still to run when a later
// pass of a time-interval run builds dynamic paths for some class in use, else 1.
int LinkTimeSlotsOfRun(const Context& ctx);

// Process link l (the last of NetworkLinks) of the type read, from AttributeValues and
// CurLinkCode; shapes holds its shape points at 1 .. NShapes. False with `failure` set
// when the link refuses the read.
bool ProcessLink(LinkContext& c, int l, int type, const std::vector<ShapePointRecord>& shapes, LinkFailure& failure);

}  // namespace kez
