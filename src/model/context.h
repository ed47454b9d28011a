// The run context: the process-wide state of the program, held in a few explicit
// structs, and the host that shows things. Every step receives it by reference;
// a test builds a fresh one.
#pragma once

#include "model/model_state.h"
#include "paths/path_state.h"
#include "platform/files.h"
#include "platform/host_channel.h"
#include "refine/refine_state.h"
#include "params/parameter_store.h"
#include "model/run_state.h"

namespace kez {

struct Context {
    explicit Context(Host& h) : host(h) {}
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    HostChannel host;
    FileSystem files;
    ParameterStore params;
    ModelState model;
    RunState run;
    PathState paths;
    RefineState refine;

    bool Stopped() const { return run.RunStopped.load(std::memory_order_acquire); }
    void StopRun() { run.RunStopped.store(true, std::memory_order_release); }
};

}  // namespace kez
