// Whole runs of the sample project in a scratch folder. The test changes what
// else it needs and starts the run itself.
#pragma once

#include <string>

#include "model/context.h"
#include "platform/recording_host.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

// The Town copied, its parameters loaded and set for one pass (a later pass
// reads the free-flow network the loading writes) on eight processors with
// `maxThreads` threads, keeping the work files (`Intermediate` 'Y').
struct SampleProjectRun {
    ScratchFolder scratch;
    RecordingHost host;
    Context ctx{host};
    std::string folder = scratch.SubFolder("sample");
    // The Town's reports (`Mask`) and temporary (`IntermediateMask`) folders.
    std::string reports = folder + "Reports/";
    std::string temp = folder + "Temp/";

    explicit SampleProjectRun(int maxThreads);
    // The whole content of the project's file `name`.
    std::string Read(const std::string& name) const { return ReadFile(folder + name); }
    // The whole content of the reports folder's file `name`.
    std::string Report(const std::string& name) const { return ReadFile(reports + name); }
    // The whole content of the temporary folder's file `name`.
    std::string Work(const std::string& name) const { return ReadFile(temp + name); }
};

// The Town in four 15-minute intervals (examples/intervals) as make demo runs
// the variant: the sample with the variant's own "Param.txt" over it, its
// parameters loaded as they stand, on eight processors with `maxThreads` threads.
struct IntervalsProjectRun {
    ScratchFolder scratch;
    RecordingHost host;
    Context ctx{host};
    std::string folder = scratch.SubFolder("intervals");
    // The variant's reports and temporary folders, the Town's.
    std::string reports = folder + "Reports/";
    std::string temp = folder + "Temp/";

    explicit IntervalsProjectRun(int maxThreads);
    // The whole content of the project's file `name`.
    std::string Read(const std::string& name) const { return ReadFile(folder + name); }
    // The whole content of the reports folder's file `name`.
    std::string Report(const std::string& name) const { return ReadFile(reports + name); }
    // The whole content of the temporary folder's file `name`.
    std::string Work(const std::string& name) const { return ReadFile(temp + name); }
};

}  // namespace kez::fixture
