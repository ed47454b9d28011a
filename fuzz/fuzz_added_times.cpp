// Fuzz target of the added link-time tables: the input is "AddETime.txt" or
// "AddCTime.txt" (the first byte chooses) against a fixed "LinkLabl.txt" of four
// links. The reader must end with its values added or its own fatal error, never a
// crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "paths/preparation/added_times.h"
#include "platform/recording_host.h"
#include "scratch_project.h"

namespace {

using kez::fuzz::ScratchProject;

void WriteLabels(const ScratchProject& p) {
    std::string links;
    for (int link = 1; link <= 4; ++link) links += ScratchProject::LinkLabelLine("Link " + std::to_string(link), link);
    ScratchProject::Write(p.reports(), "LinkLabl.txt", links);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ScratchProject& scratch = ScratchProject::Get();
    static const bool written = (WriteLabels(scratch), true);
    (void)written;
    const bool extra = (data[0] & 1) == 0;
    ScratchProject::Write(scratch.project(), extra ? "AddETime.txt" : "AddCTime.txt",
                          std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.run.ProjectFolder = scratch.project();
    ctx.params.Mask = scratch.reports();
    ctx.params.IntermediateMask = scratch.temp();
    ctx.params.ClassList.fill('-');
    ctx.params.ClassList[2] = 'T';
    ctx.params.ClassList[5] = 'B';
    ctx.model.network.LinkCount = 4;
    kez::GuardStep(ctx, [&] { kez::ReadLinkTimeTable(ctx, -1, extra); });
    return 0;
}
