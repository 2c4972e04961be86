// Counts heap allocations of the whole process (the redline executable replaces the global
// operator new to count). Zero where the counting operator is not linked in.
#pragma once

#include <cstdint>

namespace app {
uint64_t heapAllocations();
}  // namespace app
