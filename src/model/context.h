// The run context: the process-wide state of the program, held in a few explicit
// structs, and the host that shows things. Every step receives it by reference;
// a test builds a fresh one.
//
// The structs of the run as a whole (parameters, network and tables, run and
// pass state) are members. Each subsystem's own state stays in its folder and
// is held here through a pointer to a declared type (model/owned_state.h), so
// that a change to it rebuilds that subsystem, the drivers and its tests only.
#pragma once

#include "model/model_state.h"
#include "model/owned_state.h"
#include "model/run_state.h"
#include "params/parameter_store.h"
#include "platform/files.h"
#include "platform/host_channel.h"
#include "platform/output_files.h"

namespace kez {

// paths/path_state.h, paths/preparation/network_prep_state.h
struct PathState;
struct NetworkPrepState;
// demand/demand_state.h
struct DemandState;
// assign/loading/loading_state.h, assign/network/loaded_network_state.h
struct LoadingState;
struct LoadedNetworkState;
// intersections/delay_methods.h
struct IntersectionMethods;
// refine/refine_state.h
struct RefineState;
// run/model_steps.h, run/project/user_hooks.h
struct ModelSteps;
class UserHooks;
// ui/file_convert/file_convert_tool.h
struct ConversionToolControls;
// model/run_workers.h
class WorkerPool;

struct Context {
    explicit Context(Host& h) : host(h) {}
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;

    HostChannel host;
    FileSystem files;
    // Every output of a run is opened, renamed and removed through it.
    OutputFiles outputs{files};
    ParameterStore params;
    ModelState model;
    RunState run;

    // What path building keeps across its calls, and the prepared network it reads.
    Owned<PathState> paths;
    Owned<NetworkPrepState> prep;
    // What trip generation settles for the demand steps of the pass.
    Owned<DemandState> demand;
    // What the class loading keeps between its calls of a pass.
    Owned<LoadingState> loading;
    // What the writers of loaded networks keep across passes, and the services they call.
    Owned<LoadedNetworkState> loadedNetwork;
    // The intersection methods the delay driver dispatches to (tests put recorders in it).
    Owned<IntersectionMethods> delayMethods;
    // What the trip table refinement keeps across passes.
    Owned<RefineState> refine;
    // Every model step the drivers call goes through this table (tests put recorders in it).
    Owned<ModelSteps> steps;
    // The user hook library; without one every hook answers True.
    Owned<UserHooks> hooks;
    // The file conversion tool's controls between showings.
    Owned<ConversionToolControls> conversionTool;
    // The worker threads of RunWorkers, kept between its calls (last: joined first).
    Owned<WorkerPool> workers;

    bool Stopped() const {
        return run.RunStopped.load(std::memory_order_acquire) || run.Outside.Asked.load(std::memory_order_acquire);
    }
    void StopRun() { run.RunStopped.store(true, std::memory_order_release); }
};

}  // namespace kez
