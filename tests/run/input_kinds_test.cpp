// A run's inputs are read from regular files only. A pipe at an input's name
// held the run in the open of it (one Ctrl-C did not end it), a device passed
// for an empty file or gave a read no end, and a missing-looking input was
// passed over: each is refused now, at the load for the files read before the
// run ("Param.txt", the intersection tables) and at the run's start for the
// others, naming the file and what stands there. kez runs each case with a
// deadline, so that a run that waits fails rather than holds the test.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;

constexpr int kDeadline = 60;  // seconds: a refused run ends in a few
constexpr int kTerminated = 1;
constexpr int kNoParameters = 2;

struct Outcome {
    int status = -1;      // the exit status; -1 when kez did not end of itself
    std::string output;   // its standard and error output
};

// kez on `project` with "auto", ended by its deadline if it has not ended by then.
Outcome Kez(const std::string& project) {
    Outcome out;
    const std::string command = "timeout -s KILL " + std::to_string(kDeadline) + " '" + KEZ_PROGRAM + "' '" + project +
                                "' auto 2>&1 </dev/null";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char chunk[4096];
    for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) out.output.append(chunk, n);
    const int raw = ::pclose(pipe);
    // timeout ends with 137 for a kez it killed.
    out.status = WIFEXITED(raw) && WEXITSTATUS(raw) != 137 ? WEXITSTATUS(raw) : -1;
    return out;
}

TEST(InputKinds, AnInputThatIsNoRegularFileIsRefusedNamedAndNeverWaitedOn) {
    const auto pipe = [](const std::string& at) { return ::mkfifo(at.c_str(), 0644) == 0; };
    const auto nullDevice = [](const std::string& at) {
        fs::create_symlink("/dev/null", at);
        return fs::is_character_file(at);
    };
    const auto folder = [](const std::string& at) { return fs::create_directory(at); };
    const struct Row {
        const char* name;  // the input's name in the sample's project folder
        std::function<bool(const std::string& at)> make;
        const char* what;   // what stands there, as the refusal says
        int status;
        const char* named;  // what goes before the file's path in the refusal
    } rows[] = {
        // Read before the run: the load fails.
        {"Param.txt", pipe, "a pipe", kNoParameters, ""},
        {"HCM9-13.txt", pipe, "a pipe", kNoParameters, ""},
        // Read by the run: refused at its start.
        {"Town.dta", pipe, "a pipe", kTerminated, "HighwayName = Town.dta: "},
        {"Transit.dta", pipe, "a pipe", kTerminated, "TransitName = Transit.dta: "},
        {"PRATES4.TXT", pipe, "a pipe", kTerminated, ""},
        {"AddPenalty.txt", pipe, "a pipe", kTerminated, ""},
        // An optional table that was passed over as missing.
        {"emfacf.txt", nullDevice, "a character device", kTerminated, ""},
        {"AddRoute.txt", folder, "a folder", kTerminated, ""},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        fixture::ScratchFolder scratch;
        const std::string project = scratch.Folder() + "town/";
        fs::copy(fs::path(KEZ_SOURCE_DIR) / "examples" / "sample", project, fs::copy_options::recursive);
        const std::string at = project + r.name;
        ASSERT_TRUE(fs::remove(at));
        ASSERT_TRUE(r.make(at));
        std::map<std::string, std::string> before = fixture::FilesUnder(project);

        const Outcome out = Kez(project);

        EXPECT_EQ(out.status, r.status) << out.output;
        EXPECT_NE(out.output.find(std::string(r.named) + at + ": is " + r.what + ", not a file"), std::string::npos)
            << out.output;
        if (r.status == kTerminated) {
            EXPECT_NE(out.output.find("Cannot read file!"), std::string::npos) << out.output;
        }
        // What stands at the name stays, and nothing but the History is written.
        struct stat st {};
        EXPECT_EQ(::lstat(at.c_str(), &st), 0);
        std::map<std::string, std::string> after = fixture::FilesUnder(project);
        after.erase("Reports/History.txt");
        before.erase("Reports/History.txt");
        fixture::ExpectSameFiles(before, after);
    }
}

}  // namespace
}  // namespace kez
