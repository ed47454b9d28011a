// Fuzz target of the refinement's user tables. The first byte chooses the file:
// 0 "AddCount.txt" (converted into the count files), 1 "AddSplits.txt" (converted
// and applied to a fixed count file), 2 "AddDTrips.txt" (district trips spread
// over four zones), 3 "AddODMask.txt". Fixed label and work files stand beside
// it. Every reader must end with its result or its own fatal error, never a crash,
// and never leaves an infinity or NaN in the counts or the district-spread table.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/messages/step_guard.h"
#include "platform/recording_host.h"
#include "refine/inputs/seed_tables.h"
#include "refine/refine_services.h"
#include "scratch_project.h"

namespace {

using kez::fuzz::ScratchProject;

void WriteFixedFiles(const ScratchProject& p) {
    std::string links;
    for (int link = 1; link <= 4; ++link) links += ScratchProject::LinkLabelLine("Link " + std::to_string(link), link);
    ScratchProject::Write(p.reports(), "LinkLabl.txt", links);
    ScratchProject::Write(p.reports(), "NodeLabl.txt", "C Zone 1\r\nC Zone 2\r\nC Zone 3\r\nE Gate\r\n");
    ScratchProject::Write(p.reports(), "DistLabl.txt", "North\r\nSouth\r\n");
    ScratchProject::Write(p.temp(), "DistList.tmp", "2\r\n2\r\n1\r\n4\r\n2\r\n2\r\n3\r\n");
    ScratchProject::Write(p.temp(), "Zonal.tmp",
                          "1 2 3 4 5 6 7 8 9 CODE ONE 1 2\r\n1 2 3 4 5 6 7 8 9 CODE TWO 3 4\r\n"
                          "1 2 3 4 5 6 7 8 9 CODE 333 0 1\r\n");
    ScratchProject::Write(p.temp(), "External.tmp", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 2 2\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ScratchProject& scratch = ScratchProject::Get();
    static const bool written = (WriteFixedFiles(scratch), true);
    (void)written;
    const int kind = data[0] % 4;
    static const char* const names[] = {"AddCount.txt", "AddSplits.txt", "AddDTrips.txt", "AddODMask.txt"};
    ScratchProject::Write(scratch.project(), names[kind], std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
    ScratchProject::Write(scratch.temp(), "GrdCount1.tmp", "1 0 300\r\n1 1 100\r\n3 0 50\r\n");
    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.run.ProjectFolder = scratch.project();
    ctx.params.Mask = scratch.reports();
    ctx.params.IntermediateMask = scratch.temp();
    ctx.params.ClassList.fill('-');
    ctx.params.ClassList[2] = 'T';
    ctx.params.ReportIntervalEnd = 3;
    ctx.params.AddFTripsFactor = 1;
    ctx.run.IntervalCount = 3;
    ctx.model.network.LinkCount = 4;
    ctx.model.network.NetworkZoneCount = 4;
    ctx.model.network.ZoneCount = 4;
    ctx.model.InternalZoneCount = 3;
    kez::GuardStep(ctx, [&] {
        switch (kind) {
            case 0:
                kez::ConvertCountFile(ctx, true);
                break;
            case 1:
                kez::ConvertCountFile(ctx, false);
                if (!ctx.Stopped()) kez::ApplyCountSplits(ctx);
                break;
            case 2: {
                kez::TripTableArray table(5, std::vector<float>(5, 0.0f));
                kez::DisaggregateDistrictTrips(ctx, 1, 0, table);
                // The reader refuses what would make a cell infinite or not a number.
                for (const auto& row : table) {
                    for (const float cell : row) {
                        if (!std::isfinite(cell)) __builtin_trap();
                    }
                }
                break;
            }
            default: {
                std::vector<bool> mask;
                kez::ReadODMask(ctx, true, mask);
                break;
            }
        }
    });
    // The counts a conversion leaves hold no infinity and no NaN.
    if (kind <= 1) {
        std::ifstream in(scratch.temp() + "GrdCount1.tmp", std::ios::binary);
        const std::string counts((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (counts.find("INF") != std::string::npos || counts.find("NAN") != std::string::npos ||
            counts.find("nan") != std::string::npos || counts.find("inf") != std::string::npos) {
            __builtin_trap();
        }
    }
    return 0;
}
