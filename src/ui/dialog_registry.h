// The registry of the parameter dialogs: every dialog that is built, by its
// object name, with its lifetime and its table. The main window creates the
// resident ones at start-up, makes the others when their menu command is
// chosen, and disables the menu items of dialogs that are not registered.
#pragma once

#include <span>
#include <string_view>

#include "ui/dialog_table.h"

namespace kez {

enum class DialogLifetime : std::uint8_t {
    Resident,  // created at start-up, keeps its controls between showings
    OnDemand,  // created by its menu command and freed when it closes
};

struct DialogEntry {
    std::string_view form;  // "AssignOptions", "TBPRClasses", ...
    DialogLifetime lifetime;
    const DialogTable& (*table)();
};

// Every registered dialog.
std::span<const DialogEntry> DialogRegistry();
// The entry of `form` in `registry`; null when it has none.
const DialogEntry* FindDialog(std::span<const DialogEntry> registry, std::string_view form);

}  // namespace kez
