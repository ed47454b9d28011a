// The run-start test of the parameters a run cannot survive: values that would
// size, index or divide by nothing. The loader stores whatever the file holds;
// this test refuses the run instead. Every refusal of a value of "Param.txt",
// here or in the step that first needs the key, words it one way (RefuseParameter):
// the element, its value, its line and why.
#pragma once

#include <string>
#include <string_view>

#include "model/context.h"
#include "params/parameter_key_ids.h"
#include "params/parameter_keys.h"

namespace kez {

// False after the fatal error "Illegal values." naming the first key that a run
// cannot use (RunStopped raised), each as RefuseParameter words it: MaxThreads
// outside 1..64, NumberOfIntervals outside 1..255, EquilibriumIter below 0,
// IntervalMinutes below 1, ActualSpeedMultiplier and FreeSpeedMultiplier not
// above 0 (also when "Param.txt" does not give them), a letter outside its set of a key whose letters
// the steps read differently (params/parameter_letters.h, LetterReading::BothWays:
// the Model letter, the class letters of ClassList, ...), a letter of ClassList
// that an earlier class has as well, and Iterations outside 1..100 when a
// distributed purpose is balanced. In a time-interval run also IntervalMinutes
// above 60, ReportIntervalBegin, ReportIntervalEnd or TransitInterval outside
// 1..NumberOfIntervals, and Full24 'Y'. The store is not changed.
// Then the switches a run cannot carry out: a switch that some steps ask for 'Y'
// and others for 'N' holding anything but Y, N or nothing, Output other than Y
// (N, blank or missing) while EquilibriumIter is above 0 or while
// LeftTurnPenalties, TurnPenalty and LabelFiles are 'Y' (no loaded network, so
// no left-turn penalties for their report), and together:
// ClassDynamicPaths[1] 'F' (class 1 has no free-flow paths) and a refinement whose
// trip table the run does not keep (TableRefine with AverageTable other than 'Y').
// Last the divisors no run can use, in a run that goes beyond its path building:
// Seats not above 0 where the transit network is read, and the Occupancy of a
// purpose the run models whose auto trips are divided by it (TripType other
// than V; in a period run, without hour adjustments or occupancy expressions)
// where no set's is above 0.
// (The run's "AddSplits.txt" over the input it reads is CheckExportClashes's.)
bool CheckRunParameters(Context& ctx);

// How a refusal names an element of "Param.txt": the element (the key alone
// for a key of no index, "MaxThreads"; else as a line writes its index,
// "CompositeCoeff[3,2]"), the value the store holds ("blank" for a letter that
// holds none; `shown`, when given, in its place) and where it came from, as
// RunState::GivenElements says: " on Param.txt line 35" while the store holds
// what that line gave; ", the built-in value (no line of Param.txt gives it)"
// for a value a load kept for want of a line (" on Param.txt line 683, the
// built-in value that a save added" once a save wrote it); ", set after
// Param.txt was read (line 35 gives 8)" for another value; nothing when no
// "Param.txt" was read.
std::string ElementWords(const Context& ctx, ParameterKeyId key, const ParameterIndex& index = {},
                         std::string_view shown = {});
// "<element> = <value>" alone, as a refusal names another key its reason
// turns on ("NumberOfIntervals = 4"): a box of the window holds 150 characters.
std::string ElementValue(const Context& ctx, ParameterKeyId key, const ParameterIndex& index = {});
// The fatal error "Illegal values." with the detail ElementWords + ": " + `why`,
// why the value cannot be used; always false, for the caller to return. Every
// refusal of a value of "Param.txt" goes through it.
bool RefuseParameter(Context& ctx, ParameterKeyId key, const ParameterIndex& index, std::string_view why,
                     std::string_view shown = {});
bool RefuseParameter(Context& ctx, ParameterKeyId key, std::string_view why);
// A key of a real number that must be above 0: false after the refusal "<what> divides by it; it
// must be above 0" otherwise.
bool RequirePositive(Context& ctx, ParameterKeyId key, std::string_view what);

// The detail of a stop for the loaded network that Output 'N' leaves unwritten
// while passes follow the first: "Output = N, EquilibriumIter = 10: ...".
std::string LoadedNetworkNotWritten(const ParameterStore& p);

// " on Param.txt line N" for the line of "Param.txt" that gives the letter
// `element` ("ClassList[3]", or a key of one element by its name, RunState::
// GivenElements) while the store still holds `letter`, the letter that line gave;
// empty otherwise.
std::string GivenLetterLine(const Context& ctx, std::string_view element, char letter);
// The start of a finding on a key that names a class by its letter when no class
// in use has it: "ThirdModeTimesClass = X on Param.txt line 1416 names no class
// in use (letters in use: T)".
std::string LetterOfNoClassWords(const Context& ctx, std::string_view element, char letter);

// The shortest text that reads back as `value` ("0.5", "1e+30").
std::string ShortestText(double value);
// "key = value", the value in its shortest form ("MaxPCE = 0.5"): how a stop names
// the key of "Param.txt" that the planner changes.
std::string KeyValueText(std::string_view key, double value);

}  // namespace kez
