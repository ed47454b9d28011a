// Fuzz target of the select-link and ground-record conversions. The first byte
// chooses the file the input becomes and the conversion: 0 "Select.txt"
// (records), 1 "SelMatrix.txt" (SelMatrixL), 2 "SelMatrix.txt" (AddSelMatrix),
// 3 "NodeLabl.txt", 4 "LinkLabl.txt", 5 an automatic conversion list entry.
// Fixed label, record and matrix files stand beside it. Every conversion must
// end with its output or its own message, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/context.h"
#include "platform/recording_host.h"
#include "scratch_project.h"
#include "tools/conversion_list.h"
#include "tools/select_records.h"

namespace {

using kez::fuzz::ScratchProject;

const char* const kNodeLabels = "C Zone 1\r\nC Zone 2\r\nC Zone 3\r\nE Gate\r\n";
const char* const kSelect = "1\r\n2\r\n32001000\r\n1 0 1 2 0 5\r\n2 1 3 4 0 2.5 0 1 1\r\n";
const char* const kMatrix = "1 0 2 0 1\r\n1 0 1 1 2\r\n1 0 2 1 0\r\n2 0 1 1 3\r\n2 0 2 1 0\r\n1 1 2 1 4\r\n";

std::string LinkLabels() {
    return ScratchProject::LinkLabelLine("Link 1", 1) + ScratchProject::LinkLabelLine("Link 2", 2);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ScratchProject& scratch = ScratchProject::Get();
    const int kind = data[0] % 6;
    const std::string input(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (kind == 5) {
        const kez::ParsedEntry parsed = kez::ParseConversionEntry(input);
        if (parsed.item < -1 || parsed.item >= kez::kConversionItemCount) __builtin_trap();
        return 0;
    }
    ScratchProject::Write(scratch.reports(), "NodeLabl.txt", kind == 3 ? input : kNodeLabels);
    ScratchProject::Write(scratch.reports(), "LinkLabl.txt", kind == 4 ? input : LinkLabels());
    ScratchProject::Write(scratch.reports(), "Select.txt", kind == 0 ? input : kSelect);
    ScratchProject::Write(scratch.reports(), "SelMatrix.txt", kind == 1 || kind == 2 ? input : kMatrix);
    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.run.ProjectFolder = scratch.project();
    ctx.params.Mask = scratch.reports();
    ctx.params.IntermediateMask = scratch.temp();
    kez::SelectConversion c;
    c.source = scratch.reports() + (kind == 1 || kind == 2 ? "SelMatrix.txt" : "Select.txt");
    c.AddSelMatrix = kind == 2;
    c.options = {kind == 1, 2, 0.5};
    const bool done = kez::ConvertSelectRecords(ctx, c);
    // A failure shows exactly one box; a success none.
    if (host.messageBoxes.size() != (done ? 0u : 1u)) __builtin_trap();
    if (ctx.Stopped()) __builtin_trap();
    return 0;
}
