// The step table: every model step the run drivers call, as an overridable entry.
// A fresh table holds the program's own steps; a test replaces entries with
// recorders to see which steps ran, in which order, with which arguments.
#pragma once

#include <functional>

#include "platform/folder_lock.h"

namespace kez {

struct Context;

struct ModelSteps {
    using Step = std::function<void(Context&)>;
    using IndexedStep = std::function<void(Context&, int)>;

    // The program's own steps.
    ModelSteps();

    // Parameters and transit use of the project (parameter store, demand models).
    std::function<bool(Context&)> LoadParameters;
    std::function<bool(Context&, int mode, int purpose)> IsModeInNest;

    // Pass preparation and the main sequence of one pass.
    Step PreparePass;
    Step PrepareIntervalPass;
    Step RunModelPass;
    Step ReleaseAddedTimes;
    Step ReleaseIntervalAddedTimes;

    // Run-wide tables of the drivers.
    Step SizeNodeApproaches;    // NodeApproaches to NodeCount + 1 entries
    Step ReleaseClassVolumes;   // the pass gives its per-class and select link volumes back
    Step CreateQueueLengthList;
    Step FreeQueueLengthList;   // its items, then the list
    Step ReleaseRunMemory;      // ReleaseAll when blocks or class volumes are left; the pass forgets them
    Step ClearNetworkTables;    // Intersections, NodeApproaches and NetworkLinks emptied

    // Steps of the other subsystems.
    IndexedStep RunTransit;     // 1: network and paths, 2: loading and reports
    Step RunLandUseModel;
    Step FreeLefts;
    IndexedStep AverageVolumes;
    Step ComputeQueueLengths;
    Step AddQueuePenalties;
    IndexedStep LabelVolumeReports;
    Step MergeIntervalOutputs;
    Step WriteQueueLengthReport;
    IndexedStep WriteCycleLengthReport;
    IndexedStep LabelDelayReports;
    Step WriteDelayTables;
    Step RefineIntervalTables;
    Step RefineTripTable;
    IndexedStep LabelODFactors;
    std::function<void(Context&, bool selectLinks)> SplitRecordsByInterval;
    Step DeleteClassTempFiles;
    Step RunAutoConversions;
    Step WriteAddSplits;

    // End of a run.
    Step SendRunNotice;

    // The lock call on each folder a run holds (FolderLock::SystemLock; tests
    // put one here that refuses, as a file system without lock support does).
    FolderLock::LockCall LockFolder;
};

}  // namespace kez
