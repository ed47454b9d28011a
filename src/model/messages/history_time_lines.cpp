/*
 * Builds the program's four-part version string and the History's clock-stamped lines, each of
 * which ends with FormatRunClock's local month, day and time to the millisecond.
 */
#include "model/messages/history_time_lines.h"

#include <cstdio>
#include <ctime>

#include "platform/files.h"

namespace kez {

std::string FourPartVersion(std::string_view version) {
    if (version.empty()) return {};
    std::string parts[4] = {"0", "0", "0", "0"};
    for (std::string& part : parts) {
        const std::size_t dot = version.find('.');
        const std::string_view number = version.substr(0, dot);
        if (!number.empty()) part.assign(number);
        if (dot == std::string_view::npos) break;
        version.remove_prefix(dot + 1);
    }
    return parts[0] + "." + parts[1] + "." + parts[2] + "." + parts[3];
}

std::string GetProgramVersion() { return FourPartVersion(ProgramVersion()); }

std::string FormatRunClock(std::chrono::system_clock::time_point when) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    // Before the epoch the count is negative and % keeps its sign, so a remainder of -250 is shown
    // as 750.
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()).count() % 1000;
    std::tm local{};
    // Month, day and hours come from local time, so the clock follows the machine's time zone.
    localtime_r(&seconds, &local);
    char text[40];
    std::snprintf(text, sizeof text, "%d/%d %02d:%02d:%02d:%03d", local.tm_mon + 1, local.tm_mday, local.tm_hour,
                  local.tm_min, local.tm_sec, static_cast<int>(millis < 0 ? millis + 1000 : millis));
    return text;
}

std::string TimeLine(std::chrono::system_clock::time_point when) { return "Time  " + FormatRunClock(when); }

std::string DoneLine(int blanks, std::chrono::system_clock::time_point when) {
    return "Done" + std::string(static_cast<std::size_t>(blanks), ' ') + FormatRunClock(when);
}

std::string TerminatedLine(std::chrono::system_clock::time_point when) {
    return "Terminated   " + FormatRunClock(when);
}

}  // namespace kez
