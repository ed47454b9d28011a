// The sample project's network "Town.dta": its description, and a check that the
// committed file is exactly what the description writes and that it loads with the
// expected records. KEZ_UPDATE_GOLDEN=1 rewrites the file from the description.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/network_fixture.h"

namespace kez {
namespace {

using fixture::Attributes;
using fixture::Network;
using fixture::Values;

// Values of a two-way link (the wide layout).
constexpr std::size_t kTwoWayValues = 33;

// A 5 x 5 grid of intersections 1..25 (1000 units apart, scale 100 units per mile),
// 24 centroids 26..49 (16 in the grid cells with polygons, 8 on the edge) and 4
// external stations 50..53. Row 3 is a major arterial, column 3 a one-way pair.
Network TownNetwork() {
    Network net;
    net.tag = "Vux 1.09";
    fixture::UseExtendedClasses(net);
    // Link type 2 in the wide layout (33 attributes, two more than the extended one):
    // only then are the signals' second unit extension, yellow and red (intersection
    // values 12-14) and the maximum greens (two-way values 28-31, one-way 18-19) read,
    // which the actuated signal needs.
    const std::vector<fixture::Attribute> wide = fixture::Attributes(kTwoWayValues, "Link value");
    auto& twoWayClass = net.linkClasses[2].attributes;
    twoWayClass.insert(twoWayClass.end(), wide.begin() + static_cast<std::ptrdiff_t>(twoWayClass.size()), wide.end());
    // Zone value 10 is a text code (kind 'C', a sheet of 8 characters).
    net.nodeClasses[2].attributes[9] = {"Zone type", 'C', {"Zone type", "Suburban", "Urban", "Rural", "CBD", "Fringe", "Industry", "Campus", "Park"}};
    net.scale = 100;
    net.systemSpeed = 25;
    net.throughPenalty = 0;
    net.leftPenalty = 0.1;
    net.rightPenalty = 0.05;
    net.otherPenalty = 0;
    net.startHour = 7;  // the period is the single hour 7
    net.endHour = 7;
    net.startTime = "07:00:00";
    net.baseHVProportion = 0.03;
    static const char* const kStreets[5] = {"Oak", "Elm", "Main", "Pine", "Cedar"};
    static const char* const kAvenues[5] = {"1st", "2nd", "3rd", "4th", "5th"};
    auto grid = [](int i, int j) { return j * 5 + i + 1; };  // i column (x), j row (y)
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            const bool signal = i >= 1 && i <= 3 && j >= 1 && j <= 3;
            // Pine & 3rd is actuated: unit extensions 3 s (through and left), 12 s of
            // yellow and 3 s of all-red per cycle.
            const bool actuated = i == 2 && j == 3;
            // Penalties 1-4, cycle 5 (signalized when above 0), minimum capacity 6,
            // U-turn 7, area weight 8, times 9-10, 11-14 unit extensions, yellow, red.
            auto values = Values({0.05, signal ? 0.3 : 0.1, 0.02, 0.05, signal ? 90.0 : 0.0, 0, 0, 1, 1, 1,
                                  actuated ? 3.0 : 0.0, actuated ? 3.0 : 0.0, actuated ? 12.0 : 0.0,
                                  actuated ? 3.0 : 0.0});
            net.nodes.push_back({grid(i, j), i * 1000, j * 1000, 1, values,
                                 std::string(kStreets[j]) + " & " + kAvenues[i], 1000000 * i, 400000000 + 1000000 * j});
        }
    }
    // Zone values: 1 income per household, 2 autos per household, 3 retail and 4
    // other employment, 5 dwellings, 6 the intrazonal time, 10 the zone type (a
    // code), 11 the district. The central cells hold the jobs, the outer cells
    // and the edge the dwellings. The cells of node type 6 are zones that trip
    // generation holds out of balancing. Zone labels differ in their first five
    // characters ("Z1".."Z16" in the cells, "E1".."E8" at the edge): transit
    // centroids are matched to the zones on those five.
    int number = 25;
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            ++number;
            const bool central = i >= 1 && i <= 2 && j >= 1 && j <= 2;
            const bool heldOut = (i + j) % 4 == 3;
            const int step = (i + 2 * j) % 6;
            auto values = Values({35000.0 + 10000 * step, 1.0 + 0.25 * step, central ? 150.0 : 15.0 + 5 * i,
                                  central ? 400.0 : 40.0 + 10 * j, central ? 80.0 : 200.0 + 25 * ((i * j) % 5), 3, 1,
                                  0, 0, 0, 1, 0});
            values[9] = central ? "CBD     " : "Fringe  ";  // a code value 10
            // Zone 14 (north of the centre) is the select zone; it has no transit
            // centroid, whose match on five characters its marker would spoil.
            net.nodes.push_back({number, i * 1000 + 500, j * 1000 + 500, heldOut ? 6 : 2, values,
                                 "Z" + std::to_string(number - 25) + (number - 25 == 14 ? " <S>" : "")});
            net.polygons.push_back({number,
                                    {{grid(i, j), i * 1000, j * 1000},
                                     {grid(i + 1, j), i * 1000 + 1000, j * 1000},
                                     {grid(i + 1, j + 1), i * 1000 + 1000, j * 1000 + 1000},
                                     {grid(i, j + 1), i * 1000, j * 1000 + 1000}}});
        }
    }
    for (int k = 0; k < 8; ++k) {
        ++number;
        const int i = k % 4;
        const bool south = k < 4;
        net.nodes.push_back({number, i * 1000 + 500, south ? -400 : 4400, 2,
                             Values({45000.0 + 5000 * k, 1.25 + 0.25 * (k % 4), 10, 30.0 + 10 * (k % 3), 150.0 + 20 * k,
                                     2, 1, 0, 0, 0, 1, 0}),
                             "E" + std::to_string(k + 1)});
        // Its polygon: the triangle of the two grid corners on its side of the town
        // and its centroid, so that spread zones load at those corners.
        const int row = south ? 0 : 4;
        net.polygons.push_back({number,
                                {{grid(i, row), i * 1000, row * 1000},
                                 {grid(i + 1, row), i * 1000 + 1000, row * 1000},
                                 {number, i * 1000 + 500, south ? -400 : 4400}}});
    }
    for (int k = 0; k < 4; ++k) {
        std::vector<std::string> values;
        for (int v = 1; v <= 19; ++v) values.push_back(fixture::Num(v <= 4 ? 500 + 100 * k : 0));
        net.nodes.push_back({++number, k < 2 ? -2000 : 6000, k % 2 == 0 ? 2000 : 3000, 5, values,
                             std::string("Gate ") + static_cast<char>('A' + k)});
    }
    // The free-flow time (value 8 of a two-way link, 6 of a one-way link) stays 0:
    // the loaded network and the averaged one then time the link from its length
    // and speed, as the network read times it for the first pass's paths.
    auto twoWay = [](const std::string& code, double speed, double capacity) {
        std::vector<std::string> v(kTwoWayValues, "0");
        v[0] = code;
        v[1] = fixture::Num(speed);
        v[6] = fixture::Num(capacity);
        return v;
    };
    auto oneWay = [](const std::string& code, double speed, double capacity) {
        std::vector<std::string> v(19, "0");
        v[0] = code;
        v[1] = fixture::Num(speed);
        v[4] = fixture::Num(capacity);
        return v;
    };
    // Values 13-16 of a two-way link: passenger-car equivalents and heavy-vehicle
    // proportions A to B and B to A; values 9 and 10 of a one-way link.
    auto heavy = [](std::vector<std::string>& v, double share) {
        const bool twoWayLink = v.size() == kTwoWayValues;
        for (const int k : twoWayLink ? std::vector<int>{13, 14} : std::vector<int>{9}) v[k - 1] = "2";
        for (const int k : twoWayLink ? std::vector<int>{15, 16} : std::vector<int>{10}) v[k - 1] = fixture::Num(share);
    };
    // Ground counts: values 25 and 26 of a two-way link (A to B, B to A), value 16 of a one-way link.
    auto counts = [](std::vector<std::string>& v, double ab, double ba) {
        if (v.size() == kTwoWayValues) {
            v[24] = fixture::Num(ab);
            v[25] = fixture::Num(ba);
        } else {
            v[15] = fixture::Num(ab);
        }
    };
    // Links with an observed travel time (values 3 and 4, A to B and B to A, in
    // minutes) and a reference volume per direction (values 25 and 26), for the
    // counts estimated from observed times: flag 'b' (the two directions'
    // estimates split the two references) or 'e' (each direction on its own), the
    // last character of the link code. They are busy two-way links whose loaded
    // times move with their volumes, Main Street's two blocks at the signal of
    // Main & 4th among them; the references are near their loaded volumes. A
    // two-way link's observed time is also its time for the first pass's paths:
    // the time it has anyway (10 miles at its speed, to the 15 digits a copied
    // network keeps) leaves the Town's results as they are.
    struct Timed {
        const char* label;
        char flag;
        double timeAB, timeBA, ab, ba;
    };
    static const Timed kTimed[] = {
        {"Main 3rd-4th <S>", 'b', 17.1428571428571, 17.1428571428571, 160, 220},
        {"Main 4th-5th", 'e', 17.1428571428571, 17.1428571428571, 160, 210},
        {"1st Ave Main-Pine", 'e', 24, 24, 90, 145},
        {"2nd Ave Elm-Main", 'e', 24, 24, 65, 130},
    };
    auto timed = [](std::string& code, std::vector<std::string>& v, const std::string& label) {
        for (const Timed& t : kTimed) {
            if (label != t.label) continue;
            code.back() = t.flag;
            v[2] = fixture::Num(t.timeAB);
            v[3] = fixture::Num(t.timeBA);
            v[24] = fixture::Num(t.ab);
            v[25] = fixture::Num(t.ba);
        }
    };
    auto signalized = [](int i, int j) { return i >= 1 && i <= 3 && j >= 1 && j <= 3; };
    // The geometry/sign and progression characters of the approach entering node
    // (i, j) on a street of row `row` (-1 an avenue or a highway), from the west or
    // south (`fromLow`) or not: at a signal Main Street has an exclusive left lane
    // ('E'; from the west at 2nd a double left 'D', from the east at 4th exclusive
    // left and right lanes 'W'), other streets a shared lane ('S'); the arrival
    // types run 1 to 6 over the signals. At the outer nodes Oak and Cedar stop ('1'),
    // Elm and Pine yield ('y') and the avenues, Main and the highways go free ('S').
    auto approach = [&](int i, int j, int row, bool fromLow = true) -> std::string {
        if (signalized(i, j)) {
            const char arrival = static_cast<char>('1' + (3 * (j - 1) + (i - 1)) % 6);
            char lane = 'S';
            if (row == 2) lane = (i == 1 && fromLow) ? 'D' : ((i == 3 && !fromLow) ? 'W' : 'E');
            return std::string{lane, arrival};
        }
        if (row == 0 || row == 4) return "13";
        if (row == 1 || row == 3) return "y3";
        return "S3";
    };
    // Signal greens of the approach entering (i, j) on a street (or an avenue):
    // through, protected left, their maxima. Elm Street's signals and Main & 4th
    // run given greens (Main & 4th with a pair of protected Main lefts), Pine & 3rd
    // is actuated (minimum and maximum greens), the others split their cycle.
    struct Greens {
        double through = 0, left = 0, throughMax = 0, leftMax = 0;
    };
    auto greens = [&](int i, int j, bool street) -> Greens {
        if (!signalized(i, j)) return {};
        if (j == 1) return street ? Greens{40, 0, 0, 0} : Greens{36, 0, 0, 0};
        if (j == 3 && i == 2) return street ? Greens{15, 5, 45, 15} : Greens{10, 5, 35, 15};
        if (j == 2 && i == 3) return street ? Greens{30, 10, 0, 0} : Greens{30, 0, 0, 0};
        return {};
    };
    // Values 17-20 and 28-31 of a two-way link (A to B entering `ab`, B to A entering
    // `ba`), values 11, 12, 18, 19 of a one-way link.
    auto setGreens = [](std::vector<std::string>& v, const Greens& ab, const Greens& ba) {
        auto put = [&v](int value, double x) {
            if (x != 0) v[static_cast<std::size_t>(value - 1)] = fixture::Num(x);
        };
        if (v.size() == kTwoWayValues) {
            put(17, ab.through), put(18, ab.left), put(19, ba.through), put(20, ba.left);
            put(28, ab.throughMax), put(29, ab.leftMax), put(30, ba.throughMax), put(31, ba.leftMax);
        } else {
            put(11, ab.through), put(12, ab.left), put(18, ab.throughMax), put(19, ab.leftMax);
        }
    };
    // Approaches of the outer nodes with a control of their own, by link label and
    // direction (0 A to B, 1 B to A): stops with two lanes ('2'), a right-turn lane
    // ('R') and three lanes with a left lane of their own ('3'), and at Elm & 1st
    // roundabout entries, two lanes from Elm ('O') and one from the north ('o'),
    // beside 1st Avenue from the south entering free. Oak & 3rd and Cedar & 4th,
    // where only the stop-controlled streets enter, are all-way stops.
    struct Control {
        const char* label;
        int direction;
        const char* code;
    };
    static const Control kControls[] = {
        {"Oak 2nd-3rd", 1, "33"}, {"Oak 3rd-4th", 0, "23"}, {"Cedar 1st-2nd", 0, "R3"},
        {"Elm 1st-2nd", 1, "O3"}, {"1st Ave Elm-Main", 1, "o3"},
    };
    // Characters 2-3 (A to B) or 5-6 (B to A) of a link code.
    auto control = [](std::string& code, const std::string& label) {
        for (const Control& c : kControls) {
            if (label == c.label) code.replace(c.direction == 0 ? 1 : 4, 2, c.code);
        }
    };
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 4; ++i) {
            const bool arterial = j == 2;
            std::string label = std::string(kStreets[j]) + " " + kAvenues[i] + "-" + kAvenues[i + 1];
            if (arterial && i == 1) label += " <T>";
            if (arterial && i == 2) label += " <S>";
            // A to B runs east into (i + 1, j), B to A west into (i, j).
            const char cls = arterial ? 'M' : (j % 2 ? 'm' : 'c');
            const bool counted = (arterial && i == 0) || (j == 1 && i == 1);
            std::string code =
                "2" + approach(i + 1, j, j, true) + cls + approach(i, j, j, false) + " " + (counted ? 'D' : 'd');
            control(code, label);
            auto values = twoWay(code, arterial ? 35 : 25, arterial ? 1800 : 900);
            timed(code, values, label);
            values[0] = code;
            setGreens(values, greens(i + 1, j, true), greens(i, j, true));
            if (arterial) heavy(values, 0.05);
            if (arterial && i == 0) counts(values, 420, 380);
            if (j == 1 && i == 1) counts(values, 250, 0);
            fixture::Link link{grid(i, j), grid(i + 1, j), 2, values, label, {}};
            if (j == 4 && i == 3) link.shapes = {{3400, 4150, 3400000, 404150000}, {3700, 4150, 3700000, 404150000}};
            net.links.push_back(link);
        }
    }
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 4; ++j) {
            std::string label = std::string(kAvenues[i]) + " Ave " + kStreets[j] + "-" + kStreets[j + 1];
            // Turning movements out of Main 2nd-3rd onto 3rd Avenue north; a second
            // select link, 4th Avenue south into Main & 4th, meets Main 3rd-4th.
            if (i == 2 && j == 2) label += " <T>";
            if (i == 3 && j == 2) label += " <S>";
            if (i == 2 || i == 3) {  // 3rd Avenue one-way northbound, 4th Avenue southbound
                const bool counted = i == 2 && j == 1;
                auto values = oneWay(std::string("1S4E  ") + (counted ? 'D' : ' ') + "d", 30, 1600);
                heavy(values, 0.08);
                setGreens(values, i == 2 ? greens(i, j + 1, false) : greens(i, j, false), {});
                if (counted) counts(values, 600, 0);
                if (i == 2) {
                    net.links.push_back({grid(i, j), grid(i, j + 1), 1, values, label, {}});
                } else {
                    net.links.push_back({grid(i, j + 1), grid(i, j), 1, values, label, {}});
                }
            } else {
                // A to B runs north into (i, j + 1), B to A south into (i, j).
                std::string code = std::string("1") + approach(i, j + 1, -1, true) + (i == 0 ? 'm' : 'c') +
                                   approach(i, j, -1, false) + " d";
                control(code, label);
                auto values = twoWay(code, 25, 800);
                timed(code, values, label);
                values[0] = code;
                setGreens(values, greens(i, j + 1, false), greens(i, j, false));
                net.links.push_back({grid(i, j), grid(i, j + 1), 2, values, label, {}});
            }
        }
    }
    // Connectors: every centroid to the corner intersection of its cell or edge.
    for (const auto& node : std::vector<fixture::Node>(net.nodes.begin() + 25, net.nodes.end() - 4)) {
        const int i = std::min(4, std::max(0, node.x / 1000));
        const int j = std::min(4, std::max(0, node.y / 1000));
        net.links.push_back({node.number, grid(i, j), 3, Values({0, 15, 0, 0, 0}), "", {}});
    }
    // Gates: two-way highways into the grid's west and east edges; Highway A carries
    // a two-direction count ('B').
    for (int k = 0; k < 4; ++k) {
        const int gate = 50 + k;
        const int to = k < 2 ? grid(0, 2 + k % 2) : grid(4, 2 + k % 2);
        auto values = twoWay(k == 0 ? "0S3FS3 B" : "0S3FS3 d", 55, 2200);
        heavy(values, 0.12);
        if (k == 0) counts(values, 900, 850);
        const int shapeX = k < 2 ? -1000 : 5000;
        const int shapeY = k % 2 == 0 ? 2100 : 2900;
        net.links.push_back({gate, to, 2, values, std::string("Highway ") + static_cast<char>('A' + k),
                             {{shapeX, shapeY, 0, 0}}});
        // The gate's polygon: the triangle of its highway's ends and shape point, so
        // that spread trips of the gate load where the highway enters the grid.
        net.polygons.push_back({gate,
                                {{gate, k < 2 ? -2000 : 6000, shapeY < 2500 ? 2000 : 3000},
                                 {0, shapeX, shapeY, gate, to, 0},
                                 {to, k < 2 ? 0 : 4000, shapeY < 2500 ? 2000 : 3000}}});
    }
    // Districts 54-56, each joined to its zones by district-centroid links: the
    // north-west and north-east quarters and the south half. Their land-use values:
    // population to employment ratio, service developable area, basic employment,
    // net developable area, intradistrict time and persons per dwelling unit.
    net.nodeClasses[8] = {"District", Attributes(6, "District value")};
    const char* const kDistrictValues[6] = {"Population to Employment Ratio", "Service Developable Area",
                                             "Basic Employment", "Net Developable Area", "Intradistrict Time",
                                             "Persons per Dwelling Unit"};
    for (int k = 0; k < 6; ++k) net.nodeClasses[8].attributes[static_cast<std::size_t>(k)].name = kDistrictValues[k];
    net.linkClasses[9] = {"District-centroid", Attributes(6, "Share")};
    const char* const kShares[6] = {"Dwelling Unit Share", "Retail Share", "Nonretail Share", "Time Split",
                                    "Service Share", "CBD Part of Retail"};
    for (int k = 0; k < 6; ++k) net.linkClasses[9].attributes[static_cast<std::size_t>(k)].name = kShares[k];
    net.lowryA = 1;
    net.lowryB = 1;
    const int districtX[3] = {-1500, 5500, -1500};
    const int districtY[3] = {500, 500, 3500};
    const double basic[3] = {400, 300, 200};
    const double netArea[3] = {50, 40, 120};
    for (int d = 0; d < 3; ++d) {
        net.nodes.push_back({54 + d, districtX[d], districtY[d], 8, Values({1.6, 20, basic[d], netArea[d], 3, 2.5}),
                             std::string("District ") + "NES"[d], 1000 * districtX[d],
                             400000000 + 1000 * districtY[d]});
    }
    // Every zone takes an even part of its district's activity (a quarter in the
    // north, an eighth in the south); half the retail of the central cells is CBD retail.
    for (int zone = 26; zone <= 41; ++zone) {
        const int cell = zone - 26;
        const int district = cell >= 8 ? 56 : (cell % 4 < 2 ? 54 : 55);
        const double share = district == 56 ? 12.5 : 25;
        const bool central = cell == 5 || cell == 6 || cell == 9 || cell == 10;
        net.links.push_back({district, zone, 9, Values({share, share, share, share, share, central ? 50.0 : 0.0}), "",
                             {}});
    }
    // A production/attraction tag inside zone 11 (cell 3rd-4th x Main-Pine) and an
    // employment-split tag, neither linked.
    net.nodes.push_back({57, 2300, 2700, 7, {}, "Market", 2300000, 402700000});
    net.nodes.push_back({58, -1500, 2000, 9, {}, "Works", -1500000, 402000000});
    // Node 59 is tied by string links to Main & 2nd and Main & 3rd, which Main Street
    // joins: the two signals are timed as one, on Elm Court's 90-s cycle. No trip can
    // use a string link, so its area weight (value 8) is 0: it loads no spread zone.
    net.nodes.push_back({59, 1500, 1700, 1, Values({0.05, 0.1, 0.02, 0.05, 90, 0, 0, 0, 1, 1, 0, 0, 0, 0}),
                         "Elm Court", 1500000, 401700000});
    net.links.push_back({59, grid(1, 2), 8, {}, "", {}});
    net.links.push_back({59, grid(2, 2), 8, {}, "", {}});
    // A one-lane metered on-ramp ('m' for the geometry of its only direction) from
    // Main & 5th onto the highway at Gate D, which is no intersection.
    net.links.push_back({grid(4, 2), 53, 1, oneWay("0m3E   d", 30, 900), "Ramp Main-Highway D", {}});
    // Seed tag 60 inside zone 6 (cell 2nd-3rd x Elm-Main), joined to that zone's
    // centroid (31) by a connector; its first value (2, not 1) asks for no
    // single-seed run, so "Result.dta" shows the tree of zone 6.
    net.nodes.push_back({60, 1600, 1400, 3, Values({2}), "Seed", 1600000, 401400000});
    net.links.push_back({60, 31, 3, Values({0, 15, 0, 0, 0}), "", {}});
    return net;
}

std::string SamplePath() { return std::string(KEZ_SOURCE_DIR) + "/examples/sample/Town.dta"; }

TEST(NetworkSample, CommittedFileIsTheDescription) {
    const std::string text = TownNetwork().Text();
    if (std::getenv("KEZ_UPDATE_GOLDEN") != nullptr) std::ofstream(SamplePath(), std::ios::binary) << text;
    std::ifstream in(SamplePath(), std::ios::binary);
    std::ostringstream file;
    file << in.rdbuf();
    EXPECT_EQ(file.str(), text);
}

TEST(NetworkSample, LoadsWithTheExpectedRecords) {
    fixture::Project p;
    p.ReadText(TownNetwork().Text(), "Town.dta");
    ASSERT_FALSE(p.ctx.Stopped()) << p.LastBox();
    const NetworkState& net = p.ctx.model.network;
    // Every value line reads: the zone type is read as a code, not as a bad number.
    EXPECT_EQ(net.ZoneAttributeWidths[10], 8);
    for (const std::string& line : p.host.historyLines) EXPECT_NE(line.rfind("Bad numerical data in network file.", 0), 0u) << line;
    EXPECT_EQ(net.NodeCount, 60);
    EXPECT_TRUE(net.SeedTagFound);
    EXPECT_FALSE(net.SingleSeedTree);
    EXPECT_EQ(net.SeedNode, 60);
    EXPECT_EQ(net.PATagCount, 1);
    EXPECT_EQ(net.DistrictTagCount, 3);
    EXPECT_EQ(net.EmploymentTagCount, 1);
    EXPECT_EQ(net.NetworkCentroidCount, 24);
    EXPECT_EQ(net.ExternalCount, 4);
    EXPECT_EQ(net.CentroidCount, 28);
    EXPECT_EQ(net.LinkCount, 40 + 24 + 4 + 16 + 2 + 1 + 1);  // the last two: the seed connector and the ramp
    EXPECT_TRUE(net.SelectLinksPresent);
    EXPECT_TRUE(net.LinkClassExtended);
    EXPECT_EQ(net.NetworkNodes[26].VertexCount, 4);
    EXPECT_TRUE(net.NetworkNodes[13].Penalties.Signalized);
    EXPECT_FALSE(net.NetworkNodes[1].Penalties.Signalized);
    // Main 2nd-3rd: two-way arterial of 1000 units at 35 per hour, scale 100.
    const LinkRecord& main = net.NetworkLinks[10];
    EXPECT_EQ(main.FunctionalClass, FunctionalClasses::Major);
    EXPECT_DOUBLE_EQ(main.TimeAB[0], 10.0 * 60 / 35);
    EXPECT_DOUBLE_EQ(main.TimeBA[0], main.TimeAB[0]);
    // The actuated signal, Pine & 3rd (node 18), keeps its timing values: cycle 90,
    // minimum capacity 0, unit extensions 3 and 3, yellow 12, red 3.
    std::istringstream cycles(p.FileText("Cycle.tmp"));
    std::vector<double> actuated;
    for (std::string line; std::getline(cycles, line);) {
        std::istringstream fields(line);
        int node = 0;
        if (!(fields >> node) || node != 18) continue;
        for (double x; fields >> x;) actuated.push_back(x);
    }
    EXPECT_EQ(actuated, (std::vector<double>{90, 0, 3, 3, 12, 3}));
}

}  // namespace
}  // namespace kez
