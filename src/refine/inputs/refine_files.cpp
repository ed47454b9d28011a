/*
 * Whole-file reads go through a TextReader opened on the resolved name, and whole-file writes go
 * through an OutputFiles write stream. Each of the three error helpers raises a fatal error whose
 * detail names the file. The write helper captures errno on entry, before building its message
 * strings can change it.
 */
#include "refine/inputs/refine_files.h"

#include <cerrno>
#include <cstdio>

#include "model/messages/file_detail.h"
#include "model/messages/messages.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "platform/text_reader.h"

namespace kez {

bool ReadWholeFile(FileSystem& files, const std::string& path, std::string& text) {
    // Read as every input is: a pipe or a device at the name is refused, never waited on.
    TextReader reader;
    if (!reader.Open(files.Resolve(path))) return false;
    text = reader.TakeData();
    return true;
}

namespace {

// A stream that never opened yields false at once. An opened stream is always closed, even after a
// short write. Success needs both every byte written and a zero result from closing.
bool PutWhole(OutputFiles& outputs, std::FILE* out, std::string_view text) {
    if (out == nullptr) return false;
    const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    return outputs.CloseStream(out) == 0 && written;
}

}  // namespace

bool WriteWholeFile(OutputFiles& outputs, const std::string& path, std::string_view text) {
    return PutWhole(outputs, outputs.OpenStream(path, OutputFiles::Stream::Write), text);
}


void CannotFind(Context& ctx, const std::string& path) {
    ShowFatalError(ctx, "Cannot find " + path, FileDetail(path, 0, "not found"), 0);
}
void ProblemReading(Context& ctx, const std::string& path) {
    ShowFatalError(ctx, "Problem reading " + path, FileDetail(path, 0, "not read as the refinement reads it"), 0);
}
void CannotWrite(Context& ctx, const std::string& path) {
    const int error = errno;
    ShowFatalError(ctx, "Cannot write " + path, NotWritten(path, error), 0);
}

}  // namespace kez
