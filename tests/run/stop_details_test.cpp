// Every fatal stop says why: one row per stop, each reached through a run of the
// Town with one change a planner could make (a line of "Param.txt", a record of
// "Town.dta" or "Transit.dta", a file added), or, where no input builds the
// condition (a run's own work file, an allocation that fails), through the
// function that stops. The stop keeps its message as its headline, and its detail
// names what the planner changes: the file and line, the key and its value, or the
// zone, node, link or district.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "assign/averaging/averaging.h"
#include "assign/averaging/averaging_networks.h"
#include "assign/averaging/side_file_averaging.h"
#include "demand/demand_services.h"
#include "demand/demand_state.h"
#include "demand/generation/trip_ends.h"
#include "model/network/intersection_add.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/run_workers.h"
#include "paths/preparation/turn_penalties.h"
#include "refine/inputs/count_files.h"
#include "refine/inputs/district_readers.h"
#include "refine/inputs/refine_files.h"
#include "reports/period_totals.h"
#include "reports/reports_services.h"
#include "run/context_assembly.h"
#include "run/project/run_start.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::Scenario;
using fixture::ScenarioRun;
using fixture::ScratchProject;

struct StopRow {
    std::string name;
    // Reaches the stop; gives its History line ("[Terminating] " and the message).
    std::function<std::string()> reach;
    std::string headline;
    std::vector<std::string> names;  // what the detail names, each a part of the line
};

void PrintTo(const StopRow& row, std::ostream* os) { *os << row.name; }

// The line of the History that gives the reason of the stop, "" when there is none.
std::string StopLine(const std::vector<std::string>& history) {
    for (const std::string& line : history) {
        if (line.rfind("[Terminating] ", 0) == 0) return line;
    }
    return {};
}

// ---- Runs of the Town ----

// The text of the sample's file `name` with the first occurrence of `from` replaced by `to`.
std::string Sample(const std::string& name, const std::string& from, const std::string& to) {
    std::string text = fixture::ReadFile(fixture::SampleFolder() + name);
    const std::size_t at = text.find(from);
    if (at == std::string::npos) throw std::runtime_error("no \"" + from + "\" in " + name);
    return text.replace(at, from.size(), to);
}

// The run of the Town with `change`, on one thread.
std::function<std::string()> Run(Scenario change) {
    return [change] {
        ScenarioRun run(change, 1);
        run.Run();
        return StopLine(run.host.historyLines);
    };
}

Scenario WithParams(std::vector<std::string> lines) {
    Scenario s;
    s.params = std::move(lines);
    return s;
}

Scenario WithFile(const std::string& name, std::string text, std::vector<std::string> lines = {}) {
    Scenario s = WithParams(std::move(lines));
    s.files = {{name, std::move(text)}};
    return s;
}

// A file of 24 hours, each the line `hour`.
std::string HoursOf(const std::string& hour) {
    std::string text;
    for (int h = 0; h < 24; ++h) text += hour + "\r\n";
    return text;
}

// "Town.dta" with lines changed; each line is the whole line, without its end.
Scenario WithTown(std::vector<fixture::NetworkEdit> edits, std::vector<std::string> lines = {}) {
    Scenario s = WithParams(std::move(lines));
    s.network = std::move(edits);
    return s;
}

// A period of hours 7 to 9: the hours are weighed by the hour factors.
Scenario ThreeHours(std::vector<std::string> lines) {
    Scenario s = WithParams(std::move(lines));
    s.endHour = 9;
    return s;
}

// The sample without its file `name`.
Scenario Without(const std::string& name, std::vector<std::string> lines) {
    Scenario s = WithParams(std::move(lines));
    s.removed = {name};
    return s;
}

// The time-interval example with `lines`.
Scenario Intervals(std::vector<std::string> lines) {
    Scenario s = WithParams(std::move(lines));
    s.base = "intervals";
    return s;
}

// Hour factors whose 24 hour fractions are all 0 (the class factor 1).
std::string NoHourFractions() {
    std::string text = "1\r\n";
    for (int h = 0; h < 24; ++h) text += "0\r\n";
    return text;
}

// "PRATES4.TXT" with its first two rate rows swapped: the key falls at the second.
std::string RatesSwapped() {
    std::vector<std::string> lines = fixture::LinesOf(fixture::ReadFile(fixture::SampleFolder() + "PRATES4.TXT"));
    std::swap(lines[0], lines[1]);
    return fixture::CrLfLines(lines);
}

// A period of hours 7 to `end`, with `files`.
Scenario PeriodTo(int end, std::vector<std::pair<std::string, std::string>> files = {}) {
    Scenario s;
    s.endHour = end;
    s.files = std::move(files);
    return s;
}

// The three district records of the Town with value `value` (1..6) set to 0.
std::vector<fixture::NetworkEdit> DistrictValueZero(int value) {
    const std::vector<std::vector<std::string>> given = {
        {"1.6", "20", "400", "50", "3", "2.5"}, {"1.6", "20", "300", "40", "3", "2.5"}, {"1.6", "20", "200", "120", "3", "2.5"}};
    const std::vector<std::string> labels = {"District N", "District E", "District S"};
    std::vector<fixture::NetworkEdit> edits;
    for (std::size_t d = 0; d < labels.size(); ++d) {
        const std::size_t k = static_cast<std::size_t>(value - 1);
        // The first line of the value after the label: the values before it differ from it.
        edits.push_back({labels[d], given[d][k], "0"});
    }
    return edits;
}

// The Town's district-centroid links (type 9) made string links (type 8).
std::vector<fixture::NetworkEdit> NoDistrictLinks() {
    std::vector<fixture::NetworkEdit> edits;
    for (const std::string& line : fixture::LinesOf(fixture::ReadFile(fixture::SampleFolder() + "Town.dta"))) {
        const std::size_t at = line.find(" 9 5");
        if (line.rfind("1 ", 0) == 0 && at != std::string::npos && line.size() > at + 5 &&
            (line[at + 4] == '4' || line[at + 4] == '5' || line[at + 4] == '6')) {
            edits.push_back({"", line, line.substr(0, at) + " 8 5" + line.substr(at + 4)});
        }
    }
    return edits;
}

// The seed tag (node 60) moved out of every zone polygon, its connector to zone 6's
// centroid (node 31) dropped or led to `to`.
std::vector<fixture::NetworkEdit> SeedOutside(const std::string& to) {
    return {{"", "1 1600 1400 0 60 3 1 1600000 401400000", "1 -5000 -5000 0 60 3 1 -5000000 395000000"},
            {"", "1 1600 1400 1500 1500 3 60 31 5 0", "1 1600 1400 1500 1500 3 " + to}};
}

// The header value `line` (13: Lowry A, 14: Lowry B) of "Town.dta" set to 0.
fixture::NetworkEdit LowryValue(int line) {
    const std::string head = "Extended value " + std::to_string(line) + std::string(23, ' ');
    return {"", head + "1 0", head + "0 0"};
}

// "Transit.dta" with its centroids "Z1".."Z12" named "Q1".."Q12": no highway zone has such a label.
std::string CentroidsRenamed() {
    std::string text = fixture::ReadFile(fixture::SampleFolder() + "Transit.dta");
    for (std::size_t at = text.find("\r\nZ"); at != std::string::npos; at = text.find("\r\nZ", at + 2)) text[at + 2] = 'Q';
    return text;
}

// "Deterr.txt" of every minute: deterrence 1, 1 and 0 (residence serving).
std::string NoResidenceServing() {
    std::string text;
    for (int t = 0; t <= 7200; ++t) text += "1 1 0\r\n";
    return text;
}

// Elm 1st-2nd (link 5) enters the signal at Elm & 2nd (node 7): its capacity, the
// approach's saturation flow, is value 7.
std::vector<fixture::NetworkEdit> ElmApproach(const std::string& code, bool noCapacity) {
    std::vector<fixture::NetworkEdit> edits = {{"Elm 1st-2nd", "2S1mO3 d", code}};
    if (noCapacity) edits.push_back({"Elm 1st-2nd", "900", "0"});
    return edits;
}

// ---- The function that stops, where no input gets there ----

// A scratch project whose first fatal error is kept as a run keeps it; `stop` stops it.
std::function<std::string()> Seam(std::function<void(ScratchProject&)> stop) {
    return [stop] {
        ScratchProject p;
        p.ctx.model.network.NetworkFileName = p.project() + "Town.dta";
        OpenFatalRecord(p.ctx);
        stop(p);
        EXPECT_TRUE(p.ctx.Stopped());
        return p.ctx.run.FirstFatal.Line;
    };
}

// An allocation beyond any heap, after the step's status line.
void AskTooMuch() {
    void* p = ::operator new(SIZE_MAX / 2);
    ::operator delete(p);
}

// The movement work file and the pass's new movements averaged.
std::function<void(ScratchProject&)> Movements(const std::string& work, const std::string& fresh) {
    return [work, fresh](ScratchProject& p) {
        if (!work.empty()) p.Write(p.reports(), "WorkMove.txt", work);
        if (!fresh.empty()) p.Write(p.reports(), "TurnMove.txt", fresh);
        AverageTurnMovements(p.ctx, "", 0, 0.5);
    };
}

std::string Move(const std::string& key) { return key + "     100.0\r\n"; }

std::string TooManyMovements() {
    std::string text;
    for (int k = 0; k <= 10000; ++k) text += Move("      1      2");
    return text;
}

const std::string kSize = std::to_string(SIZE_MAX / 2) + " bytes asked for";

// The connectors of centroid Z8 (node 20) with an access time of -400: every pair
// from or to Z8 has a negative disutility, the first of them Z1 to Z8.
Scenario NegativeAccess() {
    return WithFile("Transit.dta", Sample("Transit.dta", "1 0 0 0 0 5 20 10 2 0\r\n\r\n50\r\n4\r\n",
                                          "1 0 0 0 0 5 20 10 2 0\r\n\r\n50\r\n-400\r\n"));
}

std::vector<StopRow> Rows() {
    const std::string transit = "Transit.dta: ";
    const std::string town = "Town.dta: ";
    return {
        // Intersections.
        {"MaxPCENotPositive", Run(WithParams({"MaxPCE[1]\t0"})), "Maximum left PCE not positive!", {"MaxPCE = 0"}},
        {"MaxPCETooLarge", Run(WithParams({"MaxOppose[1]\t0.001"})), "Maximum left PCE too large!",
         {"MaxOppose = 0.001", "MaxPCE = 4", "Node is 7"}},
        {"ZeroSaturationFlow1985", Run(WithTown(ElmApproach("2y1mO3 d", false), {"Signalized94[1]\tN"})),
         "A zero saturation flow rate!", {town + "Node is 7, link 5 (Elm 1st-2nd) coded 'y'"}},
        {"ZeroSaturationFlow1994", Run(WithTown(ElmApproach("2S1mO3 d", true), {"Signalized94[1]\tY"})),
         "A zero saturation flow rate!", {town + "Node is 7, link 5 (Elm 1st-2nd)"}},
        // Paths.
        {"SeedTagNotConnected", Run(WithTown(SeedOutside("0 31 5 0"))), "Seed tag not connected!",
         {town, "Node is 60"}},
        {"SeedTagNotConnectedToACentroid", Run(WithTown(SeedOutside("60 1 5 0"))), "Seed tag not connected to a centroid!",
         {town, "node 1, not a centroid", "Node is 60"}},
        // Passes and averaging.
        // Refused at the start in "Param.txt"; a pass that finds Output N
        // (a hook changed it) stops for want of the loaded network.
        {"OutputNWithPasses", Run(WithParams({"Output[1]\tN"})), "Illegal values.",
         {"Output = N on Param.txt line", "EquilibriumIter = 10"}},
        {"OutputNAtALaterPass",
         Seam([](ScratchProject& p) {
             p.ctx.params.Output = 'N';
             p.ctx.params.EquilibriumIter = 2;
             p.ctx.run.RemainingPasses = 2;
             StartRun(p.ctx);
         }),
         "Cannot find OUTPUT.DTA!", {"Output = N", "EquilibriumIter = 2"}},
        {"OutputNAtTheAveraging",
         Seam([](ScratchProject& p) {
             p.ctx.params.Output = 'N';
             p.ctx.params.EquilibriumIter = 2;
             CountPassesDone(p.ctx);
         }),
         "OUTPUT.DTA not created!", {"Output = N", "EquilibriumIter = 2"}},
        {"IncrementalWeight", Run(WithParams({"IncrementalExponent[1]\t100"})), "Unable to compute incremental weight!",
         {"IncrementalExponent = 100"}},
        {"WorkMoveMissing", Seam(Movements("", Move("      1      2"))),
         "Cannot find WORKMOVE.TXT; TURNMOVE.TXT not updated!", {"WorkMove.txt: not found"}},
        {"WorkMoveFormat", Seam(Movements(Move("      1      2") + Move("              "), Move("      1      2"))),
         "Incompatible formats; TURNMOVE.TXT not updated!", {"WorkMove.txt line 2"}},
        {"WorkMoveMissingMovements", Seam(Movements(Move(" 999999 999999"), Move("      1      2"))),
         "Missing movements; TURNMOVE.TXT not updated!", {"WorkMove.txt line 1"}},
        {"TurnMoveMissingMovements",
         Seam(Movements(Move("      1      2"), Move("      1      2") + "Warning:      movements\r\n")),
         "Missing movements; TURNMOVE.TXT not updated!", {"TurnMove.txt line 2"}},
        {"TooManyMovements", Seam(Movements(TooManyMovements(), Move("      1      2"))),
         "Too many movements; TURNMOVE.TXT not updated!", {"WorkMove.txt line 10001", "more than 10000"}},
        // Hour factors of a period of several hours.
        {"VolHourUMissing", Run(ThreeHours({})), "Cannot find VOLHOURU.TXT!",
         {"VolHourU.txt: not found", "the period is hours 7 to 9 (3 hours), from ",
          town.substr(0, 8) + " line 10 (start hour 7) and line 11 (end hour 9)"}},
        {"NoHoursForDelays", Run(PeriodTo(9, {{"VolHourU.txt", NoHourFractions()}})), "No hours for delay calculations!",
         {"VolHour.txt: every hour fraction is 0", "hours 7 to 9 (3 hours), from "}},
        {"NoVehicleTrips",
         Run(ThreeHours({"AssumeVolHour[1]\tY", "DoPurpose[1-8]\tN\tN\tN\tN\tN\tN\tN\tN"})),
         "No vehicle trips in the system!", {town + "hours 7 to 9", "DoPurpose", "AssumeVolHour = Y"}},
        {"HourFactorOutOfRange", Run(ThreeHours({"AssumeVolHour[1]\tY", "VCExponent[1]\t-300"})),
         "Unable to compute hour averaging factor!", {"VCExponent[1] = -300"}},
        // Demand.
        // An occupancy not above 0 in Param.txt is refused at the start; an hour
        // adjustment that takes it below 0 only the mode split sees.
        {"OccupancyNotPositive",
         Run(WithFile("HADJUST1.TXT", HoursOf("-100\t0\t0\t0\t0\t0\t0\t0"), {"DoHourAdjust[1]\tY"})),
         "Net vehicle occupancy not positive!",
         {"Hour is 7", "Occupancy[1,1] = 1", "plus -100, the set's hour adjustment"}},
        // Land use.
        {"NoBasicEmployment", Run(WithTown(DistrictValueZero(3))), "No basic employment in system!",
         {town + "the districts' basic employment (value 3) sums to 0"}},
        {"NoServiceArea", Run(WithTown(DistrictValueZero(2))), "No service developable area!",
         {town + "the districts' service developable area (value 2) sums to 0"}},
        {"NoNetArea", Run(WithTown(DistrictValueZero(4))), "No net developable area!",
         {town + "the districts' net developable area (value 4) sums to 0"}},
        {"NoDistricts",
         Seam([](ScratchProject& p) {
             p.ctx.model.network.NetworkDistrictCount = 0;
             RunLandUseModel(p.ctx);
         }),
         "No districts in system!", {town + "no district (node type 8)"}},
        {"NoDistrictLinks", Run(WithTown(NoDistrictLinks())), "No district-centroid links in system!",
         {town + "no district-centroid link (link type 9)"}},
        {"EmployeeServing", Run(WithTown({LowryValue(14)})), "Cannot calculate employee serving trips!",
         {town + "District is 1", "Lowry B", "LBeta[2] = 0.1"}},
        {"WorkToHome", Run(WithTown({LowryValue(13)})), "Cannot calculate work-to-home trips!",
         {town + "District is 1", "Lowry A", "LBeta[1] = 0.1"}},
        {"ResidenceServing",
         Run(WithFile("Deterr.txt", NoResidenceServing(), {"Deterrence[1]\tY"})),
         "Cannot calculate residence serving trips!", {town + "District is 1", "Deterr.txt column 3"}},
        // Transit.
        {"NoCentroidLabelMatches", Run(WithFile("Transit.dta", CentroidsRenamed())), "No centroid label matches!",
         {transit, "\"Q1\", \"Q2\", \"Q3\", ...", "Town.dta"}},
        {"IllegalCentroidConnection",
         Run(WithFile("Transit.dta", Sample("Transit.dta", "1 0 0 0 0 5 20 10 2 0", "1 0 0 0 0 5 20 21 2 0"))),
         "Illegal centroid connection!", {transit, "centroid Z8 (node 20) to Z9 (node 21)"}},
        {"NegativeDisutility", Run(NegativeAccess()), "Negative disutility detected!",
         {transit, "from centroid Z1 to centroid Z8"}},
        // Inputs a switch asks for.
        {"AddTimingMissing", Run(Intervals({"AddTiming[1]\tY"})), "Cannot find AddTiming.txt!",
         {"/AddTiming.txt: not found; AddTiming = Y reads it"}},
        {"AddCTimeMissing", Run(WithParams({"AddCTimes[1]\tY"})), "Cannot find AddETime.txt!",
         {"/AddCTime.txt: not found; AddCTimes = Y reads it"}},
        {"AddETimeMissing", Run(Without("AddETime.txt", {"AddETimes[1]\tY"})), "Cannot find AddETime.txt!",
         {"/AddETime.txt: not found; AddETimes = Y reads it"}},
        {"Add3rdMdMissing", Run(Without("Add3rdMd.txt", {"AddThirdMode[1]\tY"})), "Cannot find ADD3RDMD.TXT!",
         {"/Add3rdMd.txt: not found; AddThirdMode = Y, or a class that assigns mode 3, reads it"}},
        {"AddPTripsMissing", Run(WithParams({"GetPersonTrips[1]\tY"})), "Cannot find ADDPTRIPS.TXT!",
         {"/AddPTrips.txt: not found; GetPersonTrips = Y reads it"}},
        {"AddRTripsMissing", Run(WithParams({"AddRTrips[1]\tY"})), "Cannot find AddITrips.txt or AddRTrips.txt!",
         {"/AddRTrips.txt: not found; AddRTrips = Y reads it"}},
        {"NoApproaches",
         Seam([](ScratchProject& p) {
             p.Write(p.temp(), "Turns.TMP", "");
             ProcessIntersectionAddFile(p.ctx, 1, true);
         }),
         "No approaches to match with ADDBASE.TXT!",
         {town + "no intersection approach", "Turns.TMP is empty); AddBase = Y asks for AddBase.txt"}},
        {"AddPenaltyWorkFileMissing",
         Seam([](ScratchProject& p) {
             AssembleContext(p.ctx);
             p.ctx.params.AddPenalty = 'Y';
             LoadTurnPenalties(p.ctx);
         }),
         "Cannot find", {"AddPenalty.tmp AddPenalty = Y: the run makes it from ", "/project/AddPenalty.txt"}},
        // "Param.txt", the network and the rate tables.
        {"EmptyParameterFile", Run(WithFile("Param.txt", "")), "Illegal values.",
         {"/Param.txt: the file is empty: no key was read"}},
        {"NoLinks", Run(WithTown({{"0 0 0 0 0 0 0", "1 0 0 1000 0 2 1 2 33 0", "0 0 0 1000 0 2 1 2 33 0"}})),
         "There are no links!", {town + "no link record was read"}},
        {"StartHourOutOfTheDay",
         Run(WithTown({{"", "Start hour                              7 units   0",
                        "Start hour                              -1 units   0"}})),
         "Illegal automobile starting hour!", {town.substr(0, 8) + " line 10: start hour -1 (a day's hours are 0 to 23"}},
        {"EndHourOutOfTheDay", Run(PeriodTo(25)), "Illegal automobile ending hour!",
         {town.substr(0, 8) + " line 11: end hour 25 (a day's hours are 0 to 23"}},
        // Hours past the day's are refused as those before it, not read as a
        // period past midnight (hours 0 or 1 to 7).
        {"StartHour24",
         Run(WithTown({{"", "Start hour                              7 units   0",
                        "Start hour                              24 units   0"}})),
         "Illegal automobile starting hour!", {town.substr(0, 8) + " line 10: start hour 24 (a day's hours are 0 to 23"}},
        {"StartHour25",
         Run(WithTown({{"", "Start hour                              7 units   0",
                        "Start hour                              25 units   0"}})),
         "Illegal automobile starting hour!", {town.substr(0, 8) + " line 10: start hour 25 (a day's hours are 0 to 23"}},
        {"EndHourBeforeTheDay", Run(PeriodTo(-1)), "Illegal automobile ending hour!",
         {town.substr(0, 8) + " line 11: end hour -1 (a day's hours are 0 to 23"}},
        // A link's record: its code at an intersection, its time, the header's scale.
        {"GeometryCodeOfALink", Run(WithTown({{"Main 2nd-3rd <T>", "2E5ME4 d", "2e5ME4 d"}})),
         "Invalid geometry/sign code for a link (eE)!",
         {"Town.dta line 1420: link \"Main 2nd-3rd <T>\", code \"2e5ME4 d\"; Link is 10"}},
        {"ProgressionCodeOfALink", Run(WithTown({{"Main 2nd-3rd <T>", "2E5ME4 d", "2E5ME9 d"}})),
         "Invalid progression code for a link (59)!",
         {"Town.dta line 1420: link \"Main 2nd-3rd <T>\", code \"2E5ME9 d\"; Link is 10"}},
        {"NegativeLinkTime", Run(WithTown({{"Oak 1st-2nd", "0", "-1"}})), "A negative link time has been detected!",
         {"Town.dta line 1107: Link is Oak 1st-2nd "}},
        {"ScaleNotPositive",
         Run(WithTown({{"", "Scale                                   100 units   0",
                        "Scale                                   0 units   0"}})),
         "Scale not positive!", {"Town.dta line 6: Scale 0; Link is 1"}},
        {"RateKeyFalls", Run(WithFile("PRATES4.TXT", RatesSwapped())), "Production rates:  Income is inconsistent!",
         {"PRATES4.TXT line 2: 40000 is below the row before (60000); Line is 2"}},
        // Outputs of a step that a key turned off, and the run's own work files.
        // Refused at the start in "Param.txt"; the report that finds Output N
        // (a hook changed it) stops for want of the penalties.
        {"OutputNWithoutPasses", Run(WithParams({"Output[1]\tN", "EquilibriumIter[1]\t0"})), "Illegal values.",
         {"LeftTurnPenalties = Y on Param.txt line 687: no loaded network to report from", "Output = N)"}},
        {"OutputNAtThePenaltyReport",
         Seam([](ScratchProject& p) {
             p.ctx.params.Output = 'N';
             p.ctx.params.EquilibriumIter = 0;
             p.ctx.params.LeftTurnPenalties = 'Y';
             p.ctx.params.TurnPenalty = 'Y';
             p.Write(p.reports(), "LinkLabl.txt", "");
             LabelVolumeReports(p.ctx, 1);
         }),
         "Cannot find",
         {"LeftPenalty1.tmp Output = N, EquilibriumIter = 0: no loaded network is made",
          "LeftTurnPenalties = Y with TurnPenalty = Y"}},
        {"TurnMoveMissing", Seam(Movements(Move("      1      2"), "")), "Cannot find",
         {"TurnMove.txt: not found: the loading of this pass writes it"}},
        {"VolHourMissingAtTheAveraging",
         Seam([](ScratchProject& p) {
             NetworkState& net = p.ctx.model.network;
             net.HighwayStartHour = 7, net.HighwayEndHour = 9, net.StartHourLine = 10, net.EndHourLine = 11;
             ReadAveragingVolHour(p.ctx);
         }),
         "Cannot find", {"VolHour.txt: not found: the first pass writes", "the period is hours 7 to 9 (3 hours)"}},
        {"IntervalMovementsMissing",
         Seam([](ScratchProject& p) {
             p.ctx.params.ReportIntervalBegin = 1;
             p.ctx.params.ReportIntervalEnd = 2;
             MergeTurnMovements(p.ctx, 1);
         }),
         "Cannot find WORKMOVE.TXT; TURNMOVE.TXT not updated!",
         {"TurnMove1.txt: not found: the loading of interval 1 writes it"}},
        {"CannotBalance",
         Seam([](ScratchProject& p) {
             AssembleContext(p.ctx);
             p.ctx.params.PurpName[1] = "HBW";
             p.ctx.params.BalanceCode[1] = 'P';
             p.ctx.demand->PurposeDistributed[1] = true;
             BalanceTrips(p.ctx);
         }),
         "Cannot balance attractions for HBW!", {"BalanceCode[1] = P: productions 0", "attractions 0"}},
        // The refinement's work files.
        {"RefineWorkFileMissing",
         Seam([](ScratchProject& p) {
             p.ctx.model.InternalZoneCount = 2;
             ReadZoneTripEndWeights(p.ctx, 2);
         }),
         "Cannot find", {"/temp/Zonal.tmp: not found"}},
        {"RefineWorkFileShort",
         Seam([](ScratchProject& p) {
             p.Write(p.temp(), "Zonal.tmp", "1\r\n");
             p.ctx.model.InternalZoneCount = 2;
             ReadZoneTripEndWeights(p.ctx, 2);
         }),
         "Unexpected end of", {"/temp/Zonal.tmp: a value missing or not a number"}},
        {"RefineWorkFileUnreadable",
         Seam([](ScratchProject& p) {
             p.Write(p.temp(), "GrdSplits1.tmp", "x\r\n");
             std::vector<bool> flags(3, false);
             ReadSplitLinks(p.ctx, flags, 1);
         }),
         "Problem reading", {"/temp/GrdSplits1.tmp: not read as the refinement reads it"}},
        {"RefineWorkFileNotWritten",
         Seam([](ScratchProject& p) {
             const std::string path = p.temp() + "gone/Counts.tmp";
             if (!WriteWholeFile(p.ctx.outputs, path, "1")) CannotWrite(p.ctx, path);
         }),
         "Cannot write", {"/temp/gone/Counts.tmp: not written: its folder does not exist"}},
        // Failures inside the program.
        {"ExceptionInAStep",
         Seam([](ScratchProject& p) {
             ShowStatusText(p.ctx, "Reading the network.");
             GuardStep(p.ctx, [] { throw std::out_of_range("vector::_M_range_check"); });
         }),
         "vector::_M_range_check", {"Reading the network; a failure inside the program"}},
        {"StreamFailureInAStep",
         Seam([](ScratchProject& p) {
             ShowStatusText(p.ctx, "Reading the network.");
             GuardStep(p.ctx, [] { throw std::ios_base::failure("stream"); });
         }),
         std::ios_base::failure("stream").what(), {"Reading the network; a failure inside the program"}},
        {"ExceptionOnAWorker",
         Seam([](ScratchProject& p) {
             ShowStatusText(p.ctx, "Loading class 2.");
             RunWorkers(p.ctx, 2, [](int k) {
                 if (k == 1) throw std::out_of_range("vector::_M_range_check");
             });
         }),
         "vector::_M_range_check", {"Loading class 2; a failure inside the program"}},
        {"UnknownFailureOnAWorker",
         Seam([](ScratchProject& p) {
             ShowStatusText(p.ctx, "Loading class 2.");
             RunWorkers(p.ctx, 2, [](int k) {
                 if (k == 1) throw 7;
             });
         }),
         kUnknownWorkerError, {"Loading class 2; a failure inside the program"}},
        // Memory.
        {"MemoryInAStep",
         Seam([](ScratchProject& p) {
             ShowStatusText(p.ctx, "Building paths for class 1.");
             GuardStep(p.ctx, AskTooMuch);
         }),
         "Insufficient memory to proceed!", {"Building paths for class 1; " + kSize}},
        {"MemoryOnAWorker",
         Seam([](ScratchProject& p) {
             ShowStatusText(p.ctx, "Loading class 2.");
             RunWorkers(p.ctx, 2, [](int k) {
                 if (k == 1) AskTooMuch();
             });
         }),
         "Insufficient memory to proceed!", {"Loading class 2; " + kSize}},
    };
}

class StopDetails : public testing::TestWithParam<StopRow> {};

TEST_P(StopDetails, TheHeadlineIsTheMessageAndTheDetailNamesWhatThePlannerChanges) {
    const StopRow& row = GetParam();
    const std::string line = row.reach();
    const std::string head = "[Terminating] " + row.headline + " ";
    ASSERT_EQ(line.substr(0, head.size()), head) << line;
    EXPECT_GT(line.size(), head.size()) << "no detail";
    for (const std::string& name : row.names) EXPECT_NE(line.find(name), std::string::npos) << name << " in " << line;
}

INSTANTIATE_TEST_SUITE_P(EveryStop, StopDetails, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<StopRow>& row) { return row.param.name; });

}  // namespace
}  // namespace kez
