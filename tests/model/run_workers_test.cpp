// The worker runner: every worker runs once, worker 0 on the calling thread, and
// whatever escapes a worker becomes the system's fatal error that stops the run.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "model/context.h"
#include "model/run_workers.h"
#include "platform/recording_host.h"

namespace kez {
namespace {

struct Fixture {
    RecordingHost host;
    Context ctx{host};
};

TEST(RunWorkers, RunsEveryWorkerOnceAndWorkerZeroOnTheCallingThread) {
    for (const int n : {0, 1, 5}) {
        SCOPED_TRACE(n);
        Fixture f;
        std::mutex lock;
        std::vector<int> runs(static_cast<std::size_t>(n) + 1, 0);
        std::vector<std::thread::id> threads(static_cast<std::size_t>(n) + 1);
        RunWorkers(f.ctx, n, [&](int k) {
            const std::lock_guard<std::mutex> guard(lock);
            ++runs.at(static_cast<std::size_t>(k));
            threads.at(static_cast<std::size_t>(k)) = std::this_thread::get_id();
        });
        EXPECT_EQ(runs, std::vector<int>(static_cast<std::size_t>(n) + 1, 1));
        EXPECT_EQ(threads[0], std::this_thread::get_id());
        // Every worker past 0 on a thread of its own.
        const std::set<std::thread::id> distinct(threads.begin(), threads.end());
        EXPECT_EQ(distinct.size(), threads.size());
        EXPECT_FALSE(f.ctx.Stopped());
        EXPECT_TRUE(f.host.messageBoxes.empty());
    }
}

// One worker throws; the others wait for the stop (at most 20 s) as a worker
// waits for its next stop check, and note whether they saw it.
TEST(RunWorkers, WhatEscapesAWorkerIsAFatalErrorThatStopsTheOthers) {
    struct Case {
        const char* name;
        int thrower;
        void (*raise)();
        std::string shown;
    };
    const Case cases[] = {
        {"bad_alloc on worker 0", 0, [] { throw std::bad_alloc(); }, "Insufficient memory to proceed!"},
        {"bad_alloc on a thread", 2, [] { throw std::bad_alloc(); }, "Insufficient memory to proceed!"},
        {"runtime_error", 3, [] { throw std::runtime_error("Cannot find Skims3.tmp"); }, "Cannot find Skims3.tmp"},
        {"not a std::exception", 1, [] { throw 42; }, kUnknownWorkerError},
    };
    constexpr int kWorkers = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        std::atomic<int> sawStop{0};
        RunWorkers(f.ctx, kWorkers, [&](int k) {
            if (k == c.thrower) c.raise();
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (!f.ctx.Stopped() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
            if (f.ctx.Stopped()) ++sawStop;
        });
        EXPECT_TRUE(f.ctx.Stopped());
        EXPECT_EQ(sawStop.load(), kWorkers);
        // Shown once, on the calling thread, by the time the runner returns.
        ASSERT_EQ(f.host.messageBoxes.size(), 1u);
        EXPECT_EQ(f.host.messageBoxes[0].caption, "Terminating");
        EXPECT_EQ(f.host.messageBoxes[0].text, c.shown);
        EXPECT_EQ(f.host.messageBoxes[0].thread, std::this_thread::get_id());
    }
}

}  // namespace
}  // namespace kez
