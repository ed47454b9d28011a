// The intersection delay driver (ComputeIntersectionDelays, declared with the
// other services in intersections_services.h). For every hour with traffic it
// walks the nodes with an intersection record in four passes: signalized and
// all-way stop nodes, some-way nodes, the network pass of the signal method that
// takes one, and the signal report lines. Each node is copied into the scratch
// record, handed to its method from the table in the context's delay methods and copied
// back; the methods add each hour's delay times its hour fraction into the lane
// groups.
#pragma once

namespace kez {

struct DelayCall;

// SpeedChangeDelay of the scratch record's lane groups 1..NumberApproaches: half the
// time lost accelerating and decelerating from the approach speed (SystemSpeed
// where the lane group has none, which it keeps), cars and heavy vehicles by the
// lane group's HVProportion. False after the stop when a rate is not above 0.
bool ComputeSpeedChangeDelays(DelayCall& call);

}  // namespace kez
