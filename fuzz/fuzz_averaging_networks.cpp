// Fuzz target of the averaging's reading of its two networks: any bytes as both the
// Working and the Output network, after the sample's Town network was read as the
// pass's. The frame read on one thread and with three workers beside it must be the
// same: counts, compatibility, every volume, capacity, type and zone value, and the
// same stop or none; a difference aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assign/averaging/averaging_networks.h"
#include "model/context.h"
#include "model/network/network_reader.h"
#include "platform/recording_host.h"
#include "platform/text_reader.h"
#include "network_read_parameters.h"
#include "scratch_project.h"

namespace {

void Add(std::string& out, const void* data, std::size_t size) { out.append(static_cast<const char*>(data), size); }

template <class T>
void AddAll(std::string& out, const std::vector<T>& v) {
    Add(out, v.data(), v.size() * sizeof(T));
}

// What the averaging's reading with MaxThreads `maxThreads` leaves, as bytes.
std::string ReadOutcome(const kez::fuzz::ScratchProject& scratch, int maxThreads) {
    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.run.ProjectFolder = scratch.project();
    ctx.params.Mask = scratch.reports();
    ctx.params.IntermediateMask = scratch.temp();
    ctx.run.ProcessorCount = 4;
    kez::fuzz::SetNetworkReadParameters(ctx);
    ctx.params.BaseMultiplier = 0.5;
    kez::TextReader town;
    if (!town.Open(KEZ_SAMPLE_DIR "Town.dta")) std::abort();
    kez::ReadNetworkFile(ctx, town);
    if (ctx.Stopped()) std::abort();
    ctx.params.MaxThreads = maxThreads;
    kez::AveragingFrame frame;
    kez::SizeAveragingArrays(ctx, frame);
    kez::LoadAveragingNetworks(ctx, frame);
    std::string out = ctx.Stopped() ? "stopped\n" : "read\n";
    for (const auto& box : host.messageBoxes) out += box.text + "\n";
    out += std::to_string(frame.compatible);
    Add(out, frame.linkCount.data(), sizeof frame.linkCount);
    Add(out, frame.zoneCount.data(), sizeof frame.zoneCount);
    Add(out, frame.nodeCount.data(), sizeof frame.nodeCount);
    for (const auto& network : frame.volumes) {
        for (const auto& direction : network) AddAll(out, direction);
    }
    AddAll(out, frame.workingCapacity);
    AddAll(out, frame.workingType);
    for (const auto& zones : frame.zoneValues) AddAll(out, zones);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const kez::fuzz::ScratchProject& scratch = kez::fuzz::ScratchProject::Get();
    const std::string text(reinterpret_cast<const char*>(data), size);
    kez::fuzz::ScratchProject::Write(scratch.reports(), "Working.dta", text);
    kez::fuzz::ScratchProject::Write(scratch.reports(), "Output.dta", text);
    if (ReadOutcome(scratch, 1) != ReadOutcome(scratch, 4)) std::abort();
    return 0;
}
