// The program's start and the main window's logic without its widgets: the
// command line, the project folder and its parameters, the window title, the
// Run and Stop commands and the change of project folder. A desktop window or
// the command-line front end sits on top and shows things through the Host.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace kez {

class Host;
class RunFolderLocks;
struct Context;

struct CommandLine {
    bool AutoRun = false;
    std::string ProjectFolder;  // empty: the current folder
};

// Whether a name given on the command line is a folder (a relative name taken
// from the current folder).
using FolderTest = std::function<bool(const std::string& name)>;

// Argument 1 that is the word "auto" (any case) selects automatic mode; otherwise
// it is the project folder (given the trailing separator), also when it only
// begins with "auto" ("Autobahn" is a folder's name, never the word); then
// argument 2 beginning with "auto" selects automatic mode. `args` excludes the
// program's own name.
CommandLine ReadCommandLine(const std::vector<std::string>& args);

// The command-line front end's own options: "--version", "--help" and "-h" (the
// same as "--help"). Each stands alone on the command line.
bool IsProgramOption(const std::string& arg);

// Why the command-line front end refuses its arguments; empty when it takes them.
// It takes one of its own options alone, or at most a folder and "auto", in that
// order, or "auto" alone: another argument beginning with '-' is an option it
// does not know, not a folder, an option of its own with any other argument is
// refused, and nothing may follow "auto". A first argument
// that begins with "auto" but is not the word is taken only when it names a
// folder (`isFolder`); otherwise the refusal says how to name such a folder
// ("kez ./Autobahn"), for the user may have meant either.
std::string CommandLineRefusal(const std::vector<std::string>& args, const FolderTest& isFolder);

// How the load of a project folder's parameters ended.
enum class ProjectLoad { Loaded, NotLoaded, Refused };
// The load of the parameters of the project in ctx.run.ProjectFolder, one step
// for the command line, the window and each project of a cascade: the folder
// held by `locks` (HoldProject), the links a killed run set aside there put
// back (PutBackWhatAKilledRunLeftInProject), then its "Param.txt" read
// (ModelSteps::LoadParameters). A folder another run holds is, with `refuse`,
// the fatal error "Folder in use by another run!" (kept for the History as a
// run's first fatal error) and Refused; without, read as it stands, that run's
// record left alone. NotLoaded: RunState::ParametersProblem says why.
ProjectLoad HoldAndLoadProject(Context& ctx, RunFolderLocks& locks, bool refuse);

// What the last Run command left undone, one line each, for a front end to print
// on the error output: a stop from outside that came before the History (nothing
// ran), every project run that ended "Terminated" (a cascade may have gone on
// and ended "Done"), a cascade folder where no run was made (RunState::
// CascadesNotRun), a command stopped without such a line (a hook after the
// run's end, a History that could not be made), every automatic conversion
// that failed, every text an earlier run kept beside a link at an output's
// name and a run found (RunState::KeptTexts: no failure of this command, and
// no exit status of its own), every file behind a link that was not given a
// run's text, every run whose "Param.txt" was read otherwise than written, and every other finding
// of that kind (RunState::SwitchesNotDone, RunState::ReadOtherwise).
// Empty when everything was done.
std::vector<std::string> RunCommandShortfalls(Context& ctx);
// The line that says a stop from outside came before the History: nothing ran,
// and "History.txt" is as it was. Safe from any thread.
std::string StoppedBeforeHistoryLine(Context& ctx);

// "Kez II", followed by ": " and the project's own folder name when one can be
// found ("/work/Base/" gives "Kez II: Base", "Base/" gives "Kez II").
std::string WindowTitle(const std::string& projectFolder);

// The window's controls, on the owning thread.
Host& WindowOf(Context& ctx);
void UpdateTitle(Context& ctx);
// The project folder box shows ProjectFolder without its trailing separator.
void ShowProjectFolderBox(Context& ctx, bool cascading);
void EnableRunMenus(Context& ctx, bool enable);
// TransitModelled: transit (mode 1) stands in the logit nests of some trip purpose 0..7.
void SetModeUseFlags(Context& ctx);

// The main window's commands.
class RunControl {
public:
    explicit RunControl(Context& ctx) : ctx_(ctx) {}

    // The window's creation: command line, project folder, parameters, status text.
    // `currentFolder` is the current folder of the process; a project folder given
    // relative to it is kept as the full path, so that the folders the run saves in
    // "Param.txt" name the same place whatever folder a later run starts in.
    void Start(const std::vector<std::string>& args, const std::string& currentFolder);
    // The automatic run was posted: automatic mode with parameters loaded.
    bool AutoRunDue() const;
    // The Run command (Run button, File > Run, the automatic run); nothing while
    // the parameters are missing.
    void RunCommand();
    // The Stop button: only raises RunStopped.
    void Stop();
    // File > Save Parameters: the store as the project folder's "Param.txt"; a
    // file that cannot be written is said in a box and the old file stays.
    void SaveParameters();
    // A new project folder from the folder box (the folder dialog or a dropped
    // name): its parameters, or the previous folder back when they cannot be read.
    void ChangeProjectFolder(const std::string& folderText);

private:
    void ShowProjectFields();

    Context& ctx_;
    bool autoRunPosted_ = false;
};

}  // namespace kez
