// The run-start test that no file the run hands to the next project of a
// cascade is a file the run reads: with CascadeDirectory (AddVTripsDirectory,
// AddXTimesDirectory) empty the trip table and the mode times go into the
// project folder, where the run's "AddVTrips.txt" would replace the user's
// "AddVTrips.txt" it reads, and the next run would read the run's in its place.
#pragma once

namespace kez {

struct Context;

// False after the fatal error "Illegal values." when a file of RunExports goes
// into the project folder while the key that places it is empty, and the run
// reads a file of that name (any case) there (IsRunInput, InputSwitchOf): the
// detail names the export's key, its value and its line of "Param.txt", the
// file and the switch that has the run read it, and what to do: name the
// project folder ('.') in the folder key, or a folder of its own, or turn the
// export off; where ThirdModeTimesClass names the file, it is named beside
// CascadeTimes. A planner who means the run's file to be the next run's input
// names the folder: the key holds a folder that is the project folder on disk
// ("." or its path, a link to it); and so does a symbolic link at the export's
// name, or at the input's, that makes the two one file. For each such export
// the History says which input it replaces for the next run; where a link
// makes them one file, which the planner may not see, the error output says it
// too. Likewise, with the reports folder (Mask) the project folder and
// AddSplits 'Y', the run's "AddSplits.txt" over the input is refused
// (RefuseParameter on AddSplits).
// A file that the run replaces and does not read is not refused: an export's
// in the project folder (its folder key empty or naming the project folder;
// no later run of these parameters reads it either, the cascade's next run,
// the project again, among them) or in a folder of its own (the cascade
// folder, AddVTripsDirectory, AddXTimesDirectory: the file of the project
// there), the direction splits "AddSplits.txt" where the reports go into the
// project folder, the refinement's changes "AddRTrips.txt"
// (RefinedChangeTables). The run cannot tell its own file of an earlier run
// from a planner's there: it writes its file, and the History and the error
// output name each such file ("... replaces "AddSplits.txt" of the project
// folder, which this run does not read ..."; "... replaces "AddVTrips.txt" of
// the folder CascadeDirectory = "Next/", which this run does not read, for the
// project there"). The inputs are those of IsRunInput, one list for this
// check and the reports'.
// Call it before the run writes or deletes anything.
bool CheckExportClashes(Context& ctx);

}  // namespace kez
