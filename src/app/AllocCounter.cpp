// Linked into the redline executable only: every operator new is counted, so the autoplay
// summary can say how many allocations a frame of the main loop makes.
#include "app/AllocCounter.h"

#include <cstdlib>
#include <new>

namespace {
// Per thread: the frame figures are about the main loop, and the music renders on a worker
// thread of its own while a run is already going.
thread_local uint64_t t_allocations = 0;

void* allocate(std::size_t n) {
  ++t_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
}  // namespace

namespace app {
uint64_t heapAllocations() { return t_allocations; }
}  // namespace app

void* operator new(std::size_t n) { return allocate(n); }
void* operator new[](std::size_t n) { return allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  ++t_allocations;
  return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  ++t_allocations;
  return std::malloc(n ? n : 1);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
