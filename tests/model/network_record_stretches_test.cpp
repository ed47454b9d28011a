// The node and link sections read by the run's workers: whatever the number of
// workers, the read leaves the same work files, nodes, links, History lines and
// message as a read on one thread, also when it stops or notes something at a
// record of a later stretch. The links are processed in pieces that the calling
// thread joins in order as they are done, processing pieces itself while the next
// is not (with one worker, most of them).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "support/network_fixture.h"

namespace kez {
namespace {

using fixture::Link;
using fixture::Network;
using fixture::Project;
using fixture::Values;

// The small network with `count` more nodes (intersections, centroids and others)
// and `count` more links made from its own (one-way, two-way, connector, with and
// without shape points and labels), some of them selected and some unstored, so
// that both sections run over many stretches of the text.
Network ManyRecords(const std::string& tag, int count) {
    Network net = fixture::SmallNetwork(tag);
    for (int k = 0; k < count; ++k) {
        const int number = 8 + k;
        const int type = k % 3 == 0 ? 2 : k % 7 == 1 ? 4 : 1;
        fixture::Node node{number, k * 10, k % 50, type, {}, k % 5 == 0 ? "Node " + std::to_string(number) : ""};
        node.values = type == 2 ? Values({1, 2, 3, 4, 5, 0.5 * (k % 9)})
                      : type == 1 ? Values({0.1 * (k % 4), 0, 0, 0, 1.0 * (k % 2), 30.0 + k % 40, 0})
                                  : Values({});
        net.nodes.push_back(node);
    }
    const std::vector<Link> base = net.links;
    for (int k = 0; k < count; ++k) {
        Link l = base[static_cast<std::size_t>(k) % base.size()];
        if (l.type != 3) l.values[1] = fixture::Num(20 + k % 17);
        if (k % 11 == 0) l.label = "Selected " + std::to_string(k) + " <S>";
        if (k % 13 == 5) l.label = "Link " + std::to_string(k);
        if (k % 97 == 50) l.a = 0;
        net.links.push_back(l);
    }
    return net;
}

// The index of the link whose label is `label`, and the text cut there.
std::string CutAtLabel(const std::string& text, const std::string& label, std::size_t after) {
    return text.substr(0, text.find("\r\n" + label + "\r\n") + label.size() + 4 + after);
}

// The record line before the label line `label` run on over line ends: each blank
// after its third number starts a new line.
std::string RunOnAboveLabel(std::string text, const std::string& label) {
    const std::size_t end = text.find("\r\n" + label + "\r\n");
    std::size_t at = text.rfind("\r\n", end - 1) + 2;
    for (int blanks = 0; (at = text.find(' ', at)) < end; ++at) {
        if (++blanks >= 3) text.replace(at, 1, "\r\n");
    }
    return text;
}

std::string Hex(double x) {
    char s[40];
    std::snprintf(s, sizeof s, "%a", x);
    return s;
}

// Everything the read leaves: every file of the project folder but the network,
// the links and what the section counts, the History and the last message.
// `share` > 0: the read is told, as an earlier read of the same network tells it,
// that its node section takes that share of the bytes a one-thread read found it
// to take (of half the text when that read did not reach the section's end).
std::string ReadOutcome(const std::function<void(Network&)>& change, const std::function<std::string(std::string)>& edit,
                        int maxThreads, double share = 0) {
    Network net = ManyRecords("Vux 1.09", 1003);
    if (change) change(net);
    std::string text = net.Text();
    if (edit) text = edit(text);
    Project p;
    p.ctx.run.ProcessorCount = 8;
    p.ctx.params.MaxThreads = maxThreads;
    if (share > 0) {
        Project earlier;
        earlier.ctx.params.MaxThreads = 1;
        earlier.ReadText(text);
        std::size_t bytes = earlier.ctx.model.network.LastNodeSectionBytes;
        if (bytes == 0) bytes = text.size() / 2;
        p.ctx.model.network.LastNodeSectionBytes = std::max<std::size_t>(static_cast<std::size_t>(share * bytes), 1);
    }
    p.ReadText(text);
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(p.folder)) {
        const std::string name = entry.path().lexically_relative(p.folder).string();
        if (entry.is_regular_file() && name != "Net.dta") files[name] = p.FileText(name);
    }
    std::string out;
    for (const auto& [name, content] : files) out += "== " + name + "\n" + content;
    const NetworkState& net1 = p.ctx.model.network;
    out += "== links " + std::to_string(net1.LinksRead) + " " + std::to_string(net1.LinkCount) + " " +
           std::to_string(net1.NetworkLinks.size()) + " metered " + std::to_string(net1.MeteredRampsPresent) +
           " select " + std::to_string(net1.SelectLinksPresent) + " districts " +
           std::to_string(net1.DistrictLinkCount) + "\n";
    for (const LinkRecord& l : net1.NetworkLinks) {
        out += std::to_string(l.ANode) + " " + std::to_string(l.BNode) + " " + std::to_string(l.NShapes) + " " +
               std::to_string(l.LinkType) + " " + std::to_string(l.ThroughCode) + " " + std::to_string(l.SignPresent) +
               " " + std::to_string(static_cast<int>(l.FunctionalClass)) + " " + Hex(l.ExtraTimeAB) + " " +
               Hex(l.ExtraTimeBA) + " " + Hex(l.LLength);
        for (const double t : l.TimeAB) out += " " + Hex(t);
        for (const double t : l.TimeBA) out += " " + Hex(t);
        out += "\n";
    }
    out += "== record [" + net1.CurLabel + "] [" + net1.CurLinkCode + "]";
    for (const double v : net1.AttributeValues) out += " " + Hex(v);
    out += "\n== nodes " + std::to_string(net1.NodesRead) + " " + std::to_string(net1.CentroidCount) + " " +
           std::to_string(net1.ZoneCount) + " " + std::to_string(net1.ExternalCount) + "\n";
    for (const NodeRecord& n : net1.NetworkNodes) {
        out += std::to_string(n.X) + " " + std::to_string(n.Y) + " " + std::to_string(n.NodeType) + " " +
               std::to_string(n.CentroidNumber) + " " + Hex(n.Penalties.ThroughPenalty) + " " +
               Hex(n.Penalties.LeftPenalty) + " " + std::to_string(n.Penalties.Signalized) + " " +
               Hex(n.AreaWeight) + " polygon";
        for (const VertexPoint& v : n.VerticesLongLat) out += " " + std::to_string(v.x) + "," + std::to_string(v.y);
        out += "\n";
    }
    for (const double t : net1.ZoneIntrazonalTime) {
        if (t != 0) out += Hex(t) + " ";
    }
    out += "\n== history\n";
    for (const std::string& line : p.host.historyLines) out += line + "\n";
    out += "== box " + std::to_string(p.ctx.Stopped()) + " " + p.LastBox() + "\n";
    // The project folder's name differs from read to read.
    for (std::size_t at = out.find(p.folder); at != std::string::npos; at = out.find(p.folder, at)) {
        out.replace(at, p.folder.size(), "<folder>/");
    }
    return out;
}

TEST(NetworkRecordStretches, SectionsReadAlikeForEveryWorkerCount) {
    struct Case {
        const char* name;
        std::function<void(Network&)> change;
        std::function<std::string(std::string)> edit = nullptr;
        std::string box = {};      // the beginning of the message, "" when the read ends well
        std::string history = {};  // a History line the read adds begins so
    };
    const std::vector<Case> cases = {
        {"links of every kind", nullptr, nullptr},
        {"text-coded links", [](Network& n) { fixture::UseExtendedClasses(n); }, nullptr},
        {"a string link between an intersection and a zone in a later stretch",
         [](Network& n) { n.links[901] = {3, 1, 8, {}, "", {}}; }, nullptr, "Piece of string"},
        {"a bad number in a later stretch is noted and read as 0",
         [](Network& n) { n.links[850].values[1] = "fast"; }, nullptr, "", "Bad numerical data"},
        {"an undefined link in a later stretch", [](Network& n) { n.links[800].type = 0; }, nullptr,
         "An undefined link"},
        {"a record line out of range in a later stretch",
         [](Network& n) { n.links[700].values.assign(101, "0"); }, nullptr, "Problem reading"},
        {"the section ends in a later link's values",
         [](Network& n) { n.links[950].label = "Cut here"; },
         [](std::string text) { return CutAtLabel(text, "Cut here", 2); }, "Problem reading"},
        {"the section ends after its last record", [](Network& n) { n.omitLinkEnd = true; }, nullptr,
         "Problem reading"},
        {"a bad number in a later node is noted and read as 0",
         [](Network& n) { n.nodes[900].values[5] = "slow"; }, nullptr, "", "Bad numerical data"},
        {"a node number repeated in a later stretch", [](Network& n) { n.nodes[870].number = 800; }, nullptr,
         "Problem reading"},
        {"a node number repeated in a later stretch, its record line run on over line ends",
         [](Network& n) {
             n.nodes[870].number = 800;
             n.nodes[870].label = "Run on above";
         },
         [](std::string text) { return RunOnAboveLabel(text, "Run on above"); }, "Problem reading"},
        {"an undefined node in a later stretch", [](Network& n) { n.nodes[750].type = 0; }, nullptr,
         "An undefined node"},
        {"the file ends in a later node's values", [](Network& n) { n.nodes[960].label = "Cut here"; },
         [](std::string text) { return CutAtLabel(text, "Cut here", 1); }, "Problem reading"},
        {"node labels that read as record lines",
         [](Network& n) {
             for (std::size_t k = 9; k < n.nodes.size(); k += 4) n.nodes[k].label = "1 0 0 0 9 1 7 0 0";
         },
         nullptr},
        {"no link stored", [](Network& n) { for (Link& l : n.links) l.a = 0; }, nullptr, "There are no links!"},
        {"labels that read as record lines",
         [](Network& n) {
             for (std::size_t k = 7; k < n.links.size(); k += 3) n.links[k].label = "1 0 0 0 0 3 1 2 5 0";
         },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string one = ReadOutcome(c.change, c.edit, 1);
        const std::string box = one.substr(one.find("== box ") + 9);
        EXPECT_EQ(box.substr(0, c.box.size()), c.box);
        EXPECT_EQ(one.find("== box 1") != std::string::npos, !c.box.empty());
        const bool noted = one.find("\n" + std::string("Bad numerical data")) != std::string::npos;
        EXPECT_EQ(noted, !c.history.empty());
        for (const int maxThreads : {2, 3, 8}) {
            SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
            EXPECT_EQ(ReadOutcome(c.change, c.edit, maxThreads), one);
        }
        // The node section's length an earlier read found, too short, about right
        // or too long, only decides how the workers split the text.
        for (const double share : {0.3, 1.0, 2.5}) {
            SCOPED_TRACE("MaxThreads 8, the node section expected at " + std::to_string(share) + " of its bytes");
            EXPECT_EQ(ReadOutcome(c.change, c.edit, 8, share), one);
        }
    }
}

// The link past the most a network holds stops the read at that link for any
// number of workers.
TEST(NetworkRecordStretches, TooManyLinksStopAtTheSameLink) {
    auto change = [](Network& n) { n.links.assign(100001, Link{3, 4, 7, {}, "", {}}); };
    const std::string one = ReadOutcome(change, nullptr, 1);
    EXPECT_NE(one.find("== box 1 Too many links!"), std::string::npos);
    EXPECT_EQ(ReadOutcome(change, nullptr, 8), one);
}

}  // namespace
}  // namespace kez
