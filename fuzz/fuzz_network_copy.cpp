// Fuzz target of the network copy kit: any bytes as the network file that a writer
// copies. The walk (every record, its values and shape points taken and written back,
// the rest copied) must end with a complete copy or a fatal error that names the
// file, never a crash or a hang; a copy that succeeds must read back line for line.
// The walk is made twice: on one thread, and with the node section copied by three
// workers beside the calling thread, which write a value over the type 2 records'
// second value, numbered in order, and leave the records from the fourth such one
// on to the walk. Both must write the same bytes and stop alike; a difference aborts.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/network/network_copy.h"
#include "platform/recording_host.h"
#include "scratch_project.h"

namespace {

// The value line of a node record that the walk writes over (0 none).
int ValueLine(const kez::NodeRecordLine& r) { return r.type == 2 ? std::min(2, r.valueCount) : 0; }

// The copy's bytes (or "none"), its stop or none, and its last message.
std::string Walk(const std::string& text, const std::string& target, bool workers) {
    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.params.MaxThreads = workers ? 4 : 1;
    ctx.run.ProcessorCount = 4;
    kez::NetworkCopy copy(ctx);
    if (workers) copy.UseWorkers();
    bool ok = false;
    if (copy.OpenText(text, "fuzz.dta", target)) {
        kez::NetworkHeader header;
        copy.CopyHeader(header);
        int numbered = 0;
        if (workers) {
            copy.CopyNodesOnWorkers(ValueLine, [&](const kez::NodeRecordLine& r, double& x) {
                if (r.type != 2) return true;
                if (numbered == 3) return false;
                x = ++numbered * 1.5;
                return true;
            });
        }
        kez::NodeRecordLine node;
        while (copy.NextNode(node)) {
            const int at = ValueLine(node);
            copy.CopyLines(at == 0 ? node.valueCount + 1 : at);
            if (at > 0) {
                (void)copy.TakeLine();
                copy.WriteLongReal(++numbered * 1.5);
                copy.CopyLines(node.valueCount - at);
            }
        }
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
        ok = copy.Close();
    }
    // Success and a stop exclude each other.
    if (ok == ctx.Stopped()) __builtin_trap();
    std::string outcome = ok ? "written\n" : "stopped\n";
    if (!host.messageBoxes.empty()) outcome += host.messageBoxes.back().text + "\n";
    if (ok) {
        std::ifstream in(target, std::ios::binary);
        outcome.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kez::fuzz::ScratchProject& scratch = kez::fuzz::ScratchProject::Get();
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string target = scratch.temp() + "Copy.dta";
    if (Walk(text, target, false) != Walk(text, target, true)) __builtin_trap();
    return 0;
}
