// The one place a run's outputs are opened, renamed and removed through: a name
// with other hard links is never written through, a symbolic link at an output's
// name stays and its file is written, a removed link goes alone, the run's input
// networks are never touched whatever name leads to them, and every name is
// recorded with what was done to it.
#include "platform/output_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <grp.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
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

// `text` written to the open file and the file cut there when the door says it has a length.
bool WriteAll(int fd, const std::string& text, bool cut) {
    if (fd < 0) return false;
    std::size_t written = 0;
    const bool ok = WriteFully(fd, text.data(), text.size(), written) == 0;
    return CutAndClose(fd, cut, written) == 0 && ok;
}

bool WriteOver(OutputFiles& outputs, const std::string& path, Overwrite how, const std::string& text,
               bool readBack = false) {
    bool cut = false;
    const int fd = outputs.OpenToWriteOver(path, how, cut, readBack);
    return WriteAll(fd, text, cut);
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
             return WriteOver(o, path, Overwrite::Afresh, "new");
         },
         "new"},
        {"written over in place",
         [](OutputFiles& o, const std::string& path, const std::string&) {
             return WriteOver(o, path, Overwrite::InPlace, "new");
         },
         "new"},
        {"written and read back",
         [](OutputFiles& o, const std::string& path, const std::string&) {
             return WriteOver(o, path, Overwrite::Afresh, "new", true);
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
// file keep what they held. Outside a run the file behind a symbolic link gets
// the text at once; in a run it is left as it was until the run ends, the name
// holding a file of the run's own meanwhile.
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
    for (const bool inRun : {false, true}) {
        for (const auto& link : links) {
            for (const Way& way : Ways()) {
                if (link.at == At::DanglingLink && way.after != "new") continue;  // nothing to append to or update
                SCOPED_TRACE(std::string(way.name) + " through " + link.what + (inRun ? " in a run" : ""));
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
                const std::string before = fixture::FileExists(target) ? ReadFile(target) : "(none)";
                FileSystem files;
                OutputFiles outputs(files);
                if (inRun) outputs.BeginRun();

                ASSERT_TRUE(way.write(outputs, output, folder.Path("work.tmp")));

                EXPECT_EQ(ReadFile(output), way.after);
                if (inRun && link.at != At::HardLink) {
                    EXPECT_FALSE(fs::is_symlink(output));
                    EXPECT_EQ(fixture::FileExists(target) ? ReadFile(target) : "(none)", before);
                    EXPECT_TRUE(outputs.EndRun().empty());
                }
                if (link.at == At::HardLink) {
                    EXPECT_FALSE(fs::is_symlink(output));
                } else {
                    ASSERT_TRUE(fs::is_symlink(output));
                    EXPECT_EQ(fs::read_symlink(output), fs::path(target));
                    EXPECT_EQ(ReadFile(target), way.after);
                }
                // A file behind a link given the run's text at a run's end or by a
                // move keeps its inode, and so its other names; written through
                // the link outside a run it is made anew.
                const bool keepsInode = link.at == At::SymbolicLinkToAHardLink &&
                                        (inRun || std::string(way.name) == "replaced by a file renamed to it");
                if (keepsInode) {
                    EXPECT_EQ(ReadFile(user), way.after);
                    EXPECT_EQ(fs::hard_link_count(user), 2u);
                } else if (link.at == At::HardLink || link.at == At::SymbolicLinkToAHardLink) {
                    EXPECT_EQ(ReadFile(user), kOld);
                    EXPECT_EQ(fs::hard_link_count(user), 1u);
                }
            }
        }
    }
}

// In a run, what the file behind a link at an output's name ends holding is what
// the name holds when the run ends, never a text the name held on the way: moved
// away to a work name, written and then deleted, or moved between two linked
// names, each file behind a link is either left as it was or gets the name's last
// text, and no planner's file is ever replaced by a link.
TEST(OutputFiles, InARunTheFileBehindALinkGetsOnlyWhatTheNameHoldsAtTheEnd) {
    const struct {
        const char* what;
        std::function<void(OutputFiles&, const std::string& a, const std::string& b)> steps;
        const char* a;  // what the file behind a's link then holds
        const char* b;  // and behind b's
    } rows[] = {
        {"a written and moved to b",
         [](OutputFiles& o, const std::string& a, const std::string& b) {
             ASSERT_TRUE(WriteStream(o.OpenStream(a, OutputFiles::Stream::Write), "first pass"));
             ASSERT_TRUE(o.Rename(a, b));
         },
         "the planner's a", "first pass"},
        {"a moved to b, then written again",
         [](OutputFiles& o, const std::string& a, const std::string& b) {
             ASSERT_TRUE(o.Rename(a, b));
             ASSERT_TRUE(WriteStream(o.OpenStream(a, OutputFiles::Stream::Write), "second pass"));
         },
         "second pass", "the planner's a"},
        {"a written, then deleted",
         [](OutputFiles& o, const std::string& a, const std::string&) {
             ASSERT_TRUE(WriteStream(o.OpenStream(a, OutputFiles::Stream::Write), "work text"));
             ASSERT_TRUE(o.Remove(a));
         },
         "the planner's a", "the planner's b"},
        {"a deleted",
         [](OutputFiles& o, const std::string& a, const std::string&) { ASSERT_TRUE(o.Remove(a)); },
         "the planner's a", "the planner's b"},
        {"b replaced by a file moved to it, a appended to",
         [](OutputFiles& o, const std::string& a, const std::string& b) {
             ASSERT_TRUE(WriteStream(o.OpenStream(a, OutputFiles::Stream::Append), " and more"));
             ASSERT_TRUE(o.Rename(a, b));
         },
         "the planner's a", "the planner's a and more"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        ScratchFolder folder;
        const std::string planner = folder.SubFolder("planner");
        const std::string a = folder.Path("AutoTrip.tmp");
        const std::string b = folder.Path("WorkTrip.tmp");
        WriteFile(planner + "a.txt", "the planner's a");
        WriteFile(planner + "b.txt", "the planner's b");
        fs::create_symlink(planner + "a.txt", a);
        fs::create_symlink(planner + "b.txt", b);
        FileSystem files;
        OutputFiles outputs(files);
        outputs.BeginRun();

        row.steps(outputs, a, b);
        EXPECT_EQ(ReadFile(planner + "a.txt"), "the planner's a");
        EXPECT_EQ(ReadFile(planner + "b.txt"), "the planner's b");
        EXPECT_TRUE(outputs.EndRun().empty());

        EXPECT_EQ(ReadFile(planner + "a.txt"), row.a);
        EXPECT_EQ(ReadFile(planner + "b.txt"), row.b);
        for (const std::string& file : {planner + "a.txt", planner + "b.txt"}) EXPECT_FALSE(fs::is_symlink(file));
        EXPECT_EQ(fs::read_symlink(a), fs::path(planner + "a.txt"));
        EXPECT_EQ(fs::read_symlink(b), fs::path(planner + "b.txt"));
    }
}

// A removed output that is a symbolic link goes itself; the file it leads to stays.
// A removed name of a file with other hard links leaves them as they were. In a
// run, a stale result's link goes too (the run deletes it at its start), whatever
// it leads to.
TEST(OutputFiles, ARemovedLinkGoesAloneNeverTheFileBehindIt) {
    for (const bool inRun : {false, true}) {
        SCOPED_TRACE(inRun ? "a stale result's link in a run" : "outside a run");
        ScratchFolder folder;
        const std::string user = folder.Write("User.txt", kOld);
        fs::create_symlink(user, folder.Path("Summary.txt"));
        fs::create_hard_link(user, folder.Path("District.txt"));
        FileSystem files;
        OutputFiles outputs(files);
        if (inRun) outputs.BeginRun();

        EXPECT_TRUE(outputs.Remove(folder.Path("SUMMARY.TXT"), OutputFiles::Link::Delete));
        EXPECT_TRUE(outputs.Remove(folder.Path("District.txt")));
        if (inRun) {
            EXPECT_TRUE(outputs.EndRun().empty());
        }

        EXPECT_EQ(fixture::FileNames(folder.Folder()), std::vector<std::string>{"User.txt"});
        EXPECT_EQ(ReadFile(user), kOld);
    }
}

struct stat StatOf(const std::string& path) {
    struct stat st {};
    ::lstat(path.c_str(), &st);
    return st;
}

// The door's close of a file it cuts to its length first: a cut that fails
// (a descriptor opened to be read only) is the answer, the close going well
// after it, and the descriptor is closed all the same; the file keeps its text.
TEST(OutputFiles, ACutThatFailsIsTheAnswerOfTheClose) {
    ScratchFolder folder;
    const std::string path = folder.Write("MOE.txt", kOld);
    FileSystem files;
    OutputFiles outputs(files);
    const int probe = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(probe, 0);
    const int refused = ::ftruncate(probe, 3) == 0 ? 0 : errno;
    ::close(probe);
    ASSERT_NE(refused, 0);

    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(outputs.CutAndClose(fd, true, 3), refused);
    errno = 0;
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the descriptor was left open";
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(ReadFile(path), kOld);
}

// A link the start of a run deletes (a stale result's, a left work file's)
// goes itself, whatever shares the file it leads to: a hard link, another link
// to it, or a chain of links on the way; one at a work file's name that the
// record of a killed run lists stays (the run makes no link there). Nothing
// else under the project changes: the file keeps its inode, its names and its
// text.
TEST(OutputFiles, ALinkDeletedAtTheStartLeavesTheFileItSharesAsItWas) {
    enum class Shared { HardLink, AnotherLink, Chain };
    const struct {
        const char* what;
        Shared shared;
    } sharers[] = {
        {"the file has another hard link", Shared::HardLink},
        {"another link leads to the file", Shared::AnotherLink},
        {"the link leads to the file through another link", Shared::Chain},
    };
    struct Deleter {
        const char* what;
        std::string name;  // the link deleted, under the project folder
        std::function<void(const HeldFolders&, const std::string& link)> remove;
        bool kept = false;  // the link stays
    };
    const Deleter deleters[] = {
        {"a stale result's link, deleted in a run", "Reports/Summary.txt",
         [](const HeldFolders& held, const std::string& link) {
             FileSystem files;
             OutputFiles outputs(files);
             outputs.BeginRun(held);
             EXPECT_TRUE(outputs.Remove(link, OutputFiles::Link::Delete));
             EXPECT_EQ(outputs.EndRun(), std::vector<std::string>{});
         }},
        {"a link at a work file's name that the record of a killed run lists", "planner/.Output.dta.part",
         [](const HeldFolders& held, const std::string& link) {
             {
                 SetAsideRecord record;
                 record.Place(held);
                 ASSERT_TRUE(record.WorkMade(link));
             }
             EXPECT_EQ(PutBackWhatARunLeft(held).notPutBack, std::vector<std::string>{});
         },
         true},
    };
    for (const Deleter& deleter : deleters) {
        for (const auto& sharer : sharers) {
            SCOPED_TRACE(std::string(deleter.what) + "; " + sharer.what);
            ScratchFolder folder;
            const std::string root = folder.SubFolder("T");
            const std::string reports = folder.SubFolder("T/Reports");
            const std::string planner = folder.SubFolder("T/planner");
            const std::string file = planner + "Shared.txt";
            WriteFile(file, kOld);
            switch (sharer.shared) {
                case Shared::HardLink: fs::create_hard_link(file, planner + "Other.txt"); break;
                case Shared::AnotherLink: fs::create_symlink("Shared.txt", planner + "Other.txt"); break;
                case Shared::Chain: fs::create_symlink("Shared.txt", planner + "Middle.txt"); break;
            }
            const std::string link = root + deleter.name;
            fs::create_symlink(sharer.shared == Shared::Chain ? planner + "Middle.txt" : file, link);
            std::map<std::string, std::string> expected = fixture::Snapshot(root);
            if (!deleter.kept) expected.erase(deleter.name);
            const struct stat before = StatOf(file);

            deleter.remove(HeldFolders{{"reports", reports}, {"project", root}}, link);
            if (HasFatalFailure()) return;

            EXPECT_EQ(fixture::Snapshot(root), expected);
            const struct stat after = StatOf(file);
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_nlink, before.st_nlink);
        }
    }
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
    EXPECT_TRUE(WriteOver(outputs, folder.Path("Result.dta"), Overwrite::Afresh, "new"));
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

// A reader of a file, as `tail -f` holds one: it tells whether the name still
// leads to its file, or to one made anew while the old one went.
class Follower {
public:
    explicit Follower(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~Follower() {
        if (fd_ >= 0) ::close(fd_);
    }
    Follower(const Follower&) = delete;
    Follower& operator=(const Follower&) = delete;
    // The file it reads has no name left: the name was given a new file.
    bool LeftBehind() const {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 && st.st_nlink == 0;
    }

private:
    int fd_;
};

// `body` run in a child process of its own (its changes of user or mounts stay
// there): its answer, or a skip (77) when what it needs is not permitted here.
enum class Child { Passed, Failed, Skipped };
Child InChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return Child::Failed;
    return WEXITSTATUS(status) == 0 ? Child::Passed : WEXITSTATUS(status) == 77 ? Child::Skipped : Child::Failed;
}

// The rules of the door, one row each: taking a rule out fails its row.
TEST(OutputFiles, EachRuleOfTheDoorHolds) {
    const struct {
        const char* rule;
        std::function<void(ScratchFolder&)> check;
    } rows[] = {
        {"a file written from its start and made anew keeps its permissions",
         [](ScratchFolder& folder) {
             const std::string path = folder.Write("MOE.txt", kOld);
             ::chmod(path.c_str(), 0640);
             const Follower old(path);
             FileSystem files;
             OutputFiles outputs(files);
             ASSERT_TRUE(WriteOver(outputs, path, Overwrite::Afresh, "new"));
             EXPECT_TRUE(old.LeftBehind());  // made anew: no one could tell
             EXPECT_EQ(StatOf(path).st_mode & 07777, 0640u);
             EXPECT_EQ(ReadFile(path), "new");
         }},
        {"a file the planner protected is never written, replaced, moved or removed (for root too)",
         [](ScratchFolder& folder) {
             for (const Way& way : Ways()) {
                 SCOPED_TRACE(way.name);
                 const std::string path = folder.Write("Output.dta", kOld);
                 ::chmod(path.c_str(), 0444);
                 FileSystem files;
                 OutputFiles outputs(files);
                 errno = 0;
                 EXPECT_FALSE(way.write(outputs, path, folder.Write("work.tmp", "new")));
                 EXPECT_EQ(errno, EACCES);
                 EXPECT_FALSE(outputs.Remove(path));
                 EXPECT_FALSE(outputs.Rename(path, folder.Path("Working.dta")));
                 EXPECT_EQ(ReadFile(path), kOld);
                 EXPECT_EQ(StatOf(path).st_mode & 07777, 0444u);
                 ::chmod(path.c_str(), 0644);
             }
         }},
        {"a file of another owner is emptied in place and stays theirs",
         [](ScratchFolder& folder) {
             const std::string path = folder.Write("LinkLabl.txt", kOld);
             if (::chown(path.c_str(), 4321, static_cast<gid_t>(-1)) != 0) GTEST_SKIP() << "files cannot be given away here";
             const Follower old(path);
             FileSystem files;
             OutputFiles outputs(files);
             ASSERT_TRUE(WriteOver(outputs, path, Overwrite::Afresh, "new"));
             EXPECT_FALSE(old.LeftBehind());
             EXPECT_EQ(StatOf(path).st_uid, 4321u);
             EXPECT_EQ(ReadFile(path), "new");
         }},
        {"a file of another group than a new file would get is emptied in place and keeps it",
         [](ScratchFolder& folder) {
             const std::string path = folder.Write("LinkLabl.txt", kOld);
             const gid_t other = ::getegid() == 4321 ? 4322 : 4321;
             if (::chown(path.c_str(), static_cast<uid_t>(-1), other) != 0) GTEST_SKIP() << "no other group here";
             const Follower old(path);
             FileSystem files;
             OutputFiles outputs(files);
             ASSERT_TRUE(WriteOver(outputs, path, Overwrite::Afresh, "new"));
             EXPECT_FALSE(old.LeftBehind());
             EXPECT_EQ(StatOf(path).st_gid, other);
             EXPECT_EQ(ReadFile(path), "new");
         }},
        {"a file with an extended attribute is emptied in place and keeps it",
         [](ScratchFolder& folder) {
             const std::string path = folder.Write("LinkLabl.txt", kOld);
             if (::setxattr(path.c_str(), "user.kez", "planner", 7, 0) != 0) GTEST_SKIP() << "no extended attributes here";
             const Follower old(path);
             FileSystem files;
             OutputFiles outputs(files);
             ASSERT_TRUE(WriteOver(outputs, path, Overwrite::Afresh, "new"));
             char value[16] = {};
             EXPECT_EQ(::getxattr(path.c_str(), "user.kez", value, sizeof value), 7);
             EXPECT_FALSE(old.LeftBehind());
             EXPECT_EQ(ReadFile(path), "new");
         }},
        {"the History keeps its file: written from its start it is emptied in place",
         [](ScratchFolder& folder) {
             const std::string path = folder.Write("History.txt", kOld);
             const Follower old(path);
             FileSystem files;
             OutputFiles outputs(files);
             ASSERT_TRUE(WriteStream(outputs.OpenStream(path, OutputFiles::Stream::Write, OutputFiles::Keep::File), "new"));
             EXPECT_FALSE(old.LeftBehind());
             EXPECT_EQ(ReadFile(path), "new");
         }},
        {"a file in a folder the run may not write is emptied in place",
         [](ScratchFolder& folder) {
             // As another user than the folder's owner, who may write the file only.
             ::chmod(folder.Folder().c_str(), 0755);
             const std::string at = folder.SubFolder("locked");
             const std::string path = at + "LinkLabl.txt";
             WriteFile(path, kOld);
             const Child child = InChild([&] {
                 if (::geteuid() == 0) {
                     if (::chown(path.c_str(), 65534, 65534) != 0 || ::setgroups(0, nullptr) != 0 ||
                         ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) {
                         return 77;
                     }
                 } else if (::chmod(at.c_str(), 0555) != 0) {
                     return 77;
                 }
                 FileSystem files;
                 OutputFiles outputs(files);
                 const bool written = WriteOver(outputs, path, Overwrite::Afresh, "new");
                 return written && ReadFile(path) == "new" ? 0 : 1;
             });
             ::chmod(at.c_str(), 0755);
             if (child == Child::Skipped) GTEST_SKIP() << "no other user to run as here";
             EXPECT_EQ(child, Child::Passed);
         }},
        {"a file that is a mount point is emptied in place",
         [](ScratchFolder& folder) {
             const std::string path = folder.Write("History.txt", kOld);
             const std::string mounted = folder.Write("host-file", "the host's text");
             const Child child = InChild([&] {
                 if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                     ::mount(mounted.c_str(), path.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                     return 77;
                 }
                 FileSystem files;
                 OutputFiles outputs(files);
                 const bool written = WriteOver(outputs, path, Overwrite::Afresh, "new");
                 return written && ReadFile(path) == "new" ? 0 : 1;
             });
             if (child == Child::Skipped) GTEST_SKIP() << "no private mounts here";
             EXPECT_EQ(child, Child::Passed);
             EXPECT_EQ(ReadFile(mounted), "new");
         }},
        {"a file with other hard links is made anew, the others keep theirs",
         [](ScratchFolder& folder) {
             const std::string user = folder.Write("User.txt", kOld);
             const std::string path = folder.Path("Table.bin");
             fs::create_hard_link(user, path);
             FileSystem files;
             OutputFiles outputs(files);
             ASSERT_TRUE(WriteOver(outputs, path, Overwrite::InPlace, "new"));
             EXPECT_EQ(ReadFile(user), kOld);
             EXPECT_EQ(ReadFile(path), "new");
         }},
        {"a move to another file system replaces the target whole and takes the source away",
         [](ScratchFolder& folder) {
             const std::string path = folder.Write("Output.dta", kOld);
             const std::string other = "/dev/shm/kez-move-" + std::to_string(::getpid());
             WriteFile(other, "new");
             if (StatOf(other).st_dev == StatOf(path).st_dev) {
                 fs::remove(other);
                 GTEST_SKIP() << "no second file system here";
             }
             FileSystem files;
             OutputFiles outputs(files);
             EXPECT_TRUE(outputs.Rename(other, path));
             EXPECT_EQ(ReadFile(path), "new");
             EXPECT_FALSE(fs::exists(other));
             EXPECT_EQ(fixture::FileNames(folder.Folder()), std::vector<std::string>{"Output.dta"});
         }},
        {"a file moved from another file system keeps its permissions",
         [](ScratchFolder& folder) {
             const std::string path = folder.Path("Working.dta");
             const std::string other = "/dev/shm/kez-move-" + std::to_string(::getpid());
             WriteFile(other, "new");
             ::chmod(other.c_str(), 0604);
             if (StatOf(other).st_dev == StatOf(folder.Folder()).st_dev) {
                 fs::remove(other);
                 GTEST_SKIP() << "no second file system here";
             }
             FileSystem files;
             OutputFiles outputs(files);
             EXPECT_TRUE(outputs.Rename(other, path));
             EXPECT_EQ(ReadFile(path), "new");
             EXPECT_EQ(StatOf(path).st_mode & 07777, 0604u);
         }},
        {"a file with other hard links made anew stays its owner's",
         [](ScratchFolder& folder) {
             const std::string user = folder.Write("User.txt", kOld);
             if (::chown(user.c_str(), 4321, 4321) != 0) GTEST_SKIP() << "files cannot be given away here";
             const std::string path = folder.Path("Table.bin");
             fs::create_hard_link(user, path);
             FileSystem files;
             OutputFiles outputs(files);
             ASSERT_TRUE(WriteOver(outputs, path, Overwrite::Afresh, "new"));
             EXPECT_EQ(ReadFile(user), kOld);
             EXPECT_NE(StatOf(path).st_ino, StatOf(user).st_ino);
             EXPECT_EQ(StatOf(path).st_uid, 4321u);
             EXPECT_EQ(StatOf(path).st_gid, 4321u);
         }},
        {"root writes a file with a write bit for its group or others only; its owner may not",
         [](ScratchFolder& folder) {
             if (::geteuid() != 0) GTEST_SKIP() << "not root";
             for (const mode_t mode : {0464u, 0446u}) {
                 SCOPED_TRACE(mode);
                 const std::string path = folder.Write("MOE.txt", kOld);
                 ::chmod(path.c_str(), mode);
                 FileSystem files;
                 OutputFiles outputs(files);
                 EXPECT_TRUE(WriteOver(outputs, path, Overwrite::Afresh, "new"));
                 EXPECT_EQ(ReadFile(path), "new");
                 ::chmod(folder.Folder().c_str(), 0777);
                 const std::string own = folder.Write("Own.txt", kOld);
                 ::chmod(own.c_str(), mode);
                 ::chown(own.c_str(), 65534, 65534);
                 const Child child = InChild([&] {
                     if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
                         ::setresuid(65534, 65534, 65534) != 0) {
                         return 77;
                     }
                     FileSystem childFiles;
                     OutputFiles childOutputs(childFiles);
                     errno = 0;
                     const bool written = WriteOver(childOutputs, own, Overwrite::Afresh, "new");
                     return !written && errno == EACCES ? 0 : 1;
                 });
                 if (child != Child::Skipped) {
                     EXPECT_EQ(child, Child::Passed);
                 }
                 EXPECT_EQ(ReadFile(own), kOld);
             }
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rule);
        ScratchFolder folder;
        row.check(folder);
    }
}

// A character device of the test's own, or none where devices cannot be made
// (the test is then skipped).
bool MakeDevice(const std::string& path) {
    return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0 &&  // the null device's numbers
           ::access(path.c_str(), W_OK) == 0 && [&] {
               const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
               return fd >= 0 && ::close(fd) == 0;
           }();
}

// What a link at an output's name leads to decides what the door does: a
// character device is written through and never replaced, renamed or removed;
// a folder, a pipe or a loop of links is refused for every write; a link is
// removed itself whatever it leads to. A pipe or a folder standing at the name
// itself is refused too (a pipe without a reader would hold the run).
TEST(OutputFiles, WhatALinkLeadsToDecidesWhatIsDone) {
    enum class Lead { Device, Folder, Pipe, Loop, PipeItself, FolderItself };
    const struct {
        const char* what;
        Lead lead;
    } rows[] = {
        {"a link to a character device", Lead::Device}, {"a link to a folder", Lead::Folder},
        {"a link to a pipe", Lead::Pipe},               {"a loop of links", Lead::Loop},
        {"a pipe at the name", Lead::PipeItself},       {"a folder at the name", Lead::FolderItself},
    };
    for (const bool inRun : {false, true}) {
        for (const auto& row : rows) {
            for (const Way& way : Ways()) {
                SCOPED_TRACE(std::string(way.name) + " at " + row.what + (inRun ? " in a run" : ""));
                ScratchFolder folder;
                const std::string output = folder.Path("TranLoad.txt");
                const std::string planner = folder.SubFolder("planner");
                std::string target = planner + "thing";
                int reader = -1;
                switch (row.lead) {
                    case Lead::Device:
                        if (!MakeDevice(target)) {
                            // This row only: the folder, pipe and loop rows still run.
                            std::cout << "[  SKIPPED ROW ] " << row.what << ": no device can be made here\n";
                            continue;
                        }
                        break;
                    case Lead::Folder: fs::create_directory(target); break;
                    case Lead::Pipe:
                    case Lead::PipeItself:
                        if (row.lead == Lead::PipeItself) target = output;
                        ASSERT_EQ(::mkfifo(target.c_str(), 0666), 0);
                        // A reader, so that an open for writing would not wait: a wrong open shows as a write.
                        reader = ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                        break;
                    case Lead::Loop:
                        fs::create_symlink(planner + "x2", planner + "x1");
                        fs::create_symlink(output, planner + "x2");
                        target = planner + "x1";
                        break;
                    case Lead::FolderItself: fs::create_directory(output); break;
                }
                if (row.lead != Lead::PipeItself && row.lead != Lead::FolderItself) fs::create_symlink(target, output);
                const struct stat before = StatOf(target);
                FileSystem files;
                OutputFiles outputs(files);
                if (inRun) outputs.BeginRun();

                const bool written = way.write(outputs, output, folder.Write("work.tmp", "new"));
                if (inRun) {
                    EXPECT_TRUE(outputs.EndRun().empty());
                }

                EXPECT_EQ(written, row.lead == Lead::Device);
                EXPECT_EQ((StatOf(target).st_mode & S_IFMT), (before.st_mode & S_IFMT));
                EXPECT_EQ(StatOf(target).st_ino, before.st_ino);
                if (row.lead != Lead::PipeItself && row.lead != Lead::FolderItself) {
                    EXPECT_EQ(fs::read_symlink(output), fs::path(target));
                    EXPECT_TRUE(outputs.Remove(output));
                    EXPECT_FALSE(fs::exists(fs::symlink_status(output)));
                    EXPECT_EQ(StatOf(target).st_ino, before.st_ino);
                } else {
                    EXPECT_FALSE(outputs.Remove(output));
                }
                if (reader >= 0) ::close(reader);
            }
        }
    }
}

// A name means the file a read of it finds: of the names of the folder equal to
// it without regard to case, the smallest. Every writer writes into that file and
// makes no second one; the work file of a whole-file replacement is its own only
// in the spelling the run makes, never a planner's file of another case.
TEST(OutputFiles, AWriteGoesToTheFileAReadOfTheNameFinds) {
    for (const Way& way : Ways()) {
        SCOPED_TRACE(way.name);
        ScratchFolder folder;
        const std::string twin = folder.Write("TTIMES.TMP", kOld);
        const std::string other = folder.Write("ttimes.tmp", "the other twin");
        FileSystem files;
        OutputFiles outputs(files);
        ASSERT_EQ(files.Resolve(folder.Path("TTimes.tmp")), twin);

        ASSERT_TRUE(way.write(outputs, folder.Path("TTimes.tmp"), folder.Path("work.tmp")));

        EXPECT_EQ(ReadFile(twin), way.after);
        EXPECT_EQ(ReadFile(other), "the other twin");
        EXPECT_FALSE(fixture::FileExists(folder.Path("TTimes.tmp")));
    }
    ScratchFolder folder;
    const std::string planners = folder.Write(".ADDDISTANCE.TXT.PART", "the planner's text");
    FileSystem files;
    OutputFiles outputs(files);
    const OutputName work = outputs.Look(folder.Path(".AddDistance.txt.part"));
    EXPECT_EQ(work.path, folder.Path(".AddDistance.txt.part"));
    EXPECT_EQ(work.at, Standing::Nothing);
    ASSERT_TRUE(WriteStream(outputs.OpenStream(work.path, OutputFiles::Stream::Write), "table"));
    EXPECT_TRUE(outputs.Rename(work.path, folder.Path("AddDistance.txt")));
    EXPECT_EQ(ReadFile(folder.Path("AddDistance.txt")), "table");
    EXPECT_EQ(ReadFile(planners), "the planner's text");
}

}  // namespace
}  // namespace kez
