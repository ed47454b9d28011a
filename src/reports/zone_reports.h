// The labelled zone and district reports: OD factors, productions and attractions,
// trips by zone and the district interchange tables.
#pragma once

#include <string>
#include <vector>

namespace kez {

struct Context;

// The first ZoneCount labels of "NodeLabl.txt" (after the two-character node kind),
// each filled to 30 characters; an empty one reads "--- Not Labeled ---".
std::vector<std::string> ReadZoneLabels(Context& ctx);
// The mark of district column group g (1-based): A..Z, then AA, BB, ...
std::string DistrictGroupMark(int g);

}  // namespace kez
