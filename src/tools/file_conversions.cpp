// The conversions of the file tools and the automatic conversion list.
#include "tools/file_conversions.h"

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/project_paths.h"
#include "model/tables/table_conversion.h"
#include "reports/reports_services.h"
#include "tools/select_records.h"

namespace kez {

namespace {

constexpr const char* kFileConvertCaption = "File Convert";

// A time-interval run is one whose DoDynamics is 'Y'. Any other value, including lowercase, counts
// as a period run.
bool Dynamic(const Context& ctx) { return ctx.params.DoDynamics == 'Y'; }

// Checks for the class's labelled distance source in the reports folder before writing. Class 1
// ('-') looks for "Distance.txt" and class '3' for "Distance3.txt". A missing file, or an
// exception from the writer, becomes a message box and false. This keeps the FileConverters rule
// that each converter shows its own failure.
bool ProgramDistance(Context& ctx, char classChar) {
    const std::string name = "Distance" + (classChar == '-' ? std::string() : std::string(1, classChar)) + ".txt";
    if (!ctx.files.Exists(ctx.files.Resolve(ReportsPath(ctx, name)))) {
        ShowMessageBox(ctx, "Cannot find " + name, kFileConvertCaption);
        return false;
    }
    try {
        WriteAddDistanceTable(ctx, classChar);
        return true;
    } catch (const std::exception& e) {
        ShowMessageBox(ctx, e.what(), kFileConvertCaption);
        return false;
    }
}

}  // namespace

// The table converter always writes to the reports destination. Select conversions go to
// ConvertSelectRecords, and distance tables go to ProgramDistance.
FileConverters ProgramConverters() {
    FileConverters c;
    c.ConvertTable = [](Context& ctx, const std::string& source, const std::string& target, bool perWorker,
                        int interval) {
        return ConvertTableFile(ctx, source, target, kReportsDestination, perWorker, interval);
    };
    c.ConvertSelect = [](Context& ctx, const SelectConversion& conversion) {
        return ConvertSelectRecords(ctx, conversion);
    };
    c.WriteAddDistance = ProgramDistance;
    return c;
}

bool ConvertItem(Context& ctx, const FileConverters& converters, int item, char classChar, int interval,
                 const SelectOptions& options) {
    // An item outside 0..15 fails without a message.
    if (item < 0 || item >= kConversionItemCount) return false;
    const ConversionItem& it = ConversionItems()[static_cast<std::size_t>(item)];
    const bool dynamic = Dynamic(ctx);
    // The interval is passed on only in a time-interval run for an item that takes one. Otherwise
    // it is 0, so a period run ignores any interval the entry carried.
    const int k = dynamic && it.takesInterval ? interval : 0;
    std::string name(it.source);
    // Only skims add the class to the source name: class 'B' reads "HighDisB.bin", and class 1
    // reads "HighDis-.bin".
    if (it.kind == ConversionKind::Skim) name += std::string(1, classChar) + ".bin";
    const std::string source = it.temporary ? TemporaryPath(ctx, name) : ReportsPath(ctx, name);
    switch (it.kind) {
        case ConversionKind::Table:
        case ConversionKind::Skim:
            // Only a skim is joined from the workers' pieces (perWorker true).
            return converters.ConvertTable(ctx, source, ConversionTarget(item, classChar, k, dynamic),
                                           it.kind == ConversionKind::Skim, k);
        case ConversionKind::Select: {
            SelectConversion conversion;
            conversion.source = source;
            conversion.AddSelMatrix = it.addSelMatrix;
            conversion.options = options;
            conversion.interval = k;
            return converters.ConvertSelect(ctx, conversion);
        }
        // The distance converter takes the class alone; the source path and interval built above
        // are not used.
        case ConversionKind::Distance: return converters.WriteAddDistance(ctx, classChar);
    }
    // Reached only for a value outside the four kinds.
    return false;
}

// Entries are read from FileConversionStrings[1..100]; index 0 is never read.
void RunAutoConversions(Context& ctx, const FileConverters& converters) {
    const bool dynamic = Dynamic(ctx);
    // Zone spreading loads each origin's trips at several nodes and keeps no path
    // of a trip, so it writes no select-link pair matrix: its conversions are
    // passed over, named in one History line.
    const bool spread = ctx.params.ZoneSpread == 'Y';
    if (spread) {
        std::string passed;
        // This pass only names the entries for the History line. They are skipped one by one in
        // the main loop below.
        for (int i = 1; i <= kConversionListLength; ++i) {
            const std::string& entry = ctx.params.FileConversionStrings[static_cast<std::size_t>(i)];
            const ParsedEntry parsed = ParseConversionEntry(entry);
            if (entry.empty() || parsed.item < 0 || !ReadsPairMatrix(parsed.item)) continue;
            passed += (passed.empty() ? "" : ", ") + entry;
        }
        if (!passed.empty()) {
            AddHistoryLine(ctx, "Automatic conversions passed over " + passed +
                                    ": a zone-spreading run writes no select-link matrix.");
        }
    }
    for (int i = 1; i <= kConversionListLength; ++i) {
        const std::string& entry = ctx.params.FileConversionStrings[static_cast<std::size_t>(i)];
        if (entry.empty()) continue;
        // The Stop check comes before each non-empty entry. Entries left after a Stop are neither
        // tried nor added to FailedConversions.
        if (ctx.Stopped()) {
            AddHistoryLine(ctx, "Automatic conversions stopped before " + entry);
            return;
        }
        const ParsedEntry parsed = ParseConversionEntry(entry);
        if (parsed.item < 0) {
            // No conversion's entry begins as it does: nothing is made of it, which
            // is a failure like any other, not a conversion done.
            AddHistoryLine(ctx, "Automatic conversion failed: " + entry + " names no conversion (none begins \"" +
                                    entry.substr(0, 4) + "\")");
            // Each kept failure carries the project folder.
            ctx.run.FailedConversions.push_back(entry + ", which names no conversion (" + ctx.run.ProjectFolder + ")");
            continue;
        }
        // These entries were already named in the History line above, so they are skipped without
        // another line.
        if (spread && ReadsPairMatrix(parsed.item)) continue;
        const ConversionItem& it = ConversionItems()[static_cast<std::size_t>(parsed.item)];
        // Select items are exempt: with interval 0 they convert the period files, because their
        // run treats 0 as no interval.
        if (dynamic && it.takesInterval && it.kind != ConversionKind::Select && parsed.interval == 0) {
            // A period entry: a time-interval run has no such file to convert.
            AddHistoryLine(ctx, "Automatic conversions end at the period entry " + entry);
            return;
        }
        // Unreadable options count as a failure without calling any converter.
        const bool done = parsed.optionsReadable &&
                          ConvertItem(ctx, converters, parsed.item, parsed.classChar, parsed.interval, parsed.options);
        if (!done) {
            AddHistoryLine(ctx, "Automatic conversion failed: " + entry);
            ctx.run.FailedConversions.push_back(entry + " (" + ctx.run.ProjectFolder + ")");
        }
    }
}

}  // namespace kez
