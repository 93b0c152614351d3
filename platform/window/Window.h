// The one main window: creation, events, presentation, cursor, clipboard, message boxes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zb::window {

enum class EventType {
  KeyDown,      // vk: left/right specific for shift, control and alt (160-165); repeat set on auto-repeat
  KeyUp,
  Char,         // unit: one UTF-16 code unit
  MouseMove,    // x, y in client pixels
  MouseDown,    // button 1 left, 2 right, 3 middle; x, y
  MouseUp,
  WheelUp,
  WheelDown,
  Quit,         // window closed or the system asked to quit
  Activated,    // the window gained the input focus
  Deactivated,  // the window lost it
  Resized,      // width, height: new client size
};

struct Event {
  EventType type = EventType::Quit;
  int vk = 0;
  bool repeat = false;
  uint16_t unit = 0;
  int x = 0, y = 0;
  int button = 0;
  int width = 0, height = 0;
};

struct WindowOptions {
  bool fullscreen = false;
  bool sizeable = false;
  bool borderless = false;
  bool showCursor = true;
  bool interpolate = false;  // linear scaling of the presented image
};

// Starts the platform layer. With headless SDL video is never initialised and
// there is no window; every window call then does nothing and events come only
// from InjectEvent.
bool Init(bool headless);
void Shutdown();
bool IsHeadless();
bool IsVideoUp();

bool CreateMainWindow(int width, int height, const std::string& caption, const WindowOptions& opts);
void DestroyMainWindow();
bool HasWindow();
// The main window as an opaque handle; null when there is none (headless, or not created yet).
void* NativeHandle();
void ShowWindow();
void BringToFront();

void SetCaption(const std::string& caption);
void SetClientSize(int width, int height);
bool GetClientSize(int& width, int& height);
void SetPosition(int x, int y);     // of the client area on the screen
bool GetPosition(int& x, int& y);
void SetSizeLimits(int minW, int minH, int maxW, int maxH);  // 0 or less: no limit
void SetFullscreen(bool on);
bool IsFullscreen();
bool HasFocus();

// Shows a 32-bit ARGB image (pitch in bytes) scaled to the destination rectangle
// of the client area (w or h of 0 or less: the whole client area); the rest is black.
bool Present(const uint32_t* pixels, int pitchBytes, int width, int height,
             int dstX = 0, int dstY = 0, int dstW = 0, int dstH = 0);

// Moves every pending system event into `out` (appended); returns how many.
int PollEvents(std::vector<Event>& out);
// Queues an event as if the system had sent it (tests, injected input).
void InjectEvent(const Event& e);
// Whether a key (virtual-key number) is held, from the events seen so far.
bool IsKeyHeld(int vk);

// Cursor table index 0..14 (0 arrow, 1 none, 2 cross, 3 beam, 4 size NE-SW,
// 5 size N-S, 6 size NW-SE, 7 size W-E, 8 up arrow, 9 wait, 10 hand, 11 no,
// 12 app starting, 13 help, 14 size all).
void SetCursorShape(int index);
bool GetCursorScreenPosition(int& x, int& y);
bool WarpCursor(int clientX, int clientY);  // only while the window has the focus

bool HasClipboardText();
std::string GetClipboardText();             // empty when none or not available
bool SetClipboardText(const std::string& text);

enum class MessageBoxKind { Info, Warning, Error };
// Shows a modal box with the buttons given; returns the index of the button
// pressed, or -1 when no box could be shown.
int ShowMessageBox(MessageBoxKind kind, const std::string& title, const std::string& text,
                   const std::vector<std::string>& buttons, int defaultButton = 0);

}  // namespace zb::window
