// The windows that show dialogs (inside the window layer): made, shown, closed, and fed by the event pump.
#pragma once

#include <cstdint>
#include <string>

namespace zb::window {

// A window of the given client size; its system id, or 0 when none can be made.
uint32_t DialogWindow_Create(const std::string& title, int width, int height);
void DialogWindow_Present(uint32_t windowId, const uint32_t* pixels, int width, int height);
void DialogWindow_Destroy(uint32_t windowId);
// Hands a system event (an SDL_Event) meant for a dialog's window to that dialog; false for any other.
bool DialogWindow_Route(const void* sdlEvent);

}  // namespace zb::window
