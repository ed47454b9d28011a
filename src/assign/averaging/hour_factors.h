// Hour-averaging factors of a period: 14 class factors (PassState::VolHourClassFactors,
// by functional class) that weight the congestion term of the volume-delay function,
// and 24 hour fractions (LoadedNetworkState::HourFractions) that share the period's
// traffic out to the hours the intersection methods analyse. They come from the trips
// and hour rates, from the project's "VolHour.txt" (or "VolHourU.txt"), or from the
// parameters. The values used are kept for the later passes (HandOvers::hourFactors)
// and written to "VolHour.txt", save where the run read the planner's own
// "VolHour.txt": that stays as written, and the History names the given factors
// used in place of its own. A file there that the run did not read is named in
// the History and on the error output as the run first writes its factors over
// it, unless it holds the very text the run writes.
//
// "VolHour.txt": line 1 the 14 class factors separated by blanks (one number gives
// all 14), lines 2..25 the fractions of hours 0..23, the first number of each line.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kez {

struct Context;
class FieldFindings;

struct HourFactors {
    std::array<double, 14> classFactors{};
    std::array<double, 24> hourFractions{};
};

// Parses the text of "VolHour.txt"; an empty cell between two TABs reads 0 and
// is noted in `findings`. False with the 1-based line that failed and, in `why`,
// the field and why it gives no number ("field 2: "x" is not a number", "field
// 3: missing"), or "missing" for a line the file lacks.
bool ParseVolHour(std::string_view text, HourFactors& factors, int& badLine, std::string& why,
                  FieldFindings& findings);
// The same without what it says of the fields.
bool ParseVolHour(std::string_view text, HourFactors& factors, int& badLine);
// The file's text for the factors (long real form).
std::string VolHourText(const HourFactors& factors);

// The text of "VolHour.txt" the run made of the factors in use, which the later
// passes take in place of the file, or null where they read the file: before the
// run set factors, and where a hook library had a turn since and the file is the
// run's own, or the planner's that no longer holds what the run read (a hook may
// have written it). The planner's file as read stands for the kept factors, the
// given ones in place of its own; the run never writes it.
const std::string* KeptHourFactors(Context& ctx);

// The hour of the day of a real hour: nearest whole hour (halves to even), modulo 24.
int HourOfDay(double hour);

// The routine the loaded-network writer chooses for the pass: single hour (a period
// of one hour, or time intervals), read from the file, or computed from the trips.
void SetHourAveragingFactors(Context& ctx, bool movementData);

// Factors 1; on the first pass one hour (the rounded start hour) carries the period,
// and "VolHour.txt" is written.
void SetSingleHourFactors(Context& ctx);
// From "VolHourU.txt" (with movement data or metered ramps) or "VolHour.txt" (as
// the run kept it once it has set factors), the positive GivenVolHour in place of
// the file's; without the file, GivenVolHour and 1/n for the n hours of the period
// (1/24 with Full24 'Y'). Writes "VolHour.txt" unless the run read it.
void ReadHourAveragingFactors(Context& ctx, bool movementData);
// From the vehicle trips and the hour rates of the period; writes "VolHour.txt" on
// the first pass.
void ComputeHourAveragingFactors(Context& ctx);

}  // namespace kez
