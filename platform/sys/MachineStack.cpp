// The calling thread's machine stack through the thread attributes of the C library.
#include "platform/sys/MachineStack.h"

#include <pthread.h>

namespace zb::sys {

MachineStack ThreadMachineStack() {
  MachineStack stack;
  pthread_attr_t attr;
  if (pthread_getattr_np(pthread_self(), &attr) != 0) return stack;
  void* address = nullptr;
  size_t size = 0;
  size_t guard = 0;
  if (pthread_attr_getstack(&attr, &address, &size) == 0 && address && size > 0) {
    // Kept clear of the guard pages too, whichever side of the range the library counts them on.
    if (pthread_attr_getguardsize(&attr, &guard) != 0 || guard >= size) guard = 0;
    stack.low = reinterpret_cast<uintptr_t>(address) + guard;
    stack.size = size - guard;
  }
  pthread_attr_destroy(&attr);
  return stack;
}

}  // namespace zb::sys
