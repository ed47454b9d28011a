// The short purpose names that the demand steps put into their messages.
#pragma once

#include <string>

namespace kez {

struct Context;

// The name of purpose 1..8: the pass's DefaultPurposeNames entry when it is set,
// else the user's PurpName, else the built-in token ("HBW", "HBNW", "HB?", "NHB",
// "HB4".."HB7"); at most 4 characters.
std::string PurposeName(const Context& ctx, int purpose);

}  // namespace kez
