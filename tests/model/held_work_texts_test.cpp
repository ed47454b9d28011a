// A written file's text kept for a later pass goes with the file as written: a
// rename keeps it, anything else that touches the file (or a hook library's turn)
// drops it, and the reader reads the file. A rewrite that restores the file's
// modification time still changes its change time; on a file system whose time
// stamps have no sub-second part nothing is kept at all.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>

#include "model/context.h"
#include "model/tables/held_work_texts.h"
#include "platform/recording_host.h"
#include "support/scratch_folder.h"

namespace kez {
namespace {

namespace fs = std::filesystem;

struct HeldFile {
    fixture::ScratchFolder folder;
    RecordingHost host;
    Context ctx{host};
    std::string output = folder.Path("Output.dta");
    std::string working = folder.Path("Working.dta");
};

// The file rewritten with `text`, its time stamp a second later as a later write leaves it.
void RewriteLater(const std::string& path, const std::string& text) {
    const fs::file_time_type written = fs::last_write_time(path);
    fixture::WriteFile(path, text);
    fs::last_write_time(path, written + std::chrono::seconds(1));
}

// The file's modification time set to a whole second, as a file system with
// coarse time stamps leaves it.
void WholeSecondStamp(const std::string& path) {
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    struct timespec times[2] = {info.st_atim, info.st_mtim};
    times[1].tv_nsec = 0;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(HeldWorkTexts, AWrittenFilesTextGoesWithTheFileRenamedAndWithNothingElse) {
    const std::string text = "Vux 1.09\r\n1 2 3\r\n";
    const struct {
        const char* name;
        std::function<void(HeldFile&)> then;
        bool renamed;  // taken under the new name
        bool taken;
    } cases[] = {
        {"nothing happens", [](HeldFile&) {}, false, true},
        {"renamed", [](HeldFile& f) {
             ASSERT_TRUE(RenameWorkFile(f.ctx, f.output, f.working));
         }, true, true},
        {"a hook library's turn", [](HeldFile& f) { ++f.ctx.run.LibraryHookTurns; }, false, false},
        {"renamed, then a hook library's turn", [](HeldFile& f) {
             ASSERT_TRUE(RenameWorkFile(f.ctx, f.output, f.working));
             ++f.ctx.run.LibraryHookTurns;
         }, true, false},
        {"removed", [](HeldFile& f) { fs::remove(f.output); }, false, false},
        {"rewritten in place, as long", [&](HeldFile& f) { RewriteLater(f.output, "Vux 1.09\r\n1 2 4\r\n"); }, false, false},
        {"rewritten longer", [&](HeldFile& f) { fixture::WriteFile(f.output, text + "5\r\n"); }, false, false},
        {"rewritten as long, its modification time restored", [&](HeldFile& f) {
             fixture::RewriteKeepingTimes(f.output, "Vux 1.09\r\n1 2 4\r\n");
         }, false, false},
        {"rewritten with the same bytes, its modification time restored", [&](HeldFile& f) {
             fixture::RewriteKeepingTimes(f.output, text);
         }, false, false},
        {"renamed, then rewritten as long, its modification time restored", [&](HeldFile& f) {
             ASSERT_TRUE(RenameWorkFile(f.ctx, f.output, f.working));
             fixture::RewriteKeepingTimes(f.working, "Vux 1.09\r\n1 2 4\r\n");
         }, true, false},
        {"another file of the same bytes renamed in its place", [&](HeldFile& f) {
             const std::string other = f.folder.Write("Other.dta", text);
             fs::last_write_time(other, fs::last_write_time(f.output));
             fs::rename(other, f.output);
         }, false, false},
        {"renamed and a file of the same bytes written in its place", [&](HeldFile& f) {
             fs::rename(f.output, f.working);
             fixture::WriteFile(f.output, text);
         }, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldFile f;
        fixture::WriteFile(f.output, text);
        HoldWrittenText(f.ctx, f.output, text);
        c.then(f);
        const std::string& at = c.renamed ? f.working : f.output;
        const std::string* held = HeldText(f.ctx, at);
        EXPECT_EQ(held != nullptr, c.taken);
        EXPECT_EQ(TakeWorkText(f.ctx, at), c.taken ? text : "");
        // Taken or dropped, nothing is kept after.
        EXPECT_TRUE(f.ctx.run.handOvers.texts.byPath.empty());
    }
}

TEST(HeldWorkTexts, ATextThatIsNotTheFilesLengthIsNotKept) {
    HeldFile f;
    fixture::WriteFile(f.output, "1 2 3\r\n");
    HoldWrittenText(f.ctx, f.output, "1 2 3\r\n4\r\n");
    HoldWrittenText(f.ctx, f.working, "1 2 3\r\n");  // no such file
    EXPECT_TRUE(f.ctx.run.handOvers.texts.byPath.empty());
}

// A file system whose stamps have no sub-second part cannot tell a write from a
// rewrite of the same length within the same second: the reader reads the file.
TEST(HeldWorkTexts, AFileWithWholeSecondStampsKeepsNoText) {
    HeldFile f;
    const std::string text = "Vux 1.09\r\n1 2 3\r\n";
    fixture::WriteFile(f.output, text);
    WholeSecondStamp(f.output);
    HoldWrittenText(f.ctx, f.output, text);
    EXPECT_EQ(HeldText(f.ctx, f.output), nullptr);
    EXPECT_TRUE(f.ctx.run.handOvers.texts.byPath.empty());
}

TEST(HeldWorkTexts, ARenameOverAKeptFileDropsItsText) {
    HeldFile f;
    fixture::WriteFile(f.output, "output\r\n");
    fixture::WriteFile(f.working, "working\r\n");
    HoldWorkText(f.ctx, f.working, "working\r\n");
    ASSERT_TRUE(RenameWorkFile(f.ctx, f.output, f.working));
    EXPECT_EQ(TakeWorkText(f.ctx, f.working), "");
}

}  // namespace
}  // namespace kez

namespace kez {
namespace {

// A lent text is out of the held texts (no reader gets it), and the entry tells
// only whether the file is still the one written: any new text, drop or hook
// library's turn ends that.
TEST(HeldWorkTexts, ALentTextIsHeldByItsReaderAlone) {
    HeldFile f;
    std::string text;
    EXPECT_FALSE(LendWorkText(f.ctx, f.output, text));
    EXPECT_FALSE(WorkTextLent(f.ctx, f.output));
    const std::function<void(HeldFile&)> ends[] = {
        [](HeldFile& h) { HoldWorkText(h.ctx, h.output, "new\r\n"); },
        [](HeldFile& h) { DropWorkText(h.ctx, h.output); },
        [](HeldFile& h) { ++h.ctx.run.LibraryHookTurns; },
        [](HeldFile& h) { DropWorkTexts(h.ctx); },
    };
    for (const auto& end : ends) {
        HoldWorkText(f.ctx, f.output, "lines\r\n");
        text.clear();
        ASSERT_TRUE(LendWorkText(f.ctx, f.output, text));
        EXPECT_EQ(text, "lines\r\n");
        EXPECT_EQ(HeldText(f.ctx, f.output), nullptr);
        EXPECT_TRUE(WorkTextLent(f.ctx, f.output));
        EXPECT_FALSE(LendWorkText(f.ctx, f.output, text));
        EXPECT_EQ(f.ctx.run.handOvers.texts.byPath.at(f.output).text, "");
        end(f);
        EXPECT_FALSE(WorkTextLent(f.ctx, f.output));
    }
}

}  // namespace
}  // namespace kez
