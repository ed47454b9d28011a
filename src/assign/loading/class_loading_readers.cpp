// The readers of the class loading's shared files (see class_loading_readers.h).
#include "assign/loading/class_loading_readers.h"

#include <algorithm>
#include <string>

#include "model/project_paths.h"
#include "model/run_end_files.h"
#include "model/tables/label_tag.h"
#include "model/tables/labelled_table.h"
#include "model/tables/work_file_fields.h"
#include "platform/text_reader.h"

namespace kez::class_loading {

// "LkHead.tmp": the link ends and the zones' tree nodes; counts other than the
// network's, or a number out of range, stop the run naming the file.
void ReadTreeHeader(Context& ctx, LoadJob& job) {
    const std::string path = TempFolder(ctx) + "LkHead.tmp";
    BlockFile file;
    file.Open(ctx.files, path);
    std::vector<unsigned char> bytes;
    // The first nine bytes are three 3-byte records: the link, node and zone counts, each checked
    // against the network before anything else is read.
    file.Read(bytes, 9);
    const NetworkState& net = ctx.model.network;
    const auto links = static_cast<int>(Record3(&bytes[0]));
    const auto nodes = static_cast<int>(Record3(&bytes[3]));
    const auto zones = static_cast<int>(Record3(&bytes[6]));
    if (links != net.LinkCount || nodes != net.NodeCount || zones != net.ZoneCount) {
        throw FileError(path, "Problem reading " + path);
    }
    job.links = links;
    job.nodes = nodes;
    job.zones = zones;
    // The body holds 3 bytes per record: two per link (its A and B ends) and one per zone. For
    // example, 4 links and 2 zones give 3 * (8 + 2) = 30 bytes.
    file.Read(bytes, At(3) * (At(2 * links) + At(zones)));
    // Both end arrays are indexed by link number from 1, so slot 0 stays 0.
    job.endA.assign(At(links + 1), 0);
    job.endB.assign(At(links + 1), 0);
    for (int l = 1; l <= links; ++l) {
        // Link l's A end starts at byte 6(l - 1) and its B end three bytes later.
        const auto a = static_cast<int>(Record3(&bytes[6 * At(l - 1)]));
        const auto b = static_cast<int>(Record3(&bytes[6 * At(l - 1) + 3]));
        if (a < 1 || a > nodes || b < 1 || b > nodes) throw FileError(path, "Problem reading " + path);
        job.endA[At(l)] = a;
        job.endB[At(l)] = b;
    }
    job.zoneTreeNodes.assign(At(zones + 1), 0);
    for (int z = 1; z <= zones; ++z) {
        // The zone records follow the 2 * links end records, so zone z starts at byte 3 * (2 *
        // links + z - 1).
        const auto v = static_cast<int>(Record3(&bytes[3 * (At(2 * links) + At(z - 1))]));
        if (v < 1 || v > nodes) throw FileError(path, "Problem reading " + path);
        job.zoneTreeNodes[At(z)] = v;
    }
}

// The tag code of every link from "LinkLabl.txt".
void ReadLinkTags(Context& ctx, std::vector<std::uint8_t>& tags) {
    const int links = ctx.model.network.LinkCount;
    // Tags are indexed by link number from 1, and a link without a label keeps code 0. max() keeps
    // a negative count from sizing the array below one slot.
    tags.assign(At(std::max(links, 0) + 1), 0);
    const std::string path = ctx.files.Resolve(ReportsFolder(ctx), "LinkLabl.txt");
    ReadNumberedLabels(ctx.files, path, [&](std::string_view label, std::int64_t link) {
        if (link < 1 || link > links) throw FileError(path, "Problem reading " + path);
        // A label of only spaces leaves the link's tag at 0.
        if (label.find_first_not_of(' ') != std::string_view::npos) {
            tags[At(static_cast<int>(link))] = static_cast<std::uint8_t>(LabelTagCode(label));
        }
    });
    // Later classes, later steps and the run's end read the file: it goes at the run's end.
    if (ctx.params.LinkLabl == 'N' && ctx.params.LabelFiles == 'N') DeleteAtRunEnd(ctx, path);
}

// The counted link directions of every interval, from "grdcount" + k + ".tmp".
void ReadGroundFlags(Context& ctx, LoadJob& job) {
    const int n = job.intervals;
    // Flags are laid out flat as ((k * (links + 1)) + link) * 2 + direction. For example, with 3
    // links, interval 1, link 2 and direction 1 give (4 + 2) * 2 + 1 = 13.
    job.counted.assign((At(n + 1) * At(job.links + 1)) * 2, 0);
    for (int k = 1; k <= n; ++k) {
        const std::string path = TempFolder(ctx) + "grdcount" + std::to_string(k) + ".tmp";
        // An interval without its file simply has no counted directions.
        if (!ctx.files.Exists(path)) continue;
        WorkFileLines file(ctx);
        // If a file cannot be opened, the reading ends here and later intervals stay unflagged.
        if (!file.Open(path, true)) return;
        FieldLine line;
        while (file.Next(line)) {
            int link = 0, direction = 0;
            if (!line.Int(link) || !line.Int(direction) || link < 1 || link > job.links) {
                // One bad line fails the file and stops reading every later interval too.
                file.Fail();
                return;
            }
            // Any nonzero direction counts as direction 1.
            job.counted[(At(k) * At(job.links + 1) + At(link)) * 2 + (direction != 0 ? 1 : 0)] = 1;
        }
    }
}

// "ZoneSplit.tmp": the loading nodes of each zone and their shares, in file order.
// A number out of range stops the run naming the file and the line.
void ReadZoneLoadingNodes(Context& ctx, LoadJob& job) {
    const std::string path = TempFolder(ctx) + "ZoneSplit.tmp";
    // Every zone's list starts empty, so a zone absent from the file has no loading nodes.
    job.loadingNodes.assign(At(job.zones + 1), {});
    WorkFileLines file(ctx);
    if (!file.Open(path, true)) return;
    FieldLine line;
    while (file.Next(line)) {
        int zone = 0, n = 0;
        // A header line gives the zone and the count n of node lines that follow it; n may be 0
        // but never more than the node count.
        if (!line.Int(zone) || !line.Int(n) || zone < 1 || zone > job.zones || n < 0 || n > job.nodes) {
            file.Fail();
            return;
        }
        auto& nodes = job.loadingNodes[At(zone)];
        // If a zone appears again, only its last list is kept.
        nodes.clear();
        for (int i = 0; i < n; ++i) {
            int node = 0;
            double share = 0;
            // The negated range test also rejects a NaN share.
            if (!file.Next(line) || !line.Int(node) || !line.Real(share) || node < 1 || node > job.nodes ||
                !(share >= 0 && share <= 1)) {
                file.Fail();
                return;
            }
            nodes.emplace_back(node, share);
        }
    }
    // These are prefix sums: loadingOffset[z] is where zone z's nodes begin in one flat array by
    // zone. For example, list sizes 2 and 3 give offsets 0, 0, 2, 5, and the last entry is the
    // total.
    job.loadingOffset.assign(At(job.zones + 2), 0);
    for (int z = 1; z <= job.zones; ++z) {
        job.loadingOffset[At(z + 1)] = job.loadingOffset[At(z)] + static_cast<int>(job.loadingNodes[At(z)].size());
    }
    // Every class and interval of the run reads it: it goes at the run's end.
    if (ctx.params.Intermediate == 'N') DeleteAtRunEnd(ctx, ctx.files.Resolve(path));
}

void ReadOriginLists(Context& ctx, LoadJob& job, int lastWorker) {
    int lastNode = 0;
    // lastNode is the highest node whose last-link record any tree read must reach; zone spreading
    // adds the loading nodes to the zones' tree nodes.
    for (int z = 1; z <= job.zones; ++z) lastNode = std::max(lastNode, job.zoneTreeNodes[At(z)]);
    if (job.spread) {
        for (const auto& nodes : job.loadingNodes) {
            for (const auto& [node, share] : nodes) lastNode = std::max(lastNode, node);
        }
    }
    // Each tree read takes only this prefix: the 2 * links label records plus node records up to
    // lastNode. For example, 4 links and lastNode 5 give 3 * (8 + 5) = 39 bytes.
    job.treePrefix = At(3) * (At(2 * job.links) + At(lastNode));
    job.origins.clear();
    job.treeFiles.clear();
    // Reserving room for every worker means the emplace_back below never reallocates, so earlier
    // entries are not moved.
    job.treeFiles.reserve(At(lastWorker + 1));
    std::string line;
    for (int k = 0; k <= lastWorker; ++k) {
        const WorkerFiles names = FilesOf(ctx, k, job.vehicleClass);
        TextReader list;
        if (!list.Open(ctx.files.Resolve(names.origins))) throw FileError(names.origins, "Cannot find " + names.origins);
        PathWorkerTrees& files = job.treeFiles.emplace_back();
        files.trees.Open(ctx.files, names.trees);
        files.slices.Open(ctx.files, names.slices);
        if (job.smear) files.smears.Open(ctx.files, names.smears);
        std::uint64_t tree = 0;
        while (list.ReadLine(line)) {
            // Blank lines are skipped and take no tree.
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
            FieldLine field(line);
            int o = 0;
            if (!field.Int(o) || o < 1 || o > job.zones) throw FileError(names.origins, "Problem reading " + names.origins);
            job.origins.push_back({o, k, tree});
            // The tree count advances by the origin's trees: one, or one per loading node when
            // spreading. For example, an origin with 3 nodes starts at tree 0 and the next origin
            // at tree 3.
            tree += job.spread ? job.loadingNodes[At(o)].size() : 1;
        }
    }
    // Entries are pushed worker by worker, so the stable sort keeps equal origins in worker order,
    // then file order.
    std::stable_sort(job.origins.begin(), job.origins.end(),
                     [](const LoadJob::OriginTrees& a, const LoadJob::OriginTrees& b) { return a.origin < b.origin; });
}

}  // namespace kez::class_loading
