// The History log (box memo under 4000 characters, every line in "History.txt")
// and the status text (cut to 80 characters, pending messages processed).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "model/context.h"
#include "model/messages/history.h"
#include "model/messages/messages.h"
#include "model/messages/outside_stop.h"
#include "model/messages/run_end_lines.h"
#include "platform/recording_host.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ReadFile;
using fixture::ScratchFolder;

struct Fixture {
    ScratchFolder folder;
    RecordingHost host;
    Context ctx{host};
    Fixture() { ctx.run.HistoryFile = folder.Write("History.txt", ""); }
    std::string Log() const { return ReadFile(ctx.run.HistoryFile); }
};

TEST(History, EachLineGoesToTheMemoAndToTheFileWithCrLf) {
    Fixture f;
    AddHistoryLine(f.ctx, "Parameters from: Param.txt");
    AddHistoryLine(f.ctx, "");
    AddHistoryLine(f.ctx, "Iter: 1");
    EXPECT_EQ(f.Log(), "Parameters from: Param.txt\r\n\r\nIter: 1\r\n");
    EXPECT_EQ(f.host.historyMemo, (std::vector<std::string>{"Parameters from: Param.txt", "", "Iter: 1"}));
    // The memo's text counts each line with its line break: 26 + 2, 0 + 2, 7 + 2.
    EXPECT_EQ(f.ctx.run.HistoryMemoLength, 39u);
}

TEST(History, TheMemoDropsItsOldestLinesToStayUnder4000) {
    Fixture f;
    std::string expectedLog;
    for (int i = 0; i < 50; ++i) {
        std::string line = std::to_string(i);
        line.resize(100, '.');
        AddHistoryLine(f.ctx, line);
        expectedLog += line + "\r\n";
        // 38 lines of 102 characters leave room for one more line and one character.
        ASSERT_EQ(f.ctx.run.HistoryMemoLength, 102u * static_cast<std::size_t>(std::min(i + 1, 39)));
    }
    ASSERT_EQ(f.ctx.run.HistoryMemo.size(), 39u);
    EXPECT_EQ(f.ctx.run.HistoryMemo.front().substr(0, 3), "11.");
    EXPECT_EQ(f.host.historyMemo.size(), 39u);
    EXPECT_EQ(f.host.historyMemo.front(), f.ctx.run.HistoryMemo.front());
    EXPECT_EQ(f.Log(), expectedLog);  // the file keeps every line
}

TEST(History, ALineThatAloneDoesNotFitIsShortenedInTheMemoOnly) {
    struct Case {
        std::size_t length;
        bool shortened;
    };
    // The line, and one more character, must stay below 4000.
    const Case cases[] = {{3997, false}, {3998, false}, {3999, true}, {4000, true}, {20000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        Fixture f;
        AddHistoryLine(f.ctx, "an earlier line");
        const std::string line(c.length, 'x');
        AddHistoryLine(f.ctx, line);  // returns: no endless deleting
        ASSERT_EQ(f.ctx.run.HistoryMemo.size(), 1u);
        const std::string& shown = f.ctx.run.HistoryMemo.back();
        EXPECT_LT(shown.size() + 1, 4000u);
        if (c.shortened) {
            EXPECT_EQ(shown.substr(shown.size() - 3), "...");
        } else {
            EXPECT_EQ(shown, line);
        }
        EXPECT_EQ(f.Log(), "an earlier line\r\n" + line + "\r\n");
        EXPECT_FALSE(f.ctx.Stopped());
    }
}

TEST(History, OutsideARunOnlyTheMemoIsWritten) {
    RecordingHost host;
    Context ctx(host);
    AddHistoryLine(ctx, "Kez II Version: 2.0.0");
    EXPECT_EQ(host.historyMemo, std::vector<std::string>{"Kez II Version: 2.0.0"});
    EXPECT_FALSE(ctx.Stopped());
}

// The box names the log and why it could not be appended to.
TEST(History, ALogThatCannotBeAppendedStopsTheRunOnce) {
    const struct Case {
        const char* name;
        bool full;  // the log's name leads to /dev/full, else a folder takes it
        const char* reason;
    } cases[] = {{"a folder in its place", false, "Is a directory"}, {"a full disk", true, "No space left on device"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.full && !std::filesystem::exists("/dev/full")) continue;
        Fixture f;
        const std::string file = f.ctx.run.HistoryFile;
        std::filesystem::remove(file);
        if (c.full) {
            std::filesystem::create_symlink("/dev/full", file);
        } else {
            std::filesystem::create_directory(file);  // the name is now taken by a folder
        }
        AddHistoryLine(f.ctx, "Iter: 1");
        AddHistoryLine(f.ctx, "Iter: 2");
        EXPECT_TRUE(f.ctx.Stopped());
        ASSERT_EQ(f.host.messageBoxes.size(), 1u);
        EXPECT_EQ(f.host.messageBoxes[0].caption, "Terminating");
        EXPECT_EQ(f.host.messageBoxes[0].text,
                  "Reports folder not found!\n\r" + file + ": not written: " + c.reason);
        EXPECT_EQ(f.ctx.run.HistoryMemo.size(), 2u);  // the box still shows the lines
        std::filesystem::remove(file);
    }
}

TEST(History, ClearEmptiesTheMemo) {
    Fixture f;
    AddHistoryLine(f.ctx, "one");
    ClearHistoryMemo(f.ctx);
    EXPECT_TRUE(f.ctx.run.HistoryMemo.empty());
    EXPECT_EQ(f.ctx.run.HistoryMemoLength, 0u);
    EXPECT_TRUE(f.host.historyMemo.empty());
}

// The lines of a file written with CR LF line ends.
std::vector<std::string> LinesOf(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    return lines;
}

// A host that calls `onLine` with the number of every History line it is given
// (1 for the first), as the screen shows it: the file has the line by then.
class ScreenHost : public RecordingHost {
public:
    void AppendHistory(std::string_view line, int dropFirst) override {
        RecordingHost::AppendHistory(line, dropFirst);
        if (onLine) onLine(static_cast<int>(historyLines.size()));
    }
    std::function<void(int)> onLine;
};

// A History made as a Run command makes it, shown on a ScreenHost.
struct ScreenFixture {
    ScratchFolder folder;
    ScreenHost host;
    Context ctx{host};
    const std::string file = folder.Write("History.txt", "");
    ScreenFixture() { MakeHistoryFile(ctx, file); }
    std::string Log() const { return ReadFile(file); }
};

// A project run stopped from outside ends its History with the stop's reason (or
// that of a fatal error that came first) and "Terminated". A second signal ends
// the History at once from its own thread (EndHistoryAtOnce) while the run's
// thread is anywhere, held in the screen too: here while the screen shows the
// run's n-th line, for every n. The History then ends as the run would have ended
// it, each end line once, and nothing follows.
TEST(History, EndedAtOnceItEndsAsTheRunWouldHaveEndedItWhereverTheRunIs) {
    const std::string stop = "Stopped by SIGTERM.";
    const std::string fatal = "[Terminating] Cannot find highway file! Town.dta";
    for (const bool fatalFirst : {false, true}) {
        const std::string reason = fatalFirst ? fatal : stop;
        // The run's lines when nothing ends it at once, the clock of its end left out.
        std::vector<std::string> whole;
        for (int atLine = 0;; ++atLine) {
            SCOPED_TRACE(testing::Message() << (fatalFirst ? "a fatal error first" : "the stop alone")
                                            << ", ended at once at line " << atLine);
            ScreenFixture f;
            bool endedAtOnce = false;
            f.host.onLine = [&](int line) {
                if (line == atLine) endedAtOnce = !EndHistoryAtOnce(f.ctx);
            };
            // The first signal has stopped the run (a fatal error before it, or not).
            OpenFatalRecord(f.ctx);
            if (fatalFirst) ShowFatalError(f.ctx, "Cannot find highway file!", "Town.dta", 0);
            StopRunFor(f.ctx, stop);
            AddHistoryLine(f.ctx, "Parameters from: /work/Base/");
            AddHistoryLine(f.ctx, "Iter: 1");
            WriteFatalRecord(f.ctx);
            WriteTerminatedLine(f.ctx);
            std::vector<std::string> lines = LinesOf(f.Log());
            ASSERT_FALSE(lines.empty());
            ASSERT_EQ(lines.back().rfind("Terminated   ", 0), 0u) << f.Log();
            lines.back() = "Terminated";
            if (atLine == 0) {
                whole = lines;
                const std::vector<std::string> run = {"Parameters from: /work/Base/", "Iter: 1", reason, "Terminated"};
                ASSERT_EQ(whole, run);
                continue;
            }
            if (atLine > static_cast<int>(whole.size())) break;
            EXPECT_TRUE(endedAtOnce);
            // The run's lines up to the one shown, then the end lines it had not yet written.
            std::vector<std::string> expected(whole.begin(), whole.begin() + atLine);
            for (const std::string& end : {reason, std::string("Terminated")}) {
                if (std::find(expected.begin(), expected.end(), end) == expected.end()) expected.push_back(end);
            }
            EXPECT_EQ(lines, expected);
        }
    }
}

// Before the Run command has made its History, ending it at once leaves the
// previous one as it was, and no History is made after that.
TEST(History, EndedAtOnceBeforeItIsMadeThePreviousOneStays) {
    ScratchFolder folder;
    RecordingHost host;
    Context ctx(host);
    const std::string previous = "Parameters from: /work/Base/\r\nDone  1/2 03:04:05:006\r\n";
    const std::string file = folder.Write("History.txt", previous);
    ForgetHistoryFile(ctx);
    StopRunFor(ctx, "Stopped by SIGINT (Ctrl-C).");
    EXPECT_TRUE(EndHistoryAtOnce(ctx));
    EXPECT_EQ(MakeHistoryFile(ctx, file), 0);
    AddHistoryLine(ctx, "Parameters from: /work/Base/");
    EXPECT_EQ(ReadFile(file), previous);
}

TEST(Status, TextsAreCutTo80AndPendingMessagesAreProcessed) {
    RecordingHost host;
    Context ctx(host);
    ShowStatusText(ctx, std::string(100, 's'));
    ShowStatusText(ctx, "");
    ShowStatus(ctx, 331);
    EXPECT_EQ(host.statusTexts, (std::vector<std::string>{std::string(80, 's'), "", "Loading trips to links."}));
    EXPECT_EQ(host.processCalls, 3);
}

TEST(Status, TheStopButtonPressedWhileMessagesAreProcessedStopsTheRun) {
    RecordingHost host;
    Context ctx(host);
    host.onProcessMessages = [&] { ctx.StopRun(); };
    EXPECT_FALSE(ctx.Stopped());
    ShowStatus(ctx, 331);
    EXPECT_TRUE(ctx.Stopped());
}

}  // namespace
}  // namespace kez
