// Questions every floor asks of the parameter store: which vehicle classes are in
// use and the letters they put into file names, whether a mode stands in a
// purpose's logit nests, the character of a parameter set in file names, and
// what a run hands to the next project of a cascade under which name.
#pragma once

#include <string>

#include "params/parameter_store.h"

namespace kez {

// Class 1, or a class 2..10 whose ClassList entry is a capital letter.
bool ClassInUse(const ParameterStore& params, int vehicleClass);
// The letter a class puts into file names: none for class 1, else its ClassList entry.
std::string ClassLetterOf(const ParameterStore& params, int vehicleClass);

// The name of the trip table a run hands to the next project (CascadeTable):
// "AddVTrips.txt", or with ClassAddVTripsName 'Y' and a capital in CascadeClass
// "AddVTrips" + that letter + ".txt", whether or not a class in use has it.
std::string CascadeTripTableName(const ParameterStore& params);

// The mode times a run hands to the next project (CascadeTimes '3'..'8', or
// after passes any value but '2'; only with Disutilities 'Y'): whose they are
// and the name they go out under. After passes a ThirdModeTimesClass that names
// a class in use gives that class's times as "Add3rdMd.txt", whatever
// CascadeTimes says, and none in a time-interval run; otherwise class 1's go out
// as "Add3rdMd.txt" .. "Add8thMd.txt" by CascadeTimes. Without passes the times
// of the class that ThirdModeTimesClass names ('-': class 1) go out under
// CascadeTimes' name, none in a time-interval run and none for a letter no
// class in use has.
struct CascadeModeTimes {
    std::string name;              // empty: no times go out
    std::string keyName;           // the name CascadeTimes '3'..'8' gives, whether or not times go out under it
    char classLetter = '-';        // '-': class 1's times; else the class's ClassList letter
    bool namedByClass = false;     // "Add3rdMd.txt" because ThirdModeTimesClass names the class
    bool letterOfNoClass = false;  // ThirdModeTimesClass holds a letter no class in use has
};
CascadeModeTimes CascadeModeTimesOf(const ParameterStore& params, bool passes, bool intervals);

// True when the code of `mode` (0 auto "A", 1 transit "T", 2..7 modes "3".."8")
// stands among the 20 places of the level-1 nests of `purpose` (0..7, the
// purpose purpose + 1 of NestLevel1). False for indexes out of range.
bool IsModeInNest(const ParameterStore& params, int mode, int purpose);

// The character of a parameter set in its files' names: '1'..'9' for sets 1..9,
// 'A' for set 10 ("HRATES3.TXT", "PRATESA.TXT").
char ParameterSetCharacter(int set);

}  // namespace kez
