// The highway network as read: node and link records, the polygon and shape-point
// records, and the counts, header values and layout flags that the network reader
// leaves for the later steps of a pass.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "model/network/network_lines.h"
#include "platform/text_reader.h"

namespace kez {

// Facility class of a link; ordinal + 1 indexes the per-class parameter tables (AllowClass).
enum class FunctionalClasses : std::uint8_t {
    Freeway,
    Expressway,
    Major,
    Minor,
    Collector,
    Local,
    Other,
    UserA,
    UserB,
    UserC,
    UserD,
    UserP,
    UserQ,
    UserR
};
inline constexpr int kFunctionalClassCount = 14;

// End of a link and direction of travel on it.
enum class LinkEnds : std::uint8_t { AEnd, BEnd };
enum class direction : std::uint8_t { ab, ba };

// One polygon vertex: network coordinates, or longitude and latitude in degrees x 10^7.
struct VertexPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const VertexPoint&, const VertexPoint&) = default;
};
using vertexarray = std::vector<VertexPoint>;

// Turn penalties of an intersection node: the node's value plus the network's system value.
struct PenaltyRecord {
    double ThroughPenalty = 0;
    double LeftPenalty = 0;
    double RightOKRedPenalty = 0;
    double RightNoRedPenalty = 0;
    bool Signalized = false;
    bool UTurnPermit = false;
};

// One node, held in NetworkNodes at the node's number.
struct NodeRecord {
    int X = 0;
    int Y = 0;
    int Nl = 0;              // links at the node minus one (-1 = none); adjacency positions Ll .. Ll + Nl
    int CentroidNumber = 0;  // zone number of a centroid or external station; else the zone holding the node
    int VertexCount = 0;     // polygon vertices of a zone's centroid node
    int NumberIntersections = 0;  // loading nodes of a zone
    int Ll = 0;                   // first adjacency position
    // 1 intersection, 2 zone, 3 seed tag, 4 loading node, 7 production/attraction
    // tag, 8 district, 9 employment-split tag; 0 and 11-255 as read.
    std::uint8_t NodeType = 0;
    PenaltyRecord Penalties;
    vertexarray Vertices;         // zone polygon in network coordinates
    vertexarray VerticesLongLat;  // the same polygon in longitude and latitude
    std::vector<int> IntersectionList;  // loading nodes of a zone, entries 1 .. NumberIntersections
    std::vector<double> PixelCount;     // per loading node: grid points of the zone
    std::vector<double> ZoneSplit;      // per loading node: area share of the zone
    double AreaWeight = 0;
    double ProdTime = 0;
    double AttrTime = 0;
    int longitude = 0;  // degrees x 10^7 (files of version 1.08 and later)
    int latitude = 0;
};

// One link, held in NetworkLinks at the link's number 1 .. LinkCount (entry 0 is the
// dummy root link of the path trees).
struct LinkRecord {
    int ANode = 0;
    int BNode = 0;
    int NShapes = 0;  // shape points of the link in the network file
    // 1 one-way, 2 two-way, 3, 4, 7 and 11-255 as read (types 5, 6, 8, 9, 10 are stored as 1 or 2).
    std::uint8_t LinkType = 0;
    std::uint8_t ThroughCode = 0;  // 0-9: direction class (0 = none, filled in from the geometry)
    bool SignPresent = false;
    FunctionalClasses FunctionalClass = FunctionalClasses::Freeway;
    double ExtraTimeAB = 0;
    double ExtraTimeBA = 0;
    double FreeTimeAB = 0;
    double FreeTimeBA = 0;
    double ReliabilityAB = 0;
    double ReliabilityBA = 0;
    double ReliabilityNewAB = 0;
    double ReliabilityNewBA = 0;
    double OriginalCIAB = 0;
    double OriginalCIBA = 0;
    // Link time per direction in minutes: entry 0 the current interval, further entries
    // the later intervals (LinkTimeSlots entries); 99999 = closed in that direction.
    std::vector<double> TimeAB;
    std::vector<double> TimeBA;
    double LLength = 0;  // length in distance units; also read as AreaSplit
    double& AreaSplit() { return LLength; }
    double AreaSplit() const { return LLength; }
};

// The time of a closed link direction.
inline constexpr double kClosedTime = 99999.0;

// A link whose code a stop or a finding names, as the network file writes it: the
// link (0: none), the line of its code (value 1), its label and its code (the code
// line's first 8 characters, or the number of a numeric code), the character
// named and its place in the code, and how many further links of the read the
// same holds for.
struct LinkCodeNote {
    int link = 0;
    std::int64_t line = 0;
    std::string label;
    std::string code;
    char character = ' ';
    int place = 0;
    int more = 0;
};

// A link whose record holds values past those its type carries (a link retyped
// to a dummy link, 5 or 6, or to type 7, that kept the values of its old type):
// the link (0: none), the line of its value 2, its label, its type as written,
// its value count, and how many further links of the read the same holds for.
struct LinkValuesNote {
    int link = 0;
    std::int64_t line = 0;
    std::string label;
    int type = 0;
    int values = 0;
    int more = 0;
};

// One shape point while a link is read (elev is never read from the file).
struct ShapePointRecord {
    int x = 0;
    int y = 0;
    int longitude = 0;  // "long": longitude, degrees x 10^7
    int lat = 0;
    int elev = 0;
};

// Limits of the network tables.
inline constexpr int kMaxNodeNumber = 400000;
inline constexpr int kMaxLinks = 100000;
inline constexpr int kMaxZones = 6000;
inline constexpr int kMaxExternals = 3000;
inline constexpr int kMaxShapePoints = 19999;
inline constexpr int kMaxRecordValues = 100;

// Cells of ZoneNodeIndex: node of zone k at cell k - 1 (centroids in reading order,
// then the external stations); node of external station k at kExternalCells + k - 1;
// of production/attraction tag k at kPATagCells + k - 1; of district k at
// kDistrictCells + k - 1.
inline constexpr int kExternalCells = 6000;
inline constexpr int kPATagCells = 12000;
inline constexpr int kDistrictCells = 18000;
inline constexpr int kZoneNodeIndexCells = 24000;

struct NetworkState {
    // Node table by node number (NodeCount + 1 entries after a read) and link table
    // (LinkCount + 1 entries; entry 0 the dummy root link).
    std::vector<NodeRecord> NetworkNodes;
    std::vector<LinkRecord> NetworkLinks;
    // Zone, external-station, tag and district nodes (cells above); the intrazonal
    // time of zone k at ZoneIntrazonalTime[k - 1] (0 for external stations).
    std::vector<int> ZoneNodeIndex;
    std::vector<double> ZoneIntrazonalTime;

    int NodeCount = -1;
    int LinkCount = -1;
    int NodesRead = 0;
    // Bytes of the node section (its first record to the line after its end) of the
    // last network read; 0 before any. The workers split the next read's node
    // section by it: the passes read networks with the same nodes.
    std::size_t LastNodeSectionBytes = 0;
    int LinksRead = 0;
    int CentroidCount = 0;  // centroids; after the read also the external stations after them
    int ExternalCount = 0;
    int ZoneCount = 0;
    int NetworkZoneCount = 0;
    int NetworkCentroidCount = 0;
    int NetworkDistrictCount = 0;
    int PATagCount = 0;
    int EmploymentTagCount = 0;
    int DistrictTagCount = 0;
    std::vector<int> EmploymentTagNodes;  // node of employment-split tag k at k - 1
    int DistrictLinkCount = 0;
    int SeedNode = 0;
    bool SeedTagFound = false;
    bool SingleSeedTree = false;

    // Version of the file last read: 1 for "Vux 1.0", 3..9 for "Vux 1.03" .. "Vux 1.09".
    int NetworkVersion = 0;
    bool NetworkOldFormat = false;
    bool NetworkAtLeast106 = false;
    bool NetworkAtLeast107 = false;
    bool NetworkIs108 = false;
    bool NetworkIs109 = false;
    std::string NetworkFileName;
    // The record line (of NetworkFileName) whose flag, neither 0 nor 1, ended the
    // node or link section of the last read (from version 1.06 any flag but 1 ends
    // it), the section ("Node", "Link") and the flag; line 0 when every section
    // ended with its FALSE record. The refusals that a shortened network meets later
    // name this line.
    std::int64_t FlagEndLine = 0;
    std::string FlagEndSection;
    int FlagEndValue = 0;
    // Of the last read's links: the first whose line of "Saturate.tmp" carries a
    // geometry or progression code the intersections refuse, which their stop
    // names; and the first one-way or two-way link whose control character (2, or
    // 5 from B to A) is none of the control letters, which the read names.
    LinkCodeNote RefusedLinkCode;
    LinkCodeNote UnknownControlLetter;
    // Of the last read's links, the first whose record holds values its type does
    // not carry, which the read names.
    LinkValuesNote ValuesNotCarried;
    // The network-format file being read, opened by the run start. Its text stays
    // in memory for the pass: the pass's copies of the network take it from there
    // (PassNetworkText) instead of reading the file again.
    TextReader NetworkFile;
    // LibraryHookTurns (run state) when the file was read.
    std::uint64_t NetworkFileTurn = 0;
    // The lines of NetworkFile's text as the loaded network's writer of a later
    // single-period pass found them, kept for the averaging's copy of the same
    // text, which takes them; none otherwise. They go with the text.
    KeptNetworkLines NetworkFileLines;
    // The line indexes of network texts the copies found in the present run (the
    // pass drivers start it at none).
    int LineIndexesMade = 0;

    // Header values.
    double Scale = 0;
    double SystemSpeed = 0;
    double HighwayStartHour = 0;
    double HighwayEndHour = 0;
    // The lines of the network file that gave them (0 before a read).
    std::int64_t ScaleLine = 0;
    std::int64_t StartHourLine = 0;
    std::int64_t EndHourLine = 0;
    double BaseHVProportion = 0;
    double HeaderCoefficientB = 0;
    double NetworkLowryValueA = 0;
    double NetworkLowryValueB = 0;
    int ClockStartHour = 0;
    int ClockStartMinute = 0;

    double LinkTimeFactor = 1;  // 1 + AutoCostRate / ValTimeLU, set at every read
    int LinkTimeSlots = 1;      // entries of every link's TimeAB and TimeBA

    // Properties of the network read, cleared at the start of every read.
    bool LandUseData = false;
    bool ZoneClassExtended = false;
    bool ExternalClassExtended = false;
    bool LinkClassExtended = false;
    // Link type 2 has more than 32 attributes: the one-way values 18, 19 and the
    // two-way values 28-31 (actuated signal timings) are read.
    bool LinkClassWide = false;
    bool FunctionalClassPresent = false;
    bool CapacityChangePresent = false;
    bool ZoneAttributeNotIncome = false;
    bool MeteredRampsPresent = false;
    bool SelectLinksPresent = false;
    bool DistrictAttributePresent = false;

    // The functional classes (0 .. 13) of the links read, each link's but a
    // connector's (type 3): kept when the node and link tables are released.
    std::array<bool, kFunctionalClassCount> LinkClassesRead{};

    // Per attribute 1..100 of the centroid class: 0 numeric, above 0 an 8-character code.
    std::array<int, kMaxRecordValues + 1> ZoneAttributeWidths{};
    // Values 1..100 of the node or link record being read or rewritten (a value may
    // carry an 8-character code in its bytes).
    std::array<double, kMaxRecordValues + 1> AttributeValues{};
    std::string CurLabel;       // at most 30 characters
    std::string CurLinkCode;    // at most 8 characters
    std::string CurRecordFlag;  // " TRUE" or "FALSE"

    // Release the node and link tables (per node the polygon and loading-node arrays,
    // per link the time arrays) after path building.
    void ReleaseNodesAndLinks() {
        std::vector<NodeRecord>().swap(NetworkNodes);
        std::vector<LinkRecord>().swap(NetworkLinks);
    }
};

}  // namespace kez
