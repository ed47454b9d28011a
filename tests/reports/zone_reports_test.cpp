// The labelled zone and district reports: OD factors, productions and attractions,
// trips by zone, district interchanges, and the label files they leave for later readers.
#include <gtest/gtest.h>

#include "model/context.h"
#include "model/run_end_files.h"
#include "params/parameter_keys.h"
#include "reports/reports_services.h"
#include "reports/zone_reports.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::LinkLabelLine;
using fixture::ScratchProject;

const std::string kDowntown = "Downtown" + std::string(22, ' ');
// Zone 2 has an empty label, so it is shown under this mark, padded to 30 characters.
const std::string kUnlabelled = "--- Not Labeled ---" + std::string(11, ' ');

struct Zones {
    ScratchProject p;
    Context& ctx = p.ctx;
    Zones() {
        SetParameterDefaults(ctx.params);
        ctx.params.LabelFiles = 'Y';
        ctx.model.network.ZoneCount = 2;
        ctx.run.IntervalCount = 1;
        // The node kind takes two characters; zone 2's label is empty; line 3 is no zone.
        p.Write(p.reports(), "NodeLabl.txt", ScratchProject::Lines({"1 Downtown", "1 ", "0 Node Three"}));
    }
};

// Each case gives the refinement method letter, the raw factor file and the labelled lines
// expected from it.
struct FactorCase {
    char method;
    std::string source;
    std::vector<std::string> expected;
};

TEST(ODFactors, EveryLayoutOfTheFactorFile) {
    // The first line of each source holds the overall factor, written here with seven decimals.
    const std::string factor = "Overall Single Factor           1.5000000";
    const std::vector<FactorCase> cases = {
        {'L', "1.5\n0.9 1.1\n1.2 0.8\n",
         {"OD FACTORS", "", factor, "", std::string(30, ' ') + "  ORIGIN   DESTINATION", "",
          kDowntown + "  0.9000000  1.1000000", kUnlabelled + "  1.2000000  0.8000000"}},
        {'B', "1.5\n0.9 1.1\n1.2 0.8\n",
         {"OD FACTORS", "", factor, "", kDowntown + "  0.9000000  1.1000000", kUnlabelled + "  1.2000000  0.8000000"}},
        {'U', "1.5\n0.25\n4\n",
         {"OD FACTORS", "", factor, "", std::string(30, ' ') + "  O OR D", "", kDowntown + "  0.2500000",
          kUnlabelled + "  4.0000000"}},
        {'W', "1.5\n", {"OD FACTORS", "", factor, ""}},
    };
    for (const FactorCase& c : cases) {
        SCOPED_TRACE(c.method);
        Zones t;
        t.ctx.params.TableRefine = c.method;
        t.p.Write(t.p.reports(), "ODFactors.txt", c.source);
        LabelODFactors(t.ctx, 0);
        EXPECT_FALSE(t.ctx.Stopped());
        EXPECT_EQ(t.p.Read(t.p.reports(), "ODFactors.txt"), ScratchProject::Lines(c.expected));
        EXPECT_FALSE(t.p.Exists(t.p.reports(), "WorkFile.txt"));
    }
}

TEST(ODFactors, LinkFactorsOfMethodsEAndM) {
    for (char method : {'E', 'M'}) {
        Zones t;
        t.ctx.params.TableRefine = method;
        t.p.Write(t.p.reports(), "LinkLabl.txt", ScratchProject::Lines({LinkLabelLine("Main St", 1)}));
        // The overall factor is the third value of the first line. The next two lines give the
        // factors shown for link 1's A to B and B to A directions.
        t.p.Write(t.p.reports(), "ODFactors.txt", "3 2 1.25\n0 1 0.5\n1 4 2\n");
        LabelODFactors(t.ctx, 0);
        EXPECT_EQ(t.p.Read(t.p.reports(), "ODFactors.txt"),
                  ScratchProject::Lines({"OD FACTORS", "", "Overall Single Factor                    1.2500000", "",
                                         std::string(23, ' ') + "Main St (A to B)            0.5000000",
                                         std::string(30, ' ') + " (B to A)            2.0000000"}));
    }
}

TEST(ODFactors, IntervalFileAndAShortFile) {
    Zones t;
    t.ctx.params.TableRefine = 'L';
    // Interval 2 reads ODFactors2.txt. Because zone 2's line is missing, the run stops and the
    // file keeps its raw content.
    t.p.Write(t.p.reports(), "ODFactors2.txt", "1.5\n0.9 1.1\n");  // zone 2 missing
    LabelODFactors(t.ctx, 2);
    EXPECT_TRUE(t.ctx.Stopped());
    EXPECT_NE(t.p.LastError().find("ODFactors2.txt"), std::string::npos);
    EXPECT_EQ(t.p.Read(t.p.reports(), "ODFactors2.txt"), "1.5\n0.9 1.1\n");
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "WorkFile.txt"));
}

TEST(TripEnds, ProductionsAttractionsAndTripsByZone) {
    Zones t;
    ParameterStore& p = t.ctx.params;
    p.ProdAttr = 'Y';
    p.VehTrips = 'Y';
    p.ModeNames[1] = "AUTO";
    for (int i = 1; i <= 8; ++i) p.PurpName[static_cast<std::size_t>(i)] = "P" + std::to_string(i);
    std::string z1, z2;
    // This builds one line per zone with 16 ten-character fields: zone 1 holds 1 to 16 and zone 2
    // holds 100 to 115.
    for (int f = 0; f < 16; ++f) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%10.2f", f + 1.0);
        z1 += buf;
        std::snprintf(buf, sizeof buf, "%10.2f", 100.0 + f);
        z2 += buf;
    }
    // The first eight fields of a zone are productions of purposes 1 to 8, and the last eight are
    // attractions. Each half is split into files for purposes 1 to 4 and 5 to 8, and the source
    // file is deleted.
    t.p.Write(t.p.reports(), "PsAndAs.txt", ScratchProject::Lines({z1, z2}));
    t.p.Write(t.p.reports(), "VehTrips.txt",
              ScratchProject::Lines({"     10.00      20.00      3.00", "      1.00       2.00      0.00" +
                                                                             std::string(80, '9')}));
    LabelTripEndReports(t.ctx, 1);
    ASSERT_FALSE(t.ctx.Stopped());
    const std::string head = std::string(34, ' ') + "P1        P2        P3        P4        ";
    EXPECT_EQ(t.p.Read(t.p.reports(), "Productions1.txt"),
              ScratchProject::Lines({"PRODUCTIONS", "", head, kDowntown + "      1.00      2.00      3.00      4.00",
                                     kUnlabelled + "    100.00    101.00    102.00    103.00"}));
    EXPECT_EQ(t.p.Read(t.p.reports(), "Attractions2.txt"),
              ScratchProject::Lines({"ATTRACTIONS", "", std::string(34, ' ') + "P5        P6        P7        P8        ",
                                     kDowntown + "     13.00     14.00     15.00     16.00",
                                     kUnlabelled + "    112.00    113.00    114.00    115.00"}));
    EXPECT_TRUE(t.p.Exists(t.p.reports(), "Productions2.txt"));
    EXPECT_TRUE(t.p.Exists(t.p.reports(), "Attractions1.txt"));
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "PsAndAs.txt"));
    EXPECT_EQ(t.p.Read(t.p.reports(), "VehTrips.txt"),
              ScratchProject::Lines({"AUTO TRIPS BY ZONE", "", std::string(30, ' ') + "     Leaving    Entering   IntraZonal",
                                     "", kDowntown + "     10.00      20.00      3.00",
                                     (kUnlabelled + "      1.00       2.00      0.00" + std::string(80, '9')).substr(0, 100)}));
}

// The trips by zone of modes 3..8 carry the mode's label and the interval number;
// a mode without a trip table, or whose pass wrote no trip ends, is left alone.
TEST(TripEnds, ModeReportsOfTheModesWithTripTables) {
    Zones t;
    ParameterStore& p = t.ctx.params;
    p.VehTrips = 'N';
    t.ctx.run.DynamicRun = true;
    t.ctx.run.IntervalCount = 3;
    p.ModeNames[3] = "Walk";
    p.ModeNames[5] = "";       // labelled "M5"
    p.ModeNames[6] = "Ferry";  // no trip table this run
    p.ModeNames[8] = "Tram";   // a trip table, but no trip ends written
    // Table slots 2, 4 and 7 hold modes 3, 5 and 8, as the expected results show. Mode 6, whose
    // slot 5 is not set, is left unlabelled.
    for (int slot : {2, 4, 7}) t.ctx.model.skims.ModeTableAllocated[static_cast<std::size_t>(slot)] = true;
    const std::vector<std::string> numbers = {"       1.5         2.0         0.0",
                                              "       0.0         0.5         3.0"};
    // Only files of pass 3 are labelled. WalkTrip1.txt belongs to another interval and keeps its
    // raw lines.
    for (const char* name : {"WalkTrip3.txt", "M5Trip3.txt", "FerryTrip3.txt", "WalkTrip1.txt"}) {
        t.p.Write(t.p.reports(), name, ScratchProject::Lines(numbers));
    }
    LabelTripEndReports(t.ctx, 3);
    ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    const std::string columns = std::string(30, ' ') + "     Leaving    Entering   IntraZonal";
    const auto labelled = [&](const std::string& title) {
        return ScratchProject::Lines(
            {title + " TRIPS BY ZONE", "", columns, "", kDowntown + numbers[0], kUnlabelled + numbers[1]});
    };
    EXPECT_EQ(t.p.Read(t.p.reports(), "WalkTrip3.txt"), labelled("Walk"));
    // Mode 5 has an empty name, so the file name uses "M5", while the title keeps the empty name.
    EXPECT_EQ(t.p.Read(t.p.reports(), "M5Trip3.txt"), labelled(""));
    EXPECT_EQ(t.p.Read(t.p.reports(), "FerryTrip3.txt"), ScratchProject::Lines(numbers));
    EXPECT_EQ(t.p.Read(t.p.reports(), "WalkTrip1.txt"), ScratchProject::Lines(numbers));  // another interval
    // Tram has a trip table but no trip-end file, and no file is created for it.
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "TramTrip3.txt"));
}

TEST(TripEnds, ZoneLabelsLeftForLaterReadersAreDeletedAtRunEnd) {
    Zones t;
    t.ctx.params.NodeLabl = 'N';
    t.ctx.params.TableRefine = 'U';
    t.ctx.run.DynamicRun = true;
    t.ctx.run.IntervalCount = 2;
    t.p.Write(t.p.reports(), "ODFactors2.txt", "1\n1\n1\n");
    LabelTripEndReports(t.ctx, 1);
    LabelTripEndReports(t.ctx, 2);
    // A later step of the same run still reads the zone labels.
    LabelODFactors(t.ctx, 2);
    EXPECT_FALSE(t.ctx.Stopped());
    EXPECT_TRUE(t.p.Exists(t.p.reports(), "NodeLabl.txt"));
    // The label file is removed only when the files kept until the end of the run are deleted.
    DeleteRunEndFiles(t.ctx);
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "NodeLabl.txt"));
}

TEST(TripEnds, AMissingLabelFileIsAFileError) {
    // This is a bare project with no NodeLabl.txt written, so the run stops and names that file.
    ScratchProject p;
    SetParameterDefaults(p.ctx.params);
    p.ctx.model.network.ZoneCount = 2;
    p.ctx.run.IntervalCount = 1;
    LabelTripEndReports(p.ctx, 1);
    EXPECT_TRUE(p.ctx.Stopped());
    EXPECT_NE(p.LastError().find("NodeLabl.txt"), std::string::npos);
}

TEST(DistrictGroups, MarksRunFromAToZThenDoubled) {
    // The mark is the letter at (g - 1) mod 26, repeated for g above 26: 27 gives AA and 28 gives
    // BB.
    const std::vector<std::pair<int, std::string>> cases = {{1, "A"}, {2, "B"}, {26, "Z"}, {27, "AA"}, {28, "BB"}};
    for (const auto& [g, mark] : cases) EXPECT_EQ(DistrictGroupMark(g), mark) << g;
}

struct Districts {
    ScratchProject p;
    Context& ctx = p.ctx;
    explicit Districts(int n) {
        SetParameterDefaults(ctx.params);
        ctx.params.District = 'Y';
        ctx.params.DistLabl = 'N';
        ctx.model.network.NetworkDistrictCount = n;
        std::vector<std::string> labels, rows;
        for (int i = 1; i <= n; ++i) {
            labels.push_back("D" + std::to_string(i));
            std::string row;
            // Each value is row x 1000 + column, so every printed number tells its own row and
            // column: row 3, column 2 gives 3002.
            for (int j = 1; j <= n; ++j) row += std::to_string(i * 1000 + j) + " ";
            rows.push_back(row);
        }
        p.Write(p.reports(), "DistLabl.txt", ScratchProject::Lines(labels));
        p.Write(p.reports(), "District.txt", ScratchProject::Lines(rows));
    }
};

TEST(DistrictReport, NineDistrictsInTwoGroups) {
    // There are seven columns per group, so nine districts give group A with districts 1 to 7 and
    // group B with districts 8 and 9.
    Districts t(9);
    LabelDistrictReports(t.ctx);
    ASSERT_FALSE(t.ctx.Stopped());
    std::vector<std::string> expected = {"DISTRICT INTERCHANGES:  AUTO", "", "Row A Labels"};
    for (int v = 1; v <= 7; ++v) expected.push_back("     Position " + std::to_string(v) + ":  D" + std::to_string(v));
    expected.insert(expected.end(), {"", "Row B Labels", "     Position 1:  D8", "     Position 2:  D9", "",
                                     "D1",
                                     "  A        1001.0      1002.0      1003.0      1004.0      1005.0      1006.0      1007.0",
                                     "  B        1008.0      1009.0", ""});
    const std::string text = t.p.Read(t.p.reports(), "District.txt");
    const std::string head = ScratchProject::Lines(expected);
    EXPECT_EQ(text.substr(0, head.size()), head);
    EXPECT_NE(text.find(ScratchProject::Lines({"D9", "  A        9001.0      9002.0      9003.0      9004.0      9005.0      9006.0      9007.0",
                                               "  B        9008.0      9009.0", ""})),
              std::string::npos);
    // The district labels stay for the rest of the run, then go.
    EXPECT_EQ(t.ctx.run.RunEndDeletions.size(), 1u);
    EXPECT_TRUE(t.p.Exists(t.p.reports(), "DistLabl.txt"));
}

TEST(DistrictReport, WithoutADistrictTableThereIsNothingToLabel) {
    Districts t(3);
    // With no district table, labelling writes nothing and does not stop the run.
    t.ctx.outputs.Remove(t.p.reports() + "District.txt");
    LabelDistrictReports(t.ctx);
    EXPECT_FALSE(t.ctx.Stopped()) << t.p.LastError();
    EXPECT_FALSE(t.p.Exists(t.p.reports(), "District.txt"));
}

TEST(DistrictReport, GroupsBeyondTheAlphabet) {
    // There are 27 full groups of seven, holding districts 1 to 189, so district 190 falls into
    // group 28, marked BB.
    Districts t(190);
    LabelDistrictReports(t.ctx);
    ASSERT_FALSE(t.ctx.Stopped());
    const std::string text = t.p.Read(t.p.reports(), "District.txt");
    EXPECT_NE(text.find("\r\nRow Z Labels\r\n"), std::string::npos);
    // The label field has room for one letter and a space, so the two-letter mark AA takes the
    // space.
    EXPECT_NE(text.find("\r\nRow AALabels\r\n"), std::string::npos);
    // Group 28 holds districts 190 - 189 = 1: one column.
    EXPECT_NE(text.find("\r\nRow BBLabels\r\n     Position 1:  D190\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("\r\n AA  "), std::string::npos);
    EXPECT_NE(text.find("\r\nD190\r\n"), std::string::npos);
    // The last line is row 190 in group BB: its single column holds 190 x 1000 + 190 = 190190.
    EXPECT_EQ(text.substr(text.size() - 21), " BB      190190.0\r\n\r\n");
}

}  // namespace
}  // namespace kez
