// The program's own intersection methods by the letters that select them.
#include "intersections/delay_methods.h"

#include "intersections/all_way_stop.h"
#include "intersections/signals/signal_2000.h"
#include "intersections/someway_methods.h"

namespace kez {

// The 1985 and 1994 some-way methods ignore the free-flow flag; '7' and '0' both call the 2000
// method and differ only in its last argument.
IntersectionMethods::IntersectionMethods()
    : Signalized{{'N', AnalyseSignalized1985}, {'Y', AnalyseSignalized1994}, {kNetworkPassSignalMethod, AnalyseSignalized2000}},
      SomeWay{{'N', [](DelayCall& call, int hour, bool) { AnalyseSomeWay1985(call, hour); }},
              {'Y', [](DelayCall& call, int hour, bool) { AnalyseSomeWay1994(call, hour); }},
              {'7', [](DelayCall& call, int hour, bool freeFlow) { AnalyseSomeWay2000(call, hour, freeFlow, false); }},
              {'0', [](DelayCall& call, int hour, bool freeFlow) { AnalyseSomeWay2000(call, hour, freeFlow, true); }}},
      AllWay(AnalyseAllWayStop),
      SignalNetworkPass(SignalNetworkPass2000) {}

}  // namespace kez
