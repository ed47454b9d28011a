// The run-start test of the parameters a run cannot survive: values that would
// size, index or divide by nothing. The loader stores whatever the file holds;
// this test refuses the run instead.
#pragma once

#include "model/context.h"

namespace kez {

// False after the fatal error "Illegal values." naming the first key that a run
// cannot use (RunStopped raised): MaxThreads below 1, NumberOfIntervals outside
// 1..255, IntervalMinutes below 1, ActualSpeedMultiplier not above 0 (also when
// "Param.txt" does not give it). The store is not changed.
bool CheckRunParameters(Context& ctx);

// The fatal error "Illegal values." with the detail "key = value" (the value in its
// shortest form); always false, for the caller to return.
bool RefuseParameter(Context& ctx, const char* key, double value);
bool RefuseParameter(Context& ctx, const char* key, int value);

}  // namespace kez
