// The scenario matrix: whole runs of the Town (examples/sample) with the switch
// combinations a planner reaches, each row a variant's "Param.txt" lines over the
// Town (over examples/intervals or examples/refine where it builds on one, as make
// demo lays them), the files it adds, the outputs it must write and how it must
// end. Every row runs with MaxThreads 1 and 8 and checks what holds whatever the
// numbers: the run ends as the row says; every promised output exists and reads
// back; each zone's trips reach the network; a time-interval run's period table
// and trips-by-zone reports are the sums of its report intervals'; "Movement.txt"
// shows the final averaged movements; the hour shares cover the period; no file
// outside the reports and temporary folders changes but those a run keeps in the
// project folder or hands to the next project; the files a row adds stay as it
// gave them; every name the run
// writes, replaces, moves or deletes is one of the catalogue of a run's outputs;
// and both thread counts write the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "model/network/network_written.h"
#include "model/project_paths.h"
#include "model/tables/fixed_volume.h"
#include "model/tables/labelled_table.h"
#include "model/tables/od_rows.h"
#include "platform/files.h"
#include "platform/text_reader.h"
#include "run/project/run_file_names.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::Scenario;
using fixture::ScenarioRun;

// ---- The rows ----

// Rows are lean: one pass unless the row is about passes; an interval row runs
// two intervals of 30 minutes, both reported, or, where the period totals are
// the point, keeps the variant's warm-up interval before two report intervals
// of 20 minutes.
const std::string kOnePass = "EquilibriumIter[1]\t0";
const std::string kTwoPasses = "EquilibriumIter[1]\t1";
const std::vector<std::string> kTwoIntervals = {"NumberOfIntervals[1]\t2", "IntervalMinutes[1]\t30",
                                                "ReportIntervalBegin[1]\t1", "ReportIntervalEnd[1]\t2"};
const std::vector<std::string> kWarmUpAndTwoIntervals = {"NumberOfIntervals[1]\t3", "IntervalMinutes[1]\t20",
                                                         "ReportIntervalBegin[1]\t2", "ReportIntervalEnd[1]\t3"};

std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// What every run of the Town writes: its loaded networks, the labelled link,
// turn and intersection reports, the trip reports of the vehicle and extra modes
// (walk, shared ride) and the mode tables.
const std::vector<std::string> kTownOutputs = {
    "History.txt", "Output.dta",  "Select.dta",   "SelZones.dta",        "ClassVolsT.dta", "LinkVols.txt",
    "MOE.txt",     "TurnMove.txt", "Movement.txt", "Signal.txt",         "SomeWay.txt",    "AllWay.txt",
    "VehTrips.txt", "WalkTrip.txt", "Shared rideTrip.txt", "TrdMdTrp.bin", "FourthMdTrp.bin"};
// An averaged run adds the averaged network and the averaged vehicle table.
const std::vector<std::string> kAveragedOutputs = Join(kTownOutputs, {"Working.dta", "Table.bin"});
// A period of several hours writes no per-intersection delay files (they show
// one analysed hour); it writes the hour factors it used.
std::vector<std::string> PeriodOutputs() {
    std::vector<std::string> names;
    for (const std::string& name : kTownOutputs) {
        if (name != "Signal.txt" && name != "SomeWay.txt" && name != "AllWay.txt") names.push_back(name);
    }
    names.push_back("VolHour.txt");
    return names;
}
const std::vector<std::string> kPeriodOutputs = PeriodOutputs();

// A time-interval run of `intervals` intervals: each interval's files and the
// period files of the report intervals.
std::vector<std::string> IntervalOutputs(int intervals, bool averaged) {
    std::vector<std::string> names = {"History.txt", "Output.dta",  "MOE.txt",      "Movement.txt",
                                      "Signal.txt",  "VehTrips.txt", "WalkTrip.txt", "Shared rideTrip.txt"};
    for (int i = 1; i <= intervals; ++i) {
        const std::string k = std::to_string(i);
        for (const std::string stem : {"Output", "Select", "SelZones"}) names.push_back(stem + k + ".dta");
        for (const std::string stem : {"MOE", "Movement", "Signal", "VehTrips", "WalkTrip", "Shared rideTrip"}) {
            names.push_back(stem + k + ".txt");
        }
        for (const std::string stem : {"TrdMdTrp", "FourthMdTrp"}) names.push_back(stem + k + ".bin");
        if (averaged) names.push_back("Table" + k + ".bin");
    }
    if (averaged) names.push_back("Table.bin");
    return names;
}

// "AddPTrips.txt" of one cell: 10 person trips from Z1 to Z2 in table 1.
std::string OneCellPersonTrips() {
    std::vector<std::string> lines = {"Z1", "END OF ROWS", "Z2", "END OF COLUMNS", "10"};
    for (int t = 0; t < 8; ++t) lines.push_back("END OF TABLES");
    return fixture::CrLfLines(lines);
}

// A row of the Town or of a variant (`base`) that ends "Done".
Scenario Row(std::string name, std::string base, std::vector<std::string> params, std::vector<std::string> outputs) {
    Scenario row;
    row.name = std::move(name);
    row.base = std::move(base);
    row.params = std::move(params);
    row.outputs = std::move(outputs);
    return row;
}

// A row that the run must stop with `message` (its detail holding `detail`).
Scenario Stop(std::string name, std::string base, std::vector<std::string> params, std::string message,
              std::string detail) {
    Scenario row = Row(std::move(name), std::move(base), std::move(params), {});
    row.end = std::move(message);
    row.detail = std::move(detail);
    return row;
}

// A row that the run stops without a fatal error (its History says why).
Scenario EndsTerminated(Scenario row) {
    row.end = "Terminated";
    return row;
}

// A row whose History goes on after "Done" with lines beginning `lines`.
Scenario AfterDone(Scenario row, std::vector<std::string> lines) {
    row.afterDone = std::move(lines);
    return row;
}

// A row whose History must hold `parts`.
Scenario Saying(Scenario row, std::vector<std::string> parts) {
    row.history = std::move(parts);
    return row;
}

// A row whose History and error output must both hold `parts`.
Scenario SayingAndWarning(Scenario row, std::vector<std::string> parts) {
    row.warned = parts;
    row.history = std::move(parts);
    return row;
}

// The row over the period of hours 7 to 9.
Scenario Hours(Scenario row) {
    row.endHour = 9;
    return row;
}

// A "VolHourU.txt" of one factor for every class and the shares 0.5, 0.3 and
// 0.2 of hours 7, 8 and 9.
std::string HourFractionsFile() {
    std::vector<std::string> lines = {"1"};
    for (int h = 0; h < 24; ++h) lines.push_back(h == 7 ? "0.5" : h == 8 ? "0.3" : h == 9 ? "0.2" : "0");
    return fixture::CrLfLines(lines);
}

// A planner's "VolHour.txt": one class factor 2.0, the shares 0.5, 0.3 and
// 0.2 of hours 7, 8 and 9, and a note below.
std::string PlannersHourFactors() {
    std::vector<std::string> lines = {"2.0"};
    for (int h = 0; h < 24; ++h) lines.push_back(h == 7 ? "0.5" : h == 8 ? "0.3" : h == 9 ? "0.2" : "0");
    lines.push_back("counted in May");
    return fixture::CrLfLines(lines);
}

// The sample's trip table with its line 11 ("0 40 60 30") written as a
// spreadsheet writes an empty cell: "0<TAB><TAB>60<TAB>30".
std::string TripTableWithAnEmptyCell() {
    std::string text = fixture::ReadFile(fixture::SampleFolder() + "AddVTrips.txt");
    const std::string line = "\n0 40 60 30\r";
    const std::size_t at = text.find(line);
    if (at != std::string::npos) text.replace(at, line.size(), "\n0\t\t60\t30\r");
    return text;
}

// `text` with every CR LF line end a lone CR.
std::string CrLineEnds(const std::string& text) {
    std::string out;
    for (const char c : text) {
        if (c != '\n' || out.empty() || out.back() != '\r') out += c;
    }
    return out;
}

// A file of the sample with the first `from` of its text written `to`.
std::string SampleFileWith(const std::string& name, const std::string& from, const std::string& to) {
    std::string text = fixture::ReadFile(fixture::SampleFolder() + name);
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// The sample's hour rates with the first cell of line 8 (hour 7) left empty,
// or else with an empty line put in before it.
std::string HourRatesWith(bool emptyFirstCell) {
    std::vector<std::string> lines = fixture::LinesOf(fixture::ReadFile(fixture::SampleFolder() + "HRATES4.TXT"));
    if (emptyFirstCell) {
        lines.at(7).erase(0, lines.at(7).find('\t'));
    } else {
        lines.insert(lines.begin() + 7, "");
    }
    return fixture::CrLfLines(lines);
}

// The sample's hour rates with hour 7's line (line 8) of TABs alone.
std::string HourRatesWithRowOfTabs() {
    std::vector<std::string> lines = fixture::LinesOf(fixture::ReadFile(fixture::SampleFolder() + "HRATES4.TXT"));
    lines.at(7) = std::string(15, '\t');
    return fixture::CrLfLines(lines);
}

// The sample's hour rates with hour 3's line (line 4) written `row`, and `after`
// as a 25th line.
std::string HourRatesWithRowAndAfter(const std::string& row, const std::string& after) {
    std::vector<std::string> lines = fixture::LinesOf(fixture::ReadFile(fixture::SampleFolder() + "HRATES4.TXT"));
    lines.at(3) = row;
    lines.push_back(after);
    return fixture::CrLfLines(lines);
}

// 24 lines of an hour file of `columns` values, another for every hour, hour 3
// (line 4) fifteen TABs alone, and a 25th line of totals.
std::string HourLinesWithTabsAndTotals(int columns) {
    std::vector<std::string> lines;
    for (int h = 0; h < 24; ++h) {
        std::string line = "0." + std::to_string(h % 10) + std::to_string(h / 10 + 1);
        for (int c = 1; c < columns; ++c) line += "\t" + line.substr(0, 4);
        lines.push_back(h == 3 ? std::string(static_cast<std::size_t>(columns - 1), '\t') : line);
    }
    lines.push_back("4.8" + std::string(static_cast<std::size_t>(columns - 1), '\t'));
    return fixture::CrLfLines(lines);
}

// A "VolHourU.txt" of hours 7 to 9, hour 3 (line 5) a TAB alone, and a line of
// totals after the 25.
std::string HourFractionsWithTabAndTotals() {
    std::vector<std::string> lines = fixture::LinesOf(HourFractionsFile());
    lines.at(4) = "\t";
    lines.push_back("1");
    return fixture::CrLfLines(lines);
}

// Deterrence falling with every minute for minutes 0 to 120, each function at
// its own rate, minute 5 (line 6) two TABs alone.
std::string DeterrenceWithRowOfTabs() {
    std::vector<std::string> lines;
    for (int t = 0; t <= 120; ++t) {
        lines.push_back(t == 5 ? "\t\t"
                               : std::to_string(std::exp(-0.1 * t)) + " " + std::to_string(std::exp(-0.2 * t)) + " " +
                                     std::to_string(std::exp(-0.05 * t)));
    }
    return fixture::CrLfLines(lines);
}

// Friction factors falling with every minute, minute 10 (line 11) an empty line.
std::string FrictionWithAnEmptyLine() {
    std::vector<std::string> lines;
    for (int t = 0; t <= 120; ++t) {
        const std::string f = std::to_string(100000 / (t + 5));
        lines.push_back(t == 10 ? "" : f + " " + f + " " + f + " " + f + " " + f + " " + f + " " + f + " " + f);
    }
    return fixture::CrLfLines(lines);
}

// "Param.txt" lines that give every set's occupancy of every purpose as 0.
std::vector<std::string> NoOccupancyLines() {
    std::vector<std::string> lines;
    for (int set = 1; set <= 10; ++set) {
        lines.push_back("Occupancy[" + std::to_string(set) + ",1-8]\t0\t0\t0\t0\t0\t0\t0\t0");
    }
    return lines;
}

// The occupancies of every purpose 0 in the set every zone of the Town takes,
// and in a set no zone takes; the Town's zone count.
const std::string kNoOccupancyOfSetOne = "Occupancy[1,1-8]\t0\t0\t0\t0\t0\t0\t0\t0";
const std::string kNoOccupancyOfSetTwo = "Occupancy[2,1-8]\t0\t0\t0\t0\t0\t0\t0\t0";
const std::string kTownZones = "28";

// "AddParam.txt" that gives zones Z6, Z7 and Z9 occupancy set 2.
std::string OccupancySetTwoOfThreeZones() {
    return fixture::CrLfLines({"Z6", "Z7", "Z9", "END OF ROWS", "Occupancy", "END OF COLUMNS", "2", "2", "2",
                               "END OF TABLES"});
}

// The row with one of its lists (files, network lines) set.
template <typename T>
Scenario With(Scenario row, std::vector<T> Scenario::*member, std::vector<T> values) {
    row.*member = std::move(values);
    return row;
}

// The row with lines of "Param.txt" after its own.
Scenario AddLines(Scenario row, const std::vector<std::string>& lines) {
    row.params = Join(row.params, lines);
    row.name += "Then";
    for (const std::string& line : lines) {
        for (const char c : line) {
            if (std::isalnum(static_cast<unsigned char>(c))) row.name += c;
        }
    }
    return row;
}

// The row with files added to its own.
Scenario AddFiles(Scenario row, const std::vector<std::pair<std::string, std::string>>& files) {
    row.files.insert(row.files.end(), files.begin(), files.end());
    return row;
}

// A refinement row: examples/refine with two passes (one refinement) and the
// counts as given (no counts from link times, which load 81 perturbed networks).
Scenario Refine(const std::string& letter, const std::vector<std::string>& outputs) {
    return Row("Refine" + letter, "refine", {kTwoPasses, "MatchTimes[1]\tN", "TableRefine[1]\t" + letter},
               Join(Join(kAveragedOutputs, {"AddRTrips.txt"}), outputs));
}

// A time-interval row with examples/refine's counts and direction splits and
// refinement method `letter`, over two passes. Like examples/refine it writes its
// reports into its own folder "Reports", so that the run's "AddSplits.txt" does
// not replace the input one.
Scenario IntervalsRefine(const std::string& letter) {
    Scenario row = Row("IntervalsRefine" + letter, "intervals",
                       Join({kTwoPasses, "AddCounts[1]\tY", "AddSplits[1]\tY", "Mask[1]\tReports", "MatchTimes[1]\tN",
                             "TableRefine[1]\t" + letter},
                            kTwoIntervals),
                       IntervalOutputs(2, true));
    for (const char* name : {"AddCount.txt", "AddSplits.txt", "Reports/.gitkeep"}) {
        row.files.emplace_back(name, fixture::ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/refine/" + name));
    }
    return row;
}

// Method B's district table for the Town. Each zone pair of two districts takes
// the district value times the origin weight of its origin and the destination
// weight of its destination (zone values 11 and 12); the Town's zones weigh 1
// (value 11 is 1, value 12 is 0 everywhere and so becomes 1), so every zone pair
// takes the whole value. examples/refine's table of trips between districts (900
// in all) would then put 30,400 trips on the Town and drive its paths beyond the
// longest time a skim holds. This table gives the same district trips as trips
// per zone pair: each value over the zone pairs of its two districts (N and E
// have 4 zones, S 8), so the spread table keeps each district pair's trips.
std::string DistrictTripsPerZonePair() {
    return fixture::CrLfLines({"District N", "District E", "District S", "END OF ROWS", "District N", "District E",
                               "District S", "END OF COLUMNS", "7.5 3.75 2.8125", "3.75 6.25 2.5",
                               "2.8125 2.5 3.4375", "END OF TABLES"});
}

// The row laid out in a project folder of that name.
Scenario InFolder(Scenario row, std::string folder) {
    row.folder = std::move(folder);
    return row;
}

// The sample's conversions and those of the averaged table, the transit
// distances and the transit trips, with what they write.
const std::string kTableConversions =
    "FileConversionStrings[6-9]\tAddDistanceT.txt\tTable.txt\tTranDis.txt\tAddTranTrip.txt";
const std::vector<std::string> kConvertedTables = {"HighDis.txt", "Table.txt", "TranDis.txt", "AddTranTrip.txt"};

// The network edit that flags 2 the record line of the link labelled `label`
// (the line before its label) in `town`.
fixture::NetworkEdit FlaggedTwo(const std::string& town, const std::string& label) {
    const std::vector<std::string> lines = fixture::LinesOf(town);
    const auto at = std::find(lines.begin(), lines.end(), label);
    if (at == lines.begin() || at == lines.end()) return {};
    const std::string record = *(at - 1);
    return {"", record, "2" + record.substr(record.find(' '))};
}

// A row of one letter of an intersection method's key ('0' is the 2010 method).
Scenario Letter(const std::string& key, char letter) {
    return Row(key + "_" + (letter == '0' ? std::string("2010") : std::string(1, letter)), "",
               {kOnePass, key + "[1]\t" + letter}, kTownOutputs);
}

std::vector<Scenario> Rows() {
    const std::pair<std::string, std::string> personTrips = {"AddPTrips.txt", OneCellPersonTrips()};
    const std::string town = fixture::ReadFile(fixture::SampleFolder() + "Town.dta");
    std::vector<Scenario> rows = {
        // ---- Periods ----
        Row("SingleHour", "", {kOnePass}, kTownOutputs),
        Row("SingleHourPasses", "", {kTwoPasses}, kAveragedOutputs),
        Row("SingleHourFull24", "", {kOnePass, "Full24[1]\tY"}, kTownOutputs),
        // A period of three hours with the model's own trips (the hour factors
        // come from the hour rates the demand step read).
        Hours(Row("PeriodSevenToNine", "", {kOnePass, "Full24[1]\tN", "AssumeVolHour[1]\tY"}, kPeriodOutputs)),
        Hours(Row("PeriodSevenToNinePasses", "", {kTwoPasses, "Full24[1]\tN", "AssumeVolHour[1]\tY"},
                  Join(kPeriodOutputs, {"Working.dta", "Table.bin"}))),
        // With Full24 'Y' the factors are read; the Town's metered ramp asks for
        // the user's file "VolHourU.txt".
        Hours(Stop("PeriodSevenToNineFull24", "", {kOnePass, "Full24[1]\tY"}, "Cannot find VOLHOURU.TXT!", "")),
        With(Hours(Row("PeriodSevenToNineFull24VolHourU", "", {kOnePass, "Full24[1]\tY"}, kPeriodOutputs)),
             &Scenario::files, {{"VolHourU.txt", HourFractionsFile()}}),

        // The pass count in the form a save writes a real: two passes.
        Row("PassCountWrittenAsAReal", "", {"EquilibriumIter[1]\t 1.00000000000000E+0000"}, kAveragedOutputs),

        // ---- Report and work-file switches ----
        Row("LabelFilesY", "", {kTwoPasses, "LabelFiles[1]\tY"}, kAveragedOutputs),
        // Link labels kept (LinkLabl 'Y'): with both switches 'N' the run deletes
        // "LinkLabl.txt" at its end, and the check reads the report's labels from it.
        Row("LabelFilesN", "", {kTwoPasses, "LabelFiles[1]\tN", "LinkLabl[1]\tY"},
            {"History.txt", "Output.dta", "Working.dta", "Table.bin", "Movement.txt", "VehTrips.txt"}),
        Row("IntermediateY", "", {kTwoPasses, "Intermediate[1]\tY"}, kAveragedOutputs),
        Row("IntermediateN", "", {kTwoPasses, "Intermediate[1]\tN"}, kAveragedOutputs),

        // ---- Demand ----
        // Added person trips with the Town's extra modes (walk, shared ride) in the nests.
        With(Row("ExtraModesAddedPersonTrips", "", {kOnePass, "GetPersonTrips[1]\tY"}, kTownOutputs), &Scenario::files,
             {personTrips}),
        // Spread loading writes no select-link pair matrix: the sample's two
        // conversions of it are taken off the list (the list would pass over them
        // with a History line after the end line, which the matrix reads last).
        Row("ZoneSpread", "",
            {kOnePass, "ZoneSpread[1]\tY",
             "FileConversionStrings[1-5]\tHighDis-.txt\tSelectL.txt[NoZeros,1,0.0000]\t\t\tAddDistance.txt"},
            kTownOutputs),

        // ---- Time intervals ----
        Row("IntervalsTransit", "intervals", Join({kOnePass}, kTwoIntervals), IntervalOutputs(2, false)),
        Row("IntervalsPasses", "intervals", Join({kTwoPasses}, kWarmUpAndTwoIntervals), IntervalOutputs(3, true)),
        Row("IntervalsZoneSpreadPasses", "intervals", Join({kTwoPasses, "ZoneSpread[1]\tY"}, kTwoIntervals),
            IntervalOutputs(2, true)),
        With(Row("IntervalsAddedPersonTrips", "intervals", Join({kOnePass, "GetPersonTrips[1]\tY"}, kTwoIntervals),
                 IntervalOutputs(2, false)),
             &Scenario::files, {personTrips}),

        // Each departure interval's table refined from the counts ('L'); a method
        // without a per-interval form refines nothing and the run goes on ('E').
        IntervalsRefine("L"),
        IntervalsRefine("E"),

        // ---- The averaged table refined by each method ----
        Refine("L", {"ODFactors.txt"}),
        Refine("S", {"ODFactors.txt"}),
        Refine("U", {"ODFactors.txt"}),
        Refine("W", {"KFactors.txt"}),
        Refine("M", {"ODFactors.txt", "KFactors.txt"}),
        Refine("E", {"ODFactors.txt", "KFactors.txt"}),
        With(Refine("B", {}), &Scenario::files, {{"AddDTrips.txt", DistrictTripsPerZonePair()}}),

        // ---- Intersection methods ----
        // The 1985 signal table has no saturation flow for a yield-coded approach:
        // the run stops, naming what to change.
        With(Stop("Signalized1985YieldApproach", "", {kOnePass, "Signalized94[1]\tN"}, "A zero saturation flow rate!",
                  "link 6 (Elm 2nd-3rd) coded 'y'"),
             &Scenario::network, {fixture::NetworkEdit{"Elm 2nd-3rd", "2S2mS1 D", "2y2mS1 D"}}),

        // ---- Combinations a run refuses ----
        Stop("RefusedNoThreads", "", {kOnePass, "MaxThreads[1]\t0"}, "Illegal values.", "MaxThreads = 0"),
        Stop("RefusedNoSpeedMultiplier", "", {kOnePass, "ActualSpeedMultiplier[1]\t0"}, "Illegal values.",
             "ActualSpeedMultiplier = 0"),
        Stop("RefusedTooManyIntervals", "intervals", {kOnePass, "NumberOfIntervals[1]\t256"}, "Illegal values.",
             "NumberOfIntervals = 256"),
        Stop("RefusedEmptyIntervals", "intervals", {kOnePass, "IntervalMinutes[1]\t0"}, "Illegal values.",
             "IntervalMinutes = 0"),
        // The divisors of the trips: the transit network's seats, and the
        // occupancies of a modelled purpose, none above 0 in any set.
        Stop("RefusedNoSeats", "", {kOnePass, "Seats[1]\t0"}, "Illegal values.", "Seats = 0 on Param.txt line"),
        Stop("RefusedNoOccupancy", "", Join({kOnePass}, NoOccupancyLines()), "Illegal values.",
             "Occupancy[1,1] = 0 on Param.txt line"),
        // The occupancy of the set the zones take (every zone of the Town takes
        // set 1), refused once the network is read, before the paths are built;
        // in an interval run the same; a set no zone takes runs as the Town.
        Stop("RefusedOccupancyOfTheZonesSet", "", {kOnePass, kNoOccupancyOfSetOne}, "Illegal values.",
             "Occupancy[1,1] = 0 on Param.txt line 45: zones 1-" + kTownZones + " take set 1"),
        Stop("IntervalsRefusedOccupancyOfTheZonesSet", "intervals", Join({kOnePass, kNoOccupancyOfSetOne}, kTwoIntervals),
             "Illegal values.", "Occupancy[1,1] = 0 on Param.txt line 45: zones 1-" + kTownZones + " take set 1"),
        With(Stop("RefusedOccupancyOfAnAddParamSet", "", {kOnePass, "AddParams[1]\tY", kNoOccupancyOfSetTwo},
                  "Illegal values.", "Occupancy[2,1] = 0 on Param.txt line 46: zones 6-7 and 9 take set 2"),
             &Scenario::files, {{"AddParam.txt", OccupancySetTwoOfThreeZones()}}),
        Row("OccupancyOfASetNoZoneTakes", "", {kOnePass, kNoOccupancyOfSetTwo}, kTownOutputs),
        // Where only the mode split knows the occupancy (an expression), its
        // stop names the zone and, in an interval run, the interval.
        Stop("OccupancyExpressionStopsAPeriod", "", {kOnePass, "UserOccups[1]\tY"}, "Net vehicle occupancy not positive!",
             "Hour is 7; zone 1 (set 1, purpose 1, HBW, automobile): OccupString[1,1] = 0 on Param.txt line"),
        Stop("IntervalsOccupancyExpressionStopsAnInterval", "intervals",
             Join({kOnePass, "UserOccups[1]\tY"}, kTwoIntervals), "Net vehicle occupancy not positive!",
             "Interval is 1; zone 1 (set 1, purpose 1, HBW, automobile): OccupString[1,1] = 0 on Param.txt line"),
        // A network name with a blank at its end, which no file has: the name
        // is shown in quotes, so that the blank shows.
        Stop("HighwayNameEndingInABlank", "", {kOnePass, "HighwayName[1]\tTown.dta "}, "Cannot find highway file!",
             "/Town.dta \""),
        // A later pass reads the loaded network of the pass before it.
        Stop("RefusedPassesWithoutOutput", "", {kTwoPasses, "Output[1]\tN"}, "Illegal values.",
             "Output = N on Param.txt line"),
        // No loaded network for the left-turn penalties' report.
        Stop("RefusedTurnPenaltyReportWithoutOutput", "", {kOnePass, "Output[1]\tN"}, "Illegal values.",
             "LeftTurnPenalties = Y on Param.txt line 687: no loaded network to report from"),
        // Every loaded time starts from the free-flow time times this multiplier.
        Stop("RefusedNoFreeSpeedMultiplier", "", {kOnePass, "FreeSpeedMultiplier[1]\t0"}, "Illegal values.",
             "FreeSpeedMultiplier = 0 on Param.txt line"),
        // A file for the next project whose folder is the project folder, over
        // the input of that name the run reads.
        Stop("RefusedTripTableExportOverItsInput", "", {kOnePass, "CascadeTable[1]\tA"}, "Illegal values.",
             "\"AddVTrips.txt\" would replace the input GetVehicleTrips = Y reads"),
        Stop("RefusedModeTimesExportOverItsInput", "", {kOnePass, "CascadeTimes[1]\t3"}, "Illegal values.",
             "\"Add3rdMd.txt\" would replace the input AddThirdMode = Y reads"),

        // ---- What a run hands over, and where ----
        // The intervals read "AddVTrips1.txt" and "AddVTrips2.txt", never
        // "AddVTrips.txt": the trip table goes into the project folder, where no
        // file of its name stands.
        With(With(Row("TripTableExportOverNoNameTheRunReads", "intervals",
                      Join({kTwoPasses, "IntervalAddVTrips[1]\tM", "CascadeTable[1]\tT"}, kTwoIntervals),
                      IntervalOutputs(2, true)),
                  &Scenario::files,
                  {{"AddVTrips1.txt", fixture::ReadFile(fixture::SampleFolder() + "AddVTrips.txt")},
                   {"AddVTrips2.txt", fixture::ReadFile(fixture::SampleFolder() + "AddVTrips.txt")}}),
             &Scenario::removed, {"AddVTrips.txt"}),
        // A planner's file the run does not read, at the name of an export into
        // the project folder, the folder key empty: replaced, and named. (The
        // run cannot tell it from its own of an earlier run.)
        Saying(Row("TripTableExportOverAFileNotRead", "", {kOnePass, "CascadeTable[1]\tA", "GetVehicleTrips[1]\tN"},
                   kTownOutputs),
               {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the project folder, "
                "which this run does not read, nor a later run of these parameters (CascadeDirectory empty, the project "
                "folder)"}),
        // Class 1's times after passes where ThirdModeTimesClass names no class.
        Saying(With(Row("ModeTimesExportOverAFileNotRead", "",
                        {kTwoPasses, "CascadeTimes[1]\t4", "ThirdModeTimesClass[1]\tX"}, kAveragedOutputs),
                    &Scenario::files, {{"Add4thMd.txt", fixture::ReadFile(fixture::SampleFolder() + "Add3rdMd.txt")}}),
               {"CascadeTimes = 4: the run's \"Add4thMd.txt\" replaces \"Add4thMd.txt\" of the project folder, "
                "which this run does not read"}),
        Saying(Row("TripTableExportOverAFileNotReadNamed", "",
                   {kOnePass, "CascadeTable[1]\tA", "GetVehicleTrips[1]\tN", "AddVTripsPlace[1]\tA",
                    "AddVTripsDirectory[1]\t."},
                   kTownOutputs),
               {"the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the project folder, which this run does not "
                "read"}),
        // A file of a hand-over's name in a folder of its own, the next
        // project's, replaced: named, wherever it stands. MaximumCascades 0:
        // the next project is not run.
        SayingAndWarning(With(Row("TripTableIntoTheCascadeFolderOverTheNextProjects", "",
                        {kOnePass, "CascadeDirectory[1]\tNext/", "MaximumCascades[1]\t0", "CascadeTable[1]\tA"},
                        kTownOutputs),
                    &Scenario::files, {{"Next/AddVTrips.txt", fixture::ReadFile(fixture::SampleFolder() + "AddVTrips.txt")}}),
               {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the folder CascadeDirectory "
                "= \"Next/\", which this run does not read, for the project there"}),
        SayingAndWarning(With(Row("TripTableIntoAddVTripsDirectoryOverTheNextProjects", "",
                        {kOnePass, "CascadeTable[1]\tA", "AddVTripsPlace[1]\tA", "AddVTripsDirectory[1]\tTrips/"},
                        kTownOutputs),
                    &Scenario::files,
                    {{"Trips/AddVTrips.txt", fixture::ReadFile(fixture::SampleFolder() + "AddVTrips.txt")}}),
               {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the folder "
                "AddVTripsDirectory = \"Trips/\", which this run does not read, for the project there"}),
        SayingAndWarning(With(Row("ModeTimesIntoAddXTimesDirectoryOverTheNextProjects", "",
                        {kOnePass, "CascadeTimes[1]\t3", "AddXTimesDirectory[1]\tTimes/"}, kTownOutputs),
                    &Scenario::files,
                    {{"Times/Add3rdMd.txt", fixture::ReadFile(fixture::SampleFolder() + "Add3rdMd.txt")}}),
               {"CascadeTimes = 3: the run's \"Add3rdMd.txt\" replaces \"Add3rdMd.txt\" of the folder "
                "AddXTimesDirectory = \"Times/\", which this run does not read, for the project there"}),
        SayingAndWarning(With(Row("BaseVolumesIntoTheCascadeFolderOverTheNextProjects", "",
                        {kOnePass, "CascadeDirectory[1]\tNext/", "MaximumCascades[1]\t0", "CascadeAddBase[1]\tM"},
                        kTownOutputs),
                    &Scenario::files, {{"Next/AddBase.txt", "the next project's base volumes\r\n"}}),
               {"CascadeAddBase = M: the run's \"AddBase.txt\" replaces \"AddBase.txt\" of the folder "
                "CascadeDirectory = \"Next/\", which this run does not read, for the project there"}),
        // A link at the hand-over's name in the cascade folder that leads to
        // the project's own input: the run's table reaches the input at its
        // end, and the History and the error output say so.
        SayingAndWarning(With(With(Row("TripTableThroughALinkToItsInput", "",
                             {kOnePass, "CascadeDirectory[1]\tNext/", "MaximumCascades[1]\t0", "CascadeTable[1]\tA"},
                             kTownOutputs),
                         &Scenario::files, {{"Next/Notes.txt", "the next project\r\n"}}),
                    &Scenario::links, {{"Next/AddVTrips.txt", "../AddVTrips.txt"}}),
               {"replaces the input \"AddVTrips.txt\" that GetVehicleTrips = Y reads, for the next run (a symbolic link "
                "makes them one file)"}),
        // A planner's "VolHour.txt" (class factor 2.0, a note below) that the
        // run does not read, replaced by its factors: named, for a period of
        // one hour, a time-interval run, factors computed from the trips and
        // factors of "VolHourU.txt".
        SayingAndWarning(With(Row("HourFactorsOverAFileNotReadOneHour", "", {kOnePass}, kTownOutputs), &Scenario::files,
                    {{"VolHour.txt", PlannersHourFactors()}}),
               {"A period of one hour: the run's \"VolHour.txt\" replaces \"VolHour.txt\" of the project folder, which "
                "this run does not read"}),
        SayingAndWarning(With(Row("HourFactorsOverAFileNotReadIntervals", "intervals", Join({kOnePass}, kTwoIntervals),
                        IntervalOutputs(2, false)),
                    &Scenario::files, {{"VolHour.txt", PlannersHourFactors()}}),
               {"DoDynamics = Y: the run's \"VolHour.txt\" replaces \"VolHour.txt\" of the project folder, which this "
                "run does not read"}),
        SayingAndWarning(With(Hours(Row("HourFactorsOverAFileNotReadComputed", "",
                              {kOnePass, "Full24[1]\tN", "AssumeVolHour[1]\tY"}, kPeriodOutputs)),
                    &Scenario::files, {{"VolHour.txt", PlannersHourFactors()}}),
               {"AssumeVolHour = Y: the run's \"VolHour.txt\" replaces \"VolHour.txt\" of the project folder, which "
                "this run does not read"}),
        SayingAndWarning(With(Hours(Row("HourFactorsOverAFileNotReadVolHourU", "", {kOnePass, "Full24[1]\tY"}, kPeriodOutputs)),
                    &Scenario::files, {{"VolHourU.txt", HourFractionsFile()}, {"VolHour.txt", PlannersHourFactors()}}),
               {"\"VolHourU.txt\" read: the run's \"VolHour.txt\" replaces \"VolHour.txt\" of the project folder, which "
                "this run does not read (the hour factors of \"VolHourU.txt\", for the intersections' turning movements "
                "and the network's metered ramps)"}),
        // The folders of their own of the exports, checked at the start.
        Stop("RefusedMissingAddVTripsFolder", "",
             {kOnePass, "CascadeTable[1]\tA", "AddVTripsPlace[1]\tA", "AddVTripsDirectory[1]\tnosuch/"},
             "Cannot find cascade folder!", "AddVTripsDirectory = \"nosuch/\""),
        Stop("RefusedMissingAddXTimesFolder", "", {kOnePass, "CascadeTimes[1]\t3", "AddXTimesDirectory[1]\tnosuch/"},
             "Cannot find cascade folder!", "AddXTimesDirectory = \"nosuch/\""),
        // The direction splits in the project folder (the reports there) and
        // the refinement's change table, neither read: replaced, and named.
        Saying(AddFiles(AddLines(Refine("L", {"ODFactors.txt"}), {"AddSplits[1]\tN", "Mask[1]\t"}),
                        {{"AddRTrips.txt", fixture::CrLfLines({"Z1", "END OF ROWS", "Z2", "END OF COLUMNS", "1",
                                                               "END OF TABLES"})}}),
               {"Mask = \"\": the run's \"AddSplits.txt\" replaces \"AddSplits.txt\" of the project folder, which "
                "this run does not read",
                "TableRefine = L: the run's \"AddRTrips.txt\" replaces \"AddRTrips.txt\" of the project folder, which "
                "this run does not read"}),
        // A file of the planner's at the name beside a link at an output's
        // name where the run would make that link again to put it back: the
        // run is refused at its start, naming it, and the file stays.
        With(With(Stop("RefusedFileBesideALinkSetAside", "", {kOnePass}, "Cannot write file!",
                       ".MOE.txt.link: a file where the run makes the link at MOE.txt again"),
                  &Scenario::files,
                  {{"Mine/MOE.txt", "the planner's measures\r\n"}, {"Reports/.MOE.txt.link", "the planner's notes\r\n"}}),
             &Scenario::links, {{"Reports/MOE.txt", "../Mine/MOE.txt"}}),
        // The refinement's change table read and replaced by one run, said.
        Saying(AddFiles(AddLines(Refine("L", {"ODFactors.txt"}), {"AddRTrips[1]\tY"}),
                    {{"AddRTrips.txt", fixture::CrLfLines({"Z1", "END OF ROWS", "Z2", "END OF COLUMNS", "1",
                                                           "END OF TABLES"})}}),
               {"AddRTrips = Y: the run read ", "AddRTrips.txt and replaced it with the refinement's changes"}),
        // Class T's per-interval trips for the passes and the refinement's seed
        // alike; the other order of the name named.
        Saying(AddFiles(AddLines(IntervalsRefine("L"), {"IntervalAddVTrips[1]\tM"}),
                    {{"AddVTrips1.txt", fixture::ReadFile(fixture::SampleFolder() + "AddVTrips.txt")},
                     {"AddVTripsT2.txt", fixture::ReadFile(fixture::SampleFolder() + "AddVTrips.txt")},
                     {"AddVTrips2T.txt", fixture::ReadFile(fixture::SampleFolder() + "AddVTrips.txt")}}),
               {"\"AddVTrips2T.txt\" in ", " is not read: class T's trips of interval 2 are read from \"AddVTripsT2.txt\""}),

        // ---- What a run reads, left as written ----
        // The class T carries the third mode: its times stay in the run, the
        // planner's "Add3rdMd.txt" as it was.
        Row("ClassCarriesTheThirdMode", "", {kTwoPasses, "ClassModes[1-10]\t0\t2\t0\t0\t0\t0\t0\t0\t0\t0"},
            kAveragedOutputs),
        // An empty cell between two TABs: read as 0 in its own column, named.
        Saying(With(Row("TripTableEmptyCell", "", {kOnePass}, kTownOutputs), &Scenario::files,
                    {{"AddVTrips.txt", TripTableWithAnEmptyCell()}}),
               {"AddVTrips.txt line 11 field 2: a field without a number was read as 0"}),
        // The hour rates' line 8 with its first cell left empty: read as 0 in its
        // own column, the hour's other values in theirs, and named.
        Saying(With(Row("HourRatesEmptyFirstCell", "", {kOnePass}, kTownOutputs), &Scenario::files,
                    {{"HRATES4.TXT", HourRatesWith(true)}}),
               {"HRATES4.TXT line 8 field 1: a field without a number was read as 0"}),
        // An empty line among the hour rates is hour 7's row, of zeros: hour 23's line
        // is then past the 24 hours, not read, and named with it.
        Saying(With(Row("HourRatesEmptyLine", "", {kOnePass}, kTownOutputs), &Scenario::files,
                    {{"HRATES4.TXT", HourRatesWith(false)}}),
               {"HRATES4.TXT line 8: a row of empty cells (an empty line) read as 0; line 25, after the table's 24 "
                "rows, holds values and was not read as a row"}),
        // A counted table without row labels is its lines in order, one a row: hour 3
        // of TABs alone is an hour of zeros, and a 25th line of totals (or of text)
        // is not read, named with it.
        Saying(With(Row("HourRatesRowOfTabsThenTotals", "", {kOnePass}, kTownOutputs), &Scenario::files,
                    {{"HRATES4.TXT", HourRatesWithRowAndAfter(std::string(15, '\t'), "6.00\t1.00\t11.00")}}),
               {"HRATES4.TXT line 4: a row of empty cells (a line of TABs) read as 0; line 25, after the table's 24 "
                "rows, holds values and was not read as a row"}),
        Saying(With(Row("HourRatesEmptyLineThenText", "", {kOnePass}, kTownOutputs), &Scenario::files,
                    {{"HRATES4.TXT", HourRatesWithRowAndAfter("", "Totals of the day")}}),
               {"HRATES4.TXT line 4: a row of empty cells (an empty line) read as 0; line 25, after the table's 24 "
                "rows, holds values and was not read as a row"}),
        Saying(With(Row("HourAdjustRowOfTabsThenTotals", "", {kOnePass, "DoHourAdjust[1]\tY"}, kTownOutputs),
                    &Scenario::files, {{"HADJUST1.TXT", HourLinesWithTabsAndTotals(8)}}),
               {"HADJUST1.TXT line 4: a row of empty cells (a line of TABs) read as 0; line 25, after the table's 24 "
                "rows, holds values and was not read as a row"}),
        Saying(With(Row("IntervalRatesRowOfTabsThenTotals", "intervals",
                        Join({kOnePass, "InterpolateRates[1]\tN"}, kTwoIntervals), IntervalOutputs(2, false)),
                    &Scenario::files,
                    {{"TRATES1.TXT", fixture::CrLfLines({"\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t", "8\t8\t4\t4\t2\t2", "9\t9"})}}),
               {"TRATES1.TXT line 1: a row of empty cells (a line of TABs) read as 0; line 3, after the table's 2 "
                "rows, holds values and was not read as a row"}),
        Saying(With(Hours(Row("HourFactorsRowOfTabThenTotals", "", {kOnePass, "Full24[1]\tY"}, kPeriodOutputs)),
                    &Scenario::files, {{"VolHourU.txt", HourFractionsWithTabAndTotals()}}),
               {"VolHourU.txt line 5: a row of empty cells (a line of TABs) read as 0; line 26, after the table's 25 "
                "rows, holds values and was not read as a row"}),
        Saying(With(Row("TurnPenaltiesRowOfTabs", "", {kOnePass}, kTownOutputs), &Scenario::files,
                    {{"AddPenalty.txt", SampleFileWith("AddPenalty.txt", "0 0 0 0.5\r\n", "\t\t\t\r\n")}}),
               {"AddPenalty.txt line 7: a row of empty cells (a line of TABs) read as 0"}),
        // "Deterr.txt" holds a minute a line from minute 0: minute 5 of TABs alone is a minute of zeros.
        Saying(With(Row("DeterrenceRowOfTabs", "", {kOnePass, "Deterrence[1]\tY"}, kTownOutputs), &Scenario::files,
                    {{"Deterr.txt", DeterrenceWithRowOfTabs()}}),
               {"Deterr.txt line 6: a row of empty cells (a line of TABs) read as 0"}),
        // A spreadsheet's decimal comma in the trip table: "40,5" is read as 40 and 5,
        // the row's last value is not read, and both are named.
        Saying(With(Row("TripTableDecimalComma", "", {kOnePass}, kTownOutputs), &Scenario::files,
                    {{"AddVTrips.txt", SampleFileWith("AddVTrips.txt", "\n0 40 60 30\r", "\n0\t40,5\t60\t30\r")}}),
               {"AddVTrips.txt line 11: 5 values for 4 columns; 30 not read",
                "AddVTrips.txt line 11 field 2: 40,5 read as 40 and 5: a comma separates numbers"}),

        // A spreadsheet's row whose cells are all empty (TABs alone) is a row of zeros in its place.
        Saying(With(Row("TripTableRowOfEmptyCells", "", {kOnePass}, kTownOutputs), &Scenario::files,
                    {{"AddVTrips.txt", SampleFileWith("AddVTrips.txt", "\n60 30 0 40\r", "\n\t\t\t\r")}}),
               {"AddVTrips.txt line 13: a row of empty cells (a line of TABs) read as 0"}),
        Saying(With(Row("HourRatesRowOfEmptyCells", "", {kOnePass}, kTownOutputs), &Scenario::files,
                    {{"HRATES4.TXT", HourRatesWithRowOfTabs()}}),
               {"HRATES4.TXT line 8: a row of empty cells (a line of TABs) read as 0"}),
        // A friction table has no count of rows: an empty line among them is a minute of zeros.
        Saying(With(Row("FrictionEmptyLine", "", {kOnePass, "Model[1]\tF"}, kTownOutputs), &Scenario::files,
                    {{"Frictn1.txt", FrictionWithAnEmptyLine()}}),
               {"Frictn1.txt line 11: a row of empty cells (an empty line) read as 0"}),
        // A line of TABs in interval 2's place among the class factors keeps its
        // factors 1; the line after the three intervals is not read, and named.
        Saying(With(Row("ClassFactorsRowOfTabsThenTotals", "intervals",
                        Join({kOnePass, "IntervalAddVTrips[1]\tT"}, kWarmUpAndTwoIntervals), IntervalOutputs(3, false)),
                    &Scenario::files, {{"CRATES.TXT", fixture::CrLfLines({"1.0\t1.0", "\t", "1.5\t0.5", "0.5\t0.5"})}}),
               {"CRATES.TXT line 2: a row of empty cells (a line of TABs) read as the factor 1 of every class; line 4, "
                "after the table's 3 rows, holds values and was not read as a row"}),
        // An intersection table's row going on to the next line after a TAB, and a TAB first in a line.
        Saying(With(Row("IntersectionTableRowOnTwoLines", "", {kOnePass}, kTownOutputs), &Scenario::files,
                    {{"HCM9-13.txt", SampleFileWith("HCM9-13.txt", "1.00\t0.93\t1.00\t1.15", "\t1.00\t0.93\t1.00\t\r\n1.15")}}),
               {"HCM9-13.txt line 1: a TAB first in the line read as a separator, not as an empty cell"}),

        // ---- Values read otherwise than written, and runs that load no traffic ----
        // Lower-case switches are read by each key's rule, and the History says how.
        Saying(Row("LowerCaseSwitches", "", {kOnePass, "DoPurpose[1-8]\ty\ty\tN\ty\tN\tN\tN\tN", "Flip[1]\tn"},
                   {"History.txt", "Output.dta", "LinkVols.txt", "MOE.txt"}),
               {"value y of DoPurpose[1] not Y or N, read as N", "value y of DoPurpose[4] not Y or N, read as N",
                "value n of Flip[1] not Y or N, read as Y"}),
        // A misspelt key and a fraction for a whole number: the run goes on, the History names them,
        // and "Param.txt" is left as written.
        Saying(Row("MisreadKeys", "", {kTwoPasses, "EquilibrumIter[1]\t3", "RMSChangeCriterion[1]\t0.5"},
                   kAveragedOutputs),
               {"ignored: unknown key EquilibrumIter", "value 0.5 of RMSChangeCriterion[1] not a whole number, read as 0",
                "Param.txt left as written, not saved: the run read a line of it otherwise than written (Param.txt line "
                "2354 ignored: unknown key EquilibrumIter)."}),
        // A key in quotes as a spreadsheet saves it, and a decimal comma.
        Saying(Row("MisreadQuotedKeyAndDecimalComma", "",
                   {kOnePass, "\"Beta[1,1-8]\"\t0.08\t0.12", "IncrementalExponent[1]\t1,5"}, kTownOutputs),
               {"ignored: unknown key \"Beta", "value 1,5 of IncrementalExponent[1] not a number, read as 0",
                "Param.txt left as written, not saved"}),
        // A blank in place of the TAB between two values, and a value too many: read as the
        // loader reads them, named with their lines, and "Param.txt" left as written.
        Saying(Row("BlankForTabAndValueTooMany", "",
                   {kOnePass, "DoPurpose[1-8]\tY Y\tN\tY\tN\tN\tN\tN", "Iterations[1]\t10\t20"},
                   {"History.txt", "Output.dta"}),
               {"value Y Y of DoPurpose[1] read as Y", "more values than Iterations[1] takes, left over: 20",
                "Param.txt left as written, not saved"}),
        // A switch that steps read both ways, neither Y nor N: refused at the start.
        Stop("SwitchReadBothWaysNeitherYNorN", "", {kOnePass, "Output[1]\ty"}, "Illegal values.",
             "neither Y nor N"),
        // A land-use-only run ends "Terminated" after the land-use step, and says why.
        Saying(EndsTerminated(Row("LoadTrafficN", "", {kOnePass, "LoadTraffic[1]\tN"}, {})),
               {"No trips were loaded: LoadTraffic = N"}),
        Saying(EndsTerminated(Row("IntervalsLoadTrafficN", "intervals", Join({kOnePass, "LoadTraffic[1]\tN"}, kTwoIntervals), {})),
               {"No trips were loaded: LoadTraffic = N"}),
        // A blank LoadTraffic (a file without the key, as a save writes it) loads traffic.
        Row("LoadTrafficEmpty", "", {kOnePass, "LoadTraffic[1]\t "}, kTownOutputs),
        // An empty field of a switch inside a line: named, read as a blank (purpose 1 off), saved as one.
        Saying(Row("EmptySwitchInsideALine", "", {kOnePass, "DoPurpose[1-8]\t\tY\tN\tY\tN\tN\tN\tN"},
                   {"History.txt", "Output.dta"}),
               {"no value for DoPurpose[1] (an empty field), read as N (DoPurpose is yes only for Y); a save writes it "
                "as a blank"}),
        // A method letter outside its set that every step reads one way: named, the run goes on.
        Saying(Row("MethodLetterOutsideItsSet", "", {kOnePass, "Signalized94[1]\ty"}, {"History.txt", "Output.dta"}),
               {"value y of Signalized94[1] not one of N, Y, 7, read as no method",
                "Param.txt left as written, not saved"}),
        // A letter the steps read differently, and a class letter that is no capital: refused at the start.
        Stop("AllWayFormulaOutsideItsSet", "", {kOnePass, "AllWayDelayF[1]\tZ"}, "Illegal values.",
             "AllWayDelayF = Z on Param.txt line"),
        Stop("ClassLetterNoCapital", "", {kOnePass, "ClassList[1-10]\t-\tt\t-\t-\t-\t-\t-\t-\t-\t-"},
             "Illegal values.", "ClassList[2] = t on Param.txt line"),
        // Vehicle trips per interval with no file of the interval: named for each interval, the run goes on.
        Saying(Row("IntervalsVehicleTripsWithoutFiles", "intervals",
                   Join({kOnePass, "IntervalAddVTrips[1]\tM"}, kTwoIntervals), IntervalOutputs(2, false)),
               {"GetVehicleTrips = Y, but none of the files it adds stands in",
                "(AddVTrips1.txt, AddVTripsT1.txt) for interval 1: no vehicle trip table was added"}),
        // Transit asked for by the nests of purposes that are off, no transit file named.
        Stop("TransitNameEmptyPurposesOff", "", {kOnePass, "TransitName[1]\t", "DoPurpose[1-8]\tN\tN\tN\tN\tN\tN\tN\tN"},
             "Cannot find transit file!", "transit is in NestLevel1[1,3] (purpose 1, off)"),
        // Interpolated interval rates need intervals that divide the hour.
        Stop("IntervalsMinutesNotDividingTheHour", "intervals", {kOnePass, "IntervalMinutes[1]\t25"},
             "Illegal values.", "IntervalMinutes = 25 on Param.txt line"),
        // A file where the reports folder should be.
        With(Stop("ReportsFolderIsAFile", "", {kOnePass, "Mask[1]\tReportsFile"}, "Reports folder not found!",
                  "a file stands where the folder should be"),
             &Scenario::files, {{"ReportsFile", "x"}}),

        // ---- The project's folder ----
        // A folder whose name holds "TranTrip" changes no conversion: only a file
        // named so is the transit trip table.
        InFolder(Row("ProjectFolderNamedTranTrip", "", {kTwoPasses, kTableConversions},
                     Join(kAveragedOutputs, kConvertedTables)),
                 "TranTrip"),
        InFolder(Row("ProjectFolderNamedTranTripTmp", "",
                     {kOnePass, "FileConversionStrings[6-8]\tAddDistanceT.txt\tTranDis.txt\tAddTranTrip.txt"},
                     Join(kTownOutputs, {"HighDis.txt", "TranDis.txt", "AddTranTrip.txt"})),
                 "TranTrip.tmp-2"),

        // ---- A loaded network taken as the next scenario's input ----
        // Saved under the name the loading writes, the reports folder the project
        // folder: refused before anything is written or deleted.
        With(Stop("RefusedLoadedNetworkAsInput", "", {kOnePass, "Mask[1]\t", "HighwayName[1]\tOutput.dta"},
                  "Illegal values.", "HighwayName = Output.dta"),
             &Scenario::files, {{"Output.dta", town}}),
        // Saved under a name of its own: read and left as it was.
        With(Row("LoadedNetworkAsInput", "", {kOnePass, "HighwayName[1]\tScenario2.dta"}, kTownOutputs),
             &Scenario::files, {{"Scenario2.dta", town}}),

        // ---- Network files an editor changed ----
        // A TAB after the marker that ends the application section, as some
        // editors leave it: the marker must be the line exactly, and the read
        // names the line that nearly is.
        With(Stop("NetworkMarkerTab", "", {kOnePass}, "Problem reading network file.",
                  "Town.dta line 234: \"END OF APPLICATION\" has blanks or TABs after it"),
             &Scenario::network, {fixture::NetworkEdit{"", "END OF APPLICATION", "END OF APPLICATION\t"}}),
        // A link record flagged 2 ends the link section: the market's connector is
        // not read, and the refusal names the record that ended the section.
        With(Stop("LinkSectionEndedByFlagTwo", "", {kOnePass}, "Production/Attraction Tag not linked properly!",
                  "record flag 2 ended the link section here; Node is 57"),
             &Scenario::network, {FlaggedTwo(town, "3rd Ave Oak-Elm")}),

        // ---- Automatic conversion lists ----
        // An entry that names no conversion fails (exit 4); the list goes on.
        AfterDone(Row("UnknownConversionEntry", "",
                      {kOnePass, "FileConversionStrings[1-5]\tNoSuchTable.txt\tHighDis-.txt\t\t\t"}, kTownOutputs),
                  {"Automatic conversion failed: NoSuchTable.txt names no conversion"}),
        // In a time-interval run a period entry ends the list: the entries after
        // it are not made, and nothing failed (exit 0).
        AfterDone(Row("IntervalsPeriodEntryEndsTheList", "intervals",
                      Join({kOnePass, "FileConversionStrings[1-5]\tTable.txt\tNoSuchTable.txt\t\t\t"}, kTwoIntervals),
                      IntervalOutputs(2, false)),
                  {"Automatic conversions end at the period entry Table.txt"}),

        // ---- A failed export and an empty report range ----
        // The Town has no fifth mode: its trip table is never written, and the
        // next project's own "AddVTrips.txt" stays as it was.
        With(Stop("CascadeExportFails", "", {kOnePass, "CascadeDirectory[1]\tNext/", "CascadeTable[1]\t5"},
                  "Cannot cascade table!", "FifthMdTrp.bin"),
             &Scenario::files,
             {{"Next/AddVTrips.txt", fixture::ReadFile(fixture::SampleFolder() + "AddVTrips.txt")}}),
        // ---- Line ends and codes as a planner's editor leaves them ----
        // A transit network whose lines end in a lone CR reads as with CR LF.
        With(Row("TransitNetworkCrLineEnds", "", {kOnePass}, kTownOutputs), &Scenario::files,
             {{"Transit.dta", CrLineEnds(fixture::ReadFile(fixture::SampleFolder() + "Transit.dta"))}}),
        // A type-6 zone's type, a code of the centroid class, of digits: no trips.
        With(Row("IntervalsZoneTypeCodeOfDigits", "intervals", Join({kOnePass}, kTwoIntervals),
                 IntervalOutputs(2, false)),
             &Scenario::network, {fixture::NetworkEdit{"Z4", "Fringe  ", "11111111"}}),

        // Report intervals 3..2: each period file is the file of interval 3.
        Row("IntervalsEmptyReportRange", "intervals",
            {kTwoPasses, "NumberOfIntervals[1]\t3", "IntervalMinutes[1]\t20", "ReportIntervalBegin[1]\t3",
             "ReportIntervalEnd[1]\t2"},
            {"History.txt", "Output.dta", "MOE.txt", "Movement.txt", "Signal.txt", "VehTrips.txt", "WalkTrip.txt",
             "Shared rideTrip.txt", "Table.bin", "Table3.bin", "MOE3.txt", "Output1.dta", "Output2.dta"}),
    };
    for (char c : {'N', 'Y', '7'}) rows.push_back(Letter("Signalized94", c));
    for (char c : {'N', 'Y', '7', '0'}) rows.push_back(Letter("Someway94", c));
    for (char c : {'M', '4', '7'}) rows.push_back(Letter("AllWayDelayF", c));
    return rows;
}

// ---- Readers of what the run wrote ----

using fixture::LinesOf;

// The zone count of a whole OD-row table of `bytes` bytes (0 when none fits).
int TableZones(std::int64_t bytes) {
    for (int n = 1; n <= 6000; ++n) {
        const std::int64_t size = TableRecordsFor(n) * kValuesPerRecord * 4;
        if (size == bytes) return n;
        if (size > bytes) break;
    }
    return 0;
}

// The cells [row][column] of a whole OD-row table; empty when it does not read back.
std::vector<std::vector<double>> ReadTable(const std::string& path) {
    ODRowFile file;
    file.OpenReadOnly(path);
    const int zones = TableZones(file.SizeInBytes());
    if (zones == 0) return {};
    std::vector<std::vector<double>> cells(static_cast<std::size_t>(zones + 1),
                                           std::vector<double>(static_cast<std::size_t>(zones + 1), 0.0));
    for (int r = 1; r <= zones; ++r) {
        file.ReadRow(cells[static_cast<std::size_t>(r)], r, RecordsPerRowFor(zones), zones);
    }
    return cells;
}

// Output `path` reads back as its kind: a network with links, a whole table of
// finite cells, a text without a number that is not one.
void ExpectReadsBack(ScenarioRun& run, const std::string& path) {
    SCOPED_TRACE(path);
    const std::string lower = [&] {
        std::string s = path;
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }();
    if (lower.ends_with(".dta")) {
        TextReader file;
        ASSERT_TRUE(file.Open(path));
        int links = 0;
        const std::size_t boxes = run.host.messageBoxes.size();
        EXPECT_TRUE(ReadWrittenNetwork(run.ctx, file, 1000000, [&](const WrittenLink&) {
            ++links;
            return true;
        }));
        EXPECT_GT(links, 0);
        EXPECT_EQ(run.host.messageBoxes.size(), boxes) << run.host.messageBoxes.back().text;
    } else if (lower.ends_with(".bin")) {
        const auto cells = ReadTable(path);
        ASSERT_FALSE(cells.empty()) << "not a whole table";
        for (const auto& row : cells) {
            for (double v : row) ASSERT_TRUE(std::isfinite(v));
        }
    } else {
        // The scratch folder's random name ("kez-test-3nan7Q") is no number.
        static const std::regex kScratchName("kez-test-[A-Za-z0-9]{6}");
        const std::string text = std::regex_replace(fixture::ReadFile(path), kScratchName, "kez-test-folder");
        EXPECT_FALSE(text.empty());
        static const std::regex kNotANumber("(^|[^A-Za-z])(nan|inf|infinity)([^A-Za-z]|$)", std::regex::icase);
        EXPECT_FALSE(std::regex_search(text, kNotANumber)) << "a number that is not one";
    }
}

// The zone lines of a trips-by-zone report: a 30-character label and its numbers.
std::map<std::string, std::vector<double>> ZoneRows(const std::string& text) {
    std::map<std::string, std::vector<double>> rows;
    for (const std::string& line : LinesOf(text)) {
        if (line.size() <= 30) continue;
        std::istringstream in(line.substr(30));
        std::vector<double> values;
        for (double x; in >> x;) values.push_back(x);
        if (values.empty() || !in.eof()) continue;  // a heading
        rows[TrimLabel(line.substr(0, 30))] = values;
    }
    return rows;
}

// The approaches of a "Movement.txt": its head line ("Node: ..  Link: ..") with
// lefts, throughs and rights.
struct Movements {
    double lefts = 0, throughs = 0, rights = 0;
};
std::map<std::string, Movements> ReportedMovements(const std::string& text) {
    static const std::regex kValues(
        R"(^(?:Lefts|Rights)/Us:\s*(\S+)\s+Throughs/Others:\s*(\S+)\s+(?:Rights|Lefts):\s*(\S+)\s*$)");
    std::map<std::string, Movements> movements;
    std::string head;
    for (const std::string& line : LinesOf(text)) {
        std::smatch m;
        if (std::regex_match(line, m, kValues)) {
            movements[head] = {std::stod(m[1]), std::stod(m[2]), std::stod(m[3])};
        } else if (line.find("Node: ") != std::string::npos) {
            head = line;
        }
    }
    return movements;
}

// The movements of work files "Move1" (fields: node, link, ..., lefts 7th, rights
// 8th, throughs 9th), summed over `files`, under the report's head lines.
std::map<std::string, Movements> WorkMovements(ScenarioRun& run, const std::vector<std::string>& files) {
    std::map<std::int64_t, std::string> nodes, links;
    const auto labels = [&](const char* name, std::map<std::int64_t, std::string>& out) {
        const std::string path = run.OutputPath(name);
        if (path.empty()) return;
        ReadNumberedLabels(run.ctx.files, path, [&](std::string_view label, std::int64_t n) { out[n] = TrimLabel(label); });
    };
    labels("IntLabl.txt", nodes);
    labels("LinkLabl.txt", links);
    std::map<std::string, Movements> movements;
    for (const std::string& text : files) {
        for (const std::string& line : LinesOf(text)) {
            std::istringstream in(line);
            std::vector<double> v;
            for (double x; in >> x;) v.push_back(x);
            if (v.size() < 9) continue;
            const auto node = static_cast<std::int64_t>(v[0]);
            const auto link = static_cast<std::int64_t>(v[1]);
            const std::string head =
                (nodes.count(node) ? "Node: " + nodes[node] : "Unnamed Node: " + std::to_string(node)) +
                (links.count(link) ? "  Link: " + links[link] : "  Unnamed Link: " + std::to_string(link));
            Movements& m = movements[head];
            m.lefts += v[6];
            m.rights += v[7];
            m.throughs += v[8];
        }
    }
    return movements;
}

// Report `stem` + ".txt" shows the movements of the final work files "Move1" + k
// + ".tmp" (k 0: "Move1.tmp") summed over `intervals`, each number to its one
// decimal (a half of the last digit for each interval added).
void ExpectMovementsShown(ScenarioRun& run, const std::string& stem, const std::vector<int>& intervals) {
    SCOPED_TRACE(stem + ".txt");
    std::vector<std::string> work;
    for (int k : intervals) {
        const std::string name = "move1" + (k == 0 ? std::string() : std::to_string(k)) + ".tmp";
        const auto at = run.FinalMovements().find(name);
        ASSERT_NE(at, run.FinalMovements().end()) << name;
        work.push_back(at->second);
    }
    const auto expected = WorkMovements(run, work);
    const auto shown = ReportedMovements(fixture::ReadFile(run.OutputPath(stem + ".txt")));
    EXPECT_EQ(shown.size(), expected.size());
    const double half = 0.05 * static_cast<double>(intervals.size()) + 1e-9;
    int differing = 0;
    for (const auto& [head, m] : expected) {
        const auto at = shown.find(head);
        if (at == shown.end()) {
            ADD_FAILURE() << "no approach \"" << head << "\"";
            continue;
        }
        const Movements& s = at->second;
        const bool same = std::fabs(s.lefts - m.lefts) <= half && std::fabs(s.throughs - m.throughs) <= half &&
                          std::fabs(s.rights - m.rights) <= half;
        if (!same && ++differing <= 3) {
            ADD_FAILURE() << head << ": shown " << s.lefts << " / " << s.throughs << " / " << s.rights << ", final "
                          << m.lefts << " / " << m.throughs << " / " << m.rights;
        }
    }
    EXPECT_EQ(differing, 0) << "approaches that differ from the final movements";
}

// ---- The matrix ----

class ScenarioMatrix : public testing::TestWithParam<Scenario> {};

// The files a run keeps in the project folder: the saved parameters, the hour
// factors, the network reader's control file (kept with Intermediate 'Y'), the
// refinement's change tables for the next run (read by the run too with
// AddRTrips 'Y', and replaced, as it says), the direction splits where the
// reports go there, and what it hands over to the next project, there or in
// a folder of the project's (`name` is a path under the project folder), and
// the file a symbolic link at such a hand-over's name leads to.
bool KeptByTheRun(const ScenarioRun& run, const std::string& name) {
    namespace fs = std::filesystem;
    static const std::regex kProjectFiles(
        "param\\.txt|volhour\\.txt|kezcontl\\.txt|addrtrips[0-9]*\\.txt", std::regex::icase);
    if (std::regex_match(name, kProjectFiles)) return true;
    const std::vector<RunFolder> reports = RunFoldersAt(run.ctx, RunFolderPath(run.ctx, RunFolder::Reports));
    if (std::find(reports.begin(), reports.end(), RunFolder::Project) != reports.end() &&
        EqualsNoCase(name, "AddSplits.txt")) {
        return true;
    }
    const fs::path project = fs::weakly_canonical(run.folder);
    const auto under = [&](const fs::path& path) { return path.lexically_relative(project).generic_string(); };
    for (const RunExport& e : RunExports(run.ctx)) {
        const fs::path at = fs::path(RunFolderPath(run.ctx, e.folder)) / e.name;
        if (EqualsNoCase(under(fs::weakly_canonical(at.parent_path()) / e.name), name)) return true;
        if (fs::is_symlink(at) && under(fs::weakly_canonical(at)) == name) return true;
    }
    return false;
}

// The files a row adds are inputs: whatever the run does, and however it ends,
// they stay as the row gave them, but those the run keeps.
void ExpectRowFilesKept(const Scenario& row, const ScenarioRun& run) {
    for (const auto& [name, text] : row.files) {
        if (KeptByTheRun(run, name)) continue;
        EXPECT_EQ(fixture::ReadFile(run.folder + name), text) << name;
    }
}

// Everything a row checks of one run.
void CheckRun(const Scenario& row, ScenarioRun& run) {
    ExpectRowFilesKept(row, run);
    // The lines the row's History must hold.
    const std::vector<std::string>& written = run.host.historyLines;
    for (const std::string& part : row.history) {
        EXPECT_TRUE(std::any_of(written.begin(), written.end(),
                                [&](const std::string& line) { return line.find(part) != std::string::npos; }))
            << "no History line holds \"" << part << "\"";
    }
    const std::vector<std::string>& warned = run.host.readingWarnings;
    for (const std::string& part : row.warned) {
        EXPECT_TRUE(std::any_of(warned.begin(), warned.end(),
                                [&](const std::string& line) { return line.find(part) != std::string::npos; }))
            << "no line of the error output holds \"" << part << "\"";
    }
    // How the run ends.
    const std::vector<std::string> stops = run.StopMessages();
    if (row.end == "Terminated") {
        // Stopped without a fatal error: the History's line before the end says why.
        EXPECT_TRUE(stops.empty()) << stops.front();
        ASSERT_TRUE(run.Terminated());
        return;
    }
    if (row.end == "Done") {
        ASSERT_TRUE(stops.empty()) << stops.front();
        ASSERT_FALSE(run.Terminated());
        // "Done", then only the lines of the automatic conversions the row names;
        // a failed one is kept for the Run command's status (exit 4), and only then.
        const std::vector<std::string>& lines = run.host.historyLines;
        ASSERT_GT(lines.size(), row.afterDone.size());
        const std::size_t done = lines.size() - 1 - row.afterDone.size();
        ASSERT_EQ(lines[done].rfind("Done", 0), 0u) << lines[done];
        bool failed = false;
        for (std::size_t k = 0; k < row.afterDone.size(); ++k) {
            EXPECT_EQ(lines[done + 1 + k].rfind(row.afterDone[k], 0), 0u) << lines[done + 1 + k];
            failed = failed || row.afterDone[k].starts_with("Automatic conversion failed");
        }
        EXPECT_EQ(!run.ctx.run.FailedConversions.empty(), failed) << testing::PrintToString(run.ctx.run.FailedConversions);
    } else {
        ASSERT_TRUE(run.Terminated());
        ASSERT_FALSE(stops.empty());
        EXPECT_EQ(stops.front().rfind(row.end, 0), 0u) << stops.front();
        if (!row.detail.empty()) {
            EXPECT_NE(stops.front().find(row.detail), std::string::npos) << stops.front();
        }
        return;
    }

    // Every promised output exists and reads back.
    for (const std::string& name : row.outputs) {
        const std::string path = run.OutputPath(name);
        EXPECT_FALSE(path.empty()) << name << " was not written";
        if (!path.empty()) ExpectReadsBack(run, path);
    }

    const ParameterStore& p = run.ctx.params;

    // Labelled trips-by-zone reports (vehicle and every mode, period and interval)
    // name the zones of the vehicle report, a line each.
    if (p.LabelFiles == 'Y') {
        static const std::regex kTripsByZone("(VehTrips|WalkTrip|Shared rideTrip)[0-9]*\\.txt");
        std::string vehicles = run.OutputPath("VehTrips.txt");
        if (vehicles.empty()) vehicles = run.OutputPath("VehTrips1.txt");
        std::vector<std::string> zones;
        if (!vehicles.empty()) {
            for (const auto& [label, values] : ZoneRows(fixture::ReadFile(vehicles))) zones.push_back(label);
        }
        for (const std::string& name : row.outputs) {
            const std::string path = run.OutputPath(name);
            if (path.empty() || !std::regex_match(name, kTripsByZone)) continue;
            std::vector<std::string> labels;
            for (const auto& [label, values] : ZoneRows(fixture::ReadFile(path))) labels.push_back(label);
            EXPECT_FALSE(labels.empty()) << name;
            EXPECT_EQ(labels, zones) << name << " does not name the zones of " << vehicles;
        }
    }

    // The trips each origin zone hands the loading leave its node (see ScenarioRun::Run).
    if (p.LoadTraffic == 'Y' && p.ZoneSpread != 'Y') {
        EXPECT_FALSE(run.ZoneLoads().empty());
        const double unit = 1.0 / FixedVolume::kScale;
        for (const fixture::ZoneLoad& z : run.ZoneLoads()) {
            const double tolerance = (run.ctx.model.network.NetworkZoneCount + 1) * unit + 1e-12 * z.tableTrips;
            EXPECT_NEAR(z.loadedTrips, z.tableTrips, tolerance)
                << "class " << z.vehicleClass << ", interval " << z.interval << ", zone " << z.zone;
        }
    }

    const bool intervals = p.DoDynamics == 'Y';
    // An empty report range (a begin after the end) reports its first interval.
    std::vector<int> reported;
    const int lastReported = std::max(p.ReportIntervalBegin, p.ReportIntervalEnd);
    for (int k = p.ReportIntervalBegin; intervals && k <= lastReported; ++k) reported.push_back(k);

    // The period table of an interval run is the sum of its report intervals' tables.
    const std::string period = run.OutputPath("Table.bin");
    if (intervals && !period.empty()) {
        const auto total = ReadTable(period);
        ASSERT_FALSE(total.empty());
        std::vector<std::vector<double>> sum(total.size(), std::vector<double>(total.size(), 0.0));
        for (int k : reported) {
            const std::string path = run.OutputPath("Table" + std::to_string(k) + ".bin");
            ASSERT_FALSE(path.empty()) << "Table" << k << ".bin";
            const auto cells = ReadTable(path);
            ASSERT_EQ(cells.size(), total.size()) << path;
            for (std::size_t r = 1; r < cells.size(); ++r) {
                for (std::size_t c = 1; c < cells.size(); ++c) sum[r][c] += cells[r][c];
            }
        }
        for (std::size_t r = 1; r < total.size(); ++r) {
            for (std::size_t c = 1; c < total.size(); ++c) {
                // Each table holds singles: the sum is stored to single precision.
                ASSERT_NEAR(total[r][c], sum[r][c], 1e-6 * std::max(1.0, std::fabs(sum[r][c])))
                    << "cell " << r << ", " << c;
            }
        }
    }

    // The period trips-by-zone reports are the sums of their report intervals'
    // (each added from a report of one decimal).
    if (intervals) {
        for (const std::string stem : {"VehTrips", "WalkTrip", "Shared rideTrip"}) {
            const std::string total = run.OutputPath(stem + ".txt");
            if (total.empty()) continue;  // a promised file is checked above
            SCOPED_TRACE(stem + ".txt");
            std::map<std::string, std::vector<double>> sum;
            for (int k : reported) {
                const std::string path = run.OutputPath(stem + std::to_string(k) + ".txt");
                ASSERT_FALSE(path.empty()) << stem << k << ".txt";
                for (const auto& [label, values] : ZoneRows(fixture::ReadFile(path))) {
                    auto& s = sum[label];
                    s.resize(values.size(), 0.0);
                    for (std::size_t i = 0; i < values.size(); ++i) s[i] += values[i];
                }
            }
            const auto shown = ZoneRows(fixture::ReadFile(total));
            EXPECT_EQ(shown.size(), sum.size());
            const double half = 0.05 * static_cast<double>(reported.size() + 1) + 1e-9;
            for (const auto& [label, values] : shown) {
                const auto at = sum.find(label);
                if (at == sum.end()) {
                    ADD_FAILURE() << "zone " << label << " is in no interval's report";
                    continue;
                }
                ASSERT_EQ(values.size(), at->second.size()) << label;
                for (std::size_t i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], at->second[i], half) << label;
            }
        }
    }

    // "Movement.txt" shows the final averaged movements, to its one decimal; an
    // interval run's shows their sum over the report intervals, added from the
    // intervals' reports (one rounding each), and each interval's its own.
    if (!run.OutputPath("Movement.txt").empty()) {
        if (intervals) {
            for (int k = 1; k <= run.ctx.run.IntervalCount; ++k) {
                const std::string n = std::to_string(k);
                if (!run.OutputPath("Movement" + n + ".txt").empty()) ExpectMovementsShown(run, "Movement" + n, {k});
            }
            ExpectMovementsShown(run, "Movement", reported);
        } else {
            ExpectMovementsShown(run, "Movement", {0});
        }
    }

    // The hour shares of a run without intervals cover its period and add up to 1;
    // a "VolHourU.txt" given by the row is what the run used.
    const std::string volHour = run.OutputPath("VolHour.txt");
    if (!intervals && !volHour.empty()) {
        const std::vector<std::string> lines = LinesOf(fixture::ReadFile(volHour));
        ASSERT_GE(lines.size(), 25u);
        std::istringstream first(lines[0]);
        int factors = 0;
        for (double f; first >> f; ++factors) EXPECT_GT(f, 0) << "class factor " << factors + 1;
        EXPECT_EQ(factors, 14);
        double total = 0;
        for (int h = 0; h < 24; ++h) {
            const double share = std::stod(lines[static_cast<std::size_t>(h + 1)]);
            EXPECT_GE(share, 0) << "hour " << h;
            if (h < 7 || h > row.endHour) {
                EXPECT_EQ(share, 0) << "hour " << h << " outside the period";
            }
            total += share;
        }
        EXPECT_NEAR(total, 1.0, 1e-9);
        for (const auto& [name, text] : row.files) {
            if (name != "VolHourU.txt") continue;
            // A given hour line of blanks and TABs alone is an hour of 0.
            const std::vector<std::string> given = LinesOf(text);
            for (std::size_t h = 1; h <= 24; ++h) {
                const bool empty = given[h].find_first_not_of(" \t") == std::string::npos;
                EXPECT_NEAR(std::stod(lines[h]), empty ? 0.0 : std::stod(given[h]), 1e-12) << "hour " << h - 1;
            }
        }
    }
}

// Every file of the project by its path under the project folder, with its bytes.
std::map<std::string, std::string> ProjectFiles(const std::string& folder) {
    namespace fs = std::filesystem;
    std::map<std::string, std::string> files;
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder)) {
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).generic_string()] = fixture::ReadFile(e.path().string());
    }
    return files;
}

// The run writes, changes or deletes no file outside its reports and temporary
// folders but the ones a run keeps in the project folder (KeptByTheRun).
void ExpectProjectFilesKept(ScenarioRun& run, const std::map<std::string, std::string>& before) {
    namespace fs = std::filesystem;
    const fs::path project = fs::weakly_canonical(run.folder);
    const auto inside = [&](const std::string& folder, const std::string& name) {
        const std::string under = fs::weakly_canonical(folder).lexically_relative(project).generic_string();
        if (under == ".") return true;  // the folder is the project folder itself
        return under.rfind("..", 0) != 0 && name.rfind(under + "/", 0) == 0;
    };
    const std::map<std::string, std::string> after = ProjectFiles(run.folder);
    const auto changed = [&](const std::string& name) {
        if (inside(ReportsFolder(run.ctx), name) || inside(TempFolder(run.ctx), name)) return false;
        if (KeptByTheRun(run, name)) return false;
        const auto a = before.find(name), b = after.find(name);
        return a == before.end() || b == after.end() || a->second != b->second;
    };
    std::vector<std::string> names;
    for (const auto& [name, text] : before) {
        if (changed(name)) names.push_back(name);
    }
    for (const auto& [name, text] : after) {
        if (!before.count(name) && changed(name)) names.push_back(name);
    }
    EXPECT_TRUE(names.empty()) << "changed outside the reports and temporary folders: "
                               << testing::PrintToString(names);
}

TEST_P(ScenarioMatrix, RunsToItsEndWithItsInvariants) {
    const Scenario& row = GetParam();
    std::map<std::string, std::string> files[2];
    const int threads[2] = {1, 8};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE("MaxThreads " + std::to_string(threads[i]));
        ScenarioRun run(row, threads[i]);
        const std::map<std::string, std::string> before = ProjectFiles(run.folder);
        run.Run();
        ExpectProjectFilesKept(run, before);
        const std::vector<std::string> outside = fixture::TouchedOutsideTheCatalogue(run.ctx);
        EXPECT_TRUE(outside.empty()) << testing::PrintToString(outside);
        CheckRun(row, run);  // a fatal failure ends only the checks of this run
        files[i] = run.ComparableFiles();
    }
    // Both thread counts write the same files with the same bytes; the files
    // compared hold the Param.txt and History.txt of the run at least.
    EXPECT_TRUE(files[0].count("Param.txt") && files[1].count("Param.txt"));
    std::vector<std::string> only, differ;
    for (const auto& [name, text] : files[0]) {
        const auto at = files[1].find(name);
        if (at == files[1].end()) {
            only.push_back(name + " (MaxThreads 1 only)");
        } else if (at->second != text) {
            differ.push_back(name);
        }
    }
    for (const auto& [name, text] : files[1]) {
        if (!files[0].count(name)) only.push_back(name + " (MaxThreads 8 only)");
    }
    EXPECT_TRUE(only.empty()) << testing::PrintToString(only);
    EXPECT_TRUE(differ.empty()) << "differ between MaxThreads 1 and 8: " << testing::PrintToString(differ);
}

INSTANTIATE_TEST_SUITE_P(Town, ScenarioMatrix, testing::ValuesIn(Rows()),
                         [](const testing::TestParamInfo<Scenario>& row) { return row.param.name; });

// The Town in a folder whose name holds "TranTrip" writes what the Town writes
// in any other folder, to the byte: its conversions of the disutility pieces,
// the averaged table, the transit distances and the transit trips included.
TEST(ProjectFolderName, ChangesNoOutput) {
    Scenario row = Row("Conversions", "", {kTwoPasses, kTableConversions}, {});
    ScenarioRun elsewhere(row, 2);
    elsewhere.Run();
    ASSERT_FALSE(elsewhere.Terminated());
    ASSERT_TRUE(elsewhere.ctx.run.FailedConversions.empty());
    const std::map<std::string, std::string> expected = elsewhere.ComparableFiles();
    for (const std::string& name : kConvertedTables) ASSERT_TRUE(expected.count("Reports/" + name)) << name;
    for (const char* folder : {"TranTrip", "x-TranTrip", "TranTrip.tmp-2"}) {
        SCOPED_TRACE(folder);
        ScenarioRun run(InFolder(row, folder), 2);
        run.Run();
        EXPECT_FALSE(run.Terminated());
        EXPECT_EQ(run.ctx.run.FailedConversions, std::vector<std::string>{});
        fixture::ExpectSameFiles(expected, run.ComparableFiles(), "is missing", "differs");
    }
}

// A whole number of "Param.txt" written in another number form is that number:
// the Town's ten passes given as "10.0", or as a save writes a real, write what
// "10" writes, to the byte ("Param.txt", saved at the start, and the History
// included).
TEST(WholeNumberForms, ChangeNoOutput) {
    ScenarioRun plain(Row("TenPasses", "", {"EquilibriumIter[1]\t10"}, {}), 2);
    plain.Run();
    ASSERT_FALSE(plain.Terminated());
    const std::map<std::string, std::string> expected = plain.ComparableFiles();
    ASSERT_TRUE(expected.count("Reports/Table.bin"));
    for (const char* form : {"10.0", " 1.00000000000000E+0001"}) {
        SCOPED_TRACE(form);
        ScenarioRun run(Row("TenPasses", "", {std::string("EquilibriumIter[1]\t") + form}, {}), 2);
        run.Run();
        EXPECT_FALSE(run.Terminated());
        fixture::ExpectSameFiles(expected, run.ComparableFiles(), "is missing", "differs");
    }
}

}  // namespace
}  // namespace kez
