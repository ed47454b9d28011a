// Preparation of the refinement data from the loading's work files.
#include "refine/inputs/refine_data.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "model/tables/od_rows.h"
#include "model/text/text_format.h"
#include "platform/text_reader.h"
#include "refine/inputs/count_files.h"
#include "refine/inputs/number_scanner.h"
#include "refine/inputs/refine_files.h"
#include "refine/inputs/seed_tables.h"
#include "refine/refine_output.h"

namespace kez {
namespace {

// The line that ends the header of a ground file: ParseGround skips lines until one whose first
// integer equals this value, and a file that ends before it is a bad file.
constexpr std::int64_t kGroundHeaderEnd = 32001000;

// A ground-file record held in one flat list until every counted link's record count, and so its
// bucket layout, is known.
struct PendingRecord {
    // The position in all_, from CountedOf, so the record can be routed to its CountedLink without
    // another look-up.
    std::uint32_t link;  // global counted-link number
    LinkODRecord record;
};

// The steps of the preparation; they share the counted-link list all_ and offset_, so their order
// in Run matters.
class Preparation {
public:
    Preparation(Context& ctx, RefinementData& data, bool perInterval)
        : ctx_(ctx), p_(ctx.params), d_(data), perInterval_(perInterval) {}

    // The order is needed: NumberCountedLinks must come before any CountedOf call. ReadSeeds must
    // come before Shares, which divides by the seeds. SubtractPreviousChange lowers the seeds only
    // after the shares are taken. A false return leaves the data partly filled.
    void Run() {
        const int links = std::max(ctx_.model.network.LinkCount, 0);
        links_ = links;
        // The data is reset here, so a second call never keeps links or records of an earlier one.
        d_ = RefinementData();
        d_.perInterval = perInterval_;
        d_.zones = ctx_.model.network.NetworkZoneCount;
        // Single period: intervalEnd, first and last are all 1. Per interval: for example
        // ReportIntervalBegin 0 and ReportIntervalEnd 3 give first 1 and last 3.
        d_.intervalEnd = perInterval_ ? std::max(p_.ReportIntervalEnd, 1) : 1;
        d_.first = perInterval_ ? std::clamp(p_.ReportIntervalBegin, 1, d_.intervalEnd) : 1;
        d_.last = d_.intervalEnd;
        d_.intervals.resize(static_cast<std::size_t>(d_.intervalEnd));
        // Every link starts as counted by direction; only GrdWeight.tmp can make it two-way ('b').
        d_.LinkCountKind.assign(static_cast<std::size_t>(links) + 1, 'd');
        if (!ReadLinkInputs()) return;
        ctx_.host.ProcessPendingMessages();
        if (ctx_.Stopped()) return;
        NumberCountedLinks();
        if (!Totals()) return;
        if (!ReadGround()) return;
        if (!ReadLoadedVolumes()) return;
        if (!ReadSeeds()) return;
        Shares();
        if (!SubtractPreviousChange()) return;
        // For refinement methods other than B, E, M and W, the shares are turned back into flows
        // with the seed of the record's cell, after any previous change has been subtracted from
        // that seed.
        if (p_.TableRefine != 'B' && p_.TableRefine != 'E' && p_.TableRefine != 'M' && p_.TableRefine != 'W') {
            for (CountedLink* c : all_) {
                for (LinkODRecord& r : c->records) r.v *= d_.Seed(d_.SeedIndexOf(r), r.Orig, r.Dest);
            }
        }
    }

private:
    std::string Temp(const std::string& name) { return ctx_.files.Resolve(TempFolder(ctx_), name); }
    std::string Reports(const std::string& name) { return ctx_.files.Resolve(ReportsFolder(ctx_), name); }

    // Host messages are pumped before the check, so a stop request that is still queued is seen
    // here.
    bool Stopped() {
        ctx_.host.ProcessPendingMessages();
        return ctx_.Stopped();
    }

    // Reads a whole optional work file; false after a fatal error.
    bool ReadOptional(const std::string& path, std::string& text, bool& present) {
        // A missing file is not an error: the result is true with present false, and the text is
        // left as it was, so callers read it only when present.
        present = ctx_.files.Exists(path);
        if (!present) return true;
        if (!ReadWholeFile(ctx_.files, path, text)) {
            ProblemReading(ctx_, path);
            return false;
        }
        return true;
    }

    // Fills countsByLink_ and weights_ and sets LinkCountKind. A malformed line in any file ends
    // the read as a fatal error.
    bool ReadLinkInputs() {
        const std::size_t n = static_cast<std::size_t>(links_) + 1;
        const int E = d_.intervalEnd;
        // Sized for every interval up to intervalEnd, so the index is i - 1, but only intervals
        // first..last are filled.
        countsByLink_.assign(static_cast<std::size_t>(E), {std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)});
        std::array<std::vector<double>, 2> base{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
        // Without uniform weights, a link absent from GrdWeight.tmp keeps weight 0.
        weights_.assign(n, p_.UniformLinkWeights == 'Y' ? 1.0 : 0.0);
        std::string text;
        bool present = false;
        // Base volumes.
        std::string path = Temp("BaseVols.tmp");
        if (!ReadOptional(path, text, present)) return false;
        if (present) {
            NumberScanner s(text);
            while (!s.AtEnd()) {
                std::int64_t link = 0;
                double ab = 0, ba = 0;
                // A line that does not give a link and two reals is fatal. A link number out of
                // range is skipped without error.
                if (!s.Integer(link) || !s.Real(ab) || !s.Real(ba)) return Bad(path);
                if (link >= 0 && link <= links_) {
                    base[0][static_cast<std::size_t>(link)] = ab * p_.BaseMultiplier;
                    base[1][static_cast<std::size_t>(link)] = ba * p_.BaseMultiplier;
                }
                s.NextLine();
            }
        }
        // Counts of each count interval.
        for (int i = d_.first; i <= d_.last; ++i) {
            path = Temp("GrdCount" + std::to_string(i) + ".tmp");
            if (!ReadOptional(path, text, present)) return false;
            if (!present) continue;
            NumberScanner s(text);
            auto& counts = countsByLink_[static_cast<std::size_t>(i - 1)];
            while (!s.AtEnd()) {
                std::int64_t link = 0, dir = 0;
                double c = 0;
                if (!s.Integer(link) || !s.Integer(dir) || !s.Real(c)) return Bad(path);
                // Lines with a count that is not positive, or a link or direction out of range,
                // are dropped. Repeated lines add up: "12 0 50" and "12 0 30" give 80.
                if (c > 0 && link >= 1 && link <= links_ && (dir == 0 || dir == 1)) {
                    counts[static_cast<std::size_t>(dir)][static_cast<std::size_t>(link)] += c;
                }
                s.NextLine();
            }
        }
        // Weights and count kinds.
        path = Temp("GrdWeight.tmp");
        if (!ReadOptional(path, text, present)) return false;
        if (present) {
            NumberScanner s(text);
            while (!s.AtEnd()) {
                std::int64_t link = 0;
                double w = 0;
                if (!s.Integer(link) || !s.Real(w)) return Bad(path);
                // The first character after the weight: 'B' or 'b' makes the link a two-way count,
                // and anything else, or nothing, counts by direction.
                const char flag = s.FlagOnLine();
                if (link >= 0 && link <= links_) {
                    // Under uniform weights the weight read from the file is ignored and set to 1.
                    weights_[static_cast<std::size_t>(link)] = p_.UniformLinkWeights == 'Y' ? 1.0 : w;
                    d_.LinkCountKind[static_cast<std::size_t>(link)] = flag == 'B' || flag == 'b' ? 'b' : 'd';
                }
                s.NextLine();
            }
        }
        // A link with a direction split counts by direction.
        std::vector<bool> split(n, false);
        for (int i = d_.first; i <= d_.last; ++i) {
            ReadSplitLinks(ctx_, split, i);
            if (ctx_.Stopped()) return false;
            for (std::size_t l = 1; l < n; ++l) {
                // A link with a direction split in any count interval is counted by direction.
                if (split[l] && d_.LinkCountKind[l] == 'b') d_.LinkCountKind[l] = 'd';
            }
        }
        // Base volumes out, each direction by its own base; then, with LinksInclude
        // 'C', a two-way link's count joins its A->B direction.
        for (int i = d_.first; i <= d_.last; ++i) {
            auto& counts = countsByLink_[static_cast<std::size_t>(i - 1)];
            for (int dir = 0; dir < 2; ++dir) {
                for (std::size_t l = 1; l < n; ++l) {
                    double& c = counts[static_cast<std::size_t>(dir)][l];
                    // Only counted directions lose their base. A count that falls to its base or
                    // below becomes 0.01, so the direction stays counted. For example, a count of
                    // 40 with a base of 55 becomes 0.01.
                    if (c > 0) {
                        c -= base[static_cast<std::size_t>(dir)][l];
                        if (c <= 0) c = 0.01;
                    }
                }
            }
            // With 'C', a two-way link has a single counted direction, 0. CountedOf sends records
            // of both directions to it to match.
            if (p_.LinksInclude == 'C') {
                for (std::size_t l = 1; l < n; ++l) {
                    if (d_.LinkCountKind[l] != 'b') continue;
                    counts[0][l] += counts[1][l];
                    counts[1][l] = 0;
                }
            }
        }
        return true;
    }

    // Reports the file and returns false, so a reader can end with `return Bad(path)`.
    bool Bad(const std::string& path) {
        ProblemReading(ctx_, path);
        return false;
    }

    // Each direction with a positive count becomes a CountedLink. index[dir][link] holds its
    // 1-based position in links[dir], or 0 when the direction is not counted.
    void NumberCountedLinks() {
        for (int i = d_.first; i <= d_.last; ++i) {
            CountIntervalData& iv = d_.intervals[static_cast<std::size_t>(i - 1)];
            auto& counts = countsByLink_[static_cast<std::size_t>(i - 1)];
            for (int dir = 0; dir < 2; ++dir) {
                iv.index[static_cast<std::size_t>(dir)].assign(static_cast<std::size_t>(links_) + 1, 0);
                for (int l = 1; l <= links_; ++l) {
                    const double c = counts[static_cast<std::size_t>(dir)][static_cast<std::size_t>(l)];
                    if (c <= 0) continue;
                    CountedLink cl;
                    cl.link = l;
                    cl.count = c;
                    cl.weight = weights_[static_cast<std::size_t>(l)];
                    iv.links[static_cast<std::size_t>(dir)].push_back(std::move(cl));
                    iv.index[static_cast<std::size_t>(dir)][static_cast<std::size_t>(l)] =
                        static_cast<int>(iv.links[static_cast<std::size_t>(dir)].size());
                }
            }
        }
        // The raw counts and weights are no longer needed once they sit in the CountedLinks.
        countsByLink_.clear();
        weights_.clear();
        offset_.assign(static_cast<std::size_t>(d_.intervalEnd), {0, 0});
        // all_ holds pointers into the intervals' link vectors. Those vectors must not grow after
        // this point, or the pointers dangle.
        for (int i = d_.first; i <= d_.last; ++i) {
            for (int dir = 0; dir < 2; ++dir) {
                offset_[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(dir)] =
                    static_cast<std::int64_t>(all_.size());
                for (CountedLink& c : d_.intervals[static_cast<std::size_t>(i - 1)].links[static_cast<std::size_t>(dir)]) {
                    all_.push_back(&c);
                }
            }
        }
    }

    // Sums over every counted link. If either total is zero, the run is stopped with a message,
    // since no average can be taken. For example, weights 1 and 2 with counts 100 and 40 give (100
    // + 80) / 3 = 60.
    bool Totals() {
        for (const CountedLink* c : all_) {
            d_.WeightTotal += c->weight;
            d_.WeightedCountTotal += c->weight * c->count;
        }
        d_.GroundCountTotal = static_cast<int>(all_.size());
        if (d_.WeightTotal != 0 && d_.WeightedCountTotal != 0) {
            d_.AverageWeightedCount = d_.WeightedCountTotal / d_.WeightTotal;
            AddHistoryLine(ctx_, "Average weighted count: " + FormatReal(d_.AverageWeightedCount));
            AddHistoryLine(ctx_, "Number of ground counts: " + std::to_string(d_.GroundCountTotal));
            return true;
        }
        ctx_.StopRun();
        ShowMessageBox(ctx_,
                       perInterval_ ? "No links with ground counts or links not weighted!"
                                    : "Total count or total weight is zero!",
                       "Trip Table Refine");
        return false;
    }

    // The global number of the counted link of a record's link direction in
    // count interval i, or -1.
    std::int64_t CountedOf(int i, std::int64_t link, std::int64_t dir) const {
        // -1 means the record lies on no counted direction and is skipped by its caller.
        if (i < d_.first || i > d_.last || link < 1 || link > links_ || dir < 0 || dir > 1) return -1;
        if (p_.LinksInclude == 'C' && d_.LinkCountKind[static_cast<std::size_t>(link)] == 'b') dir = 0;
        const CountIntervalData& iv = d_.intervals[static_cast<std::size_t>(i - 1)];
        const int k = iv.index[static_cast<std::size_t>(dir)][static_cast<std::size_t>(link)];
        // For example, an offset of 7 and a position k of 3 give the global number 9.
        return k > 0 ? offset_[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(dir)] + k - 1 : -1;
    }

    // Each ground file is read once into a flat array; the records are then
    // counting-sorted into their links' buckets.
    bool ReadGround() {
        // Unlike the optional inputs, every ground file must exist. A missing one stops the
        // preparation.
        std::vector<PendingRecord> flat;
        const int files = perInterval_ ? d_.intervalEnd : 1;
        for (int k = 1; k <= files; ++k) {
            const std::string path = Temp(perInterval_ ? "ground" + std::to_string(k) + ".tmp" : "ground.tmp");
            std::string text;
            if (!ctx_.files.Exists(path)) {
                CannotFind(ctx_, path);
                return false;
            }
            if (!ReadWholeFile(ctx_.files, path, text)) return Bad(path);
            if (!ParseGround(path, text, flat)) return false;
        }
        // Bucket sides from the record counts.
        std::vector<std::uint32_t> count(all_.size(), 0);
        for (const PendingRecord& r : flat) ++count[r.link];
        std::vector<std::size_t> bucketBase(all_.size() + 1, 0);
        for (std::size_t g = 0; g < all_.size(); ++g) {
            CountedLink& c = *all_[g];
            const std::uint32_t m = count[g];
            c.bucketSide = BucketSideOf(m);
            const std::size_t buckets = static_cast<std::size_t>(c.bucketSide) * static_cast<std::size_t>(c.bucketSide);
            c.bucketStart.assign(buckets + 1, 0);
            c.records.resize(m);
            bucketBase[g + 1] = bucketBase[g] + buckets;
        }
        // Bucket lengths, offsets, then the records in file order.
        std::vector<std::uint32_t> fill(bucketBase.back(), 0);
        // First pass: the length of each bucket. The prefix pass below turns the lengths into
        // starts and reuses fill as each bucket's write position. For example, lengths 2, 0 and 3
        // give starts 0, 2 and 2, with an end of 5.
        for (const PendingRecord& r : flat) {
            const CountedLink& c = *all_[r.link];
            ++fill[bucketBase[r.link] + static_cast<std::size_t>(BucketOf(c.bucketSide, r.record.Orig, r.record.Dest))];
        }
        for (std::size_t g = 0; g < all_.size(); ++g) {
            CountedLink& c = *all_[g];
            const std::size_t buckets = c.bucketStart.size() - 1;
            std::uint32_t at = 0;
            for (std::size_t b = 0; b < buckets; ++b) {
                c.bucketStart[b] = at;
                at += fill[bucketBase[g] + b];
                fill[bucketBase[g] + b] = c.bucketStart[b];
            }
            c.bucketStart[buckets] = at;
        }
        // Records are placed in file order, so within a bucket they keep their file order until
        // the sort.
        for (const PendingRecord& r : flat) {
            CountedLink& c = *all_[r.link];
            const std::size_t slot = bucketBase[r.link] + static_cast<std::size_t>(BucketOf(c.bucketSide, r.record.Orig, r.record.Dest));
            c.records[fill[slot]++] = r.record;
        }
        // Swapping with an empty vector releases the flat list's memory before the sort.
        std::vector<PendingRecord>().swap(flat);
        // Each bucket in OD-key order, equal keys by class (an insertion sort: a
        // bucket holds a few records, and equal entries keep their file order).
        for (CountedLink* c : all_) {
            for (std::size_t b = 0; b + 1 < c->bucketStart.size(); ++b) {
                LinkODRecord* first = c->records.data() + c->bucketStart[b];
                LinkODRecord* last = c->records.data() + c->bucketStart[b + 1];
                // An empty bucket is passed over (first == last). The loop stops at a predecessor
                // with a smaller key, or with an equal key and a class not above, so records with
                // equal key and class keep their order.
                for (LinkODRecord* i = first + (first < last ? 1 : 0); i < last; ++i) {
                    const LinkODRecord r = *i;
                    const std::int64_t key = d_.KeyOf(r);
                    LinkODRecord* j = i;
                    while (j > first) {
                        const LinkODRecord& q = *(j - 1);
                        const std::int64_t qk = d_.KeyOf(q);
                        if (qk < key || (qk == key && q.tclass <= r.tclass)) break;
                        *j = q;
                        --j;
                    }
                    *j = r;
                }
            }
            d_.RecordCount += static_cast<std::int64_t>(c->records.size());
        }
        AddHistoryLine(ctx_, "Paij Size: " + std::to_string(d_.RecordCount));
        return !Stopped();
    }

    // Appends the records of counted directions to flat. Any record that cannot be read, or that
    // has a zone or departure out of range, makes the whole file bad.
    bool ParseGround(const std::string& path, const std::string& text, std::vector<PendingRecord>& flat) {
        NumberScanner s(text);
        // Header: one link a line up to the end mark.
        for (;;) {
            std::int64_t link = 0;
            if (s.AtEnd() || !s.Integer(link)) return Bad(path);
            s.NextLine();
            if (link == kGroundHeaderEnd) break;
        }
        std::int64_t lines = 0;
        while (!s.AtEnd()) {
            std::int64_t link = 0, dir = 0, o = 0, dd = 0, unused = 0, onLink = 0, departure = 0, tclass = 0;
            double trips = 0;
            // Nine fields a line. The fifth is read only so that the sixth, the trips, lands in
            // place.
            if (!s.Integer(link) || !s.Integer(dir) || !s.Integer(o) || !s.Integer(dd) || !s.Integer(unused) ||
                !s.Real(trips) || !s.Integer(onLink) || !s.Integer(departure) || !s.Integer(tclass)) {
                return Bad(path);
            }
            s.NextLine();
            // A stop is checked once every 65536 lines.
            if ((++lines & 0xFFFF) == 0 && Stopped()) return false;
            // Per interval, the count interval comes from the onLink field, clamped so that a
            // stray value cannot overflow; values outside first..last are rejected by CountedOf.
            const int interval = perInterval_ ? static_cast<int>(std::clamp<std::int64_t>(onLink, -1, 256)) : 1;
            const std::int64_t g = CountedOf(interval, link, dir);
            // Records of uncounted directions are dropped before the zone checks, so a bad zone
            // there does not fail the file.
            if (g < 0) continue;
            if (o < 1 || o > d_.zones || dd < 1 || dd > d_.zones) return Bad(path);
            if (perInterval_ && (departure < 1 || departure > d_.intervalEnd)) return Bad(path);
            PendingRecord r;
            r.link = static_cast<std::uint32_t>(g);
            // Trips are held as float. A class outside 0..255 is clamped into the byte.
            r.record.v = static_cast<float>(trips);
            r.record.Orig = static_cast<std::int16_t>(o);
            r.record.Dest = static_cast<std::int16_t>(dd);
            r.record.ODInterval = perInterval_ ? static_cast<std::uint8_t>(departure) : 0;
            r.record.tclass = static_cast<std::uint8_t>(std::clamp<std::int64_t>(tclass, 0, 255));
            flat.push_back(r);
        }
        return !Stopped();
    }

    // Each optional groundvol file adds its volumes to the counted directions' loadedVolume.
    // Repeated lines for one direction add up, and lines on uncounted directions are skipped.
    bool ReadLoadedVolumes() {
        for (int i = d_.first; i <= d_.last; ++i) {
            const std::string path = Temp("groundvol" + std::to_string(i) + ".tmp");
            std::string text;
            bool present = false;
            if (!ReadOptional(path, text, present)) return false;
            if (!present) continue;
            NumberScanner s(text);
            while (!s.AtEnd()) {
                std::int64_t link = 0, dir = 0;
                double v = 0;
                if (!s.Integer(link) || !s.Integer(dir) || !s.Real(v)) return Bad(path);
                const std::int64_t g = CountedOf(i, link, dir);
                if (g >= 0) all_[static_cast<std::size_t>(g)]->loadedVolume += v;
                s.NextLine();
            }
        }
        return true;
    }

    bool ReadSeeds() {
        const int N = d_.zones;
        const std::size_t cells = static_cast<std::size_t>(N + 1) * static_cast<std::size_t>(N + 1);
        // One table per departure interval (a single one in single period), indexed o x (N + 1) +
        // dd, with row and column 0 unused.
        d_.seeds.assign(static_cast<std::size_t>(d_.intervalEnd), std::vector<float>(cells, 0.0f));
        const bool methodB = !perInterval_ && p_.TableRefine == 'B';
        // Class 1, except single-period method B, reads its seeds from files. A later pass uses
        // the reports folder's table file, and the first pass uses the temporary AutoTrip file.
        // Both are numbered only per interval, and a missing file is fatal.
        if (p_.RefineClass == 1 && !methodB) {
            const bool later = LaterPass(ctx_);
            for (int t = 1; t <= d_.intervalEnd; ++t) {
                const std::string number = perInterval_ ? std::to_string(t) : std::string();
                const std::string path =
                    later ? Reports("table" + number + ".bin") : Temp("AutoTrip" + number + ".tmp");
                if (!ctx_.files.Exists(path)) {
                    CannotFind(ctx_, path);
                    return false;
                }
                GuardStep(ctx_, [&] {
                    ODRowFile file;
                    file.OpenReadOnly(path);
                    std::vector<double> row(static_cast<std::size_t>(N) + 1, 0.0);
                    const int B = RecordsPerRowFor(N);
                    for (int o = 1; o <= N; ++o) {
                        file.ReadRow(row, o, B, N);
                        // Cells are narrowed to float as they are stored.
                        for (int dd = 1; dd <= N; ++dd) d_.Seed(t - 1, o, dd) = static_cast<float>(row[static_cast<std::size_t>(dd)]);
                    }
                });
                if (Stopped()) return false;
            }
            return true;
        }
        if (perInterval_) {
            BuildIntervalSeedTables(ctx_, d_, p_.RefineClass);
        } else {
            BuildSeedTable(ctx_, d_, p_.RefineClass, methodB);
        }
        return !Stopped();
    }

    // Each record's value becomes its share of the seed cell, flow / seed, capped at 1. odFlowSum
    // keeps the raw flows. For example, flow 30 with seed 120 gives 0.25, and flow 150 gives 1. A
    // seed of 0 gives 1.
    void Shares() {
        for (CountedLink* c : all_) {
            for (LinkODRecord& r : c->records) {
                c->odFlowSum += r.v;
                const float t = d_.Seed(d_.SeedIndexOf(r), r.Orig, r.Dest);
                r.v = t > 0 ? r.v / t : 1.0f;
                r.v = std::min(r.v, 1.0f);
            }
        }
        if (p_.IgnoreOD <= 0) return;
        double flows = 0, loaded = 0;
        for (CountedLink* c : all_) {
            flows += c->odFlowSum;
            loaded += c->loadedVolume;
            // Shares are scaled by loaded volume over OD flow, so a link's OD flows match its
            // loaded volume. A link with no OD flow keeps ratio 1, and per interval its count
            // becomes 1.
            const double ratio = c->odFlowSum > 0 ? c->loadedVolume / c->odFlowSum : 1.0;
            for (LinkODRecord& r : c->records) r.v = static_cast<float>(r.v * ratio);
            if (perInterval_ && c->odFlowSum == 0) c->count = 1;
        }
        AddHistoryLine(ctx_, "Fraction of volume in OD flows after filtering: " +
                                 FormatReal(loaded != 0 ? flows / loaded : flows));
    }

    // Skipped for single-period method B and for per-interval classes other than 1. Otherwise,
    // each interval flagged in AddATripsExists (indexed from 1) has its smoothed change subtracted
    // from its seed table.
    bool SubtractPreviousChange() {
        if (p_.TableRefine == 'B' && !perInterval_) return true;
        if (perInterval_ && p_.RefineClass != 1) return true;
        for (int t = 1; t <= d_.intervalEnd; ++t) {
            if (!ctx_.run.AddATripsExists[static_cast<std::size_t>(t)]) continue;
            const std::string path = Reports(perInterval_ ? "AddATrips" + std::to_string(t) + ".txt" : "AddATrips.txt");
            std::vector<float>& seed = d_.seeds[static_cast<std::size_t>(t - 1)];
            const bool ok = ReadSmoothedChange(ctx_, path, d_.zones, [&](int o, int dd, double v) {
                float& cell = seed[static_cast<std::size_t>(o) * static_cast<std::size_t>(d_.zones + 1) + static_cast<std::size_t>(dd)];
                // Cells are floored at 0: a cell of 5 with a change of 8 becomes 0.
                cell = std::max(0.0f, static_cast<float>(cell - v));
            });
            if (!ok || Stopped()) return false;
        }
        return true;
    }

    Context& ctx_;
    const ParameterStore& p_;
    RefinementData& d_;
    bool perInterval_;
    int links_ = 0;
    std::vector<std::array<std::vector<double>, 2>> countsByLink_;  // [interval - 1][direction][link]
    std::vector<double> weights_;
    std::vector<CountedLink*> all_;
    std::vector<std::array<std::int64_t, 2>> offset_;  // [interval - 1][direction]: global number of k = 1
};

}  // namespace

// A fresh Preparation on each call; the data is reset before it is read. After a failure, the data
// is left partly filled, and the error or stop has already been reported.
void PrepareRefinementData(Context& ctx, RefinementData& data, bool perInterval) {
    Preparation(ctx, data, perInterval).Run();
}

}  // namespace kez
