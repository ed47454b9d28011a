// Hand-built signalized intersections: usable values of the signal keys and the
// arrival-type and left-turn tables, and a four-approach cross.
#pragma once

#include "intersections/delay_fixture.h"

namespace kez::fixture {

// Keys of the signal methods: lost times 4 (through) and 3 (left), T 0.25 h, stopped
// factor 1, pretimed k 0.5, filtering (-0.91, 2.68), no binding flow-ratio limits.
inline void SetSignalKeys(ParameterStore& p) {
    p.BaseSaturation = 1800;
    p.BaseSaturation94 = 1800;
    p.MaxPCE = 4;
    p.MaxOppose = 1800;
    p.SignalHVPCE = 2;
    p.LostTimeThrough = 4;
    p.LostTimeLeft = 3;
    p.IntersectionIterations = 3;
    p.DefactoLaneCheck = 'N';
    p.IgnoreOneWayLanes = 'N';
    p.LeftSatAdjust = 0.95;
    p.LaneUtil2 = 0.952;
    p.LaneUtil3 = 0.908;
    p.LaneUtil2L = 0.971;
    p.RightDeduct = 0.15;
    p.FmLaneAdjust = 0.91;
    p.GreenExtra = 0;
    p.CriticalGap = 4.5;
    p.FollowUpS = 4.5;
    p.FollowUpE = 2.5;
    p.IdealSat97 = 1900;
    p.VolcPower = 0.762;
    p.QROPower = 1.061;
    p.GqMultiplier = 4.943;
    p.LTCMultiplierSingle = -0.860;
    p.LTCMultiplierMultiple = -0.882;
    p.LTCPowerSingle = 0.629;
    p.LTCPowerMultiple = 0.717;
    p.StoppedFactor = 1;
    p.MaxStopsX = 1;
    p.GreenYMin = 0;
    p.GreenYMinC = 0;
    p.GreenYMinL = 0;
    p.GreenYMinM = 0;
    p.GreenYMax = 1;
    p.GreenExtension = 2;
    p.OverFlowPeriod = 0.25;
    p.MoreXPower = 1;
    p.MoreXPower97 = 1;
    p.OverflowIMultiplier = -0.91;
    p.OverflowIPower = 2.68;
    p.KPretimed = 0.5;
    p.Signalized94 = '7';
    p.ActuateCycleIter = 6;
    p.Delta1 = 1.5, p.Delta2 = 0.5, p.Bunching1 = 0.6, p.Bunching2 = 0.5, p.Bunching3 = 0.8;
    p.JamSpacing = 33, p.DetectorLengthT = 6, p.DetectorLengthL = 10, p.MPHtoFPS = 1.47, p.LostTimeL1 = 2;
    // Type 3 arrivals: f_PA 1, R_p 1, m 16, u 1.
    p.ArrivalTypeRow1 = {0, 1.00, 0.93, 1.00, 1.15, 1.00, 1.00};
    p.ArrivalTypeRow2 = {0, 0.333, 0.667, 1.000, 1.333, 1.667, 2.000};
    p.ArrivalTypeRow3 = {0, 8, 12, 16, 12, 8, 4};
    p.ArrivalTypeRow4 = {0, 0.333, 0.667, 1, 1, 1, 1};
    p.KMinUnitExtensions = {0, 1.0, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0};
    p.KMinValues = {0, 0.04, 0.04, 0.08, 0.11, 0.13, 0.15, 0.19, 0.23};
    p.OpposingFlowPoints = {0, 200, 400, 600, 800, 1000, 1200};
    for (int b = 0; b < 2; ++b) {
        for (int a = 0; a < 2; ++a) {
            for (int n = 1; n <= 3; ++n) {
                p.LeftTurnEquivalents[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)]
                                     [static_cast<std::size_t>(n)] =
                    b == 0 ? std::array<double, 7>{1.4, 1.7, 2.1, 2.5, 3.1, 3.7, 4.5}
                           : std::array<double, 7>{1.3, 1.6, 1.9, 2.3, 2.8, 3.3, 4.0};
            }
        }
    }
}

// A signalized cross of four one-lane approaches: N (link 1) opposes S (2) in through
// code 1, E (3) opposes W (4) in through code 2; speeds 30 mph; volumes through only.
inline IntersectionRecord& SignalCross(DelayScene& scene, int node, std::array<LaneGroupRecord, 4> a, double cycle) {
    const int opposing[4] = {2, 1, 4, 3};
    for (int k = 0; k < 4; ++k) {
        a[static_cast<std::size_t>(k)].Opposing[0] = opposing[k];
        a[static_cast<std::size_t>(k)].ThroughCode = k < 2 ? 1 : 2;
    }
    return scene.Add(node, {a[0], a[1], a[2], a[3]}, cycle);
}

}  // namespace kez::fixture
