// The run-start check that every file the run reads is a file: a pipe at an
// input's name would hold the run's read of it, a device would give it no end or
// nothing at all, and a folder nothing to read.
#pragma once

namespace kez {

struct Context;

// False after the fatal error "Cannot read file!" naming the first input that
// stands at its name as anything but a regular file (links followed): the
// highway network, the transit network when the run reads it, and every name of
// the project folder that the run reads under the switches in force
// (IsRunInput: "Param.txt", the rate, adjustment, friction, intersection and
// emission tables, the hour factors, the "Add" files whose switches are on). A
// missing input is not this check's to refuse. Call it before the run writes
// or deletes anything.
bool CheckInputsAreFiles(Context& ctx);

}  // namespace kez
