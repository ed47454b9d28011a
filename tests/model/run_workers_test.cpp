// The worker runner: every worker runs once, worker 0 on the calling thread, and
// whatever escapes a worker becomes the system's fatal error that stops the run;
// the threads are kept for the next call, and a call from inside a worker gets
// threads of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "model/context.h"
#include "model/messages/step_guard.h"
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
    const std::string kUnforeseen =
        "before the first step; a failure inside the program, not in the project's files: please report it";
    struct Case {
        const char* name;
        int thrower;
        void (*raise)();
        std::string shown;
    };
    const Case cases[] = {
        {"bad_alloc on worker 0", 0, [] { throw std::bad_alloc(); },
         "Insufficient memory to proceed!\n\rbefore the first step; size asked for not known"},
        {"bad_alloc on a thread", 2, [] { throw std::bad_alloc(); },
         "Insufficient memory to proceed!\n\rbefore the first step; size asked for not known"},
        // What the program did not foresee names the step under way.
        {"runtime_error", 3, [] { throw std::runtime_error("Cannot find Skims3.tmp"); },
         "Cannot find Skims3.tmp\n\r" + kUnforeseen},
        {"not a std::exception", 1, [] { throw 42; }, kUnknownWorkerError + std::string("\n\r") + kUnforeseen},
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

// A file error reads the same whether it escapes a worker or, on one thread, the
// step itself: its text and the file it names.
TEST(RunWorkers, AFileErrorNamesItsFileAsTheStepBoundaryShowsIt) {
    struct Case {
        const char* name;
        void (*raise)();
    };
    const Case cases[] = {
        {"FileError", [] { throw FileError("/project/Temp/Skims3.tmp", "Problem reading work file."); }},
        {"filesystem_error",
         [] {
             throw std::filesystem::filesystem_error("rename", "/project/Temp/Move1.tmp",
                                                     std::make_error_code(std::errc::permission_denied));
         }},
    };
    for (const Case& c : cases) {
        Fixture alone;
        GuardStep(alone.ctx, c.raise);
        ASSERT_EQ(alone.host.messageBoxes.size(), 1u);
        // The file is in the box.
        EXPECT_NE(alone.host.messageBoxes[0].text.find("/project/Temp/"), std::string::npos);
        for (const int thrower : {0, 2}) {
            SCOPED_TRACE(std::string(c.name) + " on worker " + std::to_string(thrower));
            Fixture f;
            RunWorkers(f.ctx, 3, [&](int k) {
                if (k == thrower) c.raise();
            });
            EXPECT_TRUE(f.ctx.Stopped());
            ASSERT_EQ(f.host.messageBoxes.size(), 1u);
            EXPECT_EQ(f.host.messageBoxes[0].text, alone.host.messageBoxes[0].text);
        }
    }
}

// Calls one after another with different counts: every worker once a call, on
// the thread that ran it the call before (a thread's own count of the workers it
// ran goes up call after call).
TEST(RunWorkers, LaterCallsRunOnTheThreadsOfTheFirst) {
    Fixture f;
    thread_local int ranHere = 0;
    const int counts[] = {3, 1, 5, 0, 2, 5};
    std::vector<int> expected(6, 0);  // calls that needed worker k so far
    for (const int n : counts) {
        SCOPED_TRACE(n);
        std::mutex lock;
        std::vector<int> runs(static_cast<std::size_t>(n) + 1, 0);
        std::vector<int> seen(static_cast<std::size_t>(n) + 1, 0);
        RunWorkers(f.ctx, n, [&](int k) {
            const int here = ++ranHere;
            const std::lock_guard<std::mutex> guard(lock);
            ++runs.at(static_cast<std::size_t>(k));
            seen.at(static_cast<std::size_t>(k)) = here;
        });
        EXPECT_EQ(runs, std::vector<int>(static_cast<std::size_t>(n) + 1, 1));
        for (int k = 1; k <= n; ++k) {
            ++expected[static_cast<std::size_t>(k)];
            EXPECT_EQ(seen[static_cast<std::size_t>(k)], expected[static_cast<std::size_t>(k)]) << "worker " << k;
        }
    }
    EXPECT_FALSE(f.ctx.Stopped());
}

// A worker that calls the runner itself: the inner call runs every one of its
// workers and returns, and the outer call goes on; the pool serves the next call.
TEST(RunWorkers, ACallFromInsideAWorkerRunsOnThreadsOfItsOwn) {
    Fixture f;
    std::atomic<int> inner{0};
    std::atomic<int> outer{0};
    RunWorkers(f.ctx, 3, [&](int k) {
        ++outer;
        if (k == 2) RunWorkers(f.ctx, 4, [&](int) { ++inner; });
    });
    EXPECT_EQ(outer.load(), 4);
    EXPECT_EQ(inner.load(), 5);
    std::atomic<int> after{0};
    RunWorkers(f.ctx, 3, [&](int) { ++after; });
    EXPECT_EQ(after.load(), 4);
    EXPECT_FALSE(f.ctx.Stopped());
}

// A run's end ends the pool's threads; the calls after it start the threads they
// need again, each worker run once on a thread of its own, fewer or more than before.
TEST(RunWorkers, ThreadsEndedAtARunsEndStartAgainForTheNextCall) {
    Fixture f;
    for (const int n : {5, 2, 7}) {
        SCOPED_TRACE(n);
        std::mutex lock;
        std::vector<int> runs(static_cast<std::size_t>(n) + 1, 0);
        std::set<std::thread::id> threads;
        RunWorkers(f.ctx, n, [&](int k) {
            const std::lock_guard<std::mutex> guard(lock);
            ++runs.at(static_cast<std::size_t>(k));
            threads.insert(std::this_thread::get_id());
        });
        EXPECT_EQ(runs, std::vector<int>(static_cast<std::size_t>(n) + 1, 1));
        EXPECT_EQ(threads.size(), static_cast<std::size_t>(n) + 1);
        EXPECT_EQ(f.ctx.workers->Threads(), n);
        EndWorkerThreads(f.ctx);
        EXPECT_EQ(f.ctx.workers->Threads(), 0);
    }
    EXPECT_FALSE(f.ctx.Stopped());
}

}  // namespace
}  // namespace kez
