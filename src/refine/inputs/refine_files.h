// Small file helpers of the refinement: whole-file reads and writes of the work
// files, and the fatal error that names a file.
#pragma once

#include <string>
#include <string_view>

namespace kez {

struct Context;
class FileSystem;
class OutputFiles;

// The whole file a read of `path` finds (its name of any case), into `text`,
// without a leading byte-order mark; false when it cannot be read.
bool ReadWholeFile(FileSystem& files, const std::string& path, std::string& text);
// Write `text` as the whole file; false when it cannot be written completely.
bool WriteWholeFile(OutputFiles& outputs, const std::string& path, std::string_view text);
// Fatal error "Cannot find <name>" / "Problem reading <name>" / "Cannot write <name>",
// the detail naming the file and what went wrong (for a write, from errno).
void CannotFind(Context& ctx, const std::string& path);
void ProblemReading(Context& ctx, const std::string& path);
void CannotWrite(Context& ctx, const std::string& path);

}  // namespace kez
