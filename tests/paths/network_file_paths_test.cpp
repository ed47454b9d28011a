// Path building on networks read from a network file: "Result.dta" (the file
// copied with the tree of the origin next to the seed tag: every node, the tree's
// times in the zone records, only the links by which the tree first reached a
// node, lines of any length) and the free-flow times of "OutputFreeFlow.dta".
#include <gtest/gtest.h>

#include "paths/paths_services.h"
#include "support/memory_network.h"
#include "support/network_fixture.h"
#include "support/scenario_run.h"

namespace kez {
namespace {

using fixture::Values;

// The small fixture network with a seed tag (node 8) joined to zone 1 by a
// connector, a seventh zone value named "INTRAZONAL TRIPS ==>", and a version
// line of 300 characters.
std::string SeedNetworkText() {
    fixture::Network net = fixture::SmallNetwork("Vux 1.09");
    net.nodeClasses[2].attributes.push_back({"INTRAZONAL TRIPS ==>", 'R', {}});
    net.nodeClasses[6].attributes.push_back({"Value 7", 'R', {}});
    net.nodeClasses[3] = {"Seed", fixture::Attributes(1, "Seed value")};
    net.nodes[0].values = Values({1, 2, 3, 4, 5, 2.5, 0});
    net.nodes[1].values = Values({1, 2, 3, 4, 5, 3.5, 0});
    net.nodes.push_back({8, -100, 0, 3, Values({0}), "Seed", 17, 27});
    net.links.push_back({8, 1, 3, Values({0, 0, 0, 0, 0}), "Seed link", {}});
    std::string text = net.Text();
    text.insert(text.find('\r'), std::string(292, 'x'));
    return text;
}

using fixture::LinesOf;

// The lines of the record whose record line starts with `head`, and the n lines after it.
std::vector<std::string> RecordAt(const std::vector<std::string>& lines, const std::string& head, int n) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind(head, 0) == 0) return {lines.begin() + static_cast<long>(i), lines.begin() + static_cast<long>(i) + n + 1};
    }
    return {};
}

TEST(ResultNetwork, CopyShowsTheTreeOfTheOriginNextToTheSeed) {
    fixture::Project p;
    p.ReadText(SeedNetworkText());
    Context& ctx = p.ctx;
    ASSERT_FALSE(ctx.Stopped()) << p.LastBox();
    ASSERT_TRUE(ctx.model.network.SeedTagFound);
    ASSERT_FALSE(ctx.model.network.SingleSeedTree);
    fixture::PrepareAdjacency(ctx);
    for (LinkRecord& l : ctx.model.network.NetworkLinks) l.TimeAB = l.TimeBA = {1};
    ctx.params.Mask = p.folder;
    ctx.params.IntermediateMask = p.folder;
    ctx.params.MaxThreads = 1;
    ctx.params.ClassTimeWeight[1] = 1;
    ctx.params.ForceVines = 'Y';
    ctx.params.Resultt = 'Y';
    ctx.params.ZoneSpread = 'N';
    BuildAllPaths(ctx);
    ASSERT_FALSE(ctx.Stopped()) << p.LastBox();

    const std::vector<std::string> source = LinesOf(SeedNetworkText());
    const std::vector<std::string> result = LinesOf(p.FileText("Result.dta"));
    ASSERT_FALSE(result.empty());
    EXPECT_EQ(result[0].size(), 300u);  // whole lines
    EXPECT_EQ(result[0], source[0]);
    const auto seedLine = std::find_if(result.begin(), result.end(),
                                       [](const std::string& l) { return l.rfind("TRAVEL TIME FROM SEED ==>", 0) == 0; });
    ASSERT_NE(seedLine, result.end());
    EXPECT_EQ(seedLine->substr(0, 30), "TRAVEL TIME FROM SEED ==>     ");

    // Zone records: the seventh value is the tree's time (the origin's own its intrazonal time).
    EXPECT_EQ(RecordAt(result, "1 0 0 0 1 2 7 ", 8),
              (std::vector<std::string>{"1 0 0 0 1 2 7 10 20", "Zone one", "1", "2", "3", "4", "5", "2.5",
                                        " 2.50000000000000E+0000"}));
    EXPECT_EQ(RecordAt(result, "1 1000 1000 0 2 6 7 ", 8).back(), " 4.00000000000000E+0000");
    EXPECT_EQ(RecordAt(result, "1 2000 0 0 7 5 7 ", 8).back(), " 3.00000000000000E+0000");

    // Links: every one by which a node was first reached; 6 to 3 (link 5) is not.
    int links = 0;
    bool inLinks = false;
    for (const std::string& line : result) {
        if (line.rfind("0 0 0 0 0 0 0", 0) == 0 && !inLinks) {
            inLinks = true;
            continue;
        }
        if (inLinks && line.rfind("1 ", 0) == 0 && std::count(line.begin(), line.end(), ' ') == 9) ++links;
    }
    EXPECT_EQ(links, 7);
    EXPECT_TRUE(RecordAt(result, "1 100 400 100 0 1 6 3 ", 0).empty());
    EXPECT_FALSE(RecordAt(result, "1 100 0 500 0 1 3 4 ", 0).empty());
    // The polygon section follows unchanged.
    EXPECT_EQ(result.back(), source.back());
}

// A class on free-flow times: 0 on the first pass, from "OutputFreeFlow.dta" after.
TEST(FreeFlowPaths, ClassTakesZeroTimesOnThePassOneAndTheFreeFlowNetworkAfter) {
    for (const bool firstPass : {true, false}) {
        SCOPED_TRACE(firstPass ? "first pass" : "second pass");
        fixture::Project p;
        fixture::Network net = fixture::SmallNetwork("Vux 1.09");
        p.Read(net);
        Context& ctx = p.ctx;
        ASSERT_FALSE(ctx.Stopped()) << p.LastBox();
        fixture::PrepareAdjacency(ctx);
        ctx.params.Mask = p.folder;
        ctx.params.IntermediateMask = p.folder;
        ctx.params.MaxThreads = 1;
        ctx.params.ForceVines = 'Y';
        ctx.params.ClassList[2] = 'B';
        ctx.params.ClassTimeWeight[1] = ctx.params.ClassTimeWeight[2] = 1;
        ctx.params.ClassDynamicPaths[2] = 'F';
        ctx.run.FreeFlowPathClass = true;
        ctx.params.EquilibriumIter = 2;
        ctx.run.RemainingPasses = firstPass ? 2 : 1;
        // The free-flow network: time 2 on every link, both ways (values 3 and 4).
        for (fixture::Link& l : net.links) {
            while (l.values.size() < 4) l.values.push_back("0");
            l.values[2] = l.values[3] = "2";
        }
        net.WriteTo(p.folder + "OutputFreeFlow.dta");
        BuildAllPaths(ctx);
        ASSERT_FALSE(ctx.Stopped()) << p.LastBox();
        // Zones 1 and 2 with intrazonal times 2.5 and 3.5, the external station 3.
        EXPECT_EQ(p.FileText("HTimes0B.tmp"), firstPass ? "1 3 0 0\r\n2 0 4 0\r\n3 0 0 0\r\n"
                                                        : "1 3 8 6\r\n2 8 4 6\r\n3 10 6 0\r\n");
        EXPECT_NE(p.FileText("HTimes0.tmp"), p.FileText("HTimes0B.tmp"));
    }
}

}  // namespace
}  // namespace kez
