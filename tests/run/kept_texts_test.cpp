// The texts that runs kept beside the links at their outputs' names (".MOE.txt.kept":
// the file behind the link could not be given the run's text) wait for the
// planner: no run deletes one, and every run names each it finds, in its
// History and on the error output, until the planner has deleted it. Such a
// text is no shortfall of the run that finds it: kez ends 0 for a run that
// did all else.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;
using fixture::WriteFile;

struct Outcome {
    int status = -1;
    std::string err;  // the error output
};

Outcome Kez(const std::string& project, const std::string& errFile) {
    Outcome out;
    const std::string command = "'" + std::string(KEZ_PROGRAM) + "' '" + project + "' auto >/dev/null 2>'" + errFile +
                                "' </dev/null";
    const int raw = std::system(command.c_str());
    out.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    out.err = ReadFile(errFile);
    return out;
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

TEST(KeptTexts, EveryRunNamesEachKeptTextUntilThePlannerDeletesIt) {
    fixture::ScratchFolder scratch;
    const std::string project = scratch.Folder() + "town/";
    fs::copy(fs::path(KEZ_SOURCE_DIR) / "examples" / "sample", project, fs::copy_options::recursive);
    const std::string planner = scratch.SubFolder("planner");
    const std::string reports = project + "Reports/";
    // The reports' link leads to a file of the planner's, which this run can be given.
    WriteFile(planner + "MOE.txt", "the planner's copy\r\n");
    fs::create_symlink(planner + "MOE.txt", reports + "MOE.txt");
    const std::string taken = "; no run deletes it: take what you need of it, then delete it.";
    const struct Row {
        std::string kept;  // under the project folder
        std::string line;  // the History's line of it after the kept file's path; "" when not named
    } rows[] = {
        {"Reports/.MOE.txt.kept", " holds the text a run wrote at " + reports +
                                      "MOE.txt and could not give to the file its link leads to (" + planner +
                                      "MOE.txt)" + taken},
        {".KezContl.txt.kept", " holds the text a run wrote at " + project +
                                   "KezContl.txt and could not give to the file its link led to" + taken},
        // Beside no name the run writes: the planner's own.
        {"Reports/.notes.kept", ""},
    };
    for (const Row& r : rows) WriteFile(project + r.kept, "an earlier run's text of " + r.kept + "\r\n");

    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        const Outcome out = Kez(project, scratch.Folder() + "err.txt");
        EXPECT_EQ(out.status, 0) << out.err;
        const std::string history = ReadFile(reports + "History.txt");
        for (const Row& r : rows) {
            SCOPED_TRACE(r.kept);
            const std::string& line = r.line;
            const std::string path = project + r.kept;
            // Never deleted nor changed.
            EXPECT_EQ(ReadFile(path), "an earlier run's text of " + r.kept + "\r\n");
            if (line.empty()) {
                EXPECT_EQ(history.find(path), std::string::npos) << history;
                EXPECT_EQ(out.err.find(path), std::string::npos) << out.err;
                continue;
            }
            EXPECT_EQ(Count(history, "\r\n" + path + line + "\r\n"), 1u) << history;
            EXPECT_EQ(Count(out.err, "kez: " + path + line + "\n"), 1u) << out.err;
        }
        // The link is back, its file given this run's text.
        EXPECT_TRUE(fs::is_symlink(reports + "MOE.txt"));
        EXPECT_NE(ReadFile(planner + "MOE.txt"), "the planner's copy\r\n");
    }
    // Once the planner has taken them, no run names them.
    for (const Row& r : rows) fs::remove(project + r.kept);
    const Outcome out = Kez(project, scratch.Folder() + "err.txt");
    EXPECT_EQ(out.status, 0) << out.err;
    EXPECT_EQ(ReadFile(reports + "History.txt").find(".kept"), std::string::npos);
    EXPECT_EQ(out.err.find(".kept"), std::string::npos) << out.err;
}

}  // namespace
}  // namespace kez
