// Scratch folders for tests that read and write files.
#include "support/scratch_folder.h"

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kez::fixtures {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    static std::atomic<int> serial{0};
    const fs::path base = fs::temp_directory_path() /
                          ("kez-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial.fetch_add(1)));
    fs::remove_all(base);
    fs::create_directories(base);
    path_ = base.string() + "/";
}

ScratchFolder::~ScratchFolder() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& text) const {
    const std::string file = path_ + name;
    std::ofstream out(file, std::ios::binary);
    out << text;
    return file;
}

std::string ScratchFolder::Read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

}  // namespace kez::fixtures
