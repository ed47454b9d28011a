// The user hook library: the example library bound by name, a library lacking an
// entry refused, the library looked for only in the program's own folder, and
// the answers without a library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "model/context.h"
#include "platform/recording_host.h"
#include "run/project/user_hooks.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

TEST(UserHooks, WithoutLibraryEveryHookAnswersTrue) {
    UserHooks hooks;
    EXPECT_FALSE(hooks.FromLibrary());
    for (const UserHooks::Entry* e : {&hooks.PostPaths, &hooks.PostGeneration, &hooks.PostDistribution,
                                      &hooks.PostAssignment, &hooks.PostIteration, &hooks.PreRun}) {
        EXPECT_TRUE((*e)());
    }
    char buffer[kCascadeBufferSize] = "/next/";
    EXPECT_TRUE(hooks.PostRun(0, buffer));
    EXPECT_STREQ(buffer, "/next/");
}

// The example library stops a run only at the hook point that KEZ_HOOK_STOP
// names, for as long as the variable names it.
class StopAt {
public:
    explicit StopAt(const char* point) {
        if (point != nullptr) ::setenv("KEZ_HOOK_STOP", point, 1);
    }
    ~StopAt() { ::unsetenv("KEZ_HOOK_STOP"); }
    StopAt(const StopAt&) = delete;
    StopAt& operator=(const StopAt&) = delete;
};

TEST(UserHooks, ExampleLibraryIsBoundByNameAndStopsWhereItIsToldTo) {
    UserHooks hooks;
    std::string error;
    ASSERT_TRUE(hooks.Bind(KEZ_HOOK_LIBRARY, error)) << error;
    EXPECT_TRUE(hooks.FromLibrary());
    const struct Case {
        const char* stop;     // KEZ_HOOK_STOP, unset when null
        const char* stopped;  // the one hook point that answers False, none when null
    } cases[] = {{nullptr, nullptr}, {"PostPaths", "PostPaths"}, {"PostIteration", "PostIteration"},
                 {"PostRun", "PostRun"}, {"Nowhere", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop ? c.stop : "unset");
        const StopAt stopAt(c.stop);
        const struct {
            const char* name;
            const UserHooks::Entry& entry;
        } points[] = {{"PostPaths", hooks.PostPaths},           {"PostGeneration", hooks.PostGeneration},
                      {"PostDistribution", hooks.PostDistribution}, {"PostAssignment", hooks.PostAssignment},
                      {"PostIteration", hooks.PostIteration},   {"PreRun", hooks.PreRun}};
        for (const auto& point : points) {
            const bool stops = c.stopped != nullptr && std::strcmp(c.stopped, point.name) == 0;
            EXPECT_EQ(point.entry(), !stops) << point.name;
        }
        char buffer[kCascadeBufferSize] = "/next/";
        EXPECT_EQ(hooks.PostRun(1, buffer), c.stopped == nullptr || std::strcmp(c.stopped, "PostRun") != 0);
        EXPECT_STREQ(buffer, "/next/");
    }
}

TEST(UserHooks, LibraryLackingAnEntryIsRefused) {
    UserHooks hooks;
    std::string error;
    EXPECT_FALSE(hooks.Bind(KEZ_INCOMPLETE_HOOK_LIBRARY, error));
    EXPECT_NE(error.find("lacks the entry PreRun"), std::string::npos) << error;
    EXPECT_FALSE(hooks.FromLibrary());
    EXPECT_TRUE(hooks.PreRun());  // the hooks stay as they were
}

class HookFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "program");
        fs::create_directories(root_ / "project");
    }
    fixture::ScratchFolder scratch_;
    const fs::path root_ = fs::path(scratch_.Folder()).parent_path();
};

TEST_F(HookFolderTest, OnlyTheProgramFolderIsSearched) {
    // A library in the project folder (also the current folder here) is never loaded.
    fs::copy_file(KEZ_HOOK_LIBRARY, root_ / "project" / kHookLibraryName);
    UserHooks hooks;
    std::string error;
    {
        // The current folder is the test's own until the block ends, whatever happens in it.
        struct CurrentFolder {
            const fs::path before = fs::current_path();
            explicit CurrentFolder(const fs::path& folder) { fs::current_path(folder); }
            ~CurrentFolder() { fs::current_path(before); }
        } inProject(root_ / "project");
        EXPECT_EQ(LoadUserHooks((root_ / "program").string(), hooks, error), HookLibraryState::Absent);
    }
    EXPECT_FALSE(hooks.FromLibrary());

    fs::copy_file(KEZ_HOOK_LIBRARY, root_ / "program" / kHookLibraryName);
    EXPECT_EQ(LoadUserHooks((root_ / "program").string(), hooks, error), HookLibraryState::Loaded) << error;
    const StopAt stopAt("PostPaths");
    EXPECT_FALSE(hooks.PostPaths());  // the example library answers
}

TEST_F(HookFolderTest, IncompleteLibraryInProgramFolderIsRefused) {
    fs::copy_file(KEZ_INCOMPLETE_HOOK_LIBRARY, root_ / "program" / kHookLibraryName);
    UserHooks hooks;
    std::string error;
    EXPECT_EQ(LoadUserHooks((root_ / "program").string(), hooks, error), HookLibraryState::Refused);
    EXPECT_NE(error.find("PreRun"), std::string::npos);
}

// A library's entry may rewrite any file: each of its answers counts a turn, after
// which the pass reads from disk what it holds in memory. Without a library nothing counts.
TEST(UserHooks, OnlyALibraryEntryCountsATurn) {
    for (const bool library : {false, true}) {
        SCOPED_TRACE(library ? "library" : "no library");
        RecordingHost host;
        Context ctx(host);
        std::string error;
        if (library) {
            ASSERT_TRUE(ctx.hooks->Bind(KEZ_HOOK_LIBRARY, error)) << error;
        }
        EXPECT_TRUE(AskHook(ctx, ctx.hooks->PostPaths));
        EXPECT_TRUE(AskHook(ctx, ctx.hooks->PostIteration));
        EXPECT_EQ(ctx.run.LibraryHookTurns, library ? 2u : 0u);
    }
}

TEST(UserHooks, AnswerSetsTheStopFlag) {
    RecordingHost host;
    Context ctx(host);
    EXPECT_FALSE(ApplyHookAnswer(ctx, false));
    EXPECT_TRUE(ctx.Stopped());
    EXPECT_TRUE(ApplyHookAnswer(ctx, true));  // True clears a stop
    EXPECT_FALSE(ctx.Stopped());
}

}  // namespace
}  // namespace kez
