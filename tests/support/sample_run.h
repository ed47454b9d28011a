// A whole run of the sample project in a scratch folder: the Town is copied,
// its parameters loaded and set for one pass (a later pass reads the free-flow
// network the loading writes) on eight processors with `maxThreads` threads,
// keeping the work files (`Intermediate` 'Y'). The test changes what else it
// needs and starts the run itself.
#pragma once

#include <string>

#include "model/context.h"
#include "platform/recording_host.h"
#include "support/scratch_folder.h"

namespace kez::fixture {

struct SampleProjectRun {
    ScratchFolder scratch;
    RecordingHost host;
    Context ctx{host};
    std::string folder = scratch.SubFolder("sample");

    explicit SampleProjectRun(int maxThreads);
    // The whole content of the project's file `name`.
    std::string Read(const std::string& name) const { return ReadFile(folder + name); }
};

}  // namespace kez::fixture
