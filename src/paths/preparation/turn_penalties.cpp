#include "paths/preparation/turn_penalties.h"

#include <string>
#include <vector>

#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "model/network/network_files.h"
#include "model/pass_count.h"
#include "model/project_paths.h"
#include "paths/preparation/network_prep_state.h"

namespace kez {

namespace {

[[noreturn]] void BadRecord(const TextReader& file) {
    throw FileError(file.FileName(), "Problem reading " + file.FileName());
}

// Every intersection record of a penalty file: the node line, the link count m (at
// most 250), m link numbers (each 1 .. LinkCount), then m rows of m penalties; `take`
// gets each positive penalty with the links it turns from and onto.
template <class Take>
void ForEachPenalty(const Context& ctx, TextReader& file, Take take) {
    const int linkCount = ctx.model.network.LinkCount;
    std::vector<int> links;
    std::string line;
    for (;;) {
        // Blank lines between records are passed over; the file may end after any record.
        do {
            if (file.Eof()) return;
            file.ReadLine(line);
        } while (line.find_first_not_of(" \t") == std::string::npos);
        int m = 0;
        if (file.ReadInteger(m) != TextReader::Status::Ok || m < 0 || m > kMostPenaltyRecordLinks) BadRecord(file);
        file.ReadLn();
        links.assign(static_cast<std::size_t>(m), 0);
        for (int& l : links) {
            if (file.ReadInteger(l) != TextReader::Status::Ok || l < 1 || l > linkCount) BadRecord(file);
            file.ReadLn();
        }
        for (const int from : links) {
            for (const int onto : links) {
                double value = 0;
                if (file.ReadReal(value) != TextReader::Status::Ok) BadRecord(file);
                if (value > 0) take(from, onto, value);
            }
            file.ReadLn();
        }
    }
}

// The penalty files of this pass with their interval numbers, in reading order.
// A missing "AddPenalty.tmp" of a single-period run is a fatal error; false then.
bool PenaltyFiles(Context& ctx, std::vector<std::pair<std::string, int>>& files) {
    const ParameterStore& p = ctx.params;
    const RunState& run = ctx.run;
    const std::string temp = TempFolder(ctx);
    const bool firstPass = FirstPass(ctx);
    auto each = [&](const std::string& stem) {
        for (int n = 1; n <= run.IntervalCount; ++n) {
            const std::string path = ctx.files.Resolve(temp, stem + std::to_string(n) + ".tmp");
            if (ctx.files.Exists(path)) files.emplace_back(path, n);
        }
    };
    if (p.AddPenalty == 'Y') {
        if (run.DynamicRun) {
            each("AddPenalty");
        } else {
            const std::string path = ctx.files.Resolve(temp, "AddPenalty.tmp");
            if (!ctx.files.Exists(path)) {
                // "Cannot find " the work file: what it is made from, and the switch.
                ShowFatalError(ctx, LoadMessage(ctx, 3) + path,
                               "AddPenalty = Y: the run makes it from " + ProjectFilePath(ctx, "AddPenalty.txt") +
                                   " before the paths, and it was not there",
                               0);
                return false;
            }
            files.emplace_back(path, 1);
        }
    }
    if (p.LeftTurnPenalties == 'Y' && !firstPass) {
        if (run.DynamicRun) {
            each("LeftPenalty");
        } else {
            const std::string path = ctx.files.Resolve(temp, "LeftPenalty1.tmp");
            if (ctx.files.Exists(path)) files.emplace_back(path, 1);
        }
    }
    return true;
}

// Count pass over every file, exact sizing, then the filling pass.
void LoadPenaltyFiles(Context& ctx) {
    const auto size = static_cast<std::size_t>(std::max(ctx.model.network.LinkCount, 0)) + 1;
    std::vector<int>& counts = ctx.prep->LinkPenaltyCounts;
    auto& arrays = ctx.model.LinkPenalties;
    counts.assign(size, 0);
    arrays.assign(size, LinkPenaltyArray{});
    std::vector<std::pair<std::string, int>> files;
    if (!PenaltyFiles(ctx, files)) return;
    std::vector<TextReader> readers(files.size());
    for (std::size_t f = 0; f < files.size(); ++f) {
        if (!readers[f].Open(files[f].first)) throw FileError(files[f].first, "Cannot find " + files[f].first);
        TextReader pass = readers[f];
        CountTurnPenaltyFile(ctx, pass);
    }
    for (std::size_t l = 0; l < size; ++l) arrays[l].resize(static_cast<std::size_t>(counts[l]));
    counts.assign(size, 0);
    for (std::size_t f = 0; f < files.size(); ++f) StoreTurnPenaltyFile(ctx, readers[f], files[f].second);
    for (std::size_t l = 0; l < size; ++l) arrays[l].resize(static_cast<std::size_t>(counts[l]));
}

}  // namespace

void CountTurnPenaltyFile(Context& ctx, TextReader& file) {
    std::vector<int>& counts = ctx.prep->LinkPenaltyCounts;
    ForEachPenalty(ctx, file, [&](int from, int, double) { ++counts[static_cast<std::size_t>(from)]; });
}

void StoreTurnPenaltyFile(Context& ctx, TextReader& file, int interval) {
    std::vector<int>& counts = ctx.prep->LinkPenaltyCounts;
    ForEachPenalty(ctx, file, [&](int from, int onto, double value) {
        LinkPenaltyArray& entries = ctx.model.LinkPenalties[static_cast<std::size_t>(from)];
        int& count = counts[static_cast<std::size_t>(from)];
        const int e = FindTurnPenaltyIn(entries, count, onto, interval, true);
        if (e >= 0) {
            entries[static_cast<std::size_t>(e)].Penalty += value;
            return;
        }
        // A new turn goes in at its place in the order of out-link and interval.
        const LinkPenaltyRecord record{onto, static_cast<std::int16_t>(interval), value, 0.0};
        auto at = std::lower_bound(entries.begin(), entries.begin() + count, record,
                                   [](const LinkPenaltyRecord& l, const LinkPenaltyRecord& r) {
                                       return l.OutLink != r.OutLink ? l.OutLink < r.OutLink : l.PInterval < r.PInterval;
                                   });
        if (static_cast<std::size_t>(count) == entries.size()) {
            at = entries.insert(at, record);
        } else {
            std::move_backward(at, entries.begin() + count, entries.begin() + count + 1);
            *at = record;
        }
        ++count;
    });
}

void LoadTurnPenalties(Context& ctx) {
    if (ctx.Stopped()) return;
    GuardStep(ctx, [&] { LoadPenaltyFiles(ctx); });
}

}  // namespace kez
