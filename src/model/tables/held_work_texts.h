// Work files that a later step of the run reads, kept in memory beside the file
// when they are written: the reader takes their text from here, with the same
// bytes the file holds, instead of reading the file back. A hook library's turn
// may rewrite any file, so a text kept before a turn is never used after it: the
// reader then reads the file as the hook left it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace kez {

struct Context;

// What tells a file from another one, or from itself rewritten: the same file
// renamed keeps all of it but its change time, which the rename sets. The change
// time is set by every write and no program can set it back, as one can the
// modification time (a sync tool or an archiver restoring it).
struct WorkFileStamp {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const WorkFileStamp&) const = default;
};

struct HeldWorkText {
    std::string text;
    std::uint64_t turn = 0;  // RunState::LibraryHookTurns when the file was written
    // For a text kept across steps that may touch the folder (HoldWrittenText): the
    // file as it was written; the text goes with that file only.
    bool stamped = false;
    WorkFileStamp stamp;
    // The text was handed by LendWorkText to a reader that keeps it: the entry stays
    // only to tell that reader whether the file is still the one written.
    bool lent = false;
};

// By the file's resolved path. One of the run's hand-overs (model/hand_overs.h).
struct HeldWorkTexts {
    std::map<std::string, HeldWorkText, std::less<>> byPath;
};

// `text` is what was just written to the file at the resolved `path`.
void HoldWorkText(Context& ctx, const std::string& path, std::string text);
// The same for a file closed just now whose text a later pass takes: the text is
// given only while the file is the one written (renamed by RenameWorkFile or not):
// a file removed, rewritten or put in its place drops it. Nothing is kept when the
// file cannot be found, nor on a file system whose time stamps have no sub-second
// part (the file's stamps show 0 nanoseconds): there a rewrite of the same length
// within the same second leaves the stamps as they were.
void HoldWrittenText(Context& ctx, const std::string& path, std::string text);
// The file at `path` is rewritten, removed or failed to be written: its text is no longer kept.
void DropWorkText(Context& ctx, const std::string& path);
// Renames the file `from` to `to` (ctx.files.Rename); its kept text goes with it,
// and the text kept for the file it replaced is dropped. A text kept with the
// file's stamps is checked before the rename (which sets the file's change time)
// and stamped anew after it. False, the text dropped, when the rename fails.
bool RenameWorkFile(Context& ctx, const std::string& from, const std::string& to);
// The text of the file at the resolved `path` when it is kept and no hook library
// had its turn since it was written; null otherwise (a text kept before a turn is
// dropped). It stays valid until the file's text is kept again or dropped.
const std::string* HeldText(Context& ctx, const std::string& path);
// The same text taken out: nothing is kept for the file after; "" when HeldText
// gives none.
std::string TakeWorkText(Context& ctx, const std::string& path);
// The text taken out for a reader that keeps it with what it made of it, so that it
// is held once (false, `text` untouched, when HeldText gives none). The entry stays,
// without its text, for WorkTextLent; HeldText gives none for it after, and a reader
// of the file reads the file.
bool LendWorkText(Context& ctx, const std::string& path, std::string& text);
// The text of the file at `path` was lent and the file is still the one written:
// not written, renamed over, removed or dropped since, and no hook library had a turn.
bool WorkTextLent(Context& ctx, const std::string& path);
// Every kept text dropped (a run starts).
void DropWorkTexts(Context& ctx);

}  // namespace kez
