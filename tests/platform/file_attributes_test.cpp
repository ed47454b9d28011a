// What a file at an output's name keeps however the run writes it: permissions,
// owner, group, ACL and extended attributes; where the run's user may not give
// them to a new file, the file is written in place and keeps them as it is.
#include "platform/file_attributes.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/positioned_io.h"
#include "support/child_process.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ReadFile;
using fixture::ScratchFolder;
using fixture::WriteFile;

constexpr const char* kAcl = "system.posix_acl_access";

// An access ACL as the system stores it: the owner rw, the user 1234 r, the
// group r, the mask r, others nothing (mode 0640).
std::string AclBytes() {
    struct Entry {
        std::uint16_t tag;
        std::uint16_t perm;
        std::uint32_t id;
    };
    const std::uint32_t version = 2;
    const Entry entries[] = {{0x01, 6, 0xFFFFFFFF}, {0x02, 4, 1234}, {0x04, 4, 0xFFFFFFFF},
                             {0x10, 4, 0xFFFFFFFF}, {0x20, 0, 0xFFFFFFFF}};
    std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
    bytes.append(reinterpret_cast<const char*>(entries), sizeof entries);
    return bytes;
}

std::string Attribute(const std::string& path, const char* name) {
    char value[256] = {};
    const ssize_t got = ::getxattr(path.c_str(), name, value, sizeof value);
    return got < 0 ? "(none)" : std::string(value, static_cast<std::size_t>(got));
}

// What a planner may have given a file, as seen from outside.
struct Seen {
    unsigned mode;
    uid_t owner;
    gid_t group;
    std::string note;
    std::string acl;
    bool operator==(const Seen&) const = default;
};

Seen SeenOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return {static_cast<unsigned>(st.st_mode & 07777), st.st_uid, st.st_gid, Attribute(path, "user.note"),
            Attribute(path, kAcl)};
}

std::ostream& operator<<(std::ostream& out, const Seen& s) {
    return out << std::oct << s.mode << std::dec << " " << s.owner << ":" << s.group << " note " << s.note << " acl "
               << s.acl.size() << " bytes";
}

bool WriteOver(OutputFiles& outputs, const std::string& path, Overwrite how, const std::string& text) {
    bool cut = false;
    const int fd = outputs.OpenToWriteOver(path, how, cut);
    if (fd < 0) return false;
    std::size_t written = 0;
    const bool ok = WriteFully(fd, text.data(), text.size(), written) == 0;
    return CutAndClose(fd, cut, written) == 0 && ok;
}

bool Replace(OutputFiles& outputs, const std::string& path, const std::string& text) {
    FileReplacement replacement(outputs, path);
    std::FILE* f = replacement.OpenWork();
    if (f == nullptr) return false;
    const bool ok = std::fputs(text.c_str(), f) >= 0;
    return std::fclose(f) == 0 && ok && replacement.Commit();
}

// Every way a run writes a name where a file stood before it: the file after the
// run has the permissions, owner, group, ACL and extended attribute it had.
TEST(FileAttributes, AnOutputKeepsWhatItsFileHadHoweverTheRunWritesIt) {
    const struct {
        const char* way;
        std::function<bool(OutputFiles&, const std::string& path, const ScratchFolder&)> write;
    } rows[] = {
        {"written from its start", [](OutputFiles& o, const std::string& path,
                                      const ScratchFolder&) { return WriteOver(o, path, Overwrite::Afresh, "new"); }},
        {"written over in place", [](OutputFiles& o, const std::string& path,
                                     const ScratchFolder&) { return WriteOver(o, path, Overwrite::InPlace, "new"); }},
        {"replaced whole by a work file", [](OutputFiles& o, const std::string& path,
                                             const ScratchFolder&) { return Replace(o, path, "new"); }},
        {"deleted as a stale result, then written again",
         [](OutputFiles& o, const std::string& path, const ScratchFolder&) {
             return o.Remove(path, OutputFiles::Link::Delete) && WriteOver(o, path, Overwrite::Afresh, "new");
         }},
        {"moved to a work name, then written again",
         [](OutputFiles& o, const std::string& path, const ScratchFolder& folder) {
             return o.Rename(path, folder.Path("Working.dta")) && WriteOver(o, path, Overwrite::Afresh, "new");
         }},
        {"moved to a work name and back",
         [](OutputFiles& o, const std::string& path, const ScratchFolder& folder) {
             return o.Rename(path, folder.Path("Working.dta")) && WriteOver(o, folder.Path("Working.dta"), Overwrite::Afresh, "new") &&
                    o.Rename(folder.Path("Working.dta"), path);
         }},
        {"replaced by a file moved from another file system",
         [](OutputFiles& o, const std::string& path, const ScratchFolder&) {
             const std::string other = "/dev/shm/kez-attributes-" + std::to_string(::getpid());
             WriteFile(other, "new");
             return o.Rename(other, path);
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.way);
        ScratchFolder folder;
        const std::string path = folder.Write("MOE.txt", "old text");
        ::chmod(path.c_str(), 0600);
        (void)::chown(path.c_str(), 1234, 1234);
        (void)::setxattr(path.c_str(), "user.note", "mine", 4, 0);
        const std::string acl = AclBytes();
        (void)::setxattr(path.c_str(), kAcl, acl.data(), acl.size(), 0);
        const Seen before = SeenOf(path);
        FileSystem files;
        OutputFiles outputs(files);
        outputs.BeginRun();

        ASSERT_TRUE(row.write(outputs, path, folder));
        EXPECT_TRUE(outputs.EndRun().empty());

        EXPECT_EQ(ReadFile(path), "new");
        EXPECT_EQ(SeenOf(path), before);
    }
}

// A user who may not give a new file the owner of the file at the name (any
// user but root, for a file of another's): the run writes that file in place,
// and it stays the other's.
TEST(FileAttributes, AFileTheRunCannotMakeAgainWithItsOwnerIsWrittenInPlace) {
    ScratchFolder folder;
    ::chmod(folder.Folder().c_str(), 0777);
    const std::string path = folder.Write("AddDistance.txt", "old text");
    ::chmod(path.c_str(), 0666);  // root's, writable by all
    struct stat before {};
    ::stat(path.c_str(), &before);
    const fixture::Child child = fixture::AsNobody([&] {
        FileSystem files;
        OutputFiles outputs(files);
        return Replace(outputs, path, "new") ? 0 : 1;
    });
    if (child == fixture::Child::Skipped) GTEST_SKIP() << "no other user to run as here";
    EXPECT_EQ(child, fixture::Child::Passed);
    struct stat after {};
    ::stat(path.c_str(), &after);
    EXPECT_EQ(ReadFile(path), "new");
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(fixture::FileNames(folder.Folder()), std::vector<std::string>{"AddDistance.txt"});
}

}  // namespace
}  // namespace kez
