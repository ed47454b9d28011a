#include "paths/zones/zone_split.h"

#include <algorithm>
#include <cmath>
#include <atomic>
#include <limits>
#include <string>

#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/network/network_files.h"
#include "model/run_workers.h"
#include "model/tables/add_files_text.h"
#include "model/text/text_format.h"
#include "paths/zones/zone_geometry.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

// A link that may take grid points of the zone, with its ends' positions among the
// zone's loading nodes (0: not a loading node of the zone).
struct Candidate {
    int ax = 0, ay = 0, bx = 0, by = 0;
    int posA = 0, posB = 0;
    std::int64_t c = 0;  // |AB|^2
};

std::int64_t Squared(std::int64_t dx, std::int64_t dy) { return dx * dx + dy * dy; }

int PositionIn(const std::vector<int>& list, int count, int node) {
    const auto first = list.begin() + 1;
    const auto last = list.begin() + 1 + count;
    const auto it = std::lower_bound(first, last, node);
    return it != last && *it == node ? static_cast<int>(it - list.begin()) : 0;
}

// The zone's candidate links in ascending link number: links of type 1, 2 or 4
// with an end that is one of the zone's loading nodes of positive AreaWeight.
std::vector<Candidate> CandidatesOf(const Context& ctx, const NodeRecord& zone) {
    const NetworkState& net = ctx.model.network;
    const PassState& pass = ctx.run.pass;
    const int count = std::min<int>(zone.NumberIntersections, static_cast<int>(zone.IntersectionList.size()) - 1);
    std::vector<int> links;
    auto qualifies = [&](int node) {
        return PositionIn(zone.IntersectionList, count, node) != 0 &&
               net.NetworkNodes[static_cast<std::size_t>(node)].AreaWeight > 0;
    };
    if (pass.AdjacentLinks != nullptr) {
        for (int i = 1; i <= count; ++i) {
            const int n = zone.IntersectionList[static_cast<std::size_t>(i)];
            const NodeRecord& node = net.NetworkNodes[static_cast<std::size_t>(n)];
            if (!(node.AreaWeight > 0)) continue;
            for (int p = node.Ll; p <= node.Ll + node.Nl; ++p) links.push_back(pass.AdjacentLinks[p]);
        }
        std::sort(links.begin(), links.end());
        links.erase(std::unique(links.begin(), links.end()), links.end());
    } else {
        for (int l = 1; l <= net.LinksRead; ++l) {
            const LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(l)];
            if (qualifies(link.ANode) || qualifies(link.BNode)) links.push_back(l);
        }
    }
    std::vector<Candidate> candidates;
    for (const int l : links) {
        const LinkRecord& link = net.NetworkLinks[static_cast<std::size_t>(l)];
        if (link.LinkType != 1 && link.LinkType != 2 && link.LinkType != 4) continue;
        const NodeRecord& a = net.NetworkNodes[static_cast<std::size_t>(link.ANode)];
        const NodeRecord& b = net.NetworkNodes[static_cast<std::size_t>(link.BNode)];
        Candidate c;
        c.ax = a.X;
        c.ay = a.Y;
        c.bx = b.X;
        c.by = b.Y;
        c.posA = PositionIn(zone.IntersectionList, count, link.ANode);
        c.posB = PositionIn(zone.IntersectionList, count, link.BNode);
        c.c = Squared(static_cast<std::int64_t>(b.X) - a.X, static_cast<std::int64_t>(b.Y) - a.Y);
        candidates.push_back(c);
    }
    return candidates;
}

// The candidates that can be nearest to some grid point of a cell of kCell x kCell
// points. A link's distance to any point of the cell lies within `reach` (the
// half-diagonal) of its distance to the cell's centre; a candidate is left out
// when even its least possible distance exceeds the largest possible distance of
// the best candidate (or the search value) by more than the rounding can bridge.
// SegmentDistance of a point at distance d from a link of length L and the true
// distance differ by less than 3e-8 (d + 2L) (the cancellation in the perpendicular
// form); the allowance below is some thirty times that, plus the rounding of the
// cell distances themselves. Cells are indexed by column and row from the zone's
// first point.
class CellCandidates {
public:
    static constexpr long long kCell = 16;

    CellCandidates(const std::vector<Candidate>& cands, long long x0, long long x1, long long y0, long long y1)
        : x0_(x0), columns_((x1 - x0) / kCell + 1), rows_((y1 - y0) / kCell + 1) {
        start_.reserve(static_cast<std::size_t>(columns_ * rows_) + 1);
        constexpr double kAllowance = 1e-6;
        double longest = 0;
        std::vector<double> length(cands.size());
        for (std::size_t j = 0; j < cands.size(); ++j) {
            length[j] = std::sqrt(static_cast<double>(cands[j].c));
            longest = std::max(longest, length[j]);
        }
        std::vector<double> centre(cands.size());
        for (long long cy = 0; cy < rows_; ++cy) {
            for (long long cx = 0; cx < columns_; ++cx) {
                start_.push_back(static_cast<int>(list_.size()));
                const double left = static_cast<double>(x0 + cx * kCell);
                const double top = static_cast<double>(y0 + cy * kCell);
                const double right = static_cast<double>(std::min(x0 + cx * kCell + kCell - 1, x1));
                const double bottom = static_cast<double>(std::min(y0 + cy * kCell + kCell - 1, y1));
                const double px = (left + right) / 2, py = (top + bottom) / 2;
                const double reach = std::hypot(right - px, bottom - py);
                double best = kFarthestDistance;
                for (std::size_t j = 0; j < cands.size(); ++j) {
                    centre[j] = Distance(cands[j], px, py);
                    best = std::min(best, centre[j] + reach);
                }
                const double bound = best * (1 + kAllowance) + kAllowance * (longest + 1);
                for (std::size_t j = 0; j < cands.size(); ++j) {
                    const double least = (centre[j] - reach) * (1 - kAllowance) - kAllowance * length[j];
                    if (least <= bound) list_.push_back(static_cast<int>(j));
                }
            }
        }
        start_.push_back(static_cast<int>(list_.size()));
    }

    // The candidates of the cell of point x, row r (ascending candidate order).
    std::pair<const int*, const int*> Of(long long x, long long r) const {
        const auto cell = static_cast<std::size_t>((r / kCell) * columns_ + (x - x0_) / kCell);
        return {list_.data() + start_[cell], list_.data() + start_[cell + 1]};
    }

private:
    // Distance from a point (a cell's centre, a multiple of one half) to the
    // candidate link, in double precision on coordinates taken from the point.
    static double Distance(const Candidate& c, double px, double py) {
        const double ax = c.ax - px, ay = c.ay - py;
        const double dx = static_cast<double>(c.bx) - c.ax, dy = static_cast<double>(c.by) - c.ay;
        const double length = dx * dx + dy * dy;
        const double along = length > 0 ? std::clamp(-(ax * dx + ay * dy) / length, 0.0, 1.0) : 0.0;
        return std::hypot(ax + along * dx, ay + along * dy);
    }

    long long x0_, columns_, rows_;
    std::vector<int> start_;
    std::vector<int> list_;
};

}  // namespace

std::vector<double> FindIntersectionAreas(Context& ctx, int k, int worker) {
    const NetworkState& net = ctx.model.network;
    const NodeRecord& zone =
        net.NetworkNodes[static_cast<std::size_t>(net.ZoneNodeIndex[static_cast<std::size_t>(k - 1)])];
    if (zone.VertexCount <= 0) return {};
    if (worker == 0) ShowStatusText(ctx, "Finding Intersection Areas for Zone " + std::to_string(k));
    if (ctx.Stopped()) return {};
    std::vector<double> pixels(static_cast<std::size_t>(std::max(zone.NumberIntersections, 0)) + 1, 0.0);
    const std::vector<Candidate> cands = CandidatesOf(ctx, zone);
    if (cands.empty()) return pixels;
    const std::size_t cn = cands.size();

    // The grid box as searched: from 999999 down and from -999999 up.
    int minX = 999999, maxX = -999999, minY = 999999, maxY = -999999;
    for (int i = 0; i < zone.VertexCount; ++i) {
        const VertexPoint& v = zone.Vertices[static_cast<std::size_t>(i)];
        minX = std::min(minX, v.x);
        maxX = std::max(maxX, v.x);
        minY = std::min(minY, v.y);
        maxY = std::max(maxY, v.y);
    }
    // Rows above or below the polygon's own box hold no point of it.
    const PolygonBox own = PolygonBox::Of(zone.Vertices.data(), zone.VertexCount);
    const int y0 = std::max(minY, own.minY);
    const int y1 = std::min(maxY, own.maxY);
    if (y1 < y0 || maxX < minX) return pixels;
    const auto rows = static_cast<std::size_t>(y1 - y0 + 1);

    // Each row's points in the polygon.
    std::vector<std::vector<PolygonRun>> runs(rows);
    long long firstX = std::numeric_limits<long long>::max();
    long long lastX = std::numeric_limits<long long>::min();
    for (std::size_t r = 0; r < rows; ++r) {
        ClassifyPolygonRow(zone.Vertices.data(), zone.VertexCount, y0 + static_cast<int>(r), minX, maxX, runs[r]);
        if (!runs[r].empty()) {
            firstX = std::min<long long>(firstX, runs[r].front().x0);
            lastX = std::max<long long>(lastX, runs[r].back().x1);
        }
    }
    if (firstX > lastX) return pixels;
    const CellCandidates cells(cands, firstX, lastX, y0, y1);

    std::vector<std::size_t> cursor(rows, 0);
    std::vector<double> dist(cn);
    long long counted = 0;
    for (long long xl = firstX; xl <= lastX; ++xl) {
        const auto x = static_cast<int>(xl);
        for (std::size_t r = 0; r < rows; ++r) {
            const std::vector<PolygonRun>& row = runs[r];
            std::size_t& at = cursor[r];
            while (at < row.size() && row[at].x1 < x) ++at;
            if (at == row.size() || row[at].x0 > x) continue;
            const int y = y0 + static_cast<int>(r);
            ++counted;
            const double v = row[at].where == 1 ? 0.5 : 1.0;
            // Only the cell's candidates can be nearest: the others are farther for every point of it.
            const auto [first, last] = cells.Of(xl, static_cast<long long>(r));
            double t = kFarthestDistance;
            for (const int* j = first; j != last; ++j) {
                const Candidate& c = cands[static_cast<std::size_t>(*j)];
                const std::int64_t a = Squared(static_cast<std::int64_t>(x) - c.ax, static_cast<std::int64_t>(y) - c.ay);
                const std::int64_t b = Squared(static_cast<std::int64_t>(x) - c.bx, static_cast<std::int64_t>(y) - c.by);
                const double d = SegmentDistance(a, b, c.c);
                dist[static_cast<std::size_t>(*j)] = d;
                if (d < t) t = d;
            }
            int n = 0;
            for (const int* j = first; j != last; ++j) n += dist[static_cast<std::size_t>(*j)] == t ? 1 : 0;
            if (n == 0) continue;
            for (const int* j = first; j != last; ++j) {
                if (dist[static_cast<std::size_t>(*j)] != t) continue;
                const Candidate& c = cands[static_cast<std::size_t>(*j)];
                const std::int64_t a = Squared(static_cast<std::int64_t>(x) - c.ax, static_cast<std::int64_t>(y) - c.ay);
                const std::int64_t b = Squared(static_cast<std::int64_t>(x) - c.bx, static_cast<std::int64_t>(y) - c.by);
                if (a < b) {
                    if (c.posA != 0) pixels[static_cast<std::size_t>(c.posA)] += v / n;
                } else if (a > b) {
                    if (c.posB != 0) pixels[static_cast<std::size_t>(c.posB)] += v / n;
                } else {
                    if (c.posA != 0) pixels[static_cast<std::size_t>(c.posA)] += v / (2 * n);
                    if (c.posB != 0) pixels[static_cast<std::size_t>(c.posB)] += v / (2 * n);
                }
            }
        }
        if (worker == 0 && counted > 2000) {
            ctx.host.ProcessPendingMessages();
            counted = 0;
        }
        if (ctx.Stopped()) return pixels;
    }
    return pixels;
}

namespace {

int SplitThreadCount(const Context& ctx) {
    int count = ctx.run.ProcessorCount;
    if (count > ctx.params.MaxThreads - 1) count = ctx.params.MaxThreads - 1;
    if (count > ctx.model.network.CentroidCount) count = ctx.model.network.CentroidCount;
    return std::max(count, 0);
}

NodeRecord& ZoneNode(Context& ctx, int k) {
    NetworkState& net = ctx.model.network;
    return net.NetworkNodes[static_cast<std::size_t>(net.ZoneNodeIndex[static_cast<std::size_t>(k - 1)])];
}

// The shares of every zone from its pixel counts, and the text of "ZoneSplit.tmp".
std::string SharesAndFile(Context& ctx) {
    const NetworkState& net = ctx.model.network;
    std::string text;
    for (int k = 1; k <= net.CentroidCount; ++k) {
        NodeRecord& zone = ZoneNode(ctx, k);
        const auto size = static_cast<std::size_t>(std::max(zone.NumberIntersections, 0)) + 1;
        zone.ZoneSplit.assign(size, 0.0);
        if (zone.VertexCount <= 0) continue;
        zone.PixelCount.resize(size, 0.0);
        AppendInt(text, k);
        text += ' ';
        AppendInt(text, zone.NumberIntersections);
        text += "\r\n";
        double sum = 0;
        for (std::size_t i = 1; i < size; ++i) {
            sum += net.NetworkNodes[static_cast<std::size_t>(zone.IntersectionList[i])].AreaWeight * zone.PixelCount[i];
        }
        for (std::size_t i = 1; i < size; ++i) {
            const NodeRecord& node = net.NetworkNodes[static_cast<std::size_t>(zone.IntersectionList[i])];
            zone.ZoneSplit[i] = sum > 0 ? node.AreaWeight * zone.PixelCount[i] / sum : 0.0;
            AppendInt(text, zone.IntersectionList[i]);
            text += ' ';
            AppendReal(text, zone.ZoneSplit[i]);
            text += ' ';
            AppendReal(text, zone.PixelCount[i]);
            text += ' ';
            AppendInt(text, node.longitude);
            text += ' ';
            AppendInt(text, node.latitude);
            text += "\r\n";
        }
    }
    return text;
}

std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

// Shares and pixel counts of one zone as read.
struct ZoneShares {
    std::vector<double> share, pixels;  // entries 1 .. m
};

// "ZoneSplit.tmp" read against the zones of this network: the zones with a polygon
// in ascending order, each with its loading nodes in order. False when the file
// cannot be read or belongs to other zones.
bool ReadMatchingSplit(Context& ctx, const std::string& path, std::vector<ZoneShares>& zones) {
    TextReader in;
    if (!in.Open(path)) return false;
    const NetworkState& net = ctx.model.network;
    zones.assign(static_cast<std::size_t>(std::max(net.CentroidCount, 0)) + 1, ZoneShares{});
    std::string line;
    int k = 0;
    auto integer = [](const std::string& text, int& value) {
        std::int64_t v = 0;
        if (!ParseInteger(text, v) || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) {
            return false;
        }
        value = static_cast<int>(v);
        return true;
    };
    while (in.ReadLine(line)) {
        const std::vector<std::string> head = Fields(line);
        if (head.empty() && in.Eof()) break;
        int zone = 0, m = 0;
        if (head.size() != 2 || !integer(head[0], zone) || !integer(head[1], m)) return false;
        // The next zone with a polygon must be this one.
        do {
            ++k;
        } while (k <= net.CentroidCount && ZoneNode(ctx, k).VertexCount <= 0);
        if (k != zone || k > net.CentroidCount) return false;
        const NodeRecord& z = ZoneNode(ctx, k);
        if (m != z.NumberIntersections) return false;
        ZoneShares& shares = zones[static_cast<std::size_t>(k)];
        shares.share.assign(static_cast<std::size_t>(m) + 1, 0.0);
        shares.pixels.assign(static_cast<std::size_t>(m) + 1, 0.0);
        for (int i = 1; i <= m; ++i) {
            if (!in.ReadLine(line)) return false;
            const std::vector<std::string> f = Fields(line);
            int node = 0;
            if (f.size() < 3 || !integer(f[0], node) || node != z.IntersectionList[static_cast<std::size_t>(i)]) {
                return false;
            }
            if (!ParseReal(f[1], shares.share[static_cast<std::size_t>(i)]) ||
                !ParseReal(f[2], shares.pixels[static_cast<std::size_t>(i)])) {
                return false;
            }
        }
    }
    // Every zone with a polygon must have been read.
    do {
        ++k;
    } while (k <= net.CentroidCount && ZoneNode(ctx, k).VertexCount <= 0);
    return k > net.CentroidCount;
}

}  // namespace

void ComputeZoneSplit(Context& ctx) {
    if (ctx.Stopped()) return;
    RunState& run = ctx.run;
    const int zones = ctx.model.network.CentroidCount;
    run.ThreadCount = SplitThreadCount(ctx);
    ctx.host.ProcessPendingMessages();
    std::vector<std::vector<double>> pixels(static_cast<std::size_t>(std::max(zones, 0)) + 1);
    // The zones are claimed largest polygon box first, so that no large zone is
    // left to start last while the other workers sit idle. A claimed zone is
    // summed by its worker alone, so the counts do not depend on the number of
    // workers or on the order.
    std::vector<int> order;
    std::vector<double> size(static_cast<std::size_t>(std::max(zones, 0)) + 1, 0.0);
    for (int k = 1; k <= zones; ++k) {
        order.push_back(k);
        const NodeRecord& zone = ZoneNode(ctx, k);
        if (zone.VertexCount <= 0) continue;
        const PolygonBox box = PolygonBox::Of(zone.Vertices.data(), zone.VertexCount);
        if (!box.Empty()) {
            size[static_cast<std::size_t>(k)] =
                (static_cast<double>(box.maxX) - box.minX + 1) * (static_cast<double>(box.maxY) - box.minY + 1);
        }
    }
    std::stable_sort(order.begin(), order.end(), [&size](int a, int b) {
        return size[static_cast<std::size_t>(a)] > size[static_cast<std::size_t>(b)];
    });
    std::atomic<std::size_t> next{0};
    RunWorkers(ctx, run.ThreadCount, [&](int worker) {
        for (;;) {
            const std::size_t i = next.fetch_add(1);
            if (i >= order.size() || ctx.Stopped()) return;
            const int k = order[i];
            pixels[static_cast<std::size_t>(k)] = FindIntersectionAreas(ctx, k, worker);
        }
    });
    if (ctx.Stopped()) return;
    for (int k = 1; k <= zones; ++k) {
        if (ZoneNode(ctx, k).VertexCount > 0) ZoneNode(ctx, k).PixelCount = std::move(pixels[static_cast<std::size_t>(k)]);
    }
    TextOutput out;
    out.Text(SharesAndFile(ctx));
    out.WriteTo(ctx.outputs, TempFolder(ctx) + "ZoneSplit.tmp");
}

void ReadZoneSplit(Context& ctx) {
    if (ctx.Stopped()) return;
    std::vector<ZoneShares> zones;
    if (!ReadMatchingSplit(ctx, ctx.files.Resolve(TempFolder(ctx), "ZoneSplit.tmp"), zones)) {
        ComputeZoneSplit(ctx);
        return;
    }
    for (int k = 1; k <= ctx.model.network.CentroidCount; ++k) {
        NodeRecord& zone = ZoneNode(ctx, k);
        const ZoneShares& read = zones[static_cast<std::size_t>(k)];
        const auto size = static_cast<std::size_t>(std::max(zone.NumberIntersections, 0)) + 1;
        zone.ZoneSplit = read.share.empty() ? std::vector<double>(size, 0.0) : read.share;
        if (!read.pixels.empty()) zone.PixelCount = read.pixels;
    }
}

}  // namespace kez
