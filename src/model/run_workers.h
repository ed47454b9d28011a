// The worker threads of a step: fn(1..n) each on its own thread and fn(0) on the
// calling thread, all joined before the call returns, with one rule for what a
// worker lets escape.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace kez {

struct Context;

// Runs fn(0) on the calling thread and fn(1) .. fn(n) on n threads, and waits for
// all of them. The threads are the context's worker pool: started on the first
// call that needs them and kept, idle, for the calls after it (a step runs many
// short worker calls a pass) until the run ends (EndWorkerThreads). A call made while the pool is busy (from inside a
// worker) starts threads of its own. An exception that escapes fn on any worker becomes the system's
// fatal error, which stops the run (the other workers end at their next stop
// check): std::bad_alloc "Insufficient memory to proceed!", a file error (FileError,
// std::filesystem::filesystem_error) its text and file, as the step boundary
// (GuardStep) shows it when the step runs on one thread, another std::exception its
// text, anything else kUnknownWorkerError. A thread that
// cannot be started counts as such an exception of the calling thread; the
// workers started so far still run and are waited for. Before returning, what the
// workers posted to the host is shown.
void RunWorkers(Context& ctx, int n, const std::function<void(int)>& fn);
// The pool's idle threads ended (a run's end); the next call of RunWorkers starts
// those it needs again.
void EndWorkerThreads(Context& ctx);
// The freed memory that the heaps of the calling thread and of the pool's threads
// keep at their tops for the next blocks goes back to the system. Called between
// passes, before a later pass's path building, from the thread that runs it while no
// worker runs: what one pass's workers freed then does not stand under the next
// pass's peak, and within a pass the workers keep it for their next blocks.
void GiveBackFreedMemory(Context& ctx);
// The same for the calling thread's heap alone (no worker runs meanwhile).
void GiveBackOwnFreedMemory(Context& ctx);
// The heap as a run of the context's MaxThreads wants it (SetHeapForRuns: blocks
// of up to 4 MiB come from the heap where the run has workers); called as a run
// starts its passes.
void SetHeapForRun(const Context& ctx);

// The context's worker threads, kept between calls of RunWorkers; joined when the
// context goes.
class WorkerPool {
public:
    WorkerPool();
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // False, doing nothing, when a call is in progress.
    bool Run(Context& ctx, int n, const std::function<void(int)>& fn);
    // Every thread ended; false, doing nothing, when a call is in progress.
    bool Stop();
    // The threads the pool holds (asked by the thread that makes the calls, between them).
    int Threads() const;
    // The give-backs of freed heap memory made in the present run (the pass drivers
    // start it at none): of every thread's heap (GiveBackFreedMemory) and of the
    // calling thread's alone (GiveBackOwnFreedMemory).
    struct HeapGiveBacks {
        int all = 0;
        int own = 0;
    };
    HeapGiveBacks& GiveBacks() { return giveBacks_; }

private:
    struct Shared;
    // Thread k - 1 of the pool, started when `round` calls had been made.
    void Loop(int k, std::uint64_t round);
    std::unique_ptr<Shared> shared_;
    HeapGiveBacks giveBacks_;
};

// The threads a step may start beside the calling one: MaxThreads - 1, at most the
// processor count, 0 to 63.
int WorkerThreadCount(int processorCount, int maxThreads);

// The fatal error of a worker that let something other than a std::exception escape.
inline constexpr const char* kUnknownWorkerError = "Unknown error on a worker thread!";

}  // namespace kez
