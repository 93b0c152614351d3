// The bytes the heap has given out and not had back, for tests that check a long run does not grow.
#pragma once

#include <cstddef>

#if defined(ZB_SANITIZE)
// The sanitizer runtime's count of the bytes its allocator has given out and not had back.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

inline size_t HeapInUse() {
#if defined(ZB_SANITIZE)
  return __sanitizer_get_current_allocated_bytes();
#else
  return mallinfo2().uordblks;
#endif
}
