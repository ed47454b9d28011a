// The Town's transit network: the sample's "Transit.dta" is written from the
// description below, and a whole run of the sample project reads it, pairs its
// centroids with the Town's zones and loads the transit trips of mode split.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/recording_host.h"
#include "run/project/parameter_file.h"
#include "run/run_drivers.h"
#include "support/scratch_folder.h"
#include "support/transit_fixture.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::Connector;
using fixture::RouteLink;
using fixture::TransitLinkSpec;
using fixture::TransitNetworkSpec;
using fixture::TransitNodeSpec;

// Town coordinates: avenue i (1st..5th) at x = 1000 i, street j (Oak, Elm, Main,
// Pine, Cedar) at y = 1000 j; the cell zones' centroids at the cell centres.
const char* const kAvenues[] = {"1st", "2nd", "3rd", "4th", "5th"};

struct TownStop {
    const char* label;
    int type;          // 0 stop, 2 transfer point
    int transferKind;  // of a transfer point: 1 coordinated, 0 regular
    int x, y;
};

// File order: the Elm Street stops, the Main Street stops, the 3rd Avenue stops
// off those two streets, then the centroids.
const TownStop kStops[] = {
    {"Elm & 1st", 0, 0, 0, 1000},       {"Elm & 2nd", 0, 0, 1000, 1000},     {"Elm & 3rd <T>", 2, 1, 2000, 1000},
    {"Elm & 4th", 0, 0, 3000, 1000},    {"Elm & 5th", 0, 0, 4000, 1000},     {"Main & 1st", 0, 0, 0, 2000},
    {"Main & 2nd", 0, 0, 1000, 2000},   {"Main & 3rd <S>", 2, 0, 2000, 2000}, {"Main & 4th", 0, 0, 3000, 2000},
    {"Main & 5th", 0, 0, 4000, 2000},   {"Oak & 3rd", 0, 0, 2000, 0},        {"Pine & 3rd", 0, 0, 2000, 3000},
};
constexpr int kStopCount = 12;
// Stops by name, as sequential node numbers.
constexpr int kElm = 1, kMain = 6, kOak3rd = 11, kPine3rd = 12, kElm3rd = 3, kMain3rd = 8;
// Centroids of the cell zones "Z1".."Z12" (the three southern rows of cells): the
// other half of the Town's zones has no transit.
constexpr int kCentroids = 12;
int CentroidNode(int zone) { return kStopCount + zone; }

TransitNetworkSpec TownTransit() {
    TransitNetworkSpec spec;
    spec.fare = 1.5;
    spec.accessTime = 4;
    spec.headway = 15;
    spec.startHour = 7;
    spec.endHour = 7;
    spec.scale = 100;
    spec.speed = 12;
    int number = 0;
    for (const TownStop& s : kStops) {
        TransitNodeSpec node = s.type == 2 ? fixture::TransferPoint(s.label, s.transferKind) : fixture::Stop(s.label);
        node.number = ++number;
        spec.nodes.push_back(node);
    }
    for (int z = 1; z <= kCentroids; ++z) {
        TransitNodeSpec node = fixture::Centroid("Z" + std::to_string(z));
        node.number = ++number;
        spec.nodes.push_back(node);
    }
    auto at = [](int node) { return kStops[node - 1]; };
    auto route = [&](int a, int b, const std::string& label, double time, double headway, double routeNumber) {
        TransitLinkSpec l = RouteLink(2, a, b, label, time, headway, routeNumber);
        l.ax = at(a).x, l.ay = at(a).y, l.bx = at(b).x, l.by = at(b).y;
        spec.links.push_back(l);
    };
    // Route 1, Main Street, every 10 minutes; route 3, Elm Street, every 20; route
    // 2, 3rd Avenue from Oak to Pine, every 15, through both transfer points.
    for (int i = 0; i < 4; ++i) {
        route(kMain + i, kMain + i + 1, std::string("Main ") + kAvenues[i] + "-" + kAvenues[i + 1], 3, 10, 1);
    }
    route(kOak3rd, kElm3rd, "3rd Oak-Elm", 3, 15, 2);
    route(kElm3rd, kMain3rd, "3rd Elm-Main", 3, 15, 2);
    route(kMain3rd, kPine3rd, "3rd Main-Pine", 3, 15, 2);
    for (int i = 0; i < 4; ++i) {
        route(kElm + i, kElm + i + 1, std::string("Elm ") + kAvenues[i] + "-" + kAvenues[i + 1], 3.5, 20, 3);
    }
    // Each zone walks to two stops near its cell, half of its area to each, in 4
    // minutes: the southern row to Elm Street (or Oak & 3rd), the middle row to
    // Elm and Main, the northern row to Main Street (or Pine & 3rd).
    const int reach[kCentroids + 1][2] = {{},
                                          {kElm, kElm + 1},
                                          {kElm + 1, kOak3rd},
                                          {kOak3rd, kElm + 3},
                                          {kElm + 3, kElm + 4},
                                          {kElm, kMain},
                                          {kElm + 1, kMain + 1},
                                          {kElm + 3, kMain3rd},
                                          {kElm + 4, kMain + 4},
                                          {kMain, kMain + 1},
                                          {kMain + 1, kPine3rd},
                                          {kPine3rd, kMain + 3},
                                          {kMain + 3, kMain + 4}};
    for (int z = 1; z <= kCentroids; ++z) {
        for (const int stop : reach[z]) spec.links.push_back(Connector(CentroidNode(z), stop, 50, 4));
    }
    return spec;
}

std::string SamplePath() { return std::string(KEZ_SOURCE_DIR) + "/examples/sample/Transit.dta"; }

TEST(TransitSample, CommittedFileIsTheDescription) {
    const std::string text = fixture::TransitNetworkText(TownTransit());
    if (std::getenv("KEZ_UPDATE_GOLDEN") != nullptr) std::ofstream(SamplePath(), std::ios::binary) << text;
    EXPECT_EQ(fixture::ReadFile(SamplePath()), text) << "regenerate with KEZ_UPDATE_GOLDEN=1";
}

// A whole run of the sample: transit paths at the first pass feed mode split,
// the last pass loads the transit trips; every transit file and report of the
// sample's switches is written and the History shows the network and the pairs.
TEST(TransitSample, TheTownRunsItsTransitNetwork) {
    fixture::ScratchFolder scratch;
    RecordingHost host;
    Context ctx{host};
    const std::string folder = scratch.SubFolder("sample");
    fs::copy(fixture::SampleFolder(), folder, fs::copy_options::recursive);
    ctx.run.ProjectFolder = folder;
    ASSERT_TRUE(LoadParameters(ctx));
    ctx.params.EquilibriumIter = 0;
    RunProject(ctx);
    ASSERT_FALSE(ctx.Stopped()) << (host.messageBoxes.empty() ? "" : host.messageBoxes.back().text);
    EXPECT_EQ(host.historyLines.back().substr(0, 4), "Done");

    // 24 nodes read (12 stops, 12 centroids) and the sub-nodes of the transfer
    // points: 2 at Elm & 3rd, 3 at Main & 3rd (the added route 4 among them).
    // 37 links read or added (11 route links, 24 connectors, 2 of "AddRoute.txt"),
    // 1 + 3 transfer links between the sub-nodes and 2 + 3 access links.
    std::vector<std::string> transit;
    for (const std::string& line : host.historyLines) {
        if (line.rfind("Transit Nodes: ", 0) == 0 || line.rfind("Auto Centroids: ", 0) == 0 ||
            line.rfind("Matches: ", 0) == 0) {
            transit.push_back(line);
        }
    }
    ASSERT_EQ(transit.size(), 3u);
    EXPECT_EQ(transit[0], "Transit Nodes: 29  Transit Links: 46");
    EXPECT_EQ(transit[1], "Auto Centroids: 28  Transit Centroids: 12");
    EXPECT_EQ(transit[2], "Matches: 12");
    for (const char* name : {"RoutLabl.txt", "TResult.dta", "TranLoad.txt", "TranVols.txt", "StatLoad.txt",
                             "Revenue.txt", "SystemSt.txt", "TranDis.bin"}) {
        EXPECT_TRUE(fixture::FileExists(folder + "Reports/" + name)) << name;
    }
    // Transit trips were loaded: the system statistics (a heading, then a figure
    // at the start of each line) are not all zero.
    const std::string stats = fixture::ReadFile(folder + "Reports/SystemSt.txt");
    std::istringstream in(stats);
    double total = 0;
    for (std::string line; std::getline(in, line);) {
        std::istringstream figures(line);
        if (double x = 0; figures >> x) total += x;
    }
    EXPECT_GT(total, 0) << stats;
}

}  // namespace
}  // namespace kez
