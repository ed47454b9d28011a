// Process-wide state of a run: the stop flag, the pass and interval counters,
// thread counts, progress, the run's folders and names, and the History log.
// Written on the thread that runs the model; worker threads only read it,
// apart from RunStopped, which any thread may set.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>

#include "model/destroy_list.h"

namespace kez {

// The six folders of a run.
enum class DirectoryType { Report, Temp, Param, Cascad, AddV, AddT };

struct RunState {
    // Cleared when a Run command starts; set by Stop, a hook answering False,
    // every fatal error and StopRun. Every step tests it before it starts and
    // between work items.
    std::atomic<bool> RunStopped{false};

    int RemainingPasses = -1;
    bool DynamicRun = false;
    int IntervalCount = 1;
    int CurrentInterval = 0;
    int ProcessorCount = 1;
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

    // The allocation registry of the run; ReleaseAll at the end of every project run.
    TDestroyList RunDestroyList;

    // Folders end with the separator. The other folders and names of a run
    // (Mask, IntermediateMask, HighwayName, CascadeDirectory, ...) are keys of
    // "Param.txt" and live in the parameter store.
    std::string ProjectFolder;
    std::string StartFolder;

    // The History log: the file ("History.txt" of the reports folder, assigned
    // when a Run command starts; empty outside a run) and the memo of the History box.
    std::string HistoryFile;
    std::deque<std::string> HistoryMemo;
    std::size_t HistoryMemoLength = 0;  // text length of the memo, line breaks included
};

}  // namespace kez
