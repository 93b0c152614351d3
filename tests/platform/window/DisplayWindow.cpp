// Window test that needs a display: create, resize, present, clipboard.
#include "platform/window/Display.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace zb::window;

TEST(DisplayWindow, CreatePresentResizeClipboard) {
  const char* d = std::getenv("DISPLAY");
  if (!d || !*d) GTEST_SKIP() << "no display";
  ASSERT_TRUE(Init(false));
  ASSERT_TRUE(CreateMainWindow(160, 120, "test", WindowOptions{}));
  ShowWindow();
  int w = 0, h = 0;
  ASSERT_TRUE(GetClientSize(w, h));
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 120);
  std::vector<uint32_t> px(80 * 60, 0xFFFF0000u);
  EXPECT_TRUE(Present(px.data(), 80 * 4, 80, 60));
  EXPECT_FALSE(Present(nullptr, 0, 80, 60));
  SetClientSize(200, 100);
  std::vector<Event> ev;
  PollEvents(ev);
  ASSERT_TRUE(GetClientSize(w, h));
  EXPECT_EQ(w, 200);
  EXPECT_FALSE(EnumerateAdapters().empty());
  EXPECT_GT(GetScreenWidth(), 0);
  if (SetClipboardText("zb clip")) {
    EXPECT_EQ(GetClipboardText(), "zb clip");
  }
  Shutdown();
}
