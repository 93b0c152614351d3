// Process-wide run state of the shell: loop flags and the room-change code.
#pragma once

#include <cstdint>

#include "runner/core/Code/Room_Change.h"

extern uint8_t g_RunningFlag;    // the main loop runs while 1
extern uint8_t g_RestartFlag;    // another pass of the restart loop follows
extern uint8_t g_FirstRunFlag;   // 1 until the first pass has ended
extern uint8_t g_QuitReceived;   // a quit request was taken from the event queue
extern int32_t g_NewRoom;        // the room-change code

// Asks the main loop to stop: queues a quit event for the pump.
void Window_PostQuit();
