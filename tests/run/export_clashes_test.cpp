// The files a run hands to the next project of a cascade, against the files it
// reads: every export of the catalogue, over every value of the keys that ask
// for it, is what its writers write, is a name of the catalogue in a folder the
// run writes in, and is refused at the start where it would replace an input in
// the project folder that the planner did not name; named (or linked) it is a
// hand-over that the History names.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assign/network/cascade_exports.h"
#include "model/context.h"
#include "params/parameter_keys.h"
#include "params/parameter_letters.h"
#include "platform/recording_host.h"
#include "run/pass_test_project.h"
#include "run/passes/main_sequence.h"
#include "run/project/export_clashes.h"
#include "run/project/run_file_names.h"
#include "support/refusal_box.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

// The values of the keys that decide what a run hands over.
struct Setting {
    char table = 'N';       // CascadeTable
    char times = '2';       // CascadeTimes
    char base = 'N';        // CascadeAddBase
    char timesClass = '-';  // ThirdModeTimesClass: '-', B (a class in use) or X (none)
    bool passes = false;
    bool intervals = false;
    char classInName = '-';    // CascadeClass with ClassAddVTripsName 'Y': B (in use) or X (no class); '-': 'N'
    bool averaged = true;      // AverageTable
    bool labels = true;        // LabelFiles
};

std::string Describe(const Setting& s) {
    return std::string("CascadeTable ") + s.table + ", CascadeTimes " + s.times + ", CascadeAddBase " + s.base +
           ", ThirdModeTimesClass " + s.timesClass + (s.passes ? ", passes" : ", no passes") +
           (s.intervals ? ", intervals" : "") +
           (s.classInName != '-' ? std::string(", class ") + s.classInName + " in the name" : "") +
           (s.averaged ? "" : ", AverageTable N") + (s.labels ? "" : ", LabelFiles N");
}

std::string_view LettersOf(ParameterKeyId key) { return LetterKeyOf(key)->letters; }

// Every combination of the letters the keys take and the switches beside them.
std::vector<Setting> Grid() {
    std::vector<Setting> grid;
    for (const char table : LettersOf(ParameterKeyId::CascadeTable)) {
        for (const char times : LettersOf(ParameterKeyId::CascadeTimes)) {
            for (const char base : LettersOf(ParameterKeyId::CascadeAddBase)) {
                for (const char timesClass : {'-', 'B', 'X'}) {
                    for (const char classInName : {'-', 'B', 'X'}) {
                        for (int flags = 0; flags < 16; ++flags) {
                            grid.push_back({table, times, base, timesClass, (flags & 1) != 0, (flags & 2) != 0,
                                            classInName, (flags & 4) == 0, (flags & 8) == 0});
                        }
                    }
                }
            }
        }
    }
    return grid;
}

// The parameters of `s` over the defaults: class B in use, every switch an
// export asks for on, the cascade folder `cascade`.
void Apply(Context& ctx, const Setting& s, const std::string& cascade) {
    ParameterStore& p = ctx.params;
    p.CascadeTable = s.table;
    p.CascadeTimes = s.times;
    p.CascadeAddBase = s.base;
    p.ThirdModeTimesClass = s.timesClass;
    p.ClassList.fill('-');
    p.ClassList[2] = 'B';
    p.EquilibriumIter = s.passes ? 2 : 0;
    p.DoDynamics = s.intervals ? 'Y' : 'N';
    p.NumberOfIntervals = s.intervals ? 2 : 1;
    p.TransitInterval = s.intervals ? 2 : 1;
    p.ClassAddVTripsName = s.classInName != '-' ? 'Y' : 'N';
    p.CascadeClass = s.classInName != '-' ? s.classInName : 'B';
    p.AverageTable = s.averaged ? 'Y' : 'N';
    p.LabelFiles = s.labels ? 'Y' : 'N';
    p.Disutilities = 'Y';
    p.TurnMove = 'Y';
    p.Output = 'Y';
    p.AddVTripsPlace = 'C';
    p.AddVTripsDirectory.clear();
    p.AddXTimesDirectory.clear();
    p.CascadeDirectory = cascade;
    ctx.run.DynamicRun = s.intervals;
    ctx.run.IntervalCount = s.intervals ? 2 : 1;
}

constexpr RunFolder kHandOverFolders[] = {RunFolder::Cascade, RunFolder::AddVTrips, RunFolder::AddXTimes};

// Every export of every setting is a name of the catalogue in its folder, in a
// folder the run writes in (and so looks at, locks and cleans up), and every
// name of the catalogue's hand-over folders is the export of some setting: a
// name added to the catalogue without its writer's switches fails here, and so
// does an export that goes where the run does not know it writes.
TEST(RunExports, EveryExportIsANameOfTheCatalogueAndEveryHandOverNameAnExport) {
    std::set<std::pair<RunFolder, std::string_view>> reached;
    RecordingHost host;
    Context ctx(host);
    for (const Setting& s : Grid()) {
        SetParameterDefaults(ctx.params);
        Apply(ctx, s, "Next/");
        for (const RunExport& e : RunExports(ctx)) {
            const std::string_view pattern = CataloguePatternOf(ctx, e.folder, e.name);
            EXPECT_FALSE(pattern.empty()) << Describe(s) << ": " << e.name;
            EXPECT_TRUE(RunWritesIn(ctx, e.folder)) << Describe(s) << ": " << e.name << " in " << RunFolderWord(e.folder);
            reached.insert({e.folder, pattern});
        }
    }
    for (const RunFolder folder : kHandOverFolders) {
        for (const std::string_view pattern : CataloguePatterns(folder)) {
            EXPECT_TRUE(reached.contains({folder, pattern})) << pattern << " in " << RunFolderWord(folder);
        }
    }
}

// The hand-overs a set of writer calls made: "folder name" for each file.
using HandOvers = std::set<std::string>;

std::string HandOver(RunFolder folder, const std::string& name) { return std::string(RunFolderWord(folder)) + " " + name; }

// The hand-over of a conversion to destination `destination` (the table writer's
// folders), none for another folder.
void AddConversion(HandOvers& out, int destination, const std::string& target) {
    if (destination == 0) out.insert(HandOver(RunFolder::Cascade, target));
    if (destination == 1) out.insert(HandOver(RunFolder::AddVTrips, target));
    if (destination == 4) out.insert(HandOver(RunFolder::AddXTimes, target));
}

// The base volumes' writers write the cascade folder's "AddBase" file of every interval.
void AddBaseFiles(HandOvers& out, const Context& ctx) {
    for (int i = 1; i <= ctx.run.IntervalCount; ++i) {
        out.insert(HandOver(RunFolder::Cascade, Numbered("AddBase", "", ctx.run.DynamicRun ? i : 0, ".txt")));
    }
}

HandOvers Expected(const Context& ctx) {
    HandOvers out;
    for (const RunExport& e : RunExports(ctx)) out.insert(HandOver(e.folder, e.name));
    return out;
}

// What the writers hand over is what RunExports names, for every setting: after
// passes the exports of the last averaging (every interval's), without passes
// those of the pass (every interval's).
TEST(RunExports, AreWhatTheWritersWrite) {
    int compared = 0;
    RecordingHost host;
    Context ctx(host);
    for (const Setting& s : Grid()) {
        if (!s.passes) continue;
        SCOPED_TRACE(Describe(s));
        SetParameterDefaults(ctx.params);
        Apply(ctx, s, "/next/");
        ctx.params.Mask = "/project/";
        ctx.run.RemainingPasses = 0;
        HandOvers written;
        CascadeExportSteps steps;
        steps.ConvertBinaryTable = [&](Context&, const std::string&, const std::string& target, int destination, bool,
                                       int) { AddConversion(written, destination, target); };
        steps.WriteAddBaseFromTurnMove = [&](Context& c) { AddBaseFiles(written, c); };
        steps.WriteAddBaseFromMovements = [&](Context& c) { AddBaseFiles(written, c); };
        if (s.intervals) {
            for (int k = 1; k <= ctx.run.IntervalCount; ++k) ExportCascadeTables(ctx, k, steps);
        } else {
            ExportCascadeTables(ctx, 0, steps);
        }
        ASSERT_FALSE(ctx.Stopped());
        EXPECT_EQ(written, Expected(ctx));
        ++compared;
    }
    // Without passes: the pass's own exports, one key at a time (a whole pass
    // each). AverageTable changes no folder or name beyond what the runs after
    // passes show; the class in the name, in use or not, is tried on the
    // averaged table alone.
    for (const Setting& s : Grid()) {
        if (s.passes || !s.averaged) continue;
        const int keys = (s.table != 'N') + (s.times != '2') + (s.base != 'N');
        if (s.classInName != '-' && (s.table != 'A' || keys > 1)) continue;
        if (keys > 1 || (s.timesClass != '-' && s.times == '2') || (!s.labels && s.base == 'N')) continue;
        SCOPED_TRACE(Describe(s));
        fixture::PassProject p;
        Apply(p.ctx, s, p.cascade());
        p.ctx.run.RemainingPasses = 0;
        p.ctx.model.network.LinkCount = p.linkCount;
        p.ctx.model.network.NetworkZoneCount = 2;
        p.ctx.model.network.ZoneCount = 2;
        PassSteps steps = p.RecordingSteps();
        HandOvers written;
        const auto convert = steps.ConvertBinaryTable;
        steps.ConvertBinaryTable = [&](Context& c, const std::string& source, const std::string& target,
                                       int destination, bool perWorker, int interval) {
            AddConversion(written, destination, target);
            convert(c, source, target, destination, perWorker, interval);
        };
        steps.WriteAddBaseFromTurnMove = [&](Context& c) { AddBaseFiles(written, c); };
        steps.WriteAddBaseFromMovements = [&](Context& c) { AddBaseFiles(written, c); };
        for (int k = 1; k <= p.ctx.run.IntervalCount; ++k) {
            p.ctx.run.CurrentInterval = k;
            RunModelPassWith(p.ctx, steps);
            ASSERT_FALSE(p.ctx.Stopped()) << p.LastError();
        }
        EXPECT_EQ(written, Expected(p.ctx));
        ++compared;
    }
    EXPECT_GT(compared, 0);
}

// The switch `key` of the store set to `value`.
void SetSwitch(ParameterStore& p, std::string_view key, char value) {
    const ParameterKey* k = FindParameterKey(key);
    ASSERT_NE(k, nullptr) << key;
    *std::get<char*>(k->slot(p, ParameterIndex{})) = value;
}

// Each export of the catalogue (one setting that hands it over), with the
// switch that has the run read a file of its name from the project folder: in
// the project folder by default it is refused, naming the key, the file, the
// switch and what to do; in a folder named as the project folder, written as
// "." or as its path, it runs, and the History says what it replaces for the
// next run; in a folder of its own, or with the input not read and no file of
// its name there, nothing is said. A planner's file of its name that the run
// does not read is replaced in the project folder, the folder named or not,
// and never without a word: the History and the error output name it.
TEST(ExportClashes, AnExportOverAFileTheRunReadsIsRefusedUnlessItsFolderIsNamed) {
    // One setting for each name of the catalogue's hand-over folders.
    std::map<std::pair<RunFolder, std::string_view>, Setting> exporting;
    {
        RecordingHost host;
        Context ctx(host);
        for (const Setting& s : Grid()) {
            SetParameterDefaults(ctx.params);
            Apply(ctx, s, "Next/");
            for (const RunExport& e : RunExports(ctx)) {
                exporting.emplace(std::pair{e.folder, CataloguePatternOf(ctx, e.folder, e.name)}, s);
            }
        }
    }
    std::size_t names = 0;
    for (const RunFolder folder : kHandOverFolders) names += CataloguePatterns(folder).size();
    EXPECT_EQ(exporting.size(), names);

    const struct Row {
        const char* name;
        const char* folder;  // the key that places the export ("" for the project folder, "@" its path)
        bool read;           // the input's switch on
        bool stands;         // a planner's file of the export's name stands in the project folder
        bool refused;
        bool said;           // the History names the hand-over
    } rows[] = {
        {"project folder by default", "", true, false, true, false},
        {"project folder named", ".", true, false, false, true},
        {"project folder named by its path", "@", true, false, false, true},
        {"a folder of its own", "Next/", true, false, false, false},
        {"the input not read", "", false, false, false, false},
        {"a file not read, project folder by default", "", false, true, false, true},
        {"a file not read, project folder named", ".", false, true, false, true},
        {"a file not read, a folder of its own", "Next/", false, true, false, false},
    };
    for (const auto& [at, setting] : exporting) {
        for (const Row& row : rows) {
            fixture::ScratchFolder folder;
            folder.SubFolder("Next");
            RecordingHost host;
            Context ctx(host);
            ctx.run.ProjectFolder = folder.Folder();
            SetParameterDefaults(ctx.params);
            const std::string placed = std::string(row.folder) == "@" ? folder.Folder() : row.folder;
            // The base volumes go only into a cascade folder named.
            if (at.first == RunFolder::Cascade && placed.empty()) continue;
            Apply(ctx, setting, placed);
            std::vector<RunExport> exports = RunExports(ctx);
            const auto e = std::find_if(exports.begin(), exports.end(), [&](const RunExport& x) {
                return x.folder == at.first && CataloguePatternOf(ctx, x.folder, x.name) == at.second;
            });
            ASSERT_NE(e, exports.end()) << at.second;
            SCOPED_TRACE(Describe(setting) + ": " + e->name + ", " + row.name);
            // Only this export's input is read.
            for (const RunExport& other : exports) {
                if (const std::string_view key = InputSwitchOf(ctx, other.name); !key.empty()) SetSwitch(ctx.params, key, 'N');
            }
            const std::string_view reader = InputSwitchOf(ctx, e->name);
            ASSERT_FALSE(reader.empty()) << e->name << " is read by no switch";
            SetSwitch(ctx.params, reader, row.read ? 'Y' : 'N');
            if (row.stands) folder.Write(e->name, "the planner's file");
            const bool accepted = CheckExportClashes(ctx);
            EXPECT_EQ(accepted, !row.refused);
            EXPECT_EQ(ctx.Stopped(), row.refused);
            const std::string key = std::string(e->key) + " = " + e->value;
            const std::string file = "the run's \"" + e->name + "\"";
            const std::string off = e->key == "CascadeTimes" ? "2" : "N";
            if (row.refused) {
                // The whole text, as the History and the error output give it (a box cuts it).
                ASSERT_EQ(host.messageBoxes.size(), 1u);
                ASSERT_EQ(host.stopTexts.size(), 1u);
                EXPECT_EQ(host.stopTexts[0],
                          "Illegal values.\n\r" + key + ", CascadeDirectory empty: \"" + e->name +
                              "\" would replace the input " + std::string(reader) +
                              " = Y reads; name the project folder ('.') in CascadeDirectory to let the export replace "
                              "it, or a folder of its own; or set " + std::string(e->key) + " = " + off);
            } else {
                EXPECT_TRUE(host.messageBoxes.empty());
            }
            if (row.said) {
                ASSERT_EQ(host.historyLines.size(), 1u);
                const std::string input = row.read
                                              ? "the input \"" + e->name + "\" that " + std::string(reader) + " = Y reads"
                                              : "\"" + e->name + "\" of the project folder, which this run does not read";
                const std::string where = placed.empty() ? "CascadeDirectory empty" : "CascadeDirectory = \"" + placed + "\"";
                // A file the run does not read is read by no later run of these
                // parameters either (SetParameterDefaults: no cascade runs).
                const std::string after = row.read ? ", for the next run (" : ", nor a later run of these parameters (";
                EXPECT_EQ(host.historyLines[0], key + ": " + file + " replaces " + input + after + where + ", the project folder)");
                // A file the run does not read is named on the error output too.
                EXPECT_EQ(host.readingWarnings, row.read ? std::vector<std::string>{} : host.historyLines);
            } else {
                EXPECT_TRUE(host.historyLines.empty()) << host.historyLines.front();
                EXPECT_TRUE(host.readingWarnings.empty()) << host.readingWarnings.front();
            }
        }
    }
}

// The run's "AddVTrips.txt" with CascadeTable A, its folder placed by
// AddVTripsPlace, and the user's "AddVTrips.txt" (GetVehicleTrips Y) as the
// row lays them out: the folder key that puts it in the project folder is
// named in the refusal with the key's line; a folder that is the project
// folder through a link is named; a symbolic link at either name that makes
// the two one file is a hand-over the History and the error output name (the
// planner may not see the link; a folder named is said in the History alone);
// a hard link is not (the run makes its file anew, and names the one it
// replaces in the folder of its own).
TEST(ExportClashes, TheFolderKeyAndLinksDecideWhetherTheExportIsTheInput) {
    const struct Row {
        const char* name;
        char place;               // AddVTripsPlace
        const char* directory;    // the folder key of that place
        std::function<void(const fixture::ScratchFolder&)> layOut;
        const char* refusal;      // after "Illegal values.\n\r"; null: accepted
        const char* said;         // the History's line, "<project>" for the project folder; null: none
        bool warned = false;      // the error output gives that line too
    } rows[] = {
        {"the project folder by default, the line of CascadeTable", 'C', "", [](const fixture::ScratchFolder&) {},
         "CascadeTable = A on Param.txt line 1334, CascadeDirectory empty: \"AddVTrips.txt\" would replace the input "
         "GetVehicleTrips = Y reads; name the project folder ('.') in CascadeDirectory to let the export replace it, "
         "or a folder of its own; or set CascadeTable = N",
         nullptr},
        {"an AddVTrips folder left empty, the input spelled otherwise", 'A', "",
         [](const fixture::ScratchFolder& f) {
             fs::rename(f.Path("AddVTrips.txt"), f.Path("ADDVTRIPS.TXT"));
         },
         "CascadeTable = A on Param.txt line 1334, AddVTripsDirectory empty: \"AddVTrips.txt\" would replace the "
         "input GetVehicleTrips = Y reads; name the project folder ('.') in AddVTripsDirectory to let the export "
         "replace it, or a folder of its own; or set CascadeTable = N",
         nullptr},
        {"the input spelled otherwise in a folder named", 'A', ".",
         [](const fixture::ScratchFolder& f) {
             fs::rename(f.Path("AddVTrips.txt"), f.Path("addvtrips.TXT"));
         },
         nullptr,
         "CascadeTable = A: the run's \"AddVTrips.txt\" replaces the input \"addvtrips.TXT\" that GetVehicleTrips = Y "
         "reads, for the next run (AddVTripsDirectory = \".\", the project folder)"},
        {"a folder that is the project folder through a link", 'A', "Loop/",
         [](const fixture::ScratchFolder& f) { fs::create_directory_symlink(".", f.Path("Loop")); }, nullptr,
         "CascadeTable = A: the run's \"AddVTrips.txt\" replaces the input \"AddVTrips.txt\" that GetVehicleTrips = Y "
         "reads, for the next run (AddVTripsDirectory = \"Loop/\", the project folder)"},
        {"a link at the export's name to the input", 'A', "Next/",
         [](const fixture::ScratchFolder& f) {
             f.SubFolder("Next");
             fs::create_symlink("../AddVTrips.txt", f.Path("Next/AddVTrips.txt"));
         },
         nullptr,
         "CascadeTable = A: the run's \"AddVTrips.txt\" in <project>Next/ replaces the input \"AddVTrips.txt\" that "
         "GetVehicleTrips = Y reads, for the next run (a symbolic link makes them one file)",
         true},
        {"the input a link to the export", 'A', "Next/",
         [](const fixture::ScratchFolder& f) {
             f.SubFolder("Next");
             fs::rename(f.Path("AddVTrips.txt"), f.Path("Next/AddVTrips.txt"));
             fs::create_symlink("Next/AddVTrips.txt", f.Path("AddVTrips.txt"));
         },
         nullptr,
         "CascadeTable = A: the run's \"AddVTrips.txt\" in <project>Next/ replaces the input \"AddVTrips.txt\" that "
         "GetVehicleTrips = Y reads, for the next run (a symbolic link makes them one file)",
         true},
        {"a hard link at the export's name", 'A', "Next/",
         [](const fixture::ScratchFolder& f) {
             f.SubFolder("Next");
             fs::create_hard_link(f.Path("AddVTrips.txt"), f.Path("Next/AddVTrips.txt"));
         },
         nullptr,
         "CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the folder AddVTripsDirectory = "
         "\"Next/\", which this run does not read, for the project there",
         true},
        {"a folder of its own", 'C', "Next/", [](const fixture::ScratchFolder& f) { f.SubFolder("Next"); }, nullptr,
         nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fixture::ScratchFolder folder;
        folder.Write("AddVTrips.txt", "the planner's trips");
        row.layOut(folder);
        RecordingHost host;
        Context ctx(host);
        ctx.run.ProjectFolder = folder.Folder();
        SetParameterDefaults(ctx.params);
        Setting s;
        s.table = 'A';
        s.passes = true;
        Apply(ctx, s, row.place == 'C' ? row.directory : "");
        ctx.params.AddVTripsPlace = row.place;
        if (row.place == 'A') ctx.params.AddVTripsDirectory = row.directory;
        ctx.params.GetVehicleTrips = 'Y';
        ctx.run.GivenElements["CascadeTable[1]"] = {1334, 'A'};
        const std::map<std::string, std::string> before = fixture::Snapshot(folder.Folder());
        const std::string refusal = row.refusal ? std::string("Illegal values.\n\r") + row.refusal : std::string();
        fixture::ExpectRefusal(host, ctx, CheckExportClashes(ctx), row.refusal ? refusal.c_str() : nullptr);
        std::vector<std::string> said;
        if (row.said) {
            std::string line = row.said;
            if (const std::size_t at = line.find("<project>"); at != std::string::npos) {
                line.replace(at, 9, folder.Folder());
            }
            said.push_back(line);
        }
        EXPECT_EQ(host.historyLines, said);
        EXPECT_EQ(host.readingWarnings, row.warned ? said : std::vector<std::string>{});
        EXPECT_EQ(fixture::Snapshot(folder.Folder()), before);
    }
}

// Lays out `folders`, then the next project's file `path` holding `text`.
std::function<void(const fixture::ScratchFolder&)> FileOfTheNextProject(std::vector<std::string> folders,
                                                                        std::string path, std::string text) {
    return [=](const fixture::ScratchFolder& f) {
        for (const std::string& folder : folders) f.SubFolder(folder);
        f.Write(path, text);
    };
}

// The file a hand-over replaces wherever it stands, with the project's
// "AddVTrips.txt" read or not (GetVehicleTrips), named in the History and on
// the error output alike: the next project's file in a folder of its own
// (the cascade folder, AddVTripsDirectory, AddXTimesDirectory), in the
// spelling it stands in, and where a symbolic link there leads; the run's own
// input reached through a link there; and in the project folder, a file no
// later run of these parameters reads, nor the cascade's next run where
// CascadeDirectory names the project folder itself (a table per interval,
// IntervalAddVTrips M, reads no "AddVTrips.txt"). Nothing is said where no
// file of the name stands, and nothing is written at the start.
TEST(ExportClashes, TheFileAHandOverReplacesIsNamedWhereverItStands) {
    const std::string notRead = ", which this run does not read";
    const struct Row {
        const char* name;
        char table = 'A';          // CascadeTable
        char times = '2';          // CascadeTimes
        char base = 'N';           // CascadeAddBase
        char place = 'C';          // AddVTripsPlace
        const char* cascade = "";  // CascadeDirectory
        const char* vTrips = "";   // AddVTripsDirectory
        const char* xTimes = "";   // AddXTimesDirectory
        char get = 'Y';            // GetVehicleTrips
        bool perInterval = false;  // two intervals, IntervalAddVTrips M (their files there)
        int cascades = 1;          // MaximumCascades
        std::function<void(const fixture::ScratchFolder&)> layOut{};
        std::vector<std::string> said{};  // "<project>" for the project folder
    } rows[] = {
        {.name = "the trip table into the cascade folder, over the next project's",
         .cascade = "Next/",
         .layOut = FileOfTheNextProject({"Next"}, "Next/AddVTrips.txt", "the next project's trips"),
         .said = {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the folder "
                  "CascadeDirectory = \"Next/\"" + notRead + ", for the project there"}},
        {.name = "the same, the project's own not read",
         .cascade = "Next/",
         .get = 'N',
         .layOut = FileOfTheNextProject({"Next"}, "Next/AddVTrips.txt", "the next project's trips"),
         .said = {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the folder "
                  "CascadeDirectory = \"Next/\"" + notRead + ", for the project there"}},
        {.name = "the trip table into AddVTripsDirectory, over a file of another case",
         .place = 'A',
         .cascade = "Next/",
         .vTrips = "Trips/",
         .layOut = FileOfTheNextProject({"Next", "Trips"}, "Trips/ADDVTRIPS.TXT", "the next project's trips"),
         .said = {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"ADDVTRIPS.TXT\" of the folder "
                  "AddVTripsDirectory = \"Trips/\"" + notRead + ", for the project there"}},
        {.name = "the mode times into AddXTimesDirectory",
         .table = 'N',
         .times = '3',
         .xTimes = "Times/",
         .layOut = FileOfTheNextProject({"Times"}, "Times/Add3rdMd.txt", "the next project's times"),
         .said = {"CascadeTimes = 3: the run's \"Add3rdMd.txt\" replaces \"Add3rdMd.txt\" of the folder "
                  "AddXTimesDirectory = \"Times/\"" + notRead + ", for the project there"}},
        {.name = "the base volumes into the cascade folder",
         .table = 'N',
         .base = 'M',
         .cascade = "Next/",
         .layOut = FileOfTheNextProject({"Next"}, "Next/AddBase.txt", "the next project's volumes"),
         .said = {"CascadeAddBase = M: the run's \"AddBase.txt\" replaces \"AddBase.txt\" of the folder "
                  "CascadeDirectory = \"Next/\"" + notRead + ", for the project there"}},
        {.name = "a link there to a file of the project the run does not read",
         .cascade = "Next/",
         .get = 'N',
         .layOut =
             [](const fixture::ScratchFolder& f) {
                 f.SubFolder("Next");
                 fs::create_symlink("../AddVTrips.txt", f.Path("Next/AddVTrips.txt"));
             },
         .said = {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" (a symbolic link to "
                  "<project>AddVTrips.txt) of the folder CascadeDirectory = \"Next/\"" + notRead +
                  ", for the project there"}},
        {.name = "a link there to the input the run reads",
         .cascade = "Next/",
         .layOut =
             [](const fixture::ScratchFolder& f) {
                 f.SubFolder("Next");
                 fs::create_symlink("../AddVTrips.txt", f.Path("Next/AddVTrips.txt"));
             },
         .said = {"CascadeTable = A: the run's \"AddVTrips.txt\" in <project>Next/ replaces the input "
                  "\"AddVTrips.txt\" that GetVehicleTrips = Y reads, for the next run (a symbolic link makes them one "
                  "file)"}},
        {.name = "none of its name in the cascade folder", .cascade = "Next/",
         .layOut = [](const fixture::ScratchFolder& f) { f.SubFolder("Next"); }},
        // A table per interval: no run of these parameters reads "AddVTrips.txt".
        {.name = "the project folder, CascadeDirectory empty",
         .perInterval = true,
         .said = {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the project folder" +
                  notRead + ", nor a later run of these parameters (CascadeDirectory empty, the project folder)"}},
        {.name = "the project folder as the cascade folder",
         .cascade = ".",
         .perInterval = true,
         .said = {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the project folder" +
                  notRead + ", nor the cascade's next run, which is this project again with these parameters "
                  "(CascadeDirectory = \".\", the project folder)"}},
        {.name = "the project folder as the cascade folder, no cascade run",
         .cascade = ".",
         .perInterval = true,
         .cascades = 0,
         .said = {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the project folder" +
                  notRead + ", nor a later run of these parameters (CascadeDirectory = \".\", the project folder)"}},
        {.name = "the project folder as AddVTripsDirectory, another cascade folder",
         .place = 'A',
         .cascade = "Next/",
         .vTrips = ".",
         .perInterval = true,
         .layOut = [](const fixture::ScratchFolder& f) { f.SubFolder("Next"); },
         .said = {"CascadeTable = A: the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\" of the project folder" +
                  notRead + ", nor a later run of these parameters (AddVTripsDirectory = \".\", the project folder)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fixture::ScratchFolder folder;
        folder.Write("AddVTrips.txt", "the planner's trips");
        folder.Write("Add3rdMd.txt", "the planner's times");
        if (row.perInterval) {
            folder.Write("AddVTrips1.txt", "the planner's trips of interval 1");
            folder.Write("AddVTrips2.txt", "the planner's trips of interval 2");
        }
        if (row.layOut) row.layOut(folder);
        RecordingHost host;
        Context ctx(host);
        ctx.run.ProjectFolder = folder.Folder();
        SetParameterDefaults(ctx.params);
        Setting s;
        s.table = row.table;
        s.times = row.times;
        s.base = row.base;
        s.intervals = row.perInterval;
        Apply(ctx, s, row.cascade);
        ParameterStore& p = ctx.params;
        p.AddVTripsPlace = row.place;
        p.AddVTripsDirectory = row.vTrips;
        p.AddXTimesDirectory = row.xTimes;
        p.GetVehicleTrips = row.get;
        p.AddThirdMode = 'Y';
        p.IntervalAddVTrips = row.perInterval ? 'M' : 'S';
        p.MaximumCascades = row.cascades;
        const std::map<std::string, std::string> before = fixture::Snapshot(folder.Folder());
        EXPECT_TRUE(CheckExportClashes(ctx));
        EXPECT_FALSE(ctx.Stopped());
        std::vector<std::string> said;
        for (std::string line : row.said) {
            if (const std::size_t at = line.find("<project>"); at != std::string::npos) {
                line.replace(at, 9, folder.Folder());
            }
            said.push_back(line);
        }
        EXPECT_EQ(host.historyLines, said);
        EXPECT_EQ(host.readingWarnings, said);
        EXPECT_EQ(fixture::Snapshot(folder.Folder()), before);
    }
}

// The vehicle trip files a run reads are the very names its switches give: one
// per class in use, by interval only with IntervalAddVTrips 'M' in a
// time-interval run, any case of them; no other "AddVTrips" name is an input.
TEST(RunInputs, TheVehicleTripFilesAreTheNamesTheSwitchesGive) {
    const struct Row {
        const char* name;
        bool intervals;  // three intervals, IntervalAddVTrips M
        char get;        // GetVehicleTrips
        std::vector<std::string> read, unread;
    } rows[] = {
        {"one period", false, 'Y', {"AddVTrips.txt", "AddVTripsB.txt", "addvtripsb.TXT"},
         {"AddVTrips1.txt", "AddVTripsB1.txt", "AddVTripsQ.txt", "AddVTrips-old.txt", "AddVTripsBB.txt"}},
        {"intervals by file", true, 'Y', {"AddVTrips1.txt", "AddVTrips3.txt", "AddVTripsB2.txt", "ADDVTRIPSB3.TXT"},
         {"AddVTrips.txt", "AddVTripsB.txt", "AddVTrips4.txt", "AddVTripsB4.txt", "AddVTrips2B.txt",
          "AddVTripsQ1.txt"}},
        {"switch off", false, 'N', {}, {"AddVTrips.txt", "AddVTripsB.txt"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RecordingHost host;
        Context ctx(host);
        SetParameterDefaults(ctx.params);
        Setting s;
        s.intervals = row.intervals;
        Apply(ctx, s, "");
        ctx.params.NumberOfIntervals = row.intervals ? 3 : 1;
        ctx.params.IntervalAddVTrips = row.intervals ? 'M' : 'S';
        ctx.params.GetVehicleTrips = row.get;
        for (const std::string& name : row.read) {
            EXPECT_TRUE(IsRunInput(ctx, name)) << name;
            EXPECT_EQ(InputSwitchOf(ctx, name), "GetVehicleTrips") << name;
        }
        for (const std::string& name : row.unread) EXPECT_FALSE(IsRunInput(ctx, name)) << name;
    }
}

// The trip table handed over into the project folder by default (CascadeTable
// T, no passes, GetVehicleTrips Y, class B in use): refused only where the run
// reads that very name; a planner's file of it that the run does not read is
// replaced and named; where the run reads other names and none stands, the
// run goes on and says nothing.
TEST(ExportClashes, TheTripTableIsRefusedOnlyOverTheNamesTheRunReads) {
    const std::string advice =
        "; name the project folder ('.') in CascadeDirectory to let the export replace it, or a folder of its own; "
        "or set CascadeTable = N";
    const struct Row {
        const char* name;
        bool intervals;       // two intervals
        char byInterval;      // IntervalAddVTrips
        char classInName;     // CascadeClass with ClassAddVTripsName Y; '-': no class in the name
        const char* stands;   // a planner's file in the project folder; null: none
        const char* refusal;  // after "Illegal values.\n\rCascadeTable = T, CascadeDirectory empty: "; null: accepted
        const char* said;     // the file named as replaced and not read; null: none
    } rows[] = {
        {"one period", false, 'S', '-', nullptr, "\"AddVTrips.txt\" would replace the input GetVehicleTrips = Y reads",
         nullptr},
        {"intervals, one table for all", true, 'S', '-', nullptr,
         "\"AddVTrips.txt\" would replace the input GetVehicleTrips = Y reads", nullptr},
        {"intervals, a table per interval", true, 'M', '-', nullptr, nullptr, nullptr},
        {"intervals, a table per interval, its files there", true, 'M', '-', "AddVTrips1.txt", nullptr, nullptr},
        {"a class in use in the name", false, 'S', 'B', nullptr,
         "\"AddVTripsB.txt\" would replace the input GetVehicleTrips = Y reads", nullptr},
        {"a class not in use in the name", false, 'S', 'Q', nullptr, nullptr, nullptr},
        // The run does not read it: replaced, and named.
        {"intervals, a table per interval, AddVTrips.txt there", true, 'M', '-', "AddVTrips.txt", nullptr,
         "the run's \"AddVTrips.txt\" replaces \"AddVTrips.txt\""},
        {"a class not in use in the name, its file there", false, 'S', 'Q', "addvtripsq.txt", nullptr,
         "the run's \"AddVTripsQ.txt\" replaces \"addvtripsq.txt\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fixture::ScratchFolder folder;
        if (row.stands) folder.Write(row.stands, "the planner's table");
        RecordingHost host;
        Context ctx(host);
        ctx.run.ProjectFolder = folder.Folder();
        SetParameterDefaults(ctx.params);
        Setting s;
        s.table = 'T';
        s.intervals = row.intervals;
        s.classInName = row.classInName;
        Apply(ctx, s, "");
        ctx.params.IntervalAddVTrips = row.byInterval;
        ctx.params.GetVehicleTrips = 'Y';
        const std::map<std::string, std::string> before = fixture::Snapshot(folder.Folder());
        const std::string refusal =
            row.refusal ? "Illegal values.\n\rCascadeTable = T, CascadeDirectory empty: " + std::string(row.refusal) + advice
                        : std::string();
        fixture::ExpectRefusal(host, ctx, CheckExportClashes(ctx), row.refusal ? refusal.c_str() : nullptr);
        std::vector<std::string> said;
        if (row.said) {
            said.push_back("CascadeTable = T: " + std::string(row.said) +
                           " of the project folder, which this run does not read, nor a later run of these parameters "
                           "(CascadeDirectory empty, the project folder)");
        }
        EXPECT_EQ(host.historyLines, said);
        EXPECT_EQ(host.readingWarnings, said);
        EXPECT_EQ(fixture::Snapshot(folder.Folder()), before);
    }
}

// The mode times of the class ThirdModeTimesClass names go out as
// "Add3rdMd.txt" whatever CascadeTimes says: the refusal names that key too,
// with its line, and what to do.
TEST(ExportClashes, TheRefusalNamesThirdModeTimesClassWhereItNamesTheFile) {
    RecordingHost host;
    Context ctx(host);
    fixture::ScratchFolder folder;
    ctx.run.ProjectFolder = folder.Folder();
    SetParameterDefaults(ctx.params);
    Setting s;
    s.times = '5';
    s.timesClass = 'B';
    s.passes = true;
    Apply(ctx, s, "");
    ctx.params.AddThirdMode = 'Y';
    ctx.run.GivenElements["CascadeTimes[1]"] = {1349, '5'};
    ctx.run.GivenElements["ThirdModeTimesClass[1]"] = {1416, 'B'};
    fixture::ExpectRefusal(host, ctx, CheckExportClashes(ctx),
                           "Illegal values.\n\rCascadeTimes = 5 on Param.txt line 1349, ThirdModeTimesClass = B on "
                           "Param.txt line 1416, CascadeDirectory empty: \"Add3rdMd.txt\" would replace the input "
                           "AddThirdMode = Y reads; name the project folder ('.') in CascadeDirectory to let the export "
                           "replace it, or a folder of its own; or set CascadeTimes = 2");
}

// The run's direction splits go into the reports folder, and the
// refinement's changes into the project folder. Where the splits would replace
// the planner's "AddSplits.txt" that the run reads (the reports folder the
// project folder, AddSplits 'Y'; the one list of the inputs), the run is
// refused before anything is written. A file of their names in the project
// folder that the run does not read is replaced and named, in the History and
// on the error output, by the one rule of the exports; in a reports folder of
// its own, or without a refinement, nothing is said.
TEST(ExportClashes, TheSplitsAndTheRefinementsChangesOverAFileNotReadAreNamed) {
    const std::string notRead = " of the project folder, which this run does not read";
    const std::string splits = "the run's \"AddSplits.txt\" replaces \"AddSplits.txt\"" + notRead + " (the direction splits)";
    const std::string changes = notRead + " (the refinement's changes, which a later run reads with AddRTrips = Y)";
    const struct Row {
        const char* name;
        char splits;                      // AddSplits
        const char* mask;                 // "<project>": the project folder written out
        char method = 'N';                // TableRefine
        char refined = 'N';               // AddRTrips
        int refineClass = 1;              // RefineClass (2: class B)
        int intervals = 0;                // a time-interval run of that many intervals, all reported
        std::vector<std::string> stand;   // the planner's files in the project folder
        const char* refusal = nullptr;    // the Mask shown in the refusal; null: accepted
        std::vector<std::string> said{};  // the History's and the error output's lines
        char loads = 'Y';                 // LoadTraffic
    } rows[] = {
        {"splits read, empty Mask", 'Y', "", 'N', 'N', 1, 0, {"AddSplits.txt"}, ""},
        {"splits read, Mask ./", 'Y', "./", 'N', 'N', 1, 0, {"AddSplits.txt"}, "./"},
        {"splits read, Mask the project folder written out", 'Y', "<project>", 'N', 'N', 1, 0, {"AddSplits.txt"},
         "<project>"},
        {"splits read, Mask a folder of its own", 'Y', "Reports", 'N', 'N', 1, 0, {"AddSplits.txt"}},
        {"splits not read, empty Mask", 'N', "", 'N', 'N', 1, 0, {"AddSplits.txt"}, nullptr,
         {"Mask = \"\": " + splits}},
        {"splits not read, Mask ./, another case", 'N', "./", 'N', 'N', 1, 0, {"ADDSPLITS.TXT"}, nullptr,
         {"Mask = \"./\": the run's \"AddSplits.txt\" replaces \"ADDSPLITS.TXT\"" + notRead + " (the direction splits)"}},
        {"splits not read, Mask a folder of its own", 'N', "Reports", 'N', 'N', 1, 0, {"AddSplits.txt"}},
        {"splits not read, none there", 'N', "", 'N', 'N', 1, 0, {}},
        {"changes not read", 'N', "Reports", 'L', 'N', 1, 0, {"AddRTrips.txt"}, nullptr,
         {"TableRefine = L: the run's \"AddRTrips.txt\" replaces \"AddRTrips.txt\"" + changes}},
        {"changes not read, with the splits", 'N', "", 'W', 'N', 1, 0, {"AddSplits.txt", "AddRTrips.txt"}, nullptr,
         {"Mask = \"\": " + splits, "TableRefine = W: the run's \"AddRTrips.txt\" replaces \"AddRTrips.txt\"" + changes}},
        {"changes of class B not read", 'N', "Reports", 'L', 'N', 2, 0, {"AddRTrips.txt", "AddRTripsB.txt"}, nullptr,
         {"TableRefine = L: the run's \"AddRTripsB.txt\" replaces \"AddRTripsB.txt\"" + changes}},
        {"changes by interval not read", 'N', "Reports", 'S', 'N', 1, 2,
         {"AddRTrips.txt", "AddRTrips1.txt", "AddRTrips2.txt", "AddRTrips3.txt"}, nullptr,
         {"TableRefine = S: the run's \"AddRTrips1.txt\" replaces \"AddRTrips1.txt\"" + changes,
          "TableRefine = S: the run's \"AddRTrips2.txt\" replaces \"AddRTrips2.txt\"" + changes}},
        // A method without a per-interval form refines no interval table.
        {"no changes by interval", 'N', "Reports", 'E', 'N', 1, 2, {"AddRTrips.txt", "AddRTrips1.txt"}},
        // The refinement's loop, which the refinement says when it replaces the file.
        {"changes read", 'N', "Reports", 'L', 'Y', 1, 0, {"AddRTrips.txt"}},
        {"no refinement", 'N', "Reports", 'N', 'N', 1, 0, {"AddRTrips.txt"}},
        // A run that loads no traffic writes neither.
        {"no traffic loaded", 'N', "", 'L', 'N', 1, 0, {"AddSplits.txt", "AddRTrips.txt"}, nullptr, {}, 'N'},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fixture::ScratchFolder folder;
        folder.SubFolder("Reports");
        for (const std::string& name : row.stand) folder.Write(name, "the planner's table");
        RecordingHost host;
        Context ctx(host);
        ctx.run.ProjectFolder = folder.Folder();
        SetParameterDefaults(ctx.params);
        const auto place = [&](const std::string& text) { return text == "<project>" ? folder.Folder() : text; };
        ParameterStore& p = ctx.params;
        p.AddSplits = row.splits;
        p.Mask = place(row.mask);
        p.TableRefine = row.method;
        p.AddRTrips = row.refined;
        p.RefineClass = row.refineClass;
        p.ClassList.fill('-');
        p.ClassList[2] = 'B';
        p.DoDynamics = row.intervals > 0 ? 'Y' : 'N';
        p.NumberOfIntervals = std::max(row.intervals, 1);
        p.ReportIntervalBegin = 1;
        p.ReportIntervalEnd = std::max(row.intervals, 1);
        p.LoadTraffic = row.loads;
        const std::map<std::string, std::string> before = fixture::Snapshot(folder.Folder());
        const std::string refusal =
            row.refusal ? "Illegal values.\n\rAddSplits = Y: the run's \"AddSplits.txt\" would replace the input: change "
                          "Mask, or set AddSplits = N; Mask = \"" +
                              place(row.refusal) + "\""
                        : std::string();
        fixture::ExpectRefusal(host, ctx, CheckExportClashes(ctx), row.refusal ? refusal.c_str() : nullptr);
        EXPECT_EQ(host.historyLines, row.said);
        EXPECT_EQ(host.readingWarnings, row.said);
        EXPECT_EQ(fixture::Snapshot(folder.Folder()), before);
    }
}

}  // namespace
}  // namespace kez
