#include "refine/search/worker_pass.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "model/context.h"

namespace kez {

namespace {

// The workers of a pass and the items of a claim.
struct Plan {
    int workers;
    std::int64_t block;
};

Plan PlanOf(int workers, std::int64_t count, std::int64_t work) {
    // About a tenth of a millisecond of work per thread at the least.
    constexpr std::int64_t kWorkPerWorker = 1 << 16;
    if (work >= 0) workers = static_cast<int>(std::min<std::int64_t>(workers, 1 + work / kWorkPerWorker));
    workers = static_cast<int>(std::clamp<std::int64_t>(std::min<std::int64_t>(workers, count), 1, 64));
    // Small blocks keep the workers busy to the end of the pass whatever the
    // cost of single items; large enough that the counter is rarely touched.
    return {workers, std::clamp<std::int64_t>(count / (16 * static_cast<std::int64_t>(workers)), 1, 4096)};
}

void Claim(std::atomic<std::int64_t>& next, std::int64_t count, std::int64_t block,
           const std::function<void(std::int64_t)>& item) {
    for (;;) {
        const std::int64_t begin = next.fetch_add(block, std::memory_order_relaxed);
        if (begin >= count) return;
        const std::int64_t end = std::min(count, begin + block);
        for (std::int64_t i = begin; i < end; ++i) item(i);
    }
}

}  // namespace

void RunBlocks(int workers, std::int64_t count, const std::function<void(std::int64_t)>& item, std::int64_t work) {
    if (count <= 0) return;
    const Plan plan = PlanOf(workers, count, work);
    std::atomic<std::int64_t> next{0};
    const auto claim = [&] { Claim(next, count, plan.block, item); };
    if (plan.workers == 1) {
        claim();
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(plan.workers - 1));
    for (int w = 1; w < plan.workers; ++w) threads.emplace_back(claim);
    claim();  // the calling thread is worker 1 and only waits once its share is done
    for (std::thread& t : threads) t.join();
}

WorkerTeam::~WorkerTeam() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : helpers_) t.join();
}

void WorkerTeam::Run(int workers, std::int64_t count, const std::function<void(std::int64_t)>& item,
                     std::int64_t work) {
    if (count <= 0) return;
    const Plan plan = PlanOf(workers, count, work);
    Post(plan.workers, count, plan.block, item);
}

void WorkerTeam::RunInOrder(int workers, std::int64_t count, const std::function<void(std::int64_t)>& item,
                            std::int64_t work) {
    if (count <= 0) return;
    Post(PlanOf(workers, count, work).workers, count, 1, item);
}

void WorkerTeam::Post(int workers, std::int64_t count, std::int64_t block,
                      const std::function<void(std::int64_t)>& item) {
    if (workers == 1) {
        std::atomic<std::int64_t> next{0};
        Claim(next, count, block, item);
        return;
    }
    while (static_cast<int>(helpers_.size()) < workers - 1) {
        const int helper = static_cast<int>(helpers_.size());
        helpers_.emplace_back([this, helper] { Serve(helper); });
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        count_ = count;
        block_ = block;
        item_ = &item;
        next_.store(0, std::memory_order_relaxed);
        wanted_ = running_ = workers - 1;
        ++pass_;
    }
    wake_.notify_all();
    Claim(next_, count, block, item);  // the calling thread is worker 1
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return running_ == 0; });
}

// A helper takes part in every pass posted while it is among the wanted ones
// (a pass waits for all of those, so none is missed); a helper not wanted skips it.
void WorkerTeam::Serve(int helper) {
    std::uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [&] { return stop_ || pass_ != seen; });
            if (stop_) return;
            seen = pass_;
            if (helper >= wanted_) continue;
        }
        Claim(next_, count_, block_, *item_);
        const std::lock_guard<std::mutex> lock(mutex_);
        if (--running_ == 0) done_.notify_one();
    }
}

void RunBlockPass(Context& ctx, std::int64_t count, const std::function<void(std::int64_t)>& item) {
    if (count <= 0) return;
    if (ctx.run.ThreadCount > count) ctx.run.ThreadCount = static_cast<int>(count);
    RunBlocks(ctx.run.ThreadCount, count, item);
}

void RunWorkerPass(Context& ctx, int first, int last, std::vector<char>& todo, std::vector<double>& result,
                   const std::function<double(int)>& kernel) {
    const int items = last - first + 1;
    if (items <= 0) return;
    if (ctx.run.ThreadCount > items) ctx.run.ThreadCount = items;
    std::vector<int> flagged;
    flagged.reserve(static_cast<std::size_t>(items));
    for (int i = first; i <= last; ++i) {
        if (!todo[static_cast<std::size_t>(i)]) continue;
        todo[static_cast<std::size_t>(i)] = 0;
        flagged.push_back(i);
    }
    RunBlocks(ctx.run.ThreadCount, static_cast<std::int64_t>(flagged.size()), [&](std::int64_t k) {
        const int i = flagged[static_cast<std::size_t>(k)];
        result[static_cast<std::size_t>(i)] = kernel(i);
    });
}

}  // namespace kez
