// The cascade buffer handed to the hook PostRun (256 characters: a folder of at
// most 255 and its NUL), the trailing separator of a cascade folder, and the
// run-wide flags every run starts from.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "model/context.h"
#include "params/parameter_keys.h"
#include "platform/files.h"
#include "platform/recording_host.h"
#include "run/project/startup.h"
#include "run/project/user_hooks.h"
#include "run/run_drivers.h"
#include "support/networkless_steps.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

// The fixture puts the project folder "Home" beside the scratch folder, under its parent, so a
// sibling "Next" can act as a cascade folder. LoadParameters records every folder a run loads, in
// order, and runs_ counts the runs of the project.
class CascadeBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "Home");
        SetParameterDefaults(ctx_.params);
        ctx_.params.ActualSpeedMultiplier = 1;  // no default; a saved "Param.txt" holds it
        ctx_.params.FreeSpeedMultiplier = 1;    // likewise
        ctx_.params.Model = 'E';               // likewise
        // The normalised form is what the separator test compares its second loaded folder
        // against.
        ctx_.run.ProjectFolder = NormaliseFolder((root_ / "Home").string());
        ctx_.params.Mask = ctx_.run.ProjectFolder;
        ctx_.params.MaximumCascades = 3;
        // Every folder loads; the runs themselves are counted.
        ctx_.steps->LoadParameters = [this](Context& c) {
            loadedFolders_.push_back(c.run.ProjectFolder);
            return true;
        };
        fixture::UseNetworklessSteps(*ctx_.steps, runs_);
    }

    fixture::ScratchFolder scratch_;
    // scratch_ is declared before root_ and so is constructed first; root_ needs its folder.
    const fs::path root_ = fs::path(scratch_.Folder()).parent_path();
    RecordingHost host_;
    // host_ is declared before ctx_ so it exists when the context takes it.
    Context ctx_{host_};
    std::vector<std::string> loadedFolders_;
    int runs_ = 0;
};

// The buffer holds 256 characters: a folder of 255 fits with its NUL, and 256 is refused before
// the project runs. An answer of 256 fills every byte and writes no terminator, so the run reads
// past the end unless it refuses.
TEST_F(CascadeBufferTest, BufferCarriesFolderOf255AndReadsAnswerWithinBounds) {
    struct Case {
        const char* name;
        std::size_t folderLength;   // CascadeDirectory before the command
        std::size_t answerLength;   // what the hook writes (256: no NUL at all)
        bool refused;
    };
    const Case cases[] = {
        {"255 characters fit", 255, 0, false},
        {"256 characters are refused before anything runs", 256, 0, true},
        {"an answer of 255 characters is taken", 0, 255, false},
        {"an answer without its NUL is refused", 0, 256, true},
    };
    for (const Case& c : cases) {
        // The cases share one fixture, so the message boxes and the run count are reset for each
        // one.
        SCOPED_TRACE(c.name);
        host_.messageBoxes.clear();
        runs_ = 0;
        ctx_.params.CascadeDirectory = std::string(c.folderLength, 'f');
        std::string seen;
        std::string after;
        ctx_.hooks->PostRun = [&](std::int32_t index, char* buffer) {
            // Only the first call, index 0, sees the folder before the command and answers; any
            // later call keeps the buffer as it is.
            if (index != 0) return true;
            seen.assign(buffer, strnlen(buffer, kCascadeBufferSize));
            if (c.answerLength > 0) std::memset(buffer, 'a', c.answerLength);
            // For an answer of 255, buffer[255] becomes the NUL. For 256, the check fails and the
            // buffer keeps no NUL.
            if (c.answerLength < kCascadeBufferSize) buffer[c.answerLength] = '\0';
            return true;
        };
        ctx_.params.MaximumCascades = 0;  // only the buffer is under test here
        // A refused case leaves the context stopped, so the flag is cleared before the next case.
        ctx_.run.RunStopped = false;
        RunWithCascades(ctx_);
        if (c.refused) {
            ASSERT_EQ(host_.messageBoxes.size(), 1u);
            EXPECT_EQ(host_.messageBoxes[0].text.rfind("The cascade folder is longer than 255 characters!", 0), 0u);
            EXPECT_TRUE(ctx_.Stopped());
        } else {
            EXPECT_TRUE(host_.messageBoxes.empty());
            EXPECT_FALSE(ctx_.Stopped());
            EXPECT_EQ(seen, std::string(c.folderLength, 'f'));
            EXPECT_EQ(ctx_.params.CascadeDirectory, std::string(c.answerLength, 'a'));
        }
        // An over-long folder before the command stops it before the project runs.
        EXPECT_EQ(runs_, c.folderLength > 255 ? 0 : 1);
    }
}

// Neither call at index 0 changes the buffer, so CascadeDirectory stands and "/" is appended to
// it. The empty answer at index 1 lets no third run follow, although up to three cascades are
// allowed.
TEST_F(CascadeBufferTest, CascadeFolderWithoutSeparatorGetsOne) {
    fs::create_directories(root_ / "Next");
    ctx_.params.CascadeDirectory = (root_ / "Next").string();  // no trailing separator
    ctx_.hooks->PostRun = [](std::int32_t index, char* buffer) {
        if (index > 0) buffer[0] = '\0';
        return true;
    };
    RunWithCascades(ctx_);
    ASSERT_EQ(loadedFolders_.size(), 2u);
    EXPECT_EQ(loadedFolders_[0], (root_ / "Next").string() + "/");
    EXPECT_EQ(loadedFolders_[1], NormaliseFolder((root_ / "Home").string()));
    EXPECT_EQ(runs_, 2);
}

// ClassesDefined is worked out again at each run from ClassList. ClassOwnTimes[3], set true
// beforehand, is cleared at the start of the second run.
TEST_F(CascadeBufferTest, ClassesDefinedFollowsTheClassesOfEachRun) {
    // An empty answer leaves no cascade folder, so each RunWithCascades call runs the project
    // once.
    ctx_.hooks->PostRun = [](std::int32_t, char* buffer) {
        buffer[0] = '\0';
        return true;
    };
    ctx_.params.ClassList[3] = 'B';
    RunWithCascades(ctx_);
    EXPECT_TRUE(ctx_.run.ClassesDefined);
    ctx_.params.ClassList[3] = '-';
    ctx_.run.ClassOwnTimes[3] = true;
    RunWithCascades(ctx_);
    EXPECT_FALSE(ctx_.run.ClassesDefined);
    EXPECT_FALSE(ctx_.run.ClassOwnTimes[3]);
}

// FreeFlowPathClass needs a class that is both defined and marked 'F' in ClassDynamicPaths.
// Clearing ClassList[2] turns the flag off even though the path letter stays.
TEST_F(CascadeBufferTest, FreeFlowPathClassAndProgressAtRunStart) {
    ctx_.params.ClassList[2] = 'A';
    ctx_.params.ClassDynamicPaths[2] = 'F';
    ctx_.hooks->PostRun = [](std::int32_t, char* buffer) {
        buffer[0] = '\0';
        return true;
    };
    RunWithCascades(ctx_);
    EXPECT_TRUE(ctx_.run.FreeFlowPathClass);
    ctx_.params.ClassList[2] = '-';
    RunWithCascades(ctx_);
    EXPECT_FALSE(ctx_.run.FreeFlowPathClass);  // a class not defined does not count
    EXPECT_EQ(ctx_.run.ProgressTotal, 1);
    // After the run, the last status text shows the program as inactive.
    EXPECT_EQ(host_.statusTexts.back(), "Kez II is inactive.");
}

}  // namespace
}  // namespace kez
