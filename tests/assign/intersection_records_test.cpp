// Intersection records from hand-written work files: lane groups from the movement
// file (hourly volumes, tag links left out, a node listed twice), approach values
// from "Saturate.tmp" by direction with capacity and interval changes, timing from
// "Cycle.tmp", upstream chains through pass-through nodes, and the stops.
#include "assign/intersection_records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <utility>

#include "assign/intersection_rows.h"
#include "assign/loading/upstream_chains.h"
#include "model/context.h"
#include "model/tables/held_work_texts.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// The short real form the movement file uses.
std::string R(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%16.7E", x);
    std::string s = buf;
    // "%E" writes a two-digit exponent; the files carry four.
    const auto e = s.find('E');
    return " " + s.substr(s.find_first_not_of(' '), e - s.find_first_not_of(' ') + 2) + "00" + s.substr(e + 2);
}

class IntersectionRecords : public ::testing::Test {
protected:
    void SetUp() override {
        ctx.model.network.NodeCount = 10;
        ctx.model.network.LinkCount = 12;
        ctx.run.pass.IntervalHourFactors.fill(1.0);
        ctx.run.pass.IntervalHourFactors[1] = 2;
        p.Write(p.temp(), "IntTag.tmp", "1 2 9\r\n");
        // Node 5: link 1 from node 4, link 3 (B to A) from node 6, tag link 9; node 7: link 2.
        p.Write(p.temp(), "Move1.tmp",
                "5 1 1 3 4 2" + R(10) + R(20) + R(30) + R(5) + " 0\r\n"
                "5 -3 2 -1 0 4" + R(1) + R(2) + R(3) + R(0) + " 1\r\n"
                "5 9 3 0 0 0" + R(7) + R(7) + R(7) + R(0) + " 0\r\n"
                "7 2 1 0 0 0" + R(4) + R(0) + R(0) + R(0) + " 0\r\n");
        // Link 1 (4 to 5): A to B values, then B to A; link 3 (5 to 6).
        p.Write(p.temp(), "Saturate.tmp",
                "1 4 5  1.8E+0003  3.0E+0001  9.0E+0002 0.5 0.1 0.2 20 21 10 11 1 2  1.0E+0002 -1.0E+0003 40 41 15 16 "
                "E4S3M2\r\n"
                "3 5 6 1700.0 25.0 800.0 0.25 0.0 0.3 0.0 22 0.0 12 1 1-5.0E+0001-1.0E+0003 0.0 42 0.0 17 S3Y2c \r\n");
        p.Write(p.temp(), "Cycle.tmp", "5  9.0E+0001  6.0E+0001 2.0 3.0 4.0 5.0\r\n6 1 2 3 4 5 6\r\n");
        p.Write(p.temp(), "UpNodes.tmp", "");
    }
    const IntersectionRecord* At(int node) const { return ctx.model.Intersections[static_cast<std::size_t>(node)].get(); }

    ScratchProject p;
    Context& ctx = p.ctx;
    IntervalLinkChanges changes;
    bool movements = false;
};

TEST_F(IntersectionRecords, LaneGroupsFromTheMovementAndSaturationFiles) {
    ASSERT_TRUE(BuildIntersectionRecords(ctx, 1, changes, movements) && ReadCycleFile(ctx)) << p.LastError();
    EXPECT_TRUE(movements);
    ASSERT_EQ(ctx.model.Intersections.size(), 11u);
    EXPECT_EQ(ctx.model.Intersections[0]->App.size(), 25u);  // the scratch record
    const IntersectionRecord* r = At(5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->NumberApproaches, 2);  // the tag link's group is left out
    EXPECT_EQ(r->App.size(), 7u);       // room for twice the three groups listed
    EXPECT_EQ(r->CycleLength, 90);
    EXPECT_EQ(r->MinimumCapacity, 60);
    EXPECT_EQ(r->UnitExtension, 2);
    EXPECT_EQ(r->UnitExtensionL, 3);
    EXPECT_EQ(r->YellowTot, 4);
    EXPECT_EQ(r->RedTot, 5);

    // Link 1 enters node 5 at its B end: the A-to-B values; hourly volumes (factor 2);
    // the capacity change of 100 applies in intervals 1-2.
    const LaneGroupRecord& g1 = r->App[1];
    EXPECT_EQ(g1.Approach, 1);
    EXPECT_EQ(g1.ThroughCode, 1);
    EXPECT_EQ(g1.Opposing, (std::array<int, 2>{3, 0}));
    EXPECT_EQ(g1.ImmRight, 4);
    EXPECT_EQ(g1.ALeft, 2);
    EXPECT_EQ(g1.Left, 20);
    EXPECT_EQ(g1.Right, 40);
    EXPECT_EQ(g1.Through, 60);
    EXPECT_EQ(g1.TotalBase, 5);
    EXPECT_EQ(g1.Saturation, 1900);
    EXPECT_EQ(g1.Speed, 30);
    EXPECT_EQ(g1.LLength, 0.5);
    EXPECT_EQ(g1.HVProportion, 0.1);
    EXPECT_EQ(g1.GreenTR, 20);
    EXPECT_EQ(g1.GreenL, 10);
    EXPECT_EQ(g1.GreenTRMax, 40);
    EXPECT_EQ(g1.GreenLMax, 15);
    EXPECT_EQ(g1.Exclusive, 'E');
    EXPECT_EQ(g1.Progression, '4');
    EXPECT_EQ(g1.FunctClass, 'M');
    EXPECT_EQ(g1.CrossSection, '2');
    EXPECT_EQ(g1.UpStreamNode, 4);
    EXPECT_EQ(g1.UpStreamLink, 1);
    EXPECT_EQ(g1.abdirect, 0);

    // Link 3 enters node 5 at its A end: the B-to-A values (its capacity changes follow
    // the integer 1 without a blank: -50 A to B, -1000 B to A, which would leave no
    // capacity and is not made).
    const LaneGroupRecord& g2 = r->App[2];
    EXPECT_EQ(g2.Approach, 3);
    EXPECT_EQ(g2.AToB, 1);
    EXPECT_EQ(g2.Opposing, (std::array<int, 2>{1, 0}));
    EXPECT_EQ(g2.Saturation, 800);
    EXPECT_EQ(g2.HVProportion, 0.3);
    EXPECT_EQ(g2.GreenTR, 22);
    EXPECT_EQ(g2.GreenL, 12);
    EXPECT_EQ(g2.GreenTRMax, 42);
    EXPECT_EQ(g2.GreenLMax, 17);
    EXPECT_EQ(g2.Exclusive, 'Y');
    EXPECT_EQ(g2.Progression, '2');
    EXPECT_EQ(g2.CrossSection, ' ');
    EXPECT_EQ(g2.UpStreamNode, 6);
    EXPECT_EQ(g2.abdirect, 1);

    EXPECT_EQ(At(7)->NumberApproaches, 1);
    EXPECT_EQ(At(7)->CycleLength, 0);  // no Cycle.tmp line
    EXPECT_EQ(At(6), nullptr);
    DisposeIntersections(ctx);
    EXPECT_TRUE(ctx.model.Intersections.empty());
}

TEST_F(IntersectionRecords, IntervalCapacitiesAndGreenChanges) {
    ctx.run.DynamicRun = true;
    changes.AddedCapacity = {std::vector<double>(13, 0.0), std::vector<double>(13, 0.0)};
    changes.AddedCapacity[0][1] = 50;     // link 1 A to B
    changes.AddedCapacity[1][3] = -900;   // would leave none: not added
    changes.GreenChange = {std::vector<double>(13, -1.0), std::vector<double>(13, -1.0), std::vector<double>(13, -1.0),
                           std::vector<double>(13, -1.0)};
    changes.GreenChange[0][1] = 25;  // through-right green A to B of link 1
    changes.GreenChange[3][3] = 0;   // left green B to A of link 3: 0 is a change, -1 none
    p.Write(p.temp(), "Move11.tmp", p.Read(p.temp(), "Move1.tmp"));
    ASSERT_TRUE(BuildIntersectionRecords(ctx, 1, changes, movements)) << p.LastError();
    const IntersectionRecord* r = At(5);
    EXPECT_EQ(r->App[1].Saturation, 1950);
    EXPECT_EQ(r->App[1].GreenTR, 25);
    EXPECT_EQ(r->App[1].GreenL, 10);
    EXPECT_EQ(r->App[2].Saturation, 800);
    EXPECT_EQ(r->App[2].GreenTR, 22);
    EXPECT_EQ(r->App[2].GreenL, 0);
    // Interval 3 lies outside link 1's capacity change.
    p.Write(p.temp(), "Move13.tmp", p.Read(p.temp(), "Move1.tmp"));
    ASSERT_TRUE(BuildIntersectionRecords(ctx, 3, changes, movements));
    EXPECT_EQ(At(5)->App[1].Saturation, 1850);
}

TEST_F(IntersectionRecords, ANodeListedTwiceKeepsItsLaterLines) {
    p.Write(p.temp(), "Move1.tmp",
            "5 1 1 0 0 0" + R(1) + R(0) + R(0) + R(0) + " 0\r\n" + "7 2 1 0 0 0" + R(4) + R(0) + R(0) + R(0) + " 0\r\n" +
                "5 3 2 0 0 0" + R(8) + R(0) + R(0) + R(0) + " 1\r\n");
    ASSERT_TRUE(BuildIntersectionRecords(ctx, 1, changes, movements));
    ASSERT_EQ(At(5)->NumberApproaches, 1);
    EXPECT_EQ(At(5)->App[1].Approach, 3);
    EXPECT_EQ(At(5)->App[1].Left, 16);
}

// A link listed again, the second time from node 5 to itself: the later row gives
// the values, within it the A-to-B ones after the B-to-A ones.
TEST_F(IntersectionRecords, ALinkListedAgainTakesItsLastRowsValues) {
    p.Write(p.temp(), "Saturate.tmp",
            p.Read(p.temp(), "Saturate.tmp") + "1 5 5 1500.0 30.0 700.0 0.5 0.1 0.2 20 21 10 11 1 2 0 0 40 41 15 16 E4S3M2\r\n");
    ASSERT_TRUE(BuildIntersectionRecords(ctx, 1, changes, movements)) << p.LastError();
    const LaneGroupRecord& g1 = At(5)->App[1];
    EXPECT_EQ(g1.Approach, 1);
    EXPECT_EQ(g1.Saturation, 1500);
    EXPECT_EQ(g1.UpStreamNode, 5);
    EXPECT_EQ(g1.abdirect, 0);
    // Link 3's row, before it, still gives the group of link 3.
    EXPECT_EQ(At(5)->App[2].Saturation, 800);
}

// The rows kept with a text are used again only for the same bytes, whichever
// worker compares the stretch where the new text differs.
TEST_F(IntersectionRecords, KeptRowsHoldOnlyForTheSameBytesOnAnyNumberOfWorkers) {
    KeptRows<CycleLine> kept;
    for (int n = 1; n <= 30001; ++n) kept.text += std::to_string(n) + " 60 1 2 3 4 5\r\n";
    kept.nodes = 30001;
    kept.links = 0;
    kept.held = true;
    ctx.run.ProcessorCount = 8;
    const std::size_t size = kept.text.size();
    for (const int maxThreads : {1, 3, 8}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
        ctx.params.MaxThreads = maxThreads;
        EXPECT_TRUE(kept.Holds(ctx, std::string(kept.text), 30001, 0));
        EXPECT_FALSE(kept.Holds(ctx, kept.text, 30002, 0));
        EXPECT_FALSE(kept.Holds(ctx, kept.text.substr(0, size - 1), 30001, 0));
        for (const std::size_t at : {std::size_t{0}, size / 3, size / 2 + 7, size - 3}) {
            std::string changed = kept.text;
            changed[at] = changed[at] == '9' ? '8' : '9';
            EXPECT_FALSE(kept.Holds(ctx, changed, 30001, 0)) << "byte " << at;
        }
    }
}

TEST_F(IntersectionRecords, StopsNameTheNodeLinkOrFile) {
    std::string thirteen;
    for (int k = 1; k <= 13; ++k) thirteen += "4 " + std::to_string(k % 12 + 1) + " 1 0 0 0" + R(0) + R(0) + R(0) + R(0) + " 0\r\n";
    const std::string saturate = "1 4 5 1 30 1 0.5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 ";
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        std::function<std::string(const ScratchProject&)> box;
    };
    const Case cases[] = {
        {"thirteen lane groups", "Move1.tmp", thirteen,
         [](const ScratchProject&) { return std::string("Too many lane groups!\n\rNode is 4"); }},
        {"a blank geometry code", "Saturate.tmp", saturate + "E4 3M \r\n",
         [](const ScratchProject&) { return std::string("Invalid geometry/sign code for a link (E )!\n\rLink is 1"); }},
        {"a geometry code not in the list", "Saturate.tmp", saturate + "A4S3M \r\n",
         [](const ScratchProject&) { return std::string("Invalid geometry/sign code for a link (AS)!\n\rLink is 1"); }},
        {"a progression code above 6", "Saturate.tmp", saturate + "E4S7M \r\n",
         [](const ScratchProject&) { return std::string("Invalid progression code for a link (47)!\n\rLink is 1"); }},
        {"a word for a number", "Saturate.tmp", "1 4 5 x\r\n",
         [](const ScratchProject& s) { return "Problem reading work file.\n\r" + s.temp() + "Saturate.tmp 1"; }},
        {"a link outside the network", "Saturate.tmp", "13 4 5 1 30 1 0.5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 E4S3M \r\n",
         [](const ScratchProject& s) { return "Problem reading work file.\n\r" + s.temp() + "Saturate.tmp 1"; }},
        {"a node outside the network", "Move1.tmp", "11 1 1 0 0 0" + R(0) + R(0) + R(0) + R(0) + " 0\r\n",
         [](const ScratchProject& s) { return "Problem reading work file.\n\r" + s.temp() + "Move1.tmp 1"; }},
        {"a tag link outside the network", "IntTag.tmp", "1 2 13\r\n",
         [](const ScratchProject& s) { return "Problem reading work file.\n\r" + s.temp() + "IntTag.tmp 1"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ctx.run.RunStopped = false;
        p.host.messageBoxes.clear();
        p.Write(p.temp(), c.file, c.text);
        EXPECT_FALSE(BuildIntersectionRecords(ctx, 1, changes, movements));
        EXPECT_TRUE(ctx.Stopped());
        EXPECT_EQ(p.LastError(), c.box(p));
    }
    for (const char* file : {"IntTag.tmp", "Move1.tmp", "Saturate.tmp", "UpNodes.tmp"}) {
        SCOPED_TRACE(file);
        SetUp();
        ctx.run.RunStopped = false;
        std::filesystem::remove(p.temp() + file);
        EXPECT_FALSE(BuildIntersectionRecords(ctx, 1, changes, movements));
        EXPECT_EQ(p.LastError(), "Cannot find \n\r" + p.temp() + file);
    }
}

// A network of many nodes, its work files taken in stretches by the workers: the
// records, and the line or node a stop names, are the same whatever their number.
TEST_F(IntersectionRecords, ManyLinesGiveTheSameRecordsAndStopsOnAnyNumberOfWorkers) {
    constexpr int kNodes = 17001;
    ctx.model.network.NodeCount = kNodes;
    ctx.model.network.LinkCount = kNodes + 2;
    std::string moves, saturate, cycle;
    std::vector<std::string> saturateLines;
    for (int n = 1; n <= kNodes; ++n) {
        moves += std::to_string(n) + " " + std::to_string(n) + " 1 0 0 0" + R(n % 97) + R(1) + R(n % 13) + R(0) + " 0\r\n";
        if (n % 3 == 0) moves += std::to_string(n) + " -" + std::to_string(n + 1) + " 2 0 0 0" + R(2) + R(0) + R(0) + R(0) + " 1\r\n";
        const std::string l = std::to_string(n);
        saturateLines.push_back(l + " " + std::to_string(n % kNodes + 1) + " " + l + " " + std::to_string(1000 + n) +
                                " 30 " + std::to_string(500 + n % 7) + " " + std::to_string(n) +
                                ".5 0.1 0.2 20 21 10 11 1 2 0 0 40 41 15 16 E4S3M2");
        // A blank line now and then: the lines a stop names count them.
        if (n % 5000 == 0) cycle += "\r\n";
        cycle += l + " " + std::to_string(60 + n % 90) + " 1 2 3 4 5\r\n";
    }
    // Runs of 30 pass-through nodes: the lane group of node n comes from node n + 1,
    // and its walk goes on through the run, across the workers' ranges.
    std::string upNodes;
    for (int n = 2; n < kNodes; ++n) {
        if (n % 100 == 0 || n % 100 > 30) continue;
        upNodes += std::to_string(n) + " " + std::to_string(n - 1) + " " + std::to_string(n + 1) + " 0.25 1.5 1 1 " +
                   std::to_string(n) + " " + std::to_string(n + 1) + "\r\n";
    }
    // Node 2 listed again at the end: its record is the later lines'.
    moves += "2 2 1 0 0 0" + R(55) + R(0) + R(0) + R(0) + " 0\r\n";
    auto join = [](const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        return text;
    };
    saturate = join(saturateLines);
    // Every lane group and timing value, in node order.
    auto records = [&] {
        std::ostringstream out;
        out.precision(17);
        for (std::size_t node = 1; node < ctx.model.Intersections.size(); ++node) {
            const IntersectionRecord* r = ctx.model.Intersections[node].get();
            if (r == nullptr) continue;
            out << node << ' ' << r->CycleLength << ' ' << r->RedTot << ' ' << r->NumberApproaches << '\n';
            for (int g = 1; g <= r->NumberApproaches; ++g) {
                const LaneGroupRecord& a = r->App[static_cast<std::size_t>(g)];
                out << a.Approach << ' ' << a.AToB << ' ' << a.Left << ' ' << a.Through << ' ' << a.Right << ' '
                    << a.Saturation << ' ' << a.GreenTR << ' ' << a.LLength << ' ' << a.Exclusive << a.Progression
                    << ' ' << a.UpStreamNode << ' ' << a.UpStreamLink << ' ' << int{a.abdirect} << '\n';
            }
        }
        return out.str();
    };
    std::vector<std::string> badParse = saturateLines, badLink = saturateLines;
    badParse[16999] = "17000 x";
    badLink[8999] = "17004 1 2 1 30 1 0.5 0 0 0 0 0 0 0 0 0 0 0 0 0 0 E4S3M ";
    badLink[11999] = "12000 x";
    const std::string badCycle = cycle + "17002 1 1 1 1 1 1\r\n";
    const std::string badUpNodes = upNodes + "9 8 x\r\n";
    // A last line for link 17003, which enters node 2 where no lane group takes it.
    std::vector<std::string> lastLink = saturateLines;
    lastLink.push_back("17003 1 2 1000 30 500 1.5 0.1 0.2 20 21 10 11 1 2 0 0 40 41 15 16 E4S3M2");
    // The last node listed again with 13 lane groups; a word on line 10001 before a node outside the network.
    std::string crowded = moves;
    for (int g = 0; g < 13; ++g) crowded += "17001 17001 1 0 0 0" + R(1) + R(1) + R(1) + R(0) + " 0\r\n";
    std::string badMoves = moves;
    std::size_t at = 0;
    for (int line = 0; line < 10000; ++line) at = badMoves.find('\n', at) + 1;
    badMoves.insert(at, "5 x\r\n");
    badMoves += "17002 1 1 0 0 0" + R(0) + R(0) + R(0) + R(0) + " 0\r\n";
    // Tag lines of link 0, which no lane group approaches by; a link outside the
    // network on line 9000 before a word on line 11000.
    std::vector<std::string> tagLines;
    for (int n = 1; n <= 12000; ++n) tagLines.push_back(std::to_string(n) + " " + std::to_string(n + 1) + " 0");
    const std::string tags = join(tagLines);
    std::vector<std::string> badTagLines = tagLines;
    badTagLines[8999] = "9000 9001 17004";
    badTagLines[10999] = "11000 x";
    struct Case {
        const char* name;
        const char* file;
        std::string text;
        std::string box;  // "" for none
        int nodes = kNodes, links = kNodes + 2;
    };
    const std::string problem = "Problem reading work file.\n\r" + p.temp();
    const Case cases[] = {
        {"all lines good", "", "", ""},
        {"a word for a number in the second block", "Saturate.tmp", join(badParse), problem + "Saturate.tmp 17000"},
        // A worker finds the word of line 12000 before the link of line 9000 is used.
        {"a link outside the network before a word", "Saturate.tmp", join(badLink), problem + "Saturate.tmp 9000"},
        // The rows of a text read for a larger network are not those of a smaller one.
        {"a link the network holds on the last line", "Saturate.tmp", join(lastLink), ""},
        {"the same lines without the last link", "Saturate.tmp", join(lastLink), problem + "Saturate.tmp 17002", kNodes,
         kNodes + 1},
        {"a node the network holds on the last line", "Cycle.tmp", badCycle, "", kNodes + 1},
        {"a node outside the network after blank lines", "Cycle.tmp", badCycle, problem + "Cycle.tmp 17005"},
        {"too many lane groups at the last node", "Move1.tmp", crowded, "Too many lane groups!\n\rNode is 17001"},
        {"a word for a number before a node outside the network", "Move1.tmp", badMoves, problem + "Move1.tmp 10001"},
        {"a tag link outside the network before a word", "IntTag.tmp", join(badTagLines), problem + "IntTag.tmp 9000"},
        {"a word in the last pass-through line", "UpNodes.tmp", badUpNodes, problem + "UpNodes.tmp 5100"},
    };
    for (const Case& c : cases) {
        std::string first;
        // The files on disk, or their texts kept in memory as their writers keep them
        // (the files then gone, so that only the kept texts can give the records).
        const std::pair<bool, int> runs[] = {{false, 1}, {false, 3}, {false, 8}, {true, 1}, {true, 3}, {true, 8}};
        for (const auto& [kept, maxThreads] : runs) {
            SCOPED_TRACE(std::string(c.name) + ", MaxThreads " + std::to_string(maxThreads) + (kept ? ", kept" : ""));
            ctx.params.MaxThreads = maxThreads;
            ctx.run.ProcessorCount = 8;
            ctx.run.RunStopped = false;
            ctx.model.network.NodeCount = c.nodes;
            ctx.model.network.LinkCount = c.links;
            p.host.messageBoxes.clear();
            p.Write(p.temp(), "Move1.tmp", moves);
            p.Write(p.temp(), "Saturate.tmp", saturate);
            p.Write(p.temp(), "Cycle.tmp", cycle);
            p.Write(p.temp(), "IntTag.tmp", tags);
            p.Write(p.temp(), "UpNodes.tmp", upNodes);
            if (*c.file != 0) p.Write(p.temp(), c.file, c.text);
            DropWorkTexts(ctx);
            if (kept) {
                for (const char* file : {"Move1.tmp", "Saturate.tmp", "Cycle.tmp"}) {
                    const std::string path = p.temp() + file;
                    HoldWorkText(ctx, path, fixture::ReadFile(path));
                    std::filesystem::remove(path);
                }
            }
            const bool built = BuildIntersectionRecords(ctx, 1, changes, movements) && ReadCycleFile(ctx);
            EXPECT_EQ(built, c.box.empty());
            EXPECT_EQ(p.host.messageBoxes.empty() ? std::string() : p.LastError(), c.box);
            if (!built) continue;
            // The last node, in the second block of every file, has its values.
            const IntersectionRecord* last = At(kNodes);
            ASSERT_NE(last, nullptr);
            EXPECT_EQ(last->App[1].Saturation, 1000 + kNodes);
            EXPECT_EQ(last->CycleLength, 60 + kNodes % 90);
            EXPECT_EQ(At(2)->App[1].Left, 2 * 55);
            // Node 4's lane group walks through the pass-through nodes 5 to 30.
            const LaneGroupRecord& walked = At(4)->App[1];
            EXPECT_EQ(walked.UpStreamNode, 31);
            EXPECT_EQ(walked.UpStreamLink, 31);
            EXPECT_DOUBLE_EQ(walked.LLength, 4.5 + 26 * 1.5);
            // The scratch record as a reading line by line leaves it: the last line's
            // node and count, lane group 2 the second line of the last node that had one.
            const IntersectionRecord& scratch = *ctx.model.Intersections[0];
            EXPECT_EQ(scratch.NumberApproaches, 1);
            EXPECT_EQ(scratch.App[1].Left, 2 * 55);
            EXPECT_EQ(scratch.App[2].Approach, kNodes + 1);
            EXPECT_EQ(scratch.App[3].Approach, 0);
            const std::string text = records();
            if (first.empty()) {
                first = text;
            } else {
                EXPECT_EQ(text, first);
            }
        }
    }
}

// A text kept before a hook library's turn is not used after it: the file is read
// as the hook left it.
TEST_F(IntersectionRecords, AKeptTextGivesWayToTheFileAfterALibraryTurn) {
    const std::string path = p.temp() + "Cycle.tmp";
    HoldWorkText(ctx, path, "5 11 1 1 1 1 1\r\n");
    ASSERT_TRUE(BuildIntersectionRecords(ctx, 1, changes, movements));
    ASSERT_TRUE(ReadCycleFile(ctx));
    EXPECT_EQ(At(5)->CycleLength, 11);
    HoldWorkText(ctx, path, "5 11 1 1 1 1 1\r\n");
    ++ctx.run.LibraryHookTurns;
    ASSERT_TRUE(ReadCycleFile(ctx));
    EXPECT_EQ(At(5)->CycleLength, 90);
    EXPECT_EQ(HeldText(ctx, path), nullptr);
}

// The kept text of "Saturate.tmp" is held once: the rows take it out of the held
// texts when they are read, and stay the file's own while it is the one written (the
// file gone, they still give the records); a new text, a rewritten file or a hook
// library's turn has the rows read anew.
TEST_F(IntersectionRecords, TheSaturationRowsTakeTheKeptTextOutOfTheHeldTexts) {
    const std::string path = p.temp() + "Saturate.tmp";
    const std::string written = p.Read(p.temp(), "Saturate.tmp");
    auto saturation = [&] {
        EXPECT_TRUE(BuildIntersectionRecords(ctx, 1, changes, movements)) << p.LastError();
        return At(5) != nullptr ? At(5)->App[1].Saturation : -1.0;
    };
    HoldWorkText(ctx, path, written);
    EXPECT_EQ(saturation(), 1900);
    EXPECT_EQ(HeldText(ctx, path), nullptr);
    EXPECT_TRUE(WorkTextLent(ctx, path));
    EXPECT_EQ(ctx.run.handOvers.intersectionRows->saturations.text, written);
    std::filesystem::remove(path);
    EXPECT_EQ(saturation(), 1900);
    // A new text for the file: its rows.
    std::string lower = written;
    lower.replace(lower.find("1.8E+0003"), 9, "1.6E+0003");
    HoldWorkText(ctx, path, lower);
    EXPECT_EQ(saturation(), 1700);
    EXPECT_EQ(HeldText(ctx, path), nullptr);
    EXPECT_EQ(saturation(), 1700);
    // After a hook's turn the file is read as it stands.
    p.Write(p.temp(), "Saturate.tmp", written);
    ++ctx.run.LibraryHookTurns;
    EXPECT_EQ(saturation(), 1900);
    EXPECT_FALSE(WorkTextLent(ctx, path));
}

// A new kept text of "Saturate.tmp" with the bytes the rows were read from goes
// into the rows before the movements are read (their records are the build's
// largest part), so that the two are never held side by side; a text with other
// bytes has the rows go at once, and is read after the movements.
TEST_F(IntersectionRecords, TheSameSaturationTextIsTakenBeforeTheMovements) {
    const std::string path = p.temp() + "Saturate.tmp";
    const std::string written = p.Read(p.temp(), "Saturate.tmp");
    const std::string moves = p.Read(p.temp(), "Move1.tmp");
    HoldWorkText(ctx, path, written);
    ASSERT_TRUE(BuildIntersectionRecords(ctx, 1, changes, movements)) << p.LastError();
    // The network writes the file anew; the movement file is damaged, so that the
    // build stops at the movements.
    p.Write(p.temp(), "Move1.tmp", "x\r\n");
    HoldWorkText(ctx, path, written);
    EXPECT_FALSE(BuildIntersectionRecords(ctx, 1, changes, movements));
    EXPECT_EQ(HeldText(ctx, path), nullptr);
    EXPECT_TRUE(WorkTextLent(ctx, path));
    EXPECT_EQ(ctx.run.handOvers.intersectionRows->saturations.text, written);
    std::string other = written;
    other.replace(other.find("1.8E+0003"), 9, "1.6E+0003");
    HoldWorkText(ctx, path, other);
    ctx.run.RunStopped = false;
    EXPECT_FALSE(BuildIntersectionRecords(ctx, 1, changes, movements));
    ASSERT_NE(HeldText(ctx, path), nullptr);
    EXPECT_FALSE(ctx.run.handOvers.intersectionRows->saturations.held);
    EXPECT_EQ(ctx.run.handOvers.intersectionRows->saturations.text, "");
    EXPECT_TRUE(ctx.run.handOvers.intersectionRows->entering.empty());
    // Read after the movements, the new text gives its rows.
    p.Write(p.temp(), "Move1.tmp", moves);
    ctx.run.RunStopped = false;
    ASSERT_TRUE(BuildIntersectionRecords(ctx, 1, changes, movements)) << p.LastError();
    EXPECT_EQ(At(5)->App[1].Saturation, 1700);
}

// Node 5's lane group approaching from node 4 walks back through pass-through nodes.
TEST_F(IntersectionRecords, UpstreamChainsThroughPassThroughNodes) {
    struct Case {
        const char* name;
        std::string upNodes;
        int node, link;
        double length;
    };
    const Case cases[] = {
        // 4 lies between 5 and 3, 3 between 4 and 2: two sections of 0.7 and 0.3.
        {"two sections", "4 5 3 0.5 0.7 1 1 1 2\r\n3 4 2 0.7 0.3 1 1 2 11\r\n", 2, 11, 0.5 + 0.7 + 0.3},
        // The section from 2 into 3 is one-way away from 3: the walk ends at 3.
        {"one-way end", "4 5 3 0.5 0.7 1 1 1 2\r\n3 4 2 0.7 0.3 1 0 2 11\r\n", 3, 2, 0.5 + 0.7},
        // Traffic cannot enter 4 from 3: the upstream node stays.
        {"no entry", "4 5 3 0.5 0.7 1 0 1 2\r\n", 4, 1, 0.5},
        // 4, 3 and 5 listed as a ring: the walk stops when 4 comes round again.
        {"ring", "4 5 3 1 1 1 1 1 2\r\n3 4 5 1 1 1 1 2 3\r\n5 3 4 1 1 1 1 3 1\r\n", 4, 1, 0.5 + 1 + 1 + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.Write(p.temp(), "UpNodes.tmp", c.upNodes);
        ctx.run.RunStopped = false;
        ASSERT_TRUE(BuildIntersectionRecords(ctx, 1, changes, movements)) << p.LastError();
        const LaneGroupRecord& g = At(5)->App[1];
        EXPECT_EQ(g.UpStreamNode, c.node);
        EXPECT_EQ(g.UpStreamLink, c.link);
        EXPECT_DOUBLE_EQ(g.LLength, c.length);
    }
}

}  // namespace
}  // namespace kez
