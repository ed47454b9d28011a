// Opening a file the run reads. A planner's input is a regular file; anything
// else at its name is refused before it can hold the run: a pipe holds its open
// until a writer comes (and a Ctrl-C cannot end a wait in the open), a terminal
// holds a read, and a device such as "/dev/zero" never ends one. The open itself
// never waits, and a device is never opened at all.
#pragma once

#include <sys/types.h>

#include <string>

namespace kez {

// A descriptor open to read the regular file `path` leads to (links followed),
// or -1 with errno set: the open's own error, or EISDIR for a folder and EINVAL
// for anything else that is no regular file, `what` (when given) then saying
// what stands there ("a pipe", "a character device", ...; "" otherwise).
int OpenInput(const std::string& path, std::string* what = nullptr);

// "a folder", "a pipe", "a socket", "a character device", "a block device" for
// the kind of file `mode` gives; "" for a regular file.
std::string NotAFileWord(mode_t mode);

// The detail of an input refused as no regular file, after its name: "is a
// pipe, not a file; an input is read from a regular file only: ...".
std::string NotAFileDetail(const std::string& what);

}  // namespace kez
