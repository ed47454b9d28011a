#include "model/run_workers.h"

#include <algorithm>
#include <exception>
#include <new>
#include <thread>
#include <vector>

#include "model/context.h"
#include "model/messages/messages.h"

namespace kez {

int WorkerThreadCount(int processorCount, int maxThreads) {
    return std::clamp(std::min(processorCount, maxThreads - 1), 0, 63);
}

namespace {

// The fatal error of the exception in hand. Showing it needs memory too: when
// even that fails, the run is still stopped.
void StopOnCurrentException(Context& ctx) noexcept {
    try {
        try {
            throw;
        } catch (const std::bad_alloc&) {
            ShowFatalErrorById(ctx, 354, 0, 0);  // "Insufficient memory to proceed!"
        } catch (const std::exception& e) {
            ShowFatalError(ctx, e.what(), "", 0);
        } catch (...) {
            ShowFatalError(ctx, kUnknownWorkerError, "", 0);
        }
    } catch (...) {
    }
    ctx.StopRun();
}

void RunOne(Context& ctx, const std::function<void(int)>& fn, int k) noexcept {
    try {
        fn(k);
    } catch (...) {
        StopOnCurrentException(ctx);
    }
}

}  // namespace

void RunWorkers(Context& ctx, int n, const std::function<void(int)>& fn) {
    std::vector<std::thread> threads;
    try {
        threads.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
        for (int k = 1; k <= n; ++k) threads.emplace_back([&ctx, &fn, k] { RunOne(ctx, fn, k); });
    } catch (...) {
        StopOnCurrentException(ctx);
    }
    RunOne(ctx, fn, 0);
    for (std::thread& t : threads) t.join();
    ctx.host.Flush();  // what the workers posted (status texts, boxes)
}

}  // namespace kez
