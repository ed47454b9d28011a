// A fresh, empty folder for one test, removed with everything in it afterwards.
#pragma once

#include <string>

namespace kez::fixtures {

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // The folder, ending with the separator.
    const std::string& path() const { return path_; }
    // Write `text` byte for byte into the folder's file `name`; returns its path.
    std::string Write(const std::string& name, const std::string& text) const;
    // The whole content of a file ("" when it cannot be read).
    static std::string Read(const std::string& file);

private:
    std::string path_;
};

}  // namespace kez::fixtures
