// The run start of a pass: folder checks, saved parameters and stale results at a
// fresh run; the pass counter; the move of the previous pass's outputs to their
// work names; and the network file of the pass, left open for the network reader.
#include "run/project/run_start.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/parameter_checks.h"
#include "model/pass_count.h"
#include "model/tables/held_work_texts.h"
#include "platform/file_identity.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/set_aside_record.h"
#include "run/project/export_clashes.h"
#include "run/project/input_clashes.h"
#include "run/project/input_kinds.h"
#include "run/project/kept_texts.h"
#include "run/project/output_name_checks.h"
#include "run/project/parameter_file.h"
#include "run/project/parameter_nests.h"
#include "run/project/run_file_names.h"

namespace kez {

namespace {

// The network file of the pass: its name is kept, and the file is opened for reading.
// The previous pass's network update, when it kept the text it wrote to this file,
// hands it over in place of reading the file back.
bool OpenPassNetwork(Context& ctx, const std::string& path) {
    NetworkState& net = ctx.model.network;
    net.NetworkFile.Close();
    net.NetworkFileLines = {};
    net.NetworkFileName = path;
    net.NetworkFileTurn = ctx.run.LibraryHookTurns;
    const std::string resolved = ctx.files.Resolve(path);
    if (std::string written = TakeWorkText(ctx, resolved); !written.empty()) {
        net.NetworkFile = TextReader::FromString(std::move(written), resolved);
        return true;
    }
    return net.NetworkFile.Open(resolved);
}

void ClosePassNetwork(Context& ctx) {
    ctx.model.network.NetworkFile.Close();
    ctx.model.network.NetworkFileLines = {};
}

// The network file a key of "Param.txt" names, as the run looked for it; a key
// without a value (missing from the file, or misspelt there) says so.
std::string NetworkFileDetail(const Context& ctx, const char* key, const std::string& name) {
    if (name.find_first_not_of(" \t") == std::string::npos) return std::string(key) + " is empty in " + ProjectFilePath(ctx, "Param.txt");
    return FileDetail(ProjectFilePath(ctx, name));
}

// Fatal error naming a file; nothing stays open.
void FailOnFile(Context& ctx, std::uint16_t message, const std::string& file) {
    ClosePassNetwork(ctx);
    ShowFatalError(ctx, LoadMessage(ctx, message), FileDetail(file), 0);
}

// Reports folder: rename `from` to `to`, replacing it; without `from` (or when the
// rename fails, which is passed over) `to` is deleted.
void MoveReportsFile(Context& ctx, const std::string& from, const std::string& to) {
    const std::string source = ReportsPath(ctx, from);
    if (!ctx.files.Exists(source) || !ctx.outputs.Rename(source, ReportsPath(ctx, to))) DeleteReportsFile(ctx, to);
}

// The pass's outputs must be there before anything of the previous generation is
// deleted: "Output.dta", or "Output" + i + ".dta" of every interval.
bool LoadedNetworksPresent(Context& ctx, bool intervals) {
    if (ctx.params.Output == 'N') {
        ShowFatalError(ctx, LoadMessage(ctx, 517), LoadedNetworkNotWritten(ctx.params), 0);  // "Cannot find OUTPUT.DTA!"
        return false;
    }
    const int last = intervals ? ctx.run.IntervalCount : 0;
    for (int i = intervals ? 1 : 0; i <= last; ++i) {
        const std::string output = ReportsPath(ctx, Numbered("Output", "", i, ".dta"));
        if (!ctx.files.Exists(output)) {
            FailOnFile(ctx, 517, output);
            return false;
        }
    }
    return true;
}

// Step D: the previous pass's outputs take their work names; "Output.dta" becomes
// "Working.dta", the network of this pass.
void MovePassFiles(Context& ctx, bool intervals) {
    const ParameterStore& p = ctx.params;
    const RunState& run = ctx.run;
    ClosePassNetwork(ctx);
    if (!LoadedNetworksPresent(ctx, intervals)) return;
    DeleteReportsFile(ctx, "Working.DTA");

    for (int c = 1; c <= 10; ++c) {
        if (!ClassInUse(p, c)) continue;
        const std::string L = ClassLetterOf(p, c);
        DeleteReportsFile(ctx, "WorkSelect" + L + ".dta");
        DeleteReportsFile(ctx, "WorkSelZones" + L + ".dta");
        DeleteReportsFile(ctx, "WorkSelZones" + L + ".txt");
        DeleteReportsFile(ctx, "WorkMove" + L + ".TXT");
        for (int i = 1; i <= run.IntervalCount; ++i) {
            DeleteReportsFile(ctx, Numbered("WorkMove", L, i, ".txt"));
            DeleteReportsFile(ctx, Numbered("WorkSelZones", L, i, ".TXT"));
            DeleteReportsFile(ctx, Numbered("WorkVols", L, i, ".TXT"));
            DeleteReportsFile(ctx, Numbered("WorkSelect", L, i, ".DTA"));
            DeleteReportsFile(ctx, Numbered("WorkSelZones", L, i, ".DTA"));
        }
    }

    struct Move {
        const char* source;
        const char* target;
        const char* ext;
        bool lettered;  // classes 2..10 only
    };
    static constexpr Move kMoves[] = {
        {"SelZones", "WorkSelZones", ".txt", false}, {"ClassVols", "WorkClass", ".txt", true},
        {"ClassVols", "WorkClass", ".dta", true},    {"SelVols", "WorkVols", ".txt", false},
        {"Select", "WorkSelect", ".dta", false},     {"SelZones", "WorkSelZones", ".dta", false},
    };
    const int first = intervals ? 1 : 0;
    const int last = intervals ? run.IntervalCount : 0;
    for (int i = first; i <= last; ++i) {
        for (int c = 1; c <= 10; ++c) {
            if (!ClassInUse(p, c)) continue;
            const std::string L = ClassLetterOf(p, c);
            MoveReportsFile(ctx, Numbered("TurnMove", L, i, ".txt"), Numbered("WorkMove", L, i, ".txt"));
        }
        for (int c = 1; c <= 10; ++c) {
            if (!ClassInUse(p, c)) continue;
            const std::string L = ClassLetterOf(p, c);
            for (const Move& m : kMoves) {
                if (m.lettered && c == 1) continue;
                MoveReportsFile(ctx, Numbered(m.source, L, i, m.ext), Numbered(m.target, L, i, m.ext));
            }
        }
    }

    // The loaded networks become the working networks (their presence was tested above).
    for (int i = first; i <= last; ++i) {
        const std::string output = ReportsPath(ctx, Numbered("Output", "", i, ".dta"));
        const std::string working = ReportsPath(ctx, Numbered("Working", "", i, ".dta"));
        if (!RenameWorkFile(ctx, output, working)) {
            FailOnFile(ctx, 3, output);  // "Cannot find "
            return;
        }
    }
    const std::string network = ReportsPath(ctx, intervals ? "working1.dta" : "Working.dta");
    if (!OpenPassNetwork(ctx, network)) {
        FailOnFile(ctx, 3, network);
        return;
    }

    // The first pass's vehicle trip table is kept for the averaging of the second pass.
    if (PassesBefore(ctx) == 1 && p.AverageTable == 'Y') {
        for (int i = first; i <= last; ++i) {
            const std::string work = TemporaryPath(ctx, Numbered("WorkTrip", "", i, ".tmp"));
            const std::string trips = TemporaryPath(ctx, Numbered("AutoTrip", "", i, ".tmp"));
            if (!ctx.files.Exists(trips) || !ctx.outputs.Rename(trips, work)) {
                FailOnFile(ctx, 3, trips);
                return;
            }
        }
    }
}

// Anything standing at a work name the run writes a replacement's text to
// ("." + a name it replaces whole + ".part"): what a killed run made there its
// record held, and the start removed it; anything else is a file of the
// planner's, or another program's, and the run is refused before it writes.
bool CheckWorkNames(Context& ctx) {
    for (const RunFolder folder : kRunFolders) {
        if (!RunWritesIn(ctx, folder)) continue;
        const std::string at = NormaliseFolder(RunFolderPath(ctx, folder));
        for (const std::string& name : NamesListedIn(at)) {
            if (!IsRunWorkFile(ctx, folder, name)) continue;
            const OutputName look = ctx.outputs.Look(at + name, false, true);
            if (!look.link && look.at == Standing::Nothing) continue;
            const std::string what =
                look.link ? "a symbolic link (" + look.linkText + ")" : std::string(StandingWord(look.at));
            ShowFatalError(ctx, "Cannot write file!",
                           FileDetail(look.path, 0,
                                      what + " where the run writes its text for " +
                                          std::string(ReplacedByWorkName(name)) +
                                          " before it takes that name, and not a work file a killed run left (no "
                                          "record holds it as one): remove it, or move it out of the " +
                                          RunFolderWord(folder) + " folder"),
                           0);
            return false;
        }
    }
    return true;
}

// Step A: a fresh run.
void StartFreshRun(Context& ctx) {
    // An input that is no file would hold or mislead the run's read of it.
    if (!CheckInputsAreFiles(ctx)) return;
    CheckRunFolders(ctx);
    if (ctx.Stopped()) return;
    // Nothing is written or deleted before every input is known to be no output.
    if (!CheckInputClashes(ctx) || !CheckExportClashes(ctx) || !CheckOutputNames(ctx) || !CheckWorkNames(ctx)) {
        ClosePassNetwork(ctx);
        return;
    }
    std::string why;
    if (!SaveParametersAtRunStart(ctx, &why)) {
        ClosePassNetwork(ctx);
        ShowFatalError(ctx, "Cannot write parameter file!", why, 0);
        return;
    }
    // The texts earlier runs could not give to the files behind links wait for the planner.
    NameKeptTexts(ctx);
    DeleteStaleReports(ctx);
    ctx.run.RemainingPasses = ctx.params.EquilibriumIter;
}

// Step B: a later call; false after a fatal error.
bool StartLaterCall(Context& ctx, bool intervals) {
    RunState& run = ctx.run;
    const ParameterStore& p = ctx.params;
    if (!intervals) {
        ctx.model.network.NetworkFileName = ReportsPath(ctx, "output.dta");
        --run.RemainingPasses;
        return true;
    }
    if (run.CurrentInterval == 1) --run.RemainingPasses;
    if (LaterPass(ctx)) {
        if (run.CurrentInterval == 1) {
            ctx.model.network.NetworkFileName = ReportsPath(ctx, "output1.dta");
            return true;
        }
        const std::string working = ReportsPath(ctx, Numbered("working", "", run.CurrentInterval, ".dta"));
        if (!OpenPassNetwork(ctx, working)) {
            FailOnFile(ctx, 3, working);  // "Cannot find "
            return false;
        }
        return true;
    }
    const std::string highway = ProjectFilePath(ctx, p.HighwayName);
    if (!OpenPassNetwork(ctx, highway)) {
        FailOnFile(ctx, 36, highway);  // "Cannot find highway file!"
        return false;
    }
    return true;
}

}  // namespace

HeldFolders RunHeldFolders(const Context& ctx) {
    HeldFolders held;
    for (const RunFolder folder : kRunFolders) {
        if (RunWritesIn(ctx, folder)) held.push_back({RunFolderWord(folder), RunFolderPath(ctx, folder)});
    }
    return held;
}

namespace {

// Each line once: the project folder's record is read before its parameters,
// and again with the run's other folders, where an entry it keeps says the same.
void AddOnce(std::vector<std::string>& lines, const std::vector<std::string>& added) {
    for (const std::string& line : added) {
        if (std::find(lines.begin(), lines.end(), line) == lines.end()) lines.push_back(line);
    }
}

void TakeReport(Context& ctx, const PutBackReport& report) {
    RunState& run = ctx.run;
    AddOnce(run.LeftByKilledRun, report.lines);
    // A planner's link not back: the file behind it does not get what it should.
    AddOnce(run.TextsNotGiven, report.notPutBack);
    AddOnce(run.WrittenPartWay, report.writtenPartWay);
    // A file left at a name whose link is aside: the run would write over it.
    for (const PutBackReport::FileLeft& file : report.filesLeft) {
        AddOnce(run.FilesAtSetAsideNames,
                {"The run is not made: it would write over " + file.path +
                 ", a file that is not the one a killed run left at the name of the link to " + file.linkText +
                 " it set aside (a file of yours, or the run's file changed since): " + kMoveYourFile + "."});
    }
    // A link not back over the killed run's file: the run would write at its name.
    for (const std::string& link : report.linksNotBack) {
        AddOnce(run.FilesAtSetAsideNames, {"The run is not made: " + link + "."});
    }
}

}  // namespace

void PutBackWhatAKilledRunLeft(Context& ctx) { TakeReport(ctx, ctx.outputs.PutBackWhatARunLeft(RunHeldFolders(ctx))); }

bool PutBackWhatAKilledRunLeftInProject(Context& ctx) {
    const std::string folder = ProjectFolderPath(ctx, "");
    const PutBackReport report = ctx.outputs.PutBackWhatARunLeft(HeldFolders{{RunFolderWord(RunFolder::Project), folder}});
    // What the record keeps is the run's start's to say, with the run's other
    // folders held (a name of an earlier version's record may lie in one); only
    // a link kept at "Param.txt" stops the load.
    for (const std::string& line : report.lines) {
        const auto kept = [&line](const std::string& entry) { return line == entry + "."; };
        if (std::none_of(report.notPutBack.begin(), report.notPutBack.end(), kept)) AddOnce(ctx.run.LeftByKilledRun, {line});
    }
    AddOnce(ctx.run.WrittenPartWay, report.writtenPartWay);
    // A damaged record may list a link at "Param.txt" whose file stands there now.
    if (!report.damaged.empty()) {
        ctx.run.ParametersProblem = report.damaged.front();
        AddOnce(ctx.run.TextsNotGiven, {report.damaged.front()});
        return false;
    }
    const std::optional<FileIdentity> project = IdentityOf(folder.empty() ? std::string(".") : folder);
    for (const PutBackReport::Link& link : report.links) {
        const std::size_t slash = link.path.find_last_of(kPathSeparator);
        const std::string linkFolder = slash == std::string::npos ? std::string() : link.path.substr(0, slash + 1);
        if (link.path.empty() || !EqualsNoCase(link.path.substr(linkFolder.size()), "Param.txt")) continue;
        if (!project || IdentityOf(linkFolder.empty() ? std::string(".") : linkFolder) != project) continue;
        if (!link.kept.empty()) {
            ctx.run.ParametersProblem = link.kept;
            AddOnce(ctx.run.TextsNotGiven, {link.kept});
            return false;
        }
        // Put back, it leads nowhere (a damaged record, or the file behind it
        // gone): the load would say only that "Param.txt" is not found.
        if (const OutputName look = ctx.outputs.Look(link.path, false, true); look.link && look.at == Standing::Nothing) {
            ctx.run.ParametersProblem =
                FileDetail(link.path, 0,
                           "not found: the record " + link.record + " put back the link to " + link.text +
                               " there, which leads nowhere (the record may be damaged): put the link to your "
                               "parameters back yourself");
            return false;
        }
    }
    // The file "Param.txt" leads to was being written in place when a run was
    // killed, and is so still (its link put back now or before): part of it is
    // the run's text, part the planner's, and no run reads its parameters from
    // such a file.
    const std::optional<FileIdentity> parameters = IdentityOf(ctx.files.Resolve(folder, "Param.txt"));
    for (std::size_t k = 0; parameters && k < report.writtenPartWayFiles.size(); ++k) {
        if (IdentityOf(report.writtenPartWayFiles[k]) != parameters) continue;
        const std::string line = report.writtenPartWay[k] + "; the parameters are not read from it";
        ctx.run.ParametersProblem = line;
        AddOnce(ctx.run.TextsNotGiven, {line});
        return false;
    }
    return true;
}

bool StopsAtFilesAtSetAsideNames(Context& ctx) {
    RunState& run = ctx.run;
    if (run.FilesAtSetAsideNames.empty()) return false;
    for (const std::string& line : run.FilesAtSetAsideNames) AddHistoryLine(ctx, line);
    run.FilesAtSetAsideNames.clear();
    return true;
}

void DeleteReportsFile(Context& ctx, const std::string& name) { ctx.outputs.Remove(ReportsPath(ctx, name)); }

void CheckRunFolders(Context& ctx) {
    const ParameterStore& p = ctx.params;
    if (ctx.run.TransitRequired && !ctx.files.Exists(ProjectFilePath(ctx, p.TransitName))) {
        // Transit is required by the nests of every purpose, those turned off included:
        // the detail names the place that asks for it.
        std::string detail = NetworkFileDetail(ctx, "TransitName", p.TransitName);
        if (const std::string place = TransitNestPlace(p); !place.empty()) detail += "; transit is in " + place;
        ShowFatalError(ctx, LoadMessage(ctx, 33), detail, 0);  // "Cannot find transit file!"
        return;
    }
    const struct {
        const std::string& folder;
        std::uint16_t message;
    } folders[] = {
        {p.Mask, 34},              // "Cannot find reports folder!"
        {p.IntermediateMask, 35},  // "Cannot find temporary folder!"
    };
    for (const auto& f : folders) {
        if (!f.folder.empty() && !ctx.files.FolderExists(ProjectFolderPath(ctx, f.folder))) {
            ShowFatalError(ctx, LoadMessage(ctx, f.message), FileDetail(ProjectFolderPath(ctx, f.folder)), 0);
            return;
        }
    }
    // The project the cascade runs next: the folder (named without its separator,
    // so that a box that shortens the detail keeps it), the key where it is given,
    // and what to do.
    if (const std::string cascade = ProjectFolderPath(ctx, p.CascadeDirectory);
        !p.CascadeDirectory.empty() && !ctx.files.FolderExists(cascade)) {
        std::string named = cascade;
        while (named.size() > 1 && named.back() == kPathSeparator) named.pop_back();
        const OutputName look = ctx.outputs.Look(named);
        const std::string what = look.at == Standing::Folder ? "folder cannot be read" : FolderProblem(look, look, 0);
        ShowFatalError(ctx, LoadMessage(ctx, 587),  // "Cannot find cascade folder!"
                       FileDetail(named, 0, what) + " (" +
                           ElementWords(ctx, ParameterKeyId::CascadeDirectory, {}, "\"" + p.CascadeDirectory + "\"") +
                           "): make it, or empty CascadeDirectory",
                       0);
        // The cascade does not go there (RunWithCascades): the error output says so once.
        ctx.run.CascadesNotRun.push_back("the cascade folder that CascadeDirectory of " + ctx.run.ProjectFolder +
                                         " names was not run: " + FileDetail(named, 0, what) + ".");
        return;
    }
    // The folders of their own that the trip table and the mode times handed to
    // the next project go to, as the cascade folder is: a folder that is not
    // there (a name of another case is another folder) would end the run after
    // every pass.
    for (const RunFolder place : {RunFolder::AddVTrips, RunFolder::AddXTimes}) {
        const RunFolderKey key = RunFolderKeyOf(ctx, place);
        if (key.key == "CascadeDirectory" || key.value.empty() || !RunWritesIn(ctx, place)) continue;
        const std::string folder = ProjectFolderPath(ctx, key.value);
        if (!ctx.files.FolderExists(folder)) {
            ShowFatalError(ctx, LoadMessage(ctx, 587),  // "Cannot find cascade folder!"
                           std::string(key.key) + " = \"" + key.value + "\": " + FileDetail(folder), 0);
            return;
        }
    }
    if (!OpenPassNetwork(ctx, ProjectFilePath(ctx, p.HighwayName))) {
        ShowFatalError(ctx, LoadMessage(ctx, 36), NetworkFileDetail(ctx, "HighwayName", p.HighwayName), 0);  // "Cannot find highway file!"
    }
}

void DeleteStaleReports(Context& ctx) {
    // The folder listed once, each spelling of a name tested against the
    // catalogue's stale results; what stands there is the door's to say.
    const std::string folder = ReportsFolder(ctx);
    for (const std::string& name : NamesListedIn(folder)) {
        if (!IsStaleReport(ctx, name)) continue;
        const std::string path = folder + name;
        const OutputName look = ctx.outputs.Look(path, false, true);
        // At a name the run writes again a link is set aside as at every written
        // name: given back at the run's end, or deleted then when the run did not
        // write the name (DropStaleLinksNotWritten).
        // A link to a character device stays: the run writes through it (the
        // start check let one stand only at a report the run never reads back).
        if (look.link && IsWrittenAgain(ctx, name)) {
            if (look.at != Standing::CharDevice) ctx.outputs.Remove(path, OutputFiles::Link::SetAside);
            continue;
        }
        // A regular file, or a link whatever it leads to: the link goes, never the file behind it.
        if (look.link || look.at == Standing::File) ctx.outputs.Remove(path, OutputFiles::Link::Delete);
    }
}

void DropStaleLinksNotWritten(Context& ctx) {
    constexpr unsigned kWrote = OutputFiles::kWritten | OutputFiles::kInPlace | OutputFiles::kAppended |
                                OutputFiles::kUpdated | OutputFiles::kRenamedTo;
    const std::string folder = NormalisePath(ReportsFolder(ctx));
    for (const auto& [path, what] : ctx.outputs.Touched()) {
        if ((what & OutputFiles::kRemoved) == 0 || (what & kWrote) != 0) continue;
        if (path.size() <= folder.size() || path.compare(0, folder.size(), folder) != 0) continue;
        const std::string name = path.substr(folder.size());
        if (name.find(kPathSeparator) != std::string::npos || !IsStaleReport(ctx, name) || !IsWrittenAgain(ctx, name)) {
            continue;
        }
        // Given back as it was set aside at the start: a stale result of an
        // earlier run, which goes itself.
        if (ctx.outputs.Look(path, false, true).link) ctx.outputs.Remove(path, OutputFiles::Link::Delete);
    }
}

void StartRun(Context& ctx) {
    RunState& run = ctx.run;
    const bool intervals = run.DynamicRun;
    if (run.RemainingPasses == -1) {
        StartFreshRun(ctx);
    } else if (!StartLaterCall(ctx, intervals)) {
        return;
    }
    if (ctx.Stopped()) return;

    // Step C: the network name decides whether the previous pass's files move.
    const std::string& name = ctx.model.network.NetworkFileName;
    if (EqualsNoCase(name, ReportsPath(ctx, "output.dta")) ||
        (intervals && EqualsNoCase(name, ReportsPath(ctx, "output1.dta")))) {
        MovePassFiles(ctx, intervals);
        if (ctx.Stopped()) return;
    } else {
        for (int c = 1; c <= 10; ++c) {
            if (ClassInUse(ctx.params, c)) DeleteReportsFile(ctx, "workmove" + ClassLetterOf(ctx.params, c) + ".txt");
        }
        DeleteReportsFile(ctx, "WorkSelZones.TXT");
        DeleteReportsFile(ctx, "WorkVols.txt");
    }

    // Step E: a single-period run starts without the previous pass's outputs.
    if (!intervals) {
        DeleteReportsFile(ctx, "output.dta");
        DeleteReportsFile(ctx, "linkvols.txt");
        for (int c = 1; c <= 10; ++c) {
            if (ClassInUse(ctx.params, c)) DeleteReportsFile(ctx, "turnmove" + ClassLetterOf(ctx.params, c) + ".txt");
        }
    }
}

}  // namespace kez
