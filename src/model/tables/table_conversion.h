// Conversion of a binary zone x zone table (an OD-row file) into a labelled
// text table with every zone of "nodelabl.txt" as row and column: whole tables,
// the per-worker pieces of the class disutility tables joined in zone order,
// and the transit trip table transposed with its zone factors.
#pragma once

#include <string>

namespace kez {

struct Context;

// The folders a conversion writes into.
enum TableDestination : int {
    kCascadeDestination = 0,   // CascadeDirectory
    kAddVTripsDestination = 1,  // AddVTripsDirectory when AddVTripsPlace is 'A', else CascadeDirectory
    kProjectDestination = 2,    // the project folder
    kReportsDestination = 3,    // Mask, the reports folder
    kAddXTimesDestination = 4,  // AddXTimesDirectory when not empty, else CascadeDirectory
    kTemporaryDestination = 5,  // IntermediateMask, the temporary folder
};

// A table value in 10 characters, right-aligned: fixed notation without
// trailing zeros; a longer text is rounded to the decimals that fit, and takes
// the scientific form when the fixed form would need more than 10 characters
// before the point or keep no significant digit.
std::string FormatTableValue(double value);

// Convert `source` (the path of the binary table, ending in a 4-character
// extension) into the text table `target` of the destination folder. With
// `perWorker` the table is joined from the pieces of the path workers; a
// non-zero `interval` selects the per-interval file. A source whose file name
// (not its folder) holds "TranTrip" is the transit trip table, one whole table
// transposed with the zone factors of "splits.tmp". The text is written beside
// the target and takes its name only when whole: a failure or a stop leaves the
// target as it was. Does nothing while RunStopped is set and never clears it;
// every failure shows message 589 and stops the run.
void ConvertBinaryTable(Context& ctx, const std::string& source, const std::string& target, int destination,
                        bool perWorker, int interval);

// The same conversion for the file conversion tool and its automatic list:
// it neither waits on nor raises RunStopped, shows message 589 in a
// "File Convert" box on a failure and tells whether the table was written.
bool ConvertTableFile(Context& ctx, const std::string& source, const std::string& target, int destination,
                      bool perWorker, int interval);

}  // namespace kez
