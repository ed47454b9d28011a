/*
 * Each write takes one of four routes, fixed once by the constructor from what the descriptor is:
 * a plain write for a file, a write on a fresh non-blocking description for a terminal or pipe, a
 * non-waiting send for a socket, or poll-then-write for a terminal or pipe that could not be
 * reopened. Write loops over WriteOnce and parks in WaitForTheOutput on EAGAIN. Interrupt sets the
 * grace deadline before the flag and signals the eventfd, so a poll that waits wakes and from then
 * on waits only until that deadline.
 */
#include "platform/interruptible_output.h"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace kez {

namespace {

// Nanoseconds of the steady clock, the unit graceEnd_ is kept in, so a change of the wall clock
// neither shortens nor stretches the grace.
std::int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The terminal or pipe of `fd` opened anew, not blocking: a file description of
// its own, so that the one the program was given (and shares) keeps its flags.
// -1 when it cannot be opened so.
int OpenAnewNotBlocking(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    return open(link.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

}  // namespace

// When the eventfd cannot be made, wake_ stays -1 and WaitForTheOutput looks at the flag every 100
// ms instead. A regular file, or anything else not named below, stays Kind::Blocking.
InterruptibleOutput::InterruptibleOutput(int fd) : fd_(fd), wake_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    struct stat status {};
    if (fstat(fd_, &status) != 0) return;  // no output: every write fails and is dropped
    if (S_ISSOCK(status.st_mode)) {
        kind_ = Kind::Socket;
    } else if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
        own_ = OpenAnewNotBlocking(fd_);
        kind_ = own_ >= 0 ? Kind::NonBlocking : Kind::Polled;
    }
}

InterruptibleOutput::~InterruptibleOutput() {
    if (own_ >= 0) close(own_);
    if (wake_ >= 0) close(wake_);
}

long InterruptibleOutput::WriteOnce(const char* data, std::size_t size) const {
    switch (kind_) {
        case Kind::Blocking:
            return write(fd_, data, size);
        case Kind::NonBlocking:
            return write(own_, data, size);
        case Kind::Socket:
            return send(fd_, data, size, MSG_DONTWAIT);
        case Kind::Polled: {
            pollfd ready{fd_, POLLOUT, 0};
            // A zero timeout only asks: an output not ready now reports EAGAIN, so Write goes on
            // to WaitForTheOutput.
            if (poll(&ready, 1, 0) != 1) {
                errno = EAGAIN;
                return -1;
            }
            // A pipe that polls writable takes PIPE_BUF bytes without waiting.
            return write(fd_, data, std::min<std::size_t>(size, PIPE_BUF));
        }
    }
    return -1;
}

bool InterruptibleOutput::WaitForTheOutput() {
    const int target = kind_ == Kind::NonBlocking ? own_ : fd_;
    for (;;) {
        pollfd ready[2] = {{target, POLLOUT, 0}, {wake_, POLLIN, 0}};
        nfds_t count = 1;
        int timeout = -1;
        if (Interrupted()) {
            // Once interrupted, the wait is bounded by what is left of the grace, rounded up to
            // whole milliseconds: 1 ns left gives 1 ms, not a 0 that would return at once.
            const std::int64_t left = graceEnd_.load(std::memory_order_acquire) - SteadyNow();
            if (left <= 0) return false;
            timeout = static_cast<int>((left + 999'999) / 1'000'000);
        } else if (wake_ >= 0) {
            count = 2;
        } else {
            timeout = 100;  // no wake-up descriptor: look at the flag now and then
        }
        const int result = poll(ready, count, timeout);
        if (result < 0 && errno != EINTR) return false;
        if (result > 0 && (ready[0].revents & POLLNVAL) != 0) return false;
        // POLLERR or POLLHUP also count as ready, so the next write reports the failure. A wake
        // through the eventfd alone loops again, now with the bounded timeout.
        if (result > 0 && ready[0].revents != 0) return true;
    }
}

bool InterruptibleOutput::Write(std::string_view text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const long written = WriteOnce(data, left);
        if (written > 0) {
            data += written;
            left -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EPIPE) closed_.store(true, std::memory_order_release);
        // Zero bytes, or any error other than EAGAIN or EWOULDBLOCK, ends the whole write as
        // failed.
        if (written == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) return false;
        if (!WaitForTheOutput()) return false;
    }
    return true;
}

void InterruptibleOutput::WriteNow(std::string_view text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0 && kind_ != Kind::Blocking) {
        const long written = WriteOnce(data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EPIPE) closed_.store(true, std::memory_order_release);
        // Zero bytes, EAGAIN or any other error drops the rest at once.
        if (written <= 0) return;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    // A file takes it whole without waiting for anyone.
    if (left > 0) Write(std::string_view(data, left));
}

void InterruptibleOutput::Interrupt() {
    if (Interrupted()) return;
    // The deadline is stored before the flag, both with release, so a waiter that sees the flag
    // reads this deadline. A repeated Interrupt() keeps the first deadline.
    graceEnd_.store(SteadyNow() + std::chrono::nanoseconds(kGrace).count(), std::memory_order_release);
    interrupted_.store(true, std::memory_order_release);
    if (wake_ >= 0) {
        const std::uint64_t one = 1;
        // Makes the eventfd readable, waking the poll in WaitForTheOutput.
        [[maybe_unused]] const ssize_t n = ::write(wake_, &one, sizeof one);
    }
}

}  // namespace kez
