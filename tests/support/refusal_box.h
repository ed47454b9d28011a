// The one box a run-start check shows when it refuses, or none when it accepts.
#pragma once

#include <gtest/gtest.h>

#include "model/context.h"
#include "platform/recording_host.h"

namespace kez::fixture {

// The check answered `accepted`; `refusal` is the whole text of the "Terminating"
// box it had to show, which a window cuts to its length (null: it had to accept,
// show nothing and leave the run going).
inline void ExpectRefusal(const RecordingHost& host, const Context& ctx, bool accepted, const char* refusal) {
    EXPECT_EQ(accepted, refusal == nullptr);
    EXPECT_EQ(ctx.Stopped(), refusal != nullptr);
    if (refusal) {
        ASSERT_EQ(host.messageBoxes.size(), 1u);
        EXPECT_EQ(host.messageBoxes[0].caption, "Terminating");
        ASSERT_EQ(host.stopTexts.size(), 1u);
        EXPECT_EQ(host.stopTexts[0], refusal);
    } else {
        EXPECT_TRUE(host.messageBoxes.empty());
    }
}

}  // namespace kez::fixture
