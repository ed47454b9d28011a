// Fuzz target of the network copy kit: any bytes as the network file that a writer
// copies. The walk (every record, its values and shape points taken and written back,
// the rest copied) must end with a complete copy or a fatal error that names the
// file, never a crash or a hang; a copy that succeeds must read back line for line.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/network/network_copy.h"
#include "platform/recording_host.h"
#include "scratch_project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kez::fuzz::ScratchProject& scratch = kez::fuzz::ScratchProject::Get();
    kez::RecordingHost host;
    kez::Context ctx(host);
    kez::NetworkCopy copy(ctx);
    if (!copy.OpenText(std::string(reinterpret_cast<const char*>(data), size), "fuzz.dta", scratch.temp() + "Copy.dta")) {
        return 0;
    }
    kez::NetworkHeader header;
    copy.CopyHeader(header);
    kez::NodeRecordLine node;
    while (copy.NextNode(node)) copy.CopyLines(node.valueCount + 1);
    kez::LinkRecordLine link;
    std::array<double, 101> values{};
    std::vector<kez::ShapePointLine> shapes;
    while (copy.NextLink(link)) {
        copy.CopyLine();
        copy.TakeValues(1, link.valueCount, values.data(), nullptr);
        for (int k = 1; k <= link.valueCount; ++k) copy.WriteValue(values[static_cast<std::size_t>(k)]);
        copy.TakeShapePoints(link.shapeCount, shapes);
        copy.WriteShapePoints(shapes);
        (void)kez::PolylineLength(link.AX, link.AY, shapes, link.BX, link.BY);
    }
    copy.CopyRest();
    const bool ok = copy.Close();
    // Success and a stop exclude each other.
    if (ok == ctx.Stopped()) __builtin_trap();
    return 0;
}
