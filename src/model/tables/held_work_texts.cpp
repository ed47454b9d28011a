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
    return true;
}

// The kept text of `path` that may still be used: none after a hook library's
// turn, nor for a file that is no longer the one written (the entry is dropped).
HeldWorkText* Usable(Context& ctx, const std::string& path) {
    auto& texts = ctx.model.heldTexts.byPath;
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
    HeldWorkText& held = ctx.model.heldTexts.byPath[path];
    held.text = std::move(text);
    held.turn = ctx.run.LibraryHookTurns;
    held.stamped = false;
}

void HoldWrittenText(Context& ctx, const std::string& path, std::string text) {
    WorkFileStamp stamp;
    if (!StampOf(path, stamp) || stamp.size != text.size()) {
        DropWorkText(ctx, path);
        return;
    }
    HoldWorkText(ctx, path, std::move(text));
    HeldWorkText& held = ctx.model.heldTexts.byPath[path];
    held.stamped = true;
    held.stamp = stamp;
}

void DropWorkText(Context& ctx, const std::string& path) {
    auto& texts = ctx.model.heldTexts.byPath;
    const auto it = texts.find(path);
    if (it != texts.end()) texts.erase(it);
}

void MoveWorkText(Context& ctx, const std::string& from, const std::string& to) {
    if (from == to) return;
    auto& texts = ctx.model.heldTexts.byPath;
    DropWorkText(ctx, to);
    auto node = texts.extract(from);
    if (node.empty()) return;
    node.key() = to;
    texts.insert(std::move(node));
}

const std::string* HeldText(Context& ctx, const std::string& path) {
    HeldWorkText* held = Usable(ctx, path);
    return held != nullptr ? &held->text : nullptr;
}

std::string TakeWorkText(Context& ctx, const std::string& path) {
    HeldWorkText* held = Usable(ctx, path);
    if (held == nullptr) return {};
    std::string text = std::move(held->text);
    DropWorkText(ctx, path);
    return text;
}

void DropWorkTexts(Context& ctx) { ctx.model.heldTexts.byPath.clear(); }

}  // namespace kez
