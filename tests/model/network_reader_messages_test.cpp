// Every message of the network reader, one row each: the network that provokes it
// and the box it ends with.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "support/file_location.h"
#include "support/network_fixture.h"

namespace kez {
namespace {

using fixture::Link;
using fixture::Network;
using fixture::Node;
using fixture::Project;
using fixture::Values;

// Append `count` nodes of a type after the small network's nodes.
void AddNodes(Network& net, int type, int count, int values = 0) {
    int number = static_cast<int>(net.nodes.size());
    for (int k = 0; k < count; ++k) {
        Node n{++number, k, k, type, {}, ""};
        n.values.assign(static_cast<std::size_t>(values), "1");
        net.nodes.push_back(n);
    }
}

// Cut the text right after the link section's FALSE record.
std::string CutAfterLinks(const std::string& text) {
    const std::string end = "0 0 0 0 0 0 0 0 0 0\r\n";
    return text.substr(0, text.find(end) + end.size());
}

// The file the fixture reads.
const std::string kNetworkName = "Net.dta";

struct Case {
    const char* name;
    std::function<void(Network&)> change;
    std::string box;            // the whole box text, or its beginning when `prefix`
    bool prefix = false;
    std::function<std::string(std::string)> edit = nullptr;  // a change of the text itself
};

TEST(NetworkReaderMessages, EveryMessageOnceWithItsBox) {
    // The box shows the message, then a line feed, a carriage return and the
    // detail, then a blank and the number.
    const std::string problem = "Problem reading network file.\n\r";
    const std::vector<Case> cases = {
        {"version tag", [](Network& n) { n.tag = "Vux 1.02"; }, "Not a valid Vux file."},
        {"income or autos", [](Network& n) { n.incomeOrAutos = 1.6; }, "Income or Autos not selected properly!"},
        {"income or autos beyond every integer", [](Network& n) { n.incomeOrAutos = 1e300; },
         "Income or Autos not selected properly!"},
        {"too many nodes", [](Network& n) { n.nodes.push_back({400001, 0, 0, 1, {}, ""}); },
         "Too many nodes!\n\rMaximum is 400000"},
        {"undefined node", [](Network& n) { n.nodes[3].type = 0; }, "An undefined node has been detected!\n\rNode is 4"},
        {"no centroids", [](Network& n) { n.nodes[0].type = 1; n.nodes[1].type = 1; }, "There are no centroids!"},
        {"too many centroids", [](Network& n) { AddNodes(n, 2, 5999); },
         "Too many centroids and externals!\n\rMaximum is 6000"},
        {"too many externals", [](Network& n) { AddNodes(n, 5, 3000); },
         "Too many external stations!\n\rMaximum is 3000"},
        {"too many zones at an external", [](Network& n) { AddNodes(n, 2, 3000); AddNodes(n, 5, 2999); },
         "Too many centroids and externals!\n\rMaximum is 6000"},
        {"too many tags", [](Network& n) { AddNodes(n, 7, 6001); },
         "Too many Production/Attraction Tags\n\rMaximum is 6000"},
        {"too many districts", [](Network& n) { AddNodes(n, 8, 6001); }, "Too many districts!\n\rMaximum is 6000"},
        {"too many employment tags", [](Network& n) { AddNodes(n, 9, 6001); }, "Too many Employment Split Tags!"},
        {"undefined link", [](Network& n) { n.links[2].type = 0; }, "An undefined link has been detected!\n\rLink is 3"},
        {"negative time", [](Network& n) { n.links[2].values[2] = "-1"; },
         "A negative link time has been detected!\n\rLink is Main St <S>                    3"},
        {"string not connected", [](Network& n) { n.links.push_back({1, 3, 8, {}, "", {}}); },
         "Piece of string not properly connected!\n\rLink is 8"},
        {"no links", [](Network& n) { n.links.clear(); n.polygons.clear(); }, "There are no links!\n\rno link record was read"},
        {"district link off the zones",
         [](Network& n) {
             n.nodes.push_back({8, 5, 5, 8, Values({1, 2, 3, 4, 5, 6}), "District"});
             n.links.push_back({3, 8, 9, Values({1, 2, 3, 4, 5, 6}), "", {}});
         },
         "Improperly placed district-centroid link!\n\rLink is 8"},
        {"negative speed", [](Network& n) { n.links[1].values[1] = "-5"; }, "Link speed not positive!"},
        {"system speed", [](Network& n) { n.systemSpeed = 0; n.links[1].values[1] = "0"; }, "System speed not positive!"},
        {"scale", [](Network& n) { n.scale = 0; }, "Scale not positive!\n\rScale 0; Link is 1"},
        {"through penalty", [](Network& n) { n.nodes[2].values[0] = "-1"; }, "Negative through penalty detected!\n\rNode is 3"},
        {"left penalty", [](Network& n) { n.nodes[2].values[1] = "-1"; }, "Negative left penalty detected!\n\rNode is 3"},
        {"right penalty", [](Network& n) { n.nodes[2].values[2] = "-1"; },
         "Negative immediate right penalty detected!\n\rNode is 3"},
        {"other penalty", [](Network& n) { n.nodes[2].values[3] = "-1"; },
         "Negative other movements penalty detected!\n\rNode is 3"},
        {"file ends in the links", [](Network& n) { n.omitLinkEnd = true; }, problem + "the file ends early"},
        {"malformed number", [](Network& n) { n.links[1].values.clear(); n.links[1].label = "x"; },
         problem + "B node not a 32-bit integer, IO error 106", false,
         [](std::string t) { return t.replace(t.find("1 100 0 500 0 1 3 4"), 19, "1 100 0 500 0 1 3 x"); }},
        {"1.06 file ends after the link section", [](Network& n) { n.tag = "Vux 1.06"; }, problem + "the file ends early",
         false, CutAfterLinks},
        // Counts and numbers the file gives are checked before they index anything.
        {"value count", [](Network& n) { n.links[1].values.assign(101, "0"); },
         problem + "Value count outside 0..100, line", true},
        {"shape points", [](Network& n) { n.links[1].shapes.assign(20000, {}); },
         problem + "Shape points outside 0..19999, line", true},
        {"repeated node", [](Network& n) { n.nodes[4].number = 4; }, problem + "Node number repeated, line", true},
        {"missing node", [](Network& n) { n.nodes[6].number = 9; }, problem + "Node number missing: 7"},
        {"link end", [](Network& n) { n.links[1].b = 12; }, problem + "Link end is not a node, line", true},
        {"node type", [](Network& n) { n.nodes[3].type = 257; }, problem + "Node type outside 0..255, line", true},
        {"link type", [](Network& n) { n.links[2].type = -1; }, problem + "Link type outside 0..255, line", true},
        {"polygon vertex", [](Network& n) { n.polygons[0].vertices[1].shape = 1; },
         problem + "Polygon vertex outside its link, line", true},
        {"polygon node", [](Network& n) { n.polygons[0].zoneNode = 70; },
         problem + "Polygon node is not a node, line", true},
        {"start time", [](Network& n) { n.startTime = "7.5:30:00"; },
         problem + "Start time not a whole number, line", true},
        // An unreadable entity-class table is named with its line rather than
        // ending the read without a word.
        {"attribute count", [](Network& n) { n.linkClasses[4].attributes = fixture::Attributes(101); },
         problem + "Entity classes unreadable, line", true},
        {"sheet of 12 lines", [](Network& n) { n.nodeClasses[1].attributes[0].sheet.assign(12, "Line"); },
         problem + "Entity classes unreadable, line", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Project p;
        Network net = fixture::SmallNetwork("Vux 1.09");
        c.change(net);
        p.ReadText(c.edit ? c.edit(net.Text()) : net.Text());
        EXPECT_TRUE(p.ctx.Stopped());
        ASSERT_EQ(p.host.messageBoxes.size(), 1u);
        EXPECT_EQ(p.host.messageBoxes[0].caption, "Terminating");
        // A failure met while reading names the network file and the line read
        // first in its detail; the rest of the box is the table's.
        const fixture::FileLocation shown = fixture::SplitFileLocation(p.LastBox());
        const std::string& box = shown.box;
        if (c.prefix) {
            EXPECT_EQ(box.substr(0, c.box.size()), c.box) << p.LastBox();
        } else {
            EXPECT_EQ(box, c.box) << p.LastBox();
        }
        if (c.box.rfind(problem, 0) == 0) {
            EXPECT_EQ(shown.file, p.folder + kNetworkName) << p.LastBox();
        }
    }
}

// The number of the line of `text` that holds `at`.
int LineOf(const std::string& text, const std::string& at) {
    const std::size_t pos = text.find(at);
    if (pos == std::string::npos) return 0;
    return static_cast<int>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(pos), '\n')) + 1;
}

// The record line above the label line `label`, its blank-separated fields changed by `edit`.
std::function<std::string(std::string)> EditRecordLine(std::string label,
                                                       std::function<void(std::vector<std::string>&)> edit) {
    return [label = std::move(label), edit = std::move(edit)](std::string text) {
        const std::size_t at = text.find("\r\n" + label + "\r\n");
        const std::size_t start = text.rfind('\n', at - 1) + 1;
        std::vector<std::string> fields;
        std::istringstream in(text.substr(start, at - start));
        for (std::string field; in >> field;) fields.push_back(field);
        edit(fields);
        std::string line;
        for (const std::string& f : fields) line += (line.empty() ? "" : " ") + f;
        return text.replace(start, at - start, line);
    };
}

// A failure found once the record, or a value of it, is read names the line of the
// record ("Marked" is the label of the record at fault: the line is the label's
// plus `offset`, -1 for the record line, k for value k), and the same line and
// message with workers as without.
// The line that begins with `head` without its last blank and what follows it
// (`keep` 0), or cut to its first `keep` characters.
std::function<std::string(std::string)> CutLine(std::string head, std::size_t keep = 0) {
    return [head, keep](std::string t) {
        const std::size_t at = t.find("\r\n" + head) + 2;
        const std::size_t end = t.find("\r\n", at);
        const std::size_t from = keep > 0 ? at + keep : t.rfind(' ', end);
        return t.erase(from, end - from);
    };
}

TEST(NetworkReaderMessages, FailuresNameTheLineOfTheirRecordOrValue) {
    const std::string problem = "Problem reading network file.\n\r";
    struct Row {
        const char* name;
        std::function<void(Network&)> change;
        std::function<std::string(std::string)> edit;
        std::string marker;  // the text whose line, plus offset, the message names
        int offset;
        std::string box;     // the box without the file and line
    };
    const std::string node = "Marked";
    const std::vector<Row> rows = {
        {"version tag", [](Network& n) { n.tag = "Vux 1.02"; }, nullptr, "Vux 1.02", 0, "Not a valid Vux file."},
        {"income or autos", [](Network& n) { n.incomeOrAutos = 1.6; }, nullptr, "Income/Autos", 0,
         "Income or Autos not selected properly!"},
        {"undefined node", [](Network& n) { n.nodes[3].type = 0; n.nodes[3].label = "Marked"; }, nullptr, node, -1,
         "An undefined node has been detected!\n\rNode is 4"},
        {"too many nodes", [](Network& n) { n.nodes.push_back({400001, 0, 0, 1, {}, "Marked"}); }, nullptr, node, -1,
         "Too many nodes!\n\rMaximum is 400000"},
        {"too many links",
         [](Network& n) {
             n.links.assign(100001, Link{3, 4, 7, {}, "", {}});
             n.links.back().label = "Marked";
         },
         nullptr, node, -1, "Too many links!\n\rMaximum is 100000"},
        {"undefined link", [](Network& n) { n.links[2].type = 0; n.links[2].label = "Marked"; }, nullptr, node, -1,
         "An undefined link has been detected!\n\rLink is 3"},
        {"string not connected", [](Network& n) { n.links.push_back({1, 3, 8, {}, "Marked", {}}); }, nullptr, node, -1,
         "Piece of string not properly connected!\n\rLink is 8"},
        {"negative speed", [](Network& n) { n.links[1].values[1] = "-5"; n.links[1].label = "Marked"; }, nullptr, node,
         2, "Link speed not positive!"},
        {"negative time A to B", [](Network& n) { n.links[2].values[2] = "-1"; n.links[2].label = "Marked"; }, nullptr,
         node, 3, "A negative link time has been detected!\n\rLink is Marked                         3"},
        {"negative time B to A", [](Network& n) { n.links[2].values[3] = "-1"; n.links[2].label = "Marked"; }, nullptr,
         node, 4, "A negative link time has been detected!\n\rLink is Marked                         3"},
        // The scale is the header's: its line is named, with the link that needs it.
        {"scale not positive", [](Network& n) { n.scale = 0; }, nullptr, "Scale", 0,
         "Scale not positive!\n\rScale 0; Link is 1"},
        // Record and shape-point lines read whole on their own line, or not at all.
        {"node number beyond 32 bits", [](Network& n) { n.nodes[3].label = "Marked"; },
         EditRecordLine("Marked", [](std::vector<std::string>& f) { f[4] = "99999999999"; }), node, -1,
         problem + "node number not a 32-bit integer, IO error 106"},
        {"link type not a number", [](Network& n) { n.links[2].label = "Marked"; },
         EditRecordLine("Marked", [](std::vector<std::string>& f) { f[5] = "2x"; }), node, -1,
         problem + "link type not a 32-bit integer, IO error 106"},
        {"node record line runs on", [](Network& n) { n.nodes[3].label = "Marked"; },
         EditRecordLine("Marked", [](std::vector<std::string>& f) { f[6] = "\r\n" + f[6]; }), node, -2,
         problem + "record line ends before the value count"},
        {"link record line runs on", [](Network& n) { n.links[2].label = "Marked"; },
         EditRecordLine("Marked", [](std::vector<std::string>& f) { f[8] = "\r\n" + f[8]; }), node, -2,
         problem + "record line ends before the value count"},
        // A header field missing from its line is read from the next: the header
        // line is the one named.
        {"header value missing", [](Network&) {}, CutLine("Left penalty", 12), "Left penalty", 0,
         problem + "header line ends before its value, IO error 106"},
        {"end hour's count missing", [](Network&) {}, CutLine("End hour"), "End hour", 0,
         problem + "header line ends before its count, IO error 106"},
        {"extended header value missing", [](Network&) {}, CutLine("Unused 20", 9), "Unused 20", 0,
         problem + "header line ends before its value, IO error 106"},
        {"header value not a number", [](Network& n) { n.leftPenalty = 0.5; },
         [](std::string t) { return t.replace(t.find("0.5 units"), 3, "0,5"); }, "Left penalty", 0,
         problem + "header value not a number, IO error 106"},
        {"shape point runs on", [](Network& n) { n.links[1].label = "Marked"; n.links[1].shapes[0].x = 12345; },
         [](std::string t) { return t.replace(t.find("12345 0 100 200"), 15, "12345\r\n0 100 200"); }, "12345", 0,
         problem + "shape-point line ends before the shape y"},
    };
    for (const Row& row : rows) {
        std::string alone;
        for (const int threads : {1, 8}) {
            SCOPED_TRACE(std::string(row.name) + ", MaxThreads " + std::to_string(threads));
            Project p;
            p.ctx.params.MaxThreads = threads;
            p.ctx.run.ProcessorCount = 8;
            Network net = fixture::SmallNetwork("Vux 1.09");
            row.change(net);
            const std::string text = row.edit ? row.edit(net.Text()) : net.Text();
            p.ReadText(text);
            ASSERT_TRUE(p.ctx.Stopped());
            const fixture::FileLocation shown = fixture::SplitFileLocation(p.LastBox());
            EXPECT_EQ(shown.file, p.folder + kNetworkName) << p.LastBox();
            EXPECT_EQ(shown.line, std::to_string(LineOf(text, row.marker) + row.offset)) << p.LastBox();
            EXPECT_EQ(shown.box, row.box) << p.LastBox();
            // Each project has its own folder: the rest of the box is the same.
            if (threads == 1) alone = shown.line + " " + shown.box;
            EXPECT_EQ(shown.line + " " + shown.box, alone);
        }
    }
}

// A section ended by a flag other than 0 (from version 1.06 any flag but 1 ends
// it) is read as ended there, and the History says where and by what flag.
TEST(NetworkReaderMessages, AnEndingFlagOtherThanZeroIsNamedInTheHistory) {
    for (const int flag : {2, -1}) {
        SCOPED_TRACE(flag);
        Project p;
        Network net = fixture::SmallNetwork("Vux 1.09");
        net.links[5].label = "Marked";
        const std::string text =
            EditRecordLine("Marked", [&](std::vector<std::string>& f) { f[0] = std::to_string(flag); })(net.Text());
        p.ReadText(text);
        ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
        // The links before it are the section.
        EXPECT_EQ(p.ctx.model.network.LinksRead, 5);
        const std::string wanted = "Link section ended by record flag " + std::to_string(flag) + ". " + p.folder +
                                   kNetworkName + " line " + std::to_string(LineOf(text, "Marked") - 1) +
                                   ": a flag other than 1 ends the section";
        EXPECT_NE(std::find(p.host.historyLines.begin(), p.host.historyLines.end(), wanted), p.host.historyLines.end())
            << testing::PrintToString(p.host.historyLines);
    }
    // The usual end, flag 0, adds no line.
    Project p;
    p.Read(fixture::SmallNetwork("Vux 1.09"));
    for (const std::string& line : p.host.historyLines) EXPECT_EQ(line.find("section ended"), std::string::npos);
}

TEST(NetworkReaderMessages, TooManyLinksStopsTheReadAtTheMaximum) {
    Project p;
    Network net = fixture::SmallNetwork("Vux 1.09");
    net.links.assign(100001, Link{3, 4, 7, {}, "", {}});
    p.Read(net);
    const fixture::FileLocation shown = fixture::SplitFileLocation(p.LastBox());
    EXPECT_EQ(shown.box, "Too many links!\n\rMaximum is 100000");
    EXPECT_EQ(shown.file, p.folder + kNetworkName);
    EXPECT_EQ(p.ctx.model.network.LinkCount, 100000);
}

TEST(NetworkReaderMessages, BadNumberIsLoggedAndReadAsZero) {
    Project p;
    Network net = fixture::SmallNetwork("Vux 1.09");
    net.links[2].values[1] = "fast";
    net.links[2].values[2] = "0";
    p.Read(net);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
    // The line names the file, the line and what it held.
    const std::string line = p.host.historyLines[0];
    const std::string head = "Bad numerical data in network file. " + p.folder + kNetworkName + " line ";
    EXPECT_EQ(line.substr(0, head.size()), head) << line;
    const std::string tail = ": \"fast\" read as 0";
    ASSERT_GE(line.size(), tail.size());
    EXPECT_EQ(line.substr(line.size() - tail.size()), tail) << line;
    // Speed 0 becomes the system speed: 400 units at scale 100 and 30 per hour.
    EXPECT_DOUBLE_EQ(p.ctx.model.network.NetworkLinks[3].TimeAB[0], 8.0);
}

// An extended network's one-way link with the text code `code` and `label`.
Link CodedOneWay(int a, int b, const std::string& code, const std::string& label) {
    Link link{a, b, 1, Values({0, 30, 1, 0, 1000, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), label, {}};
    link.values[0] = code;
    return link;
}

// A control character of a link code (2, or 5 of a two-way link) that is none of
// the control letters is read as no control: the History and the error output
// name the first such link in link order (file, line of the code, label, code)
// and count the others, as read otherwise than written; a blank is no letter. A
// code whose line of "Saturate.tmp" the intersections refuse is kept for their
// stop instead. The same with workers as without, in a network long enough for
// them.
TEST(NetworkReaderMessages, ControlCharactersOfNoLetterAreNamedFirstInLinkOrder) {
    Network base = fixture::SmallNetwork("Vux 1.09");
    fixture::UseExtendedClasses(base);
    // Codes of the set for the small network's own links (their values are numbers).
    for (Link& link : base.links) {
        if (link.type == 1) link.values[0] = "0S3M   d";
        if (link.type == 2) link.values[0] = "2S3MS3 d";
    }
    // Node 6 (type 4) and the external station 7 are no intersections; 3 and 4 are.
    for (int k = 0; k < 3000; ++k) base.links.push_back(CodedOneWay(6, 7, "0S3M   d", ""));
    struct Row {
        const char* name;
        std::function<void(Network&)> change;
        const char* finding;  // after the file and line (of the label `Marked`'s code); null: none
        const char* refused;  // the label of the link the intersections refuse; null: none
    };
    const Row rows[] = {
        {"a letter of no control, and two more",
         [](Network& n) {
             n.links[40] = CodedOneWay(6, 7, "0n3M   d", "Marked");
             n.links[2500] = CodedOneWay(6, 7, "0x3M   d", "");
             n.links[2900] = CodedOneWay(7, 6, "0#3M   d", "");
         },
         ": character 2 \"n\" of link \"Marked\", code \"0n3M   d\", is none of the control letters M, m (a metered "
         "ramp), 1, 2, 3, O, R, Y, o, y (a sign) or D, E, F, G, H, J, K, N, S, V, W, Z (a signal approach): read as "
         "no ramp meter and no sign A to B (and 2 more links of the file)",
         nullptr},
        {"B to A of a two-way link",
         [](Network& n) {
             n.links[1800] = Link{6, 7, 2, Values({0, 30, 1, 1, 0, 0, 1000, 0, 1000, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
                                  "Marked", {}};
             n.links[1800].values[0] = "2S5MX4 d";
         },
         ": character 5 \"X\" of link \"Marked\", code \"2S5MX4 d\", is none of the control letters M, m (a metered "
         "ramp), 1, 2, 3, O, R, Y, o, y (a sign) or D, E, F, G, H, J, K, N, S, V, W, Z (a signal approach): read as "
         "no ramp meter and no sign B to A",
         nullptr},
        {"blanks and letters of the set", [](Network& n) {
             n.links[100] = CodedOneWay(6, 7, "0 3M   d", "");
             n.links[200] = CodedOneWay(6, 7, "0m3M   d", "");
             n.links[300] = CodedOneWay(6, 7, "0y3M   d", "");
         }, nullptr, nullptr},
        {"a code the intersections refuse",
         [](Network& n) {
             n.links[60] = CodedOneWay(3, 4, "0e3M   d", "Marked");
             n.links[2600] = CodedOneWay(3, 4, "0e3M   d", "");
         },
         nullptr, "Marked"},
    };
    for (const Row& row : rows) {
        std::vector<std::string> alone;
        for (const int threads : {1, 8}) {
            SCOPED_TRACE(std::string(row.name) + ", MaxThreads " + std::to_string(threads));
            Project p;
            p.ctx.params.MaxThreads = threads;
            p.ctx.run.ProcessorCount = 8;
            Network net = base;
            row.change(net);
            const std::string text = net.Text();
            p.ReadText(text);
            ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
            const std::string codeLine = std::to_string(LineOf(text, "\r\nMarked\r\n") + 2);
            const std::vector<std::string> said =
                row.finding == nullptr
                    ? std::vector<std::string>{}
                    : std::vector<std::string>{p.folder + kNetworkName + " line " + codeLine + row.finding};
            EXPECT_EQ(p.host.readingWarnings, said);
            EXPECT_EQ(p.ctx.run.ReadOtherwise.size(), said.size());
            const LinkCodeNote& refused = p.ctx.model.network.RefusedLinkCode;
            if (row.refused == nullptr) {
                EXPECT_EQ(refused.link, 0);
                continue;
            }
            EXPECT_EQ(refused.link, 61);
            EXPECT_EQ(std::to_string(refused.line), codeLine);
            EXPECT_EQ(refused.label.substr(0, 6), "Marked");
            EXPECT_EQ(refused.code, "0e3M   d");
            EXPECT_EQ(refused.more, 1);
        }
    }
}

// A link retyped to a dummy link (5, 6) or to type 7 carries value 1 alone (its
// code, or its length): values its record keeps of its old type are not read,
// and the History and the error output name the first such link in link order
// (file, line of its value 2, label, type) and count the others, as read
// otherwise than written. The same with workers as without.
TEST(NetworkReaderMessages, ValuesALinkRetypedTo5Or6Or7KeepsAreNamed) {
    Network base = fixture::SmallNetwork("Vux 1.09");
    const std::vector<std::string> oneWay = Values({0, 30, 1, 0, 1000, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    // Node 6 (type 4) and the external station 7 are no intersections.
    for (int k = 0; k < 3000; ++k) base.links.push_back(Link{6, 7, 1, oneWay, "", {}});
    struct Row {
        const char* name;
        std::function<void(Network&)> change;
        const char* finding;  // after the file and line (of the value 2 of the label `Marked`); null: none
    };
    const Row rows[] = {
        {"a one-way link made a dummy link, and two more",
         [&](Network& n) {
             n.links[40] = Link{6, 7, 5, oneWay, "Marked", {}};
             n.links[2500] = Link{6, 7, 6, oneWay, "", {}};
             n.links[2900] = Link{7, 6, 7, Values({400, 0}), "", {}};
         },
         ": values 2 to 19 of link \"Marked\" (type 5) not read: a one-way dummy link carries its code alone "
         "(and 2 more links of the file)"},
        {"a two-way dummy link", [&](Network& n) { n.links[1800] = Link{6, 7, 6, Values({0, 30}), "Marked", {}}; },
         ": value 2 of link \"Marked\" (type 6) not read: a two-way dummy link carries its code alone"},
        {"a link of type 7", [&](Network& n) { n.links[10] = Link{6, 7, 7, Values({400, 30, 1}), "Marked", {}}; },
         ": values 2 to 3 of link \"Marked\" (type 7) not read: a link of type 7 carries its length alone"},
        {"value 1 alone, or none",
         [&](Network& n) {
             n.links[100] = Link{6, 7, 5, Values({0}), "", {}};
             n.links[200] = Link{6, 7, 6, Values({}), "", {}};
             n.links[300] = Link{6, 7, 7, Values({400}), "", {}};
         },
         nullptr},
    };
    for (const Row& row : rows) {
        for (const int threads : {1, 8}) {
            SCOPED_TRACE(std::string(row.name) + ", MaxThreads " + std::to_string(threads));
            Project p;
            p.ctx.params.MaxThreads = threads;
            p.ctx.run.ProcessorCount = 8;
            Network net = base;
            row.change(net);
            const std::string text = net.Text();
            p.ReadText(text);
            ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
            const std::string valueLine = std::to_string(LineOf(text, "\r\nMarked\r\n") + 3);
            const std::vector<std::string> said =
                row.finding == nullptr
                    ? std::vector<std::string>{}
                    : std::vector<std::string>{p.folder + kNetworkName + " line " + valueLine + row.finding};
            EXPECT_EQ(p.host.readingWarnings, said);
            EXPECT_EQ(p.ctx.run.ReadOtherwise.size(), said.size());
        }
    }
}

}  // namespace
}  // namespace kez
