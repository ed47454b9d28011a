#include "support/grid_network.h"

#include "support/network_fixture.h"

namespace kez::fixture {

std::string GridNetworkText() {
    Network net;
    UseExtendedClasses(net);
    net.scale = 100;
    const int side = 224;  // 224 x 224 intersections, two links per intersection
    int number = 0;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            std::vector<std::string> values(14, "0");
            values[4] = (i + j) % 3 == 0 ? "1" : "0";
            net.nodes.push_back({++number, i * 500, j * 500, 1, values, ""});
        }
    }
    for (int k = 0; k < 50; ++k) net.nodes.push_back({++number, -1000, k * 900, 2, Values({1, 2, 3, 4, 5, 2}), "Zone"});
    std::vector<std::string> twoWay(31, "0");
    // Every link enters an intersection both ways: each approach has the geometry
    // and progression codes a numeric code 0 gives ("S3"), which the intersection
    // methods take.
    twoWay[0] = "3S32S31d";
    twoWay[1] = "35";
    twoWay[6] = "1800";
    std::vector<std::string> oneWay(19, "0");
    oneWay[0] = "4S3M    ";
    oneWay[1] = "45";
    oneWay[4] = "2000";
    int links = 0;
    for (int i = 0; i < side && links < 100000; ++i) {
        for (int j = 0; j + 1 < side && links < 100000; ++j) {
            const int a = i * side + j + 1;
            net.links.push_back({a, a + 1, 2, twoWay, links % 7 == 0 ? "Street <T>" : "", {{i * 500 + 30, j * 500 + 250}}});
            ++links;
            if (i + 1 < side && links < 100000) {
                net.links.push_back({a, a + side, 1, oneWay, "", {}});
                ++links;
            }
        }
    }
    return net.Text();
}

}  // namespace kez::fixture
