// The run-start test of the names "Param.txt" gives the modes and purposes. A
// mode's name becomes part of its report files' names, so no name may lead out
// of the folder it is meant for.
#pragma once

#include "model/context.h"

namespace kez {

// False after the fatal error "Illegal values." naming the first of ModeNames[1..8]
// and PurpName[1..8] that holds a path separator ('/' or '\'), ".." or a control
// character (a NUL would cut the file names short), with its value as written,
// its line of "Param.txt" and why (RefuseParameter; RunStopped raised). The
// store is not changed.
bool CheckNameParameters(Context& ctx);

}  // namespace kez
