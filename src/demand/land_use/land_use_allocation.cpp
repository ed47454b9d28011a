// The activity allocation: district parameters, the starting state, and per
// iteration the employment equations of the allocation model solved by
// Gauss-Jordan elimination, then the adjustments of the attractiveness values and
// the user's constraints.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "demand/distribution/work_file_reader.h"
#include "demand/land_use/land_use.h"
#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/network/network_detail.h"
#include "model/parameter_checks.h"
#include "model/pass_count.h"
#include "model/project_paths.h"

namespace kez {
namespace {

// Turns a 1-based district, zone, tag or minute index into a vector index. Every array keeps slot
// 0 unused, so index d addresses district d directly.
std::size_t At(int k) { return static_cast<std::size_t>(k); }

constexpr const char* kCannotSolve = "Cannot solve employment equations!";
constexpr std::uint16_t kDistrictIs = 413;
constexpr std::uint16_t kZoneIs = 92;

// The start is read back only when Capture, Attract and LandUse are all 'Y' and LaterPass holds.
// Otherwise, including on the first pass, the state is built from the district inputs.
bool CaptureStart(const Context& ctx) {
    const ParameterStore& p = ctx.params;
    return p.Capture == 'Y' && LaterPass(ctx) && p.Attract == 'Y' && p.LandUse == 'Y';
}

// The previous pass's reports: P from "LandUse.txt", RA and SV from "Attract.txt".
void CaptureAttractions(Context& ctx, LandUseWork& w) {
    ShowStatus(ctx, 397);  // "Capturing previous attractions."
    // With label files, each report opens with five header lines and each row with a 30-character
    // label; both are skipped before the values are read.
    const bool labels = ctx.params.LabelFiles == 'Y';
    const std::string reports = ReportsFolder(ctx);
    {
        WorkFileReader file(ctx, reports, "LandUse.txt");
        for (int k = 0; labels && k < 5; ++k) file.SkipRestOfLine();
        for (std::size_t d = 1; d <= At(w.N); ++d) {
            if (labels) file.Characters(30);
            // A further 30-character field comes before the population in each LandUse.txt row.
            // Only P is taken from that report; E is left for the first SolveEmployment to
            // compute.
            file.Characters(30);
            w.P[d] = file.Real();
            file.SkipRestOfLine();
        }
    }
    WorkFileReader file(ctx, reports, "Attract.txt");
    for (int k = 0; labels && k < 5; ++k) file.SkipRestOfLine();
    for (std::size_t d = 1; d <= At(w.N); ++d) {
        if (labels) file.Characters(30);
        // Attract.txt rows hold the residential attraction, a 10-character field that is skipped,
        // then the service attraction.
        w.RA[d] = file.Real();
        file.Characters(10);
        w.SV[d] = file.Real();
        file.SkipRestOfLine();
    }
}

// The row-major matrices of one iteration: M of N rows and 2N columns, R of N x N.
struct Equations {
    int N = 0;
    std::vector<float> M, R;
    explicit Equations(int n)
        : N(n), M(At(n) * At(2 * n), 0.0f), R(At(n) * At(n), 0.0f) {}
    // Row i starts at (i-1)*2N. For example, with N = 3, m(2,1) is element 6 and m(2,4) is element
    // 9, the first cell of row 2's right half.
    float& m(int i, int j) { return M[At(i - 1) * At(2 * N) + At(j - 1)]; }
    float& r(int i, int j) { return R[At(i - 1) * At(N) + At(j - 1)]; }
};

// The stop `message` for district i, none of whose trips of one kind find a district
// to go to: the weights of the districts, the product `weights` of the network's
// district values, its header and the deterrence, sum to 0 over the districts.
void NoDistrictWeight(Context& ctx, std::uint16_t message, int i, const std::string& weights) {
    ShowFatalError(ctx, LoadMessage(ctx, message),
                   NetworkDetail(ctx, LoadMessage(ctx, kDistrictIs) + " " + std::to_string(i) + ": " + weights +
                                          " sums to 0"),
                   0);
}

// The minute is clamped to 0..7200, so a negative time reads minute 0 and a time past the table
// reads the last minute's value.
double F(const LandUseWork& w, int k, int t) { return w.F[At(k)][At(std::clamp(t, 0, kLandUseLastMinute))]; }

// The adjustments between iterations; false after a fatal error.
bool Adjust(Context& ctx, LandUseWork& w) {
    const ParameterStore& p = ctx.params;
    const auto n = At(w.N);
    // RA is copied before the residential adjustment, so a population-constrained district scales
    // the previous iteration's attraction and the adjustment just computed is overwritten for it.
    const std::vector<double> oldRA = w.RA;
    if (p.AdjustResidential == 'Y') {
        for (std::size_t d = 1; d <= n; ++d) {
            // Service employment E - B times the area per service employee is the land that
            // service takes, capped at the service area. What remains of the net area, never below
            // 0, is the residential attraction. Example: E 500, B 300, SAE 0.1, SA 15, NA 40 gives
            // developed min(20, 15) = 15 and RA 25.
            const double developed = std::min((w.E[d] - w.B[d]) * w.SAE[d], w.SA[d]);
            w.RA[d] = std::max(w.NA[d] - developed, 0.0);
        }
    }
    if (p.PopConstraint == 'Y') {
        for (std::size_t d = 1; d <= n; ++d) {
            // A limit of 0 leaves the district unconstrained; ReadDistrictParameters has already
            // turned negative limits into 0.
            if (!(w.PopLimit[d] > 0)) continue;
            if (w.P[d] <= 0) {
                // "Population not positive in constrained zone!", "Zone is"
                ShowFatalErrorById(ctx, 402, kZoneIs, static_cast<int>(d));
                return false;
            }
            // Scaling by limit over allocated population pulls the next solve toward the limit.
            // For example, RA 25, limit 1000 and P 2000 give RA 12.5.
            w.RA[d] = oldRA[d] * w.PopLimit[d] / w.P[d];
        }
    }
    const std::vector<double> oldSV = w.SV;
    if (p.AdjustService == 'Y') {
        std::vector<double> x(n + 1, 0.0);
        double sum = 0;
        for (std::size_t d = 1; d <= n; ++d) {
            // x is service demand per unit of service area. Districts without service area keep x
            // at 0 but still count in the sum.
            if (w.SA[d] > 0) x[d] = w.SPot[d] / w.SA[d];
            sum += x[d];
        }
        // Without any service demand every x stays 0 rather than 0 / 0.
        if (sum != 0) {
            // After this division the x values sum to 1.
            for (std::size_t d = 1; d <= n; ++d) x[d] /= sum;
        }
        for (std::size_t d = 1; d <= n; ++d) {
            if (w.SA[d] <= 0) {
                w.SV[d] = 0;
                continue;
            }
            // SV = SA * x^CentralTendency, computed as exp(CentralTendency * ln x). An x of 0
            // takes exponent -80, which passes the check. Example: x 0.25 with CentralTendency 2
            // gives e = -2.77 and SV = 0.0625 * SA.
            const double e = x[d] > 0 ? p.CentralTendency * std::log(x[d]) : -80.0;
            if (!(std::fabs(e) <= 80)) {
                // "Unable to compute service potential!", "Zone is"
                ShowFatalErrorById(ctx, 403, kZoneIs, static_cast<int>(d));
                return false;
            }
            w.SV[d] = w.SA[d] * std::exp(e);
        }
        double total = 0;
        for (std::size_t d = 1; d <= n; ++d) total += w.SV[d];
        if (w.TSA <= 0) {
            // "No service developable area!"
            ShowFatalError(
                ctx, LoadMessage(ctx, 404),
                NetworkDetail(ctx, "the districts' service developable area (value 2) sums to " + ShortestText(w.TSA)), 0);
            return false;
        }
        // Dividing by total / TSA rescales the attractions so that they sum to TSA, as the
        // starting SV = SA does. For example, total 50 and TSA 200 give scale 0.25, so each SV is
        // multiplied by 4.
        const double scale = total / w.TSA;
        if (!(scale > 0)) {
            // "Unable to compute service potential!": the adjusted service attractions sum to nothing.
            ShowFatalError(ctx, LoadMessage(ctx, 405),
                           "AdjustService = Y, " + KeyValueText("CentralTendency", p.CentralTendency) +
                               ": the adjusted service attractions sum to " + ShortestText(total),
                           0);
            return false;
        }
        for (std::size_t d = 1; d <= n; ++d) w.SV[d] /= scale;
    }
    if (p.ServiceConstraint == 'Y') {
        for (std::size_t d = 1; d <= n; ++d) {
            if (!(w.ServLimit[d] > 0)) continue;
            const double service = w.E[d] - w.B[d];
            if (service <= 0) {
                // "Service empl. not positive in constrained zone!", "Zone is"
                ShowFatalErrorById(ctx, 406, kZoneIs, static_cast<int>(d));
                return false;
            }
            // As with population, the constraint scales the pre-adjustment SV by the limit over
            // service employment (E - B), replacing the AdjustService result for that district.
            w.SV[d] = oldSV[d] * w.ServLimit[d] / service;
        }
    }
    return true;
}

}  // namespace

void ReadDistrictParameters(Context& ctx, LandUseWork& w) {
    const ParameterStore& p = ctx.params;
    const NetworkState& net = ctx.model.network;
    for (std::size_t d = 1; d <= At(w.N); ++d) {
        w.PopLimit[d] = 0;
        w.ServLimit[d] = 0;
        w.SAE[d] = p.ServiceAreaEmployee;
        w.SE[d] = p.ServiceToEmployment;
        w.SP[d] = p.ServiceToPopulation;
        w.LA[d] = net.NetworkLowryValueA;
        w.LB[d] = net.NetworkLowryValueB;
        w.RB[d] = p.ReToBe;
        w.RS[d] = p.ReToSe;
        w.SS[d] = p.ServiceToService;
        w.SB[d] = p.ServiceToBasic;
    }
    const int tags = net.EmploymentTagCount;
    // A tag count of 0 or below gives a list with only slot 0, and no tag lines are read.
    std::vector<int> tagDistrict(At(std::max(tags, 0)) + 1, 0);
    {
        WorkFileReader file(ctx, TempFolder(ctx), "SpTagLst.tmp");
        // Each line of SpTagLst.tmp gives the district of tag t, with lines in tag order; 0 keeps
        // the tag and skips it later.
        for (int t = 1; t <= tags; ++t) {
            const std::int64_t d = file.Integer();
            // 0: a tag that reaches no district.
            if (d < 0 || d > w.N) {
                file.Fail("District outside 0.." + std::to_string(w.N) + " in " + file.Name() + "!");
            }
            tagDistrict[At(t)] = static_cast<int>(d);
            file.SkipRestOfLine();
        }
    }
    WorkFileReader file(ctx, TempFolder(ctx), "Constrt.tmp");
    for (int t = 1; t <= tags; ++t) {
        std::array<double, 12> c{};
        // Constrt.tmp has one line of 11 values per tag, in SpTagLst.tmp's order; c[0] is unused.
        for (std::size_t k = 1; k <= 11; ++k) c[k] = file.Real();
        file.SkipRestOfLine();
        const auto d = At(tagDistrict[At(t)]);
        // The line is read even for a tag without a district, which keeps both files in step.
        if (d == 0) continue;
        // The limits are copied even when 0. The parameters replace the defaults only when
        // positive. If two tags reach one district, the later line's limits win.
        w.PopLimit[d] = c[3];
        w.ServLimit[d] = c[4];
        auto over = [](double& target, double value) {
            if (value > 0) target = value;
        };
        over(w.SAE[d], c[5]);
        over(w.SE[d], c[6]);
        over(w.SP[d], c[7]);
        over(w.LA[d], c[10]);
        over(w.LB[d], c[11]);
        over(w.RB[d], c[1]);
        over(w.RS[d], c[2]);
        over(w.SS[d], c[8]);
        over(w.SB[d], c[9]);
    }
    for (std::size_t d = 1; d <= At(w.N); ++d) {
        // A negative limit becomes 0, meaning unconstrained.
        w.PopLimit[d] = std::max(w.PopLimit[d], 0.0);
        w.ServLimit[d] = std::max(w.ServLimit[d], 0.0);
    }
}

bool StartAllocation(Context& ctx, LandUseWork& w) {
    if (CaptureStart(ctx)) {
        // On this path P, RA and SV come from the reports and E stays 0 until the first solve.
        CaptureAttractions(ctx, w);
        return true;
    }
    for (std::size_t d = 1; d <= At(w.N); ++d) {
        // The starting population comes from the economic base: P = B*A / (1 - SE - A*SP).
        // Example: B 100, A 2, SE 0.2, SP 0.1 give a denominator of 0.6 and P ≈ 333.3. The
        // attractions start at the developable areas.
        const double denominator = 1 - (w.SE[d] + w.A[d] * w.SP[d]);
        if (denominator == 0) {
            ShowFatalError(ctx, kCannotSolve, LoadMessage(ctx, kDistrictIs), static_cast<int>(d));
            return false;
        }
        w.P[d] = w.B[d] * w.A[d] / denominator;
        w.SV[d] = w.SA[d];
        w.RA[d] = w.NA[d];
    }
    return true;
}

bool SolveEmployment(Context& ctx, LandUseWork& w, int n) {
    const int N = w.N;
    std::string text = LoadMessage(ctx, 415) + std::to_string(n) + LoadMessage(ctx, 112);
    ShowStatusText(ctx, text.substr(0, 50));  // "Building employment equations. (n)"
    Equations q(N);
    // M starts as the identity, so after the employee-serving shares are subtracted its left half
    // is I - S_E.
    for (int i = 1; i <= N; ++i) q.m(i, i) = 1.0f;
    // SPot is rebuilt on every solve because Adjust reads the current iteration's service demand.
    std::fill(w.SPot.begin(), w.SPot.end(), 0.0);
    std::vector<double> wt(At(N) + 1), vt(At(N) + 1);

    for (int i = 1; i <= N; ++i) {
        const auto di = At(i);
        // Employee serving.
        double W = 0;
        for (int j = 1; j <= N; ++j) {
            // Employee-serving trips from i use the plain highway time, not LandUseTime, with
            // deterrence function 2.
            wt[At(j)] = w.SV[At(j)] * w.LB[At(j)] * F(w, 2, ctx.model.skims.HighwayTimes(i, j));
            W += wt[At(j)];
        }
        if (!(W > 0)) {
            // "Cannot calculate employee serving trips!"
            NoDistrictWeight(ctx, 398, i, "service attraction x Lowry B (extended value 14) x " + DeterrenceSource(ctx, 2));
            return false;
        }
        // Column i loses SE_i times the share of i's trips landing in j. This is district j's
        // service employment per employee of i.
        for (int j = 1; j <= N; ++j) q.m(j, i) -= static_cast<float>(wt[At(j)] * w.SE[di] / W);
        // Residence serving.
        W = 0;
        double V = 0;
        for (int j = 1; j <= N; ++j) {
            // Residence serving uses the purpose-2 time and deterrence function 3. V weights by
            // service area instead of attraction and only feeds SPot.
            const double f = F(w, 3, LandUseTime(ctx, w, i, j, 2));
            wt[At(j)] = w.SV[At(j)] * w.LB[At(j)] * f;
            vt[At(j)] = w.SA[At(j)] * w.LB[At(j)] * f;
            W += wt[At(j)];
            V += vt[At(j)];
        }
        if (!(W > 0)) {
            // "Cannot calculate residence serving trips!"
            NoDistrictWeight(ctx, 399, i, "service attraction x Lowry B (extended value 14) x " + DeterrenceSource(ctx, 3));
            return false;
        }
        if (!(V > 0)) {
            // "Cannot calculate service potential!"
            NoDistrictWeight(ctx, 400, i,
                             "service developable area (value 2) x Lowry B (extended value 14) x " + DeterrenceSource(ctx, 3));
            return false;
        }
        for (int j = 1; j <= N; ++j) {
            // Right-half column N+i holds SP_i times i's share of trips to j: service employment
            // in j per resident of i.
            q.m(j, N + i) = static_cast<float>(w.SP[di] * wt[At(j)] / W);
            // SPot_j gathers district i's population-driven service demand spread by developable
            // area. Adjust turns it into the next service attractions.
            w.SPot[At(j)] += vt[At(j)] * w.SP[di] * w.P[di] / V;
        }
        // Residential location.
        W = 0;
        for (int j = 1; j <= N; ++j) {
            // Workers employed in i choose home district j by RA_j * LA_j * F1 of the purpose-1
            // time.
            wt[At(j)] = w.RA[At(j)] * w.LA[At(j)] * F(w, 1, LandUseTime(ctx, w, i, j, 1));
            W += wt[At(j)];
        }
        if (!(W > 0)) {
            // "Cannot calculate work-to-home trips!"
            NoDistrictWeight(ctx, 401, i,
                             "residential attraction x Lowry A (extended value 13) x " + DeterrenceSource(ctx, 1));
            return false;
        }
        // R(j,i) multiplies that share by A_j, giving population in j per employee of i.
        for (int j = 1; j <= N; ++j) q.r(j, i) = static_cast<float>(wt[At(j)] * w.A[At(j)] / W);
        ctx.host.ProcessPendingMessages();
    }
    if (ctx.Stopped()) return false;

    // The left half becomes I - S_E - S_R R.
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) {
            double sum = 0;
            // Subtracting M(i,N+k)*R(k,j) in double turns the system E = B + S_E E + S_R R E into
            // (I - S_E - S_R R) E = B.
            for (int k = 1; k <= N; ++k) sum += static_cast<double>(q.m(i, N + k)) * q.r(k, j);
            q.m(i, j) = static_cast<float>(q.m(i, j) - sum);
        }
    }
    text = LoadMessage(ctx, 414) + std::to_string(n) + ")";
    ShowStatusText(ctx, text);  // "Solving employment equations. (n)"
    // The right half held S_R until the product above. It now becomes the identity for the
    // inversion.
    for (int i = 1; i <= N; ++i) {
        for (int j = 1; j <= N; ++j) q.m(i, N + j) = i == j ? 1.0f : 0.0f;
    }

    // Gauss-Jordan with partial pivoting: the inverse ends in the right half.
    for (int c = 1; c <= N; ++c) {
        // The row with the largest |value| in column c, from row c down, is swapped up. The swap
        // starts at column c because earlier columns are already eliminated in both rows.
        if (c < N) {
            int pivot = c;
            for (int r = c + 1; r <= N; ++r) {
                if (std::fabs(q.m(r, c)) > std::fabs(q.m(pivot, c))) pivot = r;
            }
            if (pivot != c) {
                for (int k = c; k <= 2 * N; ++k) std::swap(q.m(c, k), q.m(pivot, k));
            }
        }
        const float diagonal = q.m(c, c);
        // A zero or non-finite pivot stops the run, reporting column c as the district.
        if (diagonal == 0.0f || !std::isfinite(diagonal)) {
            ShowFatalError(ctx, kCannotSolve, LoadMessage(ctx, kDistrictIs), c);
            return false;
        }
        // Only columns after c are normalised and eliminated, because the left half is never read
        // again once its column has been processed.
        for (int k = c + 1; k <= 2 * N; ++k) q.m(c, k) /= diagonal;
        for (int r = 1; r <= N; ++r) {
            if (r == c) continue;
            const float factor = q.m(r, c);
            if (factor == 0.0f) continue;
            for (int k = c + 1; k <= 2 * N; ++k) q.m(r, k) -= factor * q.m(c, k);
        }
        ctx.host.ProcessPendingMessages();
    }
    if (ctx.Stopped()) return false;

    for (int i = 1; i <= N; ++i) {
        double e = 0;
        // E = (I - S_E - S_R R)^-1 B, read from the right half.
        for (int j = 1; j <= N; ++j) e += static_cast<double>(q.m(i, N + j)) * w.B[At(j)];
        w.E[At(i)] = e;
    }
    for (int i = 1; i <= N; ++i) {
        double population = 0;
        // Population follows from the new employment through the residential shares: P = R E.
        for (int j = 1; j <= N; ++j) population += static_cast<double>(q.r(i, j)) * w.E[At(j)];
        w.P[At(i)] = population;
    }
    return true;
}

bool RunAllocation(Context& ctx, LandUseWork& w) {
    const ParameterStore& p = ctx.params;
    // More than one iteration is made only when an adjustment or constraint is on. The count is
    // LandUseIter on the first pass and SubLandUseIter on later passes.
    const bool adjusted = p.AdjustService == 'Y' || p.AdjustResidential == 'Y' || p.PopConstraint == 'Y' ||
                          p.ServiceConstraint == 'Y';
    const bool firstPass = FirstPass(ctx);
    // At least one iteration: without one, employment and population would stay unset.
    const int iterations = adjusted ? std::max(firstPass ? p.LandUseIter : p.SubLandUseIter, 1) : 1;
    for (int n = 1; n <= iterations; ++n) {
        if (!SolveEmployment(ctx, w, n)) return false;
        // Adjustments run between solves only while n is below LandUseIter. They change RA and SV
        // for the next solve.
        if (n < p.LandUseIter && !Adjust(ctx, w)) return false;
        ctx.host.ProcessPendingMessages();
        if (ctx.Stopped()) return false;
    }
    return true;
}

}  // namespace kez
