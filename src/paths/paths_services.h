// The steps of the network preparation and path building that the pass
// preparation calls: adjacency, zone nodes and turn ranks, micro trips, the zone
// split, the tag and district lists, complex intersections and the turns file,
// the added link times and up-nodes, and the paths of every class. Each is a
// stand-in until the path building is built.
#pragma once

#include "model/context.h"

namespace kez {

// Adjacency lists of the links at every node.
void AnalyzeConnections(Context& ctx);
// The loading nodes of every zone.
void FindZoneNodes(Context& ctx);
// Turn ranks of the links at every node by bearing.
void RankLinksByBearing(Context& ctx);
// Counts the micro trips of "AddMTrips.txt" into "BigMicroODTable.txt" (with and without zone spreading).
void ReadMicroTripsSpread(Context& ctx);
void ReadMicroTrips(Context& ctx);
// Area shares of the loading nodes of every zone: computed at the first pass, read back later.
void ComputeZoneSplit(Context& ctx);
void ReadZoneSplit(Context& ctx);
// The tag, split-tag and district lists of the pass.
void WriteTagLinks(Context& ctx);
void WriteSplitTagList(Context& ctx);
void WriteDistrictList(Context& ctx);
// Complex intersections of the network and the turns file.
void BuildComplexIntersections(Context& ctx);
void WriteTurns(Context& ctx);
// The added link times of slot `Slot` (-1: the file without interval) into
// LinkExtraTimes (Extra) or LinkClockTimes.
void ReadLinkTimeTable(Context& ctx, int Slot, bool Extra);
// The up-node file of the pass.
void WriteUpNodes(Context& ctx);
// Shortest-path trees and zone-to-zone times of every class in use.
void BuildAllPaths(Context& ctx);

}  // namespace kez
