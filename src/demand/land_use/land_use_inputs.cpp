// The land-use step's driver, its district inputs, the district-to-district times
// and the deterrence functions.
#include <algorithm>
#include <cmath>
#include <string>

#include "demand/demand_services.h"
#include "demand/demand_state.h"
#include "demand/distribution/work_file_reader.h"
#include "demand/land_use/land_use.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_detail.h"
#include "model/parameter_checks.h"
#include "model/project_paths.h"
#include "model/tables/field_findings.h"
#include "model/tables/skim_tables.h"
#include "model/tables/table_rows.h"
#include "model/text/text_format.h"
#include "params/parameter_questions.h"

namespace kez {
namespace {

constexpr int kTransitMode = 1;
constexpr std::size_t kModeSplitKind = 6;

std::size_t At(int k) { return static_cast<std::size_t>(k); }

// A whole number of a work file within lo..hi; `what` names it in the refusal.
int NumberIn(WorkFileReader& file, int lo, int hi, const std::string& what) {
    // An out-of-range number raises through file.Fail, so callers index with the result directly.
    const std::int64_t n = file.Integer();
    if (n < lo || n > hi) {
        file.Fail(what + " outside " + std::to_string(lo) + ".." + std::to_string(hi) + " in " + file.Name() + "!");
    }
    return static_cast<int>(n);
}


// A summed district time as a whole minute within 0..7200.
std::int16_t DistrictMinutes(double minutes) {
    // Rounds half to even, then clamps to 0..7200 so the value fits int16. Examples: 2.5 → 2, 3.5
    // → 4, -1 → 0, 9000 → 7200.
    const std::int64_t t = RoundHalfEven(minutes);
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(t, 0, kLandUseLastMinute));
}

}  // namespace

void SizeLandUseWork(LandUseWork& w) {
    // Each district array gets N+1 slots and zone arrays Z+1, leaving slot 0 unused. F is sized by
    // BuildDeterrence.
    const auto districts = At(w.N) + 1;
    for (auto* v : {&w.A, &w.SA, &w.B, &w.NA, &w.TI, &w.PD, &w.TransitShare, &w.SAE, &w.SE, &w.SP, &w.LA, &w.LB,
                    &w.PopLimit, &w.ServLimit, &w.RB, &w.RS, &w.SS, &w.SB, &w.E, &w.P, &w.RA, &w.SV, &w.SPot}) {
        v->assign(districts, 0.0);
    }
    w.Splits.assign(At(w.Z) + 1, {});
    w.ZoneDistrict.assign(At(w.Z) + 1, 0);
}

bool ReadDistrictInputs(Context& ctx, LandUseWork& w) {
    WorkFileReader file(ctx, TempFolder(ctx), "Demogr.tmp");
    double basic = 0, service = 0, net = 0;
    // One line per district in district order: six reals, with the rest of the line skipped.
    for (std::size_t d = 1; d <= At(w.N); ++d) {
        w.A[d] = file.Real();
        w.SA[d] = file.Real();
        w.B[d] = file.Real();
        w.NA[d] = file.Real();
        w.TI[d] = file.Real();
        w.PD[d] = file.Real();
        file.SkipRestOfLine();
        basic += w.B[d];
        service += w.SA[d];
        net += w.NA[d];
    }
    // The stops name the network file and the value of its district records (node
    // type 8) that sums to nothing.
    std::uint16_t refused = 0;
    std::string what;
    // Only the first empty total is reported, checked in the order basic, service, net.
    if (basic <= 0) {
        refused = 417;  // "No basic employment in system!"
        what = "the districts' basic employment (value 3) sums to " + ShortestText(basic);
    } else if (service <= 0) {
        refused = 418;  // "No service developable area!"
        what = "the districts' service developable area (value 2) sums to " + ShortestText(service);
    } else if (net <= 0) {
        refused = 419;  // "No net developable area!"
        what = "the districts' net developable area (value 4) sums to " + ShortestText(net);
    }
    if (refused != 0) ShowFatalError(ctx, LoadMessage(ctx, refused), NetworkDetail(ctx, what), 0);
    return refused == 0;
}

void ReadDistrictSplits(Context& ctx, LandUseWork& w) {
    WorkFileReader file(ctx, TempFolder(ctx), "DistSplt.tmp");
    // There is one line per district-centroid link. A zone listed twice keeps its last shares;
    // unlisted zones keep zeros.
    for (int k = 1; k <= ctx.model.network.DistrictLinkCount; ++k) {
        const int zone = NumberIn(file, 1, w.Z, "Zone");
        auto& split = w.Splits[At(zone)];
        for (std::size_t c = 1; c <= 6; ++c) split[c] = file.Real();
        file.SkipRestOfLine();
    }
    for (auto& split : w.Splits) {
        // Percentages become fractions; zeroed zones stay 0.
        for (std::size_t c = 1; c <= 6; ++c) split[c] *= 0.01;
    }
}

bool BuildDistrictTimes(Context& ctx, LandUseWork& w) {
    const std::string temp = TempFolder(ctx);
    {
        WorkFileReader file(ctx, temp, "DistList.tmp");
        // The count line is followed by each district's zone-count line and its zone lines. A zone
        // listed under several districts keeps the last one.
        const int count = NumberIn(file, 0, w.N, "District count");
        file.SkipRestOfLine();
        for (int d = 1; d <= count; ++d) {
            const int members = NumberIn(file, 0, w.Z, "Zone count");
            file.SkipRestOfLine();
            for (int k = 0; k < members; ++k) {
                w.ZoneDistrict[At(NumberIn(file, 1, w.Z, "Zone"))] = d;
                file.SkipRestOfLine();
            }
        }
    }
    std::vector<double> splitTotal(At(w.N) + 1, 0.0);
    // Column 4, the time share, of a district's zones must total 1 within 0.01. A district without
    // zones totals 0 and stops the run. Zones of no district collect in slot 0, which is not
    // checked.
    for (int z = 1; z <= w.Z; ++z) splitTotal[At(w.ZoneDistrict[At(z)])] += w.Splits[At(z)][4];
    for (int d = 1; d <= w.N; ++d) {
        if (splitTotal[At(d)] < 0.99 || splitTotal[At(d)] > 1.01) {
            // "Time splits do not total 100 for a district!", "District is"
            ShowFatalErrorById(ctx, 412, 413, d);
            return false;
        }
    }

    // Zone-to-zone times weighted by the time splits of both zones, summed by district
    // pair. Each origin's part is kept apart and the parts are added in origin order,
    // so that the sums do not depend on how the origins were shared among the workers.
    const auto width = At(w.N) + 1;
    const auto cells = width * width;
    auto cell = [&](int i, int j) { return At(i) * width + At(j); };
    std::vector<double> byOrigin((At(w.Z) + 1) * width, 0.0);
    auto addLine = [&](int o, WorkFileReader& file) {
        const int di = w.ZoneDistrict[At(o)];
        double* part = byOrigin.data() + At(o) * width;
        for (int z = 1; z <= w.Z; ++z) {
            const double t = file.Real();
            const int dj = w.ZoneDistrict[At(z)];
            // Weighting by both zones' time shares makes the district time a share-weighted
            // average. For example, zones a and b with shares 0.6 and 0.4 against a single zone c
            // with share 1 give 0.6·t(a,c) + 0.4·t(b,c).
            if (di != 0 && dj != 0) part[dj] += t * w.Splits[At(o)][4] * w.Splits[At(z)][4];
        }
    };
    auto sumByOrigin = [&](std::vector<double>& table) {
        table.assign(cells, 0.0);
        for (int o = 1; o <= w.Z; ++o) {
            const int di = w.ZoneDistrict[At(o)];
            if (di == 0) continue;
            // Origins are added in zone order, and byOrigin is cleared for reuse by the transit
            // table.
            for (int dj = 1; dj <= w.N; ++dj) table[cell(di, dj)] += byOrigin[At(o) * width + At(dj)];
        }
        std::fill(byOrigin.begin(), byOrigin.end(), 0.0);
    };
    std::vector<double> highway, transit;
    // There are ThreadCount + 1 highway files, each line starting with its origin zone. Origins
    // past Z are skipped, and line order does not matter.
    for (int k = 0; k <= ctx.run.ThreadCount; ++k) {
        WorkFileReader file(ctx, temp, "HTimes" + std::to_string(k) + ".tmp");
        while (!file.AtEnd()) {
            const std::int64_t origin = file.Integer();
            if (origin < 1) file.Fail("Origin zone outside the zones in " + file.Name() + "!");
            if (origin <= w.Z) addLine(static_cast<int>(origin), file);
            file.SkipRestOfLine();
        }
    }
    sumByOrigin(highway);
    if (w.TransitModelled) {
        // TTimes.tmp has one line per origin in zone order, without an origin number.
        WorkFileReader file(ctx, temp, "TTimes.tmp");
        for (int o = 1; o <= w.Z; ++o) {
            addLine(o, file);
            file.SkipRestOfLine();
        }
        sumByOrigin(transit);
    }

    LoadSkimTables(ctx, w.N, false);
    SkimTableState& skims = ctx.model.skims;
    if (w.TransitModelled) skims.TransitTimes.Resize(w.N, kUnreachableTime);
    for (int i = 1; i <= w.N; ++i) {
        for (int j = 1; j <= w.N; ++j) {
            skims.HighwayTimes(i, j) = DistrictMinutes(highway[cell(i, j)]);
            if (w.TransitModelled) skims.TransitTimes(i, j) = DistrictMinutes(transit[cell(i, j)]);
        }
        // The diagonal is replaced by the intradistrict time TI.
        skims.HighwayTimes(i, i) = DistrictMinutes(w.TI[At(i)]);
    }

    if (w.TransitModelled) {
        WorkFileReader file(ctx, temp, "Splits.tmp");
        for (int z = 1; z <= w.Z; ++z) {
            const double share = file.Real();
            file.SkipRestOfLine();
            const int d = w.ZoneDistrict[At(z)];
            // A district's transit share is the sum of its zones' shares weighted by their time
            // splits.
            if (d != 0) w.TransitShare[At(d)] += share * w.Splits[At(z)][4];
        }
    }
    return true;
}

bool ReadDeterrenceLines(TextReader& file, DeterrenceTable& F, FieldFindings& findings, std::int64_t& badLine,
                         std::string& why) {
    // Tables are cleared first, so minutes after the last line read keep 0.
    for (std::size_t k = 1; k <= 3; ++k) F[k].assign(kLandUseLastMinute + 1, 0.0);
    std::string line;
    // A minute a line from t = 0, without a count: a line that holds no value
    // between two minutes is a minute of empty cells (0); after the last it
    // changes nothing.
    TableRows rows(file, findings);
    rows.Uncounted();
    // Reading ends at minute 7200, and later lines are not read.
    for (std::size_t t = 0; t <= kLandUseLastMinute; ++t) {
        if (!rows.Next(line, badLine)) return true;
        // An empty row still uses up minute t, leaving its three values at 0.
        if (rows.EmptyRow()) continue;
        LineCells cells(line);
        for (std::size_t k = 1; k <= 3; ++k) {
            std::string_view cell;
            if (!cells.Next(cell)) {
                why = "field " + std::to_string(k) + ": missing";
                return false;
            }
            if (!findings.Number(cells, cell, F[k][t], why)) return false;
        }
        findings.RowEnd(cells, 3);
    }
    return true;
}

// Runs the full reader and discards the findings and the failure detail.
bool ReadDeterrenceLines(TextReader& file, DeterrenceTable& F) {
    FieldFindings findings;
    std::int64_t badLine = 0;
    std::string why;
    return ReadDeterrenceLines(file, F, findings, badLine, why);
}

std::string DeterrenceSource(const Context& ctx, int k) {
    if (ctx.params.Deterrence == 'Y') return "deterrence (Deterr.txt column " + std::to_string(k) + ")";
    return "deterrence (" + KeyValueText("LBeta[" + std::to_string(k) + "]", ctx.params.LBeta[At(k)]) + ")";
}

bool BuildDeterrence(Context& ctx, LandUseWork& w) {
    const ParameterStore& p = ctx.params;
    for (std::size_t k = 1; k <= 3; ++k) {
        // LBeta is checked before the branch, so it must be positive even when Deterr.txt supplies
        // the functions.
        if (!(p.LBeta[k] > 0)) {
            // "Location model parameter not positive!", the key and its value.
            ShowFatalError(ctx, LoadMessage(ctx, 450), "LBeta[" + std::to_string(k) + "] = " + FormatReal(p.LBeta[k]), 0);
            return false;
        }
    }
    if (p.Deterrence == 'Y') {
        const std::string path = ctx.files.Resolve(ProjectFilePath(ctx, "Deterr.txt"));
        TextReader file;
        if (!file.Open(path)) {
            // "Unable to read file:  DETERR.TXT", the file.
            ShowFatalError(ctx, LoadMessage(ctx, 396), path, 0);
            return false;
        }
        FieldFindings findings;
        std::int64_t badLine = 0;
        std::string why;
        const bool read = ReadDeterrenceLines(file, w.F, findings, badLine, why);
        // Findings are reported before the refusal, so they appear even when a line fails.
        findings.Report(ctx, file);
        if (!read) {
            // The line, and the field and why it gives no number.
            ShowFatalError(ctx, LoadMessage(ctx, 396), FileDetail(path, badLine) + " " + why, 0);
            return false;
        }
    } else {
        for (std::size_t k = 1; k <= 3; ++k) {
            std::vector<double>& f = w.F[k];
            f.assign(kLandUseLastMinute + 1, 0.0);
            f[0] = 1;
            const double beta = p.LBeta[k];
            for (int t = 1; t <= kLandUseLastMinute; ++t) {
                // exp(-beta t) is cut to 0 once t reaches 20/beta. For example, beta 0.05 gives
                // f(10) ≈ 0.607 and 0 from minute 400.
                f[At(t)] = t < 20 / beta ? std::exp(-beta * t) : 0.0;
            }
        }
    }
    w.TSA = 0;
    // TSA is the target that Adjust rescales the service attractions to.
    for (int d = 1; d <= w.N; ++d) w.TSA += w.SA[At(d)];
    return true;
}

namespace {

bool CompositeTimes(const Context& ctx, const LandUseWork& w) {
    return w.TransitModelled && ctx.params.Composite == 'Y';
}

// The mode-split parameter set of district i, looked up in the zone table by the
// district's number: 0, a table not filled yet or a number past it gives set 1.
std::size_t CompositeSet(const Context& ctx, int i) {
    const auto& sets = ctx.demand->ZoneParameterSets;
    if (At(i) >= sets.size()) return 1;
    const std::size_t set = sets[At(i)][kModeSplitKind];
    // A set outside 1..10 falls back to set 1.
    return set >= 1 && set <= 10 ? set : 1;
}

}  // namespace

bool CheckCompositeCoefficients(Context& ctx, const LandUseWork& w) {
    if (!CompositeTimes(ctx, w)) return true;
    for (int i = 1; i <= w.N; ++i) {
        const std::size_t set = CompositeSet(ctx, i);
        for (std::size_t q = 1; q <= 2; ++q) {
            // Both purpose coefficients of each district's set are checked, because LandUseTime
            // divides by the one it uses.
            const double c = ctx.params.CompositeCoeff[set][q];
            if (!(c > 0)) {
                return RefuseParameter(ctx, ParameterKeyId::CompositeCoeff,
                                       {static_cast<int>(set), static_cast<int>(q), 0, 0},
                                       "a composite time divides by it; it must be above 0");
            }
        }
    }
    return true;
}

int LandUseTime(const Context& ctx, const LandUseWork& w, int i, int j, int q) {
    const SkimTableState& skims = ctx.model.skims;
    const int highway = skims.HighwayTimes(i, j);
    if (!CompositeTimes(ctx, w)) return highway;
    const int transit = skims.TransitTimes(i, j);
    const double c = ctx.params.CompositeCoeff[CompositeSet(ctx, i)][At(q)];
    // The composite is a logsum: -ln(e^(-c h) + s_i s_j e^(-c t)) / c. Example: c 0.1, h 20, t 30
    // and shares 0.5 give -ln(0.1353 + 0.0124)/0.1 ≈ 19.1, rounded to 19. A zero share product
    // returns the highway time.
    const double x = -c * highway, y = -c * transit;
    std::int64_t time = 0;
    // When either exponent reaches -80 or below, the smaller of the two times is used instead.
    if (x > -80 && y > -80) {
        time = RoundHalfEven(std::log(std::exp(x) + w.TransitShare[At(i)] * w.TransitShare[At(j)] * std::exp(y)) / -c);
    } else {
        time = std::min(highway, transit);
    }
    return static_cast<int>(std::clamp<std::int64_t>(time, 0, kLandUseLastMinute));
}

void RunLandUseModel(Context& ctx) {
    if (ctx.Stopped()) return;
    const NetworkState& net = ctx.model.network;
    ShowStatus(ctx, 408);  // "Finding population and employment."
    if (net.NetworkDistrictCount == 0) {
        // "No districts in system!"
        ShowFatalError(ctx, LoadMessage(ctx, 420), NetworkDetail(ctx, "no district (node type 8)"), 0);
        return;
    }
    if (net.DistrictLinkCount == 0) {
        // "No district-centroid links in system!"
        ShowFatalError(ctx, LoadMessage(ctx, 424), NetworkDetail(ctx, "no district-centroid link (link type 9)"), 0);
        return;
    }
    LandUseWork w;
    w.N = net.NetworkDistrictCount;
    w.Z = net.NetworkCentroidCount;
    // Transit counts as modelled if the transit mode is in the nest of any purpose 0..7.
    for (int purpose = 0; purpose <= 7 && !w.TransitModelled; ++purpose) {
        w.TransitModelled = IsModeInNest(ctx.params, kTransitMode, purpose);
    }
    SizeLandUseWork(w);
    // The order matters: time splits before times, district inputs before TSA, and parameters
    // before the start, which reads SE and SP. Each step returns early after a fatal error.
    GuardStep(ctx, [&] {
        if (!ReadDistrictInputs(ctx, w)) return;
        ReadDistrictSplits(ctx, w);
        ShowStatus(ctx, 409);  // "Initializing attractions."
        if (!BuildDistrictTimes(ctx, w) || ctx.Stopped()) return;
        if (!BuildDeterrence(ctx, w) || !CheckCompositeCoefficients(ctx, w)) return;
        ReadDistrictParameters(ctx, w);
        if (!StartAllocation(ctx, w) || !RunAllocation(ctx, w) || ctx.Stopped()) return;
        RewriteZonalValues(ctx, w);
        if (ctx.Stopped()) return;
        ShowStatus(ctx, 410);  // "Writing land use reports."
        WriteLandUseReports(ctx, w);
    });
    // The skim tables are freed outside the guard, so this also happens after an early stop.
    FreeSkimTables(ctx, w.N);
}

}  // namespace kez
