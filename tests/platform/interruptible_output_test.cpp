// The command line's output writer: every byte to a reader however slowly it
// reads, until an interrupt; then a write that waits for an output nobody reads
// (a pipe, a paused terminal, a socket) ends, and later writes drop what the
// output does not take. The descriptor it was given keeps its flags.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <string>
#include <thread>

#include "platform/interruptible_output.h"

namespace kez {
namespace {

// The bound of every wait below: a write that hangs fails the test rather than
// holding it. No figure of speed: a write that works ends far within it.
constexpr auto kHangBound = std::chrono::seconds(20);

// Whether `write` ended within the bound. One that did not fails the test and is
// then let end: what it writes to `writeEnd` is read from `otherEnd` to the end
// (a paused terminal resumed first), so that the test ends instead of waiting
// for it. A write that does not end even then ends the test program.
bool EndedOrLetEnd(std::future<bool>& write, int writeEnd, int otherEnd, const char* what) {
    if (write.wait_for(kHangBound) == std::future_status::ready) return true;
    ADD_FAILURE() << what << " did not end";
    tcflow(writeEnd, TCOON);
    fcntl(otherEnd, F_SETFL, fcntl(otherEnd, F_GETFL) | O_NONBLOCK);
    const auto until = std::chrono::steady_clock::now() + kHangBound;
    char sink[65536];
    while (write.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
        while (::read(otherEnd, sink, sizeof sink) > 0) {
        }
        if (std::chrono::steady_clock::now() > until) {
            std::fprintf(stderr, "%s does not end even with its output read\n", what);
            std::abort();
        }
    }
    return false;
}

// Bytes that show where they were lost or doubled.
std::string Pattern(std::size_t size) {
    std::string text;
    for (std::size_t i = 0; text.size() < size; ++i) text += std::to_string(i) + "\n";
    text.resize(size);
    return text;
}

// Whether `fd` (a pipe's or socket's writing end) would take a byte now.
bool Writable(int fd) {
    pollfd ready{fd, POLLOUT, 0};
    return poll(&ready, 1, 0) == 1 && (ready.revents & POLLOUT) != 0;
}

// A pipe of one page: a reader that does not read holds its writer after 4 KiB.
struct SmallPipe {
    int read = -1;
    int write = -1;
    SmallPipe() {
        int ends[2];
        if (pipe(ends) != 0) return;
        read = ends[0];
        write = ends[1];
        fcntl(write, F_SETPIPE_SZ, 4096);
    }
    ~SmallPipe() {
        if (read >= 0) close(read);
        if (write >= 0) close(write);
    }
};

// A reader that lets the pipe fill before every read of a few hundred bytes:
// the writer waits for it again and again, and loses nothing.
TEST(InterruptibleOutput, AReaderThatLetsThePipeFillGetsEveryByte) {
    SmallPipe pipe;
    ASSERT_GE(pipe.write, 0);
    const std::string text = Pattern(200'000);
    const int flags = fcntl(pipe.write, F_GETFL);
    auto written = std::async(std::launch::async, [&] {
        InterruptibleOutput output(pipe.write);
        return output.Write(text.substr(0, 150'000)) && output.Write(text.substr(150'000));
    });
    std::string read;
    const auto until = std::chrono::steady_clock::now() + kHangBound;
    while (read.size() < text.size() && std::chrono::steady_clock::now() < until) {
        if (Writable(pipe.write)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            continue;
        }
        char chunk[700];
        const ssize_t n = ::read(pipe.read, chunk, sizeof chunk);
        if (n > 0) read.append(chunk, static_cast<std::size_t>(n));
    }
    ASSERT_TRUE(EndedOrLetEnd(written, pipe.write, pipe.read, "the write"));
    EXPECT_TRUE(written.get());
    EXPECT_TRUE(read == text) << read.size() << " of " << text.size() << " bytes";
    EXPECT_EQ(fcntl(pipe.write, F_GETFL), flags);  // the given descriptor keeps its flags
}

// Outputs that take nothing now: a write waits for them until the interrupt, then
// ends; a later write ends as well, and the given descriptor still blocks.
TEST(InterruptibleOutput, AnInterruptEndsTheWaitForAnOutputNobodyReads) {
    enum class Output { UnreadPipe, PausedTerminal, UnreadSocket };
    for (const Output kind : {Output::UnreadPipe, Output::PausedTerminal, Output::UnreadSocket}) {
        SCOPED_TRACE(static_cast<int>(kind));
        int writeEnd = -1;
        int otherEnd = -1;
        if (kind == Output::UnreadPipe) {
            int ends[2];
            ASSERT_EQ(pipe(ends), 0);
            otherEnd = ends[0];
            writeEnd = ends[1];
        } else if (kind == Output::PausedTerminal) {
            ASSERT_EQ(openpty(&otherEnd, &writeEnd, nullptr, nullptr, nullptr), 0);
            termios modes{};
            tcgetattr(writeEnd, &modes);
            cfmakeraw(&modes);
            tcsetattr(writeEnd, TCSANOW, &modes);
            ASSERT_EQ(tcflow(writeEnd, TCOOFF), 0);  // as Ctrl-S pauses it
        } else {
            int ends[2];
            ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
            writeEnd = ends[0];
            otherEnd = ends[1];
        }
        const int flags = fcntl(writeEnd, F_GETFL);
        InterruptibleOutput output(writeEnd);
        auto first = std::async(std::launch::async, [&] { return output.Write(Pattern(1'000'000)); });
        // Held: it does not end on its own.
        EXPECT_EQ(first.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        output.Interrupt();
        if (EndedOrLetEnd(first, writeEnd, otherEnd, "the write")) {
            EXPECT_FALSE(first.get());  // what the output did not take was dropped
        }
        auto later = std::async(std::launch::async, [&] { return output.Write("Terminated\n"); });
        if (EndedOrLetEnd(later, writeEnd, otherEnd, "a later write")) {
            EXPECT_FALSE(later.get());
        }
        EXPECT_EQ(fcntl(writeEnd, F_GETFL), flags);
        close(writeEnd);
        close(otherEnd);
    }
}

// A file never waits for a reader: it gets every byte, interrupted or not, and
// so does a line written at once.
TEST(InterruptibleOutput, AFileGetsEveryByteAlsoAfterAnInterrupt) {
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        InterruptibleOutput output(fileno(file));
        EXPECT_TRUE(output.Write("Iter: 1\n"));
        output.Interrupt();
        EXPECT_TRUE(output.Write("Stopped by SIGTERM.\n"));
        output.WriteNow("kez: the run was stopped.\n");
    }
    std::rewind(file);
    std::string text;
    for (int c; (c = std::fgetc(file)) != EOF;) text.push_back(static_cast<char>(c));
    EXPECT_EQ(text, "Iter: 1\nStopped by SIGTERM.\nkez: the run was stopped.\n");
    std::fclose(file);
}

}  // namespace
}  // namespace kez
