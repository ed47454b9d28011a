// Names of the files that belong to a parameter set: the set character (the
// digit for sets 1..9, 'A' for set 10) stands before the extension, so set 3 of
// the hour rates is "HRATES3.TXT" and set 10 of the production rates "PRATESA.TXT".
// The rate, friction and interval-rate readers and the rate editors all name
// their files through these two functions.
#pragma once

#include <string>
#include <string_view>

#include "params/parameter_questions.h"

namespace kez {

// stem + set character + ".TXT" ("HRATES", 3 gives "HRATES3.TXT").
std::string ParameterSetFileName(std::string_view stem, int set);

}  // namespace kez
