// Metered-ramp delay.
#include "intersections/ramp_delay.h"

#include <algorithm>
#include <string>

#include "intersections/delay_keys.h"
#include "intersections/intersections_services.h"
#include "model/context.h"
#include "model/parameter_checks.h"

namespace kez {

// The checks run in order, and the first failure returns false. The speed-change keys come first.
bool CheckRampKeys(Context& ctx, const RampMeter& meter) {
    using Id = ParameterKeyId;
    const ParameterStore& p = ctx.params;
    if (!CheckSpeedChangeKeys(ctx)) return false;
    constexpr const char* kDelay = "the ramp meter's delay";
    // The meter's capacity is its key's (RampOneLaneCapacity or RampTwoLaneCapacity).
    if (!(meter.capacity > 0)) {
        return RefuseParameter(ctx, meter.oneLane ? Id::RampOneLaneCapacity : Id::RampTwoLaneCapacity,
                               std::string(kDelay) + " divides by it; it must be above 0");
    }
    if (!RequirePositive(ctx, Id::TotalRampPeriod, kDelay) || !RequirePositive(ctx, Id::JamDensity, kDelay)) return false;
    if (!(p.MeteredPeriodFraction > 0 && p.MeteredPeriodFraction <= 1)) {
        return RefuseParameter(ctx, Id::MeteredPeriodFraction,
                               "the metered share of the ramp period is above 0 and at most 1");
    }
    // QueueVCLimit must stay below 1, because the stochastic delay divides by 1 - r with r capped
    // at it.
    if (!(p.QueueVCLimit > 0 && p.QueueVCLimit < 1)) {
        return RefuseParameter(ctx, Id::QueueVCLimit, "the ramp queue's limit lies between 0 and 1");
    }
    // A storage limit above the queue's keeps SL - QL, the divisor of the blend, positive.
    if (!(p.StorageVCLimit > p.QueueVCLimit)) {
        return RefuseParameter(ctx, Id::StorageVCLimit,
                               "the ramp storage's limit lies above the queue's (" + ElementValue(ctx, Id::QueueVCLimit) + ")");
    }
    return true;
}

double RampDelayForHour(const Context& ctx, const RampMeter& meter, double x) {
    const ParameterStore& p = ctx.params;
    const double c = meter.capacity;
    const double P = p.TotalRampPeriod;
    const double fp = p.MeteredPeriodFraction;
    const double fv = p.MeteredVolumeFraction;
    const double QL = p.QueueVCLimit;
    const double SL = p.StorageVCLimit;
    const double n = meter.oneLane ? 1 : 2;  // vehicles per green

    // 1, 2. Metered demand, meter throughput, degree of saturation.
    double Vm = x * fv;
    const double Cm = fp * c * P;
    // rho is the metered demand rate over capacity: x*fv spread over the metered time fp*P, then
    // divided by c.
    const double rho = x * fv / (fp * P) / c;
    if (rho < SL) Vm = SL * Cm;
    const double s = meter.speed != 0 ? meter.speed : ctx.model.network.SystemSpeed;
    // 4, 5. Stochastic and deterministic queues (minutes, vehicles).
    double ds = 0;
    double qs = 0;
    if (rho < SL) {
        const double r = std::min(rho, QL);
        // Example: r=0.5 and c=600 give ds=30/600=0.05 minutes and qs=0.75/1=0.75 vehicles.
        ds = r * 60 / (2 * c * (1 - r));
        qs = (2 * r - r * r) / (2 * (1 - r));
    }
    double dd = 0;
    double qd = 0;
    // The deterministic queue applies only above QueueVCLimit; at or below it, dd and qd stay 0.
    if (rho > QL) {
        dd = P * 30 * (Vm - Cm) / (Vm / fv);
        qd = (Vm - Cm) / 2;
    }
    // 6. Low demand, high demand, or a straight-line mix between the limits.
    double delay = dd;
    double queue = qd;
    if (rho <= QL) {
        delay = ds;
        queue = qs;
    } else if (rho < SL) {
        // With QL 0.8 and SL 1.2, rho 1.0 gives w=0.5, an even mix.
        const double w = (rho - QL) / (SL - QL);
        delay = (1 - w) * ds + w * dd;
        queue = (1 - w) * qs + w * qd;
    }
    // 7. Driving the length of the queue is not delay.
    const double miles = queue / p.JamDensity / n;
    delay = std::max(0.0, delay - miles * 60 / s);
    // 8. Speed change at the stop line.
    const double hv = meter.speedChangeHVShare;
    const double dsc = (1 - hv) * s * (1 / p.AccelRate + 1 / p.DecelRate) / 120 +
                       hv * s * (1 / p.HVAccelRate + 1 / p.HVDecelRate) / 120;
    // 9. The meter's red wait; a meter that runs all period has no unmetered flow.
    const double cycle = n * 3600 / c;
    const double fullGreen = n * 3600 / p.MeterGreen;
    const double red1 = c < fullGreen ? cycle - p.MeterGreen : 0;
    double dm = 0;
    if (rho <= 1) {
        // Within capacity, a vehicle waits half the red on average, converted to minutes.
        dm = red1 * 0.5 / 60;
    } else {
        double red2 = 0;
        if (fp < 1) {
            // Above capacity, u is the rate left for the unmetered share of the period, and its
            // red is weighted by 1 - fv. With fp=1 there is no such share.
            const double u = (x - fp * c * P) / ((1 - fp) * P);
            red2 = u < fullGreen ? n * 3600 / u - p.MeterGreen : 0;
        }
        dm = (fv * red1 + (1 - fv) * red2) * 0.5 / 60;
    }
    return delay + dm + dsc;
}

double AverageRampDelay(Context& ctx, double volume, double capacity, double speed, double baseVolume, double hvShare,
                        double hvPce, bool oneLane, double intervalFactor, double speedChangeHVShare) {
    const RampMeter meter{capacity, speed, oneLane, speedChangeHVShare};
    const auto& fractions = ctx.model.HourFractions;
    // With no positive hour fraction there is no delay, and the keys are not checked.
    if (std::none_of(fractions.begin(), fractions.end(), [](double f) { return f > 0; })) return 0;
    if (!CheckRampKeys(ctx, meter)) return 0;
    const ParameterStore& p = ctx.params;
    // The equivalent volume: with hvShare 0.1 and pce 2, the interval volume grows by 10%. The
    // base volume is added using the network's base heavy-vehicle proportion.
    const double V = intervalFactor * volume * (1 + hvShare * (hvPce - 1)) +
                     baseVolume * p.BaseMultiplier * (1 + ctx.model.network.BaseHVProportion * (hvPce - 1));
    double result = 0;
    for (const double f : fractions) {
        // Each hour's volume is V*f, and its delay counts with weight f. The weights are not
        // normalized.
        if (f > 0) result += f * RampDelayForHour(ctx, meter, V * f);
    }
    return result;
}

}  // namespace kez
