// The detail of a refusal about a node, a zone or a link of the network read whose
// cause lies in the network file (a record a planner edited): the headline and the
// number stay the message's own, the detail names the file, and, when a record
// flag other than 0 or 1 ended a section of it early, the line of that record, since
// the network is then shorter than the file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kez {

struct Context;

// "/p/Town.dta: Node is", or "/p/Town.dta line 4310: record flag 2 ended the link
// section here; Node is" (`what` is the message's own detail, the number follows it).
std::string NetworkDetail(const Context& ctx, std::string_view what);
// The highway period and where it comes from: "hours 7 to 9 (3 hours), from
// Town.dta line 10 (start hour 7) and line 11 (end hour 9)" (the network file by
// its name); an end hour before the start hour runs past midnight.
std::string NetworkPeriodText(const Context& ctx);
// Whether the network read is the planner's file (the highway network of a run's
// first pass, or a file read outside a run), not the run's own copy that every
// later pass reads ("Working.dta"): a finding on what the planner wrote is made
// of the first only, the copy holding the same.
bool PlannersNetwork(const Context& ctx);
// An end hour before the start hour is named once per project run, as read
// otherwise than written (AddReadOtherwiseFinding): the period runs past midnight.
// An hour outside a day's 0 to 23 is no period (the mode hours refuse it).
void NoteNetworkPeriodPastMidnight(Context& ctx);
// The first link of the planner's network whose control character is none of the
// control letters (NetworkState::UnknownControlLetter) is named once per project
// run, as read otherwise than written: "/p/Town.dta line 2839: ...".
void NoteUnknownControlLetters(Context& ctx);
// The first link of the planner's network whose record holds values past those
// its type carries (NetworkState::ValuesNotCarried) is named once per project
// run, as read otherwise than written: "/p/Town.dta line 2090: values 2 to 19 of
// link "Ramp" (type 5) not read: a one-way dummy link carries its code alone".
void NoteValuesNotCarried(Context& ctx);
// The detail of a stop about `link` for its code: the network file, the line of
// the code, the link's label and its code as written, then `what` ("Link is"),
// when the read noted the link (NetworkState::RefusedLinkCode); else NetworkDetail.
std::string LinkCodeDetail(const Context& ctx, int link, std::string_view what);
// ShowFatalErrorById with the detail message in NetworkDetail.
void ShowNetworkFatalErrorById(Context& ctx, std::uint16_t textNumber, std::uint16_t detailNumber, int number);

}  // namespace kez
