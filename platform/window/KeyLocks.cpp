// The Num Lock toggle: SDL's modifier state when video is up, else a toggle kept here.
#include "platform/window/KeyLocks.h"

#include <SDL.h>

#include "platform/window/Window.h"

namespace zb::window {
namespace {
bool s_NumLock = false;
}

bool NumLockOn() {
  if (IsVideoUp()) return (SDL_GetModState() & KMOD_NUM) != 0;
  return s_NumLock;
}

void SetNumLock(bool on) {
  s_NumLock = on;
  if (!IsVideoUp()) return;
  SDL_Keymod mod = SDL_GetModState();
  SDL_SetModState(on ? SDL_Keymod(mod | KMOD_NUM) : SDL_Keymod(mod & ~KMOD_NUM));
}

}  // namespace zb::window
