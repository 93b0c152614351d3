// Stack-trace frames and runtime errors of game code.
#pragma once

#include "runner/core/Code/StackTrace.h"

// Every generated function keeps a frame for its lifetime, named after itself, and sets the
// source line before each statement:
//   GameFrame frame("zbl_Object_obj_goomba_Step_0");
//   frame.Line(12);
// Error reports and debug_get_callstack list these frames.
using GameFrame = StackTraceScope;

// Reports a runtime error of game code with its call stack; the text is never a format.
void Game_Error(const char* text);
