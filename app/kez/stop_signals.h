// Ctrl-C (SIGINT) and SIGTERM on the command line: the first stops the run as
// the window's Stop button does, so that it ends "Terminated" with its History
// line naming the signal; a second ends the program at once. When the run has
// ended, the program ends by the signal it got, so that the caller sees the
// usual status (130 for SIGINT, 143 for SIGTERM from a shell).
#pragma once

#include <atomic>
#include <csignal>
#include <functional>
#include <thread>

namespace kez {

class StopSignals {
public:
    // Called once, at the first signal, on the watching thread (or in the
    // constructor for a signal pending at the start); it must not wait on
    // anything the run may hold for long. The stop it raises holds for the rest
    // of the program.
    using Stop = std::function<void(int signal)>;

    // Blocks the signals in the calling thread, and so in every thread started
    // after it: call it before any other thread starts. A signal already pending
    // is taken at once; then one thread of its own waits for them.
    explicit StopSignals(Stop stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The first signal received; 0 for none.
    int Received() const { return received_.load(); }
    // Ends the watch; when a signal was received, ends the program by it
    // (the output flushed first) and does not return.
    void Finish();

    // "Stopped by SIGINT (Ctrl-C)." and the like.
    static const char* Reason(int signal);

private:
    void Watch();

    Stop stop_;
    sigset_t set_{};
    std::atomic<int> received_{0};
    std::atomic<bool> finished_{false};
    int terminal_ = -1;  // the terminal of the standard output, written without waiting
    std::thread thread_;
};

}  // namespace kez
