// The execution core's services table, with the core's own defaults where it has one.
#include "runner/core/Code/Core_Services.h"

CoreServices g_CoreServices = {
    .showErrorTrace = ErrorTrace_DefaultShow,
    .outOfMemoryBox = MemoryManager_DefaultOutOfMemoryBox,
};
