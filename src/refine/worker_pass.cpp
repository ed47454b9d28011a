#include "refine/worker_pass.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>

#include "model/context.h"

namespace kez {

void RunWorkerPass(Context& ctx, int first, int last, std::vector<char>& todo, std::vector<double>& result,
                   const std::function<double(int)>& kernel) {
    const int items = last - first + 1;
    if (items <= 0) return;
    if (ctx.run.ThreadCount > items) ctx.run.ThreadCount = items;
    const int workers = std::clamp(ctx.run.ThreadCount, 1, 64);
    std::mutex& lock = ctx.run.ThreadLock;
    const auto work = [&] {
        for (int item = first; item <= last; ++item) {
            {
                std::lock_guard<std::mutex> guard(lock);
                if (!todo[static_cast<std::size_t>(item)]) continue;
                todo[static_cast<std::size_t>(item)] = 0;
            }
            // The kernel runs outside the lock, so it must be callable from several threads at
            // once.
            result[static_cast<std::size_t>(item)] = kernel(item);
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(workers));
    for (int w = 0; w < workers; ++w) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
}

void RunBlockPass(Context& ctx, std::int64_t count, const std::function<void(std::int64_t)>& item) {
    if (count <= 0) return;
    if (ctx.run.ThreadCount > count) ctx.run.ThreadCount = static_cast<int>(count);
    const int workers = std::clamp(ctx.run.ThreadCount, 1, 64);
    constexpr std::int64_t kBlock = 256;
    std::atomic<std::int64_t> next{0};
    const auto work = [&] {
        for (;;) {
            // Example: a count of 600 gives the blocks 0-255, 256-511 and 512-599.
            const std::int64_t begin = next.fetch_add(kBlock, std::memory_order_relaxed);
            if (begin >= count) return;
            const std::int64_t end = std::min(count, begin + kBlock);
            for (std::int64_t i = begin; i < end; ++i) item(i);
        }
    };
    // A single worker runs on the calling thread.
    if (workers == 1) {
        work();
        return;
    }
    std::vector<std::thread> threads;
    threads.reserve(static_cast<std::size_t>(workers));
    for (int w = 0; w < workers; ++w) threads.emplace_back(work);
    for (std::thread& t : threads) t.join();
}

}  // namespace kez
