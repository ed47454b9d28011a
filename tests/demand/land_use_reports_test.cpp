// The land-use step's outputs on the two-district fixture, byte for byte: the
// rewritten "Zonal.tmp", "LandUse.txt" and "Attract.txt" with and without labels
// (and read back by the next pass), "LengthLU.txt" and "Summary.txt".
#include <gtest/gtest.h>

#include <algorithm>

#include "land_use_fixture.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"
#include "support/network_fixture.h"

namespace kez {
namespace {

using fixture::LandUseProject;
using fixture::ScratchProject;

// Splits on CRLF only; text after the last CRLF is dropped, so a file ending in CRLF yields no
// empty last line.
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// The first nine numbers of a "Zonal.tmp" line.
std::vector<double> FirstNine(const std::string& line) {
    // Index 0 stays unused so that values[k] is the k-th number on the line; each of the nine
    // reads must succeed.
    TextReader in = TextReader::FromString(line);
    std::vector<double> values(10, 0.0);
    for (std::size_t k = 1; k <= 9; ++k) EXPECT_EQ(in.ReadReal(values[k]), TextReader::Status::Ok) << line;
    return values;
}

TEST(LandUseReports, ZonalValuesGainTheAllocatedActivity) {
    LandUseProject g;
    // With intermediate files off, the run must leave no "Zonal1.tmp" copy behind.
    g.ctx.params.Intermediate = 'N';
    const std::vector<std::string> before = SplitLines(g.p.Read(g.p.temp(), "Zonal.tmp"));
    g.Run();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    EXPECT_FALSE(g.p.Exists(g.p.temp(), "Zonal1.tmp"));
    const std::vector<std::string> after = SplitLines(g.p.Read(g.p.temp(), "Zonal.tmp"));
    ASSERT_EQ(after.size(), 3u);
    // Zone 1 takes all of district 1: E = 133.33, B = 100, P = 83.33, PD 2.5;
    // retail 0.2 of basic, 0.5 of service; service 0.1 of basic, 0.3 of service.
    const std::vector<double> z = FirstNine(after[0]);
    // Service employment is E - B = 133.33 - 100 = 33.33.
    const double service = 100.0 / 3;
    // Value 3 gains 100 x 0.2 + 33.33 x 0.5 = 36.67, reaching 46.67.
    EXPECT_NEAR(z[3], 10 + (100 * 0.2 + service * 0.5), 1e-3);
    // Value 8 receives none of the allocated activity.
    EXPECT_NEAR(z[8], 0, 1e-9);
    // Value 4 takes what retail and service leave: 100 x (1 - 0.2 - 0.1) + 33.33 x (1 - 0.5 - 0.3)
    // = 76.67, reaching 96.67.
    EXPECT_NEAR(z[4], 20 + (100 * (1 - 0.3) + service * (1 - 0.8)), 1e-3);
    // Value 7 gains 100 x 0.1 + 33.33 x 0.3 = 20, reaching 25.
    EXPECT_NEAR(z[7], 5 + (100 * 0.1 + service * 0.3), 1e-3);
    // Value 5 gains dwelling units of population over PD: 83.33 / 2.5 = 33.33.
    EXPECT_NEAR(z[5], 100 + (250.0 / 3) / 2.5, 1e-3);
    // The rest of the line as read: the code and the values after value 9.
    const std::size_t rest = before[0].find(" CBD");
    // Everything from the zone code onward is compared as text.
    EXPECT_EQ(after[0].substr(after[0].find(" CBD")), before[0].substr(rest));
    // The 'S' zone and the zone of zero shares keep their values, in the network reader's number format.
    auto rewritten = [](const std::string& line) {
        TextReader in = TextReader::FromString(line);
        std::string out;
        for (int k = 1; k <= 9; ++k) {
            double x = 0;
            in.ReadReal(x);
            if (k > 1) out += ' ';
            out += FormatDefaultReal(x);
        }
        std::string tail;
        in.ReadLine(tail);
        return out + tail;
    };
    EXPECT_EQ(after[1], rewritten(before[1]));
    EXPECT_EQ(after[2], rewritten(before[2]));
    // The district work files are deleted when the run ends.
    const auto& ends = g.ctx.run.RunEndDeletions;
    for (const char* name : {"Demogr.tmp", "Constrt.tmp"}) {
        // Entries are full paths in the temp folder.
        EXPECT_NE(std::find(ends.begin(), ends.end(), g.p.temp() + name), ends.end()) << name;
    }
}

TEST(LandUseReports, DwellingUnitsUsePopToDUWithoutPersonsPerDwelling) {
    LandUseProject g;
    // District 1 now has a sixth value of 0, so PopToDU stands in: 83.33 / 2 = 41.67 dwelling
    // units.
    g.WriteDistricts({{2, 1, 100, 1, 2, 0}, {2, 1, 0, 3, 4, 0}});
    g.Run();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    const std::vector<double> z = FirstNine(SplitLines(g.p.Read(g.p.temp(), "Zonal.tmp"))[0]);
    EXPECT_NEAR(z[5], 100 + (250.0 / 3) / 2, 1e-3);  // PopToDU 2
}

TEST(LandUseReports, DistrictReportsWithAndWithoutLabels) {
    struct Case {
        char labels;
        std::vector<std::string> landUse, attract, summary;
    };
    // Labels are padded to 30 characters ahead of the number columns.
    const std::string north = "North                         ", south = "South                         ";
    // District 1 has E 133.3, service 33.3, B 100 and P 83.3; district 2 has 33.3, 33.3, 0 and
    // 250. The summary totals these, with net area 1 + 3 = 4.
    const std::vector<Case> cases = {
        {'N',
         {"     133.3      33.3     100.0      83.3", "      33.3      33.3       0.0     250.0"},
         {"     1.000     1.000   1.00000", "     3.000     1.000   1.00000"},
         {"         2", "     166.7", "     100.0", "      66.7", "     333.3", "     4.000"}},
        {'Y',
         {"POPULATION AND EMPLOYMENT", "", std::string(31, ' ') + "  Total    Service    Basic   ",
          std::string(13, ' ') + "Zone" + std::string(14, ' ') + "Employees Employees Employees Population", "",
          north + "     133.3      33.3     100.0      83.3", south + "      33.3      33.3       0.0     250.0"},
         {"ZONAL ATTRACTIVENESS", "", std::string(31, ' ') + "Residence   Service   Service ",
          std::string(13, ' ') + "Zone" + std::string(14, ' ') + "   Area      Area    Potential", "",
          north + "     1.000     1.000   1.00000", south + "     3.000     1.000   1.00000"},
         {"SUMMARY STATISTICS", "", "Number of Districts:                   2",
          "Total Employment:                  166.7", "Basic Employment:                  100.0",
          "Service Employment:                 66.7", "Total Population:                  333.3",
          "Net Developable Area:              4.000"}},
    };
    for (const Case& c : cases) {
        LandUseProject g;
        for (char* flag : {&g.ctx.params.LandUse, &g.ctx.params.Attract, &g.ctx.params.SummarySt}) *flag = 'Y';
        g.ctx.params.LabelFiles = c.labels;
        g.Run();
        ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
        EXPECT_EQ(g.p.Read(g.p.reports(), "LandUse.txt"), ScratchProject::Lines(c.landUse)) << c.labels;
        EXPECT_EQ(g.p.Read(g.p.reports(), "Attract.txt"), ScratchProject::Lines(c.attract)) << c.labels;
        EXPECT_EQ(g.p.Read(g.p.reports(), "Summary.txt"), ScratchProject::Lines(c.summary)) << c.labels;

        // The next pass captures population and attractiveness from these reports:
        // with the residential areas swapped the population follows them.
        std::string attract = g.p.Read(g.p.reports(), "Attract.txt");
        // Swaps the residential areas of the two districts, 1 and 3, by overwriting the first ten
        // characters of each district's line.
        const std::size_t first = attract.find("     1.000     1.000"), second = attract.find("     3.000     1.000");
        attract.replace(first, 10, "     3.000");
        attract.replace(second, 10, "     1.000");
        g.p.Write(g.p.reports(), "Attract.txt", attract);
        g.ctx.params.Capture = 'Y';
        g.LaterPass();
        // The first run rewrote "Zonal.tmp", so the fixture's work files are written again before
        // the later pass.
        g.WriteWorkFiles();
        g.Run();
        ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
        const std::vector<std::string> lines = SplitLines(g.p.Read(g.p.reports(), "LandUse.txt"));
        // A labelled report carries five heading lines before the district lines.
        const std::size_t skip = c.labels == 'Y' ? 5 : 0;
        ASSERT_EQ(lines.size(), skip + 2);
        // The last ten characters hold population: district 1 now gets 250 and district 2 gets
        // 83.3.
        EXPECT_EQ(lines[skip].substr(lines[skip].size() - 10), "     250.0") << c.labels;
        EXPECT_EQ(lines[skip + 1].substr(lines[skip + 1].size() - 10), "      83.3") << c.labels;
    }
}

TEST(LandUseReports, LengthDistributionsOverTheDistrictTimes) {
    for (const char labels : {'N', 'Y'}) {
        LandUseProject g;
        g.ctx.params.LengthLU = 'Y';
        g.ctx.params.LabelFiles = labels;
        g.Run();
        ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
        const std::vector<std::string> lines = SplitLines(g.p.Read(g.p.reports(), "LengthLU.txt"));
        const std::vector<std::string> heading = {
            "LAND USE TRIP LENGTH DISTRIBUTIONS", "", std::string(13, ' ') + "RL" + std::string(10, ' ') + "ES" +
                                                         std::string(10, ' ') + "RS",
            "", "Averages:"};
        const std::size_t skip = labels == 'Y' ? heading.size() : 0;
        // Lines are the averages, two more lines when labelled, then one distribution line for
        // each minute from 0 to 7200.
        ASSERT_EQ(lines.size(), skip + 1 + (labels == 'Y' ? 2 : 0) + 7201) << labels;
        for (std::size_t k = 0; k < skip; ++k) EXPECT_EQ(lines[k], heading[k]);
        // Times 2 (district 1), 4 (district 2) and 10 between them.
        EXPECT_EQ(lines[skip], std::string(7, ' ') + "     7.50000     6.20000     6.75000");
        const std::size_t first = skip + 1 + (labels == 'Y' ? 2 : 0);
        if (labels == 'Y') {
            EXPECT_EQ(lines[first - 1], "Distributions:");
        }
        // Each distribution's percentages at minutes 2, 4 and 10 sum to 100, and every other
        // minute holds 0.
        EXPECT_EQ(lines[first], "      0         0.0         0.0         0.0");
        EXPECT_EQ(lines[first + 2], "      2        20.0        40.0        12.5");
        EXPECT_EQ(lines[first + 4], "      4        15.0        10.0        37.5");
        EXPECT_EQ(lines[first + 10], "     10        65.0        50.0        50.0");
        EXPECT_EQ(lines.back(), "   7200         0.0         0.0         0.0");
    }
}

// A small network with the fixture's two districts, each linked to one zone.
fixture::Network DistrictNetwork() {
    fixture::Network net = fixture::SmallNetwork("Vux 1.09");
    // Node class 8 carries seven district values; only the first six receive the names below.
    net.nodeClasses[8] = {"District", fixture::Attributes(7, "District value")};
    const char* const kLabels[6] = {"Population to Employment Ratio", "Service Developable Area",
                                    "Basic Employment", "Net Developable Area", "Intradistrict Time",
                                    "Persons per Dwelling Unit"};
    for (std::size_t k = 0; k < 6; ++k) net.nodeClasses[8].attributes[k].name = kLabels[k];
    net.linkClasses[9] = {"District-centroid", fixture::Attributes(6, "Share")};
    // Both district nodes carry the fixture's district values; North also has a seventh value of
    // 42, which must come through unchanged.
    net.nodes.push_back({8, -500, 0, 8, fixture::Values({2, 1, 100, 1, 2, 2.5, 42}), "North", 1, 1});
    net.nodes.push_back({9, 1500, 1000, 8, fixture::Values({2, 1, 0, 3, 4, 0}), "South", 2, 2});
    // Type 9 links join each district node to one zone, with 100 percent in the first five shares.
    net.links.push_back({8, 1, 9, fixture::Values({100, 100, 100, 100, 100, 0}), "", {}});
    net.links.push_back({9, 2, 9, fixture::Values({100, 100, 100, 100, 100, 0}), "", {}});
    return net;
}

TEST(LandUseReports, HResultCarriesTheAllocatedDistrictValues) {
    LandUseProject g;
    g.ctx.params.HResultt = 'Y';
    const std::string source = g.p.project() + "Net.dta";
    DistrictNetwork().WriteTo(source);
    {
        // The network as the pass read it.
        fixture::Project read;
        read.Read(DistrictNetwork());
        ASSERT_FALSE(read.ctx.Stopped()) << read.LastBox();
        const NetworkState& n = read.ctx.model.network;
        NetworkState& net = g.ctx.model.network;
        net.NetworkAtLeast106 = n.NetworkAtLeast106;
        net.NetworkIs108 = n.NetworkIs108;
        net.NetworkIs109 = n.NetworkIs109;
        net.CentroidCount = n.CentroidCount;
    }
    // The step copies its report from the network file named here.
    g.ctx.model.network.NetworkFileName = source;
    const int centroids = g.ctx.model.network.CentroidCount;
    g.Run();
    ASSERT_FALSE(g.ctx.Stopped()) << g.p.LastError();
    // Writing the copy must leave the centroid count as it was.
    EXPECT_EQ(g.ctx.model.network.CentroidCount, centroids);
    const std::string text = g.p.Read(g.p.reports(), "HResult.dta");
    const std::vector<std::string> lines = SplitLines(text);
    // Each section label is matched at the start of a line, padded to 30 characters.
    for (const char* label : {"TOTAL EMPLOYMENT ==>          ", "SERVICE POTENTIAL ==>         ",
                              "ADJUST NET DEVELOP AREA ==>   ", "POPULATION ==>                ",
                              "SERVICE EMPLOYMENT ==>        "}) {
        EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.rfind(label, 0) == 0; }),
                  lines.end())
            << label;
    }
    // District 1: E, SV, B kept, RA, E - B, P, and its seventh value kept, each in 16 characters.
    const auto north = std::find(lines.begin(), lines.end(), "North");
    ASSERT_NE(north, lines.end());
    // E = 133.333, SV = 1, B = 100, RA = 1, E - B = 33.333, P = 83.333, then the seventh value of
    // 42.
    const std::vector<double> expected = {133.333, 1, 100, 1, 33.333, 83.333, 42};
    for (std::size_t k = 0; k < expected.size(); ++k) {
        const std::string& value = *(north + 1 + static_cast<std::ptrdiff_t>(k));
        EXPECT_EQ(value.size(), 16u) << value;
        EXPECT_NEAR(std::stod(value), expected[k], 1e-3) << k;
    }
    // The kept basic employment is printed in the default real format at width 16.
    EXPECT_EQ(*(north + 3), FormatDefaultReal(100, 16));

    // The copy reads back as a network, its links without values.
    fixture::Project back;
    back.ReadText(text, "HResult.dta");
    ASSERT_FALSE(back.ctx.Stopped()) << back.LastBox();
    // The copy must read back with both districts.
    EXPECT_EQ(back.ctx.model.network.DistrictTagCount, 2);
}

}  // namespace
}  // namespace kez
