// The tag code of a link label: which of the markers "<T>" (turning movements) and
// "<S>" (select link) the label carries.
#pragma once

#include <string_view>

namespace kez {

// 1 "<T>", 2 "<S>", 3 "<ST>" or "<TS>", 4 none; letters compared without regard to
// case, within the label's first 30 characters. 1 and 3 mark a turning-movement
// link, 2 and 3 a select link.
int LabelTagCode(std::string_view label);

}  // namespace kez
