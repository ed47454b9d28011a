// Files written over from their start: empty from the open on (emptied, or made
// anew where no one can tell), or rewritten in place and cut at the close.
#include "platform/positioned_io.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/files.h"
#include "platform/output_files.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

using fixture::ReadFile;

// What the file holds between the writes and the close (all that a killed writer
// leaves), and after the close, for each way of writing over a longer file, a
// shorter one and none.
TEST(PositionedIo, AFileWrittenOverHoldsItsOwnTextAfreshAndAnEarlierTailInPlace) {
    fixture::ScratchFolder folder;
    const std::string path = folder.Path("file");
    const std::string text = "new text";
    struct Case {
        const char* name;
        Overwrite how;
        const char* old;  // null: no file before
        bool oldTail;  // the end of the older text still stands behind the new one
    };
    const Case cases[] = {
        {"afresh over a longer file", Overwrite::Afresh, "an older and longer text", false},
        {"in place over a longer file", Overwrite::InPlace, "an older and longer text", true},
        {"afresh over a shorter file", Overwrite::Afresh, "old", false},
        {"in place over a shorter file", Overwrite::InPlace, "old", false},
        {"afresh, no file", Overwrite::Afresh, nullptr, false},
        {"in place, no file", Overwrite::InPlace, nullptr, false},
    };
    FileSystem files;
    OutputFiles outputs(files);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        if (c.old != nullptr) fixture::WriteFile(path, c.old);
        bool cut = false;
        const int fd = outputs.OpenToWriteOver(path, c.how, cut);
        ASSERT_GE(fd, 0);
        EXPECT_TRUE(cut);
        std::size_t written = 0;
        ASSERT_EQ(WriteFully(fd, text.data(), text.size(), written), 0);
        EXPECT_EQ(written, text.size());
        EXPECT_EQ(ReadFile(path), c.oldTail ? text + std::string(c.old).substr(text.size()) : text);
        ASSERT_EQ(CutAndClose(fd, cut, written), 0);
        EXPECT_EQ(ReadFile(path), text);
    }
}

}  // namespace
}  // namespace kez
