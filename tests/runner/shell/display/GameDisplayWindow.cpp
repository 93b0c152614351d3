// The running game in a real window (it needs a display): the display built-ins read the desktop's mode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <utility>

#include <SDL.h>

#include "platform/window/Display.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

class GameDisplayWindow : public GameRunTest {};

// The frequency and colour depth are the primary display's desktop mode as the window layer knows it (a
// refresh the system does not give reads -1), and a mode test accepts that depth and refuses another.
TEST_F(GameDisplayWindow, TheDisplayBuiltInsReadTheDesktopMode) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display";
  std::map<std::string, double> seen;
  zb::window::AdapterInfo desktop;
  bool haveDesktop = false;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    std::vector<zb::window::AdapterInfo> adapters = zb::window::EnumerateAdapters();
    haveDesktop = !adapters.empty();
    if (haveDesktop) desktop = adapters[0];
    int other = desktop.depth == 16 ? 32 : 16;
    seen["frequency"] = CallBuiltinReal(self, "display_get_frequency", {});
    seen["depth"] = CallBuiltinReal(self, "display_get_colordepth", {});
    seen["test own depth"] = CallBuiltinReal(self, "display_test_all", {0, 0, 0, double(desktop.depth)});
    seen["test other depth"] = CallBuiltinReal(self, "display_test_all", {0, 0, 0, double(other)});
  };
  std::vector<std::string> args = {"MorvelEditor", "-noaudio", "-testnowait", "-game", gameFile, "-testframes", "2"};
  g_Log.clear();
  g_Frame = 0;
  ASSERT_EQ(RunWholeProgram(args), 0);
  ASSERT_TRUE(haveDesktop) << "the window layer sees no display";
  EXPECT_EQ(seen["frequency"], desktop.refresh > 0 ? desktop.refresh : -1);
  EXPECT_EQ(seen["depth"], desktop.depth);
  EXPECT_EQ(seen["test own depth"], 1);
  EXPECT_EQ(seen["test other depth"], 0);
}

// window_handle gives the main window itself, window_device the drawing device, and set_application_title
// puts the string's bytes in the window's title without changing the caption the game reads back.
TEST_F(GameDisplayWindow, TheWindowBuiltInsReachTheWindowAndTheDevice) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) GTEST_SKIP() << "no display";
  void* handle = nullptr;
  void* device = nullptr;
  void* deviceInUse = nullptr;
  std::string title, caption;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001 || e != "BeginStep" || g_Frame != 1) return;
    RValue h = CallBuiltin(self, "window_handle", {});
    RValue d = CallBuiltin(self, "window_device", {});
    if (h.Kind() == VALUE_PTR) handle = h.ptr;
    if (d.Kind() == VALUE_PTR) device = d.ptr;
    deviceInUse = g_GfxDevice;
    for (auto [name, text] : {std::pair{"window_set_caption", "Morvel"}, {"set_application_title", "Level 3: the caves"}}) {
      RValue r = CallBuiltin(self, name, {Text(text)});
      RValue_Clear(&r);
    }
    if (handle) title = SDL_GetWindowTitle(static_cast<SDL_Window*>(handle));
    RValue c = CallBuiltin(self, "window_get_caption", {});
    if (c.Kind() == VALUE_STRING && c.str && c.str->text) caption = c.str->text;
    RValue_Clear(&c);
  };
  std::vector<std::string> args = {"MorvelEditor", "-noaudio", "-testnowait", "-game", gameFile, "-testframes", "2"};
  g_Log.clear();
  g_Frame = 0;
  ASSERT_EQ(RunWholeProgram(args), 0);
  ASSERT_NE(handle, nullptr);
  EXPECT_NE(device, nullptr);
  EXPECT_EQ(device, deviceInUse);
  EXPECT_EQ(title, "Level 3: the caves");
  EXPECT_EQ(caption, "Morvel");
}

}  // namespace
