// Method W, the whole seed table as the search's variables. What holds here:
//
// Phases. Prepare works once: the mask of the block cells (the OD mask when
// given), the uniform scale and the mean seed (a block of empty seed cells ends
// the method with nothing written); BuildChunks, every record of the counted
// links as an entry (cell, value, the link's place in its chunk) in chunks of at
// most 32 links of one bucket side, bucket by bucket and in OD key order within
// a bucket; BuildCellLists, each block cell's flows on the counted links it
// crosses, in link order. The search then evaluates the objective (the volumes,
// then the squares) and the gradient (the volumes, then the cells row by row)
// many times. The cells whose flows sum to 0 leave the mask once the first
// gradient has used them (2 becomes 0). An empty adjusted zone range has no
// search: the objective once, and the seed written back.
//
// The same bits for any thread count. A link's modelled volume is the sum of
// its records' flows (value times the cell, or times the seed for a record
// outside the adjusted range) added in the order of its records. In the chunk
// pass each chunk is walked phase by phase (phase p: the buckets of origin
// residue p); a phase starts only when the one before it is done and carries on
// its running sums, so the additions are the same whichever worker makes them.
// A cell's derivative adds its links' terms in link order, whether from the
// compact lists (float flows, used only when every flow is exactly a float) or
// from the full ones, and only the worker of its row writes it.
//
// The fallback. When cells and records cannot be numbered in 32 bits there are
// no chunks (fewer entries than records): each link is then an item of its own
// and its records are added straight from the link, in the same order, so the
// volumes are the same numbers. When the compact lists do not fit (a cell on
// more than 255 counted links, more than 65536 links or zones in the range, a
// flow that is no float) the gradient reads the full cell lists.
#include "refine/search/whole_table.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/text/text_format.h"
#include "refine/inputs/record_lists.h"
#include "refine/inputs/refine_data.h"
#include "refine/inputs/seed_tables.h"
#include "refine/refine_output.h"
#include "refine/refine_state.h"
#include "refine/search/gradient_search.h"
#include "refine/search/worker_pass.h"

namespace kez {

inline int WholeTable::TOf(const LinkODRecord& r) const { return d_.SeedIndexOf(r) + 1; }

inline double WholeTable::SeedOf(std::size_t k) const {
    return d_.Seed(IntervalOf(k) - 1, OriginOf(k), DestinationOf(k));
}

WholeTable::WholeTable(Context& ctx, RefinementData& d)
    : ctx_(ctx), d_(d), N_(d.zones), K_(d.perInterval ? d.intervalEnd : 1), links_(CountedLinksInOrder(d)) {
    range_ = AdjustedZoneRange(ctx, N_);
    n_ = range_.Count();
    block_ = static_cast<std::size_t>(n_) * static_cast<std::size_t>(n_);
    cells_ = block_ * static_cast<std::size_t>(K_);
    records_ = RecordsOf(links_);
}

bool WholeTable::Prepare() {
    const std::size_t side = static_cast<std::size_t>(N_) + 1;
    mask_.assign(cells_, 1);
    if (ctx_.params.AddODMask == 'Y') {
        std::vector<bool> mask;
        ReadODMask(ctx_, d_.perInterval, mask);
        if (ctx_.Stopped()) return false;
        for (std::size_t k = 0; k < cells_; ++k) {
            std::size_t c = static_cast<std::size_t>(OriginOf(k)) * side + static_cast<std::size_t>(DestinationOf(k));
            if (d_.perInterval) c = c * static_cast<std::size_t>(K_) + static_cast<std::size_t>(IntervalOf(k) - 1);
            mask_[k] = c < mask.size() && mask[c] ? 1 : 0;
        }
    }
    s_ = Scale();
    ctx_.refine->UniformScale = s_;
    mean_ = 0;
    for (std::size_t k = 0; k < cells_; ++k) mean_ += SeedOf(k);
    if (n_ > 0) {
        mean_ /= static_cast<double>(cells_);
        // A block of empty seed cells has nothing to adjust: nothing is written.
        if (mean_ == 0) return false;
    }
    BuildChunks();
    BuildCellLists();
    return true;
}

void WholeTable::BuildChunks() {
    sides_.clear();
    chunks_.clear();
    chunkLinks_.clear();
    entryCell_.clear();
    entryValue_.clear();
    entryLink_.clear();
    outside_.clear();
    // Cells and outside values are numbered in 32 bits.
    if (cells_ + static_cast<std::size_t>(records_) > UINT32_MAX) return;
    std::vector<std::vector<std::size_t>> bySide;
    for (std::size_t l = 0; l < links_.size(); ++l) {
        const int side = links_[l]->records.empty() ? 0 : links_[l]->bucketSide;
        if (side == 0) continue;
        auto at = std::find_if(sides_.begin(), sides_.end(), [&](const Side& g) { return g.side == side; });
        if (at == sides_.end()) {
            sides_.push_back(Side{side, 0, 0});
            bySide.emplace_back();
            at = sides_.end() - 1;
        }
        bySide[static_cast<std::size_t>(at - sides_.begin())].push_back(l);
    }
    entryCell_.reserve(static_cast<std::size_t>(records_));
    entryValue_.reserve(static_cast<std::size_t>(records_));
    entryLink_.reserve(static_cast<std::size_t>(records_));
    struct Keyed {
        std::int64_t key;
        std::uint32_t at;  // in the bucket as gathered, link by link
        std::uint32_t cell;
        float v;
        std::uint8_t link;
    };
    std::vector<Keyed> bucket;
    for (std::size_t g = 0; g < sides_.size(); ++g) {
        Side& side = sides_[g];
        const std::vector<std::size_t>& links = bySide[g];
        side.first = chunks_.size();
        for (std::size_t first = 0; first < links.size(); first += kChunkLinks) {
            const std::size_t last = std::min(links.size(), first + kChunkLinks);
            Chunk chunk{chunkLinks_.size(), static_cast<int>(last - first), {}};
            chunkLinks_.insert(chunkLinks_.end(), links.begin() + static_cast<std::ptrdiff_t>(first),
                               links.begin() + static_cast<std::ptrdiff_t>(last));
            for (int k = 0; k < side.side * side.side; ++k) {
                if (k % side.side == 0) chunk.phaseAt.push_back(entryCell_.size());
                bucket.clear();
                for (std::size_t i = first; i < last; ++i) {
                    for (const LinkODRecord& r : links_[links[i]]->Bucket(k)) {
                        std::size_t cell = cells_ + outside_.size();
                        if (InRange(r.Orig) && InRange(r.Dest)) {
                            cell = BlockCell(r);
                        } else {
                            outside_.push_back(d_.Seed(TOf(r) - 1, r.Orig, r.Dest));
                        }
                        bucket.push_back({d_.KeyOf(r), static_cast<std::uint32_t>(bucket.size()), static_cast<std::uint32_t>(cell),
                                          r.v, static_cast<std::uint8_t>(i - first)});
                    }
                }
                // Equal keys in gathered order: the records of one link keep their order.
                std::sort(bucket.begin(), bucket.end(),
                          [](const Keyed& x, const Keyed& y) { return x.key != y.key ? x.key < y.key : x.at < y.at; });
                for (const Keyed& e : bucket) {
                    entryCell_.push_back(e.cell);
                    entryValue_.push_back(e.v);
                    entryLink_.push_back(e.link);
                }
            }
            chunk.phaseAt.push_back(entryCell_.size());
            chunks_.push_back(std::move(chunk));
        }
        side.count = chunks_.size() - side.first;
    }
}

std::vector<double> WholeTable::Cells() const {
    std::vector<double> z(cells_);
    for (std::size_t k = 0; k < cells_; ++k) z[k] = SeedOf(k);
    return z;
}

bool WholeTable::Derivatives(const std::vector<double>& z, std::vector<double>& g) {
    g.resize(cells_);
    return Gradient(z, g);
}

void WholeTable::Run() {
    if (!Prepare()) return;
    std::vector<double> z = Cells();
    double original = 0;
    double reference = 0;
    if (n_ > 0) {
        SearchProblem problem;
        problem.objective = [this](const std::vector<double>& v, double& rmse) { return Objective(v, rmse); };
        problem.gradient = [this](const std::vector<double>& v, std::vector<double>& g) { return Gradient(v, g); };
        problem.project = [](const std::vector<double>& v, std::vector<double>& g) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (g[i] > 0 && v[i] <= 0) g[i] = 0;
            }
        };
        problem.clip = [](std::vector<double>& v, std::vector<double>& g) {
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (v[i] < 0) {
                    v[i] = 0;
                    g[i] = 0;
                }
            }
        };
        problem.h0 = 0.1 * mean_ * n_ * std::sqrt(static_cast<double>(K_));
        if (!RunGradientSearch(ctx_, problem, z, original, &reference)) return;
    } else {
        double rmse = 0;
        reference = Objective(z, rmse);
        original = rmse;
        AddHistoryLine(ctx_, "Original link rmse: " + FormatReal(rmse));
    }
    double rmse = 0;
    const double objective = Objective(z, rmse);
    long long relevant = 0;
    for (const char m : mask_) relevant += m != 0 ? 1 : 0;
    AddHistoryLine(ctx_, "Adjusted link rmse: " + FormatReal(rmse));
    AddHistoryLine(ctx_, "Adjusted OD table rmse: " + FormatReal(odRmse_));
    AddHistoryLine(ctx_, "OD elements affected: " + std::to_string(static_cast<long long>(cells_)));
    AddHistoryLine(ctx_, "Relevant and unmasked ODs: " + std::to_string(relevant));
    // Per interval the search's reference objective.
    AddHistoryLine(ctx_, "OD table objective: " + FormatReal(d_.perInterval ? reference : objective));
    if (original < rmse) AddHistoryLine(ctx_, "OD convergence failure");
    ShowStatus(ctx_, 621);
    if (ctx_.Stopped()) return;
    for (int t = 1; t <= K_; ++t) {
        if (!Write(t, z)) return;
    }
}

// With AllowFactor: the weighted counts over the weighted flows of the seed.
double WholeTable::Scale() const {
    if (ctx_.params.AllowFactor != 'Y') return 1;
    double counts = 0, flows = 0;
    for (const CountedLink* c : links_) {
        double sum = 0;
        for (const LinkODRecord& r : c->records) sum += r.v * d_.Seed(d_.SeedIndexOf(r), r.Orig, r.Dest);
        counts += c->weight * c->count;
        flows += c->weight * sum;
    }
    return flows > 0 ? counts / flows : 1.0;
}

// Each block cell's flows on the counted links, in link order; the records of
// one cell on one link (one per class) summed in their bucket order.
void WholeTable::BuildCellLists() {
    std::vector<std::uint32_t> sizes(cells_ + 1, 0);
    std::vector<std::uint32_t> lastLink(cells_, 0);  // 1 + the last link that gave the cell an entry
    for (std::size_t l = 0; l < links_.size(); ++l) {
        const auto mark = static_cast<std::uint32_t>(l + 1);
        for (const LinkODRecord& r : links_[l]->records) {
            if (!InRange(r.Orig) || !InRange(r.Dest)) continue;
            const std::size_t k = BlockCell(r);
            if (lastLink[k] != mark) {
                lastLink[k] = mark;
                ++sizes[k + 1];
            }
        }
    }
    cellStart_.assign(cells_ + 1, 0);
    for (std::size_t k = 0; k < cells_; ++k) cellStart_[k + 1] = cellStart_[k] + sizes[k + 1];
    flowLink_.assign(cellStart_[cells_], 0);
    flow_.assign(cellStart_[cells_], 0.0);
    std::vector<std::uint32_t> at(cellStart_.begin(), cellStart_.end() - 1);
    std::fill(lastLink.begin(), lastLink.end(), 0);
    for (std::size_t l = 0; l < links_.size(); ++l) {
        const CountedLink& c = *links_[l];
        const auto mark = static_cast<std::uint32_t>(l + 1);
        for (int b = 0; b < c.bucketSide * c.bucketSide; ++b) {
            for (const LinkODRecord& r : c.Bucket(b)) {
                if (!InRange(r.Orig) || !InRange(r.Dest)) continue;
                const std::size_t k = BlockCell(r);
                if (lastLink[k] != mark) {
                    lastLink[k] = mark;
                    flowLink_[at[k]++] = static_cast<std::int32_t>(l);
                }
                flow_[at[k] - 1] += r.v;
            }
        }
    }
    // A cell whose flows sum to 0 leaves the mask with the first derivatives.
    bool compact = links_.size() <= 65536 && n_ <= 65536;
    for (std::size_t k = 0; k < cells_; ++k) {
        double flows = 0;
        for (std::uint32_t e = cellStart_[k]; e < cellStart_[k + 1]; ++e) flows += flow_[e];
        if (flows == 0 && mask_[k] != 0) mask_[k] = 2;
        compact = compact && cellStart_[k + 1] - cellStart_[k] <= 255;
    }
    for (std::size_t e = 0; compact && e < flow_.size(); ++e) {
        compact = static_cast<double>(static_cast<float>(flow_[e])) == flow_[e];
    }
    compact_ = compact;
    if (!compact_) return;
    const std::size_t rows = static_cast<std::size_t>(K_) * static_cast<std::size_t>(n_), n = static_cast<std::size_t>(n_);
    rowStart_.resize(rows);
    groupAt_.assign(rows * 4 + 1, 0);
    listedColumn_.clear();
    listedCount_.clear();
    flowLink16_.clear();
    flow32_.clear();
    flowLink16_.reserve(flowLink_.size() + 2);
    flow32_.reserve(flow_.size() + 2);
    for (std::size_t row = 0; row < rows; ++row) {
        rowStart_[row] = static_cast<std::uint32_t>(flow32_.size());
        for (std::uint32_t h = 0; h < 4; ++h) {
            groupAt_[row * 4 + h] = static_cast<std::uint32_t>(listedColumn_.size());
            for (std::size_t j = 0; j < n; ++j) {
                const std::size_t k = row * n + j;
                const std::uint32_t c = cellStart_[k + 1] - cellStart_[k];
                if (c == 0 || std::min<std::uint32_t>(c, 4) != h + 1) continue;
                listedColumn_.push_back(static_cast<std::uint16_t>(j));
                listedCount_.push_back(static_cast<std::uint8_t>(c));
                for (std::uint32_t e = cellStart_[k]; e < cellStart_[k + 1]; ++e) {
                    flowLink16_.push_back(static_cast<std::uint16_t>(flowLink_[e]));
                    flow32_.push_back(static_cast<float>(flow_[e]));
                }
            }
        }
    }
    groupAt_[rows * 4] = static_cast<std::uint32_t>(listedColumn_.size());
    std::vector<std::uint32_t>().swap(cellStart_);
    std::vector<std::int32_t>().swap(flowLink_);
    std::vector<double>().swap(flow_);
}

namespace {

// A moment's pause in a wait for another worker.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// x when keep, else +0, without a branch.
inline double KeepIf(double x, bool keep) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) & (0 - static_cast<std::uint64_t>(keep)));
}

}  // namespace

// Each link's volume is its records' flows at z summed in their order. A
// chunk's entries interleave its links' records bucket by bucket in OD key
// order, so the cells of a bucket are read in the order of the table; with
// many chunks of one side the workers take them phase by phase, a phase of
// every chunk before the next, so that all of them read the same rows of the
// table at about the same time and find them in the shared cache. A chunk's
// phases are claimed in order and each waits for the one before it.
void WholeTable::Volumes(const std::vector<double>& z) {
    const double* Z = z.data();
    if (entryCell_.size() != static_cast<std::size_t>(records_)) {
        const auto flow = [this, Z](const LinkODRecord& r) {
            const int t = TOf(r);
            if (InRange(r.Orig) && InRange(r.Dest)) return r.v * Z[BlockCell(t, r.Orig, r.Dest)];
            return r.v * static_cast<double>(d_.Seed(t - 1, r.Orig, r.Dest));
        };
        team_.Run(ctx_.run.ThreadCount, static_cast<std::int64_t>(links_.size()), [&](std::int64_t l) {
            CountedLink& c = *links_[static_cast<std::size_t>(l)];
            double m = 0;
            for (const LinkODRecord& r : c.records) m += flow(r);
            c.modelVolume = m;
        }, records_);
        return;
    }
    const int workers = std::clamp(ctx_.run.ThreadCount, 1, 64);
    // The items: (chunk, first phase, end phase), phase-major within a side of
    // many chunks, else a chunk's whole walk.
    struct Item {
        std::uint32_t chunk;
        std::uint32_t from, to;
    };
    std::vector<Item> items;
    for (const Side& side : sides_) {
        const auto phases = static_cast<std::uint32_t>(side.side);
        if (workers == 1 || side.count >= 2 * static_cast<std::size_t>(workers)) {
            for (std::uint32_t p = 0; p < phases; ++p) {
                for (std::size_t c = side.first; c < side.first + side.count; ++c) {
                    items.push_back({static_cast<std::uint32_t>(c), p, p + 1});
                }
            }
        } else {
            for (std::size_t c = side.first; c < side.first + side.count; ++c) {
                items.push_back({static_cast<std::uint32_t>(c), 0, phases});
            }
        }
    }
    struct alignas(64) Progress {
        std::atomic<std::uint32_t> phase{0};
    };
    std::vector<Progress> progress(chunks_.size());
    std::vector<double> sums(chunkLinks_.size(), 0.0);  // in the order of the chunks
    // A cell this many entries ahead is fetched while the entry is added.
    constexpr std::size_t kAhead = 128;
    const auto pass = [&](const auto& flow, const auto& where) {
        team_.RunInOrder(workers, static_cast<std::int64_t>(items.size()), [&](std::int64_t i) {
            const Item& item = items[static_cast<std::size_t>(i)];
            std::atomic<std::uint32_t>& done = progress[item.chunk].phase;
            for (int spin = 0; done.load(std::memory_order_acquire) != item.from; ++spin) {
                if (spin < 4096) {
                    Pause();
                } else {
                    std::this_thread::yield();
                }
            }
            const Chunk& chunk = chunks_[item.chunk];
            double m[kChunkLinks];
            std::copy_n(sums.begin() + static_cast<std::ptrdiff_t>(chunk.first), chunk.links, m);
            const std::uint32_t* cell = entryCell_.data();
            const float* value = entryValue_.data();
            const std::uint8_t* link = entryLink_.data();
            const std::size_t from = chunk.phaseAt[item.from], to = chunk.phaseAt[item.to];
            std::size_t e = from;
            for (; e + kAhead < to; ++e) {
                __builtin_prefetch(where(cell[e + kAhead]));
                m[link[e]] += flow(cell[e], value[e]);
            }
            for (; e < to; ++e) m[link[e]] += flow(cell[e], value[e]);
            std::copy_n(m, chunk.links, sums.begin() + static_cast<std::ptrdiff_t>(chunk.first));
            done.store(item.to, std::memory_order_release);
        }, records_);
    };
    const std::uint32_t cells = static_cast<std::uint32_t>(cells_);
    if (outside_.empty()) {
        pass([Z](std::uint32_t c, float v) { return v * Z[c]; }, [Z](std::uint32_t c) { return Z + c; });
    } else {
        // Inside or outside the range without a branch: both values read, one kept.
        const double* O = outside_.data();
        const double* I = z.empty() ? O : Z;
        pass([I, O, cells](std::uint32_t c, float v) {
            const bool inside = c < cells;
            const double a = I[inside ? c : 0];
            const double b = O[inside ? 0 : c - cells];
            return v * std::bit_cast<double>(std::bit_cast<std::uint64_t>(KeepIf(a, inside)) |
                                             std::bit_cast<std::uint64_t>(KeepIf(b, !inside)));
        }, [I, O, cells](std::uint32_t c) { return c < cells ? I + c : O + (c - cells); });
    }
    for (CountedLink* c : links_) c->modelVolume = 0;
    for (std::size_t i = 0; i < chunkLinks_.size(); ++i) links_[chunkLinks_[i]]->modelVolume = sums[i];
}

double WholeTable::Objective(const std::vector<double>& z, double& rmse) {
    Volumes(z);
    const double link = CountSquares(links_, s_);
    double table = 0;
    for (int t = 1; t <= K_; ++t) {
        for (int o = range_.first; o <= range_.last; ++o) {
            const double* A = z.data() + BlockCell(t, o, range_.first) - range_.first;
            for (int dd = range_.first; dd <= range_.last; ++dd) {
                const double e = d_.Seed(t - 1, o, dd) - s_ * A[dd];
                table += e * e;
            }
        }
    }
    rmse = d_.WeightTotal > 0 ? std::sqrt(link / d_.WeightTotal) : 0;
    odRmse_ = cells_ > 0 ? std::sqrt(table / static_cast<double>(cells_)) : 0;
    return link + ctx_.params.ODz * table;
}

// 2s [ sum over links (s m - c) w p + ODz (s A - T) ]; a cell that crosses no
// counted link leaves the mask.
bool WholeTable::Gradient(const std::vector<double>& z, std::vector<double>& g) {
    Volumes(z);
    const double odz = ctx_.params.ODz;
    // Per link the factor of its flows, (s m - c) w, computed once.
    std::vector<double> weight(links_.size());
    for (std::size_t l = 0; l < links_.size(); ++l) {
        const CountedLink& c = *links_[l];
        weight[l] = (s_ * c.modelVolume - c.count) * c.weight;
    }
    // The cells are the items; the workers claim them a block of rows (of one
    // departure interval) at a time.
    if (ctx_.run.ThreadCount > 0 && static_cast<std::size_t>(ctx_.run.ThreadCount) > cells_) {
        ctx_.run.ThreadCount = static_cast<int>(cells_);
    }
    const std::size_t n = static_cast<std::size_t>(n_);
    team_.Run(ctx_.run.ThreadCount, static_cast<std::int64_t>(K_) * n_, [&](std::int64_t item) {
        const auto row = static_cast<std::size_t>(item);
        const int t = 1 + static_cast<int>(row / n);
        const int o = range_.first + static_cast<int>(row % n);
        const float* T = &d_.seeds[static_cast<std::size_t>(t - 1)][Cell(1, o, range_.first)];
        const double* A = z.data() + row * n;
        char* mask = mask_.data() + row * n;
        double* G = g.data() + row * n;
        const double* w = weight.data();
        if (compact_) {
            // Every cell as if it crossed no link, then the listed cells again
            // with their flows, group by group, each group without a branch per cell.
            for (std::size_t j = 0; j < n; ++j) {
                G[j] = KeepIf(2 * s_ * (0.0 + odz * (s_ * A[j] - T[j])), mask[j] != 0);
            }
            const std::uint16_t* L = flowLink16_.data() + rowStart_[row];
            const float* F = flow32_.data() + rowStart_[row];
            const std::uint32_t* group = groupAt_.data() + row * 4;
            const std::uint16_t* column = listedColumn_.data();
            const auto set = [&](std::size_t j, double link) {
                G[j] = KeepIf(2 * s_ * (link + odz * (s_ * A[j] - T[j])), mask[j] != 0);
            };
            for (std::uint32_t i = group[0]; i < group[1]; ++i, L += 1, F += 1) {
                double link = 0;
                link += w[L[0]] * static_cast<double>(F[0]);
                set(column[i], link);
            }
            for (std::uint32_t i = group[1]; i < group[2]; ++i, L += 2, F += 2) {
                double link = 0;
                link += w[L[0]] * static_cast<double>(F[0]);
                link += w[L[1]] * static_cast<double>(F[1]);
                set(column[i], link);
            }
            for (std::uint32_t i = group[2]; i < group[3]; ++i, L += 3, F += 3) {
                double link = 0;
                link += w[L[0]] * static_cast<double>(F[0]);
                link += w[L[1]] * static_cast<double>(F[1]);
                link += w[L[2]] * static_cast<double>(F[2]);
                set(column[i], link);
            }
            for (std::uint32_t i = group[3]; i < group[4]; ++i) {
                double link = 0;
                const std::uint32_t c = listedCount_[i];
                for (std::uint32_t e = 0; e < c; ++e) link += w[L[e]] * static_cast<double>(F[e]);
                L += c;
                F += c;
                set(column[i], link);
            }
            if (!settled_) {
                for (std::size_t j = 0; j < n; ++j) mask[j] = static_cast<char>(mask[j] & 1);
            }
            return;
        }
        const std::uint32_t* start = cellStart_.data() + row * n;
        for (std::size_t j = 0; j < n; ++j) {
            if (mask[j] == 0) {
                G[j] = 0;
                continue;
            }
            double link = 0;
            for (std::uint32_t e = start[j]; e < start[j + 1]; ++e) {
                link += w[static_cast<std::size_t>(flowLink_[e])] * flow_[e];
            }
            G[j] = 2 * s_ * (link + odz * (s_ * A[j] - T[j]));
            if (mask[j] == 2) mask[j] = 0;
        }
    });
    settled_ = true;
    ctx_.host.ProcessPendingMessages();
    return !ctx_.Stopped();
}

bool WholeTable::Write(int t, const std::vector<double>& z) {
    const int table = d_.perInterval ? t : 0;
    RefinedTableWriter writer(ctx_, table);
    writer.WithKFactors();
    if (!writer.Start()) return false;
    std::vector<double> change(static_cast<std::size_t>(N_) + 1, 0.0), k(change);
    for (int o = 1; o <= N_; ++o) {
        for (int dd = 1; dd <= N_; ++dd) {
            const double T = d_.Seed(t - 1, o, dd);
            const double cell = InRange(o) && InRange(dd) ? z[BlockCell(t, o, dd)] : T;
            const double adjusted = s_ * cell;
            const double a = adjusted - T;
            change[static_cast<std::size_t>(dd)] = std::isfinite(a) ? a : 0;
            const double f = T > 0 ? adjusted / T : 1;
            k[static_cast<std::size_t>(dd)] = std::isfinite(f) ? f : 1;
        }
        if (!writer.Row(o, change, k)) return false;
    }
    if (!writer.Finish()) return false;
    return WriteODFactors(ctx_, table, {s_});
}

void RefineWholeTable(Context& ctx, RefinementData& d) { WholeTable(ctx, d).Run(); }

}  // namespace kez
