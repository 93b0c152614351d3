// The debug overlay's marks, frame rates, statistics log, text advance and tap sequences (no device).
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "runner/assets/Room_Data.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/graphics_api/Graphics_DisplayM.h"
#include "runner/shell/DebugOverlay.h"
#include "runner/shell/GraphicsWindow.h"
#include "runner/shell/IO_Main.h"
#include "tests/runner/core/Code/ConsoleCapture.h"

namespace {

// Runs the overlay on a clock that moves only when a test moves it, so mark times and frame rates
// can be compared exactly. Frames and marks go in through the overlay's begin and end calls, taps
// through the shared pointer block and button state that DebugOverlay_HandleInput reads. Results
// come back from the mark records, g_OverlayFps, the console text, returned text widths and
// g_DebugOverlayFlags. As this state is global, the fixture resets the overlay around each test
// and puts the device and room back afterwards.
int64_t g_Clock = 0;
int64_t Clock() { return g_Clock; }

using CollectingConsole = consoletest::ConsoleCapture;

class DebugOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DebugOverlay_Reset();
    g_DebugOverlayHooks = DebugOverlayHooks{};
    // The overlay takes its time from this hook. It must be set after the hooks are cleared on the
    // line before, or the clear would remove it.
    g_DebugOverlayHooks.now = Clock;
    g_Clock = 1000;
    g_GRFrameStats = GRFrameStats{};
    savedDevice = g_GfxDevice;
    g_GfxDevice = nullptr;
    savedRoom = g_CurrentRoom;
    g_CurrentRoom = nullptr;
    // Window and back buffer have the same size, so pointer positions need no scaling unless a
    // test changes one of them.
    Window_SetBaseSize(640, 480);
    g_Display.backW = 640;
    g_Display.backH = 480;
    g_IOState = IOState{};
  }
  void TearDown() override {
    DebugOverlay_Reset();
    g_DebugOverlayHooks = DebugOverlayHooks{};
    g_GfxDevice = savedDevice;
    g_CurrentRoom = savedRoom;
    g_IOState = IOState{};
  }
  // One frame whose Total lasts `total` microseconds.
  void Frame(int64_t total) {
    // The clock moves between begin and end, so the frame's Total mark lasts exactly the given
    // time.
    DebugOverlay_BeginFrame();
    g_Clock += total;
    DebugOverlay_EndFrame();
  }
  // A release of mouse button 1 at the grid cell (column, row) of a 640 x 480 window.
  void TapCell(int column, int row) { TapAt(column * 64 + 32, row * 48 + 24); }
  // The release is taken back after the call, so a later DebugOverlay_HandleInput does not see the
  // same tap again.
  void TapAt(int x, int y) {
    g_PointerBlockCopy[0].x = x;
    g_PointerBlockCopy[0].y = y;
    g_IOState.buttonReleased[0][0] = 1;
    DebugOverlay_HandleInput();
    g_IOState.buttonReleased[0][0] = 0;
  }
  // The first two bytes of a step are column and row. The tap goes to the middle of that cell:
  // column 2, row 7 gives (160, 360).
  void TapSequence(const uint8_t (*sequence)[4], int steps) {
    for (int i = 0; i < steps; ++i) TapCell(sequence[i][0], sequence[i][1]);
  }
  zb::gfx::Device* savedDevice = nullptr;
  CRoom* savedRoom = nullptr;
};

TEST_F(DebugOverlayTest, FrameRateCountsThePreviousPresent) {
  struct Case {
    int64_t total, present;
    int32_t rate;
  };
  // lastFps divides a million by total plus present time and drops the fraction: 16000 + 667 =
  // 16667 gives 59, while 16666 gives 60. realFps leaves the present time out, so the first case
  // gives 62.5 there. A time of zero gives a rate of 0 instead of a division by zero.
  for (Case c : {Case{16000, 667, 59}, Case{16667, 0, 59}, Case{16666, 0, 60}, Case{33333, 0, 30}, Case{0, 0, 0}}) {
    g_GRFrameStats.presentMicros = c.present;
    Frame(c.total);
    EXPECT_EQ(g_OverlayFps.lastFps, c.rate) << c.total << " + " << c.present;
    EXPECT_FLOAT_EQ(g_OverlayFps.realFps, c.total > 0 ? 1000000.0f / float(c.total) : 0.0f);
  }
}

TEST_F(DebugOverlayTest, StatisticsStartAfterTheFirstHundredFrames) {
  CollectingConsole console;
  tagIConsole* saved = g_ErrorConsole;
  // The console is a local object, so the saved pointer has to go back before the test ends.
  g_ErrorConsole = &console;
  // The 101 frames leave minimum, maximum and average at their starting value of 30, though they
  // do count in frames, which is why three more make 104.
  for (int i = 0; i < 101; ++i) Frame(10000);  // 100 fps, not counted yet
  EXPECT_EQ(g_OverlayFps.avgFps, 30);
  DebugOverlay_PrintFPSStats();
  std::string dashes(63, '-');
  EXPECT_EQ(console.text, dashes + "\nminFPS, maxFPS, avgFPS\n30, 30, 30\n" + dashes + "\n");

  console.text.clear();
  Frame(20000);  // 50
  Frame(10000);  // 100
  Frame(40000);  // 25
  EXPECT_EQ(g_OverlayFps.minFps, 25);
  EXPECT_EQ(g_OverlayFps.maxFps, 100);
  EXPECT_EQ(g_OverlayFps.avgFps, 47);  // ((30 + 50) / 2 + 100) / 2 = 70, (70 + 25) / 2 = 47
  EXPECT_EQ(g_OverlayFps.frames, 104);
  DebugOverlay_PrintFPSStats();
  EXPECT_NE(console.text.find("\n25, 100, 47\n"), std::string::npos) << console.text;
  g_ErrorConsole = saved;
}

TEST_F(DebugOverlayTest, MarksNestAndKeepTheirTimes) {
  DebugOverlay_BeginFrame();
  g_Clock += 5;
  DebugOverlay_BeginMark(0xFF0000FFu, "Update");
  g_Clock += 10;
  DebugOverlay_BeginMark(0xFF00FFFFu, "Draw");
  g_Clock += 20;
  // Marks close innermost first: Draw, Update, then Total. The clock stands at 1035 for all three,
  // so Update covers 30 and Draw 20 of the same time.
  DebugOverlay_EndMark();
  DebugOverlay_EndMark();
  DebugOverlay_EndMark();
  DebugOverlay_EndMark();  // nothing open: nothing happens
  ASSERT_EQ(DebugOverlay_MarksUsed(), 3);
  EXPECT_STREQ(DebugOverlay_Mark(0)->name, "Total");
  EXPECT_EQ(DebugOverlay_Mark(0)->colour, 0xFF000080u);
  EXPECT_EQ(DebugOverlay_Mark(1)->start, 1005u);
  EXPECT_EQ(DebugOverlay_Mark(1)->end, 1035u);
  EXPECT_EQ(DebugOverlay_Mark(2)->start, 1015u);
  EXPECT_EQ(DebugOverlay_Mark(2)->end, 1035u);
  EXPECT_EQ(DebugOverlay_OpenMarks(), 0);

  // A mark without a frame starts one; a reused record that is never ended keeps its old end.
  DebugOverlay_EndFrame();
  g_Clock = 5000;
  DebugOverlay_BeginMark(1, "a");
  EXPECT_EQ(DebugOverlay_FrameStart(), 5000u);
  // The two open marks are the Total of the new frame and "a" inside it.
  EXPECT_EQ(DebugOverlay_OpenMarks(), 2);
  DebugOverlay_BeginMark(2, "b");
  // Record 2 belonged to Draw in the frame before. Beginning a mark does not touch the end time,
  // so it means something only once the mark has been ended.
  EXPECT_EQ(DebugOverlay_Mark(2)->end, 1035u);
}

TEST_F(DebugOverlayTest, OpenMarksAndRecordsAreBounded) {
  DebugOverlay_BeginFrame();
  // Total already takes one place on the stack, so the last of these 25 marks find it full. They
  // are refused and use up no record either.
  for (int i = 0; i < 25; ++i) DebugOverlay_BeginMark(uint32_t(i), "deep");
  EXPECT_EQ(DebugOverlay_OpenMarks(), kTimingMarkStack);
  EXPECT_EQ(DebugOverlay_MarksUsed(), kTimingMarkStack);
  // More ends than open marks: the surplus does nothing. Total is closed too, but the frame goes
  // on, so the marks below are added to the same records.
  for (int i = 0; i < 30; ++i) DebugOverlay_EndMark();
  // Each mark is closed at once, so here the number of records is the limit and not the depth.
  // Ends stay balanced even for marks that got no record, and the open count returns to 0.
  for (int i = 0; i < 2000; ++i) {
    DebugOverlay_BeginMark(uint32_t(i), "many");
    DebugOverlay_EndMark();
  }
  EXPECT_EQ(DebugOverlay_MarksUsed(), kTimingMarkCount);
  EXPECT_EQ(DebugOverlay_Mark(kTimingMarkCount), nullptr);
  EXPECT_EQ(DebugOverlay_OpenMarks(), 0);
  DebugOverlay_EndFrame();
  // A new frame reuses the records from the start, and only its Total is in use.
  DebugOverlay_BeginFrame();
  EXPECT_EQ(DebugOverlay_MarksUsed(), 1);
}

TEST_F(DebugOverlayTest, TextAdvancesStopAtTabsAndSkipUnknownCharacters) {
  struct Case {
    float x;
    const char* text;
    int maxChars;
    int advance;
  };
  // The result is the distance moved, not the end position. A glyph is 8 wide and tab stops lie 64
  // apart: from 65 the tab moves 63 to reach 128, and the A adds 8. A maxChars of -1 takes the
  // whole text.
  const Case cases[] = {
      {64, "\tA", -1, 8},          // already on a stop
      {65, "\tA", -1, 63 + 8},     // to 128
      {1, "\t\t", -1, 63},       // to 64, where the second stays
      {0, "AB C", -1, 32},
      {0, "AB C", 2, 16},
      {0, "\x01" "A\x7F", -1, 16},  // below 32: nothing; 127: a glyph
      {0, "A\xC8\xFF", -1, 8},      // above 136: nothing
      {10.9f, "A", -1, 8},          // x truncated first
  };
  for (const Case& c : cases)
    EXPECT_EQ(DebugOverlay_DrawText(c.x, 0, 1, 1, 0xFFFFFFFFu, c.text, c.maxChars), c.advance) << c.x << " " << c.text;
  // The horizontal scale multiplies the advance: 2 glyphs of 8 at scale 2 make 32.
  EXPECT_EQ(DebugOverlay_DrawText(0, 0, 2, 1, 0xFFFFFFFFu, "AB", -1), 32);
  // The width is measured without a start position, and the tab adds nothing: three glyphs of 8
  // make 24.
  EXPECT_EQ(DebugOverlay_TextWidth("AB\tC\x01", -1), 24);
  EXPECT_EQ(DebugOverlay_TextWidth("ABC", 1), 8);
  // "59fps" is 5 glyphs, 40 wide, and the outline adds 2.
  EXPECT_EQ(DebugOverlay_DrawTextOutlined(0, 0, 0, 0xFFFFFFFFu, "%dfps", 59), 42);
  EXPECT_EQ(DebugOverlay_DrawTextOutlined(0, 0, 0, 0xFFFFFFFFu, nullptr), 0);
  EXPECT_EQ(DebugOverlay_LineHeight(), 15);
  std::string longText(30000, 'M');
  EXPECT_EQ(DebugOverlay_DrawText(0, 0, 1, 1, 0xFFFFFFFFu, longText.c_str(), -1), 30000 * 8);
}

TEST_F(DebugOverlayTest, SequenceStepsOnTheGridWithTolerance) {
  // Each step holds column, row and the tolerance in cells, which applies to both directions. The
  // fourth byte is 0 throughout.
  const uint8_t seq[3][4] = {{2, 2, 0, 0}, {7, 7, 1, 0}, {0, 9, 0, 0}};
  struct Case {
    int32_t counterBefore;
    float px, py;
    int32_t counterAfter;
    bool complete;
  };
  // Cells are 64 by 48, and the added 1 puts the point just inside one. The counter is the index
  // of the step awaited: with 1, the step wants (7, 7), so (8, 6) passes and (9, 7) sends the
  // counter back to 0. A point outside the grid leaves it alone.
  const Case cases[] = {
      {0, 2 * 64 + 1, 2 * 48 + 1, 1, false},    // exact cell
      {0, 3 * 64 + 1, 2 * 48 + 1, 0, false},    // one column off, no tolerance
      {1, 8 * 64 + 1, 6 * 48 + 1, 2, false},    // within the tolerance of 1
      {1, 9 * 64 + 1, 7 * 48 + 1, 0, false},    // two off
      {2, 10, 9 * 48 + 1, 0, true},             // the last entry completes and resets
      {2, 700, 10, 2, false},                   // outside the grid: ignored
      {2, 10, 490, 2, false},
      {7, 2 * 64 + 1, 2 * 48 + 1, 1, false},    // left past this sequence's end by a longer one: starts again
  };
  for (const Case& c : cases) {
    int32_t counter = c.counterBefore;
    EXPECT_EQ(DebugOverlay_TapSequenceStep(counter, seq, 3, c.px, c.py), c.complete) << c.px << "," << c.py;
    EXPECT_EQ(counter, c.counterAfter) << c.px << "," << c.py;
  }
}

TEST_F(DebugOverlayTest, TapsOpenUnlockToggleAndClose) {
  // One tap short of the sequence must not open anything; the flags change with the last tap
  // alone.
  TapSequence(DebugOverlay_OpenSequence(), kOverlayOpenSteps - 1);
  EXPECT_EQ(g_DebugOverlayFlags, 0u);
  TapCell(DebugOverlay_OpenSequence()[kOverlayOpenSteps - 1][0], DebugOverlay_OpenSequence()[kOverlayOpenSteps - 1][1]);
  EXPECT_EQ(g_DebugOverlayFlags, uint32_t(kOverlayMenu));

  // Locked: the entries do not answer.
  TapAt(40, 18);
  EXPECT_EQ(g_DebugOverlayFlags, uint32_t(kOverlayMenu));
  TapSequence(DebugOverlay_UnlockSequence(), kOverlayUnlockSteps);
  EXPECT_EQ(g_DebugOverlayFlags, uint32_t(kOverlayMenu | kOverlayUnlocked));

  TapAt(40, 18);  // FPS
  EXPECT_EQ(g_DebugOverlayFlags, uint32_t(kOverlayMenu | kOverlayUnlocked | kOverlayFps));
  TapAt(40, 38);  // AUDIO
  EXPECT_EQ(g_DebugOverlayFlags, uint32_t(kOverlayMenu | kOverlayUnlocked | kOverlayFps | kOverlayAudio));
  // The same spot switches the entry off again, and the audio flag set in between stays.
  TapAt(40, 18);
  EXPECT_EQ(g_DebugOverlayFlags, uint32_t(kOverlayMenu | kOverlayUnlocked | kOverlayAudio));

  // No release, no tap.
  g_PointerBlockCopy[0].x = 600;
  g_PointerBlockCopy[0].y = 88;
  DebugOverlay_HandleInput();
  EXPECT_EQ(g_DebugOverlayFlags, uint32_t(kOverlayMenu | kOverlayUnlocked | kOverlayAudio));

  // Closing clears the menu and unlocked flags together but leaves the displays that were switched
  // on.
  TapAt(600, 88);  // CLOSE
  EXPECT_EQ(g_DebugOverlayFlags, uint32_t(kOverlayAudio));
}

TEST_F(DebugOverlayTest, TapsAreScaledFromTheBackBufferToTheRoom) {
  // A 1280-wide back buffer over a 640-wide window: the pointer at 1200 is at 600 (CLOSE).
  g_Display.backW = 1280;
  g_Display.backH = 960;
  CRoom room;
  room.width = 640;
  room.height = 480;
  g_CurrentRoom = &room;
  // Setting the flags directly saves tapping the open and unlock sequences first.
  g_DebugOverlayFlags = kOverlayMenu | kOverlayUnlocked;
  // Both axes are halved: (1200, 176) becomes (600, 88), the CLOSE spot of the test above.
  TapAt(1200, 176);
  EXPECT_EQ(g_DebugOverlayFlags, 0u);
}

}  // namespace
