#include "stop_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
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

StopSignals::StopSignals() : set_(SignalsToWatch()) {
    pthread_sigmask(SIG_BLOCK, &set_, &startedMask_);
    // Blocked since the start of the process (HoldSignalsFromTheStart), and
    // taken by the watch in any case.
    for (const int signal : {SIGINT, SIGTERM}) {
        if (sigismember(&set_, signal) == 1) sigdelset(&startedMask_, signal);
    }
}

sigset_t StopSignals::StartedProgramDefaults() {
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    return defaults;
}

StopSignals::~StopSignals() {
    EndWatch();
    for (const int fd : {terminal_, signals_, wake_}) {
        if (fd >= 0) close(fd);
    }
}

void StopSignals::EndWatch() {
    finished_ = true;
    if (wake_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = write(wake_, &one, sizeof one);
    }
    if (thread_.joinable()) thread_.join();
}

const char* StopSignals::Reason(int signal) {
    switch (signal) {
        case SIGINT: return "Stopped by SIGINT (Ctrl-C).";
        case SIGTERM: return "Stopped by SIGTERM.";
        case SIGPIPE: return "Stopped by SIGPIPE: the screen output was closed.";
        default: return "Stopped by a signal.";
    }
}

void StopSignals::StopAs(int signal) {
    int none = 0;
    if (received_.compare_exchange_strong(none, signal) && stop_) stop_(signal);
}

void StopSignals::Watch(Stop stop, Stop atOnce) {
    stop_ = std::move(stop);
    atOnce_ = std::move(atOnce);
    std::signal(SIGPIPE, SIG_IGN);
    terminal_ = OpenTerminalNotBlocking();
    // A signal that came before the program could watch (pending since its
    // start) is taken here, before anything is loaded or run.
    const timespec now{0, 0};
    if (const int pending = sigtimedwait(&set_, nullptr, &now); pending > 0) {
        received_ = pending;
        stop_(pending);
    }
    // The watch sleeps until a signal comes or its end wakes it; where either
    // descriptor cannot be had, it looks for a signal every tenth of a second.
    signals_ = signalfd(-1, &set_, SFD_CLOEXEC | SFD_NONBLOCK);
    wake_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    thread_ = std::thread([this] { WatchThread(); });
}

int StopSignals::NextSignal() {
    if (signals_ < 0 || wake_ < 0) {
        const timespec tick{0, 100'000'000};
        return sigtimedwait(&set_, nullptr, &tick);
    }
    pollfd waits[2] = {{signals_, POLLIN, 0}, {wake_, POLLIN, 0}};
    if (poll(waits, 2, -1) <= 0 || (waits[0].revents & POLLIN) == 0) return 0;
    signalfd_siginfo got{};
    if (read(signals_, &got, sizeof got) != static_cast<ssize_t>(sizeof got)) return 0;
    return static_cast<int>(got.ssi_signo);
}

void StopSignals::WatchThread() {
    while (!finished_) {
        const int signal = NextSignal();
        if (signal > 0) {
            int none = 0;
            if (received_.compare_exchange_strong(none, signal)) {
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
    EndWatch();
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
