// Method W: every cell of the seed table inside the adjusted zone range (of every
// departure interval in a time-interval run) is a variable of its own, kept at 0
// or above, optionally only the cells of the OD mask; the search brings the
// counted links' modelled volumes close to their counts while the table stays
// close to the seed.
#pragma once

namespace kez {

struct Context;
struct RefinementData;

void RefineWholeTable(Context& ctx, RefinementData& d);

}  // namespace kez
