// Carrying out the conversions of the file conversion tool: one item at once
// ("Do One File Now") or every entry of the automatic conversion list at the
// end of a run. Converters tell success by their result; RunStopped is the
// user's stop alone: no conversion clears or raises it.
#pragma once

#include <functional>
#include <string>

#include "tools/conversion_list.h"

namespace kez {

struct Context;

// A select-link or ground-record conversion.
struct SelectConversion {
    std::string source;  // the full path of "Select.txt", "SelMatrix.txt" or "Ground.tmp"
    bool AddSelMatrix = false;
    SelectOptions options;
    int interval = 0;  // above 0: the interval's files
};

// What the conversions call; each shows its own failure and returns false.
// Tests put recorders in it.
struct FileConverters {
    // A binary table into a text table of the reports folder (`perWorker`: joined from the workers' pieces).
    std::function<bool(Context&, const std::string& source, const std::string& target, bool perWorker, int interval)>
        ConvertTable;
    std::function<bool(Context&, const SelectConversion&)> ConvertSelect;
    // The labelled distance table of a class ('-': class 1).
    std::function<bool(Context&, char classChar)> WriteAddDistance;
};

// The converters of the program.
FileConverters ProgramConverters();

// Convert `item` (0..15) with class character `classChar` and interval `interval`
// (used in a time-interval run only); true on success.
bool ConvertItem(Context& ctx, const FileConverters& converters, int item, char classChar, int interval,
                 const SelectOptions& options);

// Carry out FileConversionStrings in order. A failed entry, and one that names no
// conversion, gets a History line, is kept in FailedConversions, and the list goes
// on; a Stop ends it before the next entry; an entry without an interval in a
// time-interval run ends it with a History line.
void RunAutoConversions(Context& ctx, const FileConverters& converters);

}  // namespace kez
