// The run-start refusal of parameter values a run cannot use.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/recording_host.h"
#include "run/parameter_checks.h"

namespace kez {
namespace {

// Each row sets the four run-critical values on a fresh context and expects either acceptance with
// no message box, or refusal that stops the context and shows exactly one "Terminating" box.
TEST(ParameterChecks, RunCriticalValuesAreRefusedNamingTheKey) {
    struct Case {
        int maxThreads;
        int intervals;
        int minutes;
        double speedMultiplier;
        const char* refusal;  // nullptr: accepted
    };
    // The accepted rows sit on the edges the rows cross: 1 thread, 255 intervals, 1 minute and a
    // 0.25 multiplier pass, while 256 intervals fails.
    const Case cases[] = {
        {64, 1, 60, 1, nullptr},
        {1, 255, 1, 0.25, nullptr},
        {0, 1, 60, 1, "Illegal values.\n\rMaxThreads = 0"},
        {-3, 1, 60, 1, "Illegal values.\n\rMaxThreads = -3"},
        {64, 0, 60, 1, "Illegal values.\n\rNumberOfIntervals = 0"},
        {64, 256, 60, 1, "Illegal values.\n\rNumberOfIntervals = 256"},
        {64, 1, 0, 1, "Illegal values.\n\rIntervalMinutes = 0"},
        // A store that "Param.txt" gave no multiplier holds 0.
        {64, 1, 60, 0, "Illegal values.\n\rActualSpeedMultiplier = 0"},
        {64, 1, 60, -0.5, "Illegal values.\n\rActualSpeedMultiplier = -0.5"},
        {64, 1, 60, std::nan(""), "Illegal values.\n\rActualSpeedMultiplier = nan"},
        {0, 0, 0, 0, "Illegal values.\n\rMaxThreads = 0"},  // one box: the first key
    };
    for (const Case& c : cases) {
        // The trace prints the row's four values so a failing row can be told apart; the NaN row
        // prints as nan.
        SCOPED_TRACE(testing::Message() << c.maxThreads << " " << c.intervals << " " << c.minutes << " "
                                        << c.speedMultiplier);
        // A new host and context for each row keep the boxes and stopped state of one row out of
        // the next.
        RecordingHost host;
        Context ctx(host);
        ctx.params.MaxThreads = c.maxThreads;
        ctx.params.NumberOfIntervals = c.intervals;
        ctx.params.IntervalMinutes = c.minutes;
        ctx.params.ActualSpeedMultiplier = c.speedMultiplier;
        const bool accepted = CheckRunParameters(ctx);
        EXPECT_EQ(accepted, c.refusal == nullptr);
        EXPECT_EQ(ctx.Stopped(), c.refusal != nullptr);
        if (c.refusal) {
            // The assert ends the row before messageBoxes[0] is read when no box was shown.
            ASSERT_EQ(host.messageBoxes.size(), 1u);
            EXPECT_EQ(host.messageBoxes[0].caption, "Terminating");
            EXPECT_EQ(host.messageBoxes[0].text, c.refusal);
        } else {
            EXPECT_TRUE(host.messageBoxes.empty());
        }
        // The store keeps what was loaded.
        EXPECT_EQ(ctx.params.MaxThreads, c.maxThreads);
    }
}

}  // namespace
}  // namespace kez
