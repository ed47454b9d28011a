// Text output of the Add-file readers and writers: a file is built in memory
// with CR LF line ends and then written or appended in one go. A file that
// cannot be created or written raises FileError naming it.
#pragma once

#include <string>
#include <string_view>

namespace kez {

class OutputFiles;

class TextOutput {
public:
    TextOutput& Line(std::string_view text = {});
    TextOutput& Text(std::string_view text);
    const std::string& Data() const { return data_; }
    std::string TakeData() { return std::move(data_); }
    bool Empty() const { return data_.empty(); }

    // Create (or replace) `path` with the text, or append the text to it.
    void WriteTo(OutputFiles& outputs, const std::string& path) const;
    void AppendTo(OutputFiles& outputs, const std::string& path) const;

private:
    std::string data_;
};

// Delete `path` (any case) when it exists; FileError when it stays.
void RemoveIfExists(OutputFiles& outputs, const std::string& path);

}  // namespace kez
