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

TEST(NameParameters, NamesHoldingASeparatorTwoDotsOrAControlCharacterAreRefusedNamingTheKey) {
    using namespace std::string_literals;
    const std::string out = ": a name is part of file names, and this one would lead out of their folder";
    const std::string control = ": a name is part of file names, which a control character cuts short or hides in";
    struct Case {
        bool purpose;  // PurpName, else ModeNames
        std::size_t index;
        std::string name;
        std::string refusal;  // empty: accepted
    };
    const Case cases[] = {
        {false, 3, "Shared ride", ""},
        {false, 5, "", ""},               // an unnamed mode is labelled "M5"
        {false, 4, "Bus.Rail", ""},       // one dot is an ordinary character
        {true, 1, "W*RK", ""},            // report labels replace such characters
        {false, 3, "../victim", "ModeNames[3] = ../victim" + out},
        {false, 8, "Bike/Walk", "ModeNames[8] = Bike/Walk" + out},
        {false, 1, "C:\\Auto", "ModeNames[1] = C:\\Auto" + out},
        {false, 6, "..", "ModeNames[6] = .." + out},
        {false, 7, "Walk..", "ModeNames[7] = Walk.." + out},
        {true, 2, "../x", "PurpName[2] = ../x" + out},
        {true, 8, "a\\b", "PurpName[8] = a\\b" + out},
        // A NUL would end the files' names there; the others stand in them unseen.
        {false, 3, "Wa\0lk"s, "ModeNames[3] = Wa?lk" + control},
        {true, 4, "N\x1b" "B", "PurpName[4] = N?B" + control},
        {false, 2, "Bus\x7f", "ModeNames[2] = Bus?" + control},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.refusal);
        RecordingHost host;
        Context ctx(host);
        SetParameterDefaults(ctx.params);
        (c.purpose ? ctx.params.PurpName : ctx.params.ModeNames)[c.index] = c.name;
        const bool accepted = CheckNameParameters(ctx);
        const std::string refusal = "Illegal values.\n\r" + c.refusal;
        fixture::ExpectRefusal(host, ctx, accepted, c.refusal.empty() ? nullptr : refusal.c_str());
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
    EXPECT_EQ(host.messageBoxes[0].text.rfind("Illegal values.\n\rModeNames[4] = a/: ", 0), 0u) << host.messageBoxes[0].text;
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
    EXPECT_EQ(run.host.messageBoxes[0].text.rfind("Illegal values.\n\rModeNames[3] = ../victim", 0), 0u)
        << run.host.messageBoxes[0].text;
    EXPECT_EQ(fixture::ReadFile(victim), "not the project's\r\n");
    // Nothing of the model ran.
    EXPECT_FALSE(fixture::FileExists(run.reports + "VehTrips1.txt"));
}

}  // namespace
}  // namespace kez
