// Work cut into more pieces than there are threads: the threads take the pieces in
// order as they come free, and the calling thread joins each piece's result in
// piece order as soon as it is made, taking pieces itself while the next one to
// join is not made yet. The joins then go on beside the work rather than after the
// slowest thread, and what is joined is the same for any number of threads.
//
// The pieces may be stretches of a text whose records a worker reads without
// knowing where the reading from the start finds them: JoinStretchesInOrder, the
// one routine of the network read's sections and of the network copies' nodes and
// links.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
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

// Where a chain of stretches stands: a place of the section (a byte, a line index
// or a record's index, as the stretches count places) and, for stretches that
// count lines, the line there.
struct ChainStop {
    std::size_t at = 0;
    std::int64_t line = 0;
};

// A stretch begins nowhere: a worker leaves it unread.
inline constexpr std::size_t kUnreadStretch = static_cast<std::size_t>(-1);

// One step of a chain: the stretch `s`, which ends before `until`, joined from where
// the chain stands. A stretch is read from a place where a record may begin up to
// the first record that begins at or past `until`: readFrom(from, until, s, joining)
// notes each record it reads (`records`, in order, each with its `start` and, when
// the stretch counts lines, its `line` counted from 1 at `from`) and where its
// reading stopped (`stop`, and `stopLine`). A reading from a place is the same,
// whoever does it: so when the stretch met the place where the chain stands (a
// record begins there, or its reading stopped there), the chain goes on with it;
// when it did not, it is read again from that place (`joining` true: on the
// calling thread). join(s, first, shift, chain) takes the records from `first` on
// (their lines + shift are those of the reading from the start), moves `chain` to
// where it goes on and answers whether it does. A chain that stands past the
// stretch passes over it (a record reaching over it); one that stands inside it
// after a join that went on (its reading left the rest to the calling thread) reads
// the rest again from there. False when the chain ends (also when a reading again
// took it no further).
template <class Stretch, class ReadFrom, class Join>
bool ChainStretch(Stretch& s, std::size_t until, ChainStop& chain, ReadFrom& readFrom, Join& join) {
    for (bool again = false; chain.at < until; again = true) {
        auto first = std::lower_bound(s.records.begin(), s.records.end(), chain.at,
                                      [](const auto& r, std::size_t at) { return r.start < at; });
        std::int64_t lineThere = 1;
        if (!again && first != s.records.end() && first->start == chain.at) {
            if constexpr (requires { first->line; }) lineThere = first->line;
        } else if (!again && first == s.records.end() && s.stop == chain.at) {
            if constexpr (requires { s.stopLine; }) lineThere = s.stopLine;
        } else {
            s = Stretch{};
            readFrom(chain.at, until, s, true);
            first = s.records.begin();
        }
        const std::size_t was = chain.at;
        if (!join(s, first, chain.line - lineThere, chain)) return false;
        // A reading again that took the chain no further ends it.
        if (again && chain.at <= was) return false;
    }
    return true;
}

// The stretches of a section read on `threads` threads and chained on the calling
// thread from `chain`, in order, each as soon as it is read (JoinPiecesInOrder,
// ChainStretch): stretch k is read by a worker from begin(k) (kUnreadStretch: not
// at all) up to until(k), which grows with k. `chain` is left where the chain
// ended. False when something escaped a reading or a join (the run is then stopped).
template <class Stretch, class Begin, class Until, class ReadFrom, class Join>
bool JoinStretchesInOrder(Context& ctx, int threads, std::vector<Stretch>& stretches, ChainStop& chain, Begin begin,
                          Until until, ReadFrom readFrom, Join join) {
    auto make = [&](std::size_t k) {
        const std::size_t from = begin(k);
        if (from != kUnreadStretch) readFrom(from, until(k), stretches[k], false);
    };
    auto link = [&](std::size_t k) { return ChainStretch(stretches[k], until(k), chain, readFrom, join); };
    return JoinPiecesInOrder(ctx, threads, stretches.size(), make, link);
}

}  // namespace kez
