// The loaded-network writer with workers: on a network of 2101 links of every kind
// (one-way, two-way with both-ways and per-direction counts, connectors, types 5 and
// 6, shape points, metered ramps that only the calling thread times) and 1303 nodes
// (402 zones, whose intrazonal trips are written by their running number), the
// ordinary call and the update after averaging write the same files, make the same
// service calls with the same totals (bit for bit), count the same zones, and give
// the same History and the same stop, naming the same link or line, for MaxThreads
// 1, 2, 3 and 8. The node and link sections are copied in pieces that the calling
// thread joins in order as they are done, copying pieces itself while the next is
// not (with one worker, most of them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "assign/assign_services.h"
#include "assign/network/loaded_network_state.h"
#include "model/text/text_format.h"
#include "support/loaded_network_project.h"

namespace kez {
namespace {

using fixture::LoadedProject;
using fixture::Network;
using fixture::Num;

constexpr int kNodes = 300;
constexpr int kLinks = 2101;
// Nodes in no link after the ramps' end, and the zones of the network.
constexpr int kMoreNodes = 1000;
constexpr int kZones = 2 + 2 * kMoreNodes / 5;

// Volumes of link k that differ in all their bits, so that a sum taken in another
// order comes out otherwise.
double VolumeAB(int k) { return 100 + 900 * std::fmod(k * 0.6180339887498949, 1.0); }
double VolumeBA(int k) { return 50 + 700 * std::fmod(k * 0.4142135623730951, 1.0); }

// The intrazonal trips of zone z (by its running number).
double ZoneTrips(int z) { return 10 + 90 * std::fmod(z * 0.7071067811865476, 1.0); }

// Intersections 1..300, two zones (301 type 2, 302 type 6) and the ramps' end 303,
// then nodes in no link, by their number mod 5: zones of types 2 and 6, externals,
// intersections. Link k joins node a to a node 1..8 further on (no two links alike).
// By k mod 10: 0-3 one-way (every 97th a metered ramp to 303), 4-6 two-way (5
// counted both ways together), 7 a connector from a zone, 8 type 5, 9 type 6 with
// two shape points. `volumes` scales the volumes the links carry as values, and the
// zones' trips (the networks the averaging reads).
Network ManyLinks(double volumes = 0) {
    Network net;
    fixture::UseExtendedClasses(net);
    net.scale = 1;
    net.systemSpeed = 60;
    net.startHour = 7;
    net.endHour = 7;
    for (int n = 1; n <= kNodes; ++n) {
        net.nodes.push_back({n, 100 * n, 0, 1, fixture::Values({0, 0, 0, 0, 1, 90, 0, 0, 0, 0, 0, 0, 0, 0}), ""});
    }
    const auto zone = fixture::Values({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    net.nodes.push_back({kNodes + 1, 0, 100, 2, zone, "Zone A"});
    net.nodes.push_back({kNodes + 2, 0, 200, 6, zone, "Zone B"});
    net.nodes.push_back({kNodes + 3, 0, 300, 4, fixture::Values({0, 0, 0}), ""});  // the ramps' end
    int zones = 2;
    for (int n = kNodes + 4; n < kNodes + 4 + kMoreNodes; ++n) {
        const int type = n % 5 == 0 ? 2 : n % 5 == 1 ? 6 : n % 5 == 2 ? 5 : 1;
        std::vector<std::string> values = fixture::Values({0, 0, 0, 0, 1, 90, 0, 0, 0, 0, 0, 0, 0, 0});
        if (type == 2 || type == 6) {
            values = zone;
            values[type == 2 ? 8 : 9] = Num(volumes * ZoneTrips(++zones));  // the trips' value
        } else if (type == 5) {
            values.resize(19, "0");
        }
        net.nodes.push_back({n, 10 * n + 3, 77, type, values, n % 3 == 0 ? "" : "Node " + std::to_string(n)});
    }
    for (int k = 1; k <= kLinks; ++k) {
        const int a = 1 + (k - 1) % kNodes;
        const int b = 1 + (a + (k - 1) / kNodes) % kNodes;
        const double ab = volumes * VolumeAB(k), ba = volumes * VolumeBA(k);
        const std::string label = k % 3 == 0 ? "" : "Link " + std::to_string(k);
        switch (k % 10) {
            case 0:
            case 1:
            case 2:
            case 3: {
                std::vector<std::string> v(19, "0");
                const bool ramp = k % 97 == 0;
                v[0] = ramp ? "1M3F   d" : "1S3M   d";
                v[1] = "60";
                v[2] = "10";
                v[3] = Num(k % 7);  // base volume
                v[4] = Num(1000 + k % 500);
                v[5] = "10";
                v[7] = Num(1 + k % 13);  // length
                v[9] = Num(0.01 * (k % 20));
                v[18] = Num(ab);
                net.links.push_back({a, ramp ? kNodes + 3 : b, 1, v, label, {}});
                break;
            }
            case 4:
            case 5:
            case 6: {
                std::vector<std::string> v(31, "0");
                v[0] = k % 10 == 5 ? "1S3MS3 B" : "1S3cS3 D";
                v[1] = "60";
                v[2] = "10";
                v[3] = "9";
                v[6] = Num(1500 + k % 1300);
                v[7] = "10";
                v[8] = Num(2000 + k % 900);
                v[9] = Num(2 + k % 11);
                v[29] = Num(ab);
                v[30] = Num(ba);
                net.links.push_back({a, b, 2, v, label, {}});
                break;
            }
            case 7:
                net.links.push_back({kNodes + 1, a, 3, fixture::Values({0, 60, 3, 3, 0, ab, ba}), label,
                                     {{100 * a, 50}, {100 * a + 30, 70}}});
                break;
            case 8: net.links.push_back({kNodes + 2, a, 5, {"1S3M    ", Num(ab)}, label, {}}); break;
            default:
                net.links.push_back(
                    {a, b, 6, {"1S3MS3  ", Num(ab), Num(ba)}, label, {{100 * a + 10, 5}, {100 * b, 9}}});
                break;
        }
    }
    return net;
}

// The many links and one more than the network read, labelled "Past the read".
Network MoreLinks() {
    Network more = ManyLinks();
    more.links.push_back(more.links[4]);
    more.links.back().label = "Past the read";
    return more;
}

// What one call leaves: every file of the folder, the service calls, the totals the
// reports got (bit for bit), the RMS change, the History and the last box.
struct Outcome {
    std::map<std::string, std::string> files;
    std::vector<std::string> calls;
    std::vector<double> totals;
    CountRangeStatistics counts;
    double rms = 0;
    int averagedZones = 0;
    std::vector<std::string> history;
    std::string box;
    bool stopped = false;
};

struct Case {
    const char* name;
    bool averaging;
    std::function<void(Network&)> change;  // of the network read (and of both averaged networks)
    std::function<void(LoadedProject&)> set;
    std::string box;  // the stop's box, "" for none
};

Outcome RunCall(const Case& c, int maxThreads) {
    LoadedProject t;
    Network net = ManyLinks();
    if (c.change) c.change(net);
    t.Read(net);
    Context& ctx = t.ctx;
    ctx.params.MaxThreads = maxThreads;
    ctx.run.ProcessorCount = 8;
    ctx.params.SecondWayAdd = 0.5;
    ctx.params.RampTwoLaneCapacity = 2000;
    ctx.params.VHTClasses = 'Y';
    ctx.params.BaseInMOE = 'Y';
    Outcome o;
    ctx.loadedNetwork->services.WriteMOEReport = [&o](Context&, const ClassTotals& distance,
                                                      const ClassTotals& minutes, double cd, double cm, int) {
        o.totals.insert(o.totals.end(), distance.begin(), distance.end());
        o.totals.insert(o.totals.end(), minutes.begin(), minutes.end());
        o.totals.push_back(cd);
        o.totals.push_back(cm);
    };
    std::string counts;
    for (int k = 1; k <= kLinks; k += 5) counts += std::to_string(k) + " " + std::to_string(k % 2) + " 400\r\n";
    t.Write("GrdCount1.tmp", counts);
    if (c.averaging) {
        ctx.params.Select = 'N';
        ctx.params.TableRefine = 'N';
        ctx.params.Output = 'Y';
        ctx.params.EquilibriumIter = 10;
        ctx.params.IncrementalExponent = 1;
        ctx.params.LinkVols = 'Y';
        ctx.run.RemainingPasses = 9;
        t.Write("Move2.tmp", "");
        t.Write("LinkVols.txt", "");
        Network working = ManyLinks(1), output = ManyLinks(1.37);
        if (c.change) c.change(working), c.change(output);
        working.WriteTo(t.p.folder + "Working.dta");
        output.WriteTo(t.p.folder + "Output.dta");
    } else {
        for (int k = 1; k <= kLinks; ++k) t.SetVolume(k, VolumeAB(k), VolumeBA(k));
        std::vector<double>& trips = ctx.model.loadedDemand.IntrazonalTrips;
        trips.assign(kZones + 1, 0.0);
        for (int z = 1; z <= kZones; ++z) trips[static_cast<std::size_t>(z)] = ZoneTrips(z);
    }
    if (c.set) c.set(t);
    if (c.averaging) {
        AverageVolumes(ctx, 0);
    } else {
        CreateLoadedNetwork(ctx, 1, false, 0);
    }
    // Without the scratch folder, which differs from project to project.
    auto local = [&t](std::string text) {
        for (std::size_t at; (at = text.find(t.p.folder)) != std::string::npos;) text.erase(at, t.p.folder.size());
        return text;
    };
    for (const auto& entry : std::filesystem::directory_iterator(t.p.folder)) {
        const std::string name = entry.path().filename().string();
        o.files[name] = local(t.Text(name));
    }
    o.calls = t.calls;
    o.counts = t.reported;
    o.rms = ctx.model.IntervalRMSChange[0];
    o.averagedZones = ctx.model.odRows.AveragedZoneCount;
    for (const std::string& line : t.p.host.historyLines) o.history.push_back(local(line));
    o.box = local(t.p.LastBox());
    o.stopped = ctx.Stopped();
    return o;
}

// Link k's value `at` (0 the code).
void SetValue(Network& net, int k, std::size_t at, const std::string& value) {
    net.links[static_cast<std::size_t>(k - 1)].values[at] = value;
}

TEST(LoadedNetworkThreads, EveryWorkerCountWritesAndStopsAlike) {
    // A copy of the network read whose link 1417 has a shape point that is no number.
    auto badShape = [](LoadedProject& t) {
        std::string text = t.Text("Net.dta");
        const std::size_t label = text.find("Link 1417\r\n");
        ASSERT_NE(label, std::string::npos);
        // Its first shape line follows the label, the code and six values (a connector).
        std::size_t at = label;
        for (int line = 0; line < 8; ++line) at = text.find("\r\n", at) + 2;
        text.insert(at, "x");
        t.Write("Other.dta", text);
        t.ctx.model.network.NetworkFileName = t.p.folder + "Other.dta";
    };
    // A copy of the network read whose node 1118 has its record line run on over two lines.
    auto nodeLineRunsOn = [](LoadedProject& t) {
        std::string text = t.Text("Net.dta");
        const std::size_t line = text.find("\r\n1 11183 77 0 1118 ");
        ASSERT_NE(line, std::string::npos);
        text.replace(text.find(' ', line + 21), 1, "\r\n");
        t.Write("Other.dta", text);
        t.ctx.model.network.NetworkFileName = t.p.folder + "Other.dta";
    };
    // A copy of the network read with zones past the most allowed after its nodes.
    auto tooManyZones = [](LoadedProject& t) {
        Network more = ManyLinks();
        for (int n = 0; n <= 6000 - kZones; ++n) more.nodes.push_back({5000 + n, n, 5, 2 + 4 * (n % 2), {}, ""});
        more.WriteTo(t.p.folder + "Other.dta");
        t.ctx.model.network.NetworkFileName = t.p.folder + "Other.dta";
    };
    // The link past those read is named by its record line, above its label.
    const std::string moreText = MoreLinks().Text();
    const auto labelAt = static_cast<std::ptrdiff_t>(moreText.find("Past the read"));
    const auto pastTheRead = std::count(moreText.begin(), moreText.begin() + labelAt, '\n');
    const Case cases[] = {
        {"the ordinary call", false, nullptr, nullptr, ""},
        {"the update after averaging", true, nullptr, nullptr, ""},
        {"a heavy-vehicle share above 1", false, [](Network& n) { SetValue(n, 1501, 9, "1.5"); }, nullptr,
         "HV Proportion > One!\n\rNet.dta: Link is 1501"},
        // The later link's range may finish first: the earlier link is named.
        {"too large a volume, and a heavy-vehicle share above 1 later", false,
         [](Network& n) {
             SetValue(n, 1302, 4, "1e-300");
             SetValue(n, 2001, 9, "1.5");
         },
         nullptr, "Excessive volume/capacity on a link!\n\rNet.dta: Link is 1302"},
        {"too large an averaged volume", true, [](Network& n) { SetValue(n, 803, 4, "1e-300"); }, nullptr,
         "Excessive volume/capacity on a link!\n\rNet.dta: Link is 803"},
        {"a shape point that is not a number", false, nullptr, badShape, "Problem reading network file.\n\rOther.dta "},
        {"more links than the network read", false, nullptr,
         [](LoadedProject& t) {
             MoreLinks().WriteTo(t.p.folder + "Other.dta");
             t.ctx.model.network.NetworkFileName = t.p.folder + "Other.dta";
         },
         "Problem reading network file.\n\rOther.dta line " + std::to_string(pastTheRead) +
             ": more links than the network read, link 2102"},
        {"a node record line that runs on", false, nullptr, nodeLineRunsOn,
         "Problem reading network file.\n\rOther.dta "},
        {"a zone past the most allowed", false, nullptr, tooManyZones,
         "Too many centroids and externals!\n\rMaximum is 6000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome one = RunCall(c, 1);
        EXPECT_EQ(one.stopped, !c.box.empty()) << one.box;
        EXPECT_EQ(one.box.substr(0, c.box.size()), c.box);
        if (c.box.empty()) {
            ASSERT_EQ(one.totals.size(), 30U);
            EXPECT_GT(one.files.at("Output.dta").size(), 100000U);
            EXPECT_FALSE(one.files.at("groundvol1.tmp").empty());
            if (c.averaging) {
                EXPECT_GT(one.rms, 0);
                EXPECT_EQ(one.averagedZones, kZones + kMoreNodes / 5);
            } else {
                // The last zone's trips, written by its number.
                EXPECT_NE(one.files.at("Output.dta").find(FormatDefaultReal(ZoneTrips(kZones))), std::string::npos);
            }
        }
        for (const int maxThreads : {2, 3, 8}) {
            SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
            const Outcome o = RunCall(c, maxThreads);
            EXPECT_EQ(o.files.size(), one.files.size());
            for (const auto& [name, text] : one.files) {
                EXPECT_TRUE(o.files.count(name) == 1 && o.files.at(name) == text) << name;
            }
            EXPECT_EQ(o.calls, one.calls);
            EXPECT_EQ(o.totals, one.totals);
            EXPECT_EQ(o.counts.RangeSquaredError, one.counts.RangeSquaredError);
            EXPECT_EQ(o.counts.RangeVolumeTotal, one.counts.RangeVolumeTotal);
            EXPECT_EQ(o.counts.RangeLinkCount, one.counts.RangeLinkCount);
            EXPECT_EQ(o.rms, one.rms);
            EXPECT_EQ(o.averagedZones, one.averagedZones);
            EXPECT_EQ(o.history, one.history);
            EXPECT_EQ(o.box, one.box);
            EXPECT_EQ(o.stopped, one.stopped);
        }
    }
}

}  // namespace
}  // namespace kez
