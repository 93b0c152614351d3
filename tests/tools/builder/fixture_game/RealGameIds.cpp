// The game's own GameIds.h compiles against the game interface alone (nothing else runs here).
#include "GameIds.h"
#include "runner/core/Interface/Game_Interface.h"

static_assert(rm_logo == 0, "rooms are numbered in file order");
