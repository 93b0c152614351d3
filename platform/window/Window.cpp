// The main window on SDL2.
#include "platform/window/Window.h"

#include "platform/window/DialogWindow.h"
#include "platform/window/Dialogs.h"
#include "platform/window/KeyMap.h"

#include <SDL2/SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <deque>
#include <mutex>

namespace zb::window {
namespace {

// Wraps SDL2 behind free functions that share one State, g. Init brings video up, CreateMainWindow
// then builds the window, renderer and cursors, and Present creates its texture on first use.
// PollEvents takes injected events first, then SDL's, offers the latter to the dialogs, turns the
// rest into Event values and updates the held-key table that IsKeyHeld reads. Shutdown undoes all
// this and puts g back to its defaults. Message boxes stand apart: they need no main window, and a
// fork handler ties their child processes to the game.
struct State {
  bool initialised = false;
  bool headless = false;
  bool videoUp = false;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  int texW = 0, texH = 0;
  bool interpolate = false;
  bool focus = false;
  bool cursorShown = true;
  int cursorIndex = 0;
  std::array<SDL_Cursor*, 15> cursors{};
  int captureCount = 0;
  std::array<bool, 256> held{};
  std::deque<Event> injected;
};

State g;

// Decodes the text by hand and emits one Char event per UTF-16 unit. A byte that cannot start a
// sequence is skipped alone, so decoding picks up again at the next lead byte.
void AppendUtf8AsUnits(const char* s, std::vector<Event>& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(s);
  while (*p) {
    uint32_t cp;
    int len;
    if (*p < 0x80) { cp = *p; len = 1; }
    else if ((*p & 0xE0) == 0xC0) { cp = *p & 0x1F; len = 2; }
    else if ((*p & 0xF0) == 0xE0) { cp = *p & 0x0F; len = 3; }
    else if ((*p & 0xF8) == 0xF0) { cp = *p & 0x07; len = 4; }
    else { ++p; continue; }
    int i = 1;
    // The closing zero is not a continuation byte, so a sequence cut short at the end of the text
    // stops here and is not read past.
    for (; i < len; ++i) {
      if ((p[i] & 0xC0) != 0x80) break;
      cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += i;
    // A broken sequence is dropped, but the byte that broke it is read again as a new start: C3 41
    // yields just 'A'.
    if (i < len) continue;
    Event e;
    e.type = EventType::Char;
    // Code points beyond 16 bits become a surrogate pair, high unit first: 0x1F600 - 0x10000 =
    // 0xF600, giving 0xD83D and then 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      e.unit = uint16_t(0xD800 + (cp >> 10));
      out.push_back(e);
      e.unit = uint16_t(0xDC00 + (cp & 0x3FF));
    } else {
      e.unit = uint16_t(cp);
    }
    out.push_back(e);
  }
}

// Keeps g.held in step with the event stream. The range test guards the array index, and number 0
// is left out because it means no key.
void NoteHeld(const Event& e) {
  if ((e.type == EventType::KeyDown || e.type == EventType::KeyUp) && e.vk > 0 && e.vk < 256) {
    bool down = e.type == EventType::KeyDown;
    g.held[size_t(e.vk)] = down;
    int generic = GenericVirtualKey(e.vk);
    if (generic != e.vk) {
      // The generic key is held while either side is.
      int a = generic == 16 ? 160 : generic == 17 ? 162 : 164;
      // With both shifts down, releasing 160 leaves 161 held, so 16 stays held until 161 goes up
      // as well.
      g.held[size_t(generic)] = g.held[size_t(a)] || g.held[size_t(a + 1)];
    }
  }
  // A key released while another window has the focus may not be reported here, so none is carried
  // over as held.
  if (e.type == EventType::Deactivated) g.held.fill(false);
}

void Translate(const SDL_Event& ev, std::vector<Event>& out) {
  switch (ev.type) {
    case SDL_QUIT: {
      Event e;
      e.type = EventType::Quit;
      out.push_back(e);
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      Event e;
      e.type = ev.type == SDL_KEYDOWN ? EventType::KeyDown : EventType::KeyUp;
      e.vk = VirtualKeyFromSdl(ev.key.keysym.scancode, ev.key.keysym.sym);
      e.repeat = ev.key.repeat != 0;
      // Keys without a number produce no event at all, neither down nor up.
      if (e.vk == 0) break;
      out.push_back(e);
      if (ev.type == SDL_KEYDOWN) {
        // Control characters come with the key, as text input does not carry them.
        int ch = 0;
        switch (e.vk) {
          case 8: ch = 8; break;
          case 9: ch = 9; break;
          case 13: ch = 13; break;
          case 27: ch = 27; break;
          default: break;
        }
        // The character follows its KeyDown in the same batch, and auto-repeat sends it again.
        // Keypad Enter also maps to 13, so it types the same character as Return.
        if (ch) {
          Event c;
          c.type = EventType::Char;
          c.unit = uint16_t(ch);
          out.push_back(c);
        }
      }
      break;
    }
    case SDL_TEXTINPUT:
      AppendUtf8AsUnits(ev.text.text, out);
      break;
    case SDL_MOUSEMOTION: {
      Event e;
      e.type = EventType::MouseMove;
      e.x = ev.motion.x;
      e.y = ev.motion.y;
      out.push_back(e);
      break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int b = ev.button.button == SDL_BUTTON_LEFT ? 1 : ev.button.button == SDL_BUTTON_RIGHT ? 2
            : ev.button.button == SDL_BUTTON_MIDDLE ? 3 : 0;
      if (!b) break;
      Event e;
      e.type = ev.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
      e.button = b;
      e.x = ev.button.x;
      e.y = ev.button.y;
      // The mouse stays captured while at least one button is down, so a drag that leaves the
      // window still delivers its release. Left down, right down, left up, right up counts 1, 2,
      // 1, 0: capture starts at the first step and ends at the last. A release with the count
      // already at 0 changes nothing.
      if (g.videoUp) {
        if (e.type == EventType::MouseDown) {
          if (g.captureCount++ == 0) SDL_CaptureMouse(SDL_TRUE);
        } else if (g.captureCount > 0 && --g.captureCount < 1) {
          SDL_CaptureMouse(SDL_FALSE);
        }
      }
      out.push_back(e);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int dy = ev.wheel.y;
      // A flipped wheel reports its values with the sign reversed; this undoes it so that WheelUp
      // keeps one meaning.
      if (ev.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) dy = -dy;
      // Purely horizontal scrolling has no vertical part and gives no event.
      if (dy == 0) break;
      Event e;
      e.type = dy > 0 ? EventType::WheelUp : EventType::WheelDown;
      out.push_back(e);
      break;
    }
    case SDL_WINDOWEVENT: {
      Event e;
      switch (ev.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: g.focus = true; e.type = EventType::Activated; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: g.focus = false; e.type = EventType::Deactivated; break;
        // SDL sends this for sizes set by the program as well as by the user, so SetClientSize
        // also leads to a Resized event.
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          e.type = EventType::Resized;
          e.width = ev.window.data1;
          e.height = ev.window.data2;
          break;
        case SDL_WINDOWEVENT_CLOSE: e.type = EventType::Quit; break;
        // Must return, not break: a fresh Event has type Quit, and falling through to the push
        // would report a quit for window events such as a move.
        default: return;
      }
      out.push_back(e);
      break;
    }
    default:
      break;
  }
}

// Slot 1, the invisible cursor, stays null. SDL2 has no system cursor for the up arrow (8) or help
// (13), so both use the plain arrow.
void LoadCursors() {
  const SDL_SystemCursor ids[15] = {
      SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_ARROW,    SDL_SYSTEM_CURSOR_CROSSHAIR,
      SDL_SYSTEM_CURSOR_IBEAM,    SDL_SYSTEM_CURSOR_SIZENESW, SDL_SYSTEM_CURSOR_SIZENS,
      SDL_SYSTEM_CURSOR_SIZENWSE, SDL_SYSTEM_CURSOR_SIZEWE,   SDL_SYSTEM_CURSOR_ARROW,
      SDL_SYSTEM_CURSOR_WAIT,     SDL_SYSTEM_CURSOR_HAND,     SDL_SYSTEM_CURSOR_NO,
      SDL_SYSTEM_CURSOR_WAITARROW, SDL_SYSTEM_CURSOR_ARROW,   SDL_SYSTEM_CURSOR_SIZEALL};
  for (size_t i = 0; i < 15; ++i) g.cursors[i] = i == 1 ? nullptr : SDL_CreateSystemCursor(ids[i]);
}

// The pointer shows when cursorShown is set and the index is not 1. If SDL could not create a
// shape, the slot is null and the previous shape stays.
void ApplyCursor() {
  if (!g.videoUp) return;
  bool visible = g.cursorShown && g.cursorIndex != 1;
  SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
  if (visible && g.cursors[size_t(g.cursorIndex)]) SDL_SetCursor(g.cursors[size_t(g.cursorIndex)]);
}

}  // namespace

bool Init(bool headless) {
  if (g.initialised) return true;
  g.headless = headless;
  g.initialised = true;
  if (headless) return true;
  // Has to come before SDL starts its event layer, which reads the hint then; it keeps SDL from
  // taking over SIGINT and SIGTERM.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
  g.videoUp = true;
  return true;
}

// The order matters: dialogs, window and cursors go while SDL video is still up, and g is reset
// last because the steps before it read its fields. The reset also drops injected events and
// clears initialised, so Init can run again.
void Shutdown() {
  Dialogs_CloseAll();
  DestroyMainWindow();
  for (auto& c : g.cursors) {
    if (c) SDL_FreeCursor(c);
    c = nullptr;
  }
  // Ends video alone, leaving other SDL subsystems such as controllers running.
  if (g.videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  g = State();
}

bool IsHeadless() { return g.headless; }
bool IsVideoUp() { return g.videoUp; }

// Replaces an existing main window. The new one is hidden until ShowWindow or BringToFront is
// called, and sizes of 0 or less become 1.
bool CreateMainWindow(int width, int height, const std::string& caption, const WindowOptions& opts) {
  if (!g.videoUp) return false;
  DestroyMainWindow();
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (opts.sizeable) flags |= SDL_WINDOW_RESIZABLE;
  if (opts.borderless) flags |= SDL_WINDOW_BORDERLESS;
  if (opts.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  g.window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                              width > 0 ? width : 1, height > 0 ? height : 1, flags);
  if (!g.window) return false;
  g.renderer = SDL_CreateRenderer(g.window, -1, 0);
  // The first attempt lets SDL choose a driver; software rendering is the fallback.
  if (!g.renderer) g.renderer = SDL_CreateRenderer(g.window, -1, SDL_RENDERER_SOFTWARE);
  // Without a renderer the window is taken down again, so HasWindow does not report a window that
  // Present cannot draw to.
  if (!g.renderer) {
    SDL_DestroyWindow(g.window);
    g.window = nullptr;
    return false;
  }
  g.interpolate = opts.interpolate;
  LoadCursors();
  g.cursorShown = opts.showCursor;
  g.cursorIndex = opts.showCursor ? 0 : 1;
  ApplyCursor();
  // SDL delivers SDL_TEXTINPUT only while text input is on, and typed Char events come from it.
  SDL_StartTextInput();
  return true;
}

// Goes from dependent to owner: the texture belongs to the renderer, and the renderer to the
// window. Each pointer is tested, so calling this with no window is fine.
void DestroyMainWindow() {
  if (g.texture) SDL_DestroyTexture(g.texture);
  if (g.renderer) SDL_DestroyRenderer(g.renderer);
  if (g.window) SDL_DestroyWindow(g.window);
  g.texture = nullptr;
  g.renderer = nullptr;
  g.window = nullptr;
  g.texW = g.texH = 0;
  g.captureCount = 0;
}

bool HasWindow() { return g.window != nullptr; }

void* NativeHandle() { return g.window; }

void ShowWindow() {
  if (g.window) SDL_ShowWindow(g.window);
}

void BringToFront() {
  if (!g.window) return;
  SDL_ShowWindow(g.window);
  SDL_RaiseWindow(g.window);
}

void SetCaption(const std::string& caption) {
  if (g.window) SDL_SetWindowTitle(g.window, caption.c_str());
}

void SetClientSize(int width, int height) {
  if (g.window && width > 0 && height > 0) SDL_SetWindowSize(g.window, width, height);
}

bool GetClientSize(int& width, int& height) {
  if (!g.window) return false;
  SDL_GetWindowSize(g.window, &width, &height);
  return true;
}

void SetPosition(int x, int y) {
  if (g.window) SDL_SetWindowPosition(g.window, x, y);
}

bool GetPosition(int& x, int& y) {
  if (!g.window) return false;
  SDL_GetWindowPosition(g.window, &x, &y);
  return true;
}

// SDL rejects limits of 0 or less, so an absent minimum becomes 1 and an absent maximum 16384.
void SetSizeLimits(int minW, int minH, int maxW, int maxH) {
  if (!g.window) return;
  SDL_SetWindowMinimumSize(g.window, minW > 0 ? minW : 1, minH > 0 ? minH : 1);
  SDL_SetWindowMaximumSize(g.window, maxW > 0 ? maxW : 16384, maxH > 0 ? maxH : 16384);
}

void SetFullscreen(bool on) {
  if (g.window) SDL_SetWindowFullscreen(g.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

// The desktop-fullscreen flag includes the SDL_WINDOW_FULLSCREEN bit, so this test covers both
// kinds.
bool IsFullscreen() {
  return g.window && (SDL_GetWindowFlags(g.window) & SDL_WINDOW_FULLSCREEN) != 0;
}

// g.focus changes only when PollEvents handles a focus event; the window flag covers a focus
// gained but not yet polled.
bool HasFocus() {
  if (!g.window) return false;
  return g.focus || (SDL_GetWindowFlags(g.window) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

bool Present(const uint32_t* pixels, int pitchBytes, int width, int height, int dstX, int dstY,
             int dstW, int dstH) {
  if (!g.renderer || !pixels || width <= 0 || height <= 0) return false;
  // The texture is kept while the image size stays the same; a new size needs a new texture.
  if (!g.texture || g.texW != width || g.texH != height) {
    if (g.texture) SDL_DestroyTexture(g.texture);
    // SDL reads this hint when a texture is created, so it must be set before the next call.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, g.interpolate ? "linear" : "nearest");
    g.texture = SDL_CreateTexture(g.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                  width, height);
    if (!g.texture) return false;
    g.texW = width;
    g.texH = height;
  }
  // Copies the pixels, so the caller may reuse its buffer after Present returns.
  if (SDL_UpdateTexture(g.texture, nullptr, pixels, pitchBytes) != 0) return false;
  SDL_SetRenderDrawColor(g.renderer, 0, 0, 0, 255);
  SDL_RenderClear(g.renderer);
  SDL_Rect dst{dstX, dstY, dstW, dstH};
  SDL_RenderCopy(g.renderer, g.texture, nullptr, (dstW > 0 && dstH > 0) ? &dst : nullptr);
  SDL_RenderPresent(g.renderer);
  return true;
}

int PollEvents(std::vector<Event>& out) {
  size_t before = out.size();
  // Injected events skip Translate and the dialogs, so an injected Activated does not alter
  // g.focus, nor an injected MouseDown the capture count.
  while (!g.injected.empty()) {
    out.push_back(g.injected.front());
    g.injected.pop_front();
  }
  // Headless, the controllers still start SDL's event layer, which turns SIGINT and SIGTERM into
  // a quit event: read it too.
  if (g.videoUp || SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev))
      if (!g.videoUp || !DialogWindow_Route(&ev)) Translate(ev, out);
  }
  // Starts at before, so events the caller already had in out are not counted twice, while
  // injected and system keys both reach the held table.
  for (size_t i = before; i < out.size(); ++i) NoteHeld(out[i]);
  return int(out.size() - before);
}

void InjectEvent(const Event& e) { g.injected.push_back(e); }

bool IsKeyHeld(int vk) { return vk > 0 && vk < 256 && g.held[size_t(vk)]; }

void SetCursorShape(int index) {
  // ApplyCursor indexes the 15 cursors without a check of its own, so the range is enforced here.
  if (index < 0 || index > 14) return;
  g.cursorIndex = index;
  ApplyCursor();
}

bool GetCursorScreenPosition(int& x, int& y) {
  if (!g.videoUp) return false;
  SDL_GetGlobalMouseState(&x, &y);
  return true;
}

bool WarpCursor(int clientX, int clientY) {
  if (!g.window || !HasFocus()) return false;
  SDL_WarpMouseInWindow(g.window, clientX, clientY);
  return true;
}

bool HasClipboardText() { return g.videoUp && SDL_HasClipboardText() == SDL_TRUE; }

std::string GetClipboardText() {
  if (!g.videoUp) return std::string();
  char* t = SDL_GetClipboardText();
  std::string s = t ? t : "";
  // SDL allocates the returned text and the caller must release it with SDL_free, after the copy
  // is made.
  SDL_free(t);
  return s;
}

bool SetClipboardText(const std::string& text) {
  return g.videoUp && SDL_SetClipboardText(text.c_str()) == 0;
}

namespace {
// SDL may show a message box from a forked child. A child forked while a box is asked for ends
// with the game: killed, the game would otherwise leave its box on the screen.
std::atomic<pid_t> s_BoxOwner{0};

// Runs in the child after each fork once registered. Outside a message box the owner is 0 and the
// child is left alone.
void EndWithTheBoxOwner() {
  pid_t owner = s_BoxOwner.load();
  if (owner == 0) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != owner) _exit(1);  // the game ended before the signal was set
}

// Marks this process as the owner for the lifetime of one ShowMessageBox call, early returns
// included.
struct BoxOwner {
  BoxOwner() {
    static std::once_flag registered;
    // A fork handler cannot be unregistered, so it is added once; otherwise each box would add
    // another.
    std::call_once(registered, [] { pthread_atfork(nullptr, nullptr, EndWithTheBoxOwner); });
    s_BoxOwner = getpid();
  }
  ~BoxOwner() { s_BoxOwner = 0; }
  // A copy's destructor would clear the owner while the box is still open.
  BoxOwner(const BoxOwner&) = delete;
  BoxOwner& operator=(const BoxOwner&) = delete;
};
}  // namespace

int ShowMessageBox(MessageBoxKind kind, const std::string& title, const std::string& text,
                   const std::vector<std::string>& buttons, int defaultButton) {
  if (g.headless || buttons.empty()) return -1;
  BoxOwner owner;
  std::vector<SDL_MessageBoxButtonData> data(buttons.size());
  for (size_t i = 0; i < buttons.size(); ++i) {
    // The id is the index in buttons, so what SDL reports as pressed can be returned as it is.
    data[i].buttonid = int(i);
    data[i].text = buttons[i].c_str();
    data[i].flags = int(i) == defaultButton ? SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT : 0;
  }
  SDL_MessageBoxData box{};
  box.flags = kind == MessageBoxKind::Error ? SDL_MESSAGEBOX_ERROR
            : kind == MessageBoxKind::Warning ? SDL_MESSAGEBOX_WARNING : SDL_MESSAGEBOX_INFORMATION;
  box.window = g.window;
  box.title = title.c_str();
  box.message = text.c_str();
  box.numbuttons = int(data.size());
  box.buttons = data.data();
  // Stays negative unless a button is chosen; SDL also reports -1 for a box closed without one.
  int pressed = -1;
  if (SDL_ShowMessageBox(&box, &pressed) != 0) return -1;
  return pressed;
}

}  // namespace zb::window
