// The host channel: what worker threads post reaches the host only on the
// owning thread, in order, when it processes its pending messages.
#include <gtest/gtest.h>

#include <thread>

#include "platform/host_channel.h"
#include "platform/recording_host.h"

namespace kez {
namespace {

TEST(HostChannel, WorkerPostsReachHostOnlyOnOwningThreadInOrder) {
    RecordingHost host;
    HostChannel channel(host);
    std::thread worker([&] {
        channel.SetStatusText("one");
        channel.ShowMessageBox("Caption", "two");
    });
    worker.join();
    EXPECT_TRUE(host.statusTexts.empty());
    EXPECT_TRUE(host.messageBoxes.empty());
    channel.ProcessPendingMessages();
    ASSERT_EQ(host.statusTexts.size(), 1u);
    EXPECT_EQ(host.statusTexts[0], "one");
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].thread, std::this_thread::get_id());
    channel.SetStatusText("three");  // direct call on the owning thread
    EXPECT_EQ(host.statusTexts.back(), "three");
}

}  // namespace
}  // namespace kez
