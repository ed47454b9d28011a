// A small tmpfs mounted on a folder while the object lives, for the tests of a
// disk that fills (or, read-only, of a folder nothing can be written in).
// Mounting needs root; elsewhere Mounted() is false and the test skips what needs it.
#pragma once

#include <sys/mount.h>

#include <string>

namespace kez::fixture {

class SmallDisk {
public:
    SmallDisk(const std::string& folder, int kilobytes, bool readOnly = false) : folder_(folder) {
        const std::string options = "size=" + std::to_string(kilobytes) + "k";
        mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) == 0;
    }
    ~SmallDisk() {
        if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;
    bool Mounted() const { return mounted_; }

private:
    std::string folder_;
    bool mounted_ = false;
};

}  // namespace kez::fixture
