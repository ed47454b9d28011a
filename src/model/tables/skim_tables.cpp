// Setting up the skim tables of a pass and loading the highway and transit
// times from the text skims of the temporary folder.
#include "model/tables/skim_tables.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

#include "model/context.h"
#include "model/messages/messages.h"
#include "model/project_paths.h"
#include "platform/text_reader.h"

namespace kez {

namespace {

constexpr int kFirstModeSlot = 2;
constexpr int kLastModeSlot = 7;

void CannotRead(Context& ctx, const TextReader& f) {
    ShowFatalError(ctx, "Cannot read skim file!", f.FileName(), static_cast<int>(f.LineNumber()));
}

// One time of a skim file; false (after the fatal error) when it is missing,
// not a number or outside the range of a stored time.
bool ReadTime(Context& ctx, TextReader& f, std::int16_t& time) {
    std::int64_t value = 0;
    if (f.ReadInteger(value) != TextReader::Status::Ok || value < std::numeric_limits<std::int16_t>::min() ||
        value > std::numeric_limits<std::int16_t>::max()) {
        CannotRead(ctx, f);
        return false;
    }
    time = static_cast<std::int16_t>(value);
    return true;
}

// "HTimes" k ".tmp": lines of an origin number and `zones` times.
bool LoadHighwayFile(Context& ctx, const std::string& path, int zones) {
    SkimTableState& s = ctx.model.skims;
    TextReader f;
    if (!f.Open(path)) {
        ShowFatalError(ctx, "Cannot read skim file!", path, 0);
        return false;
    }
    for (;;) {
        std::int64_t origin = 0;
        const TextReader::Status status = f.ReadInteger(origin);
        if (status == TextReader::Status::End) return true;
        if (status != TextReader::Status::Ok) {
            CannotRead(ctx, f);
            return false;
        }
        if (origin < 1 || origin > zones) {
            // The row would land outside the table.
            ShowFatalError(ctx, "Origin zone outside the zones in skim file!", path, static_cast<int>(f.LineNumber()));
            return false;
        }
        std::int16_t* row = s.HighwayTimes.Row(static_cast<int>(origin));
        for (int j = 1; j <= zones; ++j) {
            if (!ReadTime(ctx, f, row[j])) return false;
            s.MaxTripTime = std::max<int>(s.MaxTripTime, row[j]);
        }
        f.ReadLn();
    }
}

// "TTimes.TMP": `zones` lines of `zones` times, origin i on line i.
bool LoadTransitFile(Context& ctx, const std::string& path, int zones) {
    SkimTableState& s = ctx.model.skims;
    TextReader f;
    if (!f.Open(path)) {
        ShowFatalError(ctx, "Cannot read skim file!", path, 0);
        return false;
    }
    for (int i = 1; i <= zones; ++i) {
        std::int16_t* row = s.TransitTimes.Row(i);
        for (int j = 1; j <= zones; ++j) {
            if (!ReadTime(ctx, f, row[j])) return false;
        }
        f.ReadLn();
    }
    return true;
}

}  // namespace

void LoadSkimTables(Context& ctx, int zones, bool load) {
    SkimTableState& s = ctx.model.skims;
    // Every pair starts unreachable, so an origin that no skim file holds reads as such.
    s.HighwayTimes.Resize(zones, kUnreachableTime);
    if (ctx.run.TransitModelled) s.TransitTimes.Resize(zones, kUnreachableTime);

    std::fill(s.ModeTableAllocated.begin(), s.ModeTableAllocated.end(), false);
    for (int m = kFirstModeSlot; m <= kLastModeSlot; ++m) {
        for (int p = 0; p <= 7; ++p) {
            if (ctx.model.PurposeModes[m][p] && !s.ModeTableAllocated[m]) {
                s.ModeTimes[m].Resize(zones, 0);
                s.ModeTableAllocated[m] = true;
            }
        }
    }
    if (ctx.params.TripDistance == 'Y') s.TripDistances.Resize(zones, 0.0f);
    s.SkimTablesReady = true;
    s.MaxTripTime = 0;
    if (!load) return;

    const std::string folder = TempFolder(ctx);
    HandedSkims& handed = ctx.run.handOvers.skims;
    if (handed.timesHeld && handed.times.Zones() == zones && handed.timesFiles == ctx.run.ThreadCount &&
        handed.turn == ctx.run.LibraryHookTurns) {
        // The values the files hold, every origin's row among them.
        std::swap(s.HighwayTimes, handed.times);
        handed.times.Release();
        handed.timesHeld = false;
        for (int i = 1; i <= zones; ++i) {
            const std::int16_t* row = s.HighwayTimes.Row(i);
            for (int j = 1; j <= zones; ++j) s.MaxTripTime = std::max<int>(s.MaxTripTime, row[j]);
        }
    } else {
        handed.times.Release();
        handed.timesHeld = false;
        for (int k = 0; k <= ctx.run.ThreadCount; ++k) {
            const std::string path = ctx.files.Resolve(folder, "HTimes" + std::to_string(k) + ".tmp");
            if (!LoadHighwayFile(ctx, path, zones)) return;
        }
    }
    for (int m = kFirstModeSlot; m <= kLastModeSlot; ++m) {
        if (!s.ModeTableAllocated[m]) continue;
        for (int i = 1; i <= zones; ++i) std::fill_n(s.ModeTimes[m].Row(i) + 1, zones, kUnreachableTime);
    }
    if (ctx.run.TransitModelled) LoadTransitFile(ctx, ctx.files.Resolve(folder, "TTimes.TMP"), zones);
}

void FreeSkimTables(Context& ctx, int /*zones*/) {
    SkimTableState& s = ctx.model.skims;
    // Everything set up is released, whatever the settings say now.
    s.HighwayTimes.Release();
    s.TransitTimes.Release();
    for (int m = kFirstModeSlot; m <= kLastModeSlot; ++m) s.ModeTimes[m].Release();
    s.TripDistances.Release();
}

}  // namespace kez
