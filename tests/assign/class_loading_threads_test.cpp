// A loading of 55 origins on a generated grid, with trees from path building:
// the class, select-link and turning volumes are bit-identical and the record,
// turning-movement and movement files byte-identical for MaxThreads 1, 2, 3 and
// 8 (eight processors; 55 origins share evenly among none of those worker
// counts), with each zone loaded at its centroid and with each zone spread over
// two loading nodes (micro trips too). Where two origins' trips leave the
// fixed-point range, the run stops with the same message and the same records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <map>
#include <ostream>

#include "assign/assign_services.h"
#include "paths/paths_services.h"
#include "paths/preparation/intersection_turns.h"
#include "support/loading_fixture.h"
#include "support/memory_network.h"

namespace kez {
namespace {

struct Outcome {
    std::vector<double> volumes;
    std::map<std::string, std::string> files;
    std::string error;
};

// A loading of the test table: zones at centroids or spread, and whether two
// origins (28 and 41, loaded by different workers) have trips beyond the range.
struct LoadCase {
    const char* name;
    bool spread, overflow;
};
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

// Zone spreading: zone k loads at the intersection of its connector (share 0.75)
// and the one before it (0.25); "ZoneSplit.tmp" lists them in that order. Every
// fourth origin has micro trips from its second loading node.
void SpreadZones(fixture::LoadProject& p) {
    p.ctx.params.ZoneSpread = 'Y';
    p.ctx.params.AddMTrips = 'Y';
    NetworkState& net = p.ctx.model.network;
    std::string split;
    for (int k = 1; k <= net.CentroidCount; ++k) {
        NodeRecord& zone = net.NetworkNodes[static_cast<std::size_t>(net.ZoneNodeIndex[static_cast<std::size_t>(k - 1)])];
        const int i = 2 * k;  // the grid puts zone k's connector at intersection 2k
        zone.NumberIntersections = 2;
        zone.IntersectionList = {0, i, i - 1};
        zone.ZoneSplit = {0, 0.75, 0.25};
        zone.PixelCount = {0, 300, 100};
        split += std::to_string(k) + " 2\r\n" + std::to_string(i) + " 0.75\r\n" + std::to_string(i - 1) + " 0.25\r\n";
    }
    p.Write(p.temp(), "ZoneSplit.tmp", split);
}

void SpreadMicroTrips(fixture::LoadProject& p) {
    const int zones = p.ctx.model.network.ZoneCount;
    std::string table;
    for (int c = 1; c <= 10; ++c) {
        for (int z = 1; z <= zones; ++z) {
            const bool some = c == 1 && z % 4 == 1;
            table += "1 " + std::to_string(c) + " " + std::to_string(z) + (some ? " 1\r\n" : " 0\r\n");
            if (!some) continue;
            table += "2 2\r\n";
            table += "1 " + std::to_string(z * 5 % zones + 1) + " 300\r\n";
            table += "2 " + std::to_string(z * 11 % zones + 1) + " 7\r\n";
        }
    }
    p.Write(p.temp(), "BigMicroODTable.txt", table);
    LoadMicroTripsSpread(p.ctx);
}

Outcome LoadGrid(int maxThreads, const LoadCase& c) {
    const bool spread = c.spread;
    fixture::LoadProject p;
    p.ctx.run.ProcessorCount = 8;
    p.ctx.params.MaxThreads = maxThreads;
    p.ctx.params.Select = 'Y';
    p.ctx.params.TurnMove = 'Y';
    p.ctx.params.TableRefine = 'Y';
    fixture::BuildGrid(p.ctx, {.cols = 11, .rows = 10, .maxTime = 3, .zoneEvery = 2, .seed = 3});
    if (spread) SpreadZones(p);
    BuildAllPaths(p.ctx);
    WriteTurns(p.ctx);
    EXPECT_FALSE(p.ctx.Stopped()) << p.LastError();
    EXPECT_EQ(p.ctx.run.ThreadCount, std::min(maxThreads - 1, 8));
    const NetworkState& net = p.ctx.model.network;
    EXPECT_GE(net.ZoneCount, 50);
    p.AllocateTables();
    for (int o = 1; o <= net.ZoneCount; ++o) {
        for (int d = 1; d <= net.ZoneCount; ++d) {
            p.ctx.model.TripTable[static_cast<std::size_t>(o)][static_cast<std::size_t>(d)] =
                static_cast<float>(((o * 7 + d * 3) % 11) * 0.37);
        }
    }
    std::map<int, std::string> labels;
    std::string counts;
    for (int l = 1; l <= net.LinkCount; ++l) {
        if (l % 35 == 0) labels[l] = "<ST>";
        else if (l % 5 == 0) labels[l] = "<T>";
        else if (l % 7 == 0) labels[l] = "<S>";
        if (l % 9 == 0) counts += std::to_string(l) + " " + std::to_string(l % 2) + " 100\r\n";
    }
    p.Labels(labels);
    p.Write(p.temp(), "grdcount1.tmp", counts);
    p.ctx.model.network.SelectLinksPresent = true;
    if (spread) SpreadMicroTrips(p);
    if (c.overflow) {
        p.ctx.model.TripTable[41][3] = 2e8f;
        p.ctx.model.TripTable[28][7] = 2e8f;
    }
    AssignClass(p.ctx, 1);
    Outcome out;
    if (c.overflow) {
        EXPECT_TRUE(p.ctx.Stopped());
        out.error = p.LastError();
        out.files["Select.txt"] = p.Read(p.reports(), "Select.txt");
        out.files["Ground.tmp"] = p.Read(p.temp(), "Ground.tmp");
        return out;
    }
    EXPECT_FALSE(p.ctx.Stopped()) << p.LastError();
    for (int l = 1; l <= net.LinkCount; ++l) {
        for (int j = 0; j <= 1; ++j) {
            out.volumes.push_back(p.Volume(1, 1, l, j));
            out.volumes.push_back(p.SelectLinkVolume(1, 1, l, j));
        }
    }
    out.files["Select.txt"] = p.Read(p.reports(), "Select.txt");
    out.files["TurnMove.txt"] = p.Read(p.reports(), "TurnMove.txt");
    out.files["Ground.tmp"] = p.Read(p.temp(), "Ground.tmp");
    out.files["Move1.tmp"] = p.Read(p.temp(), "Move1.tmp");
    if (spread) out.files["SprdVols.txt"] = p.Read(p.reports(), "SprdVols.txt");
    return out;
}

class ClassLoadingThreads : public testing::TestWithParam<LoadCase> {};

TEST_P(ClassLoadingThreads, VolumesAndFilesDoNotDependOnTheThreads) {
    const LoadCase& c = GetParam();
    const Outcome first = LoadGrid(1, c);
    for (const auto& [name, text] : first.files) EXPECT_GT(text.size(), 100u) << name;
    if (c.overflow) {
        EXPECT_NE(first.error.find("Link volume out of range!"), std::string::npos) << first.error;
        EXPECT_NE(first.error.find("Link is"), std::string::npos) << first.error;
    }
    for (const int maxThreads : {2, 3, 8}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
        const Outcome other = LoadGrid(maxThreads, c);
        EXPECT_EQ(other.error, first.error);
        ASSERT_EQ(other.volumes.size(), first.volumes.size());
        for (std::size_t i = 0; i < first.volumes.size(); ++i) {
            // Bit for bit, not within a tolerance.
            EXPECT_EQ(std::memcmp(&other.volumes[i], &first.volumes[i], sizeof(double)), 0) << i;
        }
        for (const auto& [name, text] : first.files) EXPECT_TRUE(other.files.at(name) == text) << name;
    }
}

INSTANTIATE_TEST_SUITE_P(, ClassLoadingThreads,
                         testing::Values(LoadCase{"Centroids", false, false}, LoadCase{"ZoneSpread", true, false},
                                         LoadCase{"TwoOriginsOutOfRange", false, true}),
                         [](const testing::TestParamInfo<LoadCase>& param) { return param.param.name; });

// Worker 0's origins (trees from one path worker) dealt round to `workers`
// loading workers, each origin with its tree and slices.
void DealOrigins(fixture::LoadProject& p, int workers) {
    const NetworkState& net = p.ctx.model.network;
    const std::size_t tree = 3 * (2 * static_cast<std::size_t>(net.LinkCount) + static_cast<std::size_t>(net.NodeCount));
    const std::size_t slices = 2 * static_cast<std::size_t>(net.LinkCount);
    const std::string list = p.Read(p.temp(), "PathThread0-.tmp");
    const std::string trees = p.Read(p.temp(), "Skims0.tmp");
    const std::string slicesText = p.Read(p.temp(), "Slices0.tmp");
    std::vector<std::string> lists(static_cast<std::size_t>(workers)), treeParts(lists), sliceParts(lists);
    std::size_t i = 0, at = 0;
    while (at < list.size()) {
        const std::size_t end = list.find("\r\n", at);
        const std::size_t w = i % lists.size();
        lists[w] += list.substr(at, end - at + 2);
        treeParts[w] += trees.substr(i * tree, tree);
        sliceParts[w] += slicesText.substr(i * slices, slices);
        at = end + 2;
        ++i;
    }
    ASSERT_GE(i, lists.size());
    ASSERT_EQ(trees.size(), i * tree);
    for (std::size_t w = 0; w < lists.size(); ++w) {
        const std::string k = std::to_string(w);
        p.Write(p.temp(), "PathThread" + k + "-.tmp", lists[w]);
        p.Write(p.temp(), "Skims" + k + ".tmp", treeParts[w]);
        p.Write(p.temp(), "Slices" + k + ".tmp", sliceParts[w]);
    }
    p.ctx.run.ThreadCount = workers - 1;
}

// The workers' tables are summed by link range. Four loading workers' first
// origins send 7 x 10^7 vehicles each to one zone: each worker's volumes are in
// the fixed-point range, the sums on the links their paths share are not. The
// run stops with the same message naming the same link, and with the same
// volumes, however many ranges (1, 2, 5, 8 on 8 processors) take the sums.
TEST(ClassLoadingSums, AnOverflowOfTheSumsIsTheSameForAnyRanges) {
    fixture::LoadProject p;
    p.ctx.run.ProcessorCount = 8;
    p.ctx.params.MaxThreads = 1;
    fixture::BuildGrid(p.ctx, {.cols = 11, .rows = 10, .maxTime = 3, .zoneEvery = 2, .seed = 3});
    BuildAllPaths(p.ctx);
    WriteTurns(p.ctx);
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
    const NetworkState& net = p.ctx.model.network;
    ASSERT_NE((net.LinkCount + 1) % 8, 0);
    p.Labels({});
    DealOrigins(p, 4);
    const std::vector<int> origins = {1, 2, 3, 4};  // the first origin of each worker
    const int destination = 30;
    const auto load = [&](int maxThreads) {
        p.ctx.params.MaxThreads = maxThreads;
        p.ctx.run.RunStopped = false;
        p.AllocateTables();
        for (const int o : origins) {
            p.ctx.model.TripTable[static_cast<std::size_t>(o)][static_cast<std::size_t>(destination)] = 7e7f;
        }
        AssignClass(p.ctx, 1);
        EXPECT_TRUE(p.ctx.Stopped());
        std::vector<double> volumes;
        for (int l = 1; l <= net.LinkCount; ++l) {
            for (int j = 0; j <= 1; ++j) volumes.push_back(p.Volume(1, 1, l, j));
        }
        return std::make_pair(p.LastError(), volumes);
    };
    const auto first = load(1);
    EXPECT_NE(first.first.find("Link volume out of range!"), std::string::npos) << first.first;
    EXPECT_NE(first.first.find("Link is"), std::string::npos) << first.first;
    for (const int maxThreads : {2, 5, 9}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
        const auto other = load(maxThreads);
        EXPECT_EQ(other.first, first.first);
        EXPECT_TRUE(other.second == first.second);
    }
}

}  // namespace
}  // namespace kez
