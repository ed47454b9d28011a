// The detail line of a fatal message about a file: the file as the program
// opened it, the line where the reader knows it, then what went wrong there.
// "/project/Town.dta line 12: IO error", as the table readers name a row. The
// composed box shortens a long
// folder rather than the file's own name (see ComposeFatalText).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/output_files.h"

namespace kez {

// `file` (in quotes where a blank at an end of its name would not show,
// ShownName), " line N" when `line` is positive, and ": what" when `what` is
// not empty.
std::string FileDetail(std::string_view file, std::int64_t line = 0, std::string_view what = {});

// The detail of an input that a switch asks for and that is not there:
// "/p/AddTiming.txt: not found; AddTiming = Y reads it".
std::string SwitchFileDetail(std::string_view file, std::string_view key);

// A detail that names a file in a folder and is longer than `room` characters
// loses the middle of its folder ("/home/.../Town.dta line 12: IO error"): the
// file's own name and what follows it are what the user needs. A detail without
// a folder separator, or whose name alone does not fit, is returned whole (for
// the caller's plain cut).
std::string ShortenFolder(std::string_view detail, std::size_t room);

// Why a file could not be created in its folder, from the door's answers for
// the folder's name (`folder`) and for the file's (`file`) and the error of the
// attempt: "folder does not exist", "not a folder: a file stands where the
// folder should be", "folder exists but cannot be written (reason)"; or, in a
// folder that takes files, "cannot be replaced (reason)" when something stands
// at the file's name (a folder, a file protected from writing), else "cannot be
// created (reason)".
std::string FolderProblem(const OutputName& folder, const OutputName& file, int error);

// Why a file could not be created or written, from the error of the attempt:
// "not written: its folder does not exist" (ENOENT: a make of a file finds its
// folder missing), "...: its folder is a file" (ENOTDIR), or "not written: " and
// the system's text of the error.
std::string WriteProblem(int error);

// The detail of a failed write: "<path>: not written: <reason>" (WriteProblem).
std::string NotWritten(const std::string& path, int error);

}  // namespace kez
