// The window's host across threads: calls of the window thread reach the window
// at once, calls of the run wait in order for the window thread, status and
// progress keep their latest values, and a message box holds the run until the
// window thread has shown it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/recording_host.h"
#include "ui/forwarding_host.h"

namespace kez {
namespace {

TEST(ForwardingHost, CallsOfTheWindowThreadArriveAtOnce) {
    RecordingHost window;
    ForwardingHost host(window);
    host.SetStatusText("Kez II is inactive.");
    host.AppendHistory("line", 0);
    host.ShowTransitUse(true);
    EXPECT_EQ(window.statusTexts, std::vector<std::string>{"Kez II is inactive."});
    EXPECT_EQ(window.historyLines, std::vector<std::string>{"line"});
    EXPECT_EQ(window.transitUse, std::vector<bool>{true});
}

TEST(ForwardingHost, CallsOfTheRunWaitForTheWindowThreadInOrder) {
    RecordingHost window;
    ForwardingHost host(window);
    std::thread run([&host] {
        host.ClearHistory();
        for (int i = 0; i < 100; ++i) {
            host.AppendHistory("line " + std::to_string(i), i == 99 ? 3 : 0);
            host.SetStatusText("status " + std::to_string(i));
            host.SetProgress(i);
        }
        host.SetWindowIcon(WindowIcon::LandedArrow);
        host.ProcessPendingMessages();  // from the run: nothing
    });
    run.join();
    EXPECT_TRUE(window.historyLines.empty());
    EXPECT_EQ(window.processCalls, 0);

    host.Drain();
    ASSERT_EQ(window.historyLines.size(), 100u);  // every line
    EXPECT_EQ(window.historyLines[99], "line 99");
    EXPECT_EQ(window.historyMemo.size(), 97u);
    EXPECT_EQ(window.statusTexts, std::vector<std::string>{"status 99"});  // the latest only
    EXPECT_EQ(window.progress, std::vector<int>{99});
    EXPECT_EQ(window.icons, std::vector<WindowIcon>{WindowIcon::LandedArrow});
    host.Drain();
    EXPECT_EQ(window.statusTexts.size(), 1u);
}

TEST(ForwardingHost, AMessageBoxHoldsTheRunUntilTheWindowThreadShowedIt) {
    RecordingHost window;
    ForwardingHost host(window);
    std::atomic<bool> waiting{false};
    std::atomic<bool> returned{false};
    host.onBoxWaiting = [&waiting] { waiting = true; };
    std::thread run([&] {
        host.SetStatusText("before the box");
        host.ShowMessageBox("Terminating", "Cannot find OUTPUT.DTA!");
        returned = true;
    });
    while (!waiting) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(returned);
    host.Drain();
    run.join();
    EXPECT_TRUE(returned);
    ASSERT_EQ(window.messageBoxes.size(), 1u);
    EXPECT_EQ(window.messageBoxes[0].text, "Cannot find OUTPUT.DTA!");
    EXPECT_EQ(window.messageBoxes[0].thread, std::this_thread::get_id());
    EXPECT_EQ(window.statusTexts, std::vector<std::string>{"before the box"});
}

}  // namespace
}  // namespace kez
