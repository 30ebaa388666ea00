#pragma once
// A heap allocation counter for benchmarks: this header replaces the global operator new, so
// a benchmark program includes it in exactly one file (its own). Each thread counts its own
// allocations, so the drawing threads of a GPU driver do not add to the frame's count.
// The library's own operator delete is kept: it frees with free(), as its operator new
// allocates with malloc(). The compiler cannot pair the two, so a program including this
// header turns off -Wmismatched-new-delete before its first include.
#include <cstdlib>
#include <new>

namespace marquo::bench {

// The allocations made so far on the calling thread.
inline long& allocations() {
  thread_local long count = 0;
  return count;
}

}  // namespace marquo::bench

void* operator new(std::size_t size) {
  ++marquo::bench::allocations();
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
