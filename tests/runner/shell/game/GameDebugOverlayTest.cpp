// The debug overlay in the assembled program: show_debug_overlay, the drawn bars and text, the menu and the
// frame-rate log at shutdown.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/ConsoleOut.h"
#include "runner/core/Platform/Timer.h"
#include "runner/shell/DebugOverlay.h"
#include "runner/shell/GraphicsWindow.h"
#include "tests/runner/shell/game/GameFixture.h"

using namespace gametest;

namespace {

// Runs the game with the debug overlay switched on and checks the result from outside: two tests
// read pixels of the presented frame, one reads the log written at shutdown. In the pixel tests
// g_React sets the overlay up in frame 1, draws in the Draw event, and samples in the Begin Step
// of frame 3, when the last presented frame is an earlier, finished one. The overlay's state is
// global, so it is reset before and after each test.
class GameDebugOverlayTest : public GameRunTest {
 protected:
  void SetUp() override {
    GameRunTest::SetUp();
    DebugOverlay_Reset();
  }
  void TearDown() override {
    DebugOverlay_Reset();
    // Needed here as well as in the log test, whose ASSERT_EQ on Run returns before its own reset
    // when it fails.
    zb::sys::g_ConsoleTap = nullptr;
    GameRunTest::TearDown();
  }
};

// A pixel of the last presented frame as 0xRRGGBB.
uint32_t Pixel(int x, int y) {
  zb::gfx::FrameView f = GR_D3D_PresentedFrame();
  // The marker for a missing frame or a point outside it cannot equal a real pixel, because those
  // are masked to 24 bits.
  if (!f.pixels || x < 0 || y < 0 || x >= f.width || y >= f.height) return 0xDEADBEEFu;
  // The pitch counts bytes, so the row is found through a byte pointer and only then read as
  // 32-bit pixels.
  const auto* row = reinterpret_cast<const uint32_t*>(reinterpret_cast<const uint8_t*>(f.pixels) + size_t(y) * size_t(f.pitch));
  return row[x] & 0xFFFFFFu;
}

// Both corners are included: 0, 0 to 7, 14 covers 8 x 15 = 120 pixels.
int CountPixels(int x0, int y0, int x1, int y1, uint32_t rgb) {
  int n = 0;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) n += Pixel(x, y) == rgb;
  return n;
}

void Call(CInstance* self, const char* name, std::vector<double> args) {
  std::vector<RValue> values;
  for (double d : args) values.push_back(RValue_Real(d));
  RValue r = CallBuiltin(self, name, values);
  RValue_Clear(&r);
}

TEST_F(GameDebugOverlayTest, ShowDebugOverlayDrawsTheBarsAndTheFrameRate) {
  std::vector<uint32_t> flags;
  std::map<std::string, uint32_t> seen;
  int w = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) {
      Call(self, "show_debug_overlay", {0});
      flags.push_back(g_DebugOverlayFlags);
      Call(self, "show_debug_overlay", {1});
      flags.push_back(g_DebugOverlayFlags);
    }
    if (e == "Draw" && g_Frame == 2) {
      // A blue mark (0xAABBGGRR) from 33,333 to 43,333 microseconds into the frame.
      Timing_Wait(33333 - int64_t(uint64_t(TimeNowMicros()) - DebugOverlay_FrameStart()));
      DebugOverlay_BeginMark(0xFFFF0000u, "Probe");
      Timing_Wait(10000);
      DebugOverlay_EndMark();
    }
    if (e == "BeginStep" && g_Frame == 3) {
      w = Window_GetBaseWidth();
      seen["probe start"] = Pixel(w / 2, 15);
      // The full width stands for 66,667 microseconds, so the mark starts at half the width and
      // its 10,000 microseconds take w * 10000 / 66667 pixels. At a width of 640 that is 95, from
      // 320 to about 415. The samples keep 2 or 3 pixels away from the edges to allow for timing
      // and rounding.
      seen["probe end"] = Pixel(w / 2 + w * 10000 / 66667 - 3, 15);
      seen["before probe"] = Pixel(w / 2 - 2, 15);
      seen["after probe"] = Pixel(w / 2 + w * 10000 / 66667 + 3, 15);
      // The white lines (y 8 to 20) are one pixel wide; the renderer's half-pixel offset puts a line at x
      // into the column left of x.
      seen["line 2"] = Pixel(w / 2 - 1, 9);
      seen["line 3"] = Pixel(3 * (w / 4) - 1, 8);
      seen["line 3 foot"] = Pixel(3 * (w / 4) - 1, 19);
      seen["left of line 3"] = Pixel(3 * (w / 4) - 2, 9);
      seen["right of line 3"] = Pixel(3 * (w / 4), 9);
      seen["above line 3"] = Pixel(3 * (w / 4) - 1, 7);
      seen["white text"] = uint32_t(CountPixels(0, 0, 7, 14, 0xFFFFFF));
      seen["black outline"] = uint32_t(CountPixels(0, 0, 8, 15, 0x000000));
    }
  };
  ASSERT_EQ(Run({"-testframes", "4", "-testpixels"}), 0);
  ASSERT_GT(w, 0);
  EXPECT_EQ(flags, (std::vector<uint32_t>{0u, uint32_t(kOverlayFps)}));
  EXPECT_EQ(seen["probe start"], 0x0000FFu);
  EXPECT_EQ(seen["probe end"], 0x0000FFu);
  EXPECT_NE(seen["before probe"], 0x0000FFu);
  EXPECT_NE(seen["after probe"], 0x0000FFu);
  EXPECT_EQ(seen["line 2"], 0xFFFFFFu);
  EXPECT_EQ(seen["line 3"], 0xFFFFFFu);
  EXPECT_EQ(seen["line 3 foot"], 0xFFFFFFu);
  EXPECT_NE(seen["left of line 3"], 0xFFFFFFu);
  EXPECT_NE(seen["right of line 3"], 0xFFFFFFu);
  EXPECT_NE(seen["above line 3"], 0xFFFFFFu);
  EXPECT_GT(seen["white text"], 4u);
  EXPECT_GT(seen["black outline"], 4u);
}

TEST_F(GameDebugOverlayTest, MenuAloneDrawsItsBandAndNoBars) {
  std::map<std::string, uint32_t> seen;
  int w = 0;
  g_React = [&](const std::string& e, CInstance* self) {
    if (self->id != 100001) return;
    if (e == "BeginStep" && g_Frame == 1) g_DebugOverlayFlags = kOverlayMenu;
    if (e == "Draw") {
      // White under the whole picture gives the band's blend a known result, and leaves the area
      // below the band plain white.
      Call(self, "draw_set_colour", {0xFFFFFF});
      Call(self, "draw_rectangle", {0, 0, 2000, 2000, 0});
    }
    if (e == "BeginStep" && g_Frame == 3) {
      w = Window_GetBaseWidth();
      seen["band"] = Pixel(3 * (w / 4), 9);
      seen["below band"] = Pixel(w / 2, 150);
      seen["close text"] = uint32_t(CountPixels(w - 80, 80, w - 41, 93, 0xFFFFFF));
      // The band's colour is taken from a point beside the text in the same frame, so the blended
      // value need not be known. Finding both colours in the area shows letters rather than a
      // solid block.
      seen["under close"] = uint32_t(CountPixels(w - 80, 80, w - 41, 93, Pixel(w - 10, 85)));
    }
  };
  ASSERT_EQ(Run({"-testframes", "4", "-testpixels"}), 0);
  ASSERT_GT(w, 0);
  // 0xC0 black over white: 255 * 63 / 255, give or take the blend's rounding.
  uint32_t band = seen["band"];
  EXPECT_EQ(band & 0xFF, (band >> 8) & 0xFF);
  EXPECT_EQ(band & 0xFF, (band >> 16) & 0xFF);
  EXPECT_NEAR(double(band & 0xFF), 63.0, 2.0);
  EXPECT_EQ(seen["below band"], 0xFFFFFFu);
  EXPECT_GT(seen["close text"], 10u);
  EXPECT_GT(seen["under close"], 10u);
}

// The console tap captures nothing and cannot reach a test's local variables, so its lines are
// kept at file level.
std::vector<std::string> g_ErrorLines;

TEST_F(GameDebugOverlayTest, ShutdownLogsTheStartValuesAfterAHundredFrames) {
  g_ErrorLines.clear();
  zb::sys::g_ConsoleTap = [](zb::sys::ConsoleKind k, const std::string& t) {
    if (k == zb::sys::ConsoleKind::Error) g_ErrorLines.push_back(t);
  };
  ASSERT_EQ(Run({"-testframes", "100"}), 0);
  zb::sys::g_ConsoleTap = nullptr;
  // The lines are joined before the search, so the block is found however the log is split into
  // writes.
  std::string all;
  for (const std::string& l : g_ErrorLines) all += l;
  std::string dashes(63, '-');
  EXPECT_NE(all.find(dashes + "\nminFPS, maxFPS, avgFPS\n30, 30, 30\n" + dashes + "\n"), std::string::npos) << all;
}

}  // namespace
