// A file known by its device and inode: every name that leads to it, through
// symbolic or hard links, is the same file; another file with the same bytes is not.
#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;
using fixture::ScratchFolder;

TEST(FileIdentity, EveryNameOfAFileIsThatFile) {
    ScratchFolder scratch;
    scratch.SubFolder("Reports");
    const std::string output = scratch.Write("Reports/Output.dta", "network");
    const std::string copy = scratch.Write("Copy.dta", "network");
    fs::create_symlink("Reports/Output.dta", scratch.Path("Town.dta"));
    fs::create_hard_link(output, scratch.Path("Hard.dta"));
    fs::create_directory_symlink("Reports", scratch.Path("Linked"));
    fs::create_symlink("Reports/Gone.dta", scratch.Path("Dangling.dta"));

    const std::optional<FileIdentity> id = IdentityOf(output);
    ASSERT_TRUE(id.has_value());
    for (const char* name : {"Town.dta", "Hard.dta", "Linked/Output.dta", "Reports/../Reports/Output.dta"}) {
        EXPECT_EQ(IdentityOf(scratch.Path(name)), id) << name;
    }
    EXPECT_NE(IdentityOf(copy), id);
    EXPECT_FALSE(IdentityOf(scratch.Path("Dangling.dta")).has_value());
    EXPECT_FALSE(IdentityOf(scratch.Path("Missing.dta")).has_value());

    std::vector<std::string> names = NamesOfFileIn(scratch.Folder(), *id);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Hard.dta", "Town.dta"}));
    EXPECT_EQ(NamesOfFileIn(scratch.Path("Linked"), *id), std::vector<std::string>{"Output.dta"});
    EXPECT_TRUE(NamesOfFileIn(scratch.Path("Missing"), *id).empty());
}

}  // namespace
}  // namespace kez
