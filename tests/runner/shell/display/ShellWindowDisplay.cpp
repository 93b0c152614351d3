// Main-window test that needs a display: create from the game options, present, resize message.
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/MainWindow.h"
#include "runner/shell/WindowInput.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

// The one path here that opens a real window; it is skipped when DISPLAY is unset or empty.
TEST(ShellWindowDisplay, CreateShowAndPresent) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "no display";
  ASSERT_TRUE(zb::window::Init(false));
  ASSERT_TRUE(Window_Create(320, 240, "Morvel", kOptionShowCursor | kOptionKeepAspect, false));
  EXPECT_TRUE(zb::window::HasWindow());
  EXPECT_EQ(Window_GetClientWidth(), 320);
  EXPECT_EQ(Window_GetClientHeight(), 240);
  EXPECT_EQ(Window_GetCaption(), "Morvel");
  // The buffer is half the client size each way, with the same 4:3 shape. Its pitch is in bytes:
  // 160 * 4 = 640 per row.
  std::vector<uint32_t> px(160 * 120, 0xFF00FF00u);
  EXPECT_TRUE(Window_PresentBackBuffer(px.data(), 160 * 4, 160, 120));
  ProcessMessages();
  // The window goes before the window layer that it belongs to.
  Window_Destroy();
  zb::window::Shutdown();
}
