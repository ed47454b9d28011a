// Process-wide state of a run: the stop flag, the pass and interval counters,
// thread counts, progress, the run's folders and names, and the History log.
// Written on the thread that runs the model; worker threads only read it,
// apart from RunStopped, which any thread may set, and FirstFatal, which any
// thread may fill under its lock.
#pragma once

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/destroy_list.h"
#include "model/hand_overs.h"
#include "model/pass_state.h"
#include "params/given_elements.h"
#include "params/parameter_keys.h"

namespace kez {

// The first fatal error of a project run, kept for the History line that the
// run's end writes before "Terminated". Any thread may keep it (under Lock);
// the run's own thread opens the record when a project run starts and takes
// it at the run's end.
struct FatalRecord {
    std::mutex Lock;
    bool Open = false;  // a project run is under way and has not written its end line
    bool Kept = false;
    std::string Line;   // "[Terminating] " and the message with its detail, on one line
};

// A stop asked from outside the program (a signal to the command-line program).
// It holds for the rest of the program: neither a hook's answer nor a new Run
// command clears it, and every project run that opens its record after it names
// its reason. Any thread may ask (under Lock); the run's thread reads it.
struct OutsideStop {
    std::mutex Lock;
    std::atomic<bool> Asked{false};
    std::string Reason;          // the History line that names it ("Stopped by SIGTERM.")
    bool BeforeHistory = false;  // it came before the Run command created its History: nothing ran
    bool Ended = false;          // a "Terminated" line followed it in "History.txt" (set under HistoryAppends::Lock)
};

// What "History.txt" has had appended, for a front end that ends it at once from
// another thread (EndHistoryAtOnce) because the program is about to end. The run's
// thread makes the file, appends to it and lets it go under Lock, and writes
// RunState::HistoryFile only under it; it reads HistoryFile freely.
// What a History line is, as far as the end of a project run goes: the reason
// its record kept, written before "Terminated", or that end line itself.
enum class HistoryLineKind : unsigned char { Other, EndReason, End };

struct HistoryAppends {
    std::mutex Lock;
    bool AtOnce = false;                        // ended at once: nothing is made or appended any more
    bool Made = false;                          // the Run command under way made its History
    HistoryLineKind Last = HistoryLineKind::Other;  // the last line appended
};

// The status line last shown (ShowStatusText): the step under way, which the stop
// for want of memory names. Any thread may show one (under Lock).
struct StatusLine {
    std::mutex Lock;
    std::string Text;
};

// The signals of a program the run starts (the mail composer of the run notice):
// its mask, and the signals set back to their default action in it.
struct StartedProgramSignals {
    sigset_t Mask;
    sigset_t Defaults;
};

// The six folders of a run.
enum class DirectoryType { Report, Temp, Param, Cascad, AddV, AddT };

struct RunState {
    // Cleared when a Run command starts; set by Stop, a hook answering False,
    // every fatal error and StopRun. Every step tests it before it starts and
    // between work items.
    std::atomic<bool> RunStopped{false};
    // A stop from outside the program; ctx.Stopped() holds while it is asked.
    OutsideStop Outside;
    // Turns a user hook library has had so far: a file a step wrote or read before
    // the last of them may have been rewritten by the hook, so text of it held in
    // memory from before then is not used.
    std::uint64_t LibraryHookTurns = 0;

    int RemainingPasses = -1;
    bool DynamicRun = false;
    int IntervalCount = 1;
    int CurrentInterval = 0;
    int ProcessorCount = 1;
    // Tests: the processor count RunProject takes instead of the machine's (0: the machine's).
    int ProcessorCountOverride = 0;
    int ThreadCount = 0;
    int PathThreadCount = 0;
    // The lock of the threaded step in hand, around its shared to-do flags and counters.
    std::mutex ThreadLock;
    // Progress units done and in total; the bar shows ProgressDone * 100 / ProgressTotal.
    std::int64_t ProgressDone = 0;
    std::int64_t ProgressTotal = 0;
    bool TransitRequired = false;
    bool TransitModelled = false;
    // Classes [1..10] with path times of their own in this run, and classes that pause en route.
    std::array<bool, 11> ClassOwnTimes{};
    std::array<bool, 11> ClassPauses{};
    // Set when the class split wrote its table file in this pass.
    bool ClassSplitsWritten = false;
    // [mode 2..7]: the times of a class that carries the mode (ClassModes) stand
    // in the mode's work file of this run (ClassModeTimesName), which the mode
    // split then reads in place of the planner's table. Cleared at every run start.
    std::array<bool, 8> ClassModeTimesWritten{};

    // Consumed work files that later steps still read: deleted when the project
    // run ends, stopped or not (DeleteAtRunEnd, model/run_end_files.h).
    std::vector<std::string> RunEndDeletions;

    // The allocation registry of the run; ReleaseAll at the end of every project run.
    TDestroyList RunDestroyList;
    // What the pass preparation and the main sequence of a pass build.
    PassState pass;
    // What the steps hand over in memory to later steps of the run (model/hand_overs.h).
    HandOvers handOvers;

    // Folders end with the separator. The other folders and names of a run
    // (Mask, IntermediateMask, HighwayName, CascadeDirectory, ...) are keys of
    // "Param.txt" and live in the parameter store.
    std::string ProjectFolder;
    std::string StartFolder;

    // The History log: the file ("History.txt" of the reports folder, assigned
    // when a Run command starts; empty outside a run) and the memo of the History box.
    // HistoryFile is written only through model/messages/history.h, under the lock
    // of HistoryAppends.
    std::string HistoryFile;
    HistoryAppends Appends;
    std::deque<std::string> HistoryMemo;
    std::size_t HistoryMemoLength = 0;  // text length of the memo, line breaks included
    // The lines AddHistoryLineOnce wrote in the project run in hand (emptied when one starts).
    std::set<std::string, std::less<>> HistoryLinesOnce;
    // The first fatal error of the project run in hand (model/messages/messages.h).
    FatalRecord FirstFatal;
    // The step under way, as its status line shows it (model/messages/history.h).
    StatusLine Status;
    // What the last load of "Param.txt" passed over or misread ("Param.txt line 12
    // ignored: unknown key EquilibrumIter"): History lines of the next run, after
    // "Parameters from: ". Dropped when "Param.txt" is written anew.
    std::vector<std::string> ParameterFileFindings;
    // The first of those findings that says a line was read otherwise than
    // written (a line passed over, a value read as 0, cut or read by its switch's
    // rule); empty when every line was read as written. While it is not empty a
    // run leaves "Param.txt" as written instead of saving it at its start.
    std::string ParameterFileMisread;
    // The first finding of the last load of a number read as written that a save
    // would round ("... kept as written: a save would round it to ..."): the run
    // leaves "Param.txt" as written, and its status is not changed by it.
    std::string ParameterFileRounded;
    // Every element of the store as the project's "Param.txt" gives it
    // (params/given_elements.h): from the last load, or from the last save that
    // wrote the file anew. A refusal of a
    // value names its line while the store still holds what that line gave
    // (model/parameter_checks.h). Empty when no file was read or written.
    GivenElementRecord GivenElements;
    // What the last load of the intersection and emission tables read leniently
    // ("HCM9-13.txt line 4: ..."): History lines of every run until the next
    // load, after the lines of "Param.txt".
    std::vector<std::string> TableFileFindings;

    // Run control (start-up, cascades, passes).
    bool AutoRun = false;            // automatic mode from the command line
    // Set by a front end that blocks or ignores signals of its own (the command
    // line's signal watch): a program the run starts gets these in place of the
    // run thread's. Unset, it gets the run thread's.
    std::optional<StartedProgramSignals> StartedPrograms;
    bool ParametersMissing = false;  // the last parameter load failed; Run does nothing
    // Why the last parameter load failed: the file or folder at fault and what is
    // wrong with it ("/project/HCM9-7.txt line 3: unreadable number"); empty after a load.
    std::string ParametersProblem;
    // The path of "Param.txt" when the last load found it empty (nothing but blanks
    // and line ends): every key then holds its built-in value. Empty otherwise.
    std::string EmptyParameterFile;
    bool ClassesDefined = false;     // some ClassList entry 1..10 is not '-' (set at every run start)
    std::array<bool, 256> AddATripsExists{};  // [1..255], cleared at every run start
    bool ClassVolumesAllocated = false;  // the main sequence took the class link volumes this pass
    bool TripsLoaded = false;            // some link carried a vehicle in this run (cleared at every run start)
    bool SelectZonesPresent = false;
    bool MovementsWritten = false;
    bool FreeFlowPathClass = false;      // some defined class 2..10 builds paths on free-flow times
    // The Run command ended stopped: a run of it ended "Terminated", or the command
    // itself stopped (no run log, a cascade folder refused). Hooks that clear
    // RunStopped afterwards do not change it.
    bool RunCommandTerminated = false;
    // The project folders whose runs ended "Terminated" in this Run command, in
    // order (a cascade goes on after one when PostRun answers True).
    std::vector<std::string> TerminatedProjects;
    // The cascade folders of this Run command where no run was made, their
    // parameters not loaded: each as the line that says which project's
    // CascadeDirectory named it and what is wrong with it.
    std::vector<std::string> CascadesNotRun;
    // The automatic conversions that failed in this Run command, each as its entry
    // and, in brackets, the project folder ("FifthMdTrp.txt (/work/Base/)"). Kept
    // apart from RunStopped: a conversion does not stop the run.
    std::vector<std::string> FailedConversions;
    // The runs of this Run command whose "Param.txt" the load read otherwise than
    // written, each as the first such finding and, in brackets, the project folder
    // ("Param.txt line 5: ... (/work/Base/)"). Such a run goes on with what it read
    // and leaves the file as written; it may still end "Done".
    std::vector<std::string> MisreadParameterFiles;
    // What a switch of this Run command's runs asked for and the run did not do,
    // each as its History line ("GetVehicleTrips = Y: none of ..."); such a run
    // may still end "Done".
    std::vector<std::string> SwitchesNotDone;
    // The files behind links at outputs' names that a run of this Run command
    // could not give its text, each as the line that says where the text is kept.
    std::vector<std::string> TextsNotGiven;
    // The texts that earlier runs kept beside links at outputs' names
    // (".MOE.txt.kept") and that the runs of this Run command found, each as the
    // line that names it. Said again at the command's end; no run deletes them.
    std::vector<std::string> KeptTexts;
    // What the start of the project's run put back of a killed run's set-aside
    // links and work files, for its History.
    std::vector<std::string> LeftByKilledRun;
    // The files behind links that a killed run was writing in place when it
    // ended, as a start's put-back found them (its History says so with what
    // it put back): each a text not given, said at the Run command's end with
    // the texts this command's runs could not give (TextsNotGiven).
    std::vector<std::string> WrittenPartWay;
    // The files that start left standing at names whose links stay aside, not
    // the killed run's (a planner's file, or the run's file changed since), and
    // the links it could not put back over the killed run's file (a file in the
    // way beside the name): the project's run writes nothing while one is
    // there, each a History line naming the file, its link and what to do
    // (RunProject says them and makes no run; the entries the record keeps
    // give the Run command's status).
    std::vector<std::string> FilesAtSetAsideNames;
    // The findings of this Run command on what a planner wrote elsewhere than in
    // "Param.txt" that the run read otherwise than it may have been meant (an end
    // hour before the start hour, read as a period past midnight), each as its
    // History line and, in brackets, the project folder. The run goes on with what
    // it read and may end "Done" (AddReadOtherwiseFinding).
    std::vector<std::string> ReadOtherwise;
};

}  // namespace kez
