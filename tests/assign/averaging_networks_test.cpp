// The two networks of the averaging read into its frame with workers: on networks
// of 520 nodes and 1013 links of every kind (a link count no worker count divides,
// some links unstored, connectors and type-6 links with shape points, zones of both
// kinds), the frame's volumes, capacities, types, zone trips, counts and
// compatibility are those of a reading on one thread for MaxThreads 3 and 8, also
// when the Output or the Working network is incompatible or cut at a late record,
// and when the workers' stretches begin at lines that only look like records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "assign/averaging/averaging_networks.h"
#include "model/network/network_lines.h"
#include "support/loaded_network_project.h"

namespace kez {
namespace {

using fixture::LoadedProject;
using fixture::Network;
using fixture::Num;

constexpr int kNodes = 500;
constexpr int kLinks = 1013;
constexpr int kZones = 20;

// Intersections 1..500, then 20 zones (type 2 and type 6 by turns) with their
// intrazonal trips where the writer puts them; link k by k mod 8: 0-2 one-way,
// 3-4 two-way, 5 a connector with two shape points, 6 type 5, 7 type 6 with a shape
// point; every 97th unstored (A node 0). `volumes` scales the loaded volumes.
Network AveragedNetwork(double volumes) {
    Network net;
    fixture::UseExtendedClasses(net);
    net.scale = 1;
    net.systemSpeed = 60;
    net.startHour = 7;
    net.endHour = 7;
    for (int n = 1; n <= kNodes; ++n) {
        net.nodes.push_back({n, 100 * n, 0, 1, fixture::Values({0, 0, 0, 0, 1, 90, 0, 0, 0, 0, 0, 0, 0, 0}),
                             "Node " + std::to_string(n)});
    }
    for (int z = 1; z <= kZones; ++z) {
        const int type = z % 2 == 0 ? 6 : 2;
        std::vector<std::string> v = fixture::Values({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
        v[type == 2 ? 8 : 9] = Num(volumes * (z + 0.25));
        net.nodes.push_back({kNodes + z, 100 * z, 50, type, v, "Zone " + std::to_string(z)});
    }
    for (int k = 1; k <= kLinks; ++k) {
        const int a = 1 + (k - 1) % kNodes;
        const int b = 1 + (a + 1 + (k - 1) / kNodes) % kNodes;
        const double ab = volumes * (100 + 900 * std::fmod(k * 0.6180339887498949, 1.0));
        const double ba = volumes * (50 + 700 * std::fmod(k * 0.4142135623730951, 1.0));
        fixture::Link link;
        switch (k % 8) {
            case 0:
            case 1:
            case 2: {
                std::vector<std::string> v(19, "0");
                v[0] = "1S3M   d";
                v[1] = "60";
                v[2] = "10";
                v[3] = Num(k % 7);  // base volume
                v[4] = Num(1000 + k % 500);
                v[5] = "10";
                v[7] = Num(1 + k % 13);
                v[18] = Num(ab);
                link = {a, b, 1, v, "", {}};
                break;
            }
            case 3:
            case 4: {
                std::vector<std::string> v(31, "0");
                v[0] = "1S3cS3 D";
                v[1] = "60";
                v[2] = "10";
                v[3] = "9";
                v[4] = Num(k % 5);  // base volumes
                v[5] = Num(k % 3);
                v[6] = Num(1500 + k % 1300);
                v[7] = "10";
                v[8] = Num(2000 + k % 900);
                v[9] = Num(2 + k % 11);
                v[29] = Num(ab);
                v[30] = Num(ba);
                link = {a, b, 2, v, "", {}};
                break;
            }
            case 5:
                link = {kNodes + 1 + k % kZones, a, 3, fixture::Values({0, 60, 3, 3, 0, ab, ba}), "",
                        {{100 * a, 50}, {100 * a + 30, 70}}};
                break;
            case 6: link = {a, b, 5, {"1S3M    ", Num(ab)}, "", {}}; break;
            default: link = {a, b, 6, {"1S3MS3  ", Num(ab), Num(ba)}, "", {{100 * a + 10, 5}}}; break;
        }
        link.label = "Link " + std::to_string(k);
        if (k % 97 == 40) link.a = 0;
        net.links.push_back(link);
    }
    return net;
}

// Where the record labelled `label` begins in a network's text.
std::size_t RecordOf(const std::string& text, const std::string& label) {
    const std::size_t at = text.find("\r\n" + label + "\r\n");
    return text.rfind("\r\n", at - 1) + 2;
}

struct Case {
    const char* name;
    std::function<void(Network& working, Network& output)> change;
    std::function<void(std::string& working, std::string& output)> edit;
    bool compatible;
    int outputLinks;  // the Output network's link count the reading leaves; -1: the pass's, -2: one more
};

// The frame after both networks are read on `maxThreads`.
AveragingFrame ReadFrame(const Case& c, int maxThreads) {
    LoadedProject t;
    t.Read(AveragedNetwork(1));
    t.ctx.params.MaxThreads = maxThreads;
    t.ctx.run.ProcessorCount = 8;
    t.ctx.params.BaseMultiplier = 0.5;
    Network working = AveragedNetwork(1), output = AveragedNetwork(1.37);
    if (c.change) c.change(working, output);
    std::string workingText = working.Text(), outputText = output.Text();
    if (c.edit) c.edit(workingText, outputText);
    t.Write("Working.dta", workingText);
    t.Write("Output.dta", outputText);
    AveragingFrame frame;
    SizeAveragingArrays(t.ctx, frame);
    LoadAveragingNetworks(t.ctx, frame);
    EXPECT_FALSE(t.ctx.Stopped()) << t.p.LastBox();
    return frame;
}

TEST(AveragingNetworks, EveryWorkerCountReadsTheSameFrame) {
    // Link 1000 is one-way: its capacity is value 5.
    const std::vector<Case> cases = {
        {"alike networks", nullptr, nullptr, true, -1},
        {"another capacity at a late link of the Output network",
         [](Network&, Network& output) { output.links[999].values[4] = "1234"; }, nullptr, false, -1},
        {"the Output network cut inside a late link's values", nullptr,
         [](std::string&, std::string& output) {
             output.resize(output.find("\r\n", output.find("\r\nLink 988\r\n") + 12) + 30);
         },
         false, 988 - (988 + 57) / 97},
        {"the Output network cut inside a late record line", nullptr,
         [](std::string&, std::string& output) { output.resize(RecordOf(output, "Link 1001") + 9); }, false,
         1000 - (1000 + 57) / 97},
        {"more links in the Output network than the pass's",
         [](Network&, Network& output) { output.links.push_back(output.links[4]); }, nullptr, false, -2},
        {"the Output network without its section's end",
         [](Network&, Network& output) { output.omitLinkEnd = true; }, nullptr, false, -1},
        {"a late record line of the Working network that does not parse", nullptr,
         [](std::string& working, std::string&) { working.insert(RecordOf(working, "Link 970") + 2, "x"); }, false, -1},
        {"a late node record of the Output network that does not parse", nullptr,
         [](std::string&, std::string& output) { output.insert(RecordOf(output, "Node 400") + 2, "x"); }, false, 0},
        // The stretches begin at label lines and are read again from the chain's place.
        {"labels that read as link record lines",
         [](Network& working, Network& output) {
             for (Network* n : {&working, &output}) {
                 for (fixture::Link& l : n->links) l.label = "1 0 0 0 0 1 1 2 3 0";
             }
         },
         nullptr, true, -1},
        // A stretch that begins in the node section reads such a line as a link record.
        {"node record lines with a number more than they are read for", nullptr,
         [](std::string& working, std::string& output) {
             for (std::string* text : {&working, &output}) {
                 for (int n = 1; n <= kNodes; ++n) {
                     text->insert(text->find("\r\n", RecordOf(*text, "Node " + std::to_string(n))), " 0");
                 }
             }
         },
         true, -1},
        {"more values than a record holds at a late link of the Working network",
         [](Network& working, Network&) { working.links[940].values.assign(101, "0"); }, nullptr, false, -1},
    };
    // The texts give each of eight workers a stretch of their link sections.
    ASSERT_GE(AveragedNetwork(1).Text().size(), 16 * kLeastLineBytes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const AveragingFrame one = ReadFrame(c, 1);
        // Links 40, 137, ... are unstored.
        const int stored = kLinks - (kLinks + 57) / 97;
        EXPECT_EQ(one.compatible, c.compatible);
        EXPECT_EQ(one.linkCount[1], c.outputLinks == -1 ? stored : c.outputLinks == -2 ? stored + 1 : c.outputLinks);
        EXPECT_EQ(one.zoneCount[0], kZones);
        EXPECT_EQ(one.nodeCount[0], kNodes + kZones);
        EXPECT_NE(one.volumes[0][0][8], 0.0);
        for (const int maxThreads : {3, 8}) {
            SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
            const AveragingFrame o = ReadFrame(c, maxThreads);
            EXPECT_EQ(o.compatible, one.compatible);
            EXPECT_EQ(o.linkCount, one.linkCount);
            EXPECT_EQ(o.zoneCount, one.zoneCount);
            EXPECT_EQ(o.nodeCount, one.nodeCount);
            for (std::size_t net = 0; net < 2; ++net) {
                EXPECT_EQ(o.volumes[net][0], one.volumes[net][0]) << net;
                EXPECT_EQ(o.volumes[net][1], one.volumes[net][1]) << net;
                EXPECT_EQ(o.zoneValues[net], one.zoneValues[net]) << net;
            }
            EXPECT_EQ(o.workingCapacity, one.workingCapacity);
            EXPECT_EQ(o.workingType, one.workingType);
        }
    }
}

// A zone's intrazonal trips are read where the loaded network's writer puts them
// and nowhere else: where the centroid class holds the value after a type-6 zone's
// ninth as a text code (of digits, which reads as a number), the writer leaves the
// code and the averaging reads no trips of those zones; the type-2 zones' trips
// are read all the same, on one thread and on several.
TEST(AveragingNetworks, AZonesTripsAreReadWhereTheWriterPutsThem) {
    for (const bool code : {false, true}) {
        SCOPED_TRACE(code ? "a code of digits after a type-6 zone's ninth value" : "numbers only");
        const auto network = [code](double volumes) {
            Network net = AveragedNetwork(volumes);
            if (code) {
                net.nodeClasses[2].attributes[9] = {"Zone code", 'C', std::vector<std::string>(9, "Code")};
                for (fixture::Node& n : net.nodes) {
                    if (n.type == 6) n.values[9] = "11111111";
                }
            }
            return net;
        };
        for (const int maxThreads : {1, 8}) {
            LoadedProject t;
            t.Read(network(1));
            t.ctx.params.MaxThreads = maxThreads;
            t.ctx.run.ProcessorCount = 8;
            t.Write("Working.dta", network(1).Text());
            t.Write("Output.dta", network(1.37).Text());
            AveragingFrame frame;
            SizeAveragingArrays(t.ctx, frame);
            LoadAveragingNetworks(t.ctx, frame);
            ASSERT_FALSE(t.ctx.Stopped()) << t.p.LastBox();
            EXPECT_TRUE(frame.compatible);
            EXPECT_EQ(frame.zoneCount[0], kZones);
            for (int z = 1; z <= kZones; ++z) {
                const double trips = code && z % 2 == 0 ? 0.0 : z + 0.25;
                EXPECT_NEAR(frame.zoneValues[0][static_cast<std::size_t>(z)], trips, 1e-9) << z;
                EXPECT_NEAR(frame.zoneValues[1][static_cast<std::size_t>(z)], 1.37 * trips, 1e-9) << z;
            }
        }
    }
}

// A network whose header does not end gives the frame nothing; with neither header
// ending, the reading does not judge the pair, for any number of workers.
TEST(AveragingNetworks, NetworksWhoseHeadersDoNotEndGiveNoRecords) {
    const Case c{"neither header ends", nullptr,
                 [](std::string& working, std::string& output) {
                     for (std::string* text : {&working, &output}) {
                         const std::size_t at = text->find("END OF APPLICATION");
                         ASSERT_NE(at, std::string::npos);
                         (*text)[at] = 'X';
                     }
                 },
                 true, 0};
    for (const int maxThreads : {1, 3, 8}) {
        SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
        const AveragingFrame frame = ReadFrame(c, maxThreads);
        EXPECT_TRUE(frame.compatible);
        EXPECT_EQ(frame.linkCount, (std::array<int, 2>{0, 0}));
        EXPECT_EQ(frame.nodeCount, (std::array<int, 2>{0, 0}));
    }
}

}  // namespace
}  // namespace kez
