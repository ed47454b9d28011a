// Reading the work files of the zone inputs.
#include "demand/generation/zone_inputs.h"

#include "demand/demand_state.h"
#include "demand/distribution/work_file_reader.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_files.h"
#include "model/text/text_format.h"

namespace kez {
namespace {

// A count of the control file within 0..most.
int ControlCount(WorkFileReader& file, int most, const char* what) {
    // A count outside 0..most goes to Fail. The rest of the line is then skipped so the next read
    // starts on the following line.
    const std::int64_t n = file.Integer();
    if (n < 0 || n > most) {
        file.Fail(std::string(what) + " of " + file.Name() + " outside 0.." + std::to_string(most));
    }
    file.SkipRestOfLine();
    return static_cast<int>(n);
}

}  // namespace

void ReadControlFile(Context& ctx) {
    DemandState& d = *ctx.demand;
    NetworkState& net = ctx.model.network;
    WorkFileReader file(ctx, NormaliseFolder(ctx.run.ProjectFolder), "KezContl.txt");
    // The fields are read in file order, one per line: urban size, a line whose first two
    // characters "TR" select rates by income, the highway start and end hours, the network file
    // name, and then the three counts.
    d.UrbanSize = file.Real();
    file.SkipRestOfLine();
    d.RatesByIncome = file.Line().substr(0, 2) == "TR";
    net.HighwayStartHour = file.Real();
    file.SkipRestOfLine();
    net.HighwayEndHour = file.Real();
    file.SkipRestOfLine();
    net.NetworkFileName = file.Line();
    ctx.model.InternalZoneCount = ControlCount(file, kMaxZones, "Internal zones");
    d.ExternalCount = ControlCount(file, kMaxExternals, "External stations");
    d.PATagCount = ControlCount(file, kMaxZones, "Tags");
    // The zone blocks of the pass are sized by the network read.
    if (ctx.model.InternalZoneCount + d.ExternalCount > net.NetworkZoneCount) {
        // For example, 40 internal zones and 12 stations need at least 52 network zones.
        file.Refuse("Zones of " + file.Name() + " exceed the " + std::to_string(net.NetworkZoneCount) +
                    " zones of the network!");
    }
}

void ReadZoneKinds(Context& ctx) {
    DemandState& d = *ctx.demand;
    // ZoneCount includes the external stations, and slot 0 of each vector is unused. Only internal
    // zones are read here, so station kinds stay 0 until ExternalStationTrips sets them.
    const int zones = ctx.model.InternalZoneCount + d.ExternalCount;
    ctx.model.network.ZoneCount = zones;
    d.ZoneKind.assign(static_cast<std::size_t>(zones) + 1, 0);
    d.ZoneParameterSets.assign(static_cast<std::size_t>(zones) + 1, {});
    WorkFileReader file(ctx, ReportsFolder(ctx), "NodeLabl.txt");
    for (int z = 1; z <= ctx.model.InternalZoneCount; ++z) {
        const std::string line = file.Line();
        // An empty line is treated as a blank kind, so it reaches Fail just like an unknown
        // letter.
        const char kind = line.empty() ? ' ' : line[0];
        std::uint8_t& k = d.ZoneKind[static_cast<std::size_t>(z)];
        switch (kind) {
            case 'C': k = kModelledZone; break;
            case 'G': k = kFixedTripZone; break;
            case 'H': k = kHeldOutModelledZone; break;
            default: file.Fail("Zone kind is not C, G or H in " + file.Name() + "!");
        }
    }
}

void ReadZonalValues(Context& ctx, ZoneInputs& inputs) {
    const auto& widths = ctx.model.network.ZoneAttributeWidths;
    inputs.Values.assign(static_cast<std::size_t>(ctx.model.InternalZoneCount) + 1, ZoneValues{});
    WorkFileReader file(ctx, TempFolder(ctx), "Zonal.tmp");
    for (int z = 1; z <= ctx.model.InternalZoneCount; ++z) {
        ZoneValues& values = inputs.Values[static_cast<std::size_t>(z)];
        for (std::size_t n = 1; n <= kZoneValueCount; ++n) {
            // A width of 0 marks a numeric value. Any other width means one separator character
            // followed by a kCodeLength-character code, which String8ToDouble converts.
            if (widths[n] == 0) {
                values[n] = file.Real();
            } else {
                file.Characters(1);  // the separator
                values[n] = String8ToDouble(file.Characters(kCodeLength));
            }
        }
        // The two further numbers on the line are stored at positions 101 and 102.
        values[kZoneValueCount + 1] = file.Real();
        values[kZoneValueCount + 2] = file.Real();
        file.SkipRestOfLine();
    }
}

void ReadExternalStations(Context& ctx, ZoneInputs& inputs) {
    const DemandState& d = *ctx.demand;
    inputs.Externals.assign(static_cast<std::size_t>(d.ExternalCount) + 1, TripEndValues{});
    WorkFileReader file(ctx, TempFolder(ctx), "External.tmp");
    for (int e = 1; e <= d.ExternalCount; ++e) {
        TripEndValues& values = inputs.Externals[static_cast<std::size_t>(e)];
        for (std::size_t k = 1; k <= 16; ++k) values[k] = file.Real();
        file.SkipRestOfLine();
    }
}

void ReadTagLinks(Context& ctx, ZoneInputs& inputs) {
    const DemandState& d = *ctx.demand;
    const int zones = ctx.model.network.ZoneCount;
    inputs.TagZones.assign(static_cast<std::size_t>(d.PATagCount) + 1, 0);
    WorkFileReader file(ctx, TempFolder(ctx), "TagLink.tmp");
    for (int t = 1; t <= d.PATagCount; ++t) {
        const std::int64_t zone = file.Integer();
        // The allowed range includes the station zones after the internal ones, so a tag may point
        // at an external station.
        if (zone < 1 || zone > zones) {
            file.Fail("Zone of tag " + std::to_string(t) + " outside 1.." + std::to_string(zones) + " in " +
                      file.Name() + "!");
        }
        inputs.TagZones[static_cast<std::size_t>(t)] = static_cast<int>(zone);
        file.SkipRestOfLine();
    }
}

std::vector<TripEndValues> ReadTagTrips(Context& ctx) {
    const DemandState& d = *ctx.demand;
    // Slot 0 is left at zero, so the vector is indexed by tag number 1..PATagCount, matching
    // TagZones.
    std::vector<TripEndValues> tags(static_cast<std::size_t>(d.PATagCount) + 1, TripEndValues{});
    WorkFileReader file(ctx, TempFolder(ctx), "Tag.tmp");
    for (int t = 1; t <= d.PATagCount; ++t) {
        for (std::size_t k = 1; k <= 16; ++k) tags[static_cast<std::size_t>(t)][k] = file.Real();
        file.SkipRestOfLine();
    }
    return tags;
}

}  // namespace kez
