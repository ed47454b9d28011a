// The generated network of the benchmarks: a grid of 224 x 224 intersections with 50
// zones on its edge and 100,000 links (two-way and one-way, extended layout), each
// link's approaches coded as the intersection methods take them.
#pragma once

#include <string>

namespace kez::fixture {

// The network file's text.
std::string GridNetworkText();

}  // namespace kez::fixture
