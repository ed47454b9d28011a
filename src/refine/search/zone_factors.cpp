#include "refine/search/zone_factors.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cmath>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/text/text_format.h"
#include "refine/inputs/record_lists.h"
#include "refine/inputs/refine_data.h"
#include "refine/refine_output.h"
#include "refine/refine_state.h"
#include "refine/search/gradient_search.h"
#include "refine/search/worker_pass.h"

namespace kez {

ZoneRange AdjustedZoneRange(const Context& ctx, int zones) {
    const int externals = ctx.model.network.ExternalCount;
    switch (ctx.params.ExcludeExternals) {
    case 'E':
    case 'Y':
        return {1, zones - externals};
    case 'I':
        return {zones - externals + 1, zones};
    default:
        return {1, zones};
    }
}

namespace {

// The uniform scale of the zone-factor methods: the weighted counts over the
// weighted flows of the records, which are then scaled by it (1 without AllowFactor).
double ScaleLinkODFlows(Context& ctx, const std::vector<CountedLink*>& links) {
    if (ctx.params.AllowFactor != 'Y') return 1;
    double counts = 0, flows = 0;
    for (const CountedLink* c : links) {
        double sum = 0;
        for (const LinkODRecord& r : c->records) sum += r.v;
        counts += c->weight * c->count;
        flows += c->weight * sum;
    }
    const double s = flows > 0 ? counts / flows : 1.0;
    for (CountedLink* c : links) {
        for (LinkODRecord& r : c->records) r.v = static_cast<float>(r.v * s);
    }
    return s;
}

}  // namespace

OriginDestinationFactors::OriginDestinationFactors(Context& ctx, RefinementData& d)
    : ctx_(ctx),
      d_(d),
      N_(d.zones),
      K_(d.perInterval ? d.intervalEnd : 1),
      links_(CountedLinksInOrder(d)),
      uni_(!d.perInterval && ctx.params.TableRefine == 'U') {
    records_ = RecordsOf(links_);
    s_ = ScaleLinkODFlows(ctx, links_);
    ctx.refine->UniformScale = s_;
    range_ = AdjustedZoneRange(ctx, N_);
    n_ = range_.Count();
    origins_ = OrderByLength(BuildZoneRecordLists(d, links_, true));
    destinations_ = OrderByLength(BuildZoneRecordLists(d, links_, false));
    // The seed tables by column, so that a destination's table term reads its
    // column as one run of memory, in the same order as the rows are read.
    const std::size_t side = static_cast<std::size_t>(N_) + 1;
    columns_.assign(static_cast<std::size_t>(K_), std::vector<float>());
    for (int t = 0; t < K_; ++t) {
        std::vector<float>& to = columns_[static_cast<std::size_t>(t)];
        to.assign(side * side, 0.0f);
        const std::vector<float>& from = d.seeds[static_cast<std::size_t>(t)];
        constexpr std::size_t kTile = 64;
        for (std::size_t o0 = 0; o0 < side; o0 += kTile) {
            for (std::size_t d0 = 0; d0 < side; d0 += kTile) {
                for (std::size_t o = o0; o < std::min(side, o0 + kTile); ++o) {
                    for (std::size_t dd = d0; dd < std::min(side, d0 + kTile); ++dd) to[dd * side + o] = from[o * side + dd];
                }
            }
        }
    }
    const std::size_t items = static_cast<std::size_t>(K_) * side;
    x_.assign(items, 1.0);
    y_ = x_;
    gx_.assign(items, 0.0);
    gy_ = gx_;
}

std::size_t OriginDestinationFactors::VariableCount() const {
    return static_cast<std::size_t>(uni_ ? 1 : 2) * static_cast<std::size_t>(n_) * static_cast<std::size_t>(K_);
}

void OriginDestinationFactors::Run() {
    const ParameterStore& p = ctx_.params;
    std::vector<double> z(VariableCount(), 1.0);
    double original = 0;
    if (n_ > 0) {
        SearchProblem problem;
        problem.objective = [this](const std::vector<double>& v, double& rmse) { return Objective(v, rmse); };
        problem.gradient = [this](const std::vector<double>& v, std::vector<double>& g) { return Gradient(v, g); };
        problem.project = [&p](const std::vector<double>& v, std::vector<double>& g) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                if ((g[i] > 0 && v[i] == p.MinODxy) || (g[i] < 0 && v[i] == p.MaxODxy)) g[i] = 0;
            }
        };
        problem.clip = [&p](std::vector<double>& v, std::vector<double>& g) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (v[i] < p.MinODxy) {
                    v[i] = p.MinODxy;
                    g[i] = 0;
                } else if (v[i] > p.MaxODxy) {
                    v[i] = p.MaxODxy;
                    g[i] = 0;
                }
            }
        };
        problem.h0 = 0.1 * std::sqrt(static_cast<double>(VariableCount()));
        if (!RunGradientSearch(ctx_, problem, z, original)) return;
    } else {
        // No zone to adjust: no search, every factor 1.
        double rmse = 0;
        Objective(z, rmse);
        original = rmse;
        AddHistoryLine(ctx_, "Original link rmse: " + FormatReal(rmse));
    }
    double rmse = 0;
    const double objective = Objective(z, rmse);
    const double elements = (2.0 * n_ * N_ - static_cast<double>(n_) * n_) * K_;
    AddHistoryLine(ctx_, "Adjusted link rmse: " + FormatReal(rmse));
    AddHistoryLine(ctx_, "Adjusted OD table rmse: " + FormatReal(TableRmse(1.0, elements)));
    AddHistoryLine(ctx_, "Adjusted OD table rmse w/ single factor: " + FormatReal(TableRmse(s_, elements)));
    AddHistoryLine(ctx_, "OD elements affected: " + std::to_string(static_cast<long long>(elements)));
    AddHistoryLine(ctx_, "OD table objective: " + FormatReal(objective));
    if (original < rmse) AddHistoryLine(ctx_, "OD convergence failure");
    ShowStatus(ctx_, 621);
    if (ctx_.Stopped()) return;
    for (int t = 1; t <= K_; ++t) {
        if (!Write(t)) return;
    }
}

// z holds, per departure interval, the origin factors of the range, then
// (unless one factor serves both ends) the destination factors.
void OriginDestinationFactors::Load(const std::vector<double>& z) {
    const std::size_t block = static_cast<std::size_t>(uni_ ? 1 : 2) * static_cast<std::size_t>(n_);
    for (int t = 1; t <= K_; ++t) {
        const std::size_t base = static_cast<std::size_t>(t - 1) * block;
        for (int k = 0; k < n_; ++k) {
            const std::size_t zone = I(range_.first + k, t);
            x_[zone] = z[base + static_cast<std::size_t>(k)];
            y_[zone] = z[base + static_cast<std::size_t>(uni_ ? k : n_ + k)];
        }
    }
}

// Each link's volume is summed over its records in their order by one worker;
// an item is four links, whose sums run side by side.
void OriginDestinationFactors::Volumes() {
    constexpr std::int64_t kLinks = 4;
    const auto count = static_cast<std::int64_t>(links_.size());
    team_.Run(ctx_.run.ThreadCount, (count + kLinks - 1) / kLinks, [this, count](std::int64_t item) {
        CountedLink* c[kLinks];
        const LinkODRecord* records[kLinks];
        std::size_t n = SIZE_MAX;
        for (std::int64_t j = 0; j < kLinks; ++j) {
            // Past the last link the item repeats it, without storing its volume twice.
            c[j] = links_[static_cast<std::size_t>(std::min(item * kLinks + j, count - 1))];
            records[j] = c[j]->records.data();
            n = std::min(n, c[j]->records.size());
        }
        const auto volumes = [&](const auto& flow) {
            // The four sums in locals of their own, so that nothing of the loop lives in memory.
            const LinkODRecord *r0 = records[0], *r1 = records[1], *r2 = records[2], *r3 = records[3];
            double m0 = 0, m1 = 0, m2 = 0, m3 = 0;
            for (std::size_t i = 0; i < n; ++i) {
                m0 += flow(r0[i]);
                m1 += flow(r1[i]);
                m2 += flow(r2[i]);
                m3 += flow(r3[i]);
            }
            double m[kLinks] = {m0, m1, m2, m3};
            for (std::int64_t j = 0; j < kLinks; ++j) {
                for (std::size_t i = n; i < c[j]->records.size(); ++i) m[j] += flow(records[j][i]);
            }
            for (std::int64_t j = 0; j < kLinks && item * kLinks + j < count; ++j) c[j]->modelVolume = m[j];
        };
        if (d_.perInterval) {
            volumes([this](const LinkODRecord& r) { return r.v * x_[I(r.Orig, r.ODInterval)] * y_[I(r.Dest, r.ODInterval)]; });
        } else {
            volumes([this](const LinkODRecord& r) {
                return r.v * x_[static_cast<std::size_t>(r.Orig)] * y_[static_cast<std::size_t>(r.Dest)];
            });
        }
    }, records_);
}

// Sum over every cell of (T (1 - f x_o y_d))^2; cells outside the range add 0 at f = 1.
double OriginDestinationFactors::TableSquares(double f) const {
    double sum = 0;
    for (int t = 1; t <= K_; ++t) {
        for (int o = 1; o <= N_; ++o) {
            for (int dd = 1; dd <= N_; ++dd) {
                const double e = d_.Seed(t - 1, o, dd) * (1 - f * x_[I(o, t)] * y_[I(dd, t)]);
                sum += e * e;
            }
        }
    }
    return sum;
}

double OriginDestinationFactors::TableRmse(double f, double elements) const {
    return elements > 0 ? std::sqrt(TableSquares(f) / elements) : 0;
}

double OriginDestinationFactors::Objective(const std::vector<double>& z, double& rmse) {
    Load(z);
    Volumes();
    const double link = CountSquares(links_);
    rmse = d_.WeightTotal > 0 ? std::sqrt(link / d_.WeightTotal) : 0;
    return link + ctx_.params.ODz * TableSquares(1.0);
}

// 2 [ sum over links (m - c) w (sum of the zone's records of v x partner factor)
//     + ODz sum over partners T^2 partner (own partner - 1) ].
// The derivatives of zones a and b (b = 0: a alone) of one pass. The table
// terms of the two zones are summed side by side, each in its own order k =
// 1..N, so that neither waits on the other's additions; so are their link terms.
void OriginDestinationFactors::Kernels(const LengthOrderedLists& lists, int a, int b, int t, const std::vector<double>& own,
                                       const std::vector<double>& partner, bool byOrigin, std::vector<double>& result) const {
    const double* factor = partner.data() + I(0, t);
    // The group sums of both zones (their groups are adjacent), then per zone
    // the sum over its groups in link order, the two zones side by side.
    const std::size_t ia = I(a, t), ib = b == 0 ? ia : I(b, t);
    const std::uint32_t ga = lists.zoneStart[ia], gb = lists.zoneStart[ib], gEnd = lists.zoneStart[ib + 1];
    std::vector<double> sums(gEnd - ga);
    ItemGroupSums(lists, ia, factor, sums.data());
    if (b != 0) ItemGroupSums(lists, ib, factor, sums.data() + (gb - ga));
    const double* linkFactor = linkFactor_.data();
    const std::int32_t* groupLink = lists.groupLink.data();
    double linkA = 0, linkB = 0;
    const std::uint32_t na = (b == 0 ? gEnd : gb) - ga, nb = b == 0 ? 0 : gEnd - gb;
    const double* sumsB = sums.data() + na;
    const std::uint32_t both = std::min(na, nb);
    for (std::uint32_t g = 0; g < both; ++g) {
        linkA += linkFactor[groupLink[ga + g]] * sums[g];
        linkB += linkFactor[groupLink[gb + g]] * sumsB[g];
    }
    for (std::uint32_t g = both; g < na; ++g) linkA += linkFactor[groupLink[ga + g]] * sums[g];
    for (std::uint32_t g = both; g < nb; ++g) linkB += linkFactor[groupLink[gb + g]] * sumsB[g];
    // The zone's row of the seed (by origin) or its column (by destination), k = 1..N.
    const std::vector<float>& table = byOrigin ? d_.seeds[static_cast<std::size_t>(t - 1)] : columns_[static_cast<std::size_t>(t - 1)];
    const std::size_t side = static_cast<std::size_t>(N_) + 1;
    const float* Ta = table.data() + static_cast<std::size_t>(a) * side;
    const double fa = own[ia];
    double sa = 0;
    if (b == 0) {
        for (int k = 1; k <= N_; ++k) {
            const double T = Ta[k];
            const double p = factor[k];
            sa += T * T * p * (fa * p - 1);
        }
        result[ia] = 2 * (linkA + ctx_.params.ODz * sa);
        return;
    }
    const float* Tb = table.data() + static_cast<std::size_t>(b) * side;
    const double fb = own[ib];
    // sa and sb in the two lanes of one register.
    SumPair s = {0, 0};
    const SumPair f = {fa, fb}, one = {1, 1};
    for (int k = 1; k <= N_; ++k) {
        const SumPair T = {Ta[k], Tb[k]};
        const SumPair p = {factor[k], factor[k]};
        s += T * T * p * (f * p - one);
    }
    result[ia] = 2 * (linkA + ctx_.params.ODz * s[0]);
    result[ib] = 2 * (linkB + ctx_.params.ODz * s[1]);
}

// 2 [ sum over links (m - c) w (origin records of v x_d + destination records of v x_o) ]
//   + 2 ODz [ sum over o of T_oz^2 (x_o x_z - 1) x_o + sum over d of T_zd^2 (x_z x_d - 1) x_d ].
double OriginDestinationFactors::ZoneKernel(int zone) const {
    const double* factor = x_.data();
    const std::size_t item = I(zone, 1);
    std::uint32_t gi = origins_.zoneStart[item], gj = destinations_.zoneStart[item];
    const std::uint32_t ei = origins_.zoneStart[item + 1], ej = destinations_.zoneStart[item + 1];
    std::vector<double> fromOrigins(ei - gi), fromDestinations(ej - gj);
    ItemGroupSums(origins_, item, factor, fromOrigins.data());
    ItemGroupSums(destinations_, item, factor, fromDestinations.data());
    const std::uint32_t oi = gi, oj = gj;
    double link = 0;
    while (gi < ei || gj < ej) {
        const int li = gi < ei ? origins_.groupLink[gi] : INT_MAX;
        const int lj = gj < ej ? destinations_.groupLink[gj] : INT_MAX;
        const int l = std::min(li, lj);
        const double fromOrigin = li == l ? fromOrigins[gi++ - oi] : 0.0;
        const double fromDestination = lj == l ? fromDestinations[gj++ - oj] : 0.0;
        link += linkFactor_[static_cast<std::size_t>(l)] * (fromOrigin + fromDestination);
    }
    const std::size_t row = static_cast<std::size_t>(zone) * (static_cast<std::size_t>(N_) + 1);
    const float* column = columns_[0].data() + row;
    const float* line = d_.seeds[0].data() + row;
    double table = 0;
    const double f = x_[item];
    for (int o = 1; o <= N_; ++o) {
        const double T = column[o];
        table += T * T * (factor[o] * f - 1) * factor[o];
    }
    for (int dd = 1; dd <= N_; ++dd) {
        const double T = line[dd];
        table += T * T * (f * factor[dd] - 1) * factor[dd];
    }
    return 2 * link + 2 * ctx_.params.ODz * table;
}

// The modelled volumes, then per departure interval the destination and origin
// derivatives (U: the zone derivatives) at the factors in x_, y_.
bool OriginDestinationFactors::Passes() {
    Volumes();
    // Per link the weight of its flows in every derivative, (m - c) w.
    linkFactor_.resize(links_.size());
    for (std::size_t l = 0; l < links_.size(); ++l) {
        linkFactor_[l] = (links_[l]->modelVolume - links_[l]->count) * links_[l]->weight;
    }
    for (int t = 1; t <= K_; ++t) {
        if (K_ > 1) {
            ctx_.host.ProcessPendingMessages();
            if (ctx_.Stopped()) return false;
        }
        // The workers never exceed n. U: one item per zone.
        if (n_ > 0 && ctx_.run.ThreadCount > n_) ctx_.run.ThreadCount = n_;
        if (uni_) {
            team_.Run(ctx_.run.ThreadCount, n_, [this](std::int64_t k) {
                const int zone = range_.first + static_cast<int>(k);
                gx_[I(zone, 1)] = ZoneKernel(zone);
            });
            continue;
        }
        // The destination factors' items, then the origin factors', in one
        // pass of blocks; an item is a pair of zones.
        const std::int64_t pairs = (n_ + 1) / 2;
        team_.Run(ctx_.run.ThreadCount, 2 * pairs, [this, t, pairs](std::int64_t k) {
            const bool isX = k >= pairs;
            const int a = range_.first + 2 * static_cast<int>(k % pairs);
            const int b = a + 1 <= range_.last ? a + 1 : 0;
            if (isX) {
                Kernels(origins_, a, b, t, x_, y_, true, gx_);
            } else {
                Kernels(destinations_, a, b, t, y_, x_, false, gy_);
            }
        });
    }
    ctx_.host.ProcessPendingMessages();
    return !ctx_.Stopped();
}

bool OriginDestinationFactors::Gradient(const std::vector<double>& z, std::vector<double>& g) {
    Load(z);
    if (!Passes()) return false;
    const std::size_t block = static_cast<std::size_t>(uni_ ? 1 : 2) * static_cast<std::size_t>(n_);
    for (int t = 1; t <= K_; ++t) {
        const std::size_t base = static_cast<std::size_t>(t - 1) * block;
        for (int k = 0; k < n_; ++k) {
            g[base + static_cast<std::size_t>(k)] = gx_[I(range_.first + k, t)];
            if (!uni_) g[base + static_cast<std::size_t>(n_ + k)] = gy_[I(range_.first + k, t)];
        }
    }
    return true;
}

bool OriginDestinationFactors::Derivatives(const std::vector<double>& x, const std::vector<double>& y,
                                           std::vector<double>& gx, std::vector<double>& gy) {
    x_ = x;
    y_ = y;
    const bool ok = Passes();
    gx = gx_;
    gy = gy_;
    return ok;
}

bool OriginDestinationFactors::Write(int t) {
    const int table = d_.perInterval ? t : 0;
    RefinedTableWriter writer(ctx_, table);
    if (!writer.Start()) return false;
    std::vector<double> row(static_cast<std::size_t>(N_) + 1, 0.0);
    for (int o = 1; o <= N_; ++o) {
        for (int dd = 1; dd <= N_; ++dd) {
            row[static_cast<std::size_t>(dd)] = d_.Seed(t - 1, o, dd) * (x_[I(o, t)] * y_[I(dd, t)] * s_ - 1);
        }
        if (!writer.Row(o, row)) return false;
    }
    if (!writer.Finish()) return false;
    std::vector<std::vector<double>> lines{{s_}};
    for (int zone = 1; zone <= N_; ++zone) {
        const std::size_t i = I(zone, t);
        lines.push_back(uni_ ? std::vector<double>{x_[i]} : std::vector<double>{x_[i], y_[i]});
    }
    return WriteODFactorLines(ctx_, table, lines);
}

void RefineOriginDestinationFactors(Context& ctx, RefinementData& d) { OriginDestinationFactors(ctx, d).Run(); }

}  // namespace kez
