// The labelled intersection reports: delays, cycle lengths and turning movements.
#include <gtest/gtest.h>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "reports/reports_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::LinkLabelLine;
using fixture::ScratchProject;

const std::string kMain = "Main St" + std::string(23, ' ');
const std::string kOak = "Oak Ave" + std::string(23, ' ');

struct Intersections {
    ScratchProject p;
    Context& ctx = p.ctx;
    Intersections() {
        SetParameterDefaults(ctx.params);
        p.Write(p.reports(), "LinkLabl.txt", ScratchProject::Lines({LinkLabelLine("Main St", 1), LinkLabelLine("Oak Ave", 417)}));
        p.Write(p.reports(), "IntLabl.txt", ScratchProject::Lines({LinkLabelLine("Center", 10)}));
        // Node 10: the left group of link 417 and the through groups of links 1 and 2; node 11 one group.
        p.Write(p.reports(), "Signal.txt",
                ScratchProject::Lines({"    10 32000417       12.5     20.000    0.25000    1800.0    0.75000 0     90.000",
                                       "    10        1        8.0     40.000    0.40000    1900.0    0.60000 1     90.000",
                                       "    10        2        8.0     40.000    0.40000    1900.0    0.60000 1     90.000",
                                       "    11        1        1.0     30.000    0.10000    1800.0    0.20000 0     60.000"}));
        p.Write(p.reports(), "SomeWay.txt", ScratchProject::Lines({"    12      2       15.5     100.0     200.0     300.0     400.0 1"}));
        p.Write(p.reports(), "AllWay.txt", ScratchProject::Lines({"    13      1      9.25    4.50000 0"}));
    }
};

TEST(DelayReports, SignalSomeWayAndAllWayLines) {
    for (char leftHand : {'N', 'Y'}) {
        Intersections t;
        t.ctx.params.LeftHand = leftHand;
        LabelDelayReports(t.ctx, 0);
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
        const std::string group = leftHand == 'Y' ? "RGHT" : "LEFT";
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
        EXPECT_FALSE(t.p.Exists(t.p.reports(), "WorkFile.txt"));
    }
}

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

TEST(MovementReport, LabelledAndUnnamedApproaches) {
    for (char leftHand : {'N', 'Y'}) {
        Intersections t;
        t.ctx.params.LeftHand = leftHand;
        t.ctx.run.DynamicRun = true;
        t.p.Write(t.p.temp(), "move12.tmp", ScratchProject::Lines({"10 1 0 0 0 0 15 25.5 300 0", "12 9 0 0 0 0 1 2 3 0"}));
        WriteMovementReport(t.ctx, 2);  // reads "move1" + 2 + ".tmp"
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
        const std::string volumes = leftHand == 'Y'
                                        ? "Rights/Us:         15.0  Throughs/Others:        300.0  Lefts:         25.5"
                                        : "Lefts/Us:         15.0  Throughs/Others:        300.0  Rights:         25.5";
        const std::vector<std::string> lines = {"CONTROLLED INTERSECTION TURN MOVEMENTS", "", "Node: Center  Link: Main St",
                                                volumes, "Unnamed Node: 12  Unnamed Link: 9"};
        const std::string text = t.p.Read(t.p.reports(), "Movement2.txt");
        EXPECT_EQ(text.substr(0, ScratchProject::Lines(lines).size()), ScratchProject::Lines(lines));
    }
}

TEST(MovementReport, ASinglePeriodRunNumbersNoFile) {
    Intersections t;
    t.p.Write(t.p.temp(), "move1.tmp", ScratchProject::Lines({"12 9 0 0 0 0 1 2 3 0"}));
    WriteMovementReport(t.ctx, 1);  // the driver's interval 1
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_NE(t.p.Read(t.p.reports(), "Movement.txt").find("Unnamed Node: 12  Unnamed Link: 9"), std::string::npos);
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "Movement1.txt"));
}

TEST(DelayReports, AMissingDelayFileIsAFileErrorAndLeavesTheOthers) {
    Intersections t;
    t.ctx.files.Remove(t.p.reports() + "AllWay.txt");
    LabelDelayReports(t.ctx, 0);
    EXPECT_TRUE(t.ctx.Stopped());
    EXPECT_NE(t.p.LastError().find("AllWay.txt"), std::string::npos);
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "WorkFile.txt"));
}

}  // namespace
}  // namespace kez
