// The command-line host: History lines and the final status text when the
// output is a file or a pipe, a progress bar that stays on one row of the
// terminal when it is one.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/console_host.h"

namespace kez {
namespace {

std::string Contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text.push_back(static_cast<char>(c));
    return text;
}

TEST(ConsoleHost, PlainLinesWhenTheOutputIsNotATerminal) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(err, nullptr);
    {
        ConsoleHost host(out, err);
        host.SetStatusText("Loading trips to links.");
        host.SetProgress(40);
        host.SetStatusText("");  // the final status text is empty: nothing is printed for it
        host.AppendHistory("Iter: 1", 0);
        host.ShowMessageBox("Terminating", "Negative Travel Time Detected\n\rOrigin zone is 17");
        host.Finish();
    }
    EXPECT_EQ(Contents(out), "Iter: 1\n");
    EXPECT_EQ(Contents(err), "[Terminating] Negative Travel Time Detected\nOrigin zone is 17\n");
    std::fclose(out);
    std::fclose(err);
}

// A stop's message is printed whole (the box's text is cut to fit a window).
TEST(ConsoleHost, AStopMessageIsPrintedWhole) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(err, nullptr);
    {
        ConsoleHost host(out, err);
        host.ShowStopMessage("Terminating", "Cannot find AddETime.txt!\n\r/home/.../AddETime.txt",
                             "Cannot find AddETime.txt!\n\r/home/planner/scenarios/base/AddETime.txt");
        host.Finish();
    }
    EXPECT_EQ(Contents(err), "[Terminating] Cannot find AddETime.txt!\n/home/planner/scenarios/base/AddETime.txt\n");
    std::fclose(out);
    std::fclose(err);
}

// A standard output that fails otherwise than closed (a full disk: /dev/full) is
// given up, said once on the error output, and not tried again; an output that
// takes every line is no failure.
TEST(ConsoleHost, AFailedStandardOutputIsSaidOnceAndGivenUp) {
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr) << "no /dev/full";
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    {
        ConsoleHost host(full, err);
        EXPECT_FALSE(host.OutputFailed());
        for (const char* line : {"Iter: 1", "Iter: 2", "Done"}) host.AppendHistory(line, 0);
        host.PrintError("kez: a line of its own");
        host.Finish();
        EXPECT_TRUE(host.OutputFailed());
    }
    EXPECT_EQ(Contents(err),
              "kez: the screen output could not be written (No space left on device): nothing more is printed there; "
              "the run goes on, and its \"History.txt\" holds every line.\nkez: a line of its own\n");
    std::fclose(full);
    std::fclose(err);

    std::FILE* out = std::tmpfile();
    err = std::tmpfile();
    {
        ConsoleHost host(out, err);
        host.AppendHistory("Iter: 1", 0);
        host.Finish();
        EXPECT_FALSE(host.OutputFailed());
    }
    EXPECT_EQ(Contents(err), "");
    std::fclose(out);
    std::fclose(err);
}

// An output whose reader has gone (SIGPIPE ignored, as kez ignores it while it
// runs): the writes to it fail without ending the program, and the host tells
// it once, for either output, whatever is written after; an output still read
// is never told so.
TEST(ConsoleHost, AClosedOutputIsToldOnce) {
    const struct Case {
        const char* name;
        bool closeOut;
        bool closeErr;
        int told;
    } cases[] = {{"standard output", true, false, 1}, {"error output", false, true, 1},
                 {"both", true, true, 1}, {"neither", false, false, 0}};
    const auto previous = std::signal(SIGPIPE, SIG_IGN);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int out[2];
        int err[2];
        ASSERT_EQ(pipe(out), 0);
        ASSERT_EQ(pipe(err), 0);
        if (c.closeOut) close(out[0]);
        if (c.closeErr) close(err[0]);
        std::FILE* outStream = fdopen(out[1], "w");
        std::FILE* errStream = fdopen(err[1], "w");
        int told = 0;
        {
            ConsoleHost host(outStream, errStream);
            host.OnClosedOutput([&told] { ++told; });
            host.AppendHistory("Iter: 1", 0);
            host.PrintError("kez: a line of its own");
            host.ShowMessageBox("Terminating", "Cannot find OUTPUT.DTA!");
            host.AppendHistory("Iter: 2", 0);
            host.Finish();
        }
        EXPECT_EQ(told, c.told);
        std::fclose(outStream);
        std::fclose(errStream);
        if (!c.closeOut) close(out[0]);
        if (!c.closeErr) close(err[0]);
    }
    std::signal(SIGPIPE, previous);
}

// A warning line (a value read otherwise than written) is a History line on the
// output like any other, and goes to the error output as well, the first time
// it comes only.
TEST(ConsoleHost, AWarningGoesToTheErrorOutputOnce) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_NE(out, nullptr);
    ASSERT_NE(err, nullptr);
    {
        ConsoleHost host(out, err);
        const std::string misspelt = "Param.txt line 7 ignored: unknown key EquilibrumIter";
        const std::string comma = "Param.txt line 9: value 0,5 of StepSize[1] not a number, read as 0";
        for (const std::string& line : {misspelt, comma, misspelt}) {
            host.AppendHistory(line, 0);
            host.ShowReadingWarning(line);
        }
        host.Finish();
        EXPECT_EQ(Contents(out), misspelt + "\n" + comma + "\n" + misspelt + "\n");
        EXPECT_EQ(Contents(err), misspelt + "\n" + comma + "\n");
    }
    std::fclose(out);
    std::fclose(err);
}

// Off a terminal a status text is printed only as it stands at the end, once:
// a text shown both as status and as History line (the averaging weight) is one
// line, and the passing status texts of a run are none. Finish(false) leaves the
// final status out (the front end prints it as an error instead).
TEST(ConsoleHost, OffATerminalOnlyTheFinalStatusTextIsPrinted) {
    const struct Case {
        bool withStatus;
        const char* printed;
    } cases[] = {{true, "Weight: 0.5\nKez II is inactive.\n"}, {false, "Weight: 0.5\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withStatus);
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        ASSERT_NE(out, nullptr);
        ASSERT_NE(err, nullptr);
        {
            ConsoleHost host(out, err);
            host.SetStatusText("Updating TABLE.BIN.");
            host.SetStatusText("Weight: 0.5");
            host.AppendHistory("Weight: 0.5", 0);
            host.SetStatusText("Kez II is inactive.");
            host.Finish(c.withStatus);
        }
        EXPECT_EQ(Contents(out), c.printed);
        EXPECT_EQ(Contents(err), "");
        std::fclose(out);
        std::fclose(err);
    }
}

// A pseudo-terminal of the given width; what the host draws is read back from its master side.
class Terminal {
public:
    explicit Terminal(unsigned short columns) {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) return;
        const int slave = open(ptsname(master_), O_RDWR | O_NOCTTY);
        if (slave < 0) return;
        winsize size{};
        size.ws_row = 24;
        size.ws_col = columns;
        ioctl(slave, TIOCSWINSZ, &size);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        out_ = fdopen(slave, "w");
        err_ = fdopen(dup(slave), "w");
        if (err_ != nullptr) std::setvbuf(err_, nullptr, _IONBF, 0);  // as stderr is
    }
    ~Terminal() {
        if (err_ != nullptr) std::fclose(err_);
        if (out_ != nullptr) std::fclose(out_);
        if (master_ >= 0) close(master_);
    }
    std::FILE* out() const { return out_; }
    // The same terminal as the error output, unbuffered.
    std::FILE* err() const { return err_; }
    std::string Drawn() {
        std::fflush(out_);
        std::string text;
        char buffer[4096];
        for (ssize_t n; (n = read(master_, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
        return text;
    }

private:
    int master_ = -1;
    std::FILE* out_ = nullptr;
    std::FILE* err_ = nullptr;
};

TEST(ConsoleHost, TheBarNeverWrapsOnANarrowTerminal) {
    Terminal terminal(60);
    ASSERT_NE(terminal.out(), nullptr);
    std::FILE* err = std::tmpfile();
    ConsoleHost host(terminal.out(), err);
    host.SetProgress(50);
    host.SetStatusText(std::string(80, 's'));  // a status text of the longest kind
    host.AppendHistory("Iter: 1", 0);
    host.Finish();
    const std::string drawn = terminal.Drawn();
    EXPECT_NE(drawn.find("[###############---------------]  50% sss"), std::string::npos) << drawn;
    // Each redraw starts at the row's beginning and clears it: a drawn row wider
    // than the terminal would wrap onto a row that is never cleared.
    std::size_t start = 0;
    while (start < drawn.size()) {
        std::size_t end = drawn.find_first_of("\r\n", start);
        if (end == std::string::npos) end = drawn.size();
        std::string row = drawn.substr(start, end - start);
        if (row.rfind("\033[K", 0) == 0) row.erase(0, 3);
        EXPECT_LT(row.size(), 60u) << row;
        start = end + 1;
    }
    std::fclose(err);
}

TEST(ConsoleHost, AMessageBoxOnTheSameTerminalStartsOnARowOfItsOwn) {
    Terminal terminal(100);
    ASSERT_NE(terminal.out(), nullptr);
    ASSERT_NE(terminal.err(), nullptr);
    ConsoleHost host(terminal.out(), terminal.err());
    host.SetStatusText("Kez II is active.");
    host.ShowMessageBox("Terminating", "Cannot find highway file!");
    host.Finish();
    const std::string drawn = terminal.Drawn();
    // The bar is cleared before the box's text, not left in front of it.
    EXPECT_NE(drawn.find("\r\033[K[Terminating] Cannot find highway file!"), std::string::npos)
        << ::testing::PrintToString(drawn);
}

// A run that ends "Terminated" turns the icon idle before its end line: the bar
// goes and is not drawn again with the step the run was cut off in (here after
// 12% of it), not even for its clean-up; it comes back with the next status text.
TEST(ConsoleHost, NoStepOfARunThatEndedIsShownAfterItsEndLine) {
    Terminal terminal(100);
    ASSERT_NE(terminal.out(), nullptr);
    std::FILE* err = std::tmpfile();
    ConsoleHost host(terminal.out(), err);
    host.SetWindowIcon(WindowIcon::FlyingArrow);
    host.SetStatusText("Solving employment equations.");
    host.SetProgress(12);
    const std::string during = terminal.Drawn();
    EXPECT_NE(during.find("12% Solving employment equations."), std::string::npos) << during;
    host.AppendHistory("Stopped by SIGINT (Ctrl-C).", 0);
    host.SetWindowIcon(WindowIcon::BowArrow);
    host.AppendHistory("Terminated   12/14 17:51:46:548", 0);
    host.SetProgress(0);
    const std::string ended = terminal.Drawn();
    const std::size_t end = ended.find("Terminated   12/14 17:51:46:548");
    ASSERT_NE(end, std::string::npos) << ::testing::PrintToString(ended);
    EXPECT_EQ(ended.find('%', end), std::string::npos) << ::testing::PrintToString(ended);
    host.SetStatusText("Kez II is inactive.");
    EXPECT_NE(terminal.Drawn().find("0% Kez II is inactive."), std::string::npos);
    host.Finish();
    std::fclose(err);
}

}  // namespace
}  // namespace kez
