// The dialogs that are built. Each dialog's table lives in a file of its own;
// add one line here for it.
#include "ui/dialog_registry.h"

#include <vector>

namespace kez {

std::span<const DialogEntry> DialogRegistry() {
    static const std::vector<DialogEntry> entries = {
    };
    return entries;
}

const DialogEntry* FindDialog(std::span<const DialogEntry> registry, std::string_view form) {
    for (const DialogEntry& entry : registry)
        if (entry.form == form) return &entry;
    return nullptr;
}

}  // namespace kez
