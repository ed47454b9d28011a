// The one place a run's outputs are opened, renamed and removed through: a name
// with other hard links is never written through, a symbolic link at an output's
// name stays and its file is written, a removed link goes alone, the run's input
// networks are never touched whatever name leads to them, and every name is
// recorded with what was done to it.
#include "platform/output_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/positioned_io.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;
using fixture::ScratchFolder;
using fixture::WriteFile;

const std::string kOld = "old text";

// One way a writer puts "new" at an output's name; false when it could not.
struct Way {
    const char* name;
    std::function<bool(OutputFiles&, const std::string& path, const std::string& work)> write;
    std::string after;  // what the name then holds, written over kOld
};

bool WriteAll(int fd, const std::string& text, Overwrite how) {
    if (fd < 0) return false;
    std::size_t written = 0;
    const bool ok = WriteFully(fd, text.data(), text.size(), written) == 0;
    return CutAndClose(fd, how == Overwrite::Afresh || how == Overwrite::InPlace, written) == 0 && ok;
}

bool WriteStream(std::FILE* f, const std::string& text) {
    if (f == nullptr) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

std::vector<Way> Ways() {
    return {
        {"written afresh",
         [](OutputFiles& o, const std::string& path, const std::string&) {
             bool cut = false;
             return WriteAll(o.OpenToWriteOver(path, Overwrite::Afresh, cut), "new", Overwrite::Afresh);
         },
         "new"},
        {"written over in place",
         [](OutputFiles& o, const std::string& path, const std::string&) {
             bool cut = false;
             return WriteAll(o.OpenToWriteOver(path, Overwrite::InPlace, cut), "new", Overwrite::InPlace);
         },
         "new"},
        {"written and read back",
         [](OutputFiles& o, const std::string& path, const std::string&) {
             bool cut = false;
             return WriteAll(o.OpenToWriteOver(path, Overwrite::Afresh, cut, true), "new", Overwrite::Afresh);
         },
         "new"},
        {"appended to",
         [](OutputFiles& o, const std::string& path, const std::string&) {
             const int fd = o.OpenToAppend(path);
             if (fd < 0) return false;
             std::size_t written = 0;
             const bool ok = WriteFully(fd, " new", 4, written) == 0;
             return ::close(fd) == 0 && ok;
         },
         kOld + " new"},
        {"updated in place",
         [](OutputFiles& o, const std::string& path, const std::string&) {
             const int fd = o.OpenToUpdate(path);
             if (fd < 0) return false;
             const bool ok = WriteFullyAt(fd, "new", 3, 0);
             return ::close(fd) == 0 && ok;
         },
         "new text"},
        {"a stream written",
         [](OutputFiles& o, const std::string& path, const std::string&) {
             return WriteStream(o.OpenStream(path, OutputFiles::Stream::Write), "new");
         },
         "new"},
        {"a stream appended to",
         [](OutputFiles& o, const std::string& path, const std::string&) {
             return WriteStream(o.OpenStream(path, OutputFiles::Stream::Append), " new");
         },
         kOld + " new"},
        {"replaced by a file renamed to it",
         [](OutputFiles& o, const std::string& path, const std::string& work) {
             WriteFile(work, "new");
             return o.Rename(work, path);
         },
         "new"},
    };
}

// Every writer, through every kind of link at the output's name: the name's file
// gets the new text, a symbolic link stays where it was, and the other names of a
// file keep what they held.
TEST(OutputFiles, LinksAtAnOutputsNameFollowOneRuleForEveryWriter) {
    enum class At { HardLink, SymbolicLink, SymbolicLinkToAHardLink, DanglingLink };
    const struct {
        const char* what;
        At at;
    } links[] = {
        {"a name with another hard link", At::HardLink},
        {"a symbolic link", At::SymbolicLink},
        {"a symbolic link to a file with another hard link", At::SymbolicLinkToAHardLink},
        {"a symbolic link that leads nowhere yet", At::DanglingLink},
    };
    for (const auto& link : links) {
        for (const Way& way : Ways()) {
            if (link.at == At::DanglingLink && way.after != "new") continue;  // nothing to append to or update
            SCOPED_TRACE(std::string(way.name) + " through " + link.what);
            ScratchFolder folder;
            const std::string output = folder.Path("Output.txt");
            const std::string target = folder.SubFolder("elsewhere") + "Target.txt";
            const std::string user = folder.Path("User.txt");
            switch (link.at) {
                case At::HardLink:
                    WriteFile(user, kOld);
                    fs::create_hard_link(user, output);
                    break;
                case At::SymbolicLink:
                    WriteFile(target, kOld);
                    fs::create_symlink(target, output);
                    break;
                case At::SymbolicLinkToAHardLink:
                    WriteFile(user, kOld);
                    fs::create_hard_link(user, target);
                    fs::create_symlink(target, output);
                    break;
                case At::DanglingLink: fs::create_symlink(target, output); break;
            }
            FileSystem files;
            OutputFiles outputs(files);

            ASSERT_TRUE(way.write(outputs, output, folder.Path("work.tmp")));

            EXPECT_EQ(ReadFile(output), way.after);
            if (link.at == At::HardLink) {
                EXPECT_FALSE(fs::is_symlink(output));
            } else {
                ASSERT_TRUE(fs::is_symlink(output));
                EXPECT_EQ(fs::read_symlink(output), fs::path(target));
                EXPECT_EQ(ReadFile(target), way.after);
            }
            if (link.at == At::HardLink || link.at == At::SymbolicLinkToAHardLink) {
                EXPECT_EQ(ReadFile(user), kOld);
                EXPECT_EQ(fs::hard_link_count(user), 1u);
            }
        }
    }
}

// A removed output that is a symbolic link goes itself; the file it leads to stays.
// A removed name of a file with other hard links leaves them as they were.
TEST(OutputFiles, ARemovedLinkGoesAloneNeverTheFileBehindIt) {
    ScratchFolder folder;
    const std::string user = folder.Write("User.txt", kOld);
    fs::create_symlink(user, folder.Path("Summary.txt"));
    fs::create_hard_link(user, folder.Path("District.txt"));
    FileSystem files;
    OutputFiles outputs(files);

    EXPECT_TRUE(outputs.Remove(folder.Path("SUMMARY.TXT")));
    EXPECT_TRUE(outputs.Remove(folder.Path("District.txt")));

    EXPECT_EQ(fixture::FileNames(folder.Folder()), std::vector<std::string>{"User.txt"});
    EXPECT_EQ(ReadFile(user), kOld);
}

// The run's input network is never written, replaced, renamed or removed, under
// its own name or any name that leads to it: the call fails as the system refuses
// an operation (EPERM) and the network keeps its bytes. A symbolic link to it is a
// name of its own, which may go.
TEST(OutputFiles, TheRunsInputsAreNeverTouchedWhateverNameLeadsToThem) {
    ScratchFolder folder;
    const std::string network = folder.Write("Town.dta", kOld);
    const std::string hard = folder.Path("Output.dta");
    const std::string symbolic = folder.Path("Working.dta");
    fs::create_hard_link(network, hard);
    fs::create_symlink(network, symbolic);
    FileSystem files;
    OutputFiles outputs(files);
    outputs.Protect({network});

    for (const std::string& name : {network, hard, symbolic}) {
        for (const Way& way : Ways()) {
            SCOPED_TRACE(std::string(way.name) + " at " + fs::path(name).filename().string());
            errno = 0;
            EXPECT_FALSE(way.write(outputs, name, folder.Path("work.tmp")));
            EXPECT_EQ(errno, EPERM);
            EXPECT_EQ(ReadFile(network), kOld);
        }
    }
    for (const std::string& name : {network, hard}) {
        SCOPED_TRACE(fs::path(name).filename().string() + " removed or renamed away");
        EXPECT_FALSE(outputs.Remove(name));
        EXPECT_FALSE(outputs.Rename(name, folder.Path("Moved.dta")));
        EXPECT_TRUE(fs::exists(name));
    }
    EXPECT_TRUE(outputs.Remove(symbolic));
    EXPECT_FALSE(fs::exists(fs::symlink_status(symbolic)));
    EXPECT_EQ(ReadFile(network), kOld);
    EXPECT_EQ(ReadFile(hard), kOld);

    // Other files are written as ever.
    bool cut = false;
    EXPECT_TRUE(WriteAll(outputs.OpenToWriteOver(folder.Path("Result.dta"), Overwrite::Afresh, cut), "new",
                         Overwrite::Afresh));
}

TEST(OutputFiles, EveryNameTouchedIsRecordedWithWhatWasDone) {
    ScratchFolder folder;
    folder.Write("Output.dta", kOld);
    FileSystem files;
    OutputFiles outputs(files);
    for (const Way& way : Ways()) {
        const std::string path = folder.Write(std::string(way.name) + ".txt", kOld);
        ASSERT_TRUE(way.write(outputs, path, folder.Path("work.tmp")));
    }
    outputs.Remove(folder.Path("Gone.txt"));
    outputs.Rename(folder.Path("OUTPUT.DTA"), folder.Path("Working.dta"));

    using T = OutputFiles::Touch;
    const std::map<std::string, unsigned> expected = {
        {folder.Path("written afresh.txt"), T::kWritten},
        {folder.Path("written over in place.txt"), T::kInPlace},
        {folder.Path("written and read back.txt"), T::kWritten},
        {folder.Path("appended to.txt"), T::kAppended},
        {folder.Path("updated in place.txt"), T::kUpdated},
        {folder.Path("a stream written.txt"), T::kWritten},
        {folder.Path("a stream appended to.txt"), T::kAppended},
        {folder.Path("work.tmp"), T::kRenamedFrom},
        {folder.Path("replaced by a file renamed to it.txt"), T::kRenamedTo},
        {folder.Path("Gone.txt"), T::kRemoved},
        {folder.Path("Output.dta"), T::kRenamedFrom},  // as found on disk
        {folder.Path("Working.dta"), T::kRenamedTo},
    };
    EXPECT_EQ(outputs.Touched(), expected);
}

}  // namespace
}  // namespace kez
