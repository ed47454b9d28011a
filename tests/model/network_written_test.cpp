// The readers of written networks: values by position, the file names of intervals
// and samples, and the fatal error for a missing or cut-short file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <string>

#include "model/network/network_written.h"
#include "support/network_fixture.h"

namespace kez {
namespace {

using fixture::Network;
using fixture::Project;
using fixture::Values;

// The small network read at this pass (its one-way class with capacity changes,
// the 15th of 19 attributes named "Capacity Change", when asked), and a written copy
// whose links carry volumes.
struct WrittenFixture {
    explicit WrittenFixture(bool capacityChanges = false) {
        net = fixture::SmallNetwork("Vux 1.09");
        if (capacityChanges) {
            net.linkClasses[1].attributes = fixture::Attributes(19, "Link value");
            net.linkClasses[1].attributes[14].name = "Capacity Change";
        }
        p.Read(net);
        EXPECT_FALSE(p.ctx.Stopped()) << p.LastBox();
        // Link 2 (one-way): 15 values with a capacity change of 500 in intervals 2..4,
        // volume 170 last. Link 3 (two-way): 31 values, volumes 30 and 31 last.
        net.links[1].values = Values({42, 30, 4, 0, 1800, 0, 0, 0, 0, 0, 0, 0, 2, 4, 500, 170});
        std::vector<std::string> twoWay(31, "0");
        twoWay[6] = "1700";
        twoWay[29] = "30";
        twoWay[30] = "31";
        net.links[2].values = twoWay;
    }
    void Write(const std::string& file) const { Write(file, net.Text()); }
    void Write(const std::string& file, const std::string& text) const {
        std::ofstream(p.folder + file, std::ios::binary) << text;
    }
    std::vector<double> Array() const { return std::vector<double>(8, -1.0); }
    Project p;
    Network net;
};

TEST(NetworkWritten, LinkVolumesByPositionAndDirections) {
    WrittenFixture w;
    w.Write("Working2.dta");
    auto ab = w.Array();
    auto ba = w.Array();
    int directions = 0;
    ReadLinkVolumes(w.p.ctx, 2, ab, ba, false, directions);
    ASSERT_FALSE(w.p.ctx.Stopped()) << w.p.LastBox();
    EXPECT_EQ(ab[2], 170);
    EXPECT_EQ(ba[2], 0);
    EXPECT_EQ(ab[3], 30);
    EXPECT_EQ(ba[3], 31);
    // Links 1 and 6 are connectors (two directions), 2 and 5 one-way, 3, 4 and 7 two-way.
    EXPECT_EQ(directions, 2 + 1 + 2 + 2 + 1 + 2 + 2);
}

// Values 13-15 of a one-way link are a capacity change only where the network has
// capacity changes; elsewhere they are other values the run does not read.
TEST(NetworkWritten, CapacityChangeOnlyInsideItsIntervals) {
    for (const bool changes : {true, false}) {
        WrittenFixture w(changes);
        for (const int interval : {3, 5}) {
            SCOPED_TRACE(std::string(changes ? "capacity changes" : "no capacity changes") + ", interval " +
                         std::to_string(interval));
            w.Write("Output" + std::to_string(interval) + ".dta");
            auto vab = w.Array(), vba = w.Array(), cab = w.Array(), cba = w.Array();
            ReadOutputVolumes(w.p.ctx, interval, vab, vba, cab, cba);
            ASSERT_FALSE(w.p.ctx.Stopped()) << w.p.LastBox();
            EXPECT_EQ(cab[2], changes && interval == 3 ? 2300 : 1800);
            EXPECT_EQ(vab[2], 170);
            // Without the extended link class both directions get value 7.
            EXPECT_EQ(cab[3], 1700);
            EXPECT_EQ(cba[3], 1700);
        }
    }
}

TEST(NetworkWritten, WorkingTimesCompleteFromGeometry) {
    WrittenFixture w;
    w.p.ctx.run.CurrentInterval = 3;
    for (auto& link : w.p.ctx.model.network.NetworkLinks) {
        link.TimeAB.assign(3, 0.0);
        link.TimeBA.assign(3, 0.0);
    }
    w.net.links[2].values.assign(31, "0");  // times, speed and length 0, no shape points
    w.Write("working5.dta");
    ReadWorkingTimes(w.p.ctx, 2);
    ASSERT_FALSE(w.p.ctx.Stopped()) << w.p.LastBox();
    const LinkRecord& link = w.p.ctx.model.network.NetworkLinks[3];
    // 400 units / scale 100 at the system speed 30: 8 minutes each way.
    EXPECT_DOUBLE_EQ(link.TimeAB[2], 8.0);
    EXPECT_DOUBLE_EQ(link.TimeBA[2], 8.0);
    EXPECT_DOUBLE_EQ(w.p.ctx.model.network.NetworkLinks[2].TimeBA[2], 99999.0);
}

// A link of the written copy without time or length takes them from the header of
// the network read: a header value the times cannot be worked out from stops the
// run naming it, the network file and the link.
TEST(NetworkWritten, WorkingTimesWithoutAHeaderValueNameItAndTheLink) {
    struct Case {
        const char* name;
        void (*clear)(NetworkState&);
        std::string stop;    // the headline
        std::string detail;  // after the network file's name
    };
    const Case cases[] = {
        {"scale", [](NetworkState& n) { n.Scale = 0; }, "Scale not positive!", ": Scale 0; Link is 1"},
        {"system speed", [](NetworkState& n) { n.SystemSpeed = 0; }, "System speed not positive!",
         ": System speed 0, link speed 0; Link is 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrittenFixture w;
        w.p.ctx.run.CurrentInterval = 3;
        for (auto& link : w.p.ctx.model.network.NetworkLinks) {
            link.TimeAB.assign(3, 0.0);
            link.TimeBA.assign(3, 0.0);
        }
        // Link 1, a connector, has neither time nor speed nor length.
        w.Write("working5.dta");
        NetworkState& net = w.p.ctx.model.network;
        c.clear(net);
        ReadWorkingTimes(w.p.ctx, 2);
        ASSERT_TRUE(w.p.ctx.Stopped());
        const std::string box = w.p.LastBox();
        EXPECT_EQ(box.rfind(c.stop + "\n\r", 0), 0u) << box;
        const std::string file = net.NetworkFileName.substr(net.NetworkFileName.rfind('/') + 1);
        EXPECT_NE(box.find(file + c.detail), std::string::npos) << box;
    }
}

TEST(NetworkWritten, PerturbedAndFreeFlowFileNames) {
    WrittenFixture w;
    EXPECT_EQ(IntervalFileName("OutputFreeFlow", 3), "OutputFreeFlow3.dta");
    EXPECT_EQ(IntervalFileName("OutputFreeFlow", 0), "OutputFreeFlow.dta");
    w.Write("Output81Perturb.dta");
    w.Write("OutputFreeFlow2.dta");
    auto tab = w.Array(), tba = w.Array(), vab = w.Array(), vba = w.Array();
    ReadPerturbedNetwork(w.p.ctx, 0, 81, tab, tba, vab, vba);
    ReadPerturbedNetwork(w.p.ctx, 2, 0, tab, tba, vab, vba);
    ReadFreeFlowNetwork(w.p.ctx, 2);
    ASSERT_FALSE(w.p.ctx.Stopped()) << w.p.LastBox();
    EXPECT_EQ(tab[2], 4);
    EXPECT_EQ(tba[2], 99999);
    EXPECT_EQ(vab[2], 170);
    EXPECT_EQ(w.p.ctx.model.network.NetworkLinks[2].FreeTimeAB, 4);
}

TEST(NetworkWritten, MissingOrCutShortFileIsFatalNamingIt) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> text;  // nullptr: no file at all
        std::string what;  // after the line, which is the last of the cut text
        std::string at;    // the line is the one that holds this text instead, when given
    };
    // The marker line with blanks or TABs after it.
    auto marker = [](const std::string& after) {
        return [after](const std::string& t) {
            std::string s = t;
            s.insert(s.find("END OF APPLICATION") + 18, after);
            return s;
        };
    };
    const std::string near = "\"END OF APPLICATION\" has blanks or TABs after it";
    const std::vector<Case> cases = {
        {"missing", nullptr, "", ""},
        {"no end of application", [](const std::string& t) { return t.substr(0, t.find("END OF APPLICATION")); },
         "no line END OF APPLICATION", ""},
        {"marker with a TAB after it", marker("\t"), near, "END OF APPLICATION"},
        {"marker with blanks and a TAB after it", marker("  \t "), near, "END OF APPLICATION"},
        {"ends in the nodes", [](const std::string& t) { return t.substr(0, t.find("Main & Third")); },
         "the file ends early", ""},
        {"ends in the links", [](const std::string& t) { return t.substr(0, t.find("0 0 0 0 0 0 0 0 0 0\r\n")); },
         "the file ends early", ""},
        {"ends in a value", [](const std::string& t) { return t.substr(0, t.find("Main St <S>") + 20); },
         "the file ends early", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WrittenFixture w;
        const std::string path = w.p.folder + "Working.dta";
        if (c.text) w.Write("Working.dta", c.text(w.net.Text()));
        auto ab = w.Array(), ba = w.Array();
        int directions = 0;
        ReadLinkVolumes(w.p.ctx, 0, ab, ba, false, directions);
        EXPECT_TRUE(w.p.ctx.Stopped());
        ASSERT_EQ(w.p.host.messageBoxes.size(), 1u);
        // The message, a line feed and a carriage return, then the file and, when
        // reading began, the line (the one after the last line end) and what is wrong.
        std::string expected = "Problem reading network file.\n\r" + path;
        if (c.text) {
            const std::string text = c.text(w.net.Text());
            const std::size_t end = c.at.empty() ? text.size() : text.find(c.at);
            const auto line = std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(end), '\n') + 1;
            expected += " line " + std::to_string(line) + ": " + c.what;
        }
        EXPECT_EQ(w.p.LastBox(), expected);
    }
}

TEST(NetworkWritten, MoreLinksThanTheArraysIsFatal) {
    WrittenFixture w;
    w.Write("Output.dta");
    std::vector<double> ab(4), ba(4);  // room for links 1..3 of the 7
    int directions = 0;
    ReadLinkVolumes(w.p.ctx, 0, ab, ba, true, directions);
    EXPECT_TRUE(w.p.ctx.Stopped());
    ASSERT_EQ(w.p.host.messageBoxes.size(), 1u);
    const std::string expected = "Problem reading network file.\n\r" + w.p.folder + "Output.dta";
    EXPECT_EQ(w.p.LastBox().substr(0, expected.size()), expected);
    // The detail says why, at the record of the link past the room.
    const std::string why = ": more links than the network read";
    EXPECT_EQ(w.p.LastBox().substr(w.p.LastBox().size() - std::min(w.p.LastBox().size(), why.size())), why);
}

}  // namespace
}  // namespace kez
