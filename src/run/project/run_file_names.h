// The catalogue of the files a run writes, replaces, moves or deletes, folder by
// folder, for the current switches (the class letters, the mode names, the worker
// and interval counts fill the names in): the networks and reports, the work
// files, the stale results a fresh run deletes, the files it hands to the next
// project of a cascade. A file the run reads must not be one of them; a file of
// another name is never touched through these names.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kez {

struct Context;
struct ParameterStore;

// The folders a run writes in.
enum class RunFolder {
    Reports,    // Mask
    Temporary,  // IntermediateMask
    Project,    // the project folder ("Param.txt", "KezContl.txt", "VolHour.txt", ...)
    Cascade,    // CascadeDirectory (the "AddBase" files of the next project)
    AddVTrips,  // where the trip table for the next project goes
    AddXTimes,  // where the mode times for the next project go
};
inline constexpr RunFolder kRunFolders[] = {RunFolder::Reports, RunFolder::Temporary, RunFolder::Project,
                                            RunFolder::Cascade, RunFolder::AddVTrips, RunFolder::AddXTimes};

// The folder's path (ending with the separator), and the word that names it in messages.
std::string RunFolderPath(const Context& ctx, RunFolder folder);
const char* RunFolderWord(RunFolder folder);
// The run folders that `folder` is on disk (several when they coincide: an empty
// Mask makes the reports folder the project folder); none when it is none of them.
std::vector<RunFolder> RunFoldersAt(const Context& ctx, const std::string& folder);

// The catalogue's patterns of the names in `folder`, in its notation
// ("AddVTrips<l?><i?>.txt": <l> any letter, <i> an interval number, '?' a part
// that may be left out), and the first of them that `name` (any case) matches
// for the current switches, empty when none does.
std::vector<std::string_view> CataloguePatterns(RunFolder folder);
std::string_view CataloguePatternOf(const Context& ctx, RunFolder folder, std::string_view name);

// stem + letter + (number when above 0) + extension: the name of a pass file of
// a class and interval.
std::string Numbered(std::string_view stem, const std::string& letter, int number, std::string_view ext);

// The key of "Param.txt" that places `folder` of the hand-over (CascadeDirectory;
// AddVTripsDirectory with AddVTripsPlace 'A', else CascadeDirectory; AddXTimesDirectory,
// or CascadeDirectory while that is empty), and its value; an empty value places
// it in the project folder. Empty for the other folders.
struct RunFolderKey {
    std::string_view key;
    std::string value;
};
RunFolderKey RunFolderKeyOf(const Context& ctx, RunFolder folder);

// A file the run hands to the next project of a cascade: the key that has it
// written ("CascadeTable", "CascadeTimes", "CascadeAddBase") with its value, the
// folder it goes to and its name.
struct RunExport {
    std::string_view key;
    char value = 0;
    RunFolder folder = RunFolder::Cascade;
    std::string name;
};
// What the run hands over under the switches in force, named as its writers
// name it (CascadeTripTableName, CascadeModeTimesOf): the trip table
// "AddVTrips.txt" ("AddVTripsB.txt" with ClassAddVTripsName 'Y' and CascadeClass
// B) of CascadeTable (A: the averaged table, only with AverageTable 'Y' after
// passes; T, 4..8: a mode's table); the mode times of CascadeTimes
// ("Add3rdMd.txt" .. "Add8thMd.txt"; "Add3rdMd.txt" for the class that
// ThirdModeTimesClass names after passes); and with CascadeDirectory named,
// the base volumes of CascadeAddBase ("AddBase.txt", "AddBase2.txt" by
// interval; T with TurnMove and LabelFiles 'Y', or M).
std::vector<RunExport> RunExports(const Context& ctx);

// Whether the run writes anything in `folder` with the current switches: the
// reports, temporary and project folders always; a cascade folder only when
// CascadeDirectory names one; the places of the trip table and the mode times
// handed to the next project only when the run hands one there (RunExports;
// with CascadeDirectory empty they are the project folder, whose own
// "AddVTrips.txt" is otherwise an input).
bool RunWritesIn(const Context& ctx, RunFolder folder);
// Whether the run writes, replaces, moves or deletes a file of this name (any
// case) in `folder`: a name of the catalogue, or a work file of the run's there.
bool IsRunOutput(Context& ctx, RunFolder folder, std::string_view name);
// Whether `name` is a work name the run writes in `folder`, in the exact
// spelling its writer makes: the work name of a name the run replaces whole
// through one ("." + the name + ".part", the name spelled as the file of that
// name standing in the folder is, or as the run writes it where none stands).
// A name of any other spelling is the planner's, and so is a work name of an
// earlier version's ("Param.TXT.tmp", the refinement's "AddRTrips.txt.part"),
// which no run makes any more.
bool IsRunWorkFile(Context& ctx, RunFolder folder, std::string_view name);
// Whether the run moves the file of this name (any case) in `folder` to another
// name, or deletes it: a pass's outputs moved to their work names (numbered by
// interval in a time-interval run) or deleted at a pass's start, every work
// file of the temporary folder and every work name of the reports folder
// ("WorkClassT.dta", ...), the work files that take their targets' names (and
// those a killed run left), a single interval's file that becomes the
// period's, the period's networks and turning movements an interval run
// deletes before it merges them, the reports and the control file deleted once
// read under the switches in force ("NodeLabl.txt" with NodeLabl 'N', ...), and
// the stale results it deletes and does not write again. A mount point (a file
// mounted at the name) cannot be moved or deleted.
bool IsMovedOrDeleted(Context& ctx, RunFolder folder, std::string_view name);
// Whether a fresh run deletes a file of this name (any case) from the reports
// folder at its start: the stale results of earlier runs.
bool IsStaleReport(const Context& ctx, std::string_view name);

// Whether the run writes a file of this name (any case) into the reports folder
// again after deleting it at its start: a name of the catalogue beside the stale
// results.
bool IsWrittenAgain(const Context& ctx, std::string_view name);
// Whether the run reads back what it writes, moves or replaces at this name (any
// case) in `folder`: every name of the catalogue but the reports that are written
// only (the run's summaries, reports of its own and the automatic conversions).
bool IsReadBack(Context& ctx, RunFolder folder, std::string_view name);
// The planner's vehicle trip files that GetVehicleTrips 'Y' has the run read
// from the project folder: UserTripFileName of class 1 and of each class in use
// ("AddVTrips.txt", "AddVTripsB.txt"), of each interval in a time-interval run
// with IntervalAddVTrips 'M' ("AddVTrips1.txt", "AddVTripsB1.txt", ...). The one
// list of those names: IsRunInput and InputSwitchOf, and so the checks of the
// cascade exports and of the reports against the inputs, go by it.
std::vector<std::string> VehicleTripFilesRead(const ParameterStore& p);
// Whether the run reads a file of this name (any case) from the project folder
// under the switches in force: "Param.txt", the rate, adjustment, deterrence and
// friction tables, the hour factors, the intersection tables, the emission
// factors, and each "Add" file whose switch is on (the networks are named by the
// parameters, not here).
bool IsRunInput(const Context& ctx, std::string_view name);
// The switch whose 'Y' has the run read `name` (any case) from the project
// folder, whatever it holds now ("GetVehicleTrips" for "AddVTrips.txt"); empty
// when no switch does, or the run reads it whatever the switches say.
std::string_view InputSwitchOf(const Context& ctx, std::string_view name);

}  // namespace kez
