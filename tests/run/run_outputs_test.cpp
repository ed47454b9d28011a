// What a whole run touches through the names of its outputs: only names of the
// catalogue of a run's outputs; never a network the run reads, whatever name of
// the catalogue it stands at; never the other names of a file at an output's name,
// nor the file behind a symbolic link other than by writing it as the output;
// never a planner's file that looks like a work file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/context.h"
#include "platform/files.h"
#include "platform/recording_host.h"
#include "run/project/startup.h"
#include "support/scenario_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;
using fixture::Scenario;
using fixture::ScenarioRun;
using fixture::WriteFile;

// The Run command on the project in `folder` as it stands, in a context of its own.
struct FolderRun {
    RecordingHost host;
    Context ctx{host};

    explicit FolderRun(const std::string& folder) {
        ctx.run.ProcessorCountOverride = 8;
        RunControl control(ctx);
        control.Start({folder, "auto"}, folder);
        control.RunCommand();
    }
    bool Terminated() const { return ctx.run.RunCommandTerminated; }
    std::string StopMessage() const {
        for (const auto& box : host.messageBoxes) {
            if (box.caption == "Terminating") return box.text;
        }
        return {};
    }
};

// The names a run touched (ctx.outputs' record) under its project folder, by their
// paths under it, each name once whatever its case.
std::vector<std::string> TouchedUnder(const Context& ctx, const std::string& folder) {
    std::vector<std::string> names;
    std::set<std::string> seen;
    for (const auto& [path, what] : ctx.outputs.Touched()) {
        if (path.rfind(folder, 0) != 0) continue;
        const std::string name = path.substr(folder.size());
        if (seen.insert(LowerAscii(name)).second) names.push_back(name);
    }
    return names;
}

// Every file the three examples write, replace, move or delete is a name of the
// catalogue in its folder, and only the temporary folder's work files that the
// conversion list does not offer are written over in place: a new output that the
// catalogue misses shows here, and so would a run's input at its name go unrefused.
TEST(RunOutputs, EveryNameTheExamplesTouchIsInTheCatalogue) {
    for (const char* base : {"", "intervals", "refine"}) {
        for (const int threads : {1, 3}) {
            SCOPED_TRACE(std::string(*base ? base : "sample") + " on " + std::to_string(threads) + " threads");
            Scenario row;
            row.base = base;
            ScenarioRun run(row, threads);
            run.Run();
            ASSERT_FALSE(run.Terminated());
            EXPECT_GT(run.ctx.outputs.Touched().size(), 100u);
            const std::vector<std::string> wrong = fixture::TouchedOutsideTheCatalogue(run.ctx);
            EXPECT_TRUE(wrong.empty()) << testing::PrintToString(wrong);
        }
    }
}

// A copy of the network at any name the sample writes, replaces or deletes, named
// as the network, or that name a hard or symbolic link to the network: the run is
// refused at its start with the name, and the network keeps its bytes.
TEST(RunOutputs, ANetworkAtAnyNameTheSampleTouchesIsRefusedAndKept) {
    ScenarioRun first(Scenario{}, 2);
    first.Run();
    ASSERT_FALSE(first.Terminated());
    std::vector<std::string> names = TouchedUnder(first.ctx, first.folder);
    // The parameters themselves are no network's name.
    names.erase(std::remove_if(names.begin(), names.end(), [](const std::string& n) { return LowerAscii(n) == "param.txt"; }),
                names.end());
    ASSERT_GT(names.size(), 90u);

    fixture::ScratchFolder scratch;
    const std::string project = scratch.SubFolder("town");
    fs::copy(fixture::SampleFolder(), project, fs::copy_options::recursive);
    const std::string town = ReadFile(project + "Town.dta");
    const std::string param = ReadFile(project + "Param.txt");
    enum class Put { CopyNamedAsTheNetwork, HardLink, SymbolicLink };
    for (const std::string& name : names) {
        for (const Put put : {Put::CopyNamedAsTheNetwork, Put::HardLink, Put::SymbolicLink}) {
            SCOPED_TRACE(name + (put == Put::CopyNamedAsTheNetwork ? ", a copy named as the network"
                                 : put == Put::HardLink             ? ", a hard link to the network"
                                                                    : ", a symbolic link to the network"));
            const std::string at = project + name;
            fs::remove(at);
            if (put == Put::CopyNamedAsTheNetwork) {
                WriteFile(at, town);
                WriteFile(project + "Param.txt", param + "HighwayName[1]\t" + name + "\r\n");
            } else {
                if (put == Put::HardLink) fs::create_hard_link(project + "Town.dta", at);
                if (put == Put::SymbolicLink) fs::create_symlink(project + "Town.dta", at);
                WriteFile(project + "Param.txt", param);
            }

            const FolderRun run(project);

            EXPECT_TRUE(run.Terminated());
            EXPECT_EQ(run.StopMessage().rfind("Illegal values.", 0), 0u) << run.StopMessage();
            EXPECT_EQ(ReadFile(at), town);
            EXPECT_EQ(ReadFile(project + "Town.dta"), town);
            fs::remove(at);
        }
    }
}

// A run over the outputs of a finished run, each of them made a hard link to a
// file of the planner's: no such file changes. One symbolic link for each way a
// writer puts a file at its name (written afresh, written over in place, appended
// to, updated in place, replaced whole): the link stays and leads to the new text.
// A stale result the run deletes at its start and writes again is one more such
// name: its link stays, and the file behind it gets what the run writes there.
TEST(RunOutputs, FilesBehindLinksAtOutputsNamesAreKept) {
    Scenario row;
    row.params = {"Intermediate[1]\tY"};  // the work files stay after the run
    ScenarioRun first(row, 2);
    first.Run();
    ASSERT_FALSE(first.Terminated());
    const std::string project = first.folder;
    const std::string user = first.scratch.SubFolder("planner");

    // The file a symbolic link leads to holds other bytes than the rerun writes
    // there; the parameters hold the first run's lines in another order, which
    // the run reads as they are and saves in its own order.
    const auto planners = [&](const std::string& name) -> std::string {
        if (LowerAscii(name) != "param.txt") return "the planner's text";
        const std::string text = ReadFile(project + name);
        const std::size_t firstLine = text.find("\r\n") + 2;
        return text.substr(firstLine) + text.substr(0, firstLine);
    };
    const struct {
        const char* writer;
        const char* name;
        bool deterministic;  // the rerun writes the first run's bytes
    } symbolic[] = {
        {"written afresh", "Reports/LinkLabl.txt", true},
        {"written over in place", "Temp/Tag.tmp", true},
        {"appended to (after its creation)", "Reports/History.txt", false},
        {"updated in place (after its creation)", "Temp/TranTrip.tmp", true},
        {"replaced by a file renamed to it", "Param.txt", true},
        {"replaced whole", "Reports/AddDistance.txt", true},
    };
    std::map<std::string, std::string> linkedTo;  // output -> the planner's file its symbolic link leads to
    std::map<std::string, std::string> firstText;
    std::map<std::string, std::string> placed;  // what the file behind the link held before the rerun
    for (const auto& s : symbolic) {
        const std::string at = project + s.name;
        ASSERT_TRUE(fs::is_regular_file(at)) << s.name;
        firstText[s.name] = ReadFile(at);
        const std::string target = user + "linked-" + fs::path(s.name).filename().string();
        placed[s.name] = planners(s.name);
        WriteFile(target, placed[s.name]);
        fs::remove(at);
        fs::create_symlink(target, at);
        linkedTo[s.name] = target;
    }
    // A stale result the run deletes at its start and writes again.
    const std::string staleTarget = user + "summary";
    const std::string summary = ReadFile(project + "Reports/Summary.txt");
    WriteFile(staleTarget, "the planner's summary");
    fs::remove(project + "Reports/Summary.txt");
    fs::create_symlink(staleTarget, project + "Reports/Summary.txt");

    // Every other output that is there: a hard link to a file of the planner's
    // with the output's bytes, so that the run reads what it would read.
    std::map<std::string, std::string> kept;  // the planner's file -> its bytes
    int n = 0;
    for (const std::string& name : TouchedUnder(first.ctx, project)) {
        const std::string at = project + name;
        if (linkedTo.count(name) || LowerAscii(name) == "reports/summary.txt") continue;
        if (fs::is_symlink(at) || !fs::is_regular_file(at)) continue;
        const std::string planner = user + "hard-" + std::to_string(++n);
        fs::rename(at, planner);
        fs::create_hard_link(planner, at);
        kept[planner] = ReadFile(planner);
    }
    ASSERT_GT(kept.size(), 80u);

    const FolderRun rerun(project);

    EXPECT_FALSE(rerun.Terminated()) << rerun.StopMessage();
    for (const auto& [planner, text] : kept) {
        SCOPED_TRACE(planner);
        EXPECT_EQ(ReadFile(planner), text);
    }
    for (const auto& s : symbolic) {
        SCOPED_TRACE(std::string(s.writer) + ": " + s.name);
        const std::string at = project + s.name;
        ASSERT_TRUE(fs::is_symlink(at));
        EXPECT_EQ(fs::read_symlink(at), fs::path(linkedTo[s.name]));
        const std::string now = ReadFile(at);
        EXPECT_NE(now, placed[s.name]);
        if (s.deterministic) {
            EXPECT_EQ(now, firstText[s.name]);
        } else {
            EXPECT_GT(now.size(), firstText[s.name].size() / 2);
        }
    }
    EXPECT_TRUE(fs::is_symlink(project + "Reports/Summary.txt"));
    EXPECT_EQ(ReadFile(staleTarget), summary);
}

// Anything at a work name the run writes a replacement's text to ("." + a
// name it replaces whole + ".part", in the folder where it writes it, spelt as
// its writer spells it) that no record holds as a killed run's work file
// refuses the run at its start, before it writes anything, with "Cannot write
// file!" naming it, and stays as it was: the save of "Param.txt", the tables
// of the conversions, the labelled distances, the refinement's and the
// cascade's hand-over. A name no writer of the run makes a work file at (of
// another spelling, of a name the run writes otherwise, an earlier version's
// work name) is the planner's, and the run goes on past it, leaving it.
TEST(RunOutputs, AFileAtAWorkNameOfTheRunsRefusesItAtItsStartAndStays) {
    const struct {
        const char* what;
        const char* mask;     // the reports folder
        const char* reports;  // where the reports folder's files are laid, under the project
    } layouts[] = {
        {"reports folder of its own", "Reports", "Reports/"},
        {"reports folder the project folder", "", ""},
    };
    // The cascade's hand-over goes to the folder it names.
    const std::vector<std::string> cascade = {"CascadeDirectory[1]\tNext", "CascadeTable[1]\tT",
                                              "MaximumCascades[1]\t0"};
    for (const auto& layout : layouts) {
        SCOPED_TRACE(layout.what);
        const std::string r = layout.reports;
        // Files of the planner's standing under names the run replaces whole, in
        // another spelling than the run's: their writers replace them, so their
        // work names take their spelling.
        const std::vector<std::pair<std::string, std::string>> standing = {
            {r + "highdis.txt", "the planner's"}, {r + "KFACTORS3.TXT", "the planner's"}};
        struct Stands {
            std::string name;
            bool link = false;  // a symbolic link of the planner's there, not a file
        };
        const std::vector<Stands> ours = {
            {".Param.txt.part"},          {".Param.txt.part", true},      {r + ".AddDistance.txt.part"},
            {r + ".highdis.txt.part"},    {r + ".Table.txt.part"},        {r + ".SelMatrixL.txt.part"},
            {r + ".SelectL.txt.part"},    {r + ".AddSelMatrix.txt.part"}, {r + ".KFACTORS3.TXT.part"},
            {"Temp/.GroundL.txt.part"},   {".AddRTrips.txt.part"},        {"Next/.AddVTrips.txt.part"},
        };
        for (const Stands& at : ours) {
            SCOPED_TRACE(at.name + (at.link ? ", a link" : ""));
            Scenario row;
            row.params = {"Mask[1]\t" + std::string(layout.mask), "EquilibriumIter[1]\t0"};
            row.params.insert(row.params.end(), cascade.begin(), cascade.end());
            row.files = standing;
            row.files.push_back({"Next/notes.txt", "the next project's"});
            if (at.link) {
                row.files.push_back({"notes.txt", "the planner's notes"});
                row.links.push_back({at.name, "notes.txt"});
            } else {
                row.files.push_back({at.name, "the planner's " + at.name});
            }
            ScenarioRun run(row, 1);
            const std::map<std::string, std::string> before = fixture::Snapshot(run.folder);
            run.Run();
            ASSERT_EQ(run.StopMessages().size(), 1u);
            EXPECT_EQ(run.StopMessages()[0].rfind("Cannot write file!\n\r" + run.folder + at.name + ": ", 0), 0u)
                << run.StopMessages()[0];
            std::map<std::string, std::string> after = fixture::Snapshot(run.folder);
            after.erase(r + "History.txt");
            EXPECT_EQ(after, before) << "the refused run wrote more than its History";
        }
        // Names no writer of the run makes a work file at.
        const std::vector<std::string> theirs = {
            r + ".notes.part", r + ".Town.dta.part", r + ".Output.dta.bak.part", "Temp/.notes.part",
            "Temp/.Town.txt.part", ".Town.dta.part", ".notes.part", r + "x.part", r + "Summary.txt.part", "notes.part",
            r + ".Output.dta.part", "Temp/.Town.tmp.part", ".KezContl.txt.part",
            ".VolHour.txt.part", r + ".History.txt.part", r + ".ADDDISTANCE.TXT.PART", r + ".AddDistance.txt.PART",
            ".AddVTrips.txt.part", ".Add3rdMd.txt.part", ".AddBase.txt.part",
            // Another spelling than the writer's, at its start, in its middle or at its end.
            r + ".adddistance.txt.part", r + ".ADDDISTANCE.TXT.part", r + ".AddDistance.TXT.part",
            r + ".AddDIstance.txt.part", r + ".table.txt.part", r + ".Highdis.txt.part", r + ".HighDis.txt.part",
            r + ".KFactors3.txt.part", "Temp/.groundl.txt.part", ".ADDRTRIPS.txt.part", ".param.txt.part",
            ".PARAM.TXT.part", ".Param.TXT.part",
            // The work names of earlier versions: the refinement's tables and the parameters' save.
            r + "AddWTrips.txt.part", r + "KFactors2.txt.part", "AddRTrips.txt.part", r + "KFACTORS3.TXT.part",
            "Param.TXT.tmp", "param.txt.TMP.part",
        };
        Scenario row;
        row.params = {"Mask[1]\t" + std::string(layout.mask), "EquilibriumIter[1]\t0"};
        row.files = standing;
        for (const std::string& name : theirs) row.files.push_back({name, "the planner's " + name});
        ScenarioRun run(row, 1);
        run.Run();
        ASSERT_FALSE(run.Terminated()) << testing::PrintToString(run.StopMessages());
        for (const std::string& name : theirs) EXPECT_EQ(ReadFile(run.folder + name), "the planner's " + name);
    }
}

}  // namespace
}  // namespace kez
