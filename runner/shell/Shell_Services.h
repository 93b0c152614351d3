// The shell's one services table: what its frame, start-up, input, error report, game step and room
// transitions call on the rest of the program. Filled in the wiring file (runner/shell/Game/Wiring.cpp).
#pragma once

#include "runner/shell/ErrorReport.h"
#include "runner/shell/Game/Game_Rooms.h"
#include "runner/shell/Game/Game_Step.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/StartUp.h"

struct ShellServices {
  StartUpHooks startUp;       // start-up, the frame loop (startUp.frame) and shutdown
  IOHooks io;                 // the input module
  ErrorReportHooks errorReport;
  StepHooks step;             // the game step
  RoomTransitionHooks rooms;  // room changes
};
extern ShellServices g_ShellServices;
