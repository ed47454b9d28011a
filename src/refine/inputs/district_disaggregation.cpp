/*
 * Builds a refined zone-to-zone table from the district-to-district trips and the ground counts by
 * fitting per-zone factors with a gradient search. ReadZoneTimes and the district readers feed
 * BuildWeights, which fixes each cell's disaggregation weight. Objective and Gradient both call
 * Load and then Volumes, so the cell values, district sums and link model volumes they read always
 * belong to the same vector z. With TimeAdjust the weights are rebuilt and the search rerun three
 * times, each from the factors the previous search left in x_ and y_. The table and factors are
 * written only after the last search.
 */
#include "refine/inputs/district_disaggregation.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/project_paths.h"
#include "model/text/text_format.h"
#include "refine/inputs/district_readers.h"
#include "refine/inputs/number_scanner.h"
#include "refine/inputs/record_lists.h"
#include "refine/inputs/refine_data.h"
#include "refine/inputs/refine_files.h"
#include "refine/inputs/seed_tables.h"
#include "refine/refine_output.h"
#include "refine/refine_state.h"
#include "refine/search/gradient_search.h"
#include "refine/search/worker_pass.h"
#include "refine/search/zone_factors.h"

namespace kez {

// Clamping the exponent at -80 keeps TimeRatio's denominator from reaching zero for long times;
// when both a cell time and its mean exceed 80/constant, both give exp(-80) and their ratio is 1.
double BoundedExp(double u) { return std::exp(u > -80 ? u : -80.0); }

namespace {

// A time missing from a short line of a time file.
constexpr float kMissingTime = 7200;

}  // namespace

// Every file of workers 0..PathThreadCount must exist, and a negative thread count still reads
// file 0. Files are read in order, so an origin line in a later file overwrites that origin's row
// from an earlier one.
bool ReadZoneTimes(Context& ctx, int zones, std::vector<float>& times) {
    const std::size_t side = static_cast<std::size_t>(zones) + 1;
    times.assign(side * side, kMissingTime);
    const std::string folder = TempFolder(ctx);
    for (int k = 0; k <= std::max(ctx.run.PathThreadCount, 0); ++k) {
        const std::string path = ctx.files.Resolve(folder, "HTimes" + std::to_string(k) + ".tmp");
        std::string text;
        if (!ctx.files.Exists(path) || !ReadWholeFile(ctx.files, path, text)) {
            CannotFind(ctx, path);
            return false;
        }
        NumberScanner s(text);
        while (!s.Exhausted()) {
            NumberScanner line(s.Line());
            std::int64_t origin = 0;
            // Lines without a valid origin number in 1..zones are skipped rather than treated as
            // errors.
            if (!line.Integer(origin) || origin < 1 || origin > zones) continue;
            for (int d = 1; d <= zones; ++d) {
                double t = 0;
                const bool read = line.Real(t);
                times[static_cast<std::size_t>(origin) * side + static_cast<std::size_t>(d)] =
                    read ? static_cast<float>(t) : kMissingTime;
            }
        }
    }
    return true;
}

namespace {

class Disaggregation {
public:
    Disaggregation(Context& ctx, RefinementData& d)
        : ctx_(ctx), d_(d), p_(ctx.params), N_(d.zones), side_(static_cast<std::size_t>(d.zones) + 1),
          links_(CountedLinksInOrder(d)) {
        // Only zones of this range are searched; the first 2*k_ variables of z are their origin
        // and destination factors, and every other zone keeps factor 1.
        range_ = AdjustedZoneRange(ctx, N_);
        k_ = range_.Count();
    }

    void Run() {
        useMask_ = p_.AddODMask == 'Y';
        if (!ReadDistricts()) return;
        // With no districts there is nothing to fit, and Run returns without writing anything.
        if (D_ == 0) return;
        // Factors start at 1 and additions at 0, so the first weights and scale are those of the
        // plain disaggregation; without an OD mask, mask_ stays 1 everywhere.
        x_.assign(side_, 1.0);
        y_.assign(side_, 1.0);
        mask_.assign(side_ * side_, 1);
        c_.assign(side_ * side_, 0.0);
        if (useMask_) {
            std::vector<bool> mask;
            ReadODMask(ctx_, false, mask);
            if (ctx_.Stopped()) return;
            for (int o = 1; o <= N_; ++o) {
                for (int dd = 1; dd <= N_; ++dd) {
                    // A mask shorter than the cell grid leaves the remaining cells unmasked;
                    // masked_ lists the kept cells in row-major order, which fixes the order of
                    // their additions in z and in the factors file.
                    const bool kept = Cell(o, dd) < mask.size() && mask[Cell(o, dd)];
                    mask_[Cell(o, dd)] = kept ? 1 : 0;
                    if (kept) masked_.push_back({o, dd});
                }
            }
            // Cell flows depend only on the link records, so they are built once, before any fit.
            BuildCellFlows();
        }
        // Per-zone record lists, grouped by counted link, are what ZoneGradient walks for the
        // origin and the destination derivatives.
        origins_ = BuildZoneRecordLists(d_, links_, true);
        destinations_ = BuildZoneRecordLists(d_, links_, false);
        todo_.assign(side_, 0);
        gx_.assign(side_, 0.0);
        gy_.assign(side_, 0.0);

        // Example: with k_ = 3 and 5 masked cells, z has 11 entries: origin factors 0..2,
        // destination factors 3..5 and additions 6..10.
        const std::size_t variables = 2 * static_cast<std::size_t>(k_) + masked_.size();
        std::vector<double> z(variables, 1.0);
        for (std::size_t j = 0; j < masked_.size(); ++j) z[2 * static_cast<std::size_t>(k_) + j] = 0;
        // With TimeAdjust the weights depend on the fitted factors through the district mean
        // times, so weights and search alternate three times while z carries over between fits.
        const int fits = p_.TimeAdjust == 'Y' ? 3 : 1;
        double firstOriginal = -1;
        for (int fit = 1; fit <= fits; ++fit) {
            if (!BuildWeights()) return;
            // The scale is computed after the weights because it uses W_; without AllowFactor s_
            // stays 1.
            s_ = p_.AllowFactor == 'Y' ? Scale() : 1.0;
            ctx_.refine->UniformScale = s_;
            double rmse = 0;
            ShowStatusText(ctx_, "Objective: " + FormatFixed(Objective(z, rmse), 0, 1));
            SearchProblem problem;
            problem.objective = [this](const std::vector<double>& v, double& r) { return Objective(v, r); };
            problem.gradient = [this](const std::vector<double>& v, std::vector<double>& g) { return Gradient(v, g); };
            problem.project = [this](const std::vector<double>& v, std::vector<double>& g) { Project(v, g); };
            problem.clip = [this](std::vector<double>& v, std::vector<double>& g) { Clip(v, g); };
            // The initial step grows with the square root of the factor count: k_ = 50 gives 0.1 *
            // 10 = 1.
            problem.h0 = 0.1 * std::sqrt(2.0 * k_);
            double original = 0;
            if (!RunGradientSearch(ctx_, problem, z, original)) return;
            // Only the first fit's reported `original` is kept; it is compared with the final link
            // rmse below.
            if (firstOriginal < 0) firstOriginal = original;
        }
        double rmse = 0;
        // Recomputing at the final z leaves x_, y_, c_, the rmse values and the district sums in
        // step with what is reported and written.
        const double objective = Objective(z, rmse);
        // Cells whose origin or destination lies in the range: k rows and k columns of N cells,
        // less the k*k cells counted twice. N = 10 and k = 3 give 60 - 9 = 51.
        const long long affected = 2LL * k_ * N_ - static_cast<long long>(k_) * k_;
        AddHistoryLine(ctx_, "Adjusted link rmse: " + FormatReal(rmse));
        AddHistoryLine(ctx_, "Adjusted OD table rmse: " + FormatReal(districtRmse_));
        AddHistoryLine(ctx_, "Adjusted OD table rmse w/ single factor: " + FormatReal(districtRmse_));
        AddHistoryLine(ctx_, "OD elements affected: " + std::to_string(affected));
        AddHistoryLine(ctx_, "OD table objective: " + FormatReal(objective));
        if (firstOriginal < rmse) AddHistoryLine(ctx_, "OD convergence failure");
        ShowStatus(ctx_, 621);
        if (ctx_.Stopped()) return;
        // The factors are written only after the table has been written successfully.
        if (Write()) WriteFactors();
    }

private:
    // Cells are row-major over zones + 1 columns, and district pairs over D_ + 1 columns; row and
    // column 0 are unused in both.
    std::size_t Cell(int o, int dd) const { return static_cast<std::size_t>(o) * side_ + static_cast<std::size_t>(dd); }
    std::size_t Pair(int e, int f) const {
        return static_cast<std::size_t>(e) * (static_cast<std::size_t>(D_) + 1) + static_cast<std::size_t>(f);
    }
    int District(int zone) const { return district_[static_cast<std::size_t>(zone)]; }
    // A zone not in the district list has district 0, and row and column 0 of trips_ stay 0, so
    // such zones always get zero trips.
    double Trips(int o, int dd) const { return trips_[Pair(District(o), District(dd))]; }
    // Intrazonal cells of zones above InternalZoneCount get weight 0 and never carry trips.
    bool ExternalDiagonal(int o, int dd) const { return o == dd && o > ctx_.model.InternalZoneCount; }

    // The district list and the district table of class 1.
    bool ReadDistricts() {
        ModelState& m = ctx_.model;
        m.ZoneDistrict.assign(side_, 0);
        // The table is read only when there are districts. A failed read still reaches the copy
        // and release below, so the model's arrays are freed on every path.
        const bool ok = ReadDistrictList(ctx_, N_, D_) && (D_ == 0 || ReadDistrictTrips(ctx_, 1, D_));
        district_ = m.ZoneDistrict;
        trips_.assign((static_cast<std::size_t>(D_) + 1) * (static_cast<std::size_t>(D_) + 1), 0.0);
        if (ok && D_ > 0) {
            for (int e = 1; e <= D_; ++e) {
                for (int f = 1; f <= D_; ++f) {
                    trips_[Pair(e, f)] = m.DistrictTrips[static_cast<std::size_t>(e)][static_cast<std::size_t>(f)];
                }
            }
        }
        // Once copied, the model's district arrays are released; the class works only on its own
        // flat copies.
        std::vector<std::vector<double>>().swap(m.DistrictTrips);
        std::vector<int>().swap(m.ZoneDistrict);
        return ok;
    }

    // Each masked cell's flow on each counted link it crosses, in link order.
    void BuildCellFlows() {
        // index maps a cell to its position in masked_, or -1 for a cell without an addition.
        std::vector<int> index(side_ * side_, -1);
        for (std::size_t j = 0; j < masked_.size(); ++j) index[Cell(masked_[j].o, masked_[j].d)] = static_cast<int>(j);
        cellFlows_.assign(masked_.size(), {});
        for (std::size_t l = 0; l < links_.size(); ++l) {
            for (const LinkODRecord& r : links_[l]->records) {
                const int j = index[Cell(r.Orig, r.Dest)];
                if (j < 0) continue;
                auto& flows = cellFlows_[static_cast<std::size_t>(j)];
                // All records of link l are met before any of link l + 1, so each cell gets one
                // entry per link, summing that link's records of the cell.
                if (flows.empty() || flows.back().first != l) flows.push_back({l, 0.0});
                flows.back().second += r.v;
            }
        }
    }

    bool BuildWeights() {
        // The times are read again on each fit because they are freed at the end. A missing time
        // file or a failed weight read ends the run.
        if (!ReadZoneTimes(ctx_, N_, times_)) return false;
        ModelState& m = ctx_.model;
        a_.assign(side_, 1.0);
        b_.assign(side_, 1.0);
        // Without the district attribute every trip-end weight is 1. With it, a failed read still
        // releases the model arrays before returning false.
        if (ctx_.model.network.DistrictAttributePresent) {
            m.ZoneOriginWeights.assign(side_, 0.0);
            m.ZoneDestinationWeights.assign(side_, 0.0);
            const bool ok = ReadZoneTripEndWeights(ctx_, N_);
            if (ok) {
                a_ = m.ZoneOriginWeights;
                b_ = m.ZoneDestinationWeights;
            }
            std::vector<double>().swap(m.ZoneOriginWeights);
            std::vector<double>().swap(m.ZoneDestinationWeights);
            if (!ok) return false;
        }
        // District mean times weighted by the current factors and trip-end weights.
        const std::size_t pairs = (static_cast<std::size_t>(D_) + 1) * (static_cast<std::size_t>(D_) + 1);
        std::vector<double> timeSum(pairs, 0.0), weightSum(pairs, 0.0);
        for (int o = 1; o <= N_; ++o) {
            for (int dd = 1; dd <= N_; ++dd) {
                // On the first fit x_ and y_ are all 1, so the means are weighted by trip ends
                // only; later fits weight them by the fitted factors.
                const double w = x_[static_cast<std::size_t>(o)] * a_[static_cast<std::size_t>(o)] *
                                 y_[static_cast<std::size_t>(dd)] * b_[static_cast<std::size_t>(dd)];
                const std::size_t pair = Pair(District(o), District(dd));
                timeSum[pair] += times_[Cell(o, dd)] * w;
                weightSum[pair] += w;
            }
        }
        W_.assign(side_ * side_, 0.0);
        for (int o = 1; o <= N_; ++o) {
            for (int dd = 1; dd <= N_; ++dd) {
                double g = 1;
                if (p_.TimeAdjust == 'Y') {
                    const std::size_t pair = Pair(District(o), District(dd));
                    // A district pair with no weight gets mean 0. Example: constant 0.1, t = 20
                    // and mean 10 give exp(-2)/exp(-1), about 0.37, so cells slower than their
                    // pair's mean are weighted down and quicker ones up.
                    const float mean = weightSum[pair] > 0 ? static_cast<float>(timeSum[pair] / weightSum[pair]) : 0.0f;
                    g = TimeRatio(p_.DisaggConstant, times_[Cell(o, dd)], mean);
                }
                const double h = ExternalDiagonal(o, dd) ? 0.0 : 1.0;
                // W_ holds no factors or scale, so it stays fixed for the whole search of one fit.
                W_[Cell(o, dd)] = a_[static_cast<std::size_t>(o)] * b_[static_cast<std::size_t>(dd)] * g * h;
            }
        }
        std::vector<float>().swap(times_);
        return true;
    }

    // Weighted counts over the weighted flows of the disaggregated district table.
    double Scale() const {
        // These are the flows at factors 1 with no additions. A weighted count total of 1200 over
        // weighted flows of 1000 gives s_ = 1.2, and non-positive flows leave s_ at 1.
        double flows = 0;
        for (const CountedLink* c : links_) {
            double sum = 0;
            for (const LinkODRecord& r : c->records) sum += r.v * W_[Cell(r.Orig, r.Dest)] * Trips(r.Orig, r.Dest);
            flows += c->weight * sum;
        }
        return flows > 0 ? d_.WeightedCountTotal / flows : 1.0;
    }

    // z: the origin factors of the range, its destination factors, the masked cells' additions.
    void Load(const std::vector<double>& z) {
        // Zones outside the range are never written here, so their factors stay 1.
        for (int i = 0; i < k_; ++i) {
            x_[static_cast<std::size_t>(range_.first + i)] = z[static_cast<std::size_t>(i)];
            y_[static_cast<std::size_t>(range_.first + i)] = z[static_cast<std::size_t>(k_ + i)];
        }
        for (std::size_t j = 0; j < masked_.size(); ++j) {
            c_[Cell(masked_[j].o, masked_[j].d)] = z[2 * static_cast<std::size_t>(k_) + j];
        }
    }

    // The value is s*W*T*(x*y + c), and the addition counts only where mask_ is 1. Example: s =
    // 1.2, W = 0.5, T = 100, x = 1.1, y = 0.9 and c = 0.01 give 60*(0.99 + 0.01) = 60. Because W
    // and T multiply the addition too, it vanishes on external diagonals and for unlisted zones.
    double CellValue(int o, int dd) const {
        const std::size_t c = Cell(o, dd);
        double f = x_[static_cast<std::size_t>(o)] * y_[static_cast<std::size_t>(dd)];
        if (useMask_) f += c_[c] * mask_[c];
        return s_ * W_[c] * Trips(o, dd) * f;
    }

    // The district sums S and the modelled volumes m at the current factors.
    void Volumes() {
        // Everything is recomputed from scratch; Objective and Gradient both call this right after
        // Load.
        sums_.assign((static_cast<std::size_t>(D_) + 1) * (static_cast<std::size_t>(D_) + 1), 0.0);
        cells_.assign(side_ * side_, 0.0);
        for (int o = 1; o <= N_; ++o) {
            for (int dd = 1; dd <= N_; ++dd) {
                const double v = CellValue(o, dd);
                cells_[Cell(o, dd)] = v;
                sums_[Pair(District(o), District(dd))] += v;
            }
        }
        for (CountedLink* c : links_) {
            double m = 0;
            // A link's model volume is each record's share times the current value of its cell.
            for (const LinkODRecord& r : c->records) m += r.v * cells_[Cell(r.Orig, r.Dest)];
            c->modelVolume = m;
        }
    }

    // JB; sets the link RMSE (over WeightTotal) and the district RMSE.
    double Objective(const std::vector<double>& z, double& rmse) {
        Load(z);
        Volumes();
        const double link = CountSquares(links_);
        double district = 0;
        for (int e = 1; e <= D_; ++e) {
            for (int f = 1; f <= D_; ++f) {
                const double diff = trips_[Pair(e, f)] - sums_[Pair(e, f)];
                district += diff * diff;
            }
        }
        rmse = d_.WeightTotal > 0 ? std::sqrt(link / d_.WeightTotal) : 0;
        // The sum is divided by D_*D_; D_ is at least 1 here because Run stops at 0.
        districtRmse_ = std::sqrt(district / (static_cast<double>(D_) * D_));
        // ODz weighs the district fit against the link fit.
        return link + p_.ODz * district;
    }

    // The derivative with respect to the origin factor of zone `zone` (byOrigin)
    // or its destination factor.
    double ZoneGradient(int zone, bool byOrigin) const {
        // This needs Volumes at the same z, since it reads sums_ and each link's modelVolume.
        const ZoneRecordLists& lists = byOrigin ? origins_ : destinations_;
        const std::vector<double>& partner = byOrigin ? y_ : x_;
        const std::size_t item = static_cast<std::size_t>(zone);
        double link = 0;
        for (std::uint32_t gi = lists.zoneStart[item]; gi < lists.zoneStart[item + 1]; ++gi) {
            double sum = 0;
            for (std::uint32_t e = lists.groupStart[gi]; e < lists.groupStart[gi + 1]; ++e) {
                const int other = lists.partner[e];
                const double v = lists.summed ? lists.sum[e] : lists.value[e];
                const int o = byOrigin ? zone : other, dd = byOrigin ? other : zone;
                // sum is the derivative of this link's model volume by the zone's factor: each
                // record's share times s*W*T times the partner factor. The additions do not depend
                // on the factor.
                sum += s_ * v * W_[Cell(o, dd)] * partner[static_cast<std::size_t>(other)] * Trips(o, dd);
            }
            const CountedLink& c = *links_[static_cast<std::size_t>(lists.groupLink[gi])];
            link += c.weight * (c.modelVolume - c.count) * sum;
        }
        // partial[f] collects, per partner district, the derivative of that district sum without
        // s_; s_ is applied once in the return.
        std::vector<double> partial(static_cast<std::size_t>(D_) + 1, 0.0);
        const int own = District(zone);
        for (int k = 1; k <= N_; ++k) {
            const int o = byOrigin ? zone : k, dd = byOrigin ? k : zone;
            partial[static_cast<std::size_t>(District(k))] +=
                W_[Cell(o, dd)] * partner[static_cast<std::size_t>(k)] * Trips(o, dd);
        }
        double district = 0;
        for (int f = 1; f <= D_; ++f) {
            const std::size_t pair = byOrigin ? Pair(own, f) : Pair(f, own);
            district += (sums_[pair] - trips_[pair]) * partial[static_cast<std::size_t>(f)];
        }
        return 2 * (link + s_ * p_.ODz * district);
    }

    double CellGradient(std::size_t j) const {
        const int o = masked_[j].o, dd = masked_[j].d;
        // unit is the derivative of the cell's value by its addition. Each link the cell crosses
        // adds weight*(model - count)*flow*unit, and its own district pair adds ODz*(S - T)*unit.
        const double unit = s_ * W_[Cell(o, dd)] * Trips(o, dd);
        double link = 0;
        for (const auto& [l, flow] : cellFlows_[j]) {
            const CountedLink& c = *links_[l];
            link += c.weight * (c.modelVolume - c.count) * flow * unit;
        }
        const std::size_t pair = Pair(District(o), District(dd));
        return 2 * (link + p_.ODz * (sums_[pair] - trips_[pair]) * unit);
    }

    bool Gradient(const std::vector<double>& z, std::vector<double>& g) {
        Load(z);
        Volumes();
        for (const bool isX : {false, true}) {
            std::fill(todo_.begin(), todo_.end(), 0);
            if (k_ > 0) std::fill(todo_.begin() + range_.first, todo_.begin() + range_.last + 1, 1);
            RunWorkerPass(ctx_, range_.first, range_.last, todo_, isX ? gx_ : gy_,
                          [this, isX](int zone) { return ZoneGradient(zone, isX); });
        }
        for (int i = 0; i < k_; ++i) {
            g[static_cast<std::size_t>(i)] = gx_[static_cast<std::size_t>(range_.first + i)];
            g[static_cast<std::size_t>(k_ + i)] = gy_[static_cast<std::size_t>(range_.first + i)];
        }
        for (std::size_t j = 0; j < masked_.size(); ++j) g[2 * static_cast<std::size_t>(k_) + j] = CellGradient(j);
        // Processing pending messages lets a stop request land, and answering false then ends the
        // search.
        ctx_.host.ProcessPendingMessages();
        return !ctx_.Stopped();
    }

    void Project(const std::vector<double>& z, std::vector<double>& g) const {
        const std::size_t factors = 2 * static_cast<std::size_t>(k_);
        for (std::size_t i = 0; i < factors; ++i) {
            // Components that would push a variable across its bound are zeroed: a factor at
            // MinODxy with a positive derivative, one at MaxODxy with a negative derivative, or an
            // addition at or below 0 with a positive derivative.
            if ((g[i] > 0 && z[i] == p_.MinODxy) || (g[i] < 0 && z[i] == p_.MaxODxy)) g[i] = 0;
        }
        for (std::size_t i = factors; i < z.size(); ++i) {
            if (g[i] > 0 && z[i] <= 0) g[i] = 0;
        }
    }

    void Clip(std::vector<double>& z, std::vector<double>& g) const {
        const std::size_t factors = 2 * static_cast<std::size_t>(k_);
        // Factors are clamped into [MinODxy, MaxODxy] and additions to at least 0, and the
        // gradient component of every clamped variable is zeroed.
        for (std::size_t i = 0; i < z.size(); ++i) {
            const double low = i < factors ? p_.MinODxy : 0.0;
            if (z[i] < low) {
                z[i] = low;
                g[i] = 0;
            } else if (i < factors && z[i] > p_.MaxODxy) {
                z[i] = p_.MaxODxy;
                g[i] = 0;
            }
        }
    }

    // "AddRTrips" holds the refined cells; without a previous smoothed table the
    // blend starts from the plain disaggregation a_o b_d D.
    bool Write() {
        RefinedTableWriter writer(ctx_, 0);
        if (!writer.Start()) return false;
        std::vector<double> row(side_, 0.0), plain(side_, 0.0);
        for (int o = 1; o <= N_; ++o) {
            for (int dd = 1; dd <= N_; ++dd) {
                row[static_cast<std::size_t>(dd)] = CellValue(o, dd);
                // plain is a*b*T without time weighting, scale, factors or additions, and 0 on
                // external diagonals. A failing row stops the write.
                plain[static_cast<std::size_t>(dd)] =
                    ExternalDiagonal(o, dd) ? 0.0
                                            : a_[static_cast<std::size_t>(o)] * b_[static_cast<std::size_t>(dd)] * Trips(o, dd);
            }
            if (!writer.RowBlendedWith(o, row, plain)) return false;
        }
        return writer.Finish();
    }

    bool WriteFactors() {
        // Layout: the scale; then x and y of every zone, which is 1 outside the range; then each
        // masked cell's zone pair with its addition floored at 0. CR LF ends each line.
        std::string text = FormatDefaultReal(s_) + "\r\n";
        for (int z = 1; z <= N_; ++z) {
            text += FormatDefaultReal(x_[static_cast<std::size_t>(z)]) + " " +
                    FormatDefaultReal(y_[static_cast<std::size_t>(z)]) + "\r\n";
        }
        for (const MaskedCell& m : masked_) {
            text += std::to_string(m.o) + " " + std::to_string(m.d) + " " +
                    FormatDefaultReal(std::max(0.0, c_[Cell(m.o, m.d)])) + "\r\n";
        }
        return WriteODFactorText(ctx_, 0, text);
    }

    struct MaskedCell {
        int o = 0, d = 0;
    };

    Context& ctx_;
    RefinementData& d_;
    const ParameterStore& p_;
    int N_;
    std::size_t side_;
    std::vector<CountedLink*> links_;
    // The zones whose factors the search fits; k_ is their count.
    ZoneRange range_;
    int k_ = 0;
    bool useMask_ = false;
    // The number of districts; Run returns early when it is 0.
    int D_ = 0;
    std::vector<int> district_;          // [zone]
    std::vector<double> trips_;          // [Pair(E, F)]
    std::vector<double> a_, b_;          // zone trip-end weights
    std::vector<float> times_;           // [Cell], while the weights are built
    // Per cell, a*b*time ratio, and 0 on external diagonals.
    std::vector<double> W_;              // [Cell]
    std::vector<double> x_, y_;          // [zone]
    // Per cell, 1 where an addition may apply, else 0.
    std::vector<char> mask_;             // [Cell]
    std::vector<double> c_;              // [Cell]: the masked cells' additions
    std::vector<MaskedCell> masked_;     // grows with the mask
    std::vector<std::vector<std::pair<std::size_t, double>>> cellFlows_;  // [masked cell]
    std::vector<double> sums_;           // [Pair]: district sums of the result
    std::vector<double> cells_;          // [Cell]: the result
    ZoneRecordLists origins_, destinations_;
    // Per zone, 1 when the worker pass must compute that zone's derivative.
    std::vector<char> todo_;
    // Per zone, the origin (gx_) and destination (gy_) derivatives from the last worker pass.
    std::vector<double> gx_, gy_;
    // The uniform scale applied to every cell value.
    double s_ = 1;
    // Set by every Objective call as the root of the mean squared district difference.
    double districtRmse_ = 0;
};

}  // namespace

// One refinement: nothing is written when the district list is empty or any read fails.
void RefineByDisaggregation(Context& ctx, RefinementData& d) { Disaggregation(ctx, d).Run(); }

}  // namespace kez
