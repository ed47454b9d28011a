// Micro trips: both layouts of "BigMicroODTable.txt" from one trip file (a point on
// the shared edge of zones 2 and 7, class letters, duplicates, dropped ends and
// the sort by destination node), the intervals of departure minutes, 70,000
// identical trips in one record, and the two message boxes.
#include "paths/preparation/micro_trips.h"

#include <gtest/gtest.h>

#include <map>
#include <tuple>

#include "support/memory_network.h"

namespace kez {
namespace {

using fixture::Box;
using fixture::MemoryNetwork;

constexpr int kDegree = 10000000;
int Deg(double d) { return static_cast<int>(d * kDegree); }

// Seven zones: 2 (longitude 0..1) and 7 (1..2) share an edge, zone 1 (latitude 1..2
// above zone 2) has only a loading node of negative weight, zones 3-6 no polygon.
// Loading nodes: 1 (0.2) and 2 (0.8) of zone 2, 3 (1.5) of zone 7, 4 of zone 1.
void SevenZones(MemoryNetwork& m, char spread) {
    m.ctx.params.ZoneSpread = spread;
    m.ctx.params.ClassList = {'-', '-', 'A', '-', 'B', '-', '-', '-', '-', '-', '-'};
    for (int k = 1; k <= 7; ++k) m.Node(100 + k, Deg(9), Deg(9), 2);
    for (int k = 1; k <= 7; ++k) {
        std::vector<VertexPoint> polygon;
        if (k == 1) polygon = Box(0, Deg(1), Deg(1), Deg(2));
        if (k == 2) polygon = Box(0, 0, Deg(1), Deg(1));
        if (k == 7) polygon = Box(Deg(1), 0, Deg(2), Deg(1));
        m.Zone(100 + k, polygon);
    }
    m.Node(1, Deg(0.2), Deg(0.5)).AreaWeight = 1;
    m.Node(2, Deg(0.8), Deg(0.5)).AreaWeight = 1;
    m.Node(3, Deg(1.5), Deg(0.5)).AreaWeight = 1;
    m.Node(4, Deg(0.5), Deg(1.5)).AreaWeight = -1;
    m.Link(1, 2);
    m.Link(2, 3);
    m.Link(4, 1);
    m.Prepare();
}

// The whole file: every block of intervals 1..t, classes 1..10 and zones 1..7, with
// the given blocks' counts and lines.
using Blocks = std::map<std::tuple<int, int, int>, std::vector<std::string>>;
std::string Table(int intervals, const Blocks& blocks) {
    std::string out;
    for (int t = 1; t <= intervals; ++t) {
        for (int c = 1; c <= 10; ++c) {
            for (int z = 1; z <= 7; ++z) {
                const auto it = blocks.find({t, c, z});
                const std::vector<std::string> lines = it == blocks.end() ? std::vector<std::string>{"0"} : it->second;
                out += std::to_string(t) + " " + std::to_string(c) + " " + std::to_string(z) + " " + lines[0] + "\r\n";
                for (std::size_t i = 1; i < lines.size(); ++i) out += lines[i] + "\r\n";
            }
        }
    }
    return out;
}

const char* const kTrips =
    "0.4 0.5 1.5 0.5 420 A\r\n"
    "0.4 0.5 1.5 0.5 420 A\r\n"     // the same trip again
    "1.0 0.5 0.4 0.5 420   B\r\n"   // from the edge of zones 2 and 7, class letter after blanks
    "0.5 1.5 0.4 0.5 420 A\r\n"     // from zone 1: no loading node of positive weight
    "9 9 0.4 0.5 420 A\r\n"         // from no zone
    "0.9 0.5 1.5 0.5 420 Z\r\n"     // a letter of no class
    "0.4 0.5 1.5 0.5 420\r\n"       // no class field
    "\r\n"
    "0.4 0.5 0.9 0.5 420 -\r\n"     // the letter of the classes not in use
    "0.4 0.5 0.2 0.5 420 Z\r\n";

TEST(MicroTrips, PlainLayout) {
    MemoryNetwork m;
    SevenZones(m, 'N');
    m.Write(m.project(), "AddMTrips.txt", kTrips);
    ReadMicroTrips(m.ctx);
    ASSERT_FALSE(m.ctx.Stopped()) << m.LastError();
    EXPECT_EQ(m.TempFile("BigMicroODTable.txt"),
              Table(1, {{{1, 1, 2}, {"2", "7 2", "2 2"}},
                        {{1, 2, 1}, {"1", "2 1"}},
                        {{1, 2, 2}, {"1", "7 2"}},
                        {{1, 4, 2}, {"1", "2 1"}}}));
}

TEST(MicroTrips, SpreadLayoutByLoadingNodes) {
    MemoryNetwork m;
    SevenZones(m, 'Y');
    m.Write(m.project(), "AddMTrips.txt", kTrips);
    ReadMicroTripsSpread(m.ctx);
    ASSERT_FALSE(m.ctx.Stopped()) << m.LastError();
    // Origin node 1 of zone 2 reaches node 1 of zone 7, then nodes 2 and 1 of zone 2:
    // sorted by destination node, equal nodes in the order first met.
    EXPECT_EQ(m.TempFile("BigMicroODTable.txt"),
              Table(1, {{{1, 1, 2}, {"2", "1 3", "1 7 1", "1 2 1", "2 2 1", "2 1", "1 7 1"}},
                        {{1, 2, 2}, {"1", "1 1", "1 7 2"}},
                        {{1, 4, 2}, {"1", "2 1", "1 2 1"}}}));
}

TEST(MicroTrips, DepartureMinutesGiveIntervals) {
    MemoryNetwork m;
    SevenZones(m, 'N');
    m.ctx.run.DynamicRun = true;
    m.ctx.run.IntervalCount = 3;
    m.ctx.params.IntervalMinutes = 15;
    m.ctx.params.ReportIntervalBegin = 2;
    m.net().ClockStartHour = 7;
    m.net().ClockStartMinute = 0;
    // 07:00 starts interval 2: minute 418 falls into it by the truncating division,
    // 401 into interval 1, 436 into 3; 390 and 480 lie outside the run.
    m.Write(m.project(), "AddMTrips.txt",
            "0.4 0.5 1.5 0.5 401 -\r\n0.4 0.5 1.5 0.5 418 -\r\n0.4 0.5 1.5 0.5 436 -\r\n"
            "0.4 0.5 1.5 0.5 390 -\r\n0.4 0.5 1.5 0.5 480 -\r\n");
    ReadMicroTrips(m.ctx);
    EXPECT_EQ(m.TempFile("BigMicroODTable.txt"),
              Table(3, {{{1, 1, 2}, {"1", "7 1"}}, {{2, 1, 2}, {"1", "7 1"}}, {{3, 1, 2}, {"1", "7 1"}}}));
}

TEST(MicroTrips, SeventyThousandTripsInOneRecord) {
    MemoryNetwork m;
    SevenZones(m, 'N');
    std::string trips;
    for (int i = 0; i < 70000; ++i) trips += "0.4 0.5 1.5 0.5 420 A\r\n";
    m.Write(m.project(), "AddMTrips.txt", trips);
    ReadMicroTrips(m.ctx);
    EXPECT_EQ(m.TempFile("BigMicroODTable.txt"), Table(1, {{{1, 2, 2}, {"1", "7 70000"}}}));
}

// Any one character after the minute separates it from the class field.
TEST(MicroTrips, AnyCharacterSeparatesTheMinuteFromTheClassField) {
    struct Case {
        const char* separatorAndField;  // after "0.4 0.5 1.5 0.5 420"
        int vehicleClass;
    };
    const Case cases[] = {
        {",A", 2},
        {"\tB", 4},
        {";  B", 4},
        {"A", 1},   // the letter itself is the separator: an empty class field
        {",,A", 1}, // the second comma is the class field's first character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.separatorAndField);
        MemoryNetwork m;
        SevenZones(m, 'N');
        m.Write(m.project(), "AddMTrips.txt", std::string("0.4 0.5 1.5 0.5 420") + c.separatorAndField + "\r\n");
        ReadMicroTrips(m.ctx);
        ASSERT_FALSE(m.ctx.Stopped()) << m.LastError();
        EXPECT_EQ(m.TempFile("BigMicroODTable.txt"), Table(1, {{{1, c.vehicleClass, 2}, {"1", "7 1"}}}));
    }
}

// A departure minute left empty, as a spreadsheet writes it, reads as the
// minute 0 written there: the class field after it is read alike.
TEST(MicroTrips, AnEmptyMinuteCellReadsAsMinuteZero) {
    for (const char* rest : {"\tA", "\t-", "\t  B", "\t"}) {
        SCOPED_TRACE(rest);
        std::string tables[2];
        for (int k = 0; k < 2; ++k) {
            MemoryNetwork m;
            SevenZones(m, 'N');
            m.Write(m.project(), "AddMTrips.txt", std::string("0.4\t0.5\t1.5\t0.5\t") + (k == 0 ? "0" : "") + rest + "\r\n");
            ReadMicroTrips(m.ctx);
            ASSERT_FALSE(m.ctx.Stopped()) << m.LastError();
            tables[k] = m.TempFile("BigMicroODTable.txt");
        }
        EXPECT_EQ(tables[1], tables[0]);
    }
}

// A missing file, and a line whose numbers cannot be read: the box names the
// file with its folder, the line and the field, after its headline.
TEST(MicroTrips, MissingOrUnreadableFileStopsWithItsBox) {
    struct Case {
        const char* file;  // nullptr: no file
        const char* box;   // after "Trouble reading AddMTrips.txt!", the line and what of it (@: the file)
    };
    const Case cases[] = {
        {nullptr, "AddMTrips.txt not found!"},
        {"0.4 0.5 1.5 0.5 420 A\r\n0.4 0.5 x 0.5 420 A\r\n", "@ line 2: destination longitude \"x\" is not a number"},
        {"0.4 0.5 1.5 0.5 7.5 A\r\n", "@ line 1: departure minute \"7.5\" is not a whole number"},
        {"0.4 0.5 1.5 0.5 7e2 A\r\n", "@ line 1: departure minute \"7e2\" is not a whole number"},
        {"0.4 0.5 1.5 0.5 ,A\r\n", "@ line 1: departure minute \",A\" is not a number"},
        {"0.4 0.5 1.5 0.5 99999999999999999999 A\r\n",
         "@ line 1: departure minute \"99999999999999999999\" is beyond every minute"},
        {"0.4 0.5 1.5\r\n", "@ line 1: the line ends before the destination latitude"},
        {"0,05 40,05 0,35 40,25 425 T\r\n", "@ line 1: origin longitude \"0,05\" is not a number"},
        {"\r\nOrigin longitude, latitude, destination, minute\r\n",
         "@ line 2: origin longitude \"Origin\" is not a number"},
    };
    for (const Case& c : cases) {
        for (const char spread : {'N', 'Y'}) {
            SCOPED_TRACE(::testing::Message() << (c.file == nullptr ? "missing" : c.file) << spread);
            MemoryNetwork m;
            SevenZones(m, spread);
            if (c.file != nullptr) m.Write(m.project(), "AddMTrips.txt", c.file);
            spread == 'Y' ? ReadMicroTripsSpread(m.ctx) : ReadMicroTrips(m.ctx);
            EXPECT_TRUE(m.ctx.Stopped());
            ASSERT_EQ(m.host.messageBoxes.size(), 1u);
            EXPECT_EQ(m.host.messageBoxes[0].caption, "Micro Trips");
            std::string box = c.box;
            if (box[0] == '@') box = "Trouble reading AddMTrips.txt!\n\r" + m.project() + "AddMTrips.txt" + box.substr(1);
            EXPECT_EQ(m.host.messageBoxes[0].text, box);
            EXPECT_FALSE(m.Exists(m.temp(), "BigMicroODTable.txt"));
        }
    }
}

}  // namespace
}  // namespace kez
