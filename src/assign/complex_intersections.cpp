// Complex intersections: two or four signalized nodes that act as one get one merged
// record at their center node, built from their members' records.
#include <algorithm>
#include <array>
#include <vector>

#include "assign/intersection_records.h"
#include "model/context.h"
#include "model/messages/messages.h"
#include "model/network/network_files.h"
#include "model/tables/work_file_fields.h"

namespace kez {

namespace {

constexpr int kMaxMembers = 4;

struct Center {
    int node = 0;
    int count = 0;
    std::array<int, kMaxMembers> member{};    // M(n), as listed
    std::array<int, kMaxMembers> position{};  // P(n), bearing position 1..count
    std::vector<int> interior;                // interior links, ascending
    std::array<int, kMaxMembers> slot{};      // interior link leaving member slot w
};

struct InteriorLink {
    int center = 0, a = 0, b = 0, throughA = 0, throughB = 0;
};

bool InRange(int v, int low, int high) { return v >= low && v <= high; }

// Reads ComplexIntNodes.tmp as a center line (node, member count) followed by that many member
// lines (member, position). Any field that fails to parse or is out of range, including a member
// line missing before the file ends, fails the whole read through file.Fail().
bool ReadCenters(Context& ctx, std::vector<Center>& centers) {
    const int nodes = ctx.model.network.NodeCount;
    WorkFileLines file(ctx);
    if (!file.Open(TempFolder(ctx) + "ComplexIntNodes.tmp", true)) return false;
    FieldLine line;
    while (file.Next(line)) {
        Center c;
        // Counts of 1 and 3 pass this check but are never merged later.
        if (!line.Int(c.node) || !line.Int(c.count) || !InRange(c.node, 1, nodes) || !InRange(c.count, 1, kMaxMembers)) {
            return file.Fail();
        }
        for (int n = 0; n < c.count; ++n) {
            auto& member = c.member[static_cast<std::size_t>(n)];
            auto& position = c.position[static_cast<std::size_t>(n)];
            if (!file.Next(line) || !line.Int(member) || !line.Int(position) || !InRange(member, 1, nodes) ||
                !InRange(position, 1, c.count)) {
                return file.Fail();
            }
        }
        centers.push_back(c);
    }
    return true;
}

bool ReadInteriorLinks(Context& ctx, std::vector<InteriorLink>& links) {
    const int nodes = ctx.model.network.NodeCount;
    const int count = ctx.model.network.LinkCount;
    // The table is indexed by link number, with slot 0 unused; an unlisted link keeps center 0,
    // and every later loop reads that as "not interior".
    links.assign(static_cast<std::size_t>(std::max(count, 0) + 1), InteriorLink{});
    WorkFileLines file(ctx);
    if (!file.Open(TempFolder(ctx) + "ComplexIntLinks.tmp", true)) return false;
    FieldLine line;
    while (file.Next(line)) {
        int link = 0;
        InteriorLink l;
        // Through links may be 0 (none). A link listed twice keeps its later line.
        if (!line.Int(link) || !line.Int(l.center) || !line.Int(l.a) || !line.Int(l.b) || !line.Int(l.throughA) ||
            !line.Int(l.throughB) || !InRange(link, 1, count) || !InRange(l.center, 1, nodes) ||
            !InRange(l.a, 1, nodes) || !InRange(l.b, 1, nodes) || !InRange(l.throughA, 0, count) ||
            !InRange(l.throughB, 0, count)) {
            return file.Fail();
        }
        links[static_cast<std::size_t>(link)] = l;
    }
    return true;
}

IntersectionRecord* RecordAt(Context& ctx, int node) { return ctx.model.Intersections[static_cast<std::size_t>(node)].get(); }

// The last lane group of groups first..last whose field matches `value`; 0 when none.
template <typename Field>
int LastGroup(const IntersectionRecord& r, int first, int last, Field field, int value) {
    int found = 0;
    for (int g = first; g <= last; ++g) {
        if (field(r.App[static_cast<std::size_t>(g)]) == value) found = g;
    }
    return found;
}
const auto kApproach = [](const LaneGroupRecord& g) { return g.Approach; };
const auto kImmRight = [](const LaneGroupRecord& g) { return g.ImmRight; };
const auto kALeft = [](const LaneGroupRecord& g) { return g.ALeft; };

// Appends the lane groups of `from` whose approach `skip` does not name; returns their number.
template <typename Skip>
int AppendGroups(IntersectionRecord& to, const IntersectionRecord* from, Skip skip) {
    if (from == nullptr) return 0;
    int n = 0;
    for (int g = 1; g <= from->NumberApproaches; ++g) {
        const LaneGroupRecord& group = from->App[static_cast<std::size_t>(g)];
        if (skip(group.Approach)) continue;
        to.App.push_back(group);
        ++n;
    }
    return n;
}

std::unique_ptr<IntersectionRecord> EmptyRecord() {
    // App[0] is a placeholder so lane groups are numbered from 1.
    auto r = std::make_unique<IntersectionRecord>();
    r->App.resize(1);
    return r;
}

// Room for split-off left-turn groups: twice the groups, as every record has.
void Finish(IntersectionRecord& r) {
    // For example, 5 appended groups give App size 6, so NumberApproaches is 5 and App is resized
    // to 11.
    r.NumberApproaches = static_cast<int>(r.App.size()) - 1;
    r.App.resize(static_cast<std::size_t>(2 * r.NumberApproaches + 1));
}

void MergeTwoMembers(Context& ctx, const Center& c, const std::vector<InteriorLink>& links) {
    const int m0 = c.member[0];
    const int m1 = c.member[1];
    int L = 0;
    // Scans all links rather than c.interior, and takes the lowest-numbered interior link joining
    // the two members in either direction.
    for (std::size_t k = 1; k < links.size() && L == 0; ++k) {
        const InteriorLink& l = links[k];
        if (l.center == 0) continue;
        if ((l.a == m0 || l.a == m1) && (l.b == m0 || l.b == m1)) L = static_cast<int>(k);
    }
    // With no joining link, no merged record is made and the center keeps whatever record it had.
    if (L == 0) return;
    const InteriorLink& interior = links[static_cast<std::size_t>(L)];
    // The groups of the link's A-node record come first as 1..c1, and those of its B-node record
    // follow as c1+1..c1+c2. Groups approaching on L itself are dropped.
    const IntersectionRecord* r1 = RecordAt(ctx, interior.a);
    const IntersectionRecord* r2 = RecordAt(ctx, interior.b);
    auto merged = EmptyRecord();
    const auto notL = [L](int approach) { return approach == L; };
    const int c1 = AppendGroups(*merged, r1, notL);
    const int c2 = AppendGroups(*merged, r2, notL);
    Finish(*merged);
    IntersectionRecord& m = *merged;
    // Opposing is cleared for every merged group before the pairs below are set.
    for (int g = 1; g <= c1 + c2; ++g) m.App[static_cast<std::size_t>(g)].Opposing = {0, 0};
    auto at = [&m](int g) -> LaneGroupRecord& { return m.App[static_cast<std::size_t>(g)]; };
    const int tA = interior.throughA;
    const int tB = interior.throughB;
    // On each side: `a`/`b` approach on that side's through link, `r1g`/`r2g` have it as their
    // immediate right, and `l1`/`l2` have it as ALeft. i1/i2 index, in the member's own record,
    // the dropped group that entered on L.
    const int a = LastGroup(m, 1, c1, kApproach, tA);
    const int r1g = LastGroup(m, 1, c1, kImmRight, tA);
    const int l1 = LastGroup(m, 1, c1, kALeft, tA);
    const int b = LastGroup(m, c1 + 1, c1 + c2, kApproach, tB);
    const int r2g = LastGroup(m, c1 + 1, c1 + c2, kImmRight, tB);
    const int l2 = LastGroup(m, c1 + 1, c1 + c2, kALeft, tB);
    const int i1 = r1 != nullptr ? LastGroup(*r1, 1, r1->NumberApproaches, kApproach, L) : 0;
    const int i2 = r2 != nullptr ? LastGroup(*r2, 1, r2->NumberApproaches, kApproach, L) : 0;
    if (a > 0 && b > 0) {
        at(a).Opposing[0] = b;
        at(b).Opposing[0] = a;
    }
    const auto approachOf = [&](int g) { return g > 0 ? at(g).Approach : 0; };
    // The two right-turn groups oppose each other, and each takes the other's approach as ALeft (0
    // when the other is absent). The old value is kept in OrigLeft.
    if (r1g > 0) {
        at(r1g).Opposing[0] = r2g;
        at(r1g).OrigLeft = at(r1g).ALeft;
        at(r1g).ALeft = approachOf(r2g);
    }
    if (r2g > 0) {
        at(r2g).Opposing[0] = r1g;
        at(r2g).OrigLeft = at(r2g).ALeft;
        at(r2g).ALeft = approachOf(r1g);
    }
    if (l1 > 0) {
        at(l1).Opposing[0] = r1g;
        at(l1).ImmRight = tB;
    }
    if (l2 > 0) {
        at(l2).Opposing[0] = r2g;
        at(l2).ImmRight = tA;
    }
    // The through group on each side takes its Left from the group that entered the other member
    // on L; it gets 0 where there is none.
    if (a > 0) at(a).Left = i2 > 0 ? r2->App[static_cast<std::size_t>(i2)].Left : 0;
    if (b > 0) at(b).Left = i1 > 0 ? r1->App[static_cast<std::size_t>(i1)].Left : 0;
    ctx.model.Intersections[static_cast<std::size_t>(c.node)] = std::move(merged);
}

void MergeFourMembers(Context& ctx, const Center& c, const std::vector<InteriorLink>& links) {
    std::array<int, kMaxMembers> m{};
    // m[n] is the listed member at index position[n]-1. For example, positions {2,3,4,1} give m =
    // {member[1], member[2], member[3], member[0]}. Only the first four positions are read, so
    // count must be 4.
    for (std::size_t n = 0; n < m.size(); ++n) m[n] = c.member[static_cast<std::size_t>(c.position[n] - 1)];
    std::array<int, kMaxMembers> k{};
    // k[n] is the first interior link, in ascending order, joining m[n] to m[(n+1)%4] in either
    // direction: the four sides of the ring.
    for (std::size_t n = 0; n < m.size(); ++n) {
        const int from = m[n];
        const int to = m[(n + 1) % 4];
        for (const int link : c.interior) {
            const InteriorLink& l = links[static_cast<std::size_t>(link)];
            if ((l.a == from && l.b == to) || (l.a == to && l.b == from)) {
                k[n] = link;
                break;
            }
        }
    }
    // If any side lacks a link, the center gets a record with no lane groups, and its members are
    // still cleared afterwards.
    if (std::find(k.begin(), k.end(), 0) != k.end()) {
        ctx.model.Intersections[static_cast<std::size_t>(c.node)] = EmptyRecord();
        return;
    }
    auto merged = EmptyRecord();
    // Drops every group whose approach is one of the four ring links.
    const auto interior = [&k](int approach) { return std::find(k.begin(), k.end(), approach) != k.end(); };
    for (const int member : m) AppendGroups(*merged, RecordAt(ctx, member), interior);
    Finish(*merged);
    IntersectionRecord& r = *merged;
    const int groups = r.NumberApproaches;
    for (std::size_t n = 0; n < m.size(); ++n) {
        // Side o lies opposite side n. The group through on k[n] is opposed by the group through
        // on k[o], and takes that group's ImmRight as its ALeft.
        const std::size_t o = (n + 2) % 4;
        const int a = LastGroup(r, 1, groups, kApproach, links[static_cast<std::size_t>(k[n])].throughA);
        const int b = LastGroup(r, 1, groups, kApproach, links[static_cast<std::size_t>(k[o])].throughA);
        if (a == 0) continue;
        LaneGroupRecord& ga = r.App[static_cast<std::size_t>(a)];
        ga.Opposing = {0, 0};
        if (b > 0) {
            ga.Opposing[0] = b;
            ga.ALeft = r.App[static_cast<std::size_t>(b)].ImmRight;
        }
        // The member records are still present here because ReadComplexIntersections clears them
        // only after the merge.
        const IntersectionRecord* own = RecordAt(ctx, m[o]);
        if (own != nullptr) {
            const int j = LastGroup(*own, 1, own->NumberApproaches, kApproach, c.slot[o]);
            if (j > 0) ga.Left = own->App[static_cast<std::size_t>(j)].Left;
        }
    }
    ctx.model.Intersections[static_cast<std::size_t>(c.node)] = std::move(merged);
}

}  // namespace

bool ReadComplexIntersections(Context& ctx) {
    std::vector<Center> centers;
    std::vector<InteriorLink> links;
    if (!ReadCenters(ctx, centers) || !ReadInteriorLinks(ctx, links)) return false;
    // The index is -1 for a node with no center. If a center node is listed twice, only its later
    // entry receives interior links.
    std::vector<int> centerOf(static_cast<std::size_t>(std::max(ctx.model.network.NodeCount, 0) + 1), -1);
    for (std::size_t i = 0; i < centers.size(); ++i) centerOf[static_cast<std::size_t>(centers[i].node)] = static_cast<int>(i);

    // Links are visited in ascending order, so each center's interior list is sorted. A link
    // naming a center that is not listed is ignored, and a fifth interior link at one center stops
    // the run.
    for (std::size_t link = 1; link < links.size(); ++link) {
        const int center = links[link].center;
        if (center == 0 || centerOf[static_cast<std::size_t>(center)] < 0) continue;
        Center& c = centers[static_cast<std::size_t>(centerOf[static_cast<std::size_t>(center)])];
        if (c.interior.size() == kMaxMembers) {
            ShowFatalError(ctx, "Too many interior links at a complex intersection!",
                           TempFolder(ctx) + "ComplexIntLinks.tmp", center);
            return false;
        }
        c.interior.push_back(static_cast<int>(link));
    }
    for (Center& c : centers) {
        for (int w = 0; w < c.count; ++w) {
            // slot[w] becomes the highest-numbered interior link whose A node is the member at
            // index position[w]-1; it stays 0 if there is none.
            const int from = c.member[static_cast<std::size_t>(c.position[static_cast<std::size_t>(w)] - 1)];
            for (const int link : c.interior) {
                if (links[static_cast<std::size_t>(link)].a == from) c.slot[static_cast<std::size_t>(w)] = link;
            }
        }
    }
    for (const Center& c : centers) {
        if (c.count == 2) MergeTwoMembers(ctx, c, links);
        if (c.count == 4) MergeFourMembers(ctx, c, links);
        if (c.count != 2 && c.count != 4) continue;
        // Member records are reset only after the merge, since both merges read them. A member
        // that is the center node itself keeps the merged record.
        for (int n = 0; n < c.count; ++n) {
            const int member = c.member[static_cast<std::size_t>(n)];
            if (member != c.node) ctx.model.Intersections[static_cast<std::size_t>(member)].reset();
        }
    }
    return true;
}

}  // namespace kez
