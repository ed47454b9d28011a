// The lines of the record of set-aside links (set_aside_record.h) and the paths
// they name, shared by the record itself (set_aside_record.cpp) and the run's
// start that acts on it (put_back.cpp); nothing else includes this.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_identity.h"
#include "platform/set_aside_record.h"

namespace kez::set_aside {

// One entry a line: its kind, a tab, "." (the folder the record lies in) or, in
// a record of an earlier version, the word of the run's folder the name lies
// in, a tab and the name relative to that folder (or, for a name in none of the
// run's folders, the whole path alone, beginning with the separator), then the
// entry's fields, each after a tab: a link's text; a run's file as it was made
// ("inode/seconds.nanoseconds" of its birth; where the file system keeps none,
// "inode/-/type:hex" of the handle it gives the file, "inode/-" where it gives
// none either), and for one moved to the name whole its length and modification
// time. A "file" entry of a work name gives the work file as it was made; one
// of a name that is neither a link's nor a work file's, a planner's file being
// written in place, and a "whole" entry of it that file once synced. A
// backslash, tab or line end inside a name or text is escaped. The record's
// first line is the folder it lies in as that was made, so that a copy of the
// folder (which copied the files at its names too) is told from it whatever
// becomes of the record's own file. A link's entry gives, after its text, the
// file it led to when it was set aside ("device/inode", "-" where it led
// nowhere; not in a record of an earlier version). Each line of this version
// ends with its check: a tab, kCheck and the 16 hexadecimal digits of the sum
// (text_sum.h) of the line before that tab. A line whose check does not hold,
// or one without a check in a record whose first line carries one, makes the
// whole record one not acted on; in a record of an earlier version a line
// without one is read as it was (and one with its check, added by a start, as
// its check tells).
inline constexpr std::string_view kLink = "link";
inline constexpr std::string_view kBack = "back";
inline constexpr std::string_view kWork = "work";
inline constexpr std::string_view kGone = "gone";
inline constexpr std::string_view kFile = "file";
inline constexpr std::string_view kWhole = "whole";
inline constexpr std::string_view kSelf = "kez-set-aside";
// The word of the folder a record lies in.
inline constexpr std::string_view kHere = ".";
// What a line's check begins with.
inline constexpr std::string_view kCheck = "#";

// The entry `kind` of `name` with its fields, as one whole line.
std::string Line(std::string_view kind, const RecordedName& name, const std::vector<std::string>& fields);
// The fields of a run's file: as it was made, then (moved there whole) its
// length and modification time.
std::vector<std::string> FileFields(const RunFile& file);
// The fields of a file written in place: as it was made, the texts it held
// and was to hold, and how a start found it once it named it.
std::vector<std::string> InPlaceFields(const InPlaceFile& entry);
// The record's first line: its folder as it was made.
std::string SelfLine(const RunFile& self);
// The file a link leads to as its entry records it.
std::string TargetField(const std::optional<FileIdentity>& target);

// The folder `folder` as it was made, none when it cannot be looked at.
std::optional<RunFile> FolderMade(const std::string& folder);
// The folder's entry for a file made or removed in it is on disk.
void SyncFolder(const std::string& folder);
// The record kept in `folder`.
std::string RecordFile(const std::string& folder);
// `text` written to `fd` whole.
bool WriteWhole(int fd, const std::string& text);
// What the link at `path` says ("" when it cannot be read).
std::string ReadLinkText(const std::string& path);

// A name with its folder as the system finds it (links and parents' names
// followed).
std::string ResolvedPath(const std::string& path);
// The folders as the system finds them; whole (from the folder the process
// is in).
HeldFolders ResolvedFolders(const HeldFolders& held);
HeldFolders WholeFolders(const HeldFolders& held);
// The name of `path` relative to `folder` when it lies in it: below it, never
// through a parent's name ("..").
std::optional<std::string> Within(const std::string& path, const std::string& folder);
// The folder of `folders` (as the system finds them) that `path` (the same)
// lies in, the innermost where one lies in another, and its name there; none
// when it lies in none of them.
std::optional<std::size_t> FolderHolding(const std::vector<std::string>& folders, const std::string& path,
                                         std::string& rest);

}  // namespace kez::set_aside
