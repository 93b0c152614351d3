// Stand-ins for the game's generated functions that assets/ names but game/ does not define yet.
// Each is weak: the game's own definition replaces it at link time, and then this one goes.
// Until then the load finds the code entry bound, and running it says so on the debug console.
#include "runner/core/Code/Console.h"

struct CInstance;

// rm_title's instance creation code 1674 (the solid top that moves down by 0.9).
__attribute__((weak)) void zbl_RoomCC_rm_title_1674_Create(CInstance*, CInstance*) {
  if (g_DebugConsole) g_DebugConsole->Output("%s\n", "zbl_RoomCC_rm_title_1674_Create is not written yet");
}
