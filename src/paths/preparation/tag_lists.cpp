/*
 * Builds three text lists in the temporary folder from the network and the pass's adjacency lists:
 * the zone of each production/attraction tag, the district of each employment-split tag, and the
 * member zones of each district. Tag and district nodes are found through ZoneNodeIndex after
 * fixed offsets (kPATagCells, kDistrictCells). A node's adjacency block is AdjacentNodes[Ll .. Ll
 * + Nl], so Nl is one less than its link count. Each writer returns at once when the run is
 * stopped, and collects its text in memory before writing its file.
 */
#include "paths/preparation/tag_lists.h"

#include <string>
#include <vector>

#include "model/messages/messages.h"
#include "model/network/network_detail.h"
#include "model/network/network_files.h"
#include "model/tables/add_files_text.h"
#include "paths/search/work_lines.h"
#include "paths/zones/zone_geometry.h"

namespace kez {

namespace {

const NodeRecord& NodeAt(const NetworkState& net, int n) { return net.NetworkNodes[static_cast<std::size_t>(n)]; }

// ZoneNodeIndex is 0-based by zone: the centroid node of zone z sits at z - 1, so zone 1 is
// element 0.
int ZoneNode(const NetworkState& net, int z) { return net.ZoneNodeIndex[static_cast<std::size_t>(z - 1)]; }

// The zone whose centroid node is each node (the last such zone), 0 for other nodes.
std::vector<int> ZoneOfNode(const NetworkState& net) {
    // Sized NodeCount + 1 so that node numbers index it directly. Centroid nodes outside
    // 1..NodeCount are passed over, and when two zones share a node the later zone wins.
    std::vector<int> zoneOf(static_cast<std::size_t>(std::max(net.NodeCount, 0)) + 1, 0);
    for (int z = 1; z <= net.CentroidCount; ++z) {
        const int n = ZoneNode(net, z);
        if (n >= 1 && n <= net.NodeCount) zoneOf[static_cast<std::size_t>(n)] = z;
    }
    return zoneOf;
}

}  // namespace

void WriteTagLinks(Context& ctx) {
    if (ctx.Stopped()) return;
    const NetworkState& net = ctx.model.network;
    const PassState& pass = ctx.run.pass;
    const std::vector<int> zoneOf = ZoneOfNode(net);
    std::string out;
    for (int k = 1; k <= net.PATagCount; ++k) {
        // Production/attraction tags are stored after the first kPATagCells entries of
        // ZoneNodeIndex, with tag k at kPATagCells + k - 1.
        const int t = net.ZoneNodeIndex[static_cast<std::size_t>(kPATagCells + k - 1)];
        const NodeRecord& tag = NodeAt(net, t);
        int zone = tag.CentroidNumber;
        if (zone == 0) {
            // A tag that is not itself a centroid takes a zone only when it has exactly one link
            // (Nl 0). For example, Ll 120 with AdjacentNodes[120] 14, the centroid node of zone 3,
            // gives zone 3.
            if (tag.Nl == 0) zone = zoneOf[static_cast<std::size_t>(pass.AdjacentNodes[tag.Ll])];
            // "Production/Attraction Tag not linked properly!", "Node is"
            if (zone == 0) ShowNetworkFatalErrorById(ctx, 242, 10, t);
        }
        // One line per tag in tag order, so line k belongs to tag k; a tag left unresolved writes
        // 0.
        AppendIntLine(out, {zone});
    }
    TextOutput().Text(out).WriteTo(ctx.outputs, TempFolder(ctx) + "TagLink.tmp");
}

void WriteSplitTagList(Context& ctx) {
    if (ctx.Stopped()) return;
    const NetworkState& net = ctx.model.network;
    const PassState& pass = ctx.run.pass;
    std::vector<int> districtOf(static_cast<std::size_t>(std::max(net.NodeCount, 0)) + 1, 0);
    for (int d = 1; d <= net.NetworkDistrictCount; ++d) {
        // District nodes follow the first kDistrictCells entries of ZoneNodeIndex.
        const int n = net.ZoneNodeIndex[static_cast<std::size_t>(kDistrictCells + d - 1)];
        if (n >= 1 && n <= net.NodeCount) districtOf[static_cast<std::size_t>(n)] = d;
    }
    std::string out;
    for (int i = 0; i < net.EmploymentTagCount; ++i) {
        const NodeRecord& tag = NodeAt(net, net.EmploymentTagNodes[static_cast<std::size_t>(i)]);
        // The district comes from the first node in the tag's adjacency block when the tag has at
        // least one link. A tag with no link, or one linked to a node that is not a district node,
        // writes 0.
        const int district = tag.Nl >= 0 ? districtOf[static_cast<std::size_t>(pass.AdjacentNodes[tag.Ll])] : 0;
        AppendIntLine(out, {district});
    }
    TextOutput().Text(out).WriteTo(ctx.outputs, TempFolder(ctx) + "SpTagLst.tmp");
}

void WriteDistrictList(Context& ctx) {
    if (ctx.Stopped()) return;
    const NetworkState& net = ctx.model.network;
    const PassState& pass = ctx.run.pass;
    const std::vector<int> zoneOf = ZoneOfNode(net);
    const auto zones = static_cast<std::size_t>(std::max(net.CentroidCount, 0)) + 1;
    std::vector<int> districtOfZone(zones, 0);  // by polygon
    std::vector<bool> taken(zones, false);      // by a district-centroid link
    auto districtNode = [&](int d) -> const NodeRecord& {
        return NodeAt(net, net.ZoneNodeIndex[static_cast<std::size_t>(kDistrictCells + d - 1)]);
    };
    // First phase: each district with a polygon claims every centroid inside it (PointInPolygon 0
    // means outside). A zone claimed twice stops the run with message 244 before any file is
    // written.
    for (int d = 1; d <= net.DistrictTagCount; ++d) {
        const NodeRecord& district = districtNode(d);
        if (district.VertexCount <= 0) continue;
        for (int z = 1; z <= net.CentroidCount; ++z) {
            const NodeRecord& centroid = NodeAt(net, ZoneNode(net, z));
            if (PointInPolygon(centroid.X, centroid.Y, district.Vertices, district.VertexCount) == 0) continue;
            if (districtOfZone[static_cast<std::size_t>(z)] != 0) {
                ShowNetworkFatalErrorById(ctx, 244, 92, z);  // "Zone in two districts!", "Zone is"
                return;
            }
            districtOfZone[static_cast<std::size_t>(z)] = d;
        }
    }
    const std::string path = TempFolder(ctx) + "DistList.tmp";
    std::string out;
    // The file starts with the district count. Then, for each district, it has a member-count line
    // followed by one zone per line.
    AppendIntLine(out, {net.DistrictTagCount});
    // On a bad link, the text built so far is written before the error is shown, so the file ends
    // at the failing district.
    auto fail = [&](int zone) {
        TextOutput().Text(out).WriteTo(ctx.outputs, path);
        ShowNetworkFatalErrorById(ctx, 244, 92, zone);
    };
    std::vector<int> members;
    for (int d = 1; d <= net.DistrictTagCount; ++d) {
        members.clear();
        // Polygon members come first, in zone order.
        for (int z = 1; z <= net.CentroidCount; ++z) {
            if (districtOfZone[static_cast<std::size_t>(z)] == d) members.push_back(z);
        }
        const NodeRecord& district = districtNode(d);
        // Then come the Nl + 1 nodes the district links to. Each must be a centroid node, not
        // already taken by a link of any district (this one included), and not inside any polygon.
        // Zone 0 in the message marks a non-centroid or already taken node.
        for (int q = district.Ll; q <= district.Ll + district.Nl; ++q) {
            const int zone = zoneOf[static_cast<std::size_t>(pass.AdjacentNodes[q])];
            if (zone == 0 || taken[static_cast<std::size_t>(zone)]) return fail(0);
            if (districtOfZone[static_cast<std::size_t>(zone)] != 0) return fail(zone);
            members.push_back(zone);
            taken[static_cast<std::size_t>(zone)] = true;
        }
        // Example: district 2 holding zones 4 and 7 by polygon and linked to the centroid of zone
        // 9 writes 3, 4, 7, 9.
        AppendIntLine(out, {static_cast<long long>(members.size())});
        for (const int z : members) AppendIntLine(out, {z});
    }
    TextOutput().Text(out).WriteTo(ctx.outputs, path);
}

}  // namespace kez
