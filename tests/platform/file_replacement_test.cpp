// A replacement file takes the target's name only when committed: until then,
// and after a failure, the target holds what it held and no work file stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/file_replacement.h"
#include "platform/files.h"
#include "platform/output_files.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::FileNames;
using fixture::ReadFile;
using fixture::ScratchFolder;
using fixture::WriteFile;
namespace fs = std::filesystem;

void WriteWork(const FileReplacement& r, const std::string& text) { WriteFile(r.WorkPath(), text); }

TEST(FileReplacement, TheTargetChangesOnlyOnCommit) {
    struct Case {
        const char* what;
        bool targetExists;
        bool commit;
    } cases[] = {
        {"committed over a target", true, true},
        {"committed, no target before", false, true},
        {"given up over a target", true, false},
        {"given up, no target before", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScratchFolder folder;
        FileSystem files;
        OutputFiles outputs(files);
        if (c.targetExists) folder.Write("Table.txt", "before");
        const std::vector<std::string> namesBefore = FileNames(folder.Folder());
        {
            FileReplacement r(outputs, folder.Path("Table.txt"));
            WriteWork(r, "part");
            EXPECT_EQ(ReadFile(folder.Path("Table.txt")), c.targetExists ? "before" : "");  // untouched while written
            WriteWork(r, "whole");
            if (c.commit) {
                EXPECT_TRUE(r.Commit());
            }
        }  // an uncommitted replacement gives up when it goes
        if (c.commit) {
            EXPECT_EQ(ReadFile(folder.Path("Table.txt")), "whole");
            EXPECT_EQ(FileNames(folder.Folder()), std::vector<std::string>{"Table.txt"});
        } else {
            EXPECT_EQ(FileNames(folder.Folder()), namesBefore);
            if (c.targetExists) {
                EXPECT_EQ(ReadFile(folder.Path("Table.txt")), "before");
            }
        }
    }
}

// The user's spelling of the name and a link to the table are kept.
TEST(FileReplacement, AFileOfAnotherCaseAndALinkKeepTheirNames) {
    ScratchFolder folder;
    FileSystem files;
    OutputFiles outputs(files);
    folder.Write("addvtrips.TXT", "before");
    folder.Write("elsewhere.txt", "linked before");
    fs::create_symlink(folder.Path("elsewhere.txt"), folder.Path("Linked.txt"));

    FileReplacement byCase(outputs, folder.Path("AddVTrips.txt"));
    WriteWork(byCase, "after");
    ASSERT_TRUE(byCase.Commit());
    FileReplacement byLink(outputs, folder.Path("Linked.txt"));
    WriteWork(byLink, "linked after");
    ASSERT_TRUE(byLink.Commit());

    EXPECT_EQ(FileNames(folder.Folder()), (std::vector<std::string>{"Linked.txt", "addvtrips.TXT", "elsewhere.txt"}));
    EXPECT_EQ(ReadFile(folder.Path("addvtrips.TXT")), "after");
    EXPECT_TRUE(fs::is_symlink(folder.Path("Linked.txt")));
    EXPECT_EQ(ReadFile(folder.Path("elsewhere.txt")), "linked after");
}

// A commit that cannot rename (a folder where the file should be; so also when
// run as root) fails and removes its work file.
TEST(FileReplacement, AFailedCommitLeavesNoWorkFile) {
    ScratchFolder folder;
    FileSystem files;
    OutputFiles outputs(files);
    folder.SubFolder("Table.txt");
    folder.Write("Table.txt/inside.txt", "kept");
    FileReplacement r(outputs, folder.Path("Table.txt"));
    WriteWork(r, "whole");
    EXPECT_FALSE(r.Commit());
    EXPECT_EQ(FileNames(folder.Folder()), std::vector<std::string>{"Table.txt"});
    EXPECT_EQ(ReadFile(folder.Path("Table.txt/inside.txt")), "kept");
}

}  // namespace
}  // namespace kez
