// Work-file texts kept for a later step of the run.
#include "model/tables/held_work_texts.h"

#include <utility>

#include "model/context.h"

namespace kez {

void HoldWorkText(Context& ctx, const std::string& path, std::string text) {
    HeldWorkText& held = ctx.model.heldTexts.byPath[path];
    held.text = std::move(text);
    held.turn = ctx.run.LibraryHookTurns;
}

void DropWorkText(Context& ctx, const std::string& path) {
    auto& texts = ctx.model.heldTexts.byPath;
    const auto it = texts.find(path);
    if (it != texts.end()) texts.erase(it);
}

const std::string* HeldText(Context& ctx, const std::string& path) {
    auto& texts = ctx.model.heldTexts.byPath;
    const auto it = texts.find(path);
    if (it == texts.end()) return nullptr;
    if (it->second.turn != ctx.run.LibraryHookTurns) {
        texts.erase(it);
        return nullptr;
    }
    return &it->second.text;
}

std::string TakeWorkText(Context& ctx, const std::string& path) {
    auto& texts = ctx.model.heldTexts.byPath;
    const auto it = texts.find(path);
    if (it == texts.end()) return {};
    std::string text = it->second.turn == ctx.run.LibraryHookTurns ? std::move(it->second.text) : std::string();
    texts.erase(it);
    return text;
}

void DropWorkTexts(Context& ctx) { ctx.model.heldTexts.byPath.clear(); }

}  // namespace kez
