// Window events to the input state, and the message pump.
#include "runner/shell/WindowInput.h"

#include "runner/shell/IO_Main.h"
#include "runner/shell/RunState.h"
#include "runner/shell/Shell_Services.h"

#include <deque>
#include <thread>

// Feeds window events to the input state and run flags. ProcessMessages appends newly polled
// events to a queue and passes them in order to Shell_HandleWindowEvent, which forwards input or
// records a resize through the shared countdown and pending size. A quit ends the pass early, and
// what remains queued is handled first by the next call.
int32_t g_DisplayChangeCountdown = 0;
int32_t g_PendingClientW = 0, g_PendingClientH = 0;
bool g_AllowFullscreenSwitch = true;

namespace {
std::deque<zb::window::Event> g_queued;
bool g_firstSizeSeen = false;
// Taken during static initialisation, so it holds the id of the thread that ran it.
std::thread::id g_mainThread = std::this_thread::get_id();

// Control and Alt are sent twice, general code first: vk 163 gives 17, then 163. Shift sends only
// 16.
void KeyEvent(int vk, bool down, bool repeat) {
  auto send = [&](int code) {
    if (down) IO_OnKeyDown(code, repeat);
    else IO_OnKeyUp(code);
  };
  switch (vk) {
    case 160: case 161: send(16); break;  // left/right shift come from polling
    case 162: case 163: send(17); send(vk); break;
    case 164: case 165: send(18); send(vk); break;
    default: send(vk); break;
  }
}
}  // namespace

void WindowInput_ResetFirstSize() { g_firstSizeSeen = false; }

void Shell_HandleWindowEvent(const zb::window::Event& e) {
  using zb::window::EventType;
  switch (e.type) {
    case EventType::KeyDown:
      KeyEvent(e.vk, true, e.repeat);
      // The repeat test keeps a held Enter from toggling back and forth.
      if (e.vk == 13 && !e.repeat && g_AllowFullscreenSwitch &&
          (zb::window::IsKeyHeld(164) || zb::window::IsKeyHeld(165))) {
        zb::window::SetFullscreen(!zb::window::IsFullscreen());
        g_DisplayChangeCountdown = 1;
      }
      break;
    case EventType::KeyUp: KeyEvent(e.vk, false, false); break;
    case EventType::Char: IO_OnChar(e.unit); break;
    case EventType::MouseMove: IO_OnMouseMove(e.x, e.y); break;
    case EventType::MouseDown: IO_OnMouseDown(e.button, e.x, e.y); break;
    case EventType::MouseUp: IO_OnMouseUp(e.button, e.x, e.y); break;
    case EventType::WheelUp: IO_OnWheelUp(); break;
    case EventType::WheelDown: IO_OnWheelDown(); break;
    case EventType::Activated: IO_Clear(); break;
    case EventType::Deactivated:
      IO_Clear();
      if (g_ShellServices.io.windowDeactivated) g_ShellServices.io.windowDeactivated();
      break;
    case EventType::Resized:
      // The first size after a reset only sets the flag, leaving the pending size and countdown
      // alone.
      if (!g_firstSizeSeen) {
        g_firstSizeSeen = true;
        break;
      }
      // A zero size keeps the last usable one, though the countdown is still armed.
      if (e.width > 0 && e.height > 0) {
        g_PendingClientW = e.width;
        g_PendingClientH = e.height;
      }
      g_DisplayChangeCountdown = 10;
      break;
    case EventType::Quit:
      g_RunningFlag = 0;
      g_QuitReceived = 1;
      break;
  }
}

void ProcessMessages() {
  if (std::this_thread::get_id() != g_mainThread) return;
  std::vector<zb::window::Event> fresh;
  zb::window::PollEvents(fresh);
  g_queued.insert(g_queued.end(), fresh.begin(), fresh.end());
  while (!g_queued.empty()) {
    // Copied and removed before handling, so a nested pump cannot see the same event again.
    zb::window::Event e = g_queued.front();
    g_queued.pop_front();
    Shell_HandleWindowEvent(e);
    if (e.type == zb::window::EventType::Quit) return;
  }
}
