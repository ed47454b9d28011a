// What a file keeps however the run writes it: its permissions, owner, group,
// ACL and extended attributes (an ACL is kept as the extended attribute the
// system stores it in). Read from a file that stands at an output's name, and
// given to the file that takes its place; where the run's user may not give
// them all, the caller writes the old file in place instead.
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace kez {

struct FileAttributes {
    mode_t mode = 0;  // the permission bits (07777)
    uid_t owner = 0;
    gid_t group = 0;
    // Every extended attribute, name and value (the ACL's included).
    std::vector<std::pair<std::string, std::string>> extended;
};

// The attributes of the file `path` leads to; false (errno kept) when they cannot be read.
bool ReadAttributes(const std::string& path, FileAttributes& attributes);
// The same of an open file.
bool ReadAttributes(int fd, FileAttributes& attributes);
// `attributes` given to the open file `fd`: owner and group first, then the
// extended attributes, then the permissions. False (errno kept) when one of them
// cannot be given (another owner for a user who is not root, a group the user is
// not in, an attribute the file system or the user may not set).
bool GiveAttributes(int fd, const FileAttributes& attributes);

}  // namespace kez
