// The message table, the purpose tokens of the message loader, the fatal-error
// box (composition, caption, stop flag, worker threads) and the step boundary.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

#include "model/context.h"
#include "model/messages/file_detail.h"
#include "model/messages/message_table.h"
#include "model/messages/messages.h"
#include "model/messages/step_guard.h"
#include "platform/recording_host.h"

namespace kez {
namespace {

struct Fixture {
    RecordingHost host;
    Context ctx{host};
};

TEST(MessageTable, HoldsTheListedTextsSortedByNumber) {
    ASSERT_EQ(kMessageTableSize, 559u);
    for (std::size_t i = 0; i < kMessageTableSize; ++i) {
        SCOPED_TRACE(kMessageTable[i].number);
        EXPECT_GE(kMessageTable[i].number, 1);
        EXPECT_LE(kMessageTable[i].number, 691);
        EXPECT_LE(std::string_view(kMessageTable[i].text).size(), 64u);
        if (i > 0) {
            EXPECT_LT(kMessageTable[i - 1].number, kMessageTable[i].number);
        }
    }
}

TEST(MessageTable, KeepsBlanksAtBothEndsAndTokens) {
    struct Case {
        std::uint16_t number;
        const char* text;
    };
    const Case cases[] = {
        {1, "OUTPUT.DTA not created!"},
        {2, "Loading "},
        {5, "Value of Lambda:  "},
        {7, "Link is"},
        {22, "  Obj: "},
        {28, ""},  // not listed
        {53, "Maximum is"},
        {94, " starting hour!"},
        {101, " Direction     HBW        HBNW         HB?         NHB"},
        {300, "HBW       HBNW      HB?       NHB"},
        {321, "HBW"},
        {324, "NHB"},
        {691, "A cycle length is much too big!"},
        {0, ""},
        {692, ""},
        {65535, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(MessageText(c.number), c.text);
    }
}

TEST(LoadMessage, PutsThePurposeNamesInPlaceOfTheTokens) {
    Fixture f;
    f.ctx.params.PurpName = {"", "Work", "Shop", "Sch", "Oth", "P5", "P6", "P7", "P8"};
    struct Case {
        std::uint16_t number;
        const char* loaded;
    };
    const Case cases[] = {
        {321, "Work"},
        {322, "Shop"},
        {323, "Sch"},
        {324, "Oth"},
        {101, " Direction     Work        Shop         Sch         Oth"},
        {300, "Work       Shop      Sch       Oth"},
        {5, "Value of Lambda:  "},
        {28, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(LoadMessage(f.ctx, c.number), c.loaded);
        const std::string raw = LoadMessageRaw(f.ctx, c.number);
        ASSERT_FALSE(raw.empty());
        EXPECT_EQ(raw.back(), '\0');
        EXPECT_EQ(raw.substr(0, raw.size() - 1), c.loaded);
    }
}

TEST(LoadMessage, AnEmptyPurposeNameRemovesItsToken) {
    Fixture f;
    f.ctx.params.PurpName = {"", "Work", "Shop", "", "Oth", "", "", "", ""};
    EXPECT_EQ(LoadMessage(f.ctx, 323), "");
    EXPECT_EQ(LoadMessage(f.ctx, 300), "Work       Shop             Oth");
}

TEST(PurposeTokens, FirstOccurrenceOnlyInTableOrderOnTheChangedText) {
    std::array<std::string, 9> names = {"", "Work", "Shop", "Sch", "Oth", "P5", "P6", "P7", "P8"};
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"HBW and HBW", "Work and HBW"},
        {"HB? HBX HB7 HB4", "Sch HBX P8 P5"},
        {"hbw HBw", "hbw HBw"},  // the search minds case
        {"NHBW", "NWork"},       // "HBW" is searched before "NHB"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ReplacePurposeTokens(c.text, names), c.expected);
    }
    // A name that brings in a later token: that token is replaced in turn.
    names[1] = "HBNW";
    EXPECT_EQ(ReplacePurposeTokens("HBW HBNW", names), "Shop HBNW");
}

TEST(PurposeTokens, TheTextIsCutTo255Characters) {
    std::array<std::string, 9> names{};
    names[1] = "Name-longer-than-usual";
    const std::string text = std::string(250, 'x') + "HBW" + '\0';
    const std::string result = ReplacePurposeTokens(text, names);
    EXPECT_EQ(result.size(), 255u);
    EXPECT_EQ(result.substr(250), "Name-");
}

TEST(FatalError, ComposesTextDetailAndNumberWithin150Characters) {
    const std::string t149(149, 't');
    const std::string t200(200, 't');
    const std::string d160(160, 'd');
    struct Case {
        std::string text, detail;
        int number;
        std::string shown;
    };
    const Case cases[] = {
        {"Bad table!", "", 0, "Bad table!"},
        {"Bad table!", "Node is", 17, "Bad table!\n\rNode is 17"},
        {"Bad table!", "", 5, "Bad table! 5"},
        {"Bad table!", "", -1, "Bad table!"},
        {"Bad table!", "Row is", 0, "Bad table!\n\rRow is"},
        // The carriage return would be the 151st character.
        {t149, "Link is", 0, t149 + "\n"},
        {t149, "Link is", 17, t149 + "\n"},
        {t200, "Link is", 17, std::string(150, 't')},
        // A long detail pushes the number out.
        {"T", d160, 5, "T\n\r" + std::string(147, 'd')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 12) + "/" + c.detail.substr(0, 12) + "/" + std::to_string(c.number));
        Fixture f;
        ShowFatalError(f.ctx, c.text, c.detail, c.number);
        ASSERT_EQ(f.host.messageBoxes.size(), 1u);
        EXPECT_EQ(f.host.messageBoxes[0].caption, "Terminating");
        EXPECT_EQ(f.host.messageBoxes[0].text, c.shown);
        EXPECT_TRUE(f.ctx.Stopped());
    }
}

// A detail that names a file in a long folder gives up the middle of the folder,
// never the file's own name, its line or the number; the box stays within 150.
TEST(FatalError, ALongFolderGivesWayToTheFileName) {
    const std::string folder = "/home/planner/" + std::string(160, 'f') + "/";
    struct Case {
        std::string detail;
        int number;
        std::string ending;
    };
    const Case cases[] = {
        {folder + "Town.dta line 121: IO error", 28, "/Town.dta line 121: IO error 28"},
        {folder + "Saturate.tmp: not written, IO error", 28, "/Saturate.tmp: not written, IO error 28"},
        {folder + "HRATES4.TXT line 11: missing", 0, "/HRATES4.TXT line 11: missing"},
        // Windows separators too.
        {"C:\\Projects\\" + std::string(160, 'w') + "\\Town.dta", 0, "\\Town.dta"},
        // A name whose blank at its end would not show keeps its closing quote.
        {FileDetail(folder + "Town.dta ", 0, "not found"), 0, "/Town.dta \": not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        const std::string shown = ComposeFatalText("Problem reading network file.", c.detail, c.number);
        EXPECT_LE(shown.size(), 150u);
        EXPECT_EQ(shown.substr(0, 31), "Problem reading network file.\n\r");
        ASSERT_GE(shown.size(), c.ending.size());
        EXPECT_EQ(shown.substr(shown.size() - c.ending.size()), c.ending) << shown;
        // The folder's beginning stays, its middle is marked.
        EXPECT_EQ(shown.substr(31, 3), c.detail.substr(0, 3));
        EXPECT_NE(shown.find("..."), std::string::npos);
    }
}

TEST(FatalError, ByIdLoadsTextAndDetail) {
    Fixture f;
    ShowFatalErrorById(f.ctx, 247, 248, 17);
    ShowFatalErrorById(f.ctx, 247, 0, 0);
    ASSERT_EQ(f.host.messageBoxes.size(), 2u);
    EXPECT_EQ(f.host.messageBoxes[0].text, "Negative Travel Time Detected\n\rOrigin zone is 17");
    EXPECT_EQ(f.host.messageBoxes[1].text, "Negative Travel Time Detected");
    EXPECT_TRUE(f.ctx.Stopped());  // still set after a second error
}

TEST(FatalError, FromAWorkerReachesTheHostOnceOnTheOwningThread) {
    Fixture f;
    bool stoppedOnWorker = false;
    std::thread worker([&] {
        ShowFatalErrorById(f.ctx, 74, 0, 0);
        // The flag is up before the worker could wait for anything.
        stoppedOnWorker = f.ctx.Stopped();
    });
    worker.join();
    EXPECT_TRUE(stoppedOnWorker);
    EXPECT_TRUE(f.host.messageBoxes.empty());  // nothing shown from the worker
    f.ctx.host.ProcessPendingMessages();
    f.ctx.host.ProcessPendingMessages();
    ASSERT_EQ(f.host.messageBoxes.size(), 1u);
    EXPECT_EQ(f.host.messageBoxes[0].caption, "Terminating");
    EXPECT_EQ(f.host.messageBoxes[0].text, "Negative disutility detected!");
    EXPECT_EQ(f.host.messageBoxes[0].thread, std::this_thread::get_id());
    EXPECT_TRUE(f.ctx.Stopped());
}

TEST(MessageBoxes, ByIdCutsCaptionAndTextTo80) {
    Fixture f;
    ShowMessageBoxById(f.ctx, 7, 355);
    // Long purpose names make heading 101 121 characters long: both cut to 80.
    f.ctx.params.PurpName = {"", std::string(20, 'a'), std::string(20, 'b'), std::string(20, 'c'), std::string(20, 'd'),
                             "", "", "", ""};
    ShowMessageBoxById(f.ctx, 101, 101);
    ShowMessageBox(f.ctx, std::string(100, 'x'), "Convert File Formats");
    ASSERT_EQ(f.host.messageBoxes.size(), 3u);
    EXPECT_EQ(f.host.messageBoxes[0].caption, "Link is");
    EXPECT_EQ(f.host.messageBoxes[0].text, "Illegal values.");
    const std::string heading80 = " Direction     " + std::string(20, 'a') + std::string(8, ' ') + std::string(20, 'b') +
                                  std::string(9, ' ') + std::string(8, 'c');
    EXPECT_EQ(f.host.messageBoxes[1].caption, heading80);
    EXPECT_EQ(f.host.messageBoxes[1].text, heading80);
    EXPECT_EQ(f.host.messageBoxes[2].caption, "Convert File Formats");
    EXPECT_EQ(f.host.messageBoxes[2].text, std::string(100, 'x'));  // not cut
    EXPECT_FALSE(f.ctx.Stopped());
}

// In automatic mode nobody closes a box: every box of the run's own thread is
// also one line of "History.txt" (not of the History box), caption in brackets;
// a worker's box is shown only. Without automatic mode the History gets nothing.
TEST(MessageBoxes, AutomaticRunsRecordEveryBoxInTheHistoryFile) {
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "by hand");
        Fixture f;
        const std::string history =
            (std::filesystem::temp_directory_path() / ("kez-box-history-" + std::to_string(automatic))).string();
        std::filesystem::remove(history);
        f.ctx.run.HistoryFile = history;
        f.ctx.run.AutoRun = automatic;
        ShowMessageBox(f.ctx, "Cannot find /p/Select.txt", "File Convert");
        ShowMessageBoxById(f.ctx, 7, 355);
        ShowFatalErrorById(f.ctx, 247, 248, 17);
        std::thread worker([&] { ShowFatalErrorById(f.ctx, 74, 0, 0); });
        worker.join();
        f.ctx.host.ProcessPendingMessages();

        EXPECT_EQ(f.host.messageBoxes.size(), 4u);  // the host shows every box either way
        EXPECT_TRUE(f.ctx.run.HistoryMemo.empty());
        std::string text;
        if (std::FILE* in = std::fopen(history.c_str(), "rb")) {
            for (int c; (c = std::fgetc(in)) != EOF;) text.push_back(static_cast<char>(c));
            std::fclose(in);
        }
        EXPECT_EQ(text, automatic ? "[File Convert] Cannot find /p/Select.txt\r\n"
                                    "[Link is] Illegal values.\r\n"
                                    "[Terminating] Negative Travel Time Detected Origin zone is 17\r\n"
                                  : "");
        std::filesystem::remove(history);
    }
}

std::string ReadWhole(const std::string& path) {
    std::string text;
    if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(in)) != EOF;) text.push_back(static_cast<char>(c));
        std::fclose(in);
    }
    return text;
}

// The record of a project run keeps its first fatal error, from any thread, for
// the line before "Terminated": written once, with its whole detail (past the
// box's 150 characters). In an automatic run a later error, and any error while
// no record is open, still gets its "History.txt" line at once.
TEST(FatalError, TheFirstOfARunIsKeptForItsEndAndWrittenOnce) {
    for (const bool automatic : {true, false}) {
        SCOPED_TRACE(automatic ? "automatic" : "by hand");
        Fixture f;
        const std::string history =
            (std::filesystem::temp_directory_path() / ("kez-fatal-record-" + std::to_string(automatic))).string();
        std::filesystem::remove(history);
        f.ctx.run.HistoryFile = history;
        f.ctx.run.AutoRun = automatic;
        const std::string file = "/projects/" + std::string(150, 'p') + "/Town.dta";

        ShowFatalError(f.ctx, "Unable to find cascade folder!", "", 0);  // no project run under way
        OpenFatalRecord(f.ctx);
        std::thread worker([&] { ShowFatalError(f.ctx, "Cannot find highway file!", file, 0); });
        worker.join();
        ShowFatalErrorById(f.ctx, 247, 248, 17);
        const std::string before = ReadWhole(history);
        WriteFatalRecord(f.ctx);
        WriteFatalRecord(f.ctx);  // taken: nothing more
        ShowFatalErrorById(f.ctx, 74, 0, 0);  // after the run's end line

        const std::string first = "[Terminating] Cannot find highway file! " + file;
        EXPECT_EQ(f.ctx.run.HistoryMemo, std::deque<std::string>{first});
        EXPECT_EQ(before, automatic ? "[Terminating] Unable to find cascade folder!\r\n"
                                      "[Terminating] Negative Travel Time Detected Origin zone is 17\r\n"
                                    : "");
        EXPECT_EQ(ReadWhole(history), before + first + "\r\n" +
                                          (automatic ? "[Terminating] Negative disutility detected!\r\n" : ""));
        f.ctx.host.ProcessPendingMessages();
        EXPECT_EQ(f.host.messageBoxes.size(), 4u);  // every box is shown either way
        std::filesystem::remove(history);
    }
}

// A full disk fails every write after the first: once a run's first fatal error
// is a failed write, a later write that fails for the same reason raises the stop
// flag and shows nothing more. Another reason, or another error, is shown.
TEST(FatalError, AWriteThatFailsForTheFirstFailuresReasonIsNotShownAgain) {
    const std::string full = ": not written: No space left on device";
    const struct Case {
        const char* name;
        std::string text, detail;
        bool shown;
    } cases[] = {
        {"the same file again", "Cannot write file!", "/r/Select.txt" + full, false},
        {"another file, another message", "Cannot write /r/MOE.txt", "/r/MOE.txt" + full, false},
        {"another reason", "Cannot write file!", "/r/MOE.txt: not written: Is a directory", true},
        {"not a write", "Cannot find highway file!", "/r/Town.dta", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        OpenFatalRecord(f.ctx);
        ShowFatalError(f.ctx, "Cannot write file!", "/r/Select.txt" + full, 0);
        ShowFatalError(f.ctx, c.text, c.detail, 0);
        EXPECT_TRUE(f.ctx.Stopped());
        EXPECT_EQ(f.host.messageBoxes.size(), c.shown ? 2u : 1u);
        WriteFatalRecord(f.ctx);
        EXPECT_EQ(f.ctx.run.HistoryMemo, std::deque<std::string>{"[Terminating] Cannot write file! /r/Select.txt" + full});
    }
}

TEST(StepGuard, AnEscapingFileErrorBecomesAFatalErrorNamingTheFile) {
    struct Case {
        const char* name;
        std::function<void()> step;
        std::string expectedInText;
    };
    const Case cases[] = {
        {"FileError", [] { throw FileError("/project/AddETime.txt", "Cannot read AddETime.txt!"); },
         "/project/AddETime.txt"},
        {"filesystem_error",
         [] {
             throw std::filesystem::filesystem_error("rename", "/project/Output.dta",
                                                     std::make_error_code(std::errc::permission_denied));
         },
         "/project/Output.dta"},
        {"other", [] { throw std::out_of_range("row 7"); }, "row 7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        GuardStep(f.ctx, c.step);
        EXPECT_TRUE(f.ctx.Stopped());
        ASSERT_EQ(f.host.messageBoxes.size(), 1u);
        EXPECT_EQ(f.host.messageBoxes[0].caption, "Terminating");
        EXPECT_NE(f.host.messageBoxes[0].text.find(c.expectedInText), std::string::npos)
            << f.host.messageBoxes[0].text;
    }
}

TEST(StepGuard, AStepThatSucceedsShowsNothing) {
    Fixture f;
    bool ran = false;
    GuardStep(f.ctx, [&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_FALSE(f.ctx.Stopped());
    EXPECT_TRUE(f.host.messageBoxes.empty());
}

}  // namespace
}  // namespace kez
