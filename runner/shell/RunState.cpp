// Loop flags and the room-change code.
#include "runner/shell/RunState.h"

#include "platform/window/Window.h"

// Holds the flags shared by start-up, the frame loop and the restart loop, and injects quit
// requests.
uint8_t g_RunningFlag = 0;
uint8_t g_RestartFlag = 0;
uint8_t g_FirstRunFlag = 1;
uint8_t g_QuitReceived = 0;
int32_t g_NewRoom = kRoomChangeNone;

void Window_PostQuit() {
  zb::window::Event e;
  e.type = zb::window::EventType::Quit;
  zb::window::InjectEvent(e);
}
