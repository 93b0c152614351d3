// Dialog windows on SDL2: one window, renderer and texture each; their events go to their dialogs.
#include "platform/window/DialogWindow.h"

#include <SDL2/SDL.h>

#include <map>

#include "platform/window/Dialogs.h"
#include "platform/window/KeyMap.h"

namespace zb::window {
namespace {

// Gives each dialog a native window: finished pixels are shown through a texture, and SDL events
// go back to the dialog that owns the window. The windows live in one map keyed by SDL's window
// id, which callers keep from Create through Present to Destroy. Route tells by its result whether
// an event belonged to a window of that map, so other events can be handled elsewhere. SDL video
// must be running before Create.
struct Shown {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texW = 0, texH = 0;
};

std::map<uint32_t, Shown>& Windows() {
  static std::map<uint32_t, Shown> windows;
  return windows;
}

uint32_t WindowIdOf(const SDL_Event& ev) {
  switch (ev.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: return ev.key.windowID;
    case SDL_TEXTINPUT: return ev.text.windowID;
    case SDL_TEXTEDITING: return ev.edit.windowID;
    case SDL_MOUSEMOTION: return ev.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return ev.button.windowID;
    case SDL_MOUSEWHEEL: return ev.wheel.windowID;
    case SDL_WINDOWEVENT: return ev.window.windowID;
    // SDL gives no window the id 0, so it marks an event without one.
    default: return 0;
  }
}

}  // namespace

uint32_t DialogWindow_Create(const std::string& title, int width, int height) {
  Shown s;
  s.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                              SDL_WINDOW_SHOWN);
  if (!s.window) return 0;
  s.renderer = SDL_CreateRenderer(s.window, -1, SDL_RENDERER_SOFTWARE);
  if (!s.renderer) {
    SDL_DestroyWindow(s.window);
    return 0;
  }
  SDL_RaiseWindow(s.window);
  // SDL_TEXTINPUT events come only while text input is on.
  SDL_StartTextInput();
  uint32_t id = SDL_GetWindowID(s.window);
  Windows()[id] = s;
  return id;
}

void DialogWindow_Present(uint32_t windowId, const uint32_t* pixels, int width, int height) {
  auto it = Windows().find(windowId);
  if (it == Windows().end() || width <= 0 || height <= 0) return;
  Shown& s = it->second;
  // A dialog may change its size, so window and texture follow the pixels. The size is stored only
  // on success, and a failed creation leaves the texture null, so the next call tries again.
  if (!s.texture || s.texW != width || s.texH != height) {
    if (s.texture) SDL_DestroyTexture(s.texture);
    SDL_SetWindowSize(s.window, width, height);
    s.texture = SDL_CreateTexture(s.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (!s.texture) return;
    s.texW = width;
    s.texH = height;
  }
  // The pitch is in bytes: a row of 300 pixels takes 1200.
  SDL_UpdateTexture(s.texture, nullptr, pixels, width * 4);
  SDL_RenderClear(s.renderer);
  SDL_RenderCopy(s.renderer, s.texture, nullptr, nullptr);
  SDL_RenderPresent(s.renderer);
}

void DialogWindow_Destroy(uint32_t windowId) {
  auto it = Windows().find(windowId);
  if (it == Windows().end()) return;
  // The texture belongs to the renderer and the renderer to the window, so they go in that order.
  if (it->second.texture) SDL_DestroyTexture(it->second.texture);
  SDL_DestroyRenderer(it->second.renderer);
  SDL_DestroyWindow(it->second.window);
  Windows().erase(it);
}

bool DialogWindow_Route(const void* sdlEvent) {
  const SDL_Event& ev = *static_cast<const SDL_Event*>(sdlEvent);
  uint32_t windowId = WindowIdOf(ev);
  if (!windowId || !Windows().count(windowId)) return false;
  DialogHandle handle = Dialogs_ByWindow(windowId);
  // An event for one of these windows is used up even when no dialog answers to it.
  if (!handle) return true;
  switch (ev.type) {
    case SDL_KEYDOWN: {
      int vk = VirtualKeyFromSdl(ev.key.keysym.scancode, ev.key.keysym.sym);
      if (vk) Dialogs_Key(handle, vk, (ev.key.keysym.mod & KMOD_SHIFT) != 0);
      break;
    }
    case SDL_TEXTINPUT: Dialogs_Text(handle, ev.text.text); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (ev.button.button == SDL_BUTTON_LEFT)
        Dialogs_Mouse(handle, ev.button.x, ev.button.y, ev.type == SDL_MOUSEBUTTONDOWN);
      break;
    case SDL_WINDOWEVENT:
      // The close box answers as Escape does.
      if (ev.window.event == SDL_WINDOWEVENT_CLOSE) Dialogs_Key(handle, 27);
      else if (ev.window.event == SDL_WINDOWEVENT_EXPOSED || ev.window.event == SDL_WINDOWEVENT_SHOWN)
        Dialogs_Redraw(handle);
      break;
    default: break;
  }
  return true;
}

}  // namespace zb::window
