// The file system's own attributes that forbid a change whatever the mode says:
// a file or folder marked immutable, or append-only (chattr +i, +a).
#pragma once

#include <string>

namespace kez {

// "immutable" or "append-only" when the file or folder `path` leads to (links
// followed) carries that attribute; "" when it carries neither, or where the
// file system keeps no such attributes or the file cannot be opened to ask.
std::string LockingAttribute(const std::string& path);

// What to do about the attribute `attribute` (LockingAttribute's word):
// "clear it (chattr -i)", or "-a" for append-only.
std::string AttributeAdvice(const std::string& attribute);

}  // namespace kez
