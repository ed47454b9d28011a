// How the heap serves large blocks: one of 1 MiB or more is mapped on its own and
// given back to the system when it is freed. The C library's default raises that
// threshold to the largest block freed so far, after which the texts, rows and
// tables a run makes and frees pass after pass (tens of megabytes each) come from
// the heap and stay in the process, in pieces, once freed: the next pass's peak
// then stands on the last pass's leftovers. Set once, by a program at its start.
#pragma once

#include <cstddef>

namespace kez {

inline constexpr std::size_t kLargeHeapBlock = std::size_t{1} << 20;

// Large blocks mapped on their own from now on (a no-op where the C library has
// no such setting).
void ReturnLargeBlocksToTheSystem();

}  // namespace kez
