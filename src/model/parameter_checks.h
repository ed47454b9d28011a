// The run-start test of the parameters a run cannot survive: values that would
// size, index or divide by nothing. The loader stores whatever the file holds;
// this test refuses the run instead.
#pragma once

#include <string>
#include <string_view>

#include "model/context.h"

namespace kez {

// False after the fatal error "Illegal values." naming the first key that a run
// cannot use (RunStopped raised): MaxThreads outside 1..64, NumberOfIntervals outside
// 1..255, IntervalMinutes below 1, ActualSpeedMultiplier not above 0 (also when
// "Param.txt" does not give it), FreeSpeedMultiplier not above 0 (with its line,
// RunState::GivenNumbers, or that no line gives it), a letter outside its set of
// a key whose letters the steps read differently (params/parameter_letters.h,
// LetterReading::BothWays: the Model letter, the class letters of ClassList, ..., with the line of
// "Param.txt" that gave it, RunState::GivenLetters), a letter of ClassList that
// an earlier class has as well, and Iterations outside
// 1..100 when a distributed purpose is balanced. In a
// time-interval run also IntervalMinutes above 60, ReportIntervalBegin,
// ReportIntervalEnd or TransitInterval (with its line, RunState::GivenNumbers)
// outside 1..NumberOfIntervals, and Full24 'Y'. The store is not changed.
// Then the switches a run cannot carry out: a switch that some steps ask for 'Y'
// and others for 'N' holding anything but Y, N or nothing (with the line of
// "Param.txt" that gave it, RunState::BothWaysSwitches), Output other than Y
// (N, blank or missing) while EquilibriumIter is above 0 or while
// LeftTurnPenalties, TurnPenalty and LabelFiles are 'Y' (no loaded network, so
// no left-turn penalties for their report), and together:
// ClassDynamicPaths[1] 'F' (class 1 has no free-flow paths), a refinement whose
// trip table the run does not keep (TableRefine with AverageTable other than 'Y'),
// and AddSplits 'Y' with the project folder as reports folder (Mask), where the
// run's "AddSplits.txt" would replace the input it reads.
bool CheckRunParameters(Context& ctx);

// The fatal error "Illegal values." with the detail "key = value" (the value in its
// shortest form); always false, for the caller to return.
bool RefuseParameter(Context& ctx, const char* key, double value);
bool RefuseParameter(Context& ctx, const char* key, int value);

// The detail of a stop for the loaded network that Output 'N' leaves unwritten
// while passes follow the first: "Output = N, EquilibriumIter = 10: ...".
std::string LoadedNetworkNotWritten(const ParameterStore& p);

// " on Param.txt line N" for the line of "Param.txt" that gave the letter
// `element` ("ClassList[3]", or a key of one element by its name, RunState::
// GivenLetters) while the store still holds `letter`, the letter that line gave;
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
