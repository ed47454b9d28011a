// The layout of a network-format file shared by the network reader and the readers
// of written networks: the version tag and its flags, the record lines of the node
// and link sections, and the meaning of the characters of a link code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/network/link_value_slots.h"
#include "model/network/network_state.h"
#include "model/network/network_text.h"

namespace kez {

// NetworkVersion of an accepted version tag (the first 8 characters of the first
// line): 1 for "Vux 1.0", 3..9 for "Vux 1.03" .. "Vux 1.09"; 0 for any other tag.
int NetworkVersionOfTag(std::string_view tag);
// Set NetworkVersion and the five version flags from a version (0 clears them all).
void SetNetworkVersionFlags(NetworkState& net, int version);

// The line that ends the application section.
inline constexpr std::string_view kEndOfApplication = "END OF APPLICATION";

// The search for a marker line of the format ("END OF APPLICATION"). A line is
// the marker only when it is the marker exactly: the readers of written networks
// take it so, and the copies write the line as read. The search keeps the first
// line that is the marker with blanks or TABs after it (as some editors leave
// it), so that a file that ends without the marker is refused naming that line
// rather than the end of the file.
class MarkerSearch {
public:
    explicit MarkerSearch(std::string_view marker) : marker_(marker) {}
    // `text` (a line without its line end, or its first characters) read at line
    // `line`: true when it is the marker.
    bool IsMarker(std::string_view text, std::int64_t line);
    // A line that is the marker with blanks or TABs after it was met.
    bool NearMiss() const { return nearLine_ != 0; }
    // The line of the refusal when the file ended without the marker: the near
    // miss's, else `endLine` (where the file ended).
    std::int64_t MissLine(std::int64_t endLine) const { return NearMiss() ? nearLine_ : endLine; }
    // What the refusal says there: "\"END OF APPLICATION\" has blanks or TABs
    // after it" (48 characters, within the cut of a detail), else `otherwise`.
    std::string Miss(std::string_view otherwise) const;

private:
    std::string_view marker_;
    std::int64_t nearLine_ = 0;
};

// Pass over lines up to and including "END OF APPLICATION" (compared on the first 34
// characters of each line). False when the data ends first; `search` then tells
// of a line that nearly matched.
bool SkipToEndOfApplication(NetworkCursor& f, MarkerSearch& search);

// Layout flags of one read derived from the entity classes beside those kept in the
// network state.
struct NetworkLayout {
    bool LinkCodeIsText = false;     // the first value of a link (not type 9) is an 8-character code
    bool ExternalClassWide = false;  // node type 5 has 19 attributes or more
};

enum class RecordFlag { True, False, Other };

// A record line of the node section.
struct NodeRecordLine {
    RecordFlag flag = RecordFlag::False;
    int X = 0;
    int Y = 0;
    int number = 0;
    int type = 0;
    int valueCount = 0;
    int longitude = 0;
    int latitude = 0;
};

// A record line of the link section.
struct LinkRecordLine {
    RecordFlag flag = RecordFlag::False;
    int AX = 0;
    int AY = 0;
    int BX = 0;
    int BY = 0;
    int type = 0;
    int ANode = 0;
    int BNode = 0;
    int valueCount = 0;
    int shapeCount = 0;
};

// Read a record line up to its last number (the caller checks, then passes over the
// rest of the line with ReadLn). A FALSE record and, before version 1.06, a line
// whose flag is neither " TRUE" nor "FALSE" read their flag only.
void ReadNodeRecordLine(NetworkCursor& f, const NetworkState& net, NodeRecordLine& r);
void ReadLinkRecordLine(NetworkCursor& f, const NetworkState& net, LinkRecordLine& r);

// Why a record line of the node (link) section of a file of `version`
// (NetworkVersion), `line` without its line end, cannot be read on its own: the
// first field that is not a 32-bit integer ("node number not a 32-bit integer"),
// or the first the line ends before ("record line ends before the value count").
// Empty when the line holds every field of a TRUE record.
std::string NodeRecordLineProblem(std::string_view line, int version);
std::string LinkRecordLineProblem(std::string_view line, int version);
// The same for a shape-point line of the link section (x, y and, in versions 1.08
// and 1.09, longitude and latitude).
std::string ShapePointLineProblem(std::string_view line, int version);

// The flags of `net` that decide which values of a link record are read.
inline LinkValueFlags LinkValueFlagsOf(const NetworkState& net) {
    return {net.LinkClassExtended, net.CapacityChangePresent, net.LinkClassWide};
}

// The least value count of a link record of `type` in a network a run writes with
// loaded volumes in it: its volumes (LoadedVolumeSlots) then stand past every value
// that a reader takes of that type under the network's flags (the readers'
// LinkValueReach), so that the next pass reads back what the planner wrote. A
// record with fewer values is written lengthened with zeros up to this count; one
// with as many or more keeps its count, its volumes in its last values. 0 for the
// types that carry no volumes.
int LoadedLinkValueCount(const NetworkState& net, int type);

// A zone record: a numbered node of type 2 or 6 (a centroid).
inline bool IsZoneRecord(const NodeRecordLine& r) { return r.number >= 1 && (r.type == 2 || r.type == 6); }
// The value (1 the first) of zone record `r` that holds the zone's intrazonal
// trips in a loaded network, the one after the first k: k = 8 for type 2 and 9 for
// type 6 with an extended link class, else 8 with an extended zone class and 6
// without. 0 where the record holds none: no zone record, fewer values, or a value
// that the centroid class holds as a text (a zone's type or parameter sets, also
// of digits), which is never written over. The loaded network's writer writes the
// trips there; the averaging and the period networks read them there alone.
int ZoneTripsValue(const NetworkState& net, const NodeRecordLine& r);

// Characters that mark a sign in the control characters of a link code.
bool IsSignCharacter(char c);
// The geometry codes (character 2 or 5 of a link code) and the progression codes
// (character 3 or 6) that the intersections take for a signal approach.
bool IsGeometryCode(char c);
bool IsProgressionCode(char c);
// The control letters of a link code's character 2 or 5 that have a meaning: a
// metered ramp ('M', 'm'), a sign, or the geometry code of a signal approach.
bool IsControlLetter(char c);
// The control letters as a finding lists them.
inline constexpr const char* kControlLetters =
    "M, m (a metered ramp), 1, 2, 3, O, R, Y, o, y (a sign) or D, E, F, G, H, J, K, N, S, V, W, Z (a signal approach)";
// The facility class of the fourth character of a link code.
FunctionalClasses FunctionalClassOfLetter(char c);
// The seven-character code that a numeric link code a stands for (by a div 10).
std::string_view NumericLinkCode(long long a);

}  // namespace kez
