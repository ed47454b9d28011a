/*
 * Buffers text in memory and puts it into a file through OutputFiles with a single open, write and
 * close, and removes files that must not stay.
 */
#include "model/tables/add_files_text.h"

#include <cerrno>
#include <cstdio>

#include "model/messages/step_guard.h"
#include "platform/files.h"
#include "platform/output_files.h"

namespace kez {

// Every line ends in CR LF, whatever the platform.
TextOutput& TextOutput::Line(std::string_view text) {
    data_.append(text);
    data_.append("\r\n");
    return *this;
}

TextOutput& TextOutput::Text(std::string_view text) {
    data_.append(text);
    return *this;
}

namespace {

// The errno of the first failure is kept: a failed open, else a short write. A close failure
// supplies the errno only when the write went well. The stream is closed even after a short write.
void Put(OutputFiles& outputs, const std::string& path, const std::string& data, OutputFiles::Stream how) {
    const std::string target = outputs.Files().Resolve(path);
    std::FILE* f = outputs.OpenStream(target, how);
    bool ok = f != nullptr;
    int error = ok ? 0 : errno;
    if (ok) {
        ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
        if (!ok) error = errno;
        if (outputs.CloseStream(f) != 0) {
            if (ok) error = errno;
            ok = false;
        }
    }
    // Any failure throws WriteFailure naming the resolved path, not the path given.
    if (!ok) throw WriteFailure(target, "Cannot write file!", error);
}

}  // namespace

void TextOutput::WriteTo(OutputFiles& outputs, const std::string& path) const {
    Put(outputs, path, data_, OutputFiles::Stream::Write);
}

void TextOutput::AppendTo(OutputFiles& outputs, const std::string& path) const {
    Put(outputs, path, data_, OutputFiles::Stream::Append);
}

void RemoveIfExists(OutputFiles& outputs, const std::string& path) {
    if (!outputs.Files().Exists(path)) return;
    // A file that exists but cannot be removed throws FileError rather than staying to be read as
    // current.
    if (!outputs.Remove(path)) throw FileError(path, "Cannot delete " + path);
}

}  // namespace kez
