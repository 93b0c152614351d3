// Tests of the window services and the window-to-room mapping (no window: headless sizes).
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/IO_Main.h"
#include "runner/shell/WindowInput.h"
#include "platform/window/Window.h"

#include <gtest/gtest.h>

namespace {
// Checks how window positions map to the display rectangle, to views and to the room, along with
// cursor codes, resize requests, process priority and the caption. The mapping reads its sizes
// from g_WindowEnv and its views from global slots, so tests fill both in by hand and need no real
// window. The fixture resets the two before and after each test, because a leftover view or
// eligibility hook would change which view is found.
struct WindowFixture : ::testing::Test {
  void SetUp() override {
    zb::window::Init(true);
    g_WindowEnv = WindowMappingEnv();
    Window_InitViewSlots();
  }
  void TearDown() override {
    g_WindowEnv = WindowMappingEnv();
    Window_InitViewSlots();
    zb::window::Shutdown();
  }
};
}  // namespace

TEST_F(WindowFixture, DisplayRectangle) {
  int l, t, r, b;
  g_WindowEnv.clientW = 1000;
  g_WindowEnv.clientH = 500;
  g_WindowEnv.surfaceW = 400;
  g_WindowEnv.surfaceH = 300;
  Window_GetDisplayRect(l, t, r, b);
  EXPECT_EQ(l, 0);
  EXPECT_EQ(r, 1000);  // without keep-aspect the whole client area
  g_WindowEnv.keepAspect = true;
  Window_GetDisplayRect(l, t, r, b);
  // The height limits the fit: 500 * 400 / 300 is 666.67 wide, which leaves 166.67 on either side.
  // Cut to whole pixels that gives 166 to 832.
  EXPECT_EQ(l, 166);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(r, 832);
  EXPECT_EQ(b, 500);
  g_WindowEnv.clientW = 400;
  g_WindowEnv.clientH = 600;
  Window_GetDisplayRect(l, t, r, b);
  EXPECT_EQ(l, 0);
  // Now the width limits the fit: 400 wide needs a height of 300, so bars of 150 are left above
  // and below.
  EXPECT_EQ(t, 150);
  EXPECT_EQ(r, 400);
  EXPECT_EQ(b, 450);
}

TEST_F(WindowFixture, WindowToViewRoom) {
  g_WindowEnv.hasRoom = true;
  g_WindowEnv.roomWidth = 2000;
  g_WindowEnv.roomHeight = 1000;
  // View 0 shows (100, 50, 320x240) on the whole 640x480 surface.
  ViewSlot_Set(0, 0, 0, 640, 480, 100, 50, 320, 240, 0, 0, -1);
  int x, y;
  ASSERT_TRUE(Window_ToViewRoom(0, 320, 240, x, y));
  // The view shows half as many room units as it has pixels, so 320 becomes 100 + 160 and 240
  // becomes 50 + 120.
  EXPECT_EQ(x, 260);
  EXPECT_EQ(y, 170);
  EXPECT_FALSE(Window_ToViewRoom(1, 0, 0, x, y));   // inactive slot
  EXPECT_FALSE(Window_ToViewRoom(40, 0, 0, x, y));  // out of range
  // A view turned by 180 degrees maps the centre to itself and mirrors the rest.
  ViewSlot_Set(2, 0, 0, 640, 480, 0, 0, 640, 480, 180, 0, -1);
  ASSERT_TRUE(Window_ToViewRoom(2, 320, 240, x, y));
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 240);
  ASSERT_TRUE(Window_ToViewRoom(2, 100, 100, x, y));
  // The half turn gives 640 - 100 and 480 - 100.
  EXPECT_EQ(x, 540);
  EXPECT_EQ(y, 380);
}

TEST_F(WindowFixture, FindViewAndToRoom) {
  g_WindowEnv.hasRoom = true;
  g_WindowEnv.roomWidth = 1280;
  g_WindowEnv.roomHeight = 960;
  // Two overlapping views: the higher number wins.
  ViewSlot_Set(0, 0, 0, 640, 480, 0, 0, 640, 480, 0, 0, -1);
  ViewSlot_Set(1, 0, 0, 320, 240, 1000, 0, 320, 240, 0, 0, -1);
  EXPECT_EQ(Window_FindView(10, 10), 1);
  int x, y;
  Window_ToRoom(10, 10, x, y);
  EXPECT_EQ(x, 1010);
  // The point lies outside view 1's 320x240 port, so view 0 is found although its number is lower.
  EXPECT_EQ(Window_FindView(400, 300), 0);
  // Outside every view (view 0 shrunk): the lowest-numbered view's mapping.
  ViewSlot_Set(0, 0, 0, 640, 480, 0, 0, 64, 48, 0, 0, -1);
  ViewSlot_Clear(1);
  ViewSlot_Set(3, 0, 0, 10, 10, 500, 500, 10, 10, 0, 0, -1);
  // Only the room area of view 0 shrank; its port still covers 640x480 and so still contains the
  // point.
  EXPECT_EQ(Window_FindView(600, 400), 0);
  ViewSlot_Set(0, 0, 0, 320, 240, 0, 0, 64, 48, 0, 0, -1);
  EXPECT_EQ(Window_FindView(600, 400), -1);
  Window_ToRoom(600, 400, x, y);
  // View 0 scales 320 pixels to 64 units, a fifth, and the mapping runs on past the port's edge:
  // 600 / 5 = 120 and 400 / 5 = 80.
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 80);
  // Views that are not eligible are skipped; with none the window stretches over the room.
  g_WindowEnv.viewEligible = [](int) { return false; };
  Window_ToRoom(320, 240, x, y);
  // The room is twice the surface in both directions, so the position doubles.
  EXPECT_EQ(x, 640);
  EXPECT_EQ(y, 480);
  g_WindowEnv.hasRoom = false;
  Window_ToRoom(320, 240, x, y);
  // With no room the window position comes back unchanged.
  EXPECT_EQ(x, 320);
  g_IOState.mouseX[0] = 33;
  g_IOState.mouseY[0] = 44;
  EXPECT_EQ(Window_GetMouseX(0), 33);
  EXPECT_EQ(Window_GetMouseY(0), 44);
  // A device number with no entry reads as 0.
  EXPECT_EQ(Window_GetMouseX(12), 0);
}

TEST_F(WindowFixture, CursorColourSizeAndPriority) {
  struct Case { int value; int index; };
  // Some codes share a table index, such as -1 with -5 and -12 with -21, and a value without an
  // entry gives -1.
  const Case cases[] = {{0, 0}, {-2, 0}, {-1, 1}, {-5, 1}, {-3, 2}, {-4, 3}, {-6, 4}, {-9, 7}, {-12, 10},
                        {-21, 10}, {-13, 11}, {-18, 11}, {-19, 12}, {-20, 13}, {-22, 14}, {5, -1}, {-23, -1}};
  for (const auto& c : cases) EXPECT_EQ(Window_CursorTableIndex(c.value), c.index) << c.value;
  // The value is stored as given even though 5 has no table entry.
  Window_SetCursor(5);
  EXPECT_EQ(Window_GetCursor(), 5);
  Window_SetCursor(-1);
  EXPECT_EQ(Window_GetCursor(), -1);

  g_WindowEnv.clientW = 640;
  g_WindowEnv.clientH = 480;
  g_DisplayChangeCountdown = 0;
  // A zero width is refused and starts no display change.
  Window_SetSize(0, 100);
  EXPECT_EQ(g_DisplayChangeCountdown, 0);
  Window_SetSize(640, 480);  // the current size
  EXPECT_EQ(g_DisplayChangeCountdown, 0);
  Window_SetSize(800, 600);
  EXPECT_EQ(g_DisplayChangeCountdown, 10);
  // Repeating the 800x600 request leaves a countdown at 1 alone; starting again at 10 would put
  // off the display reset.
  g_DisplayChangeCountdown = 1;
  Window_SetSize(800, 600);
  EXPECT_EQ(g_DisplayChangeCountdown, 1);
  g_DisplayChangeCountdown = 0;

  // A priority outside the known range is treated like 0. In the checks below a higher priority
  // gives a lower nice value.
  EXPECT_EQ(Program_PriorityNice(0), Program_PriorityNice(7));
  EXPECT_LT(Program_PriorityNice(3), Program_PriorityNice(1));
  EXPECT_GT(Program_PriorityNice(-3), 0);
  EXPECT_FALSE(Clipboard_SetText(nullptr));
  Window_SetCaption(nullptr, true);
  EXPECT_EQ(Window_GetCaption(), "");
}
