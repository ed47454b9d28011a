// What the network reader makes of one link record by its type: times, length,
// through code, functional class and signs from the values and the link code, and
// the lines the link adds to the link-section work files.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "model/network/link_value_slots.h"
#include "model/network/network_state.h"

namespace kez {

struct Context;
struct NetworkLayout;
struct LinkSectionFiles;

// What the links are processed against; nothing of it changes while they are.
struct LinkContext {
    const Context& ctx;
    const NetworkState& net;
    const NetworkLayout& layout;
    bool firstPass;  // "Bidirect.tmp" and "GrdTime1.tmp" are written
};

// The lines that links add to each link-section file (CR LF ended, in the order of
// the links), and what the links count on the way: one per thread that processes
// links, so that links can be processed apart and their lines joined in order.
struct LinkLines {
    std::string GrdCountO1, GrdWeight, Bidirect, GrdTime1, BaseVols, Saturate, Dummy, DistSplt, IntTag, LinkLabl;
    bool meteredRamps = false;  // a one-way link coded as a metered ramp
    int districtLinks = 0;      // district links met
    // What the code of the link just processed holds that a note names, for the
    // reader to take (TakeLinkCodeNotes): the code as written, whether its line of
    // "Saturate.tmp" carries a code the intersections refuse, and its first control
    // character that is none of the control letters, with its place (0: none).
    std::string writtenCode;
    bool codeRefused = false;
    char unknownControl = ' ';
    int unknownControlPlace = 0;
    // The text lengths of the files, to take back what a link added.
    std::array<std::size_t, 10> Lengths() const;
    void CutTo(const std::array<std::size_t, 10>& lengths);
};
// Append the lines to the files and empty them (the counts stay).
void WriteLinkLines(LinkSectionFiles& files, LinkLines& lines);

// One link record as read: its values 1 .. 100 and link code, changed by the
// processing as the files' lines need them, and its label.
struct LinkValues {
    std::array<double, kMaxRecordValues + 1>& values;
    std::string& code;
    std::string_view label;
};

// A failure of the link section: message and detail by number (the detail between
// detailPrefix and detailSuffix), the number shown, and the value of the record
// refused (0 when it is the record as a whole), whose line the message names, or
// the line of the file (a header line) that the message names instead.
struct LinkFailure {
    std::uint16_t message = 0;
    std::uint16_t detail = 0;
    std::string detailSuffix;
    int number = 0;
    int value = 0;
    std::string detailPrefix;
    std::int64_t line = 0;
};

// The notes of the link just processed (LinkLines) into those of the read:
// the first link of each kind is kept with `codeLine` and `label`, a later one
// counted (a link whose code the intersections refuse is a refused code only);
// the lines' notes are cleared.
void TakeLinkCodeNotes(LinkLines& lines, int link, std::int64_t codeLine, std::string_view label,
                       LinkCodeNote& refused, LinkCodeNote& unknownControl);
// The notes of a later stretch of links (in link order) after those of the read.
void JoinLinkCodeNote(LinkCodeNote& into, const LinkCodeNote& later);

// A link of `type` whose record holds `valueCount` values: when the type carries
// value 1 alone (the code of a dummy link, 5 or 6; the length of type 7) and the
// record holds more, the link goes into `note` (the first with `label` and the
// line of its value 2, `labelLine` + 2; a later one counted): no step reads
// those values.
void TakeValuesNotCarried(int type, int valueCount, int link, std::int64_t labelLine, std::string_view label,
                          LinkValuesNote& note);
// The note of a later stretch of links (in link order) after that of the read.
void JoinValuesNotCarried(LinkValuesNote& into, const LinkValuesNote& later);

// Entries of every link's TimeAB and TimeBA: the intervals still to run when a later
// pass of a time-interval run builds dynamic paths for some class in use, else 1.
int LinkTimeSlotsOfRun(const Context& ctx);

// The highest value of each link type's record that ProcessLink takes (the links
// of the paths, the intersections' saturation lines, the count, weight, base-volume
// and ground-time files): a one-way link's capacity (5), extended its left green
// (12), with capacity changes its count weight (17), wide its actuated left green
// (19); a two-way link's capacity A to B (7), extended its left green B to A (20),
// with capacity changes its count weight (27), wide its actuated left green B to A
// (31); a connector's times (4), extended its length (5), with capacity changes its
// added times (7); the code of types 5 and 6, extended the length of type 7 (its
// value 1). What ProcessLink reads and this table go together.
inline constexpr LinkValueReach kLinkProcessingValues{
    "the network reader's link processing",
    {{{}, {5, 12, 17, 19}, {7, 20, 27, 31}, {4, 5, 7, 0}, {7, 20, 27, 31}, {1}, {1}, {0, 1}}}};

// Process link l, stored in `link`, of the type read, from its values; shapes holds
// its shape points at 1 .. NShapes. Its lines go to `out`. False with `failure` set
// when the link refuses the read (having added no line).
bool ProcessLink(const LinkContext& c, LinkRecord& link, int l, int type, LinkValues v,
                 const std::vector<ShapePointRecord>& shapes, LinkLines& out, LinkFailure& failure);

}  // namespace kez
