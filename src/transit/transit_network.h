// The transit network of one transit step: nodes, links, centroids, connectors
// and neighbour lists as the reader, the zone matching and the rebuild leave
// them. The step owns one TransitNetwork and drops it on every return.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kez {

struct Context;

// Node kinds.
inline constexpr int kStopKind = 100;
inline constexpr int kRuleStopKind = 101;        // a stop where a one-way to one-way change costs 99999
inline constexpr int kTransferPointKind = 200;   // before the rebuild
inline constexpr int kTransferPoint2Kind = 201;  // before the rebuild; its sub-nodes get kSubNode2Kind
inline constexpr int kCentroidKind = 300;
inline constexpr int kSubNodeKind = 1100;
inline constexpr int kSubNode2Kind = 1101;
inline constexpr int kMaxTransferRoutes = 80;  // after the rebuild a transfer point's Kind is its route count

// Link codes (a positive code is the number of the link a copy carries another route on).
inline constexpr int kRouteLinkCode = 0;
inline constexpr int kAccessLinkCode = -26000;
inline constexpr int kConnectorCode = -28000;
inline constexpr int kClosedLinkCode = -29000;
inline constexpr int kTransferLinkCode = -30000;
inline constexpr int kNoRoute = 30000;
inline constexpr double kNoService = 99999.0;

// Limits that have their own messages.
inline constexpr int kMaxTransitNodes = 240000;
inline constexpr int kMaxTransitLinks = 432000;
inline constexpr int kMaxConnections = 864000;
inline constexpr int kMaxLinksAtNode = 255;
inline constexpr int kMaxRidershipRoutes = 2000;
inline constexpr int kMaxLabelledZones = 6000;
inline constexpr int kMaxAttributes = 100;

struct TransitNode {
    double Headway = 0;    // mean headway at the node (minutes)
    double Boardings = 0;  // trips entering the network here
    int Kind = 0;
    int SubNodeBase = 0;  // transfer point: the node before its first sub-node; sub-node: its transfer point
    int Route = 0;        // route served (stops and sub-nodes, loading only)
    int TransferKind = 0;  // 0..3
    int NeighbourFirst = 0;  // first entry in the neighbour arrays
    int NeighbourCount = 0;
};

struct TransitLink {
    int A = 0;
    int B = 0;
    int Code = 0;
    int Route = kNoRoute;
    double Headway = 0;  // minutes; a connector's access time; an access link's sub-node headway
    double TimeAB = 0;
    double TimeBA = 0;  // kNoService: no service from B to A
    double ExtraAB = 0;
    double ExtraBA = 0;
    double Seats = 0;  // 0: the parameter Seats
};

struct TransitCentroid {
    std::string Label;  // first 5 characters of the node label, blank-padded after the match
    int LabelLine = 0;  // the line of the transit file that holds the label
    int Node = 0;
    int FirstConnector = 0;
    int ConnectorCount = 0;
    double ProductionExtra = 0;
    double AttractionExtra = 0;
    std::array<double, 9> Captivity{};  // [1..8]
};

struct TransitConnector {
    int Share = 0;   // tenths of a percent; 1000 = the whole zone
    int Stop = 0;
    int Access = 0;  // hundredths of a minute
};

struct TransitNetwork {
    bool BuildMode = false;  // step 1: trees and impedances
    bool LoadMode = false;   // step 2: loading and ridership
    // Version flags of the file.
    bool AtLeast106 = false;
    bool Is108 = false;
    bool Is109 = false;

    // Header values.
    double DefaultAccessTime = 0;
    int DefaultAccessTimeCode = 0;
    double DefaultHeadway = 0;
    double TransitHours = 0;
    std::array<double, 5> CentroidDefaults{};  // [1..4]

    // Path-search values of the parameters, kept for the whole step.
    double TransferLimit = 0, CoordLimit = 0, StopLimit = 0, TransferLimitS2 = 0, TransferLimitS3 = 0;
    double WaitThresholdExcess = 0;

    std::vector<TransitNode> Nodes{1};  // [1..NodeCount]
    std::vector<TransitLink> Links{1};  // [1..LinkCount]
    std::vector<TransitCentroid> Centroids{1};  // [1..CentroidCount]
    std::vector<std::string> LinkLabels{1};     // label of each link read from the file (trimmed)
    std::vector<std::string> NodeLabels{1};     // label of each node read from the file (30 characters)
    int FileNodeCount = 0;
    int FileLinkCount = 0;
    int ConnectionCount = 0;

    // Zone matching: highway zone z (1..LabelledZoneCount) uses centroid ZoneCentroid[z] (0: none).
    std::vector<int> ZoneCentroid{0};
    int LabelledZoneCount = 0;
    int CentroidMatches = 0;

    std::vector<TransitConnector> Connectors{1};  // [1..ConnectorCount]
    // Neighbour lists: node v's entries are [NeighbourFirst, NeighbourFirst + NeighbourCount).
    std::vector<int> NeighbourNodes;
    std::vector<int> NeighbourLinks;

    int NodeCount() const { return static_cast<int>(Nodes.size()) - 1; }
    int LinkCount() const { return static_cast<int>(Links.size()) - 1; }
    int CentroidCount() const { return static_cast<int>(Centroids.size()) - 1; }
};

// The network file (TransitName) into `net`, with the route labels ("RoutLabl.txt",
// step 1), the multiple-route copies and the added routes. Failures: ShowFatalError.
void ReadTransitNetwork(Context& ctx, TransitNetwork& net, int mode);
// The routes of "AddRoute.txt" over the labelled links of "RoutLabl.txt".
void ReadAddRoutes(Context& ctx, TransitNetwork& net);
// Pair the highway zones of "NodeLabl.txt" with the transit centroids by label.
void MatchTransitCentroids(Context& ctx, TransitNetwork& net);
// Transfer points into route sub-nodes, transfer and access links; connectors and
// neighbour lists.
void RebuildTransitNetwork(Context& ctx, TransitNetwork& net);

// The label tag of a transfer point: 2 "<T>", 3 "<S>", else 1 (any case).
int TransitLabelTag(const std::string& label);
// The mean headway of a stop or transfer point (route, copy and access links of its list).
void ComputeNodeHeadways(TransitNetwork& net);

}  // namespace kez
