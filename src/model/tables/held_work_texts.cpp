// Work-file texts kept for a later step of the run.
#include "model/tables/held_work_texts.h"

#include <sys/stat.h>

#include <utility>

#include "model/context.h"

namespace kez {

namespace {

bool StampOf(const std::string& path, WorkFileStamp& stamp) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    stamp.device = static_cast<std::uint64_t>(info.st_dev);
    stamp.inode = static_cast<std::uint64_t>(info.st_ino);
    stamp.size = static_cast<std::uint64_t>(info.st_size);
    stamp.modifiedSeconds = static_cast<std::int64_t>(info.st_mtim.tv_sec);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(info.st_mtim.tv_nsec);
    stamp.changedSeconds = static_cast<std::int64_t>(info.st_ctim.tv_sec);
    stamp.changedNanoseconds = static_cast<std::int64_t>(info.st_ctim.tv_nsec);
    return true;
}

// The stamps of a file system that keeps whole seconds (or coarser) show no
// sub-second part; on one that keeps finer stamps a write shows none once in a
// billion, and the file is then read back.
bool FineStamps(const WorkFileStamp& stamp) { return stamp.modifiedNanoseconds != 0 && stamp.changedNanoseconds != 0; }

// `now` is the file stamped `was`, renamed since.
bool SameFileRenamed(WorkFileStamp was, const WorkFileStamp& now) {
    was.changedSeconds = now.changedSeconds;
    was.changedNanoseconds = now.changedNanoseconds;
    return was == now;
}

// The kept text of `path` that may still be used: none after a hook library's
// turn, nor for a file that is no longer the one written (the entry is dropped).
HeldWorkText* Usable(Context& ctx, const std::string& path) {
    auto& texts = ctx.run.handOvers.texts.byPath;
    const auto it = texts.find(path);
    if (it == texts.end()) return nullptr;
    WorkFileStamp now;
    if (it->second.turn != ctx.run.LibraryHookTurns ||
        (it->second.stamped && (!StampOf(path, now) || now != it->second.stamp))) {
        texts.erase(it);
        return nullptr;
    }
    return &it->second;
}

}  // namespace

void HoldWorkText(Context& ctx, const std::string& path, std::string text) {
    HeldWorkText& held = ctx.run.handOvers.texts.byPath[path];
    held.text = std::move(text);
    held.turn = ctx.run.LibraryHookTurns;
    held.stamped = false;
    held.lent = false;
}

void HoldWrittenText(Context& ctx, const std::string& path, std::string text) {
    WorkFileStamp stamp;
    if (!StampOf(path, stamp) || stamp.size != text.size() || !FineStamps(stamp)) {
        DropWorkText(ctx, path);
        return;
    }
    HoldWorkText(ctx, path, std::move(text));
    HeldWorkText& held = ctx.run.handOvers.texts.byPath[path];
    held.stamped = true;
    held.stamp = stamp;
}

void DropWorkText(Context& ctx, const std::string& path) {
    auto& texts = ctx.run.handOvers.texts.byPath;
    const auto it = texts.find(path);
    if (it != texts.end()) texts.erase(it);
}

bool RenameWorkFile(Context& ctx, const std::string& from, const std::string& to) {
    auto& texts = ctx.run.handOvers.texts.byPath;
    const std::string written = ctx.files.Resolve(from);
    // Checked while the file still has the change time it was stamped with.
    const bool kept = Usable(ctx, written) != nullptr;
    if (!ctx.outputs.Rename(from, to)) {
        DropWorkText(ctx, written);
        return false;
    }
    const std::string renamed = ctx.files.Resolve(to);
    if (renamed == written) {
        if (!kept) return true;
    } else {
        DropWorkText(ctx, renamed);
        if (!kept) return true;
        auto node = texts.extract(written);
        node.key() = renamed;
        texts.insert(std::move(node));
    }
    HeldWorkText& held = texts.find(renamed)->second;
    if (!held.stamped) return true;
    // The same file (its place, length and modification time), with the change
    // time the rename gave it.
    WorkFileStamp now;
    if (!StampOf(renamed, now) || !SameFileRenamed(held.stamp, now)) {
        DropWorkText(ctx, renamed);
        return true;
    }
    held.stamp = now;
    return true;
}

const std::string* HeldText(Context& ctx, const std::string& path) {
    HeldWorkText* held = Usable(ctx, path);
    return held != nullptr && !held->lent ? &held->text : nullptr;
}

std::string TakeWorkText(Context& ctx, const std::string& path) {
    HeldWorkText* held = Usable(ctx, path);
    if (held == nullptr || held->lent) {
        if (held != nullptr) DropWorkText(ctx, path);
        return {};
    }
    std::string text = std::move(held->text);
    DropWorkText(ctx, path);
    return text;
}

bool LendWorkText(Context& ctx, const std::string& path, std::string& text) {
    HeldWorkText* held = Usable(ctx, path);
    if (held == nullptr || held->lent) return false;
    text = std::move(held->text);
    std::string().swap(held->text);
    held->lent = true;
    return true;
}

bool WorkTextLent(Context& ctx, const std::string& path) {
    const HeldWorkText* held = Usable(ctx, path);
    return held != nullptr && held->lent;
}

void DropWorkTexts(Context& ctx) { ctx.run.handOvers.texts.byPath.clear(); }

}  // namespace kez
