// Questions every floor asks of the parameter store: which vehicle classes are in
// use and the letters they put into file names, whether a mode stands in a
// purpose's logit nests, and the character of a parameter set in file names.
#pragma once

#include <string>

#include "params/parameter_store.h"

namespace kez {

// Class 1, or a class 2..10 whose ClassList entry is a capital letter.
bool ClassInUse(const ParameterStore& params, int vehicleClass);
// The letter a class puts into file names: none for class 1, else its ClassList entry.
std::string ClassLetterOf(const ParameterStore& params, int vehicleClass);

// True when the code of `mode` (0 auto "A", 1 transit "T", 2..7 modes "3".."8")
// stands among the 20 places of the level-1 nests of `purpose` (0..7, the
// purpose purpose + 1 of NestLevel1). False for indexes out of range.
bool IsModeInNest(const ParameterStore& params, int mode, int purpose);

// The character of a parameter set in its files' names: '1'..'9' for sets 1..9,
// 'A' for set 10 ("HRATES3.TXT", "PRATESA.TXT").
char ParameterSetCharacter(int set);

}  // namespace kez
