// Averaging of a side network with its work copy: every volume attribute (the last
// value of one-way links, the last two of two-way links and connectors) becomes
// work + w (new - work), everything else is the new file's; the result takes the
// new file's name and both inputs are gone. A missing or shorter work copy stops
// the run naming it and leaves the inputs as they were.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace kez
