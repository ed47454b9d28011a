// A file as the system knows it, whatever path leads to it: its device and
// inode, symbolic links followed. Two names, a link and its target, or two hard
// links are one file when their identities are equal.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kez {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    bool operator==(const FileIdentity&) const = default;
};

// The file `path` leads to, links followed; none when it cannot be looked at
// (missing, a dangling link, a folder that may not be searched).
std::optional<FileIdentity> IdentityOf(const std::string& path);

// Whether the name `path` itself (a link not followed) is a mount point: a file
// or folder mounted there (a bind mount), on another mount than the folder that
// holds the name. What is written or moved to such a name goes into the
// mounted file in place; the name itself cannot be moved away or removed.
bool IsMountPoint(const std::string& path);

// The names in `folder` ("" is the current folder) that lead to the file `id`,
// links followed, in the order the folder lists them; none when the folder
// cannot be listed.
std::vector<std::string> NamesOfFileIn(const std::string& folder, const FileIdentity& id);

}  // namespace kez
