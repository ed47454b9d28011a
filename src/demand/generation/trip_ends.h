// What trip generation does with the modelled trip ends before distribution:
// the user's additions ("AddPsAs.txt"), the checks, balancing of productions
// against attractions, equalisation, and the report "PsAndAs.txt". Each returns
// false when it ended the run with a fatal error.
#pragma once

#include <string>

namespace kez {

struct Context;

// "AddPsAs.txt" of the project folder: labelled tables of zones by the sixteen
// built-in column names ("HBW Productions" .. "HB7 Attractions", without regard
// to case); each value is added to its zone's trip ends, a sum below 0 kept as 0.
bool ReadAddPsAs(Context& ctx);
// No negative trip end (a fatal error naming the purpose and the zone); totals
// into GenerationTotals; a purpose whose production or attraction total is 0 is
// shown in the status text and no longer distributed.
bool CheckZoneTrips(Context& ctx);
// For every distributed purpose by its BalanceCode: 'P' scales the attractions of
// the internal zones that are not held out (kinds 6 and 12) so that all
// attractions add up to the productions, 'A' the productions likewise.
bool BalanceTrips(Context& ctx);
// Purposes 4..8 with EqualizeArray 'Y': every zone's production := its attraction.
void EqualizeProductions(Context& ctx);
// "PsAndAs.txt" of the reports folder: a line per zone, 8 productions then 8
// attractions, each with one decimal right-aligned in 10 characters (a wider
// number takes what it needs), nothing between them.
bool WritePsAndAs(Context& ctx);
// One line of "PsAndAs.txt", without its line end.
std::string PsAndAsLine(const Context& ctx, int zone);

}  // namespace kez
