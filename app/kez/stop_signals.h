// Ctrl-C (SIGINT) and SIGTERM on the command line: the first stops the run as
// the window's Stop button does, so that it ends "Terminated" with its History
// line naming the signal; a second ends the program at once, its History ended
// first. When the run has ended, the program ends by the signal it got, so that
// the caller sees the usual status (130 for SIGINT, 143 for SIGTERM from a shell).
// From the start of the process on, before anything of the program runs, the two
// signals wait (blocked) for the watch: one that comes early never ends the
// program by its default action before it could say what it stopped.
// Once the watch runs, SIGPIPE is ignored: an output whose reader has gone
// (`kez . auto | head -1`) fails its writes instead of ending the program
// mid-pass, and the front end stops the run as a first signal does (StopAs),
// so that the program ends by SIGPIPE all the same, its run stopped first.
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace kez {

class StopSignals {
public:
    // Called on the watching thread (or in Watch for a signal pending when it
    // starts); neither may wait on anything the run may hold for long.
    using Stop = std::function<void(int signal)>;

    // Blocks the signals (those the caller does not ignore) in the calling
    // thread, and so in every thread started after it: the first thing of main.
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // A signal already pending is taken at once; then one thread of its own waits
    // for them. The first signal calls `stop`, whose stop holds for the rest of
    // the program; a second calls `atOnce` and ends the program by that signal,
    // neither the run nor the output waited for. SIGPIPE is ignored from here on.
    void Watch(Stop stop, Stop atOnce);
    // A stop of the program's own taken as that signal (SIGPIPE for a closed
    // output) when no signal came before: `stop` is called on the calling thread,
    // and Finish ends the program by it. Nothing when a signal came first.
    void StopAs(int signal);
    // The first signal received; 0 for none.
    int Received() const { return received_.load(); }
    // Ends the watch; when a signal was received (or is pending), ends the
    // program by it (the output flushed first) and does not return.
    void Finish();

    // "Stopped by SIGINT (Ctrl-C)." and the like.
    static const char* Reason(int signal);

    // For a program the run starts: the signal mask this program was started
    // with, the watched signals unblocked (the watch takes them whatever that
    // mask held), and the signals to set back to their default action (SIGPIPE,
    // which the watch ignores).
    const sigset_t& StartedProgramMask() const { return startedMask_; }
    static sigset_t StartedProgramDefaults();

private:
    void WatchThread();
    // The next signal; 0 (or less) for none yet, or when the watch is woken to end.
    int NextSignal();
    // The watch ended: woken at once, and its thread joined.
    void EndWatch();

    Stop stop_;
    Stop atOnce_;
    sigset_t set_{};
    sigset_t startedMask_{};
    std::atomic<int> received_{0};
    std::atomic<bool> finished_{false};
    int terminal_ = -1;  // the terminal of the standard output, written without waiting
    int signals_ = -1;   // the watched signals, read as they come (signalfd)
    int wake_ = -1;      // written when the watch ends (eventfd)
    std::thread thread_;
};

}  // namespace kez
