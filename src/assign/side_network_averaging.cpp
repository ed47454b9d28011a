// Averaging of the network-format side files (class, select-link and select-zone
// volume networks): the pass's new file is copied with its volume attributes
// blended with those of the work copy read in step beside it.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "assign/averaging.h"
#include "model/messages.h"
#include "model/network_copy.h"
#include "run/project_paths.h"

namespace kez {

namespace {

std::string SideFileName(const Context& ctx, const std::string& stem, int interval) {
    return ReportsPath(ctx, ctx.run.DynamicRun ? stem + std::to_string(interval) + ".DTA" : stem + ".dta");
}

// The volume attributes of a link: how many trail its values (the last one is
// B to A where there are two).
int VolumeCount(int type) {
    switch (type) {
        case 1:
        case 5: return 1;
        case 2:
        case 3:
        case 4:
        case 6:
        case 7: return 2;
        default: return 0;
    }
}

// One link record after its label line: values 2..count taken beside the work
// copy's, the volume attributes blended and written in the short real form, the
// others in the attribute form; code and shape-point lines copied.
void AverageLink(NetworkCopy& copy, const LinkRecordLine& r, double w) {
    const int volumes = VolumeCount(r.type);
    if (r.ANode < 1 || volumes == 0 || r.valueCount < volumes + 1) {
        copy.CopyLines(static_cast<long long>(r.valueCount) + r.shapeCount);
        return;
    }
    const int c = r.valueCount;
    if (r.type == 5) {
        copy.CopyLines(c - 1);
    } else {
        copy.CopyLine();  // the code
    }
    const int first = r.type == 5 ? c : 2;
    std::vector<double> values(static_cast<std::size_t>(c) + 1), work(static_cast<std::size_t>(c) + 1);
    copy.TakeValues(first, c, values.data(), work.data());
    if (!copy.Ok()) return;
    for (int k = first; k <= c - volumes; ++k) copy.WriteValue(values[static_cast<std::size_t>(k)]);
    for (int k = c - volumes + 1; k <= c; ++k) {
        const auto i = static_cast<std::size_t>(k);
        copy.WriteShortReal(Blend(work[i], values[i], w));
    }
    copy.CopyLines(r.shapeCount);
}

}  // namespace

void AverageNetworkFile(Context& ctx, const std::string& stem, const std::string& workStem, int interval, double w) {
    const std::string source = SideFileName(ctx, stem, interval);
    const std::string paired = SideFileName(ctx, workStem, interval);
    const std::string target = SideFileName(ctx, "Workfile", interval);
    NetworkCopy copy(ctx);
    if (!copy.Open(source, target, paired)) return;
    NetworkHeader header;
    if (copy.CopyHeader(header)) {
        NodeRecordLine node;
        while (copy.NextNode(node)) copy.CopyLines(static_cast<long long>(node.valueCount) + 1);
        LinkRecordLine link;
        if (copy.Ok()) {
            while (copy.NextLink(link)) {
                copy.CopyLine();  // the label
                AverageLink(copy, link, w);
            }
        }
        if (copy.Ok()) copy.CopyRest();
    }
    if (!copy.Close()) return;
    std::error_code ec;
    std::filesystem::remove(paired, ec);
    std::filesystem::remove(source, ec);
    std::filesystem::rename(target, source, ec);
    if (ec) ShowFatalError(ctx, "Cannot rename the averaged network to", source, 0);
    ctx.files.Invalidate(source);
    ctx.files.Invalidate(paired);
    ctx.files.Invalidate(target);
}

}  // namespace kez
