// Averaging of a side network with its work copy: every volume attribute (the last
// value of one-way links, the last two of two-way links and connectors) becomes
// work + w (new - work), everything else is the new file's; the result takes the
// new file's name and both inputs are gone. A missing or shorter work copy stops
// the run naming it and leaves the inputs as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "assign/averaging/averaging.h"
#include "model/text/text_format.h"
#include "support/network_fixture.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ScratchProject;

// The small network with its volume attributes set: link 3-4 (one-way) carries
// `oneWay`, link 4-5 (two-way) `ab` and `ba`, the connector 1-3 `ab` and `ba` too.
fixture::Network WithVolumes(double oneWay, double ab, double ba, double code = 42) {
    fixture::Network net = fixture::SmallNetwork("Vux 1.09");
    net.links[1].values = fixture::Values({code, 30, 0, 0, 0, 0, 0, oneWay});
    net.links[2].values = fixture::Values({11, 25, 1.5, 0, 0, 0, 0, 0, ab, ba});
    net.links[0].values = fixture::Values({0, 0, 0, ab, ba});
    return net;
}

std::string ShortReal(double x) { return FormatDefaultReal(x, 16); }

class SideNetworkAveragingTest : public ::testing::Test {
protected:
    void Write(const std::string& name, const fixture::Network& net) { p.Write(p.reports(), name, net.Text()); }
    std::string Read(const std::string& name) const { return p.Read(p.reports(), name); }

    ScratchProject p;
    Context& ctx = p.ctx;
};

TEST_F(SideNetworkAveragingTest, BlendsEachVolumeAttributeAndKeepsTheRest) {
    Write("ClassVolsB.dta", WithVolumes(200, 40, 400, 43));
    Write("WorkClassB.dta", WithVolumes(100, 80, 0, 42));
    AverageNetworkFile(ctx, "ClassVolsB", "WorkClassB", 0, 0, 0.25);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    const std::string averaged = Read("ClassVolsB.dta");
    EXPECT_FALSE(p.Exists(p.reports(), "WorkClassB.dta"));
    EXPECT_FALSE(p.Exists(p.reports(), "Workfile.dta"));
    for (const double v : {125.0, 70.0, 100.0}) {
        EXPECT_NE(averaged.find("\r\n" + ShortReal(v) + "\r\n"), std::string::npos) << v;
    }
    // The same file as averaging, with weight 1, a new file holding the blended
    // volumes: only the volumes are blended, the code and the rest come from the new file.
    ScratchProject q;
    q.Write(q.reports(), "ClassVolsB.dta", WithVolumes(125, 70, 100, 43).Text());
    q.Write(q.reports(), "WorkClassB.dta", WithVolumes(0, 0, 0, 42).Text());
    AverageNetworkFile(q.ctx, "ClassVolsB", "WorkClassB", 0, 0, 1);
    ASSERT_FALSE(q.ctx.Stopped()) << q.LastError();
    EXPECT_EQ(averaged, q.Read(q.reports(), "ClassVolsB.dta"));
}

TEST_F(SideNetworkAveragingTest, WeightZeroKeepsTheWorkVolumesAndIntervalsNameTheFiles) {
    ctx.run.DynamicRun = true;
    Write("Select3.DTA", WithVolumes(200, 40, 400));
    Write("WorkSelect3.DTA", WithVolumes(100, 80, 0));
    AverageNetworkFile(ctx, "Select", "WorkSelect", 0, 3, 0);
    ASSERT_FALSE(ctx.Stopped()) << p.LastError();
    const std::string averaged = Read("Select3.DTA");
    EXPECT_NE(averaged.find("\r\n" + ShortReal(100) + "\r\n"), std::string::npos);
    EXPECT_NE(averaged.find("\r\n" + ShortReal(80) + "\r\n" + ShortReal(0) + "\r\n"), std::string::npos);
    EXPECT_EQ(averaged.find(ShortReal(200)), std::string::npos);
    EXPECT_FALSE(p.Exists(p.reports(), "WorkSelect3.DTA"));
}

TEST_F(SideNetworkAveragingTest, AMissingOrShortWorkCopyStopsTheRunNamingIt) {
    struct Case {
        const char* name;
        bool writeWork;
        bool shortWork;
    };
    const Case cases[] = {{"missing", false, false}, {"shorter", true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchProject q;
        const std::string newText = WithVolumes(200, 40, 400).Text();
        fixture::Network work = WithVolumes(100, 80, 0);
        work.links.resize(3);
        work.omitLinkEnd = c.shortWork;
        if (c.writeWork) q.Write(q.reports(), "WorkClassC.dta", work.Text());
        q.Write(q.reports(), "ClassVolsC.dta", newText);
        AverageNetworkFile(q.ctx, "ClassVolsC", "WorkClassC", 0, 0, 0.5);
        EXPECT_TRUE(q.ctx.Stopped());
        EXPECT_NE(q.LastError().find("WorkClassC.dta"), std::string::npos) << q.LastError();
        EXPECT_EQ(q.Read(q.reports(), "ClassVolsC.dta"), newText);
        EXPECT_EQ(q.Exists(q.reports(), "WorkClassC.dta"), c.writeWork);
        EXPECT_FALSE(q.Exists(q.reports(), "Workfile.dta"));
    }
}

// The small network's links repeated until the file has lines for many stretches
// of eight workers (a count no thread count divides): link k's volumes grow with k.
fixture::Network Repeated(int copies, double pass) {
    const fixture::Network base = fixture::SmallNetwork("Vux 1.09");
    fixture::Network net = base;
    net.links.clear();
    for (int k = 0; k < copies; ++k) {
        for (fixture::Link link : base.links) {
            if (link.values.size() >= 2) {
                link.values.back() = fixture::Num(pass * (k + 1) / 3);
                link.values[link.values.size() - 2] = fixture::Num(pass * k + 0.5);
            }
            net.links.push_back(link);
        }
    }
    return net;
}

// With workers the averaged file's lines are formatted in stretches joined in order:
// the file, the class volumes and the totals it fills, and the stops on a shorter
// work copy or on more links than the pass's network holds, are those of one thread.
TEST(SideNetworkAveraging, LargeFilesAverageAndStopAlikeOnAnyNumberOfThreads) {
    struct Case {
        const char* name;
        int workLinks;  // links of the work copy (its end omitted when fewer)
        int networkLinks;
        std::string stop;  // the text the box shows; "" when it goes through
    };
    const int copies = 171;
    const fixture::Network fresh = Repeated(copies, 2);
    const int links = static_cast<int>(fresh.links.size());
    const Case cases[] = {
        {"whole", links, links, ""},
        {"a shorter work copy", links - 7, links, "WorkClassB.dta"},
        {"more links than the network", links, links - 100,
         "Supplied networks are incompatible!\n\rClassVolsB.dta: more links than the " + std::to_string(links - 100) +
             " of the network of the pass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        struct Outcome {
            std::string averaged, message;
            std::vector<double> ab, ba;
            double vdt = 0;
        };
        std::vector<Outcome> outcomes;
        for (const int maxThreads : {1, 2, 8}) {
            SCOPED_TRACE("MaxThreads " + std::to_string(maxThreads));
            ScratchProject q;
            q.ctx.params.MaxThreads = maxThreads;
            q.ctx.run.ProcessorCount = 8;
            q.ctx.model.network.LinkCount = c.networkLinks;
            fixture::Network work = Repeated(copies, 1);
            work.links.resize(static_cast<std::size_t>(c.workLinks));
            work.omitLinkEnd = c.workLinks < links;
            q.Write(q.reports(), "ClassVolsB.dta", fresh.Text());
            q.Write(q.reports(), "WorkClassB.dta", work.Text());
            DirectedLinkVolumes volumes;
            for (LinkVolumes& direction : volumes) direction.assign(static_cast<std::size_t>(c.networkLinks) + 1, 0.0);
            AverageNetworkFile(q.ctx, "ClassVolsB", "WorkClassB", 2, 0, 0.25, &volumes);
            EXPECT_EQ(q.ctx.Stopped(), !c.stop.empty());
            Outcome o;
            o.averaged = q.Read(q.reports(), "ClassVolsB.dta");
            o.message = q.LastError();
            const std::size_t folder = o.message.find('/'), name = o.message.rfind('/');
            if (folder != std::string::npos) o.message.erase(folder, name + 1 - folder);
            o.ab = volumes[0];
            o.ba = volumes[1];
            o.vdt = q.ctx.model.emissions.ClassStreetVDT[2] + q.ctx.model.emissions.ClassConnectorVDT[2];
            EXPECT_NE(o.message.find(c.stop), std::string::npos) << o.message;
            EXPECT_FALSE(q.Exists(q.reports(), "Workfile.dta"));
            if (c.stop.empty()) {
                EXPECT_GE(std::count(o.averaged.begin(), o.averaged.end(), '\n'), 8 * 2 * 256);
                EXPECT_FALSE(q.Exists(q.reports(), "WorkClassB.dta"));
            } else {
                // Both inputs as they were.
                EXPECT_EQ(o.averaged, fresh.Text());
                EXPECT_EQ(q.Read(q.reports(), "WorkClassB.dta"), work.Text());
            }
            if (!outcomes.empty()) {
                EXPECT_TRUE(o.averaged == outcomes.front().averaged);
                EXPECT_EQ(o.message, outcomes.front().message);
                EXPECT_EQ(o.ab, outcomes.front().ab);
                EXPECT_EQ(o.ba, outcomes.front().ba);
                EXPECT_EQ(o.vdt, outcomes.front().vdt);
            }
            outcomes.push_back(o);
        }
    }
}

}  // namespace
}  // namespace kez
