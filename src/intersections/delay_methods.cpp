// The program's own intersection methods, and a stand-in for the 1994 signalized one.
#include "intersections/delay_methods.h"

#include "intersections/all_way_stop.h"
#include "intersections/signals/signal_2000.h"
#include "intersections/someway_methods.h"

namespace kez {

namespace {

// Stand-in until the 1994 signalized method is built: computes no delay, and leaves
// the lane groups as they came.
void SignalizedStandIn(DelayCall&, int, bool) {}

}  // namespace

IntersectionMethods::IntersectionMethods()
    : Signalized{{'N', AnalyseSignalized1985}, {'Y', SignalizedStandIn}, {kNetworkPassSignalMethod, AnalyseSignalized2000}},
      SomeWay{{'N', [](DelayCall& call, int hour, bool) { AnalyseSomeWay1985(call, hour); }},
              {'Y', [](DelayCall& call, int hour, bool) { AnalyseSomeWay1994(call, hour); }},
              {'7', [](DelayCall& call, int hour, bool freeFlow) { AnalyseSomeWay2000(call, hour, freeFlow, false); }},
              {'0', [](DelayCall& call, int hour, bool freeFlow) { AnalyseSomeWay2000(call, hour, freeFlow, true); }}},
      AllWay(AnalyseAllWayStop),
      SignalNetworkPass(SignalNetworkPass2000) {}

}  // namespace kez
