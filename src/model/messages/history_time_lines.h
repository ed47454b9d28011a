// The version and time-stamped lines of the History: "Kez II Version: ", "Time  ",
// "Done" and "Terminated", and the clock the refinement's lines carry.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kez {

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
