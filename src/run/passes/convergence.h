// The pass arithmetic of the run drivers: the convergence value tested at the
// end of a pass and its test, and the version and time-stamped History lines of a run.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kez {

struct Context;

// No earlier pass has been averaged: the value of the first and second pass.
inline constexpr double kUnconvergedValue = 10001.0;

// The value a time-interval pass tests: 10001 on passes 1 and 2, else the largest
// IntervalRMSChange[k] for k = ReportIntervalBegin .. ReportIntervalEnd starting
// from 0 (0 for an empty range). Read before the pass's own averaging.
double IntervalConvergenceValue(const Context& ctx, int passNumber);
// The convergence test: when RMSChangeCriterion is greater than the value the
// current pass becomes the last (RemainingPasses 0).
void TestConvergence(Context& ctx, double value);

// The program's version as four numbers joined by "." ("2.0.0" gives "2.0.0.0");
// empty when the program carries no version.
std::string FourPartVersion(std::string_view version);
// The version the History's "Kez II Version: " line shows.
std::string GetProgramVersion();

// "M/D hh:mm:ss:zzz": month and day without leading zeros, then hours, minutes,
// seconds and milliseconds.
std::string FormatRunClock(std::chrono::system_clock::time_point when);
// "Time  " and the clock.
std::string TimeLine(std::chrono::system_clock::time_point when = std::chrono::system_clock::now());
// "Done" + `blanks` blanks + clock; "Terminated   " + clock.
std::string DoneLine(int blanks, std::chrono::system_clock::time_point when = std::chrono::system_clock::now());
std::string TerminatedLine(std::chrono::system_clock::time_point when = std::chrono::system_clock::now());

}  // namespace kez
