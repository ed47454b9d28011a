// Tag and district lists: the zone of production/attraction tags (polygon before
// link, message 242 for each badly linked tag), the district of employment-split
// tags, and district members by polygon and by district-centroid link with the
// conflicts of message 244.
#include "paths/preparation/tag_lists.h"

#include <gtest/gtest.h>

#include "support/memory_network.h"

namespace kez {
namespace {

using fixture::Box;
using fixture::MemoryNetwork;

std::string Lines(const std::vector<std::string>& lines) { return fixture::CrLfLines(lines); }

// Nine zones, centroid nodes 101..109 at (10k, 100); zone 4 has the polygon 0..10.
void NineZones(MemoryNetwork& m) {
    for (int k = 1; k <= 9; ++k) m.Node(100 + k, 10 * k, 100, 2);
    for (int k = 1; k <= 9; ++k) m.Zone(100 + k, k == 4 ? Box(0, 0, 10, 10) : std::vector<VertexPoint>{});
}

TEST(TagLists, ProductionAttractionTags) {
    MemoryNetwork m;
    NineZones(m);
    m.Node(1, 5, 5);     // tag inside zone 4, linked to zone 9
    m.Node(2, 50, 50);   // linked to zone 2 only
    m.Node(3, 60, 50);   // two links
    m.Node(4, 70, 50);   // one link to a node that is no centroid
    m.Node(5, 80, 50);   // no link
    m.Node(6, 90, 50);
    for (int t = 1; t <= 5; ++t) m.PATag(t);
    m.Link(1, 109);
    m.Link(102, 2);
    m.Link(3, 101);
    m.Link(3, 102);
    m.Link(4, 6);
    m.Prepare();
    WriteTagLinks(m.ctx);
    EXPECT_EQ(m.TempFile("TagLink.tmp"), Lines({"4", "2", "0", "0", "0"}));
    // Each badly linked tag is reported, and the file is still completed.
    ASSERT_EQ(m.host.messageBoxes.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(m.host.messageBoxes[static_cast<std::size_t>(i)].text,
                  "Production/Attraction Tag not linked properly!\n\rNode is " + std::to_string(i + 3));
    }
    EXPECT_TRUE(m.ctx.Stopped());
}

TEST(TagLists, EmploymentSplitTags) {
    MemoryNetwork m;
    NineZones(m);
    m.Node(10, 0, 0);
    m.Node(11, 0, 0);
    m.District(10);
    m.District(11);
    for (int n = 1; n <= 3; ++n) {
        m.Node(n, n, 0);
        m.EmploymentTag(n);
    }
    m.Link(1, 11);   // district 2
    m.Link(2, 105);  // a centroid, no district
    m.Prepare();     // tag 3 has no link
    WriteSplitTagList(m.ctx);
    EXPECT_FALSE(m.ctx.Stopped());
    EXPECT_EQ(m.TempFile("SpTagLst.tmp"), Lines({"2", "0", "0"}));
}

TEST(TagLists, DistrictMembersByPolygonThenByLink) {
    MemoryNetwork m;
    NineZones(m);
    // District 1: a polygon around the centroids of zones 2 and 3, and a link to zone 9.
    // District 2: no polygon, links to the centroids of zones 7 and 5 in that order.
    m.Node(20, 0, 0);
    m.Node(21, 0, 0);
    m.District(20, Box(15, 90, 30, 110));
    m.District(21);
    m.Link(20, 109, 2);
    m.Link(21, 107, 2);
    m.Link(105, 21, 2);
    m.Prepare();
    WriteDistrictList(m.ctx);
    EXPECT_FALSE(m.ctx.Stopped()) << m.LastError();
    EXPECT_EQ(m.TempFile("DistList.tmp"), Lines({"2", "3", "2", "3", "9", "2", "7", "5"}));
}

TEST(TagLists, ZoneInTwoDistricts) {
    struct Case {
        const char* name;
        std::vector<VertexPoint> second;  // district 2's polygon
        std::vector<std::pair<int, int>> links;
        std::string box;
        std::string file;  // "DistList.tmp" as left; "-" when not written
    };
    const Case cases[] = {
        {"two polygons", Box(25, 90, 60, 110), {}, "Zone in two districts!\n\rZone is 3", "-"},
        {"linked and inside a polygon", {}, {{21, 103}}, "Zone in two districts!\n\rZone is 3", "2\r\n2\r\n2\r\n3\r\n"},
        {"linked twice", {}, {{20, 106}, {21, 106}}, "Zone in two districts!\n\rZone is", "2\r\n3\r\n2\r\n3\r\n6\r\n"},
        {"linked to no centroid", {}, {{21, 1}}, "Zone in two districts!\n\rZone is", "2\r\n2\r\n2\r\n3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryNetwork m;
        NineZones(m);
        m.Node(1, 0, 0);
        m.Node(20, 0, 0);
        m.Node(21, 0, 0);
        m.District(20, Box(15, 90, 30, 110));  // zones 2 and 3
        m.District(21, c.second);
        for (const auto& [a, b] : c.links) m.Link(a, b);
        m.Prepare();
        WriteDistrictList(m.ctx);
        EXPECT_TRUE(m.ctx.Stopped());
        EXPECT_EQ(m.LastError(), c.box);
        if (std::string(c.file) == "-") {
            EXPECT_FALSE(m.Exists(m.temp(), "DistList.tmp"));
        } else {
            EXPECT_EQ(m.TempFile("DistList.tmp"), c.file);
        }
    }
}

}  // namespace
}  // namespace kez
