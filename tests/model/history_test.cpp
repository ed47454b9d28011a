// The History log (box memo under 4000 characters, every line in "History.txt")
// and the status text (cut to 80 characters, pending messages processed).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "model/context.h"
#include "model/messages/history.h"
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
