// The signalized methods. The 2000-10 one: lane groups, signal timing (given greens, splits
// or actuated), permitted-left saturation and the uniform delay of one node and
// hour; and the network pass that adds the incremental delay once every signal of
// the hour has been analysed.
#pragma once

#include <vector>

namespace kez {

struct DelayCall;

void AnalyseSignalized2000(DelayCall& call, int hour, bool freeFlow);
// The 1985 method (freeFlow changes nothing in it).
void AnalyseSignalized1985(DelayCall& call, int hour, bool freeFlow);
// The 1994 method (freeFlow changes nothing in it either).
void AnalyseSignalized1994(DelayCall& call, int hour, bool freeFlow);
void SignalNetworkPass2000(DelayCall& call, int hour, bool freeFlow);

// The keys the signal methods divide by or loop over; false after the stop that
// names the first unusable one.
bool CheckSignalKeys(DelayCall& call);

// Given-greens cycle of approaches with through greens, protected-left greens and
// their first opposing approach (0-based, -1 for none): pairs of opposing
// protected lefts count once. Returns 0 when no green is given.
double GivenGreensCycle(const std::vector<double>& greenTR, const std::vector<double>& greenL,
                        const std::vector<int>& opposing, double lostThrough, double lostLeft);

}  // namespace kez
