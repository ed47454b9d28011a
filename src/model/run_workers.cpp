#include "model/run_workers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "platform/large_blocks.h"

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
        } catch (const std::bad_alloc& e) {
            ShowMemoryShortage(ctx, e);
        } catch (const FileError& e) {
            // Named as the step boundary names it: the same failure reads the same
            // for any number of threads.
            ShowFatalError(ctx, e.what(), e.file(), 0);
        } catch (const std::filesystem::filesystem_error& e) {
            ShowFatalError(ctx, e.code().message(), e.path1().string(), 0);
        } catch (const std::exception& e) {
            ShowFatalError(ctx, e.what(), UnforeseenFailureDetail(ctx), 0);
        } catch (...) {
            ShowFatalError(ctx, kUnknownWorkerError, UnforeseenFailureDetail(ctx), 0);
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

// Threads of their own, for a call made while the pool is busy.
void RunOnNewThreads(Context& ctx, int n, const std::function<void(int)>& fn) {
    std::vector<std::thread> threads;
    try {
        threads.reserve(static_cast<std::size_t>(n > 0 ? n : 0));
        for (int k = 1; k <= n; ++k) threads.emplace_back([&ctx, &fn, k] { RunOne(ctx, fn, k); });
    } catch (...) {
        StopOnCurrentException(ctx);
    }
    RunOne(ctx, fn, 0);
    for (std::thread& t : threads) t.join();
}

}  // namespace

// A call is a round: the caller publishes fn and the workers it needs, and
// every pool thread wakes; threads 1 .. active run fn, the last to finish wakes
// the caller. A round starts only when the one before has finished.
struct WorkerPool::Shared {
    std::mutex lock;
    std::condition_variable start, done;
    std::vector<std::thread> threads;  // thread k - 1 runs worker k
    std::uint64_t round = 0;
    const std::function<void(int)>* fn = nullptr;
    Context* ctx = nullptr;
    int active = 0;
    int pending = 0;
    bool quit = false;
    std::atomic<bool> busy{false};
};

WorkerPool::WorkerPool() : shared_(std::make_unique<Shared>()) {}

WorkerPool::~WorkerPool() { Stop(); }

bool WorkerPool::Stop() {
    Shared& s = *shared_;
    if (s.busy.exchange(true, std::memory_order_acq_rel)) return false;
    {
        const std::lock_guard<std::mutex> guard(s.lock);
        s.quit = true;
    }
    s.start.notify_all();
    for (std::thread& t : s.threads) t.join();
    std::vector<std::thread>().swap(s.threads);
    {
        const std::lock_guard<std::mutex> guard(s.lock);
        s.quit = false;
        s.active = 0;
    }
    s.busy.store(false, std::memory_order_release);
    return true;
}

int WorkerPool::Threads() const { return static_cast<int>(shared_->threads.size()); }

void WorkerPool::Loop(int k, std::uint64_t round) {
    Shared& s = *shared_;
    // A thread started for a call waits for that call's round, not for one before it.
    std::uint64_t seen = round;
    std::unique_lock<std::mutex> lock(s.lock);
    for (;;) {
        s.start.wait(lock, [&] { return s.quit || s.round != seen; });
        if (s.quit) return;
        seen = s.round;
        if (k > s.active) continue;
        const std::function<void(int)>& fn = *s.fn;
        Context& ctx = *s.ctx;
        lock.unlock();
        RunOne(ctx, fn, k);
        lock.lock();
        if (--s.pending == 0) s.done.notify_one();
    }
}

bool WorkerPool::Run(Context& ctx, int n, const std::function<void(int)>& fn) {
    Shared& s = *shared_;
    if (s.busy.exchange(true, std::memory_order_acq_rel)) return false;
    // Threads the pool does not have yet start now; one that cannot be started
    // stops the run, and the call goes on with those it has.
    const auto wanted = static_cast<std::size_t>(n > 0 ? n : 0);
    try {
        while (s.threads.size() < wanted) {
            const int k = static_cast<int>(s.threads.size()) + 1;
            s.threads.emplace_back([this, k, round = s.round] { Loop(k, round); });
        }
    } catch (...) {
        StopOnCurrentException(ctx);
    }
    const int active = static_cast<int>(std::min(wanted, s.threads.size()));
    {
        const std::lock_guard<std::mutex> guard(s.lock);
        s.fn = &fn;
        s.ctx = &ctx;
        s.active = active;
        s.pending = active;
        ++s.round;
    }
    if (active > 0) s.start.notify_all();
    RunOne(ctx, fn, 0);
    {
        std::unique_lock<std::mutex> lock(s.lock);
        s.done.wait(lock, [&] { return s.pending == 0; });
        s.fn = nullptr;
        s.ctx = nullptr;
    }
    s.busy.store(false, std::memory_order_release);
    return true;
}

void EndWorkerThreads(Context& ctx) { ctx.workers->Stop(); }

void GiveBackFreedMemory(Context& ctx) {
    const HeapTopsGivenBack tops;
    RunWorkers(ctx, ctx.workers->Threads(), [&tops](int) { tops.GiveBack(); });
    ++ctx.workers->GiveBacks().all;
}

void GiveBackOwnFreedMemory(Context& ctx) {
    GiveBackOwnHeapTop();
    ++ctx.workers->GiveBacks().own;
}

void SetHeapForRun(const Context& ctx) {
    SetHeapForRuns(WorkerThreadCount(ctx.run.ProcessorCount, ctx.params.MaxThreads) > 0);
}

void RunWorkers(Context& ctx, int n, const std::function<void(int)>& fn) {
    if (n <= 0 || !ctx.workers->Run(ctx, n, fn)) RunOnNewThreads(ctx, n, fn);
    ctx.host.Flush();  // what the workers posted (status texts, boxes)
}

}  // namespace kez
