// The calling thread's machine stack: where it ends, for guards against running out of it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zb::sys {

struct MachineStack {
  uintptr_t low = 0;  // lowest usable address (the stack grows down towards it); 0 when unknown
  size_t size = 0;    // bytes from `low` to the stack's top
};

// The calling thread's stack as the system reports it; {0, 0} when it cannot tell.
MachineStack ThreadMachineStack();

}  // namespace zb::sys
