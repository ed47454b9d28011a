// Period totals of a time-interval run: the per-interval files of the report
// intervals ReportIntervalBegin..ReportIntervalEnd merged into one file per result
// under the plain stem ("MOE3.txt", "MOE4.txt" -> "MOE.txt"). Counts are added,
// speeds recomputed from the sums, link times weighted by volume, labels and
// headings copied. All files are in the reports folder.
//
// MOE, link, trip and time-ratio tables give up quietly when an input is missing or
// unreadable: no period file is written then, and a file of that name that the
// merge did not write itself is left as it stands. The other merges treat such an input as a file error
// (fatal, naming the file) and leave no period or work file behind.
#pragma once

#include <string>

#include "model/network/link_value_slots.h"

namespace kez {

struct Context;
struct ParameterStore;

// The last report interval the period files sum. A begin after the end (an
// empty range of valid intervals) gives each period file the file of interval
// ReportIntervalBegin alone, as a single report interval does.
int LastReportInterval(const ParameterStore& p);

// "MOE" + k + ".txt" into "MOE.txt"; ClassStreetVDT and ClassConnectorVDT hold the
// period sums of the lettered classes afterwards.
void MergeMOEReports(Context& ctx);
// "table" + k + ".bin" into "Table.bin", AveragedZoneCount values a row.
void MergeTableFiles(Context& ctx);
// stem + k + ".txt" into stem + ".txt": rows of a 30-character label and two
// values (link tables) or three (trip tables).
void MergeLinkVolumeTables(Context& ctx, const std::string& stem);
void MergeTripTables(Context& ctx, const std::string& stem);
// "TRatios" + k + ".txt" into "TRatios.txt".
void MergeTimeRatioTables(Context& ctx);
// "District" + k + ".txt" into "District.txt".
void MergeDistrictTables(Context& ctx);
// "Movement" + k + ".txt" into "Movement.txt".
void MergeMovementReports(Context& ctx);
// "TurnMove" + letter + k + ".txt" into "TurnMove" + letter + ".txt" for vehicle
// class c (no letter for class 1): movements matched by their labelled text.
void MergeTurnMovements(Context& ctx, int c);
// "Output" + k + ".DTA" into "Output.DTA": volumes and intrazonal trips summed,
// link times weighted by volume.
void MergeOutputNetworks(Context& ctx);
// stem + k + ".DTA" into stem + ".DTA" for the class and select volume networks.
void MergeNamedNetworks(Context& ctx, const std::string& stem);
// What the merges of the networks take of a link record besides its volumes: the
// time of a one-way link (3) and the times of a two-way link (3, 4), weighted by
// the volumes in the loaded networks.
inline constexpr LinkValueReach kPeriodNetworkValues{"the period networks", {{{}, {3}, {4}, {}, {4}, {}, {}, {}}}};

}  // namespace kez
