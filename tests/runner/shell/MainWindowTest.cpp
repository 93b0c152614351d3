// Tests of the main window without a display.
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/MainWindow.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

// Headless creation records the client size and the aspect option but opens no window, so
// presenting even a valid 1x1 buffer (pitch 4 bytes) returns false.
TEST(MainWindow, HeadlessKeepsOnlyTheSizes) {
  zb::window::Init(true);
  g_WindowEnv = WindowMappingEnv();
  ASSERT_TRUE(Window_Create(800, 600, "x", kOptionKeepAspect, true));
  EXPECT_FALSE(zb::window::HasWindow());
  EXPECT_EQ(Window_GetClientWidth(), 800);
  EXPECT_EQ(Window_GetClientHeight(), 600);
  EXPECT_TRUE(g_WindowEnv.keepAspect);
  EXPECT_FALSE(g_WindowCursorVisible);
  uint32_t px = 0;
  EXPECT_FALSE(Window_PresentBackBuffer(&px, 4, 1, 1));
  // Both globals outlive the test, so they go back to their defaults for later tests.
  g_WindowEnv = WindowMappingEnv();
  g_WindowCursorVisible = true;
  zb::window::Shutdown();
}
