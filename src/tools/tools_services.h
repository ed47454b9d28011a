// What the run drivers call of the parameter dialogs and file tools: the
// automatic conversion of the files on the conversion list at the end of a run.
#pragma once

#include "model/context.h"

namespace kez {

// Converts every file on the automatic conversion list (at most 100) to its text form.
void RunAutoConversions(Context& ctx);

}  // namespace kez
