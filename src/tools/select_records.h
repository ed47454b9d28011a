// The labelled text forms of the select-link and ground-count records:
// "SelectL", "GroundL", the link-to-link matrix "SelMatrixL" and its "Add"
// table "AddSelMatrix", with the link labels of "linklabl.txt" and the zone
// labels of "nodelabl.txt".
#pragma once

#include "tools/file_conversions.h"

namespace kez {

// Convert the records (or the matrix) of `conversion`; every failure shows its
// message in a "File Convert" box and returns false.
bool ConvertSelectRecords(Context& ctx, const SelectConversion& conversion);

}  // namespace kez
