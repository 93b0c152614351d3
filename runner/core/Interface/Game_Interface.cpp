// The parts of the game-code interface that reach runner internals game code does not see.
#include "runner/core/Interface/Game_Interface.h"

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Compare.h"

void Game_Error(const char* text) { ShowRuntimeError("%s", text); }

int32_t Value_Compare(const RValue* a, const RValue* b) { return RValue_Compare(a, b, g_MathEpsilon); }
