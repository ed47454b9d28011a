// The labelled intersection reports: delays, cycle lengths and turning movements.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/context.h"
#include "model/network/network_lines.h"
#include "model/tables/held_work_texts.h"
#include "params/parameter_keys.h"
#include "reports/reports_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::LinkLabelLine;
using fixture::ScratchProject;

// The label of a link padded to 30 characters with blanks ("Main St" is 7 characters, plus 23), as
// the labelled reports lay out a name.
const std::string kMain = "Main St" + std::string(23, ' ');
const std::string kOak = "Oak Ave" + std::string(23, ' ');

// Each test builds its own project, so the reports folder starts with these five files and nothing
// a former test wrote. Tests that change parameters do so after construction, and so after the
// defaults are set.
struct Intersections {
    ScratchProject p;
    Context& ctx = p.ctx;
    Intersections() {
        SetParameterDefaults(ctx.params);
        // Links 1 and 417 have labels; link 2 has none, so its report lines show 30 blanks where
        // the name would be.
        p.Write(p.reports(), "LinkLabl.txt", ScratchProject::Lines({LinkLabelLine("Main St", 1), LinkLabelLine("Oak Ave", 417)}));
        // Only node 10 has a label ("Center"); node 12 stays unlabelled and is reported as
        // "Unnamed Node".
        p.Write(p.reports(), "IntLabl.txt", ScratchProject::Lines({LinkLabelLine("Center", 10)}));
        // Node 10: the left group of link 417 and the through groups of links 1 and 2; node 11 one group.
        p.Write(p.reports(), "Signal.txt",
                ScratchProject::Lines({"    10 32000417       12.5     20.000    0.25000    1800.0    0.75000 0     90.000",
                                       "    10        1        8.0     40.000    0.40000    1900.0    0.60000 1     90.000",
                                       "    10        2        8.0     40.000    0.40000    1900.0    0.60000 1     90.000",
                                       "    11        1        1.0     30.000    0.10000    1800.0    0.20000 0     60.000"}));
        // One two-way-stop line for node 12 on link 2, which has no label; its five numbers are
        // the delay and the four capacity columns.
        p.Write(p.reports(), "SomeWay.txt", ScratchProject::Lines({"    12      2       15.5     100.0     200.0     300.0     400.0 1"}));
        // Node 13 on link 1: delay 9.25 and service 4.5; the report prints the delay at one
        // decimal, as 9.2.
        p.Write(p.reports(), "AllWay.txt", ScratchProject::Lines({"    13      1      9.25    4.50000 0"}));
    }
};

// The three delay files are rewritten in place with headings and link labels. The test runs once
// for each value of LeftHand, on a fresh project each time.
TEST(DelayReports, SignalSomeWayAndAllWayLines) {
    for (char leftHand : {'N', 'Y'}) {
        Intersections t;
        // Under left-hand rules the group of the first Signal line reads RGHT instead of LEFT. Its
        // link field 32000417 comes out as link 417 either way.
        t.ctx.params.LeftHand = leftHand;
        LabelDelayReports(t.ctx, 0);
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
        const std::string group = leftHand == 'Y' ? "RGHT" : "LEFT";
        // Of the nine input fields, the report keeps node, group, link, delay, green, flow ratio,
        // S and VC ratio, and adds the label; the flag and the cycle column at the end are not
        // shown.
        EXPECT_EQ(t.p.Read(t.p.reports(), "Signal.txt"),
                  ScratchProject::Lines(
                      {"SIGNALIZED INTERSECTION DELAY", "",
                       " Node  Group                  Link                 Delay      Green   Flow Ratio      S      VC Ratio", "",
                       "    10 " + group + "    417 " + kOak + "      12.5     20.000    0.25000     1800.0    0.75000",
                       "    10           1 " + kMain + "       8.0     40.000    0.40000     1900.0    0.60000",
                       "    10           2 " + std::string(30, ' ') + "       8.0     40.000    0.40000     1900.0    0.60000",
                       "    11           1 " + kMain + "       1.0     30.000    0.10000     1800.0    0.20000"}));
        EXPECT_EQ(t.p.Read(t.p.reports(), "SomeWay.txt"),
                  ScratchProject::Lines({"SOMEWAY STOP INTERSECTION DELAY", "",
                                         "Node                    Link                 Delay     C Mj L     C Mn R     C Mn T     C Mn L",
                                         "", "    12      2 " + std::string(30, ' ') +
                                                 "      15.5      100.0      200.0      300.0      400.0"}));
        EXPECT_EQ(t.p.Read(t.p.reports(), "AllWay.txt"),
                  ScratchProject::Lines({"ALLWAY STOP INTERSECTION DELAY", "",
                                         "Node                    Link                 Delay    Service", "",
                                         "    13      1 " + kMain + "       9.2    4.50000"}));
        // The rewrite leaves no work file behind in the reports folder.
        EXPECT_FALSE(t.p.Exists(t.p.reports(), "WorkFile.txt"));
    }
}

// Node 10 has lane groups on links 417, 1 and 2 and gives one line, naming the links of its first
// two groups, Oak Ave and Main St, with cycle 90. Node 11 has a single group and gives no line.
TEST(CycleLengths, OneLineFromTheSecondLaneGroupOfANode) {
    Intersections t;
    WriteCycleLengthReport(t.ctx, 0);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_EQ(t.p.Read(t.p.reports(), "CycleLn.txt"),
              ScratchProject::Lines({"SIGNALIZED INTERSECTION CYCLE LENGTHS", "",
                                     "  Node            First Link                     Second Link            Cycle", "",
                                     "     10 " + std::string(23, ' ') + "Oak Ave " + std::string(23, ' ') +
                                         "Main St     90.000"}));
}

// In a dynamic run with interval 2, the report reads move12.tmp and writes the numbered
// Movement2.txt.
TEST(MovementReport, LabelledAndUnnamedApproaches) {
    for (char leftHand : {'N', 'Y'}) {
        Intersections t;
        t.ctx.params.LeftHand = leftHand;
        t.ctx.run.DynamicRun = true;
        // Each line holds node, link, four zeros and three volumes. In the first line, 15 shows as
        // Lefts/Us, 25.5 as Rights and 300 as Throughs/Others, so the middle number of the three
        // is reported last.
        t.p.Write(t.p.temp(), "move12.tmp", ScratchProject::Lines({"10 1 0 0 0 0 15 25.5 300 0", "12 9 0 0 0 0 1 2 3 0"}));
        WriteMovementReport(t.ctx, 2);  // reads "move1" + 2 + ".tmp"
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
        // Left-hand rules swap only the Lefts and Rights wording; each volume keeps its place on
        // the line.
        const std::string volumes = leftHand == 'Y'
                                        ? "Rights/Us:         15.0  Throughs/Others:        300.0  Lefts:         25.5"
                                        : "Lefts/Us:         15.0  Throughs/Others:        300.0  Rights:         25.5";
        const std::vector<std::string> lines = {"CONTROLLED INTERSECTION TURN MOVEMENTS", "", "Node: Center  Link: Main St",
                                                volumes, "Unnamed Node: 12  Unnamed Link: 9"};
        const std::string text = t.p.Read(t.p.reports(), "Movement2.txt");
        // Only the start of the report, as long as the expected lines, is compared.
        EXPECT_EQ(text.substr(0, ScratchProject::Lines(lines).size()), ScratchProject::Lines(lines));
    }
}

// Outside a dynamic run, interval 1 reads move1.tmp and writes the unnumbered Movement.txt.
TEST(MovementReport, ASinglePeriodRunNumbersNoFile) {
    Intersections t;
    t.p.Write(t.p.temp(), "move1.tmp", ScratchProject::Lines({"12 9 0 0 0 0 1 2 3 0"}));
    WriteMovementReport(t.ctx, 1);  // the driver's interval 1
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_NE(t.p.Read(t.p.reports(), "Movement.txt").find("Unnamed Node: 12  Unnamed Link: 9"), std::string::npos);
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "Movement1.txt"));
}

// The averaging keeps the movements it wrote in memory: the report takes them from
// there, unless a hook library had its turn since, which may have rewritten the file.
TEST(MovementReport, TakesTheKeptMovementsUnlessAHookHadItsTurn) {
    // One case holds the trace name, whether a hook turn is counted before the report, and the
    // node text that must appear.
    struct Case {
        const char* name;
        bool turn;
        const char* shown;
    };
    for (const Case& c : {Case{"kept text", false, "Unnamed Node: 12"}, Case{"a hook's turn after", true, "Unnamed Node: 14"}}) {
        SCOPED_TRACE(c.name);
        Intersections t;
        // As the averaging names it; the report asks for "move1.tmp".
        const std::string path = t.ctx.files.Resolve(t.p.temp() + "Move1.tmp");
        HoldWorkText(t.ctx, path, ScratchProject::Lines({"12 9 0 0 0 0 1 2 3 0"}));
        t.p.Write(t.p.temp(), "Move1.tmp", ScratchProject::Lines({"14 9 0 0 0 0 1 2 3 0"}));
        // Counting a hook turn makes the report read the file on disk instead of the kept text.
        if (c.turn) ++t.ctx.run.LibraryHookTurns;
        WriteMovementReport(t.ctx, 1);
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
        const std::string text = t.p.Read(t.p.reports(), "Movement.txt");
        EXPECT_NE(text.find(c.shown), std::string::npos) << text;
        // Four line ends: the title, the blank line, and the node line and volume line of the
        // single movement.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 4);
    }
}

// With AllWay.txt gone the run stops, the error names that file, and no work file remains.
TEST(DelayReports, AMissingDelayFileIsAFileErrorAndLeavesTheOthers) {
    Intersections t;
    t.ctx.outputs.Remove(t.p.reports() + "AllWay.txt");
    LabelDelayReports(t.ctx, 0);
    EXPECT_TRUE(t.ctx.Stopped());
    EXPECT_NE(t.p.LastError().find("AllWay.txt"), std::string::npos);
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "WorkFile.txt"));
}

// The workers format the lines of stretches of the text (three or more stretches,
// of a count of lines no thread count divides): the report, and the first line that cannot be
// read, are the same for any number of threads.
TEST(MovementReport, ItsLinesAndItsFirstBadLineDoNotDependOnTheThreads) {
    // 1003 is odd and no multiple of 8, so the stretches of 2 and 8 threads cannot all be of equal
    // length.
    constexpr std::size_t kLines = 1003;
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < kLines; ++i) {
        // Node 10, 11 or 12 and link i % 500, then four zeros and three volumes. For example i = 4
        // gives "11 4 0 0 0 0 4.25 4 12.5 0".
        lines.push_back(std::to_string(10 + i % 3) + " " + std::to_string(i % 500) + " 0 0 0 0 " + std::to_string(i) +
                        ".25 " + std::to_string(i % 7) + " " + std::to_string(3 * i) + ".5 0");
    }
    // A blank line gives no report lines; the expected count below, 2 + 2 × 1002, relies on that.
    lines[20] = "  ";
    ASSERT_GT(ScratchProject::Lines(lines).size(), 3 * kLeastLineBytes);
    std::vector<std::string> broken = lines;
    broken[400] = "10 1 0 0 0 0 15";              // too few numbers: "Unexpected end of"
    broken[900] = "10 1 0 0 0 0 15 x 300 0";      // not a number: "Problem reading"
    // The report of an earlier pass, longer than this one: it is written over.
    const std::string earlier(200000, '#');
    struct Case {
        const char* name;
        const std::vector<std::string>& lines;
        std::string message;  // the start of the box; "" when the report is written
        std::string before;   // the report there before; "" none
    };
    const Case cases[] = {{"whole file", lines, "", ""},
                          {"two bad lines", broken, "Unexpected end of", ""},
                          {"whole file over a longer report", lines, "", earlier},
                          {"two bad lines over a report", broken, "Unexpected end of", earlier}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string first, firstMessage;
        for (const int maxThreads : {1, 2, 8}) {
            SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
            Intersections t;
            t.ctx.params.MaxThreads = maxThreads;
            // With 8 processors reported, MaxThreads alone sets how many workers run.
            t.ctx.run.ProcessorCount = 8;
            t.p.Write(t.p.temp(), "move1.tmp", ScratchProject::Lines(c.lines));
            if (!c.before.empty()) t.p.Write(t.p.reports(), "Movement.txt", c.before);
            WriteMovementReport(t.ctx, 0);
            const bool written = t.p.Exists(t.p.reports(), "Movement.txt");
            // Where a line cannot be read, no Movement.txt exists afterwards, even when an earlier
            // report was there.
            EXPECT_EQ(written, c.message.empty());
            const std::string text = written ? t.p.Read(t.p.reports(), "Movement.txt") : std::string();
            // The box without the scratch folder.
            std::string message = t.p.LastError();
            // The text from the first '/' to the last one, the scratch folder, is cut out, so
            // messages of different projects compare equal.
            const std::size_t folder = message.find('/'), name = message.rfind('/');
            if (folder != std::string::npos) message.erase(folder, name + 1 - folder);
            EXPECT_EQ(message.substr(0, c.message.size()), c.message);
            EXPECT_EQ(text.find('#'), std::string::npos);
            if (maxThreads == 1) {
                // The one-thread run is the reference: 2 heading lines plus 2 lines for each of
                // the 1002 non-blank input lines, or nothing when no report is written.
                EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), written ? 2 + 2 * (kLines - 1) : 0);
                first = text;
                firstMessage = message;
                continue;
            }
            EXPECT_TRUE(text == first);
            EXPECT_EQ(message, firstMessage);
        }
    }
}

}  // namespace
}  // namespace kez
