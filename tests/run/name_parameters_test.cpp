// The run-start refusal of mode and purpose names that would lead out of a folder:
// a mode's name becomes part of its report files' names.
#include <gtest/gtest.h>

#include <string>

#include "params/parameter_keys.h"
#include "platform/recording_host.h"
#include "run/project/name_parameters.h"
#include "run/run_drivers.h"
#include "support/refusal_box.h"
#include "support/sample_run.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

TEST(NameParameters, NamesHoldingASeparatorOrTwoDotsAreRefusedNamingTheKey) {
    struct Case {
        bool purpose;  // PurpName, else ModeNames
        std::size_t index;
        const char* name;
        const char* refusal;  // nullptr: accepted
    };
    const Case cases[] = {
        {false, 3, "Shared ride", nullptr},
        {false, 5, "", nullptr},               // an unnamed mode is labelled "M5"
        {false, 4, "Bus.Rail", nullptr},       // one dot is an ordinary character
        {true, 1, "W*RK", nullptr},            // report labels replace such characters
        {false, 3, "../victim", "Illegal values.\n\rModeNames[3] = ../victim"},
        {false, 8, "Bike/Walk", "Illegal values.\n\rModeNames[8] = Bike/Walk"},
        {false, 1, "C:\\Auto", "Illegal values.\n\rModeNames[1] = C:\\Auto"},
        {false, 6, "..", "Illegal values.\n\rModeNames[6] = .."},
        {false, 7, "Walk..", "Illegal values.\n\rModeNames[7] = Walk.."},
        {true, 2, "../x", "Illegal values.\n\rPurpName[2] = ../x"},
        {true, 8, "a\\b", "Illegal values.\n\rPurpName[8] = a\\b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingHost host;
        Context ctx(host);
        SetParameterDefaults(ctx.params);
        (c.purpose ? ctx.params.PurpName : ctx.params.ModeNames)[c.index] = c.name;
        const bool accepted = CheckNameParameters(ctx);
        fixture::ExpectRefusal(host, ctx, accepted, c.refusal);
        // The store keeps what was loaded.
        EXPECT_EQ((c.purpose ? ctx.params.PurpName : ctx.params.ModeNames)[c.index], c.name);
    }
}

TEST(NameParameters, ModeFirstThenPurposeAndTheFirstKeyOnly) {
    RecordingHost host;
    Context ctx(host);
    SetParameterDefaults(ctx.params);
    ctx.params.PurpName[1] = "../p";
    ctx.params.ModeNames[7] = "../b";
    ctx.params.ModeNames[4] = "a/";
    EXPECT_FALSE(CheckNameParameters(ctx));
    ASSERT_EQ(host.messageBoxes.size(), 1u);
    EXPECT_EQ(host.messageBoxes[0].text, "Illegal values.\n\rModeNames[4] = a/");
}

// The Town in time intervals whose third mode is named "../victim": the run stops
// at its start, and the file outside the reports folder that the name points at
// (the project folder's, as the Town's reports folder is "Reports") stays.
TEST(NameParameters, ATimeIntervalRunRefusesAModeNameLeadingOutOfTheProject) {
    fixture::IntervalsProjectRun run(2);
    const std::string victim = run.scratch.Write("intervals/victim.txt", "not the project's\r\n");
    run.ctx.params.ModeNames[3] = "../victim";
    RunProject(run.ctx);
    EXPECT_TRUE(run.ctx.Stopped());
    ASSERT_EQ(run.host.messageBoxes.size(), 1u);
    EXPECT_EQ(run.host.messageBoxes[0].text, "Illegal values.\n\rModeNames[3] = ../victim");
    EXPECT_EQ(fixture::ReadFile(victim), "not the project's\r\n");
    // Nothing of the model ran.
    EXPECT_FALSE(fixture::FileExists(run.reports + "VehTrips1.txt"));
}

}  // namespace
}  // namespace kez
