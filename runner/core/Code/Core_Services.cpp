// The execution core's services table, with the core's own defaults where it has one.
#include "runner/core/Code/Core_Services.h"

// Every other member null; built at compile time, so it is ready before any static constructor runs.
constinit CoreServices g_CoreServices = [] {
  CoreServices s{};
  s.showErrorTrace = ErrorTrace_DefaultShow;
  s.outOfMemoryBox = MemoryManager_DefaultOutOfMemoryBox;
  s.systemAlloc = MemoryManager_SystemAlloc;
  return s;
}();
