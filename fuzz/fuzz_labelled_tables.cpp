// Fuzz target of the readers of the user's labelled files: the input is a trip
// table ("AddVTrips.txt"), "AddTiming.txt", "AddCapacity.txt", "AddBase.txt",
// "AddPenalty.txt", "AddParam.txt", "AddPsAs.txt", the person trip tables
// "AddPTrips.txt" (eight sections), the growth-factor seed "AddFTrips.txt" or the
// highway time table "AddHTime.txt" (its first byte chooses which). The label files and the turns
// they are matched against are small fixed ones, written once per process. Every
// reader must end with its values read or its own fatal error, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "demand/demand_services.h"
#include "demand/demand_state.h"
#include "demand/generation/parameter_sets.h"
#include "demand/generation/trip_ends.h"
#include "model/context.h"
#include "model/messages/step_guard.h"
#include "model/network/intersection_add.h"
#include "model/tables/add_files.h"
#include "model/tables/user_tables.h"
#include "platform/recording_host.h"
#include "scratch_project.h"

namespace {

using kez::fuzz::ScratchProject;

// Zones "Alpha", "Beta", "Gamma"; links 1-4, 9 and 10 meeting at nodes 400, 500 and
// 600; link 7 labelled without a turn.
void WriteFixedFiles(const ScratchProject& p) {
    ScratchProject::Write(p.reports(), "NodeLabl.txt", "C Alpha\r\nC Beta\r\nE Gamma\r\n");
    std::string links;
    for (int link : {1, 2, 3, 4, 7, 9, 10}) links += ScratchProject::LinkLabelLine("Link " + std::to_string(link), link);
    ScratchProject::Write(p.reports(), "LinkLabl.txt", links);
    ScratchProject::Write(p.temp(), "Turns.TMP",
                          "500 1 2 4 1 0 0\r\n500 1 3 3 1 0 0\r\n500 2 4 4 2 1 0\r\n500 3 4 1 1 0 0\r\n"
                          "500 4 1 4 3 0 0\r\n600 2 10 3 2 0 0\r\n400 9 1 3 1 1 0\r\n");
}

constexpr const char* kInputs[] = {"AddVTrips.txt",  "AddTiming.txt", "AddCapacity.txt", "AddBase.txt",
                                   "AddPenalty.txt", "AddParam.txt",  "AddPsAs.txt", "AddPTrips.txt",
                                   "AddFTrips.txt",  "AddHTime.txt"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ScratchProject& scratch = ScratchProject::Get();
    static const bool written = (WriteFixedFiles(scratch), true);
    (void)written;
    const std::size_t chosen = data[0] % std::size(kInputs);
    ScratchProject::Write(scratch.project(), kInputs[chosen],
                          std::string(reinterpret_cast<const char*>(data) + 1, size - 1));

    kez::RecordingHost host;
    kez::Context ctx(host);
    ctx.run.ProjectFolder = scratch.project();
    ctx.params.Mask = scratch.reports();
    ctx.params.IntermediateMask = scratch.temp();
    ctx.params.ClassList.fill('-');
    ctx.params.ClassList[2] = 'A';
    ctx.params.ClassList[3] = 'B';
    ctx.model.network.NetworkZoneCount = 3;
    ctx.model.network.ZoneCount = 3;
    ctx.model.network.LinkCount = 10;
    ctx.run.IntervalCount = 2;
    // The zones of trip generation: their parameter sets and trip ends.
    ctx.demand->ZoneParameterSets.assign(4, {});
    ctx.model.ZoneProductions.assign(4, {});
    ctx.model.ZoneAttractions.assign(4, {});
    kez::GuardStep(ctx, [&] {
        switch (chosen) {
            case 0: {
                kez::UserTableZones zones;
                zones.Load(ctx, 3);
                kez::ODTableArray table;
                table.Resize(3, 0);
                kez::ReadUserTripTable(ctx, 1.0, 2, "", table, zones);
                break;
            }
            case 1: kez::ReadAddTiming(ctx); break;
            case 2: kez::ReadAddCapacity(ctx); break;
            case 5: kez::ReadAddParam(ctx); break;
            case 6: kez::ReadAddPsAs(ctx); break;
            case 7: {
                // Every purpose's section in turn, as distribution reads them.
                ctx.model.TripTable.assign(4, std::vector<float>(4, 1.0f));
                ctx.model.skims.HighwayTimes.Resize(3, 5);
                ctx.demand->TripLengthTable.assign(8, {});
                ctx.params.MaxKFactor = 10;
                kez::TextReader file;
                if (!file.Open(scratch.project() + kInputs[chosen])) break;
                for (int purpose = 1; purpose <= 8 && !ctx.Stopped(); ++purpose) {
                    kez::AddUserTripTable(ctx, file, {.factor = 1.0, .tableClass = 1, .purpose = purpose, .mark = true,
                                                  .keepPositive = purpose == 8, .kFactor = purpose == 7});
                }
                file.Close();
                break;
            }
            case 8: {
                // Two internal zones and a station, all growth factors 1.
                ctx.model.InternalZoneCount = 2;
                ScratchProject::Write(scratch.temp(), "Zonal.tmp", "1 2 3 4 5 6 7 8 9 10 1 1\r\n1 2 3 4 5 6 7 8 9 10 1 1\r\n");
                ScratchProject::Write(scratch.temp(), "External.tmp", "1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 1 1\r\n");
                ctx.params.FratarIter = 2;
                ctx.params.AddFTripsFactor = 1;
                kez::TripTableArray table(4, std::vector<float>(4, 0.0f));
                kez::AddFratarTrips(ctx, 1, 0, table);
                break;
            }
            case 9: {
                ctx.model.skims.HighwayTimes.Resize(3, 5);
                kez::ReadUserTimeTable(ctx, 0);
                break;
            }
            default: kez::ProcessIntersectionAddFile(ctx, 1, chosen == 3); break;
        }
    });
    return 0;
}
