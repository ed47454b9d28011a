// The texts that runs kept beside the links at their outputs' names: where the
// file behind a link could not be given the run's text (a full or read-only
// disk, a protected file, one of the run's inputs), the text waits beside the
// link as "." + the name + ".kept" (".MOE.txt.kept") until the planner takes it.
// No run deletes one: every run names each that it finds, until it is gone.
#pragma once

#include <string>
#include <vector>

namespace kez {

struct Context;

// One line for each ".NAME.kept" standing as a file in a folder the run writes
// in beside a NAME the run writes there (IsRunOutput), in folder and name
// order: the kept file, the name and where its link leads now, and what the
// planner does with it.
std::vector<std::string> KeptTextsFound(Context& ctx);

// The lines of KeptTextsFound added to the History, each ending with a full
// stop, and kept in RunState::KeptTexts for the Run command's end (the error
// output of `kez`).
void NameKeptTexts(Context& ctx);

}  // namespace kez
