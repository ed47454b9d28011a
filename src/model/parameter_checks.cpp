// Run-start refusal of run-critical parameter values, and the words of every refusal of a value.
#include "model/parameter_checks.h"

#include <charconv>
#include <map>
#include <string>
#include <type_traits>
#include <variant>

#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "model/text/text_format.h"
#include "params/parameter_keys.h"
#include "params/parameter_letters.h"
#include "params/parameter_questions.h"
#include "params/parameter_switches.h"
#include "platform/files.h"

namespace kez {
namespace {

constexpr std::uint16_t kIllegalValues = 355;  // "Illegal values."

using Id = ParameterKeyId;

// A flag as the detail shows it: the character, nothing for a blank or none.
std::string FlagText(char flag) { return static_cast<unsigned char>(flag) > ' ' ? std::string(1, flag) : std::string(); }

// A value as a refusal shows it: a letter ("blank" for none), a number in its
// shortest form, a text with each control character shown as '?' (and in
// quotes where a blank at its end would not show, ShownName).
std::string ValueText(const ParameterValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, char>) {
                return FlagText(v).empty() ? std::string("blank") : v == '\x7f' ? std::string("?") : FlagText(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return ShortestText(v);
            } else if constexpr (std::is_same_v<T, std::string>) {
                std::string text = v;
                for (char& c : text) {
                    if (static_cast<unsigned char>(c) < ' ' || c == '\x7f') c = '?';
                }
                return ShownName(text);
            } else {
                return std::to_string(static_cast<int>(v));
            }
        },
        value);
}

ParameterSlot SlotOf(const Context& ctx, const ParameterKey& key, const ParameterIndex& index) {
    // The slots give mutable access; a refusal only reads through them.
    return key.slot(const_cast<ParameterStore&>(ctx.params), index);
}

// Where the store's value of the element came from (ElementWords).
std::string WhereGiven(const Context& ctx, const ParameterKey& key, const ParameterIndex& index,
                       const ParameterValue& now) {
    const std::optional<GivenElement> at = ctx.run.GivenElements.Find(key, index);
    if (!at) return {};
    const GivenElement& given = *at;
    const std::string line = std::to_string(given.Line);
    if (given.Value != now) {
        return ", set after Param.txt was read (" +
               (given.Line > 0 ? "line " + line + " gives " + ValueText(given.Value) : std::string("no line gives it")) +
               ")";
    }
    if (!given.BuiltIn) return " on Param.txt line " + line;
    if (given.Line > 0) return " on Param.txt line " + line + ", the built-in value that a save added";
    return ", the built-in value (no line of Param.txt gives it)";
}

bool Refuse(Context& ctx, const std::string& detail) {
    ShowFatalError(ctx, LoadMessage(ctx, kIllegalValues), detail, 0);
    return false;
}

// The refinement seeds from class 1's vehicle trip table: the pass's "AutoTrip.tmp"
// at the first pass and the averaged "Table.bin" at later ones. Without AverageTable
// 'Y' no "Table.bin" is written and "AutoTrip.tmp" is deleted after the loading
// unless Intermediate is 'Y' (or a run without passes exports it, CascadeTable 'A').
// Method B of a single-period run, another refined class and, in a time-interval
// run, the methods other than L, S and W do not read the table.
bool RefinementLacksItsTable(const ParameterStore& p) {
    if (p.TableRefine == 'N' || p.AverageTable == 'Y' || p.RefineClass != 1) return false;
    const char m = p.TableRefine;
    if (p.DoDynamics == 'Y' ? (m != 'L' && m != 'S' && m != 'W') : m == 'B') return false;
    // The passes that refine: the only pass of a run without passes, every pass but
    // the last of the others (none when EquilibriumIter is negative).
    const int n = p.EquilibriumIter;
    if (n < 0) return false;
    const bool laterPassRefines = n >= 2;
    const bool firstPassKeepsTable = p.Intermediate == 'Y' || (n == 0 && p.CascadeTable == 'A');
    return laterPassRefines || !firstPassKeepsTable;
}

constexpr int kMostIntervalMinutes = 60;
constexpr int kMostIterations = 100;

// Whether a distributed purpose is balanced (BalanceCode other than 'N'), so that
// the distribution reads Iterations.
bool BalancesAPurpose(const ParameterStore& p) {
    for (std::size_t purpose = 1; purpose <= 8; ++purpose) {
        if (p.DoPurpose[purpose] == 'Y' && p.BalanceCode[purpose] != 'N') return true;
    }
    return false;
}

// The keys of a time-interval run: the interval length within an hour, the
// reported intervals among the run's (Begin above End is an empty range, which
// is legal), and the 24-hour factors, which are defined for a period run only.
bool CheckIntervalKeys(Context& ctx) {
    const ParameterStore& p = ctx.params;
    if (p.IntervalMinutes > kMostIntervalMinutes) {
        return RefuseParameter(ctx, Id::IntervalMinutes, "an interval lies within an hour: 60 minutes at most");
    }
    const int n = p.NumberOfIntervals;
    const std::string outside = "not one of the run's intervals (" + ElementValue(ctx, Id::NumberOfIntervals) + ")";
    if (p.ReportIntervalBegin < 1 || p.ReportIntervalBegin > n) return RefuseParameter(ctx, Id::ReportIntervalBegin, outside);
    if (p.ReportIntervalEnd < 1 || p.ReportIntervalEnd > n) return RefuseParameter(ctx, Id::ReportIntervalEnd, outside);
    // The typical interval carries the period's transit trips and distances: one
    // outside the run's intervals would let every interval run and then find none.
    if (p.TransitInterval < 1 || p.TransitInterval > n) {
        return RefuseParameter(ctx, Id::TransitInterval, outside);
    }
    if (p.Full24 == 'Y') {
        return RefuseParameter(ctx, Id::Full24,
                               "the 24-hour factors are for a single-period run (" + ElementValue(ctx, Id::DoDynamics) + ")");
    }
    return true;
}

// A switch that some steps ask for 'Y' and others for 'N' holds Y, N or nothing:
// any other value would be no to the ones and yes to the others in one run.
bool CheckSwitchesAskedBothWays(Context& ctx) {
    for (const ParameterKeyId id : SwitchesAskedBothWays()) {
        const char value = *std::get<char*>(KeyOf(id).slot(ctx.params, ParameterIndex{}));
        if (value == 'Y' || value == 'N' || static_cast<unsigned char>(value) <= ' ') continue;
        return RefuseParameter(ctx, id, "neither Y nor N, which some steps would read as Y and others as N");
    }
    return true;
}

// A key whose letters the steps read differently outside its set (the model,
// the class letters, ...) holds a letter of the set: any other would be read one
// way by some steps and another by others, or by none.
bool CheckLetterKeys(Context& ctx) {
    for (const RefusedLetterElement& e : RefusedLetterElements()) {
        const char value = *std::get<char*>(e.key->slot(ctx.params, e.index));
        if (LetterKnown(*e.entry, value)) continue;
        return RefuseParameter(ctx, e.entry->key, e.index,
                               "not one of " + LetterList(*e.entry) + "; " + std::string(e.entry->otherwise));
    }
    return true;
}

// Each class in use has a letter of its own: the files of a class are named by
// its letter, so two classes of one letter would write, move and look for the
// same files, and the second pass would not find what the first left.
bool CheckClassLettersApart(Context& ctx) {
    const ParameterStore& p = ctx.params;
    for (std::size_t c = 3; c <= 10; ++c) {
        const char letter = p.ClassList[c];
        if (letter < 'A' || letter > 'Z') continue;
        for (std::size_t k = 2; k < c; ++k) {
            if (p.ClassList[k] != letter) continue;
            return RefuseParameter(ctx, Id::ClassList, {static_cast<int>(c), 0, 0, 0},
                                   "ClassList[" + std::to_string(k) + "] is " + letter +
                                       " as well; the files of a class are named by its letter");
        }
    }
    return true;
}

// Switches that a run cannot carry out together, or that give a class nothing.
bool CheckRunSwitches(Context& ctx) {
    const ParameterStore& p = ctx.params;
    if (!CheckSwitchesAskedBothWays(ctx)) return false;
    // A pass writes its loaded network "Output.dta" only for Y, and the passes
    // after the first average it: with N, a blank or no line the second pass
    // would stop for want of it.
    if (p.EquilibriumIter > 0 && p.Output != 'Y') {
        return RefuseParameter(ctx, Id::Output,
                               "only Y writes \"Output.dta\", which the passes after the first read (" +
                                   ElementValue(ctx, Id::EquilibriumIter) + ")");
    }
    // The left-turn penalties come from the intersection delays of the loaded
    // network's step, which only Output Y makes: their report would find none.
    if (p.LeftTurnPenalties == 'Y' && p.TurnPenalty == 'Y' && p.LabelFiles == 'Y' && p.Output != 'Y') {
        return RefuseParameter(ctx, Id::LeftTurnPenalties,
                               "no loaded network to report from (TurnPenalty = Y, LabelFiles = Y, " +
                                   ElementValue(ctx, Id::Output) + ")");
    }
    // Class 1 has no free-flow paths of its own: its times would be zero on every pass.
    if (p.ClassDynamicPaths[1] == 'F') {
        return RefuseParameter(ctx, Id::ClassDynamicPaths, {1, 0, 0, 0},
                               "class 1 has no free-flow paths of its own: its times would be 0 on every pass");
    }
    if (RefinementLacksItsTable(p)) {
        return RefuseParameter(ctx, Id::TableRefine,
                               "the refinement reads class 1's trip table, which the run does not keep (" +
                                   ElementValue(ctx, Id::AverageTable) + ")");
    }
    return true;
}

// The divisors of the trips that no run can use, each where the run divides by
// it. Neither is read by a run that ends after its path building (HaltAtTimes
// Y).
bool CheckDivisors(Context& ctx) {
    const ParameterStore& p = ctx.params;
    if (p.HaltAtTimes == 'Y') return true;
    // The transit network is read at the first pass wherever a mode nest holds
    // transit; its read refuses seats not above 0.
    if (ctx.run.TransitRequired &&
        !RequirePositive(ctx, Id::Seats, "the load factor of a transit link without seats of its own")) {
        return false;
    }
    // A mode that a vehicle class carries (ClassModes) divides its trips by the
    // occupancy of the set ModeOccupancy names, 1 to 10 (below 1 the purpose's
    // own): a higher number names no set, in every purpose whose nests hold it.
    for (std::size_t c = 2; c <= 10 && p.LoadTraffic != 'N'; ++c) {
        const int carried = p.ClassModes[c];
        if (p.ClassList[c] == '-' || carried < 2 || carried > 7) continue;
        const auto m = static_cast<std::size_t>(carried + 1);
        if (p.ModeOccupancy[m] <= 10) continue;
        for (int purpose = 1; purpose <= 8; ++purpose) {
            if (p.DoPurpose[static_cast<std::size_t>(purpose)] != 'Y' || !IsModeInNest(p, carried, purpose - 1)) continue;
            return RefuseParameter(ctx, Id::ModeOccupancy, {static_cast<int>(m), 0, 0, 0},
                                   "names no occupancy set (1 to 10, or below 1 for the purpose's own); class " +
                                       std::string(1, p.ClassList[c]) + " carries mode " + std::to_string(m) + " (" +
                                       ElementValue(ctx, Id::ClassModes, {static_cast<int>(c), 0, 0, 0}) +
                                       "), whose trips of purpose " + std::to_string(purpose) +
                                       " are divided by that set's occupancy");
        }
    }
    // A purpose the run models divides its auto trips by the occupancy of each
    // zone's occupancy set (set 1 where the zone is given none), unless the trips
    // are vehicles (TripType V), or in a period an hour adjustment is added to it
    // (TripType P, DoHourAdjust Y) or an expression takes its place (UserOccups
    // Y); a 24-hour run divides by the occupancy alone. Where no set's occupancy
    // of such a purpose is above 0, the first zone would stop the run, whatever
    // sets its zones have. A land-use-only run (LoadTraffic N) splits no trips.
    if (p.TripType == 'V' || p.LoadTraffic == 'N') return true;
    const bool adjusted = p.TripType == 'P' && p.DoHourAdjust == 'Y' && p.Full24 == 'N';
    if (p.Full24 != 'Y' && (adjusted || p.UserOccups == 'Y')) return true;
    for (int purpose = 1; purpose <= 8; ++purpose) {
        const auto u = static_cast<std::size_t>(purpose);
        if (p.DoPurpose[u] != 'Y') continue;
        bool above = false;
        for (std::size_t set = 1; set <= 10 && !above; ++set) above = p.Occupancy[set][u] > 0;
        if (above) continue;
        const std::string n = std::to_string(purpose);
        const std::string& name = p.PurpName[u];
        const std::size_t end = name.find_last_not_of(' ');
        const std::string named = end == std::string::npos ? std::string() : ", " + ShownName(name.substr(0, end + 1));
        return RefuseParameter(ctx, Id::Occupancy, {1, purpose, 0, 0},
                               "the auto trips of purpose " + n + named + " (" +
                                   ElementValue(ctx, Id::DoPurpose, {purpose, 0, 0, 0}) +
                                   ") are divided by the occupancy of their zone's set, and no set's (Occupancy[1-10," +
                                   n + "]) is above 0");
    }
    return true;
}

}  // namespace

std::string ElementWords(const Context& ctx, ParameterKeyId id, const ParameterIndex& index, std::string_view shown) {
    const ParameterKey& key = KeyOf(id);
    const ParameterValue now = ValueAt(SlotOf(ctx, key, index));
    const std::string name = key.rank == 0 ? std::string(key.name) : WrittenElementName(key, index);
    return name + " = " + (shown.empty() ? ValueText(now) : std::string(shown)) + WhereGiven(ctx, key, index, now);
}

std::string ElementValue(const Context& ctx, ParameterKeyId id, const ParameterIndex& index) {
    const ParameterKey& key = KeyOf(id);
    const std::string name = key.rank == 0 ? std::string(key.name) : WrittenElementName(key, index);
    return name + " = " + ValueText(ValueAt(SlotOf(ctx, key, index)));
}

bool RefuseParameter(Context& ctx, ParameterKeyId key, const ParameterIndex& index, std::string_view why,
                     std::string_view shown) {
    return Refuse(ctx, ElementWords(ctx, key, index, shown) + ": " + std::string(why));
}

bool RefuseParameter(Context& ctx, ParameterKeyId key, std::string_view why) {
    return RefuseParameter(ctx, key, ParameterIndex{}, why);
}

bool RequirePositive(Context& ctx, ParameterKeyId key, std::string_view what) {
    const double value = *std::get<double*>(KeyOf(key).slot(ctx.params, ParameterIndex{}));
    return value > 0 || RefuseParameter(ctx, key, std::string(what) + " divides by it; it must be above 0");
}

std::string GivenLetterLine(const Context& ctx, std::string_view element, char letter) {
    // A key of one element is kept as its element 1.
    const std::string name = element.find('[') == std::string_view::npos ? std::string(element) + "[1]" : std::string(element);
    const std::optional<GivenElement> at = ctx.run.GivenElements.Find(name);
    if (!at || at->Line == 0 || at->Value != ParameterValue(letter)) return {};
    return " on Param.txt line " + std::to_string(at->Line);
}

std::string LetterOfNoClassWords(const Context& ctx, std::string_view element, char letter) {
    return std::string(element) + " = " + std::string(1, letter) + GivenLetterLine(ctx, element, letter) +
           " names no class in use (" + ClassLettersInUse(ctx.params.ClassList) + ")";
}

std::string ShortestText(double value) {
    char text[32];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("?");
}

std::string LoadedNetworkNotWritten(const ParameterStore& p) {
    return "Output = N, EquilibriumIter = " + std::to_string(p.EquilibriumIter) +
           ": the passes after the first average the loaded network \"Output.dta\"";
}

std::string KeyValueText(std::string_view key, double value) { return std::string(key) + " = " + ShortestText(value); }

bool CheckRunParameters(Context& ctx) {
    const ParameterStore& p = ctx.params;
    // An empty "Param.txt" gives no run: say so rather than the first key it lacks.
    if (!ctx.run.EmptyParameterFile.empty()) {
        ShowFatalError(ctx, LoadMessage(ctx, kIllegalValues),
                       FileDetail(ctx.run.EmptyParameterFile, 0,
                                  "the file is empty: no key was read (ActualSpeedMultiplier = 0, it has no built-in value)"),
                       0);
        return false;
    }
    // The workers are sized from MaxThreads - 1 (at least the calling thread).
    if (p.MaxThreads < 1 || p.MaxThreads > 64) return RefuseParameter(ctx, Id::MaxThreads, "a run has 1 to 64 threads");
    // The per-interval tables hold 255 intervals.
    if (p.NumberOfIntervals < 1 || p.NumberOfIntervals > 255) {
        return RefuseParameter(ctx, Id::NumberOfIntervals, "a run has 1 to 255 intervals");
    }
    // The pass count: -1 is the run's own mark of a fresh start, so a negative
    // count would start afresh at every pass and look for files no pass wrote.
    if (p.EquilibriumIter < 0) {
        return RefuseParameter(ctx, Id::EquilibriumIter,
                               "a negative count of passes would start the run afresh at every pass");
    }
    // Interval times divide by the interval length.
    if (p.IntervalMinutes < 1) {
        return RefuseParameter(ctx, Id::IntervalMinutes, "the interval times divide by it; an interval is 1 minute at least");
    }
    if (p.DoDynamics == 'Y' && !CheckIntervalKeys(ctx)) return false;
    // Every computed link time divides by the link's speed times this multiplier;
    // the key has no default, so a "Param.txt" without it holds 0.
    if (!(p.ActualSpeedMultiplier > 0)) {
        return RefuseParameter(ctx, Id::ActualSpeedMultiplier,
                               "the link times divide by it; it must be above 0");
    }
    // The loading starts each link's time from its free-flow time times this
    // multiplier, and the free-flow networks divide by it; the key has no default
    // either, and 0 would start every loaded time from nothing.
    if (!(p.FreeSpeedMultiplier > 0)) {
        return RefuseParameter(ctx, Id::FreeSpeedMultiplier,
                               "not above 0; each link's loading starts from its free-flow time times it");
    }
    // The distribution's model letter (any other would distribute with no model),
    // the class letters and the other letters the steps read differently.
    if (!CheckLetterKeys(ctx) || !CheckClassLettersApart(ctx)) return false;
    // A balanced purpose is distributed in Iterations passes: none would distribute nothing.
    if (BalancesAPurpose(p) && (p.Iterations < 1 || p.Iterations > kMostIterations)) {
        return RefuseParameter(ctx, Id::Iterations, "a balanced purpose is distributed in 1 to 100 passes");
    }
    return CheckRunSwitches(ctx) && CheckDivisors(ctx);
}

}  // namespace kez
