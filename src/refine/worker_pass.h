// The worker passes of the refinement's gradient searches. Workers
// 1..ThreadCount claim the items of a pass in blocks through one atomic
// counter, compute each claimed item's kernel and store the result in the
// item's own slot. Every item is computed exactly once and its result depends
// only on the item, so the results never depend on the number of workers or on
// which worker took which block.
#pragma once

#include <cstdint>
#include <functional>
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

}  // namespace kez
