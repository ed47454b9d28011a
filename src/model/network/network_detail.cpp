/*
 * Builds the texts that tie a network finding or a refusal to the network file the planner wrote:
 * the file's name, a line, and, when a record flag ended a section early, that cause.
 * NetworkDetail is the base, and LinkCodeDetail and ShowNetworkFatalErrorById fall back on or wrap
 * it. The Note functions read notes the network read left in NetworkState and add a read-otherwise
 * finding only when PlannersNetwork holds. Hours are rounded half-even and wrapped into 0 to 23,
 * so a period that runs past midnight still counts its hours.
 */
#include "model/network/network_detail.h"

#include <cctype>
#include <filesystem>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/network/network_format.h"
#include "model/parameter_checks.h"
#include "model/pass_count.h"
#include "model/text/text_format.h"

namespace kez {

std::string NetworkDetail(const Context& ctx, std::string_view what) {
    const NetworkState& net = ctx.model.network;
    // Before any read there is no file to name.
    if (net.NetworkFileName.empty()) return std::string(what);
    if (net.FlagEndLine == 0) return FileDetail(net.NetworkFileName, 0, what);
    std::string section = net.FlagEndSection;
    // Each character goes through unsigned char, since tolower on a negative char value is
    // undefined.
    for (char& c : section) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return FileDetail(net.NetworkFileName, net.FlagEndLine,
                      "record flag " + std::to_string(net.FlagEndValue) + " ended the " + section + " section here; " +
                          std::string(what));
}

namespace {

int Hour(double hour) {
    // C++ % keeps the dividend's sign, so -1 stays -1 and the next line adds 24: hour -1 gives 23,
    // and hour 25 gives 1.
    const std::int64_t h = RoundHalfEven(hour) % 24;
    return static_cast<int>(h < 0 ? h + 24 : h);
}

// "hours 7 to 9 (3 hours)": the rounded hours, past midnight when the end comes first.
std::string PeriodHours(const NetworkState& net) {
    const int start = Hour(net.HighwayStartHour);
    const int end = Hour(net.HighwayEndHour);
    // The count is inclusive and wraps: 7 to 9 gives (2+24)%24+1 = 3, 22 to 2 gives (-20+24)%24+1
    // = 5 (22, 23, 0, 1, 2), and equal hours give 1.
    const int hours = (end - start + 24) % 24 + 1;
    return "hours " + std::to_string(start) + " to " + std::to_string(end) + " (" + std::to_string(hours) +
           (hours == 1 ? " hour)" : " hours)");
}

}  // namespace

std::string NetworkPeriodText(const Context& ctx) {
    const NetworkState& net = ctx.model.network;
    // The network by its name alone: the detail that gives the period names its own file first.
    const std::string name = std::filesystem::path(net.NetworkFileName).filename().string();
    return PeriodHours(net) + ", from " + FileDetail(name, net.StartHourLine) + " (start hour " +
           ShortestText(net.HighwayStartHour) + ") and line " + std::to_string(net.EndHourLine) + " (end hour " +
           ShortestText(net.HighwayEndHour) + ")";
}

bool PlannersNetwork(const Context& ctx) {
    // A later pass of a run reads the copy; outside a run (no pass counted) the
    // file read is the one named.
    return ctx.run.RemainingPasses < 0 || FirstPass(ctx);
}

void NoteNetworkPeriodPastMidnight(Context& ctx) {
    const NetworkState& net = ctx.model.network;
    if (!PlannersNetwork(ctx)) return;
    const std::int64_t start = RoundHalfEven(net.HighwayStartHour);
    const std::int64_t end = RoundHalfEven(net.HighwayEndHour);
    // An hour outside 0 to 23 yields no finding here.
    if (start < 0 || start > 23 || end < 0 || end > 23) return;
    // Only an end strictly before the start runs past midnight; equal hours are a one-hour period.
    if (!(end < start)) return;
    AddReadOtherwiseFinding(
        ctx, FileDetail(net.NetworkFileName, net.EndHourLine,
                        "end hour " + ShortestText(net.HighwayEndHour) + " is before the start hour " +
                            ShortestText(net.HighwayStartHour) + " of line " + std::to_string(net.StartHourLine) +
                            ": the period is read as running past midnight, " + PeriodHours(net)));
}

namespace {

// "link \"Main 2nd-3rd <T>\", code \"2e5ME4 d\"": a noted link as the file writes it.
std::string LinkAsWritten(const LinkCodeNote& note) {
    const std::string_view label(note.label);
    // Trailing spaces are cut; a label of spaces only gives npos, and npos + 1 wraps to 0, so the
    // label shown is empty.
    return "link \"" + ShownText(label.substr(0, label.find_last_not_of(' ') + 1)) + "\", code \"" +
           ShownText(note.code) + "\"";
}

}  // namespace

void NoteUnknownControlLetters(Context& ctx) {
    const NetworkState& net = ctx.model.network;
    const LinkCodeNote& note = net.UnknownControlLetter;
    // A zero link means the read noted no such link.
    if (note.link == 0 || !PlannersNetwork(ctx)) return;
    AddReadOtherwiseFinding(
        ctx, FileDetail(net.NetworkFileName, note.line,
                        "character " + std::to_string(note.place) + " \"" + ShownText(std::string(1, note.character)) +
                            "\" of " + LinkAsWritten(note) + ", is none of the control letters " + kControlLetters +
                            ": read as no ramp meter and no sign " + (note.place == 2 ? "A to B" : "B to A") +
                            (note.more > 0 ? " (and " + std::to_string(note.more) + (note.more == 1 ? " more link" : " more links") +
                                                 " of the file)"
                                           : "")));
}

void NoteValuesNotCarried(Context& ctx) {
    const NetworkState& net = ctx.model.network;
    const LinkValuesNote& note = net.ValuesNotCarried;
    if (note.link == 0 || !PlannersNetwork(ctx)) return;
    const std::string_view label(note.label);
    // Type 5 and 6 have their own wording; any other type is worded as type 7.
    const char* carried = note.type == 5   ? "a one-way dummy link carries its code alone"
                          : note.type == 6 ? "a two-way dummy link carries its code alone"
                                           : "a link of type 7 carries its length alone";
    AddReadOtherwiseFinding(
        ctx, FileDetail(net.NetworkFileName, note.line,
                        "value" + std::string(note.values == 2 ? " 2" : "s 2 to " + std::to_string(note.values)) +
                            " of link \"" + ShownText(label.substr(0, label.find_last_not_of(' ') + 1)) +
                            "\" (type " + std::to_string(note.type) + ") not read: " + carried +
                            (note.more > 0 ? " (and " + std::to_string(note.more) +
                                                 (note.more == 1 ? " more link" : " more links") + " of the file)"
                                           : "")));
}

std::string LinkCodeDetail(const Context& ctx, int link, std::string_view what) {
    const NetworkState& net = ctx.model.network;
    const LinkCodeNote& note = net.RefusedLinkCode;
    // Falls back to NetworkDetail when no refused code was noted, when the note is of another
    // link, or when no file was read.
    if (note.link == 0 || note.link != link || net.NetworkFileName.empty()) return NetworkDetail(ctx, what);
    return FileDetail(net.NetworkFileName, note.line, LinkAsWritten(note) + "; " + std::string(what));
}

void ShowNetworkFatalErrorById(Context& ctx, std::uint16_t textNumber, std::uint16_t detailNumber, int number) {
    // Both ids are loaded as messages; only the detail gets the network file and flag wording.
    ShowFatalError(ctx, LoadMessage(ctx, textNumber), NetworkDetail(ctx, LoadMessage(ctx, detailNumber)), number);
}

}  // namespace kez
