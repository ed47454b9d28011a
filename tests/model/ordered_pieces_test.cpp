// The ordered hand-over of pieces (JoinPiecesInOrder): workers make pieces as
// they come free, and the calling thread joins each made piece in piece order.
// What a worker made is handed to the joining thread through the piece's state
// alone, in plain memory: a build with the thread sanitizer (make tsan) runs these
// tests and reports a race here when that hand-over does not order the accesses.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "model/context.h"
#include "model/network/ordered_pieces.h"
#include "platform/recording_host.h"

namespace kez {
namespace {

struct Fixture {
    RecordingHost host;
    Context ctx{host};
};

// Piece k's text: long enough to live on the heap, as the network copy's stretches do.
std::string PieceText(std::size_t k) {
    return std::string(40 + k % 13, static_cast<char>('a' + k % 26)) + std::to_string(k) + '\n';
}

TEST(OrderedPieces, JoinsEveryPieceInOrderOnTheCallingThreadForAnyThreadCount) {
    for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{200}}) {
        std::string alone;
        for (std::size_t k = 0; k < count; ++k) alone += PieceText(k);
        for (const int threads : {1, 2, 5, 9}) {
            SCOPED_TRACE("pieces " + std::to_string(count) + ", threads " + std::to_string(threads));
            Fixture f;
            const std::thread::id caller = std::this_thread::get_id();
            std::vector<std::string> made(count);
            std::vector<std::thread::id> makers(count);
            std::string joined;
            std::size_t joins = 0;
            bool joinedElsewhere = false;
            // The calling thread's first piece waits (at most 10 s) until a worker
            // has made one, so that pieces are handed over however busy the machine.
            const bool handOver = threads > 1 && count > static_cast<std::size_t>(threads);
            std::atomic<bool> workerMade{false};
            bool callerWaited = false;
            const bool finished = JoinPiecesInOrder(
                f.ctx, threads, count,
                [&](std::size_t k) {
                    made[k] = PieceText(k);
                    makers[k] = std::this_thread::get_id();
                    if (makers[k] != caller) {
                        if (!workerMade.load(std::memory_order_relaxed)) workerMade.store(true);
                    } else if (handOver && !callerWaited) {
                        callerWaited = true;
                        for (int wait = 0; wait < 10000 && !workerMade.load(); ++wait) {
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        }
                    }
                },
                [&](std::size_t k) {
                    joinedElsewhere |= std::this_thread::get_id() != caller;
                    EXPECT_EQ(k, joins++);
                    joined += made[k];
                    // The joining thread frees what a worker made, as the joins of a run do.
                    std::string().swap(made[k]);
                    return true;
                });
            EXPECT_TRUE(finished);
            EXPECT_EQ(joins, count);
            EXPECT_EQ(joined, alone);
            EXPECT_FALSE(joinedElsewhere);
            EXPECT_FALSE(f.ctx.Stopped());
            if (handOver) {
                // The pieces are handed over from the workers, not all made by the caller.
                std::size_t byWorkers = 0;
                for (const std::thread::id& maker : makers) byWorkers += maker != caller;
                EXPECT_GT(byWorkers, 0u);
            }
        }
    }
}

// A join answering false ends the joins there; the workers then take no further
// piece (each piece is slow enough that making them all would take seconds).
TEST(OrderedPieces, AJoinAnsweringFalseEndsTheJoinsAndTheMaking) {
    Fixture f;
    constexpr std::size_t kCount = 2000;
    std::atomic<std::size_t> made{0};
    std::vector<std::size_t> joined;
    const bool finished = JoinPiecesInOrder(
        f.ctx, 9, kCount,
        [&](std::size_t) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            ++made;
        },
        [&](std::size_t k) {
            joined.push_back(k);
            return k < 3;
        });
    EXPECT_TRUE(finished);  // nothing escaped: the joins ended by their own answer
    EXPECT_EQ(joined, (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_LT(made.load(), kCount / 4);
    EXPECT_FALSE(f.ctx.Stopped());
}

// What escapes a make stops the run; the joins end before that piece (earlier when
// the calling thread made it while it waited for one before it). With one thread
// it escapes to the caller, as from any step.
TEST(OrderedPieces, WhatEscapesAMakeStopsTheRunAndTheJoinsBeforeItsPiece) {
    for (const int threads : {2, 9}) {
        SCOPED_TRACE(threads);
        Fixture f;
        std::vector<std::string> made(50);
        std::vector<std::size_t> joined;
        const bool finished = JoinPiecesInOrder(
            f.ctx, threads, made.size(),
            [&](std::size_t k) {
                if (k == 7) throw std::runtime_error("piece 7");
                made[k] = PieceText(k);
            },
            [&](std::size_t k) {
                EXPECT_EQ(made[k], PieceText(k));
                joined.push_back(k);
                return true;
            });
        EXPECT_FALSE(finished);
        ASSERT_LE(joined.size(), 7u);
        for (std::size_t k = 0; k < joined.size(); ++k) EXPECT_EQ(joined[k], k);
        EXPECT_TRUE(f.ctx.Stopped());
    }
}

}  // namespace
}  // namespace kez
