// Averaging of the network-format side files (class, select-link and select-zone
// volume networks): the pass's new file is copied with its volume attributes
// blended with those of the work copy read in step beside it.
#include <algorithm>
#include <string>
#include <vector>

#include "assign/averaging/averaging.h"
#include "assign/clock_times.h"
#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "model/network/network_copy.h"
#include "model/network/network_format.h"
#include "model/project_paths.h"

namespace kez {

namespace {

std::string SideFileName(const Context& ctx, const std::string& stem, int interval) {
    return ReportsPath(ctx, ctx.run.DynamicRun ? stem + std::to_string(interval) + ".DTA" : stem + ".dta");
}

// What the blend of a class volume network fills besides the file: the averaged
// volumes of the class (the averaging frame's) and its vehicle distance and clock-time
// differences.
struct ClassTargets {
    int vehicleClass = 0;
    bool classFile = false;
    double scale = 0;
    double* ab = nullptr;
    double* ba = nullptr;
};

// One link record after its label line: values 2..count taken beside the work
// copy's, the volume attributes (where the run writes the volumes) blended and
// written in the short real form, the others in the attribute form; code and
// shape-point lines copied. The other values it takes: kSideAveragingValues.
void AverageLink(Context& ctx, NetworkCopy& copy, const LinkRecordLine& r, int l, double w, int interval,
                 const ClassTargets& targets) {
    const int c = r.valueCount;
    const LinkVolumeSlots slots = LoadedVolumeSlots(r.type, c);
    if (r.ANode < 1 || slots.count == 0) {
        copy.CopyLines(static_cast<long long>(c) + r.shapeCount);
        return;
    }
    const int volumes = slots.count;
    std::string code;
    if (r.type == 5) {
        copy.CopyLines(slots.first - 1);
    } else {
        code = std::string(copy.TakeLine());
        copy.WriteLine(code);
    }
    const int first = r.type == 5 ? slots.first : 2;
    std::vector<double> values(static_cast<std::size_t>(c) + 1), work(static_cast<std::size_t>(c) + 1);
    copy.TakeValues(first, c, values.data(), work.data());
    if (!copy.Ok()) return;
    for (int k = first; k < slots.first; ++k) copy.WriteValue(values[static_cast<std::size_t>(k)]);
    double average[2] = {0, 0};
    for (int k = slots.first, d = 0; d < volumes; ++k, ++d) {
        const auto i = static_cast<std::size_t>(k);
        average[d] = Blend(work[i], values[i], w);
        copy.WriteShortReal(average[d]);
    }
    std::vector<ShapePointLine> shapes;
    std::vector<std::string_view> lines;
    copy.TakeShapePoints(r.shapeCount, shapes, &lines);
    for (const std::string_view line : lines) copy.WriteLine(line);
    if (targets.ab != nullptr) targets.ab[l] = average[0];
    if (targets.ba != nullptr && volumes == 2) targets.ba[l] = average[1];
    if (!targets.classFile || r.type > 4) return;
    const NetworkState& net = ctx.model.network;
    EmissionState& totals = ctx.model.emissions;
    const auto vc = static_cast<std::size_t>(targets.vehicleClass);
    const int lengthAt = r.type == 1 ? 8 : (r.type == 3 ? 5 : 10);
    double length = net.LinkClassExtended && lengthAt <= c ? values[static_cast<std::size_t>(lengthAt)] : 0.0;
    if (length == 0 && targets.scale > 0) length = PolylineLength(r.AX, r.AY, shapes, r.BX, r.BY) / targets.scale;
    (r.type == 3 ? totals.ClassConnectorVDT : totals.ClassStreetVDT)[vc] += length * (average[0] + average[1]);
    if (ctx.params.AddCTimes != 'Y') return;
    const int slot = ctx.params.IntervalCTimes == 'Y' ? interval - 1 : 0;
    std::size_t f = static_cast<std::size_t>(FunctionalClasses::Other);
    if (net.FunctionalClassPresent && code.size() >= 4) {
        f = code[3] == 'l' ? static_cast<std::size_t>(FunctionalClasses::Local)
                           : static_cast<std::size_t>(FunctionalClassOfLetter(code[3]));
    }
    auto& differences = ctx.run.pass.ClockTimeDifferences;
    const int v = targets.vehicleClass;
    differences[f] += average[0] * (ClockTime(ctx, v, 0, slot, l) - ClockTime(ctx, 1, 0, slot, l));
    // B to A against class 1's B-to-A time.
    if (r.type != 1) differences[f] += average[1] * (ClockTime(ctx, v, 1, slot, l) - ClockTime(ctx, 1, 1, slot, l));
}

}  // namespace

void AverageNetworkFile(Context& ctx, const std::string& stem, const std::string& workStem, int vehicleClass,
                        int interval, double w, DirectedLinkVolumes* classVolumes) {
    ClassTargets targets;
    targets.vehicleClass = vehicleClass;
    targets.classFile = vehicleClass >= 2 && stem.rfind("ClassVols", 0) == 0;
    if (targets.classFile) {
        const auto vc = static_cast<std::size_t>(vehicleClass);
        ctx.model.emissions.ClassStreetVDT[vc] = ctx.model.emissions.ClassConnectorVDT[vc] = 0;
    }
    if (classVolumes != nullptr) {
        LinkVolumes& ab = (*classVolumes)[0];
        LinkVolumes& ba = (*classVolumes)[1];
        targets.ab = ab.empty() ? nullptr : ab.data();
        targets.ba = ba.empty() ? nullptr : ba.data();
    }
    // The names resolve without regard to case: the pass writes "Select1.DTA" and the
    // start of the next pass moves it to "WorkSelect1.dta".
    const std::string source = ctx.files.Resolve(SideFileName(ctx, stem, interval));
    const std::string paired = ctx.files.Resolve(SideFileName(ctx, workStem, interval));
    const std::string target = ctx.files.Resolve(SideFileName(ctx, "Workfile", interval));
    NetworkCopy copy(ctx);
    // The workers format the averaged file's lines in stretches joined in order.
    copy.UseWorkers();
    if (!copy.Open(source, target, paired)) return;
    NetworkHeader header;
    if (copy.CopyHeader(header)) {
        targets.scale = header.Scale();
        NodeRecordLine node;
        while (copy.NextNode(node)) copy.CopyLines(static_cast<long long>(node.valueCount) + 1);
        LinkRecordLine link;
        if (copy.Ok()) {
            int l = 0;
            const int links = std::max(ctx.model.network.LinkCount, 0);
            while (copy.NextLink(link)) {
                copy.CopyLine();  // the label
                // The class volumes hold the links of the network of the pass.
                if (link.ANode >= 1 && ++l > links && (targets.ab != nullptr || targets.ba != nullptr)) {
                    // "Supplied networks are incompatible!": the file, and the network it outgrows.
                    ShowFatalError(ctx, LoadMessage(ctx, 17),
                                   FileDetail(source, 0,
                                              "more links than the " + std::to_string(links) + " of the network of the pass"),
                                   0);
                    copy.Abandon();
                    return;
                }
                AverageLink(ctx, copy, link, l, w, interval, targets);
            }
        }
        if (copy.Ok()) copy.CopyRest();
    }
    if (!copy.Close()) return;
    ctx.outputs.Remove(paired);
    if (!ctx.outputs.Rename(target, source)) ShowFatalError(ctx, "Cannot rename the averaged network to", source, 0);
}

}  // namespace kez
