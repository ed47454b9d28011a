// Whether a line of "Param.txt" was read as written: the line compared with
// what the loader took from it.
#pragma once

#include <string>

#include "params/parameter_store.h"
#include "run/project/parameter_file.h"

namespace kez {

// What the loader read of `line` (after AssignParameter) otherwise than the line
// writes it, as the text that follows "Param.txt line N" in its finding; empty
// when the line was read as written. Read as written means: the key part names
// the key and nothing else, every index item names elements the key has, as
// the loader took them, with a range only where the key fills one; every value
// the key's elements take has a field, none is left over, each field is one
// value of the key's kind whole, equal to the value stored (values compared,
// not texts: "0.15" and " 1.50000000000000E-0001" are one value), and that
// value, written as a save writes it and read back as the loader reads it, is
// the same. Keys that are recognised and have no effect are never compared.
std::string LineReadOtherwise(const ParameterLine& line, ParameterStore& store);

}  // namespace kez
