// Fuzz target of the "Result.dta" copy: any bytes as a network file. When the
// network reader accepts them, the copy of the same file, and of its first half
// (a file cut short after the read), must end with a written file or a file
// error, never a crash or a hang. Files go to the scratch folders of the process.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/network/network_reader.h"
#include "paths/search/path_network.h"
#include "paths/search/path_search.h"
#include "paths/search/result_network.h"
#include "platform/recording_host.h"
#include "platform/text_reader.h"
#include "scratch_project.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kez::fuzz::ScratchProject& scratch = kez::fuzz::ScratchProject::Get();
    const std::string text(reinterpret_cast<const char*>(data), size);
    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.run.ProjectFolder = scratch.project();
    ctx.params.Mask = scratch.reports();
    ctx.params.IntermediateMask = scratch.temp();
    ctx.params.ActualSpeedMultiplier = 1;
    ctx.params.ValTimeLU = 10;
    ctx.params.AllowClass.fill('Y');
    ctx.params.ClassList.fill('-');
    ctx.params.ClassDynamicPaths.fill('Y');
    ctx.params.ClassTimeWeight[1] = 1;
    ctx.run.RemainingPasses = 0;
    kez::TextReader file = kez::TextReader::FromString(text, "fuzz.dta");
    kez::ReadNetworkFile(ctx, file);
    if (ctx.Stopped() || ctx.model.network.CentroidCount < 1) return 0;
    const kez::PathNetwork network = kez::BuildPathNetwork(ctx, 1);
    kez::PathSearch search(network);
    search.BuildTree(ctx.model.network.ZoneNodeIndex[0]);
    for (const std::size_t length : {text.size(), text.size() / 2}) {
        kez::fuzz::ScratchProject::Write(scratch.project(), "Net.dta", text.substr(0, length));
        ctx.model.network.NetworkFileName = scratch.project() + "Net.dta";
        try {
            kez::WriteResultNetwork(ctx, search, 1, 0.5);
        } catch (const kez::FileError&) {
            // A file cut short is reported by the caller.
        }
    }
    return 0;
}
