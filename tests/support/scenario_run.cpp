#include "support/scenario_run.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <filesystem>
#include <regex>
#include <sstream>
#include <stdexcept>

#include "model/project_paths.h"
#include "run/model_steps.h"
#include "run/passes/main_sequence.h"
#include "run/passes/pass_steps.h"
#include "run/project/run_file_names.h"
#include "run/project/startup.h"
#include "tools/conversion_list.h"

namespace kez::fixture {

namespace fs = std::filesystem;

namespace {

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
    if (from.empty()) return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

std::string EndedWithCrLf(std::string text) {
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    return text;
}

}  // namespace

// The lines of a CR LF file without their ends.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

namespace {

// A work file of the temporary folder that the conversion list offers: its
// source's stem, an interval number or none, ".tmp" ("AutoTrip3.tmp").
bool OfferedByTheConversionList(const std::string& name) {
    static const std::regex kNumbered("[0-9]*\\.tmp", std::regex::icase);
    for (const ConversionItem& item : ConversionItems()) {
        const std::string source = Lower(std::string(item.source));
        if (source.size() < 4 || source.substr(source.size() - 4) != ".tmp") continue;
        const std::string stem = source.substr(0, source.size() - 4);
        const std::string lower = Lower(name);
        if (lower.rfind(stem, 0) == 0 && std::regex_match(lower.substr(stem.size()), kNumbered)) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> TouchedOutsideTheCatalogue(Context& ctx) {
    std::vector<std::string> wrong;
    for (const auto& [path, what] : ctx.outputs.Touched()) {
        const fs::path p(path);
        const std::string name = p.filename().string();
        const std::vector<RunFolder> folders = RunFoldersAt(ctx, p.parent_path().string());
        if (folders.empty()) {
            wrong.push_back(path + ": in no folder the run writes in");
            continue;
        }
        if (std::none_of(folders.begin(), folders.end(), [&](RunFolder f) { return IsRunOutput(ctx, f, name); })) {
            wrong.push_back(path + ": not named by the catalogue");
        }
        // A stale result the run deletes at its start and then writes: the start
        // must know it is written again, or a planner's link at it is deleted
        // rather than set aside and given back.
        constexpr unsigned kWrote = OutputFiles::kWritten | OutputFiles::kInPlace | OutputFiles::kAppended |
                                    OutputFiles::kUpdated | OutputFiles::kRenamedTo;
        const bool reports = std::find(folders.begin(), folders.end(), RunFolder::Reports) != folders.end();
        if (reports && (what & kWrote) != 0 && IsStaleReport(ctx, name) && !IsWrittenAgain(ctx, name)) {
            wrong.push_back(path + ": a stale result written again, not known as one");
        }
        if ((what & OutputFiles::kInPlace) != 0) {
            const bool temporary = std::find(folders.begin(), folders.end(), RunFolder::Temporary) != folders.end();
            if (!temporary || OfferedByTheConversionList(name)) wrong.push_back(path + ": written over in place");
        }
        // A name the run moved away, or deleted and left empty: a file mounted
        // there would keep what the run wrote into it (a mount point is neither
        // moved nor deleted), so the start must know the name to refuse one.
        const bool movedAway = (what & OutputFiles::kRenamedFrom) != 0;
        bool leftDeleted = false;
        if ((what & OutputFiles::kRemoved) != 0) {
            const OutputName end = ctx.outputs.Look(path);  // any spelling
            leftDeleted = !end.link && end.at == Standing::Nothing;
        }
        if ((movedAway || leftDeleted) &&
            std::none_of(folders.begin(), folders.end(), [&](RunFolder f) { return IsMovedOrDeleted(ctx, f, name); })) {
            wrong.push_back(path + (movedAway ? ": moved away" : ": deleted") + ", not known as moved or deleted");
        }
    }
    return wrong;
}

bool IsWorkerPartFile(const std::string& name) {
    static const std::regex kPart(
        "^(paththread|skims|slices|smears|ctimes|htimes|distance|highdis|loadrecords)[0-9]+.*", std::regex::icase);
    return std::regex_match(name, kPart);
}

std::string VariantParameterLines(const std::string& variant) {
    if (variant.empty()) return {};
    return ReadFile(std::string(KEZ_SOURCE_DIR) + "/examples/" + variant + "/Param.txt");
}

ScenarioRun::ScenarioRun(const Scenario& row, int maxThreads)
    : folder(scratch.SubFolder(row.folder)), maxThreads_(maxThreads) {
    LayOut(row);
}

// As make demo lays a variant: the Town, the variant's files over it, its
// "Param.txt" lines after the Town's; then the thread count and the row's own
// lines (later lines win) and files.
void ScenarioRun::LayOut(const Scenario& row) {
    fs::copy(SampleFolder(), folder, fs::copy_options::recursive);
    if (!row.base.empty()) {
        fs::copy(std::string(KEZ_SOURCE_DIR) + "/examples/" + row.base, folder,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    }
    std::string params = EndedWithCrLf(ReadFile(SampleFolder() + "Param.txt"));
    params += EndedWithCrLf(VariantParameterLines(row.base));
    // The thread count before the row's lines, so that a row may refuse it.
    std::vector<std::string> lines = {"MaxThreads[1]\t" + std::to_string(maxThreads_)};
    lines.insert(lines.end(), row.params.begin(), row.params.end());
    params += CrLfLines(lines);
    WriteFile(folder + "Param.txt", params);

    for (const auto& [name, text] : row.files) {
        fs::create_directories(fs::path(folder + name).parent_path());
        WriteFile(folder + name, text);
    }
    for (const std::string& name : row.removed) {
        if (!fs::remove(folder + name)) throw std::runtime_error("no file " + name + " to delete");
    }
    for (const auto& [name, text] : row.links) {
        fs::remove(folder + name);
        fs::create_symlink(text, folder + name);
    }

    std::vector<NetworkEdit> edits = row.network;
    if (row.endHour != 7) {
        char line[64];
        std::snprintf(line, sizeof line, "%-40s%d 0", "End hour", row.endHour);
        edits.push_back({"", "End hour                                7 0", line});
    }
    if (!edits.empty()) {
        std::vector<std::string> town = LinesOf(ReadFile(folder + "Town.dta"));
        for (const NetworkEdit& edit : edits) {
            auto at = town.begin();
            if (!edit.after.empty()) at = std::find(town.begin(), town.end(), edit.after);
            at = std::find(at, town.end(), edit.from);
            if (at == town.end()) throw std::runtime_error("no line \"" + edit.from + "\" in Town.dta");
            *at = edit.to;
        }
        WriteFile(folder + "Town.dta", CrLfLines(town));
    }
}

namespace {

std::size_t At(int i) { return static_cast<std::size_t>(i); }

// "LkHead.tmp" as the loading reads it: the link ends and the zones' tree nodes
// (the network tables are not kept while a pass loads). Empty when it cannot be read.
struct TreeHeader {
    std::vector<int> endA, endB;  // [link 1..links]
    std::vector<int> zoneNodes;   // [zone 1..zones]
};
TreeHeader ReadTreeHeader(const std::string& bytes) {
    const auto number = [&](std::size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + at;
        return static_cast<int>(p[0] | (p[1] << 8) | (p[2] << 16));
    };
    if (bytes.size() < 9) return {};
    const int links = number(0);
    const int zones = number(6);
    if (links < 1 || zones < 1 || bytes.size() < 9 + 3 * (2 * At(links) + At(zones))) return {};
    TreeHeader head;
    head.endA.assign(At(links + 1), 0);
    head.endB.assign(At(links + 1), 0);
    head.zoneNodes.assign(At(zones + 1), 0);
    for (int l = 1; l <= links; ++l) {
        head.endA[At(l)] = number(9 + 6 * At(l - 1));
        head.endB[At(l)] = number(9 + 6 * At(l - 1) + 3);
    }
    for (int z = 1; z <= zones; ++z) head.zoneNodes[At(z)] = number(9 + 6 * At(links) + 3 * At(z - 1));
    return head;
}

}  // namespace

// The trips each origin zone's row hands the loading, and what the loading puts
// on the links leaving the zone's node, around one call of the class loading.
//
// Connectors carry no volume in the written networks, so the check is made on the
// class volumes the loading sums (every link direction, every time slice of the
// interval's trips) before they are written: the trips of a pair leave their
// origin zone's node once, on the first link of their path, so the volume added
// to the link directions leaving that node is the zone's trips; a zone node is
// never passed through. Each pair's trips enter the sums once in fixed point
// (2^-36 vehicle), so the two agree within a unit a pair; a pair that the loading
// drops (no path, a slice lost, a worker's part missing) or loads twice shows as
// a difference of its trips. Zone spreading loads a zone from several loading
// nodes, so the per-zone check is made only without it.
void ScenarioRun::WatchLoading(Context& c, int vehicleClass, const std::function<void(Context&, int)>& assign) {
    const TreeHeader head = ReadTreeHeader(ReadFile(c.files.Resolve(TempFolder(c) + "LkHead.tmp")));
    const auto& table = c.model.TripTable;
    const int zones = std::min(static_cast<int>(head.zoneNodes.size()), static_cast<int>(table.size())) - 1;
    if (c.params.ZoneSpread == 'Y' || zones < 1) {
        assign(c, vehicleClass);
        return;
    }
    std::vector<double> trips(At(zones + 1), 0.0);
    for (int o = 1; o <= zones; ++o) {
        const auto& row = table[At(o)];
        for (int d = 1; d <= zones && At(d) < row.size(); ++d) {
            if (d != o) trips[At(o)] += row[At(d)];
        }
    }
    const auto& micro = c.model.MicroTripLists;
    if (c.params.AddMTrips == 'Y' && At(vehicleClass) < micro.size()) {
        const auto& lists = micro[At(vehicleClass)];
        for (int o = 1; o <= zones && At(o) < lists.size(); ++o) {
            for (const MicroTripRecord& r : lists[At(o)].Items) {
                const int d = r.DestinationZone;
                if (d >= 1 && d <= zones && d != o) trips[At(o)] += r.Trips;
            }
        }
    }
    const int links = static_cast<int>(head.endA.size()) - 1;
    const auto leaving = [&] {
        std::vector<double> out(At(zones + 1), 0.0);
        for (int s = 1; s <= c.run.IntervalCount; ++s) {
            const double* ab = c.run.pass.ClassVolumesAB[At(vehicleClass)][At(s)];
            const double* ba = c.run.pass.ClassVolumesBA[At(vehicleClass)][At(s)];
            for (int z = 1; z <= zones; ++z) {
                const int node = head.zoneNodes[At(z)];
                for (int l = 1; l <= links; ++l) {
                    if (head.endA[At(l)] == node && ab != nullptr) out[At(z)] += ab[l];
                    if (head.endB[At(l)] == node && ba != nullptr) out[At(z)] += ba[l];
                }
            }
        }
        return out;
    };
    const std::vector<double> before = leaving();
    assign(c, vehicleClass);
    if (c.Stopped()) return;
    const std::vector<double> after = leaving();
    for (int z = 1; z <= zones; ++z) {
        zoneLoads_.push_back({vehicleClass, c.run.CurrentInterval, z, trips[At(z)], after[At(z)] - before[At(z)]});
    }
}

// The Run command as the command-line front end gives it, with each pass's class
// loading watched and the movement work files kept after every pass and averaging
// (a run without `Intermediate` deletes them at its end).
void ScenarioRun::Run() {
    ctx.run.ProcessorCountOverride = 8;
    RunControl control(ctx);
    control.Start({folder, "auto"}, folder);
    if (ctx.run.ParametersMissing) return;

    ctx.steps->RunModelPass = [this](Context& c) {
        PassSteps steps;
        const PassSteps::IndexedStep assign = steps.AssignClass;
        steps.AssignClass = [this, assign](Context& c2, int vehicleClass) { WatchLoading(c2, vehicleClass, assign); };
        RunModelPassWith(c, steps);
        SnapshotMovements(c);
    };
    const ModelSteps::IndexedStep average = ctx.steps->AverageVolumes;
    ctx.steps->AverageVolumes = [this, average](Context& c, int interval) {
        average(c, interval);
        SnapshotMovements(c);
    };
    control.RunCommand();
}

void ScenarioRun::SnapshotMovements(Context& c) {
    static const std::regex kMove("^move1[0-9]*\\.tmp$");
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(TempFolder(c), ec)) {
        const std::string name = Lower(entry.path().filename().string());
        if (entry.is_regular_file() && std::regex_match(name, kMove)) {
            movements_[name] = ReadFile(entry.path().string());
        }
    }
}

std::vector<std::string> ScenarioRun::StopMessages() const {
    std::vector<std::string> texts;
    for (const auto& box : host.messageBoxes) {
        if (box.caption == "Terminating") texts.push_back(box.text);
    }
    return texts;
}

std::string ScenarioRun::OutputPath(const std::string& name) const {
    const std::string wanted = Lower(name);
    for (const std::string& dir : {ReportsFolder(ctx), ctx.run.ProjectFolder, TempFolder(ctx)}) {
        std::error_code ec;
        for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
            if (entry.is_regular_file() && Lower(entry.path().filename().string()) == wanted) {
                return entry.path().string();
            }
        }
    }
    return {};
}

std::map<std::string, std::string> ScenarioRun::ComparableFiles() const {
    static const std::regex kStamp("[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}:[0-9]{3}");
    std::map<std::string, std::string> files;
    const std::string root = folder;                            // ends with '/'
    const std::string bare = root.substr(0, root.size() - 1);  // as a folder without its separator
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root)) {
        std::error_code ec;
        if (!entry.is_regular_file(ec)) continue;
        const std::string name = entry.path().filename().string();
        if (IsWorkerPartFile(name)) continue;
        std::string text = ReadFile(entry.path().string());
        ReplaceAll(text, bare, "<project>");
        if (Lower(name) == "history.txt") text = std::regex_replace(text, kStamp, "<time>");
        if (Lower(name) == "param.txt") {
            std::string kept;
            for (const std::string& line : LinesOf(text)) {
                if (line.rfind("MaxThreads[", 0) != 0) kept += line + "\r\n";
            }
            text = kept;
        }
        files[entry.path().lexically_relative(root).string()] = std::move(text);
    }
    return files;
}

}  // namespace kez::fixture
