// The two expression variable tables of the mode split (direct and reverse
// direction of a zone pair), the tables that the mode-time and occupancy
// expressions name their values in. "From" is the direction's first zone (the
// origin i in the direct table, the destination j in the reverse one), "to" the
// other:
//   1..100     the zone values of the from zone ("Zonal.tmp"; 0 for an external zone)
//   102..201   the zone values of the to zone
//   203, 204   highway time from-to, to-from
//   205, 206   transit time from-to, to-from (0 when the purpose has no transit)
//   207, 208   mode-3 time from-to, to-from (0 when the purpose has no mode 3)
//   209, 210   transit zone value a of the from zone, b of the to zone
//   211, 212   from and to zone numbers
//   213..216   the two further values of the from zone, then of the to zone
//   218, 219   auto occupancy of j's and of i's occupancy set
//   220, 221   trip distance from-to, to-from
//   222, 223   transit start and end hour (0 when the purpose has no transit)
//   224        the time interval
//   225, 226   transit fare in minutes of i's and of j's split set
//   227, 228   zone count, last destination of the origin's gravity row
//   229..238   times of modes 4..8, each from-to then to-from (0 for a mode not used)
//   239, 240   highway start and end hour
//   bytes 2428..2827: the widths of the 100 zone attributes as 32-bit integers
// Every other cell is 0. The cells of a zone pair are filled in two steps: those
// that depend on the origin alone once per row, the others per destination.
#pragma once

#include <array>

#include "model/text/expression.h"

namespace kez {

struct Context;
struct SplitInputs;

class SplitVariables {
public:
    // The tables of purpose p; `uses`[1..8] tells which modes the purpose uses.
    SplitVariables(const Context& ctx, const SplitInputs& inputs, int p, const std::array<bool, 9>& uses);
    // The cells that depend on the origin alone.
    void StartOrigin(int i);
    // The cells of the pair (i, j); i is the origin given to StartOrigin.
    void SetPair(int j);
    // [0] direct, [1] reverse.
    const ExpressionVariables& Table(int direction) const { return tables_[static_cast<std::size_t>(direction)]; }

private:
    void ZoneCells(ExpressionVariables& v, std::size_t first, std::size_t further, int zone) const;
    void TimeCells(ExpressionVariables& v, int from, int to) const;

    const Context& ctx_;
    const SplitInputs& inputs_;
    const std::size_t purpose_;
    const std::array<bool, 9> uses_;
    int i_ = 0;
    std::array<ExpressionVariables, 2> tables_{};
};

}  // namespace kez
