// The rate files of a parameter set, read from the project folder into the
// demand state: production-rate tables ("PRATES"), hour rates ("HRATES") and
// hour adjustments ("HADJUST"), each named by ParameterSetFileName. Numbers are
// reals separated by blanks or TABs. Every reader reports its own failures as a
// fatal error (RunStopped raised) and then returns false.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "demand/demand_state.h"

namespace kez {

struct Context;

// "PRATES" of the set: one row a line (income, autos per household, person
// trips per household, then up to 8 purpose percentages, missing ones 0), 1 to
// 100 rows, blank lines passed over; the key is the income with RatesByIncome,
// else the autos per household. Then CheckProductionRates.
bool ReadProductionRates(Context& ctx, int set);
// Where the rows of a production-rate table came from: the file and the line of
// each row (empty for rows that came from elsewhere).
struct RateRowPlaces {
    std::string file;
    std::vector<std::int64_t> lines;
};
// Row by row: keys never falling (from 0), percentages adding up to 99..101,
// trips per household above 0. The first row that fails ends the run; with
// `places` its message names the file and the row's line.
bool CheckProductionRates(Context& ctx, int set, const RateRowPlaces& places = {});
// "HRATES" of the set: 24 lines, hour 0 first, each pairs of shares of purposes
// 1..8 as far as the line goes; each pair is PtoA then AtoP, the other way round
// with any Flip but 'N'.
bool ReadHourRates(Context& ctx, int set);
// "HADJUST" of the set ("HADJUST.TXT" for set 1 when "HADJUST1.TXT" is missing):
// 24 lines of up to 8 adjustments.
bool ReadHourAdjust(Context& ctx, int set);
// "TRATES" of the set: IntervalCount lines, interval 1 first, each a pair of
// rates per purpose 1..8 as far as the line goes, ordered as the hour rates.
// A file that ends before the last interval's line is message 648.
bool ReadIntervalRates(Context& ctx, int set, IntervalRateTable& rates);
// "CRATES.TXT": IntervalCount lines of one factor per class 1..the highest
// lettered class into IntervalClassFactors; a missing or unreadable number, or
// no file at all, gives 1.
bool ReadClassFactors(Context& ctx);

}  // namespace kez
