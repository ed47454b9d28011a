#include "model/tables/add_files_text.h"

#include <cerrno>
#include <cstdio>

#include "model/messages/step_guard.h"
#include "platform/files.h"

namespace kez {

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

void Put(FileSystem& files, const std::string& path, const std::string& data, const char* mode) {
    const std::string target = files.Resolve(path);
    std::FILE* f = std::fopen(target.c_str(), mode);
    bool ok = f != nullptr;
    int error = ok ? 0 : errno;
    if (ok) {
        ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
        if (!ok) error = errno;
        if (std::fclose(f) != 0) {
            if (ok) error = errno;
            ok = false;
        }
    }
    files.Invalidate(target);
    if (!ok) throw WriteFailure(target, "Cannot write file!", error);
}

}  // namespace

void TextOutput::WriteTo(FileSystem& files, const std::string& path) const { Put(files, path, data_, "wb"); }

void TextOutput::AppendTo(FileSystem& files, const std::string& path) const { Put(files, path, data_, "ab"); }

void RemoveIfExists(FileSystem& files, const std::string& path) {
    if (!files.Exists(path)) return;
    if (!files.Remove(path)) throw FileError(path, "Cannot delete " + path);
}

}  // namespace kez
