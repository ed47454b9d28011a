#include "stop_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

namespace kez {

namespace {

// SIGINT and SIGTERM, but for one the caller ignores (a background job of a
// script): that one stays ignored.
sigset_t SignalsToWatch() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
        sigaddset(&set, signal);
    }
    return set;
}

// The start of the process, before the C++ library, the program's own objects
// and any preloaded library are initialised: from here on a signal waits for the
// watch. (Only the loading of the program itself comes before.)
void HoldSignalsFromTheStart(int, char**, char**) {
    const sigset_t set = SignalsToWatch();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}
[[gnu::used, gnu::section(".preinit_array")]] constexpr void (*kHoldSignalsFromTheStart)(int, char**, char**) =
    &HoldSignalsFromTheStart;

// End the program by `signal` as if it had never been caught: its default action,
// unblocked in this thread, raised. `flush`: the output buffers are written out
// first; a stop that must not wait on a terminal nobody reads passes false.
void EndBySignal(int signal, bool flush) {
    if (flush) {
        std::fflush(stdout);
        std::fflush(stderr);
    }
    std::signal(signal, SIG_DFL);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
}

// The terminal of the standard output opened anew, not blocking: a file
// description of its own, so that the program's other writes still block as
// they should. -1 when the output is no terminal or cannot be opened so.
int OpenTerminalNotBlocking() {
    if (isatty(STDOUT_FILENO) == 0) return -1;
    return open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

StopSignals::StopSignals() : set_(SignalsToWatch()) { pthread_sigmask(SIG_BLOCK, &set_, nullptr); }

StopSignals::~StopSignals() {
    finished_ = true;
    if (thread_.joinable()) thread_.join();
    if (terminal_ >= 0) close(terminal_);
}

const char* StopSignals::Reason(int signal) {
    return signal == SIGINT ? "Stopped by SIGINT (Ctrl-C)." : signal == SIGTERM ? "Stopped by SIGTERM." : "Stopped by a signal.";
}

void StopSignals::Watch(Stop stop, Stop atOnce) {
    stop_ = std::move(stop);
    atOnce_ = std::move(atOnce);
    terminal_ = OpenTerminalNotBlocking();
    // A signal that came before the program could watch (pending since its
    // start) is taken here, before anything is loaded or run.
    const timespec now{0, 0};
    if (const int pending = sigtimedwait(&set_, nullptr, &now); pending > 0) {
        received_ = pending;
        stop_(pending);
    }
    thread_ = std::thread([this] { WatchThread(); });
}

void StopSignals::WatchThread() {
    const timespec tick{0, 100'000'000};
    while (!finished_) {
        const int signal = sigtimedwait(&set_, nullptr, &tick);
        if (signal > 0) {
            if (received_ == 0) {
                received_ = signal;
                // The stop first: nothing below may wait.
                stop_(signal);
                // The terminal's "^C" and the progress bar keep a line of their own.
                // A terminal that is not read (or is paused) takes nothing now,
                // and the newline is left out rather than waited for.
                if (terminal_ >= 0) {
                    [[maybe_unused]] const ssize_t written = write(terminal_, "\n", 1);
                }
            } else {
                // A second signal: neither the run nor the output is waited for.
                atOnce_(signal);
                EndBySignal(signal, false);
            }
        }
    }
}

void StopSignals::Finish() {
    finished_ = true;
    if (thread_.joinable()) thread_.join();
    int signal = received_.load();
    if (signal == 0) {
        // One that came when nothing watched (before Watch, or as the watch ended).
        const timespec now{0, 0};
        signal = sigtimedwait(&set_, nullptr, &now);
    }
    if (signal <= 0) return;
    EndBySignal(signal, true);
    // Not reached: the signal's default action ends the program.
}

}  // namespace kez
