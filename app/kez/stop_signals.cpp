#include "stop_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace kez {

namespace {

// End the program by `signal` as if it had never been caught: its default action,
// unblocked in this thread, raised.
void EndBySignal(int signal) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
}

}  // namespace

StopSignals::StopSignals(Stop stop) : stop_(std::move(stop)) {
    sigemptyset(&set_);
    for (const int signal : {SIGINT, SIGTERM}) {
        // A signal the caller ignores (a background job of a script) stays ignored.
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaddset(&set_, signal);
    }
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    thread_ = std::thread([this] { Watch(); });
}

StopSignals::~StopSignals() {
    finished_ = true;
    if (thread_.joinable()) thread_.join();
}

const char* StopSignals::Reason(int signal) {
    return signal == SIGINT ? "Stopped by SIGINT (Ctrl-C)." : signal == SIGTERM ? "Stopped by SIGTERM." : "Stopped by a signal.";
}

void StopSignals::Watch() {
    const timespec tick{0, 100'000'000};
    while (!finished_) {
        const int signal = sigtimedwait(&set_, nullptr, &tick);
        if (signal > 0) {
            if (received_ == 0) {
                received_ = signal;
                // The terminal's "^C" and the progress bar keep a line of their own.
                if (isatty(STDOUT_FILENO)) std::fputs("\n", stdout);
            } else {
                // A second signal: the run is not waited for.
                EndBySignal(signal);
            }
        }
        if (received_ != 0) stop_(received_);
    }
}

void StopSignals::Finish() {
    finished_ = true;
    if (thread_.joinable()) thread_.join();
    const int signal = received_.load();
    if (signal == 0) return;
    EndBySignal(signal);
    // Not reached: the signal's default action ends the program.
}

}  // namespace kez
