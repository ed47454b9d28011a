// Platoons from upstream signals at a some-way intersection: the share of the
// upstream cycle during which the platoons on a major approach block the minor
// movements, and the unblocked share px with the conflicting flow vc' that the
// gaps of the unblocked time carry.
#pragma once

#include <array>

namespace kez {

struct DelayCall;

// The share (0..1) of its upstream signal's cycle during which approach a of the
// scratch record is blocked, against the conflicting flow x. 0 without a
// signalized upstream node. Stops the run when BaseSaturation is not above 0.
double UpstreamSignalBlocking(DelayCall& call, int a, double x, int hour);

struct BlockedFlow {
    double px;  // the unblocked share
    double vc;  // the conflicting flow during the unblocked time
};
// One blocking stream, approach j (0: none); px is kept when vc fits in the blocked time.
BlockedFlow OneStreamBlocking(DelayCall& call, int j, double vc, int hour);

struct BlockingStream {
    int approach = 0;  // 0: none
    double flow = 0;
};
// Up to three streams: the stronger of the second and third counts with the first;
// px is 1 when vc fits in the blocked time.
BlockedFlow TwoStreamBlocking(DelayCall& call, const std::array<BlockingStream, 3>& streams, double vc, int hour);

}  // namespace kez
