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
// file and the switch that has the run read it. A planner who means the run's file to be the
// next run's input names the folder: the key holds a folder that is the project
// folder on disk ("." or its path, a link to it); and so does a symbolic link
// at the export's name, or at the input's, that makes the two one file. For
// each such export the History says which input it replaces for the next run.
// Call it before the run writes or deletes anything.
bool CheckExportClashes(Context& ctx);

}  // namespace kez
