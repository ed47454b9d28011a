// Work cut into more pieces than there are threads: the threads take the pieces in
// order as they come free, and the calling thread joins each piece's result in
// piece order as soon as it is made, taking pieces itself while the next one to
// join is not made yet. The joins then go on beside the work rather than after the
// slowest thread, and what is joined is the same for any number of threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "model/network/network_lines.h"

namespace kez {

struct Context;

// make(k) for the pieces k = 0 .. count - 1 on `threads` threads (RunRanges: the
// calling thread and threads - 1 workers), and join(k) on the calling thread in
// order. A join that answers false ends the joins there, and no thread takes a
// further piece. False when something escaped a make or a join (the run is then
// stopped, and the joins ended before the piece it escaped). What escapes is shown
// as the workers' failure, by its text alone: a join reports a file it cannot
// write by its answer, not by throwing.
template <class Make, class Join>
bool JoinPiecesInOrder(Context& ctx, int threads, std::size_t count, Make make, Join join) {
    // Piece k: 0 not made yet, 1 made, 2 given up (something escaped its make).
    std::vector<std::atomic<int>> state(count);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> quit{false};
    // Make the next piece no thread has taken; false when none is left.
    auto makeNext = [&] {
        const std::size_t k = next.fetch_add(1);
        if (k >= count || quit.load()) return false;
        struct Mark {
            std::atomic<int>& state;
            int value = 2;
            ~Mark() {
                state.store(value);
                state.notify_all();
            }
        } mark{state[k]};
        make(k);
        mark.value = 1;
        return true;
    };
    return RunRanges(ctx, threads, [&](int t) {
        if (t != 0) {
            while (makeNext()) {
            }
            return;
        }
        // However the joins end, the workers take no further piece.
        struct Quit {
            std::atomic<bool>& quit;
            ~Quit() { quit.store(true); }
        } stop{quit};
        for (std::size_t k = 0; k < count; ++k) {
            while (state[k].load() == 0 && makeNext()) {
            }
            state[k].wait(0);
            if (state[k].load() != 1 || !join(k)) return;
        }
    });
}

}  // namespace kez
