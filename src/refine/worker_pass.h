// The worker pass of the refinement's gradient searches: workers
// 1..ThreadCount each walk the whole item range in ascending order, claim an
// item by clearing its to-do flag under ThreadLock, compute its kernel without
// the lock and store the result in the item's own slot. Every item is computed
// exactly once, so the results never depend on the number of workers.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace kez {

struct Context;

// Items first..last with `todo[item]` set are computed into result[item] by
// kernel(item). ThreadCount is lowered to the number of items when it is larger
// (and stays lowered for the rest of the run).
void RunWorkerPass(Context& ctx, int first, int last, std::vector<char>& todo, std::vector<double>& result,
                   const std::function<double(int)>& kernel);

// Items 0..count-1, claimed in blocks through an atomic counter by workers
// 1..ThreadCount (lowered to `count` when larger); item(i) computes item i and
// writes only that item's own slots, so who computes it changes nothing.
void RunBlockPass(Context& ctx, std::int64_t count, const std::function<void(std::int64_t)>& item);

}  // namespace kez
