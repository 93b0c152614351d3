// Main window creation and presentation.
#include "runner/shell/MainWindow.h"

#include "platform/window/Display.h"
#include "platform/window/Window.h"
#include "runner/core/Code/Console.h"
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/WindowInput.h"

// Creates the main window from the option bits and shows finished back buffers in it.
// Window_Create records the base size, aspect setting and cursor visibility before it branches, so
// a headless run has them too. With a window, it fits the requested size to the screen, creates
// the window, and sets caption and cursor before showing it. Window_PresentBackBuffer then places
// each buffer in the current display rectangle.
bool Window_Create(int width, int height, const std::string& caption, uint32_t optionFlags, bool headless) {
  bool keepAspect = (optionFlags & kOptionKeepAspect) != 0;
  bool borderless = (optionFlags & kOptionBorderless) != 0;
  g_WindowEnv.keepAspect = keepAspect;
  Window_SetBaseSize(width, height);
  g_WindowCursorVisible = (optionFlags & kOptionShowCursor) != 0;
  if (headless) {
    // With no window to measure, the client area takes the requested size unchanged.
    g_WindowEnv.clientW = width;
    g_WindowEnv.clientH = height;
    // No window shows it, but window_get_caption reads the game's name as with one.
    Window_SetCaption(caption.c_str(), false);
    return true;
  }
  int screenW = zb::window::GetScreenWidth(), screenH = zb::window::GetScreenHeight();
  auto adapters = zb::window::EnumerateAdapters();
  // The first adapter's work area replaces the full screen size, which stays as the fallback when
  // no adapter is listed.
  if (!adapters.empty()) {
    screenW = adapters[0].workW;
    screenH = adapters[0].workH;
  }
  // The work area already leaves out panels; the frame sizes are the window manager's.
  zb::window::FittedSize fit = zb::window::FitWindowSize(width, height, screenW, screenH, 0, 0, keepAspect, borderless);
  DebugConsole("AdjustWindowRectEx\n");
  DebugConsole("RegisterClassEx\n");
  DebugConsole("CreateWindowEx\n");
  zb::window::WindowOptions opts;
  opts.fullscreen = (optionFlags & kOptionFullscreen) != 0;
  opts.sizeable = (optionFlags & kOptionSizeable) != 0;
  opts.borderless = borderless;
  opts.showCursor = g_WindowCursorVisible;
  // The fitted client size is used here, which can differ from the base size stored above.
  if (!zb::window::CreateMainWindow(fit.clientW, fit.clientH, caption, opts)) {
    ReleaseConsole("Failed to create mainwindow\n");
    return false;
  }
  WindowInput_ResetFirstSize();
  Window_SetCaption(caption.c_str(), true);
  Window_SetCursor(g_WindowCursorVisible ? 0 : -1);
  zb::window::ShowWindow();
  return true;
}

void Window_Destroy() { zb::window::DestroyMainWindow(); }

bool Window_PresentBackBuffer(const uint32_t* pixels, int pitchBytes, int width, int height) {
  int l, t, r, b;
  Window_GetDisplayRect(l, t, r, b);
  // Turns edges into a size: left 100 and right 740 give a width of 640.
  return zb::window::Present(pixels, pitchBytes, width, height, l, t, r - l, b - t);
}
