// The event pump of the main thread: window events into the input state and the run flags.
#pragma once

#include "platform/window/Window.h"

// Handles one window event as the window procedure would.
void Shell_HandleWindowEvent(const zb::window::Event& e);
// Pumps the platform events; a quit stops the main loop and leaves later events queued.
void ProcessMessages();
// Display-change countdown: armed with 10 by a resize (not the first after creation).
extern int32_t g_DisplayChangeCountdown;
extern int32_t g_PendingClientW, g_PendingClientH;
void WindowInput_ResetFirstSize();
// Alt+Enter toggles full screen when the game allows switching.
extern bool g_AllowFullscreenSwitch;
