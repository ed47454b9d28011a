/*
 * Writes by hand the work files a loading step reads, and sets up a project to load into.
 * LoadTree::Path records predecessor labels and node reach for a chain of links. WriteLoadWorker
 * flattens the trees into one worker's origin list, skim, slice and smear files. LoadProject turns
 * off optional loading features. AllocateTables sizes the trip and volume tables once the network
 * exists, and the volume getters read them back, with 0 for a block never taken.
 */
#include "support/loading_fixture.h"

#include "params/parameter_keys.h"
#include "paths/search/path_files.h"

namespace kez::fixture {

namespace {
std::size_t At(int i) { return static_cast<std::size_t>(i); }
}  // namespace

// Each label's predecessor is the link before it in the list, and the first gets kNoPredecessor.
// The node reached is BNode for direction 1 and ANode otherwise. For example, uses {5 dir 1, 7 dir
// 0} give label (5,1) no predecessor, label (7,0) predecessor 5, reach[B of 5] = 5 and reach[A of
// 7] = 7. A later path through the same label or node overwrites it.
LoadTree& LoadTree::Path(const Context& ctx, const std::vector<Use>& uses) {
    const NetworkState& net = ctx.model.network;
    std::uint32_t previous = kNoPredecessor;
    for (const Use& u : uses) {
        labels[{u.link, u.direction}] = {previous, static_cast<std::uint32_t>(u.slice), static_cast<std::uint32_t>(u.smear)};
        const LinkRecord& l = net.NetworkLinks[At(u.link)];
        reach[u.direction == 1 ? l.BNode : l.ANode] = u.link;
        previous = static_cast<std::uint32_t>(u.link);
    }
    return *this;
}

void WriteLoadWorker(Context& ctx, int k, const std::vector<LoadTree>& trees, const std::string& part,
                     const std::string& dashed) {
    std::vector<int> origins;
    for (const LoadTree& t : trees) origins.push_back(t.origin);
    // The origin list holds the trees' origins in order, one line per tree.
    WriteLoadWorker(ctx, k, origins, trees, part, dashed);
}

void WriteLoadWorker(Context& ctx, int k, const std::vector<int>& originList, const std::vector<LoadTree>& trees,
                     const std::string& part, const std::string& dashed) {
    const NetworkState& net = ctx.model.network;
    std::string origins, skims, slices, smears;
    for (const int o : originList) origins += std::to_string(o) + "\r\n";
    // For each tree, skims gets 2 × LinkCount label records, ordered by link with direction 0
    // before 1, followed by NodeCount reach records. Slices and smears get one byte per label. An
    // absent label writes kNoPredecessor, 0, 0, and an unreached node writes 0.
    for (const LoadTree& t : trees) {
        for (int l = 1; l <= net.LinkCount; ++l) {
            for (int j = 0; j <= 1; ++j) {
                const auto it = t.labels.find({l, j});
                const std::array<std::uint32_t, 3> v =
                    it == t.labels.end() ? std::array<std::uint32_t, 3>{kNoPredecessor, 0, 0} : it->second;
                AppendRecord3(skims, v[0]);
                slices.push_back(static_cast<char>(v[1]));
                smears.push_back(static_cast<char>(v[2]));
            }
        }
        for (int n = 1; n <= net.NodeCount; ++n) {
            const auto it = t.reach.find(n);
            AppendRecord3(skims, it == t.reach.end() ? 0u : static_cast<std::uint32_t>(it->second));
        }
    }
    const std::string temp = ctx.params.IntermediateMask;
    // Only a dynamic run appends the interval, and only to the origin list. For example, worker 2,
    // interval 3 and dashed "-" give "PathThread2-3.tmp", while the skims file uses part instead.
    const std::string number = ctx.run.DynamicRun ? std::to_string(ctx.run.CurrentInterval) : std::string();
    const std::string w = std::to_string(k);
    WriteFile(temp + "PathThread" + w + dashed + number + ".tmp", origins);
    WriteFile(temp + "Skims" + w + part + ".tmp", skims);
    WriteFile(temp + "Slices" + w + part + ".tmp", slices);
    WriteFile(temp + "Smears" + w + part + ".tmp", smears);
}

LoadProject::LoadProject() {
    ctx.params.Intermediate = 'Y';
    ctx.params.LinkLabl = 'Y';
    ctx.params.LabelFiles = 'Y';
    ctx.params.AddMTrips = 'N';
    ctx.params.Select = 'N';
    ctx.params.SelectZones = 'N';
    ctx.params.TableRefine = 'N';
    ctx.params.TurnMove = 'N';
    ctx.params.AddBase = 'N';
    ctx.params.AddCounts = 'N';
    ctx.params.AddSplits = 'N';
    ctx.params.SmearVolumes = 'N';
    ctx.params.IgnoreOD = 0;
    ctx.params.RefineClass = 1;
    // Only class 1 stays listed; classes 2..10 are marked '-'.
    for (int c = 2; c <= 10; ++c) ctx.params.ClassList[At(c)] = '-';
    ctx.run.ThreadCount = 0;
}

void LoadProject::AllocateTables() {
    const NetworkState& net = ctx.model.network;
    const auto zones = At(net.ZoneCount + 1);
    // The trip table is (ZoneCount + 1) square, so zone numbers index it directly.
    ctx.model.TripTable.assign(zones, std::vector<float>(zones, 0.0f));
    ctx.model.ZoneSelected.assign(zones, false);
    PassState& pass = ctx.run.pass;
    for (int c = 1; c <= 10; ++c) {
        for (int s = 1; s <= ctx.run.IntervalCount; ++s) {
            // Every volume table gets a zeroed block for each class 1..10 and each interval
            // 1..IntervalCount, sized by link number. IntervalCount must therefore be set before
            // this call.
            for (ClassVolumeBlocks* t : pass.VolumeTables()) t->Take(At(c), At(s), At(net.LinkCount + 1));
        }
    }
}

namespace {
double Get(const ClassVolumeBlocks& ab, const ClassVolumeBlocks& ba, int c, int s, int link, int direction) {
    // Direction 1 reads the AB table and any other value reads BA. A block never taken reads 0.
    const double* block = (direction == 1 ? ab : ba)[At(c)][At(s)];
    return block == nullptr ? 0.0 : block[link];
}
}  // namespace

double LoadProject::Volume(int c, int s, int link, int direction) const {
    return Get(ctx.run.pass.ClassVolumesAB, ctx.run.pass.ClassVolumesBA, c, s, link, direction);
}
double LoadProject::SelectZoneVolume(int c, int s, int link, int direction) const {
    return Get(ctx.run.pass.SelectZoneVolumesAB, ctx.run.pass.SelectZoneVolumesBA, c, s, link, direction);
}
double LoadProject::SelectLinkVolume(int c, int s, int link, int direction) const {
    return Get(ctx.run.pass.SelectLinkVolumesAB, ctx.run.pass.SelectLinkVolumesBA, c, s, link, direction);
}

void LoadProject::Labels(const std::map<int, std::string>& labels) {
    std::vector<std::string> lines;
    for (int l = 1; l <= ctx.model.network.LinkCount; ++l) {
        const auto it = labels.find(l);
        // Every link from 1 to LinkCount gets a line, with an empty label when none is given, so
        // line order follows link numbers.
        lines.push_back(LinkLabelLine(it == labels.end() ? std::string() : it->second, l));
    }
    Write(reports(), "LinkLabl.txt", Lines(lines));
}

}  // namespace kez::fixture
