// The one scratch project folder of a fuzzing process: "project/", "reports/" and
// "temp/" under a fresh temporary folder, made once and removed when the process
// exits. Every input overwrites the same few files, so the disk use does not grow.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace kez::fuzz {

class ScratchProject {
public:
    static const ScratchProject& Get() {
        static const ScratchProject project;
        return project;
    }

    std::string project() const { return root_ + "project/"; }
    std::string reports() const { return root_ + "reports/"; }
    std::string temp() const { return root_ + "temp/"; }

    // A "LinkLabl.txt" line: the label in 30 characters, a blank, the link in 8.
    static std::string LinkLabelLine(const std::string& label, int link) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%-30s %8d\r\n", label.c_str(), link);
        return buf;
    }

    // Write `text` byte for byte into folder + name.
    static void Write(const std::string& folder, const std::string& name, const std::string& text) {
        std::ofstream out(folder + name, std::ios::binary | std::ios::trunc);
        out << text;
    }

private:
    ScratchProject() {
        char name[] = "/tmp/kez-fuzz-XXXXXX";
        const char* made = ::mkdtemp(name);
        if (made == nullptr) std::abort();
        root_ = std::string(made) + "/";
        for (const char* sub : {"project", "reports", "temp"}) std::filesystem::create_directories(root_ + sub);
    }
    ~ScratchProject() {
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    std::string root_;
};

}  // namespace kez::fuzz
