// The catalogue of the names a run writes, replaces, moves or deletes.
#include "run/project/run_file_names.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "model/context.h"
#include "model/project_paths.h"
#include "model/tables/mode_labels.h"
#include "model/work_file_names.h"
#include "params/parameter_questions.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "run/project/output_name_checks.h"
#include "run/project/parameter_file.h"

namespace kez {
namespace {

constexpr int kMostIntervals = 255;

// A name pattern: its characters stand for themselves (any case) but for the parts
//   <c>  a class letter in use          <c->  a class letter in use, or '-'
//   <l>  any letter                     <m>   a mode's trip-file stem ("WalkTrip")
//   <i>  an interval number (1..255)    <j>   an interval before the run's last
//   <w>  a worker's number (0, 1, ...)  <k>   a worker's number, 1 .. the workers
//   <n>  any number                     <*>   any text
// and a part followed by '?' may be left out ("Output<i?>.dta": "Output.dta", "Output3.dta").
struct Entry {
    RunFolder folder;
    std::string_view pattern;
    bool stale = false;  // a fresh run deletes it from the reports folder at its start
};

constexpr RunFolder R = RunFolder::Reports;
constexpr RunFolder T = RunFolder::Temporary;
constexpr RunFolder P = RunFolder::Project;

constexpr Entry kCatalogue[] = {
    // The stale results a fresh run deletes at its start.
    {R, "linkvols<i>.txt", true},     {R, "SelZones<i>.txt", true},     {R, "SelVols<i>.txt", true},
    {R, "select<i>.txt", true},       {R, "selMatrix<i>.txt", true},    {R, "MOE<i>.txt", true},
    {R, "Table<i>.bin", true},        {R, "AllWay<i>.txt", true},       {R, "Someway<i>.txt", true},
    {R, "Signal<i>.txt", true},       {R, "KFactors<i>.bin", true},     {R, "ODFactors<i>.txt", true},
    {R, "AddATrips<i>.txt", true},    {R, "HighDis<k><c-><j>.bin", true}, {R, "LengthDs<i>.txt", true},
    {R, "Movement<i>.txt", true},     {R, "District<i>.txt", true},     {R, "TRatios<i>.txt", true},
    {R, "VehTrips<i>.txt", true},     {R, "LeftPenalty<i>.txt", true},  {R, "TrdMdTrp<i>.bin", true},
    {R, "RightPenalty<i>.txt", true}, {R, "ThirdTrip<i>.bin", true},    {R, "ClassVols<c><i>.txt", true},
    {R, "SelVols<c><i>.txt", true},   {R, "SelZones<c><i>.txt", true},  {R, "ClassVols<c><i>.dta", true},
    {R, "SelVols<c><i>.dta", true},   {R, "SelZones<c><i>.dta", true},  {R, "WorkMove<c><i>.txt", true},
    {R, "WorkSelZones<c><i>.txt", true}, {R, "WorkVols<c><i>.txt", true}, {R, "WorkSelect<c><i>.dta", true},
    {R, "WorkSelZones<c><i>.dta", true}, {R, "WorkClass<c><i>.dta", true}, {R, "WorkClass<c>.dta", true},
    {R, "select.txt", true},          {R, "table.bin", true},           {R, "workmove.txt", true},
    {R, "workselect.dta", true},      {R, "workselzones.dta", true},    {R, "sprdvols.txt", true},
    {R, "WorkSprd.txt", true},        {R, "SelMatrix.txt", true},       {R, "routlabl.txt", true},
    {R, "SelZones.txt", true},        {R, "SelVols.txt", true},         {R, "lengthds.txt", true},
    {R, "vehtrips.txt", true},        {R, "result.dta", true},          {R, "tresult.dta", true},
    {R, "psandas.txt", true},         {R, "district.txt", true},        {R, "distlabl.txt", true},
    {R, "tranlabl.txt", true},        {R, "tranload.txt", true},        {R, "tranvols.txt", true},
    {R, "Systemst.txt", true},        {R, "revenue.txt", true},         {R, "statload.txt", true},
    {R, "trantrip.txt", true},        {R, "disttran.txt", true},        {R, "lengthlu.txt", true},
    {R, "hresult.txt", true},         {R, "summary.txt", true},         {R, "outputq.txt", true},
    {R, "ThirdTrip.txt", true},       {R, "TrdMdTrp.bin", true},        {R, "Greedy.txt", true},
    {R, "MOE.txt", true},             {R, "TRatios.txt", true},         {R, "Distance.txt", true},
    {R, "attract.txt", true},         {R, "landuse.txt", true},         {R, "signal.txt", true},
    {R, "allway.txt", true},          {R, "movement.txt", true},        {R, "someway.txt", true},
    {R, "ODFactors.txt", true},       {R, "KFactors.bin", true},        {R, "LeftPenalty.txt", true},
    {R, "RightPenalty.txt", true},
    // The queue file holds the raw queues between passes and the labelled report
    // after the run: an earlier run's report must not be read as this run's queues.
    {R, "QueueLengths.txt", true},

    // The networks the passes write and move (loaded, perturbed, working,
    // select-link, zone and class volumes, their work copies, the trees and the
    // period merges).
    {R, "Output<i?>.dta"}, {R, "Output<n>Perturb<i?>.dta"}, {R, "OutputFreeFlow<i?>.dta"}, {R, "Working<i?>.dta"},
    {R, "Result<i?>.dta"}, {R, "TResult.dta"}, {R, "HResult.dta"}, {R, "Select<c?><i?>.dta"},
    {R, "SelZones<c?><i?>.dta"}, {R, "ClassVols<c?><i?>.dta"}, {R, "SelVols<c?><i?>.dta"},
    {R, "WorkSelect<c?><i?>.dta"}, {R, "WorkSelZones<c?><i?>.dta"}, {R, "WorkClass<c?><i?>.dta"},
    {R, "WorkFile<c?><i?>.dta"},
    // The pass files and their work names, the records of the loading, the log.
    {R, "TurnMove<c?><i?>.txt"}, {R, "WorkMove<c?><i?>.txt"}, {R, "SelZones<c?><i?>.txt"},
    {R, "WorkSelZones<c?><i?>.txt"}, {R, "WorkWorkSelZones.txt"}, {R, "SelVols<c?><i?>.txt"},
    {R, "WorkVols<c?><i?>.txt"}, {R, "ClassVols<c?><i?>.txt"}, {R, "WorkClass<c?><i?>.txt"},
    {R, "LinkVols<i?>.txt"}, {R, "Select<i?>.txt"}, {R, "WorkSelect<c?><i?>.txt"}, {R, "WorkFile<c?>.txt"},
    {R, "WorkRecords.tmp"}, {R, "SprdVols<i?>.txt"}, {R, "WorkSprd<i?>.txt"}, {R, "WorkSprdx<i?>.txt"}, {R, "History.txt"},
    // Reports.
    {R, "MOE<i?>.txt"}, {R, "TRatios<i?>.txt"}, {R, "Movement<i?>.txt"}, {R, "District<i?>.txt"},
    {R, "LengthDs<i?>.txt"}, {R, "VehTrips<i?>.txt"}, {R, "<m><i?>.txt"}, {R, "TranTrip.txt"},
    {R, "LeftPenalty<i?>.txt"}, {R, "RightPenalty<i?>.txt"}, {R, "AllWay<i?>.txt"}, {R, "SomeWay<i?>.txt"},
    {R, "Signal<i?>.txt"}, {R, "WorkAllWay.txt"}, {R, "WorkSomeWay.txt"}, {R, "WorkSignal.txt"},
    {R, "CycleLn<i?>.txt"}, {R, "QueueLengths.txt"}, {R, "QueueWork.txt"}, {R, "LinkRMSE<i?>.txt"}, {R, "AddSplits.txt"},
    {R, "OutputQ.txt"}, {R, "LandUse.txt"}, {R, "Attract.txt"}, {R, "LengthLU.txt"}, {R, "Summary.txt"},
    {R, "PsAndAs.txt"}, {R, "Productions<i?>.txt"}, {R, "Attractions<i?>.txt"}, {R, "DistTran.txt"},
    {R, "TranLoad.txt"}, {R, "TranVols.txt"}, {R, "StatLoad.txt"}, {R, "Revenue.txt"}, {R, "SystemSt.txt"},
    {R, "NodeLabl.txt"}, {R, "LinkLabl.txt"}, {R, "IntLabl.txt"}, {R, "DistLabl.txt"}, {R, "RoutLabl.txt"},
    {R, "TranLabl.txt"},
    // Tables: trips, modes, skims, distances, the refinement's.
    {R, "Table<i?>.bin"}, {R, "WorkTable.bin"}, {R, "TrdMdTrp<i?>.bin"}, {R, "FourthMdTrp<i?>.bin"},
    {R, "FifthMdTrp<i?>.bin"}, {R, "SixthMdTrp<i?>.bin"}, {R, "SeventhMdTrp<i?>.bin"}, {R, "EighthMdTrp<i?>.bin"},
    {R, "ThirdTrip<i?>.bin"}, {R, "ThirdTrip.txt"}, {R, "TranDis.bin"}, {R, "HighDis<w><c-><i?>.bin"},
    {R, "Distance<w><c?><i?>.txt"}, {R, "Distance<c?>.txt"}, {R, "SelMatrix<i?>.txt"},
    {R, "KFactors<i?>.bin"}, {R, "KFactors<i?>.txt"}, {R, "ODFactors<i?>.txt"}, {R, "AddATrips<i?>.txt"},
    // The conversions of the automatic list.
    {R, "HighDis<c?><i?>.txt"}, {R, "TranDis.txt"}, {R, "AutoTrip<i?>.txt"}, {R, "Table<i?>.txt"},
    {R, "SelectL<i?>.txt"}, {R, "SelMatrixL<i?>.txt"}, {R, "AddSelMatrix<i?>.txt"}, {R, "AddTranTrip.txt"},
    {R, "TrdMdTrp<i?>.txt"}, {R, "FourthMdTrp<i?>.txt"}, {R, "FifthMdTrp<i?>.txt"}, {R, "SixthMdTrp<i?>.txt"},
    {R, "SeventhMdTrp<i?>.txt"}, {R, "EighthMdTrp<i?>.txt"}, {R, "AddDistance<c?>.txt"},

    // The work files of the temporary folder.
    {T, "<*>.tmp"}, {T, "BigMicroODTable.txt"}, {T, "GroundL<i?>.txt"},

    // The project folder: the parameters the run saves (through a work file), the
    // control file, the hour factors (which the run leaves as written where it
    // read them, and writes otherwise: only the pass knows which, so the name is
    // both the run's and an input, and the start holds it to both), the
    // refinement's and the class split's tables.
    {P, "Param.txt"}, {P, "KezContl.txt"}, {P, "VolHour.txt"}, {P, "AddRTrips<c?><i?>.txt"},
    {P, "AddSTrips<i?>.txt"}, {P, "AddATrips<i?>.txt"}, {P, "AddWTrips<i?>.txt"},

    // What the run hands to the next project of a cascade.
    {RunFolder::Cascade, "AddBase<i?>.txt"},
    {RunFolder::AddVTrips, "AddVTrips<l?><i?>.txt"},
    {RunFolder::AddXTimes, "Add3rdMd<i?>.txt"}, {RunFolder::AddXTimes, "Add4thMd<i?>.txt"},
    {RunFolder::AddXTimes, "Add5thMd<i?>.txt"}, {RunFolder::AddXTimes, "Add6thMd<i?>.txt"},
    {RunFolder::AddXTimes, "Add7thMd<i?>.txt"}, {RunFolder::AddXTimes, "Add8thMd<i?>.txt"},
};

// The names the run replaces whole through a work file beside them ("." + the
// name + ".part", FileReplacement): the tables of the automatic conversion list
// and of the cascade's hand-over, the labelled distances, the refinement's
// tables, the times of the classes that carry a mode for the mode split and the
// parameters the run saves (spelt as their writer writes them where no file
// stands). Only the work files of these names are the run's to clean up.
constexpr Entry kReplacedWhole[] = {
    {P, "Param.TXT"},
    {R, "HighDis<c?><i?>.txt"}, {R, "TranDis.txt"}, {R, "AutoTrip<i?>.txt"}, {R, "Table<i?>.txt"},
    {R, "SelectL<i?>.txt"}, {R, "SelMatrixL<i?>.txt"}, {R, "AddSelMatrix<i?>.txt"}, {R, "AddTranTrip.txt"},
    {R, "TrdMdTrp<i?>.txt"}, {R, "FourthMdTrp<i?>.txt"}, {R, "FifthMdTrp<i?>.txt"}, {R, "SixthMdTrp<i?>.txt"},
    {R, "SeventhMdTrp<i?>.txt"}, {R, "EighthMdTrp<i?>.txt"}, {R, "AddDistance<c?>.txt"}, {R, "GroundL<i?>.txt"},
    {T, "GroundL<i?>.txt"}, {R, "AddATrips<i?>.txt"}, {R, "KFactors<i?>.txt"}, {P, "AddRTrips<c?><i?>.txt"},
    {T, "Add3rdMd.tmp"}, {T, "Add4thMd.tmp"}, {T, "Add5thMd.tmp"}, {T, "Add6thMd.tmp"}, {T, "Add7thMd.tmp"},
    {T, "Add8thMd.tmp"},
    {RunFolder::AddVTrips, "AddVTrips<l?><i?>.txt"},
    {RunFolder::AddXTimes, "Add3rdMd<i?>.txt"}, {RunFolder::AddXTimes, "Add4thMd<i?>.txt"},
    {RunFolder::AddXTimes, "Add5thMd<i?>.txt"}, {RunFolder::AddXTimes, "Add6thMd<i?>.txt"},
    {RunFolder::AddXTimes, "Add7thMd<i?>.txt"}, {RunFolder::AddXTimes, "Add8thMd<i?>.txt"},
};


// The names whose file the run moves to another name (a pass's outputs to their
// work names at the next pass's start, a work file to its target's name once
// whole, a single interval's network or turning movements to the period's
// name), deletes before it writes or adds to the name again where a
// deletion that fails stops the run (the period's networks of an interval run,
// the interval work files a run refills), or deletes once read, leaving
// nothing there (the reports and the control file a later step still read,
// under the switches that keep no copy). A name that stays where it is,
// written from its start or replaced by a file moved to it, is not among them.
// A pass's outputs carry an interval's number in a time-interval run and none
// in a single-period run. Beside these, every work file of the temporary
// folder and every work name of the reports folder ("Work..."), whatever its
// name, a name added later included (IsMovedOrDeleted).
enum class Runs { Any, SinglePeriod, Intervals };
struct MovedName {
    RunFolder folder;
    std::string_view pattern;
    Runs runs = Runs::Any;
    // The switches under which the run deletes the file (none: always).
    bool (*when)(const ParameterStore& p) = nullptr;
};
#define KEZ_WHEN(test) [](const ParameterStore& p) { return test; }
constexpr MovedName kMovedOrDeleted[] = {
    {R, "Output.dta"}, {R, "Select.dta"}, {R, "SelZones.dta"}, {R, "ClassVols<c>.dta"},
    // An interval run deletes the period's turning movements before it sums them.
    {R, "TurnMove<c?>.txt"}, {R, "SelZones<c?>.txt", Runs::SinglePeriod},
    {R, "SelZones<c?>.dta", Runs::SinglePeriod}, {R, "ClassVols<c>.txt", Runs::SinglePeriod},
    {R, "SelVols<c?>.txt", Runs::SinglePeriod}, {R, "Select<c?>.dta", Runs::SinglePeriod},
    {R, "SprdVols.txt", Runs::SinglePeriod},
    // Deleted at every pass's start of a single-period run, and written again
    // only by a pass that loads the network.
    {R, "LinkVols.txt", Runs::SinglePeriod},
    {R, "Output<i>.dta", Runs::Intervals}, {R, "TurnMove<c?><i>.txt", Runs::Intervals},
    {R, "SelZones<c?><i>.txt", Runs::Intervals}, {R, "SelZones<c?><i>.dta", Runs::Intervals},
    {R, "ClassVols<c><i>.txt", Runs::Intervals}, {R, "ClassVols<c><i>.dta", Runs::Intervals},
    {R, "SelVols<c?><i>.txt", Runs::Intervals}, {R, "Select<c?><i>.dta", Runs::Intervals},
    {R, "SprdVols<i>.txt", Runs::Intervals},
    {R, "QueueWork.txt"},
    {P, "AddATrips<i>.txt"}, {P, "AddWTrips<i>.txt"},
    // Read by later steps of the run, then deleted at its end.
    {R, "NodeLabl.txt", Runs::Any, KEZ_WHEN(p.NodeLabl == 'N')},
    {R, "DistLabl.txt", Runs::Any, KEZ_WHEN(p.DistLabl == 'N')},
    {R, "LinkLabl.txt", Runs::Any, KEZ_WHEN(p.LinkLabl == 'N' && p.LabelFiles == 'N')},
    // Split into the productions and attractions by zone, then deleted.
    {R, "PsAndAs.txt", Runs::Any, KEZ_WHEN(p.ProdAttr == 'Y' && p.LabelFiles == 'Y')},
    {P, "KezContl.txt", Runs::Any, KEZ_WHEN(p.Intermediate == 'N')},
};
#undef KEZ_WHEN

// The reports the run writes and never reads back: the only names at which a
// link to a character device (a report thrown away) is written through. At every
// other name the run reads what it wrote, and a device there would give it
// nothing back, so such a link is refused at the run's start.
constexpr std::string_view kWrittenOnly[] = {
    "MOE.txt", "Summary.txt", "SystemSt.txt", "TRatios.txt", "Revenue.txt", "LandUse.txt", "Attract.txt",
    "Attractions<i?>.txt", "Productions<i?>.txt", "CycleLn<i?>.txt", "LengthDs<i?>.txt", "LinkRMSE<i?>.txt",
    "AddSplits.txt",
    // The conversions of the automatic list, made at the run's end.
    "HighDis<c?><i?>.txt", "TranDis.txt", "AutoTrip<i?>.txt", "Table<i?>.txt", "SelectL<i?>.txt",
    "SelMatrixL<i?>.txt", "AddSelMatrix<i?>.txt", "AddTranTrip.txt", "TrdMdTrp<i?>.txt", "FourthMdTrp<i?>.txt",
    "FifthMdTrp<i?>.txt", "SixthMdTrp<i?>.txt", "SeventhMdTrp<i?>.txt", "EighthMdTrp<i?>.txt", "AddDistance<c?>.txt",
};

// The files of the project folder the run reads, each with the switch that has
// the run read it (none: read whatever the switches say) and whether the
// switches in force have the run read it.
struct Input {
    std::string_view pattern;
    std::string_view key;
    bool (*read)(const ParameterStore& p);
    // The very names read, where the switches decide them (the pattern then
    // only names the family).
    std::vector<std::string> (*names)(const ParameterStore& p) = nullptr;
};
constexpr bool Always(const ParameterStore&) { return true; }
#define KEZ_ALWAYS "", Always
#define KEZ_SWITCH(key) #key, [](const ParameterStore& p) { return p.key == 'Y'; }
const Input kInputs[] = {
    {"Param.txt", KEZ_ALWAYS},
    // Rates, adjustments, deterrence and friction: read by the steps that use them.
    {"PRates<*>.txt", KEZ_ALWAYS}, {"HRates<*>.txt", KEZ_ALWAYS}, {"HAdjust<*>.txt", KEZ_ALWAYS},
    {"CRates<*>.txt", KEZ_ALWAYS}, {"Deterr.txt", KEZ_ALWAYS}, {"Friction.txt", KEZ_ALWAYS},
    {"Frictn<*>.txt", KEZ_ALWAYS}, {"VolHour.txt", KEZ_ALWAYS}, {"VolHourU.txt", KEZ_ALWAYS},
    // The intersection tables and the emission factors.
    {"HCM<*>.txt", KEZ_ALWAYS}, {"emfac<*>.txt", KEZ_ALWAYS},
    // The "Add" files and tables, each read when its switch is on.
    {"AddVTrips<l?><i?>.txt", KEZ_SWITCH(GetVehicleTrips), VehicleTripFilesRead}, {"AddSTrips<*>.txt", KEZ_SWITCH(GetVehicleTrips)},
    {"AddPTrips.txt", KEZ_SWITCH(GetPersonTrips)}, {"AddRTrips<*>.txt", KEZ_SWITCH(AddRTrips)},
    {"AddDTrips.txt", KEZ_SWITCH(AddDTrips)}, {"AddFTrips<*>.txt", KEZ_SWITCH(AddFTrips)},
    {"AddPsAs.txt", KEZ_SWITCH(AddPsAndAs)}, {"AddCount.txt", KEZ_SWITCH(AddCounts)},
    {"AddCapacity.txt", KEZ_SWITCH(AddCapacity)}, {"AddTiming.txt", KEZ_SWITCH(AddTiming)},
    {"AddETime<*>.txt", KEZ_SWITCH(AddETimes)}, {"AddCTime<*>.txt", KEZ_SWITCH(AddCTimes)},
    {"AddSplits.txt", KEZ_SWITCH(AddSplits)}, {"AddMTrips.txt", KEZ_SWITCH(AddMTrips)},
    {"AddBase<*>.txt", KEZ_SWITCH(AddBase)}, {"AddPenalty.txt", KEZ_SWITCH(AddPenalty)},
    {"AddRoute.txt", KEZ_SWITCH(AddTransitRoutes)}, {"AddHTime.txt", KEZ_SWITCH(AddHTimes)},
    {"AddTTime.txt", KEZ_SWITCH(AddTTimes)}, {"Add3rdMd<*>.txt", KEZ_SWITCH(AddThirdMode)},
    {"Add4thMd<*>.txt", KEZ_SWITCH(AddFourthMode)}, {"Add5thMd<*>.txt", KEZ_SWITCH(AddFifthMode)},
    {"Add6thMd<*>.txt", KEZ_SWITCH(AddSixthMode)}, {"Add7thMd<*>.txt", KEZ_SWITCH(AddSeventhMode)},
    {"Add8thMd<*>.txt", KEZ_SWITCH(AddEighthMode)}, {"AddParam.txt", KEZ_SWITCH(AddParams)},
    {"AddODMask.txt", KEZ_SWITCH(AddODMask)},
};
#undef KEZ_SWITCH
#undef KEZ_ALWAYS

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// What the parts of the patterns stand for in this run.
struct NameParts {
    std::string letters;             // the class letters in use, lower case
    std::vector<std::string> modes;  // the modes' trip-file stems, lower case
    int workers = 0;
    int intervals = 0;
    // The pattern's own characters match only as the pattern spells them (the
    // spelling its writer gives the name); the parts stand for any case still.
    bool exact = false;
};

NameParts PartsOf(const Context& ctx) {
    NameParts parts;
    for (std::size_t c = 1; c <= 10; ++c) {
        const char entry = ctx.params.ClassList[c];
        if (entry != '-') parts.letters.push_back(Lower(entry));
    }
    for (int m = 3; m <= 8; ++m) {
        parts.modes.push_back(LowerAscii(ModeTripLabel(ctx.params.ModeNames[static_cast<std::size_t>(m)], m)));
    }
    parts.workers = ctx.run.ProcessorCount;
    parts.intervals = ctx.run.IntervalCount;
    return parts;
}

bool Match(const NameParts& parts, std::string_view pattern, std::string_view name);

// A number at the start of `name` for the part `kind`, then the rest of the pattern.
bool MatchNumber(const NameParts& parts, char kind, std::string_view rest, std::string_view name) {
    std::size_t digits = 0;
    while (digits < name.size() && IsDigit(name[digits])) ++digits;
    for (std::size_t n = 1; n <= digits && n <= 9; ++n) {
        const std::string_view number = name.substr(0, n);
        if (number.size() > 1 && number.front() == '0') break;  // no leading zeros
        int value = 0;
        for (const char c : number) value = value * 10 + (c - '0');
        bool fits = false;
        switch (kind) {
            case 'i': fits = value >= 1 && value <= kMostIntervals; break;
            case 'j': fits = value >= 1 && value < parts.intervals; break;
            case 'w': fits = n <= 3; break;
            case 'k': fits = value >= 1 && value <= parts.workers; break;
            case 'n': fits = true; break;
            default: break;
        }
        if (fits && Match(parts, rest, name.substr(n))) return true;
    }
    return false;
}

// One part `token` at the start of `name`, then the rest of the pattern.
bool MatchPart(const NameParts& parts, std::string_view token, std::string_view rest, std::string_view name) {
    if (token == "c" || token == "c-") {
        if (name.empty()) return false;
        const char c = Lower(name.front());
        const bool fits = parts.letters.find(c) != std::string::npos || (token == "c-" && c == '-');
        return fits && Match(parts, rest, name.substr(1));
    }
    if (token == "l") return !name.empty() && Lower(name.front()) >= 'a' && Lower(name.front()) <= 'z' &&
                             Match(parts, rest, name.substr(1));
    if (token == "m") {
        for (const std::string& mode : parts.modes) {
            if (name.size() < mode.size()) continue;
            bool same = true;
            for (std::size_t k = 0; k < mode.size() && same; ++k) same = Lower(name[k]) == mode[k];
            if (same && Match(parts, rest, name.substr(mode.size()))) return true;
        }
        return false;
    }
    if (token == "*") {
        for (std::size_t n = 0; n <= name.size(); ++n) {
            if (Match(parts, rest, name.substr(n))) return true;
        }
        return false;
    }
    return token.size() == 1 && MatchNumber(parts, token.front(), rest, name);
}

bool Match(const NameParts& parts, std::string_view pattern, std::string_view name) {
    while (!pattern.empty() && pattern.front() != '<') {
        if (name.empty()) return false;
        if (parts.exact ? pattern.front() != name.front() : Lower(pattern.front()) != Lower(name.front())) return false;
        pattern.remove_prefix(1);
        name.remove_prefix(1);
    }
    if (pattern.empty()) return name.empty();
    const std::size_t close = pattern.find('>');
    std::string_view token = pattern.substr(1, close - 1);
    const std::string_view rest = pattern.substr(close + 1);
    if (token.ends_with('?')) {
        token.remove_suffix(1);
        if (Match(parts, rest, name)) return true;
    }
    return MatchPart(parts, token, rest, name);
}

bool InCatalogue(const NameParts& parts, RunFolder folder, std::string_view name, bool staleOnly,
                 bool writtenOnly = false) {
    for (const Entry& entry : kCatalogue) {
        if (entry.folder != folder || (staleOnly && !entry.stale)) continue;
        if (writtenOnly && entry.stale) continue;
        if (Match(parts, entry.pattern, name)) return true;
    }
    return false;
}

// Whether `target` (spelled as a work name spells it) is the name a writer of
// `entries` gives a file of `folder` now: a writer replaces the file of that
// name (any case) that stands in the folder, as a read finds it, so its work
// name carries that file's spelling; where none stands, the spelling the writer
// writes. A name of another spelling is the planner's.
template <std::size_t N>
bool WriterSpelling(Context& ctx, RunFolder folder, const NameParts& parts, const Entry (&entries)[N],
                    std::string_view target) {
    NameParts exact = parts;
    exact.exact = true;
    bool named = false, written = false;
    for (const Entry& entry : entries) {
        if (entry.folder != folder || !Match(parts, entry.pattern, target)) continue;
        named = true;
        written = written || Match(exact, entry.pattern, target);
    }
    if (!named) return false;
    const std::string path = NormalisePath(NormaliseFolder(RunFolderPath(ctx, folder)) + std::string(target));
    const OutputName look = ctx.outputs.Look(path);
    if (look.link || look.at != Standing::Nothing) return look.path == path;
    return written;
}

// The same folder: written alike, or one on disk (a folder that is not there, or
// a file where the folder should be, is compared as written).
bool SameFolder(const std::string& a, const std::string& b) {
    if (NormaliseFolder(a) == NormaliseFolder(b)) return true;
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a.empty() ? "." : a, b.empty() ? "." : b, ec);
    return !ec && same;
}

}  // namespace

std::string Numbered(std::string_view stem, const std::string& letter, int number, std::string_view ext) {
    std::string name(stem);
    name += letter;
    if (number > 0) name += std::to_string(number);
    name += ext;
    return name;
}

std::string RunFolderPath(const Context& ctx, RunFolder folder) {
    const ParameterStore& p = ctx.params;
    switch (folder) {
        case RunFolder::Reports: return ReportsFolder(ctx);
        case RunFolder::Temporary: return TempFolder(ctx);
        case RunFolder::Project: return ProjectFolderPath(ctx, "");
        case RunFolder::Cascade: return ProjectFolderPath(ctx, p.CascadeDirectory);
        case RunFolder::AddVTrips:
            return ProjectFolderPath(ctx, p.AddVTripsPlace == 'A' ? p.AddVTripsDirectory : p.CascadeDirectory);
        case RunFolder::AddXTimes:
            return ProjectFolderPath(ctx, p.AddXTimesDirectory.empty() ? p.CascadeDirectory : p.AddXTimesDirectory);
    }
    return {};
}

const char* RunFolderWord(RunFolder folder) {
    switch (folder) {
        case RunFolder::Reports: return "reports";
        case RunFolder::Temporary: return "temporary";
        case RunFolder::Project: return "project";
        case RunFolder::Cascade: return "cascade";
        case RunFolder::AddVTrips: return "AddVTrips";
        case RunFolder::AddXTimes: return "AddXTimes";
    }
    return "";
}

std::vector<RunFolder> RunFoldersAt(const Context& ctx, const std::string& folder) {
    std::vector<RunFolder> at;
    for (const RunFolder f : kRunFolders) {
        if (SameFolder(folder, RunFolderPath(ctx, f))) at.push_back(f);
    }
    return at;
}

RunFolderKey RunFolderKeyOf(const Context& ctx, RunFolder folder) {
    const ParameterStore& p = ctx.params;
    switch (folder) {
        case RunFolder::Cascade: return {"CascadeDirectory", p.CascadeDirectory};
        case RunFolder::AddVTrips:
            if (p.AddVTripsPlace == 'A') return {"AddVTripsDirectory", p.AddVTripsDirectory};
            return {"CascadeDirectory", p.CascadeDirectory};
        case RunFolder::AddXTimes:
            if (!p.AddXTimesDirectory.empty()) return {"AddXTimesDirectory", p.AddXTimesDirectory};
            return {"CascadeDirectory", p.CascadeDirectory};
        default: return {};
    }
}

std::vector<RunExport> RunExports(const Context& ctx) {
    const ParameterStore& p = ctx.params;
    // Asked before a run sets its own counts (the folders it holds): the switches decide.
    const bool passes = p.EquilibriumIter > 0;
    const bool intervals = p.DoDynamics == 'Y';
    std::vector<RunExport> exports;

    // The trip table: after passes the averaged one only where the run averages it.
    const char table = p.CascadeTable;
    const bool modeTable = table == 'T' || (table >= '4' && table <= '8');
    if (modeTable || (table == 'A' && (!passes || p.AverageTable == 'Y'))) {
        exports.push_back({"CascadeTable", table, RunFolder::AddVTrips, CascadeTripTableName(p)});
    }

    // The mode times of class 1, or of the class ThirdModeTimesClass names.
    const CascadeModeTimes times = CascadeModeTimesOf(p, passes, intervals);
    if (!times.name.empty()) exports.push_back({"CascadeTimes", p.CascadeTimes, RunFolder::AddXTimes, times.name});

    // The base volumes, of every interval, only into a cascade folder named.
    const char base = p.CascadeAddBase;
    if (!p.CascadeDirectory.empty() && ((base == 'T' && p.TurnMove == 'Y' && p.LabelFiles == 'Y') || base == 'M')) {
        const int count = intervals ? std::clamp(p.NumberOfIntervals, 1, kMostIntervals) : 1;
        for (int i = 1; i <= count; ++i) {
            exports.push_back(
                {"CascadeAddBase", base, RunFolder::Cascade, Numbered("AddBase", "", intervals ? i : 0, ".txt")});
        }
    }
    return exports;
}

bool RunWritesIn(const Context& ctx, RunFolder folder) {
    const ParameterStore& p = ctx.params;
    switch (folder) {
        case RunFolder::Reports:
        case RunFolder::Temporary:
        case RunFolder::Project: return true;
        // The next project's base volumes go only to a cascade folder.
        case RunFolder::Cascade: return !p.CascadeDirectory.empty();
        // The trip table and the mode times go where the run hands one over.
        case RunFolder::AddVTrips:
        case RunFolder::AddXTimes: {
            const std::vector<RunExport> exports = RunExports(ctx);
            return std::any_of(exports.begin(), exports.end(), [&](const RunExport& e) { return e.folder == folder; });
        }
    }
    return false;
}

bool IsRunWorkFile(Context& ctx, RunFolder folder, std::string_view name) {
    if (!RunWritesIn(ctx, folder) || !IsReplacementWorkName(name)) return false;
    return WriterSpelling(ctx, folder, PartsOf(ctx), kReplacedWhole, ReplacedByWorkName(name));
}

bool IsRunOutput(Context& ctx, RunFolder folder, std::string_view name) {
    if (!RunWritesIn(ctx, folder)) return false;
    return InCatalogue(PartsOf(ctx), folder, name, false) || IsRunWorkFile(ctx, folder, name);
}

bool IsMovedOrDeleted(Context& ctx, RunFolder folder, std::string_view name) {
    if (!RunWritesIn(ctx, folder)) return false;
    // The work files: each takes its target's name, or a left one is removed.
    if (IsRunWorkFile(ctx, folder, name)) return true;
    // The stale results the run deletes and does not write again.
    if (folder == RunFolder::Reports && IsStaleReport(ctx, name) && !IsWrittenAgain(ctx, name)) return true;
    // In a time-interval run, a period of a single report interval takes that
    // interval's movement report by a move.
    const ParameterStore& p = ctx.params;
    if (folder == RunFolder::Reports && ctx.run.DynamicRun && p.ReportIntervalEnd <= p.ReportIntervalBegin &&
        EqualsNoCase(name, Numbered("Movement", "", p.ReportIntervalBegin, ".txt"))) {
        return true;
    }
    const NameParts parts = PartsOf(ctx);
    // Every work file of the temporary folder goes once read, or takes another
    // name ("AutoTrip.tmp" becomes "WorkTrip.tmp"); so does every work name of
    // the reports folder.
    if (folder == RunFolder::Temporary && InCatalogue(parts, folder, name, false)) return true;
    if (folder == RunFolder::Reports && name.size() >= 4 && EqualsNoCase(name.substr(0, 4), "Work") &&
        InCatalogue(parts, folder, name, false)) {
        return true;
    }
    const Runs runs = ctx.run.DynamicRun ? Runs::Intervals : Runs::SinglePeriod;
    for (const MovedName& moved : kMovedOrDeleted) {
        if (moved.folder != folder || (moved.runs != Runs::Any && moved.runs != runs)) continue;
        if (moved.when != nullptr && !moved.when(ctx.params)) continue;
        if (Match(parts, moved.pattern, name)) return true;
    }
    return false;
}

bool IsStaleReport(const Context& ctx, std::string_view name) {
    return InCatalogue(PartsOf(ctx), RunFolder::Reports, name, true);
}

bool IsWrittenAgain(const Context& ctx, std::string_view name) {
    return InCatalogue(PartsOf(ctx), RunFolder::Reports, name, false, true);
}

bool IsReadBack(Context& ctx, RunFolder folder, std::string_view name) {
    if (!IsRunOutput(ctx, folder, name)) return false;
    if (folder != RunFolder::Reports) return true;
    const NameParts parts = PartsOf(ctx);
    for (const std::string_view pattern : kWrittenOnly) {
        if (Match(parts, pattern, name)) return false;
    }
    return true;
}

std::vector<std::string> VehicleTripFilesRead(const ParameterStore& p) {
    // Asked before a run sets its own counts: the switches decide.
    const int intervals =
        p.DoDynamics == 'Y' && p.IntervalAddVTrips == 'M' ? std::clamp(p.NumberOfIntervals, 1, kMostIntervals) : 0;
    std::vector<std::string> names;
    for (int c = 1; c <= 10; ++c) {
        if (!ClassInUse(p, c)) continue;
        if (intervals == 0) names.push_back(UserTripFileName(p, "AddVTrips", c, 0));
        for (int i = 1; i <= intervals; ++i) names.push_back(UserTripFileName(p, "AddVTrips", c, i));
    }
    return names;
}

namespace {

// Whether `input` is a file of this name (any case), whatever its switch says.
bool IsInputNamed(const NameParts& parts, const ParameterStore& p, const Input& input, std::string_view name) {
    if (input.names == nullptr) return Match(parts, input.pattern, name);
    const std::vector<std::string> names = input.names(p);
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return EqualsNoCase(n, name); });
}

}  // namespace

bool IsRunInput(const Context& ctx, std::string_view name) {
    const NameParts parts = PartsOf(ctx);
    for (const Input& input : kInputs) {
        if (input.read(ctx.params) && IsInputNamed(parts, ctx.params, input, name)) return true;
    }
    return false;
}

std::string_view InputSwitchOf(const Context& ctx, std::string_view name) {
    const NameParts parts = PartsOf(ctx);
    for (const Input& input : kInputs) {
        if (!input.key.empty() && IsInputNamed(parts, ctx.params, input, name)) return input.key;
    }
    return {};
}

std::vector<std::string_view> CataloguePatterns(RunFolder folder) {
    std::vector<std::string_view> patterns;
    for (const Entry& entry : kCatalogue) {
        if (entry.folder == folder) patterns.push_back(entry.pattern);
    }
    return patterns;
}

std::string_view CataloguePatternOf(const Context& ctx, RunFolder folder, std::string_view name) {
    const NameParts parts = PartsOf(ctx);
    for (const Entry& entry : kCatalogue) {
        if (entry.folder == folder && Match(parts, entry.pattern, name)) return entry.pattern;
    }
    return {};
}

}  // namespace kez
