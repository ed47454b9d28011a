// The labelled link-volume, turn-penalty and turning-movement reports.
#include <gtest/gtest.h>

#include "model/context.h"
#include "model/network/intersection_add.h"
#include "params/parameter_keys.h"
#include "reports/reports_services.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::LinkLabelLine;
using fixture::ScratchProject;

// Labels are padded to 30 characters. A link with no label line, such as link 9, is shown as
// "Unnamed Link9".
const std::string kMain = "Main St" + std::string(23, ' ');
const std::string kOak = "Oak Ave" + std::string(23, ' ');
const std::string kUnnamed9 = "Unnamed Link9" + std::string(17, ' ');

struct Volumes {
    ScratchProject p;
    Context& ctx = p.ctx;
    Volumes() {
        SetParameterDefaults(ctx.params);
        // Every class is set to '-' so that no class volume file is labelled unless a test sets
        // one.
        ctx.params.ClassList.fill('-');
        p.Write(p.reports(), "LinkLabl.txt", ScratchProject::Lines({LinkLabelLine("Main St", 1), LinkLabelLine("Oak Ave", 2)}));
    }
};

TEST(VolumeReports, LinkVolumesOfAClassInATimeIntervalRun) {
    Volumes t;
    t.ctx.params.LinkVols = 'Y';
    // Class slot 2 is set to 'T', so ClassVolsT3.txt is labelled as well. The 3 in the file names
    // comes from the interval passed to LabelVolumeReports.
    t.ctx.params.ClassList[2] = 'T';
    t.ctx.run.DynamicRun = true;
    t.p.Write(t.p.reports(), "LinkVols3.txt", "1 100 200.25\n2 0 5\n");
    t.p.Write(t.p.reports(), "ClassVolsT3.txt", "1 1 2\n2 3 4\n");
    LabelVolumeReports(t.ctx, 3);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    const std::string head = "          Link Label             A ==> B     B ==> A";
    // Volumes are shown with one decimal: 200.25 appears as 200.2.
    EXPECT_EQ(t.p.Read(t.p.reports(), "LinkVols3.txt"),
              ScratchProject::Lines({"LINK VOLUMES", "", head, "", kMain + "       100.0       200.2",
                                     kOak + "         0.0         5.0"}));
    EXPECT_EQ(t.p.Read(t.p.reports(), "ClassVolsT3.txt"),
              ScratchProject::Lines({"LINK VOLUMES", "", head, "", kMain + "         1.0         2.0",
                                     kOak + "         3.0         4.0"}));
}

TEST(VolumeReports, PenaltiesWithoutUTurnsUnderTheDrivingSide) {
    for (char leftHand : {'N', 'Y'}) {
        Volumes t;
        t.ctx.params.LeftTurnPenalties = 'Y';
        t.ctx.params.TurnPenalty = 'Y';
        t.ctx.params.LeftHand = leftHand;
        // The second record turns from link 2 back onto link 2, and it is left out of the report.
        const std::string input = "5\n2\n1\n9\n0 0.5\n0 0\n5\n2\n2\n2\n0 1\n0 0\n";  // the second is a U-turn
        t.p.Write(t.p.temp(), "LeftPenalty1.tmp", input);
        LabelVolumeReports(t.ctx, 1);
        ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
        // The report is named RightPenalty.txt when LeftHand is 'Y', but it keeps the same title
        // in both cases.
        EXPECT_EQ(t.p.Read(t.p.reports(), leftHand == 'Y' ? "RightPenalty.txt" : "LeftPenalty.txt"),
                  ScratchProject::Lines({"LEFT TURN PENALTIES", "",
                                         "          From Link                          To Link             Penalty", "",
                                         kMain + "   " + kUnnamed9 + "    0.5000"}));
        // The temporary penalty file is only read, never rewritten.
        EXPECT_EQ(t.p.Read(t.p.temp(), "LeftPenalty1.tmp"), input);
    }
}

TEST(VolumeReports, TurningMovementsEndAtTheIncompleteMark) {
    Volumes t;
    t.ctx.params.TurnMove = 'Y';
    // The line "999999 0 10000000" ends the list. The movement after it is not reported, and a
    // warning line closes the report instead.
    t.p.Write(t.p.reports(), "TurnMove.txt", "1 2 12.5\n9 1 3\n999999 0 10000000\n2 1 4\n");
    LabelVolumeReports(t.ctx, 1);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_EQ(t.p.Read(t.p.reports(), "TurnMove.txt"),
              ScratchProject::Lines({"TURNING MOVEMENTS", "",
                                     "          From Link                          To Link              Volume", "",
                                     kMain + "   " + kOak + "      12.5", kUnnamed9 + "   " + kMain + "       3.0",
                                     "Warning:  some turn movements have been omitted."}));
}

TEST(VolumeReports, TheLabelledMovementsFeedTheNextProjectsBaseVolumes) {
    Volumes t;
    t.ctx.params.TurnMove = 'Y';
    t.ctx.run.IntervalCount = 1;
    t.p.Write(t.p.reports(), "TurnMove.txt", "1 2 12.5\n9 1 3\n");
    LabelVolumeReports(t.ctx, 1);
    // This reads the labelled turning-movement report and writes AddBase.txt to the cascade
    // folder.
    WriteAddBaseFromTurnMove(t.ctx);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    // The labelled movement passes on with its volume.
    const std::string base = t.p.Read(t.p.cascade(), "AddBase.txt");
    EXPECT_NE(base.find("Main St\r\nOak Ave\r\nEND OF LINKS\r\n0.0       12.5\r\n"), std::string::npos) << base;
}

TEST(VolumeReports, AShortVolumeFileIsAFileErrorAndStaysAsItWas) {
    Volumes t;
    t.ctx.params.LinkVols = 'Y';
    // Two links are labelled but the file holds only one line, so the run stops. No work file is
    // left behind, and the file keeps its raw content.
    t.p.Write(t.p.reports(), "LinkVols.txt", "1 100 200\n");
    LabelVolumeReports(t.ctx, 1);
    EXPECT_TRUE(t.ctx.Stopped());
    EXPECT_EQ(t.p.Read(t.p.reports(), "LinkVols.txt"), "1 100 200\n");
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "WorkFile.txt"));
}

}  // namespace
}  // namespace kez
