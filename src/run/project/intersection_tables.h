// The four intersection table files of a project folder ("HCM9-14.txt",
// "HCM9-13.txt", "HCM9-7.txt", "HCM10-4.txt"), read into the parameter store
// as part of every parameter load. The program never writes them.
#pragma once

#include "model/context.h"

namespace kez {

// Reads the four files in that order, each opened, read and closed before the
// next; stores every value as soon as it is read. False at the first file that
// cannot be opened or holds something that is not a number (the later files
// are then not opened; the values read before stay). A number missing at the
// end of a file reads as 0, and the first row of a file left short is named in
// TableFileFindings of the run state.
bool ReadIntersectionTables(Context& ctx);

}  // namespace kez
