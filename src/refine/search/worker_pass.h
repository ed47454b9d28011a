// The worker passes of the refinement's gradient searches. Workers
// 1..ThreadCount claim the items of a pass in blocks through one atomic
// counter, compute each claimed item's kernel and store the result in the
// item's own slot. Every item is computed exactly once and its result depends
// only on the item, so the results never depend on the number of workers or on
// which worker took which block.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kez {

struct Context;

// Items first..last with `todo[item]` set are computed into result[item] by
// kernel(item); their flags are cleared. ThreadCount is lowered to the number
// of items when it is larger (and stays lowered for the rest of the run).
void RunWorkerPass(Context& ctx, int first, int last, std::vector<char>& todo, std::vector<double>& result,
                   const std::function<double(int)>& kernel);

// Items 0..count-1, claimed in blocks through an atomic counter by workers
// 1..ThreadCount (lowered to `count` when larger); item(i) computes item i and
// writes only that item's own slots, so who computes it changes nothing.
void RunBlockPass(Context& ctx, std::int64_t count, const std::function<void(std::int64_t)>& item);

// The same on at most `workers` threads (at least 1), leaving ThreadCount as it
// is: for the passes that only serve a gradient step or an objective, such as
// the modelled volumes of the counted links. With `work` (the records or terms
// the pass reads, when known) a pass too small to gain from threads runs on the
// calling thread alone: an objective is evaluated many times per search.
void RunBlocks(int workers, std::int64_t count, const std::function<void(std::int64_t)>& item,
               std::int64_t work = -1);

// RunBlocks on workers kept from one pass to the next: a gradient search runs
// the same passes many times, and starting threads for every pass can cost as
// much as a pass. Items are claimed and computed as by RunBlocks; the threads
// wait between passes and end with the team.
class WorkerTeam {
public:
    WorkerTeam() = default;
    WorkerTeam(const WorkerTeam&) = delete;
    WorkerTeam& operator=(const WorkerTeam&) = delete;
    ~WorkerTeam();

    void Run(int workers, std::int64_t count, const std::function<void(std::int64_t)>& item, std::int64_t work = -1);
    // The same with the items claimed one at a time in their order, so that an
    // item may wait for one before it: that one is already claimed by a worker
    // that does not wait for a later item.
    void RunInOrder(int workers, std::int64_t count, const std::function<void(std::int64_t)>& item,
                    std::int64_t work = -1);

private:
    void Post(int workers, std::int64_t count, std::int64_t block, const std::function<void(std::int64_t)>& item);
    void Serve(int helper);

    std::vector<std::thread> helpers_;  // workers 2, 3, ..
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::uint64_t pass_ = 0;  // the number of passes posted
    int wanted_ = 0;          // helpers 0..wanted_ - 1 take part in the current pass
    int running_ = 0;         // of those, the ones not done yet
    bool stop_ = false;
    // The current pass, set before it is posted and kept until every helper is done.
    std::int64_t count_ = 0, block_ = 1;
    const std::function<void(std::int64_t)>* item_ = nullptr;
    std::atomic<std::int64_t> next_{0};
};

}  // namespace kez
