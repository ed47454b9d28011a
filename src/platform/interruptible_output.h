// One output of the command line (its standard or error output: a terminal, a
// pipe, a socket or a file), written so that a stop is never held up by it.
// Until Interrupt(), a write waits for the reader as long as the reader takes:
// a paused terminal or a slow pipe gets every byte. Interrupt() (a signal that
// stops the run) wakes a write that waits, and from then on the writes wait for
// the output a short grace in all (a terminal or pipe that is read takes the
// run's last lines in it) and then drop what the output does not take at once.
// The writer never changes the flags of the descriptor it was given, which it
// shares with the shell and the other programs of a pipeline.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string_view>

namespace kez {

class InterruptibleOutput {
public:
    // How long the writes may still wait for the output after Interrupt(), in all.
    static constexpr std::chrono::milliseconds kGrace{300};

    // `fd` stays the caller's: it is neither closed nor changed.
    explicit InterruptibleOutput(int fd);
    ~InterruptibleOutput();
    InterruptibleOutput(const InterruptibleOutput&) = delete;
    InterruptibleOutput& operator=(const InterruptibleOutput&) = delete;

    // All of `text`, waiting for the output as long as it takes, until Interrupt();
    // false when some of it was dropped or the output failed. A pipe whose reader
    // has gone fails the write (EPIPE) where the program ignores SIGPIPE, and the
    // output counts as closed from then on. One thread at a time.
    bool Write(std::string_view text);
    // As much of `text` as the output takes at once, without waiting at all; the
    // rest is dropped. Safe from any thread, also while Write waits.
    void WriteNow(std::string_view text);
    // From any thread, at any time (also while Write waits): see above.
    void Interrupt();
    bool Interrupted() const { return interrupted_.load(std::memory_order_acquire); }
    // A write found the output closed (its reader gone); nothing more reaches anyone.
    bool Closed() const { return closed_.load(std::memory_order_acquire); }

private:
    enum class Kind {
        Blocking,     // a file: its writes never wait for a reader
        NonBlocking,  // a terminal or pipe, opened anew without blocking (own_)
        Socket,       // sent without waiting, the socket's own flags unchanged
        Polled,       // a terminal or pipe that could not be opened anew: written once poll says so
    };

    // One attempt that does not wait (apart from Kind::Blocking): the bytes
    // written, or -1 with errno (EAGAIN when the output takes nothing now).
    long WriteOnce(const char* data, std::size_t size) const;
    // Waits until the output may take more: true when it may (or has failed, which
    // the next write reports), false when interrupted and the grace is over.
    bool WaitForTheOutput();

    int fd_;
    int own_ = -1;   // the terminal or pipe opened anew, not blocking (Kind::NonBlocking)
    int wake_ = -1;  // readable once interrupted (an eventfd)
    Kind kind_ = Kind::Blocking;
    std::atomic<bool> interrupted_{false};
    std::atomic<bool> closed_{false};
    std::atomic<std::int64_t> graceEnd_{0};  // steady clock, in nanoseconds
};

}  // namespace kez
