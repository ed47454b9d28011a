// Run-start refusal of run-critical parameter values.
#include "model/parameter_checks.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "model/tables/labelled_table.h"
#include "params/parameter_keys.h"
#include "params/parameter_letters.h"
#include "params/parameter_switches.h"
#include "platform/files.h"

namespace kez {
namespace {

constexpr std::uint16_t kIllegalValues = 355;  // "Illegal values."

bool Refuse(Context& ctx, const char* key, const std::string& value) {
    ShowFatalError(ctx, LoadMessage(ctx, kIllegalValues), std::string(key) + " = " + value, 0);
    return false;
}

// A flag as the detail shows it: the character, nothing for a blank or none.
std::string FlagText(char flag) { return static_cast<unsigned char>(flag) > ' ' ? std::string(1, flag) : std::string(); }
std::string FlagOrBlank(char flag) { return FlagText(flag).empty() ? std::string("blank") : FlagText(flag); }

// " on Param.txt line N" for the line that gave `element` ("ClassList[3]") while
// the store still holds what that line gave; empty otherwise (a key the file
// lacks, a value a hook set).
template <class Given, class Value>
std::string GivenOnLine(const std::map<std::string, Given, std::less<>>& given, std::string_view element, Value value) {
    const auto at = given.find(element);
    if (at == given.end() || at->second.Value != value) return {};
    return " on Param.txt line " + std::to_string(at->second.Line);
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
    if (p.IntervalMinutes > kMostIntervalMinutes) return RefuseParameter(ctx, "IntervalMinutes", p.IntervalMinutes);
    const int n = p.NumberOfIntervals;
    if (p.ReportIntervalBegin < 1 || p.ReportIntervalBegin > n)
        return Refuse(ctx, "ReportIntervalBegin", std::to_string(p.ReportIntervalBegin) + ", NumberOfIntervals = " + std::to_string(n));
    if (p.ReportIntervalEnd < 1 || p.ReportIntervalEnd > n)
        return Refuse(ctx, "ReportIntervalEnd", std::to_string(p.ReportIntervalEnd) + ", NumberOfIntervals = " + std::to_string(n));
    // The typical interval carries the period's transit trips and distances: one
    // outside the run's intervals would let every interval run and then find none.
    if (p.TransitInterval < 1 || p.TransitInterval > n) {
        return Refuse(ctx, "TransitInterval",
                      std::to_string(p.TransitInterval) +
                          GivenOnLine(ctx.run.GivenNumbers, "TransitInterval[1]", p.TransitInterval) +
                          ", NumberOfIntervals = " + std::to_string(n));
    }
    if (p.Full24 == 'Y') return Refuse(ctx, "Full24", "Y, DoDynamics = Y");
    return true;
}

bool SameFolder(const std::string& a, const std::string& b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return ec ? NormaliseFolder(a) == NormaliseFolder(b) : same;
}

// A switch that some steps ask for 'Y' and others for 'N' holds Y, N or nothing:
// any other value would be no to the ones and yes to the others in one run.
bool CheckSwitchesAskedBothWays(Context& ctx) {
    for (const ParameterKeyId id : SwitchesAskedBothWays()) {
        const ParameterKey& key = KeyOf(id);
        const char value = *std::get<char*>(key.slot(ctx.params, ParameterIndex{}));
        if (value == 'Y' || value == 'N' || static_cast<unsigned char>(value) <= ' ') continue;
        const std::string detail = FlagText(value) + GivenOnLine(ctx.run.BothWaysSwitches, key.name, value);
        return Refuse(ctx, std::string(key.name).c_str(),
                      detail + ": neither Y nor N, which some steps would read as Y and others as N");
    }
    return true;
}

// A key whose letters the steps read differently outside its set (the model,
// the class letters, ...) holds a letter of the set: any other would be read one
// way by some steps and another by others, or by none. The detail names the
// element, the value, the line of "Param.txt" that gave it while the store still
// holds that value, the set and how the steps would read it.
bool CheckLetterKeys(Context& ctx) {
    for (const RefusedLetterElement& e : RefusedLetterElements()) {
        const ParameterKey& key = *e.key;
        const ParameterIndex& index = e.index;
        const char value = *std::get<char*>(key.slot(ctx.params, index));
        if (LetterKnown(*e.entry, value)) continue;
        const std::string element =
            key.rank == 0 ? std::string(key.name) : std::string(key.name) + "[" + std::to_string(index[0]) + "]";
        const std::string written = std::string(key.name) + "[" + std::to_string(key.rank == 0 ? 1 : index[0]) + "]";
        const std::string detail =
            (FlagText(value).empty() ? "blank" : FlagText(value)) + GivenOnLine(ctx.run.GivenLetters, written, value);
        return Refuse(ctx, element.c_str(),
                      detail + ": not one of " + LetterList(*e.entry) + "; " + std::string(e.entry->otherwise));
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
            const std::string element = "ClassList[" + std::to_string(c) + "]";
            return Refuse(ctx, element.c_str(),
                          std::string(1, letter) + GivenOnLine(ctx.run.GivenLetters, element, letter) +
                              ": ClassList[" + std::to_string(k) + "] is " + letter +
                              " as well; the files of a class are named by its letter");
        }
    }
    return true;
}

// Switches that a run cannot carry out together, or that give a class nothing.
bool CheckRunSwitches(Context& ctx) {
    const ParameterStore& p = ctx.params;
    if (!CheckSwitchesAskedBothWays(ctx)) return false;
    // A pass writes its loaded network "Output.dta" only for Y, and every pass
    // after the first looks for it unless Output is N: a blank (or a file without
    // the key) is neither, and the second pass would stop for want of it.
    if (p.EquilibriumIter > 0 && p.Output != 'Y') {
        return Refuse(ctx, "Output",
                      FlagOrBlank(p.Output) + GivenOnLine(ctx.run.BothWaysSwitches, "Output", p.Output) +
                          ", EquilibriumIter = " + std::to_string(p.EquilibriumIter) +
                          ": only Y writes \"Output.dta\", which the later passes read");
    }
    // The left-turn penalties come from the intersection delays of the loaded
    // network's step, which only Output Y makes: their report would find none.
    if (p.LeftTurnPenalties == 'Y' && p.TurnPenalty == 'Y' && p.LabelFiles == 'Y' && p.Output != 'Y') {
        return Refuse(ctx, "LeftTurnPenalties",
                      "Y" + GivenLetterLine(ctx, "LeftTurnPenalties", 'Y') + ", TurnPenalty = Y, LabelFiles = Y, Output = " +
                          FlagOrBlank(p.Output) + ": no loaded network to report from");
    }
    // Class 1 has no free-flow paths of its own: its times would be zero on every pass.
    if (p.ClassDynamicPaths[1] == 'F') return Refuse(ctx, "ClassDynamicPaths[1]", "F");
    if (RefinementLacksItsTable(p)) {
        return Refuse(ctx, "TableRefine", FlagText(p.TableRefine) + ", AverageTable = " + FlagText(p.AverageTable));
    }
    // The run writes its direction splits "AddSplits.txt" into the reports folder;
    // with AddSplits 'Y' it reads the user's file of that name from the project folder.
    if (p.AddSplits == 'Y' && SameFolder(ReportsFolder(ctx), NormaliseFolder(ctx.run.ProjectFolder))) {
        // The folder last: a long one is cut at the end of the box.
        return Refuse(ctx, "AddSplits", "Y: the run's \"AddSplits.txt\" would replace the input; Mask = \"" + p.Mask + "\"");
    }
    return true;
}

}  // namespace

bool RefuseParameter(Context& ctx, const char* key, int value) { return Refuse(ctx, key, std::to_string(value)); }

std::string GivenLetterLine(const Context& ctx, std::string_view element, char letter) {
    // A key of one element is kept as its element 1.
    if (element.find('[') == std::string_view::npos) return GivenOnLine(ctx.run.GivenLetters, std::string(element) + "[1]", letter);
    return GivenOnLine(ctx.run.GivenLetters, element, letter);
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

bool RefuseParameter(Context& ctx, const char* key, double value) { return Refuse(ctx, key, ShortestText(value)); }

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
    if (p.MaxThreads < 1 || p.MaxThreads > 64) return RefuseParameter(ctx, "MaxThreads", p.MaxThreads);
    // The per-interval tables hold 255 intervals.
    if (p.NumberOfIntervals < 1 || p.NumberOfIntervals > 255)
        return RefuseParameter(ctx, "NumberOfIntervals", p.NumberOfIntervals);
    // The pass count: -1 is the run's own mark of a fresh start, so a negative
    // count would start afresh at every pass and look for files no pass wrote.
    if (p.EquilibriumIter < 0) return RefuseParameter(ctx, "EquilibriumIter", p.EquilibriumIter);
    // Interval times divide by the interval length.
    if (p.IntervalMinutes < 1) return RefuseParameter(ctx, "IntervalMinutes", p.IntervalMinutes);
    if (p.DoDynamics == 'Y' && !CheckIntervalKeys(ctx)) return false;
    // Every computed link time divides by the link's speed times this multiplier;
    // the key has no default, so a "Param.txt" without it holds 0.
    if (!(p.ActualSpeedMultiplier > 0)) return RefuseParameter(ctx, "ActualSpeedMultiplier", p.ActualSpeedMultiplier);
    // The loading starts each link's time from its free-flow time times this
    // multiplier, and the free-flow networks divide by it; the key has no default
    // either, and 0 would start every loaded time from nothing.
    if (!(p.FreeSpeedMultiplier > 0)) {
        const bool given = ctx.run.GivenNumbers.contains("FreeSpeedMultiplier[1]");
        return Refuse(ctx, "FreeSpeedMultiplier",
                      ShortestText(p.FreeSpeedMultiplier) +
                          (given ? GivenOnLine(ctx.run.GivenNumbers, "FreeSpeedMultiplier[1]", p.FreeSpeedMultiplier)
                                 : std::string(" (no line of Param.txt gives it)")) +
                          ": not above 0; each link's loading starts from its free-flow time times it");
    }
    // The distribution's model letter (any other would distribute with no model),
    // the class letters and the other letters the steps read differently.
    if (!CheckLetterKeys(ctx) || !CheckClassLettersApart(ctx)) return false;
    // A balanced purpose is distributed in Iterations passes: none would distribute nothing.
    if (BalancesAPurpose(p) && (p.Iterations < 1 || p.Iterations > kMostIterations))
        return RefuseParameter(ctx, "Iterations", p.Iterations);
    return CheckRunSwitches(ctx);
}

}  // namespace kez
