// Class volume networks: the network read at the pass copied with the volumes of one
// vehicle class ("ClassVols"), or its select-link or select-zone volumes ("Select",
// "SelZones"); the class files also sum the class's vehicle distance on streets and
// connectors and, with added clock times, its clock-time differences.
#include <string>
#include <vector>

#include "assign/assign_services.h"
#include "assign/clock_times.h"
#include "assign/network/class_volume_network.h"
#include "model/context.h"
#include "model/messages/messages.h"
#include "model/network/network_copy.h"
#include "model/project_paths.h"
#include "params/parameter_questions.h"

namespace kez {

namespace {

int FunctionalClassOfCode(const NetworkState& net, std::string_view code) {
    if (!net.FunctionalClassPresent || code.size() < 4) return static_cast<int>(FunctionalClasses::Other);
    if (code[3] == 'l') return static_cast<int>(FunctionalClasses::Local);
    return static_cast<int>(FunctionalClassOfLetter(code[3]));
}

}  // namespace

std::string ClassVolumeNetworkName(const Context& ctx, const std::string& stem, int vehicleClass, int interval) {
    const std::string letter = vehicleClass > 1 ? ClassLetterOf(ctx.params, vehicleClass) : std::string();
    return ReportsPath(ctx, ctx.run.DynamicRun ? stem + letter + std::to_string(interval) + ".DTA"
                                               : stem + letter + ".dta");
}

void WriteClassVolumeNetwork(Context& ctx, int Interval, int VehicleClass, const ClassVolumeBlocks& VolumesAB,
                             const ClassVolumeBlocks& VolumesBA, const std::string& Stem) {
    if (ctx.Stopped()) return;
    const ParameterStore& p = ctx.params;
    NetworkState& net = ctx.model.network;
    EmissionState& totals = ctx.model.emissions;
    const auto c = static_cast<std::size_t>(VehicleClass);
    const bool classFile = Stem == "ClassVols";
    if (classFile) totals.ClassStreetVDT[c] = totals.ClassConnectorVDT[c] = 0;
    const double* ab = VolumesAB[c][static_cast<std::size_t>(Interval)];
    const double* ba = VolumesBA[c][static_cast<std::size_t>(Interval)];
    const int slot = p.IntervalCTimes == 'Y' ? Interval - 1 : 0;
    const bool clockTimes = classFile && p.AddCTimes == 'Y';

    NetworkCopy copy(ctx);
    const std::string target = ClassVolumeNetworkName(ctx, Stem, VehicleClass, Interval);
    if (!copy.Open(ctx.files.Resolve(net.NetworkFileName), ctx.files.Resolve(target))) return;
    // The records as long as the loaded network writes them, the volumes in the same places.
    copy.LengthenLoadedLinks(net);
    NetworkHeader header;
    if (copy.CopyHeader(header)) {
        NodeRecordLine node;
        while (copy.NextNode(node)) copy.CopyLines(static_cast<long long>(node.valueCount) + 1);
    }
    const double scale = header.Scale();
    std::vector<double> values(kMaxRecordValues + 1);
    std::vector<ShapePointLine> shapes;
    std::vector<std::string_view> shapeLines;
    int l = 0;
    LinkRecordLine r;
    while (copy.Ok() && copy.NextLink(r)) {
        copy.CopyLine();  // the label
        if (r.ANode >= 1) ++l;
        // The values read, and those written (zeros past the values read), the
        // volumes in their last values.
        const int read = r.valueCount;
        const int n = copy.WrittenValueCount(r);
        const int type = r.ANode >= 1 ? r.type : 0;
        const LinkVolumeSlots slots = LoadedVolumeSlots(type, n);
        const int volumes = slots.count;
        if (volumes == 0) {
            copy.CopyLines(static_cast<long long>(read) + r.shapeCount);
            continue;
        }
        const double volume[2] = {ab != nullptr ? ab[l] : 0.0, ba != nullptr ? ba[l] : 0.0};
        if (type == 5) {
            copy.CopyValuesBeforeVolumes(r);
            copy.WriteShortReal(volume[0]);
            copy.CopyLines(r.shapeCount);
            continue;
        }
        const std::string code(copy.TakeCodeLine(r));
        copy.WriteLine(code);
        std::fill(values.begin(), values.end(), 0.0);
        copy.TakeValues(2, read, values.data());
        copy.TakeShapePoints(r.shapeCount, shapes, &shapeLines);
        if (!copy.Ok()) break;
        const bool timed = type == 1 || type == 2 || type == 4;
        // The times of the class files are not the class's own: they are cleared.
        if (timed) values[3] = 0;
        if (timed && type != 1) values[4] = 0;
        for (int k = 2; k < slots.first; ++k) copy.WriteValue(values[static_cast<std::size_t>(k)]);
        for (int d = 0; d < volumes; ++d) copy.WriteShortReal(volume[d]);
        if (timed) {
            copy.WriteShapePoints(shapes);
        } else {
            for (const std::string_view line : shapeLines) copy.WriteLine(line);
        }
        if (!classFile || type > 4) continue;
        // Vehicle distance: the length value of an extended link class, else the
        // shape's (the values taken: kClassNetworkValues).
        const int lengthAt = type == 1 ? 8 : (type == 3 ? 5 : 10);
        double length = net.LinkClassExtended && lengthAt <= n ? values[static_cast<std::size_t>(lengthAt)] : 0.0;
        if (length == 0 && scale > 0) length = PolylineLength(r.AX, r.AY, shapes, r.BX, r.BY) / scale;
        const double both = volumes == 2 ? volume[0] + volume[1] : volume[0];
        if (type == 3) {
            totals.ClassConnectorVDT[c] += length * both;
        } else {
            totals.ClassStreetVDT[c] += length * both;
        }
        if (clockTimes) {
            auto& differences = ctx.run.pass.ClockTimeDifferences;
            const auto f = static_cast<std::size_t>(FunctionalClassOfCode(net, code));
            differences[f] += volume[0] * (ClockTime(ctx, VehicleClass, 0, slot, l) - ClockTime(ctx, 1, 0, slot, l));
            if (type != 1) {
                // B to A against class 1's B-to-A time.
                differences[f] +=
                    volume[1] * (ClockTime(ctx, VehicleClass, 1, slot, l) - ClockTime(ctx, 1, 1, slot, l));
            }
        }
    }
    if (copy.Ok()) copy.CopyRest();
    copy.Close();
}

}  // namespace kez
