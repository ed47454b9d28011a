// kez: the command-line front end. Performs the Run command once (cascades
// included) on a project folder, as the desktop window's automatic mode does,
// printing History lines and, on a terminal, a progress bar with the status
// text (otherwise the final status text). Errors go to the error output.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/history_time_lines.h"
#include "model/messages/messages.h"
#include "model/messages/outside_stop.h"
#include "platform/console_host.h"
#include "platform/files.h"
#include "platform/large_blocks.h"
#include "run/passes/convergence.h"
#include "run/project/startup.h"
#include "run/project/user_hooks.h"
#include "stop_signals.h"

namespace {

constexpr int kExitDone = 0;
constexpr int kExitTerminated = 1;
constexpr int kExitNoParameters = 2;
constexpr int kExitHookLibraryRefused = 3;
constexpr int kExitConversionFailed = 4;
constexpr int kExitParametersMisread = 5;
constexpr int kExitScreenOutputFailed = 6;
constexpr int kExitTextNotGiven = 7;

constexpr const char* kUsage =
    "Usage: kez [FOLDER] [auto]\n"
    "       kez --version | --help | -h\n";

void PrintHelp() {
    std::printf(
        "%s"
        "\n"
        "Runs the Kez II project in FOLDER (default: the current folder) once, cascades\n"
        "included, as the desktop program's automatic mode does. \"auto\" may stand in\n"
        "place of FOLDER or after it. A FOLDER whose name begins with \"auto\" is taken\n"
        "as a folder when it is one (\"kez ./Autobahn\" names it in any case). History\n"
        "lines are printed as they come. On a terminal a progress bar shows the status\n"
        "text; when the output is a file or a pipe, the status text is printed once, as\n"
        "it stands at the end. Message boxes and errors go to the error output. The\n"
        "run's log is \"History.txt\" in the project's reports folder. \"-h\" is\n"
        "\"--help\"; \"--version\", \"--help\" and \"-h\" are given alone, and any other\n"
        "argument that begins with \"-\" is refused.\n"
        "\n"
        "Ctrl-C (SIGINT) or SIGTERM stops the run as the window's Stop button does: it\n"
        "ends \"Terminated\" with a History line naming the signal, and kez then ends by\n"
        "that signal (a shell shows the status 130 for SIGINT, 143 for SIGTERM). A\n"
        "signal before the run has created its History stops it before it starts and\n"
        "leaves the previous History alone. A second Ctrl-C ends kez at once, the\n"
        "links at the outputs' names put back first. An\n"
        "output closed by its reader (kez . auto | head -1) stops the run in the same\n"
        "way, its History saying that the screen output was closed, and kez then ends\n"
        "by SIGPIPE (141).\n"
        "\n"
        "User hooks: a library %s in the folder of this program (never the project\n"
        "folder or the current folder) is loaded and called at its hook points.\n"
        "\n"
        "Exit status:\n"
        "  0  every run ended \"Done\" (not stopped), every automatic conversion was made,\n"
        "     every line of \"Param.txt\" was read as written and every switch was done\n"
        "  1  a run ended \"Terminated\" (stopped by an error, a hook or the user), also\n"
        "     when a cascade went on after it and ended \"Done\"\n"
        "  2  the parameters could not be loaded (\"No parameters loaded!\")\n"
        "  2  the arguments were refused (the usage is printed on the error output)\n"
        "  3  the hook library was refused (it cannot be loaded or lacks an entry)\n"
        "  4  every run ended \"Done\", but an automatic conversion failed\n"
        "  5  every run ended \"Done\" and every automatic conversion was made, but\n"
        "     something the planner wrote was read otherwise than written (a line of\n"
        "     \"Param.txt\", the file then left as written; a field of an Add file or\n"
        "     of a table, a value of the network, a class letter that no class in use\n"
        "     has) or something a switch asks for was not done (GetVehicleTrips Y and\n"
        "     no file to add), each named on the error output\n"
        "  6  every run ended \"Done\", but the screen output could not be written (a full\n"
        "     disk): said once on the error output; the run went on, its History whole.\n"
        "     It goes before 4, 5 and 7, whose lines the error output still gives\n"
        "  7  every run ended \"Done\" and every automatic conversion was made, but the\n"
        "     file behind a link at an output's name could not be given the run's text:\n"
        "     it is as it was, and the text is kept beside the link (\".Output.dta.kept\");\n"
        "     or a link a killed run set aside could not be put back by the run's start:\n"
        "     the record \".kez-set-aside\" keeps it for a later run; or, with no run\n"
        "     made (\"No parameters loaded!\"), the link at \"Param.txt\" a killed run set\n"
        "     aside could not be put back before the load: a file stands at its name\n"
        "What was not done is named on the error output.\n",
        kUsage, kez::kHookLibraryName);
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: a signal from now on waits for the watch below (it has waited
    // since the process started, see stop_signals.cpp).
    kez::StopSignals signals;
    kez::SetHeapForRuns();
    std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);

    std::error_code ec;
    const std::string current = std::filesystem::current_path(ec).string();
    const auto isFolder = [&current](const std::string& name) {
        std::error_code e;
        return std::filesystem::is_directory(std::filesystem::path(current) / name, e);
    };
    const std::string refusal = kez::CommandLineRefusal(args, isFolder);
    if (!refusal.empty()) {
        std::fprintf(stderr, "kez: %s\n%sTry \"kez --help\" for more.\n", refusal.c_str(), kUsage);
        signals.Finish();
        return kExitNoParameters;
    }
    // An option of its own, alone (the refusal above takes it no other way).
    if (args.size() == 1 && kez::IsProgramOption(args[0])) {
        if (args[0] == "--version") {
            // The text of the run's History line.
            std::printf("Kez II Version: %s\n", kez::GetProgramVersion().c_str());
        } else {
            PrintHelp();
        }
        signals.Finish();
        return kExitDone;
    }

    kez::ConsoleHost host;
    kez::Context ctx(host);
    // The error output's line for a run stopped before its History: printed once,
    // at the run's end or at a second signal, whichever comes first.
    std::atomic<bool> toldStoppedBeforeHistory{false};
    // The first signal stops the run and lets neither output hold it up; a second
    // ends "History.txt" (or says that it was left as it was) and the program.
    signals.Watch(
        [&ctx, &host](int signal) {
            kez::StopRunFor(ctx, kez::StopSignals::Reason(signal));
            host.StopWaiting();
        },
        [&ctx, &host, &toldStoppedBeforeHistory](int) {
            // The links set aside go back first: the planner's names before the log.
            ctx.outputs.PutLinksBackAtOnce();
            if (kez::EndHistoryAtOnce(ctx) && !toldStoppedBeforeHistory.exchange(true)) {
                host.PrintErrorNow("kez: " + kez::StoppedBeforeHistoryLine(ctx));
            }
        });
    // An output whose reader has gone stops the run as a first signal does, and
    // kez ends by SIGPIPE once the run has ended.
    host.OnClosedOutput([&signals] { signals.StopAs(SIGPIPE); });
    // A program the run starts gets the signals as kez got them, not as its watch holds them.
    ctx.run.StartedPrograms =
        kez::StartedProgramSignals{signals.StartedProgramMask(), kez::StopSignals::StartedProgramDefaults()};

    std::string error;
    if (kez::LoadUserHooks(kez::ProgramFolder(), *ctx.hooks, error) == kez::HookLibraryState::Refused) {
        host.ShowMessageBox("Kez II", error);
        signals.Finish();
        return kExitHookLibraryRefused;
    }

    kez::RunControl control(ctx);
    control.Start(args, current);
    // The command line is always unattended, "auto" or not: its boxes are printed
    // and recorded in the History, never waited on.
    ctx.run.AutoRun = true;
    if (ctx.run.ParametersMissing) {
        // The status text "No parameters loaded!" is an error here: it goes to the
        // error output, not with the status texts.
        host.Finish(false);
        host.PrintError(kez::LoadMessage(ctx, 528));
        signals.Finish();
        // A link a killed run set aside at "Param.txt" that the load could not put back.
        return ctx.run.TextsNotGiven.empty() ? kExitNoParameters : kExitTextNotGiven;
    }
    // A signal before the run creates its History: nothing runs, and the previous
    // History stays as it was; the error output says so.
    control.RunCommand();
    host.Finish();
    // What was not done, though the History's last line may say "Done" (a cascade
    // that went on after a project ended "Terminated", a conversion after "Done").
    if (!ctx.run.Outside.BeforeHistory || !toldStoppedBeforeHistory.exchange(true)) {
        for (const std::string& line : kez::RunCommandShortfalls(ctx)) host.PrintError("kez: " + line);
    }
    signals.Finish();  // ends by the signal, if one came
    if (ctx.run.RunCommandTerminated) return kExitTerminated;
    if (host.OutputFailed()) return kExitScreenOutputFailed;
    if (!ctx.run.FailedConversions.empty()) return kExitConversionFailed;
    if (!ctx.run.TextsNotGiven.empty()) return kExitTextNotGiven;
    const bool asWritten = ctx.run.MisreadParameterFiles.empty() && ctx.run.SwitchesNotDone.empty() &&
                           ctx.run.ReadOtherwise.empty();
    return asWritten ? kExitDone : kExitParametersMisread;
}
