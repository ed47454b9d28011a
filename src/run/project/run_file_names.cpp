// The file names a run writes or deletes in its reports and temporary folders.
#include "run/project/run_file_names.h"

#include <string_view>

#include "model/context.h"
#include "platform/files.h"

namespace kez {
namespace {

constexpr int kMostIntervals = 255;

// The letters of the classes whose ClassList entry is not '-'.
std::string ClassLetters(const Context& ctx) {
    std::string letters;
    for (std::size_t c = 1; c <= 10; ++c) {
        const char entry = ctx.params.ClassList[c];
        if (entry != '-') letters.push_back(entry);
    }
    return letters;
}

// `name` is stem + (a class letter or none) + (an interval number or none) + ext,
// all compared in lower case.
bool IsNumberedName(std::string_view name, std::string_view stem, const std::string& letters, std::string_view ext) {
    if (!name.starts_with(stem) || !name.ends_with(ext) || name.size() < stem.size() + ext.size()) return false;
    std::string_view middle = name.substr(stem.size(), name.size() - stem.size() - ext.size());
    if (!middle.empty() && !(middle.front() >= '0' && middle.front() <= '9')) {
        if (letters.find(middle.front()) == std::string::npos) return false;
        middle.remove_prefix(1);
    }
    if (middle.size() > 3) return false;
    for (const char c : middle) {
        if (c < '0' || c > '9') return false;
    }
    return middle.empty() || middle.front() != '0';
}

}  // namespace

std::string Numbered(std::string_view stem, const std::string& letter, int number, std::string_view ext) {
    std::string name(stem);
    name += letter;
    if (number > 0) name += std::to_string(number);
    name += ext;
    return name;
}


void ForEachStaleReportName(const Context& ctx, const std::function<void(const std::string&)>& each) {
    const std::string letters = ClassLetters(ctx);
    for (int n = 1; n <= kMostIntervals; ++n) each(Numbered("linkvols", "", n, ".txt"));
    for (int n = 1; n <= kMostIntervals; ++n) {
        for (const char* stem : {"SelZones", "SelVols", "select", "selMatrix", "MOE"}) {
            each(Numbered(stem, "", n, ".txt"));
        }
        each(Numbered("Table", "", n, ".bin"));
        for (const char* stem : {"AllWay", "Someway", "Signal"}) each(Numbered(stem, "", n, ".txt"));
        each(Numbered("KFactors", "", n, ".bin"));
        each(Numbered("ODFactors", "", n, ".txt"));
        each(Numbered("AddATrips", "", n, ".txt"));
        if (n < ctx.run.IntervalCount) {
            for (int k = 1; k <= ctx.run.ProcessorCount; ++k) {
                const std::string worker = "HighDis" + std::to_string(k);
                for (const char L : letters) each(Numbered(worker, std::string(1, L), n, ".bin"));
                each(Numbered(worker, "-", n, ".bin"));
            }
        }
        for (const char* stem : {"LengthDs", "Movement", "District", "TRatios", "VehTrips", "LeftPenalty"}) {
            each(Numbered(stem, "", n, ".txt"));
        }
        each(Numbered("TrdMdTrp", "", n, ".bin"));
        each(Numbered("RightPenalty", "", n, ".txt"));
        each(Numbered("ThirdTrip", "", n, ".bin"));
        for (const char c : letters) {
            const std::string L(1, c);
            for (const char* stem : {"ClassVols", "SelVols", "SelZones"}) each(Numbered(stem, L, n, ".txt"));
            for (const char* stem : {"ClassVols", "SelVols", "SelZones"}) each(Numbered(stem, L, n, ".dta"));
            each(Numbered("WorkMove", L, n, ".txt"));
            for (const char* stem : {"WorkSelZones", "WorkVols"}) each(Numbered(stem, L, n, ".TXT"));
            for (const char* stem : {"WorkSelect", "WorkSelZones", "WorkClass"}) each(Numbered(stem, L, n, ".DTA"));
        }
    }
    for (const char c : letters) each("WorkClass" + std::string(1, c) + ".DTA");
    static constexpr const char* kFixedNames[] = {
        "select.txt",    "table.bin",      "workmove.txt", "workselect.dta", "workselzones.dta", "sprdvols.txt",
        "WorkSprd.txt",  "SelMatrix.txt",  "routlabl.txt", "SelZones.txt",   "SelVols.txt",      "lengthds.txt",
        "vehtrips.txt",  "result.dta",     "tresult.dta",  "psandas.txt",    "district.txt",     "distlabl.txt",
        "tranlabl.txt",  "tranload.txt",   "tranvols.txt", "Systemst.txt",   "revenue.txt",      "statload.txt",
        "trantrip.txt",  "disttran.txt",   "lengthlu.txt", "hresult.txt",    "summary.txt",      "outputq.txt",
        "ThirdTrip.txt", "TrdMdTrp.bin",   "Greedy.txt",   "MOE.txt",        "TRatios.txt",      "Distance.txt",
        "attract.txt",   "landuse.txt",    "signal.txt",   "allway.txt",     "movement.txt",     "someway.txt",
        "ODFactors.txt", "KFactors.bin",   "LeftPenalty.txt", "RightPenalty.txt",
    };
    static_assert(std::size(kFixedNames) == 46);
    for (const char* name : kFixedNames) each(name);
    // The queue file holds the raw queues between passes and the labelled report
    // after the run: an earlier run's report must not be read as this run's queues.
    each("QueueLengths.txt");
}

bool IsReportsFolderOutput(const Context& ctx, const std::string& name) {
    const std::string lower = LowerAscii(name);
    const std::string letters = LowerAscii(ClassLetters(ctx));
    // The networks the passes write and move (loaded, working, select-link, zone
    // and class volumes, their work copies, the trees and the period merges), with
    // or without a class letter and an interval number.
    static constexpr std::string_view kNetworks[] = {
        "output", "working", "select", "selzones", "classvols", "selvols", "workselect", "workselzones",
        "workclass", "result", "tresult", "hresult", "workfile"};
    for (const std::string_view stem : kNetworks) {
        if (IsNumberedName(lower, stem, letters, ".dta")) return true;
    }
    // The pass files moved to their work names, the log and the count-range report.
    static constexpr std::string_view kPassFiles[] = {"turnmove", "workmove", "workselzones", "workvols",
                                                      "linkvols", "selvols",  "selzones",     "classvols"};
    for (const std::string_view stem : kPassFiles) {
        if (IsNumberedName(lower, stem, letters, ".txt")) return true;
    }
    if (lower == "history.txt") return true;
    bool stale = false;
    ForEachStaleReportName(ctx, [&](const std::string& n) { stale = stale || EqualsNoCase(n, lower); });
    return stale;
}

bool IsTemporaryFolderOutput(const std::string& name) {
    const std::string lower = LowerAscii(name);
    return lower.ends_with(".tmp") || lower == "bigmicroodtable.txt";
}

}  // namespace kez
