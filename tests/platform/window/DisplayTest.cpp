// Tests of display-mode choice and window fitting.
#include "platform/window/Display.h"

#include <gtest/gtest.h>

using namespace zb::window;

// Checks the choice of a display mode against hand-made mode lists and window fitting against
// worked sizes. The helper narrows plain ints to the entry's fields, so sizes must fit 16 signed
// bits and depth and refresh 8 unsigned bits.
static DisplayModeEntry M(int w, int h, int depth, int hz) {
  DisplayModeEntry e;
  e.width = int16_t(w);
  e.height = int16_t(h);
  e.depth = uint8_t(depth);
  e.refresh = uint8_t(hz);
  return e;
}

TEST(Display, FindDisplayModePrefersSmallestLargerMode) {
  std::vector<DisplayModeEntry> modes = {M(640, 480, 32, 60), M(1920, 1080, 32, 60), M(1280, 720, 32, 60),
                                         M(1280, 1024, 32, 60)};
  // Three modes hold 1200x700; the smallest wins although it is listed third, so list order does
  // not decide.
  const DisplayModeEntry* m = FindDisplayMode(modes, 1200, 700);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->width, 1280);
  EXPECT_EQ(m->height, 720);
  EXPECT_EQ(FindDisplayMode({}, 100, 100), nullptr);
}

TEST(Display, FindDisplayModeFallsBackToClosestAreaPreferring32BitAnd60Hz) {
  std::vector<DisplayModeEntry> modes = {M(800, 600, 16, 60), M(800, 600, 32, 75), M(800, 600, 32, 60),
                                         M(640, 480, 32, 60)};
  // No mode is 1000 wide. Three entries tie at 800x600, where depth 32 drops the first and 60 Hz
  // the second.
  const DisplayModeEntry* m = FindDisplayMode(modes, 1000, 700);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->width, 800);
  EXPECT_EQ(m->depth, 32);
  EXPECT_EQ(m->refresh, 60);
}

TEST(Display, FitWindowSize) {
  // Wider than the screen with keep-aspect: 1920x1080 on 1280 wide becomes 1280x720.
  FittedSize f = FitWindowSize(1920, 1080, 1280, 1024, 23, 4, true, false);
  EXPECT_EQ(f.clientW, 1280);
  EXPECT_EQ(f.clientH, 720);
  // Taller than the usable height: 1024 - 23 - 8 = 993.
  f = FitWindowSize(800, 1200, 1280, 1024, 23, 4, false, false);
  EXPECT_EQ(f.clientW, 800);
  EXPECT_EQ(f.clientH, 993);
  // Only the last flag differs from the call above, and it gives the client the full screen
  // height.
  f = FitWindowSize(800, 1200, 1280, 1024, 23, 4, false, true);
  EXPECT_EQ(f.clientH, 1024);
  f = FitWindowSize(640, 480, 1280, 1024, 23, 4, true, false);
  EXPECT_EQ(f.clientW, 640);
  EXPECT_EQ(f.clientH, 480);
}
