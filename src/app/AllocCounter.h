// Counts the calling thread's heap allocations (the redline executable replaces the global
// operator new to count). Zero where the counting operator is not linked in.
#pragma once

#include <cstdint>

namespace app {
uint64_t heapAllocations();
}  // namespace app
