// The tile palette: picking a cell or a dragged rectangle, the two layers, scrolling and its limits,
// the highlight, and the scroll position kept between openings.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/common/Keys.h"
#include "tests/game/editor/BrushWindowsFixture.h"
#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;
using game::kControl;
using game::kDown;
using game::kLeft;
using game::kRight;
using game::kUp;

// Drives the palette through the cursor and buttons, but creates the window directly instead of
// clicking the toolbar. The view covers screen x 16 to 368 and y 66 to 202, so the cell under the
// cursor is ((x - 16 + x_offset) / 16, (y - 66 + y_offset) / 16), rounded down.
class TilePaletteTest : public brushwindows::BrushWindowsFixture {
 protected:
  // The base must be set up first, because Editor() is used straight after it. The expected
  // offsets and tile positions in the tests count from a view that starts at 0, 0.
  void SetUp() override {
    BrushWindowsFixture::SetUp();
    game.SetVar(Editor(), "t_x", 0);
    game.SetVar(Editor(), "t_y", 0);
  }
  // Sets the title by hand, since the toolbar, which normally writes the caption into the window,
  // is bypassed.
  CInstance* Open() {
    CInstance* w = game.Create(obj_ewindow_tile, 0, 0);
    game.SetVar(w, "text", "Tiles");
    game.SetVar(Editor(), "ready", 2);
    return w;
  }
  CInstance* Palette() { return game.First(obj_ewindow_tile); }
  // The cursor on a screen point, for one step.
  void Hover(int sx, int sy) {
    SetScreen(sx, sy);
    game.Step();
  }
  // The button stays held until Up. Hover, Down and Up take one step each, so a drag is Hover,
  // Down, Hover, Up.
  void Down() {
    game.MouseDown(1);
    game.Step();
  }
  void Up() {
    game.MouseUp(1);
    game.Step();
  }
  // Sends a note as a button would: the key must be in the window's note variable before user
  // event 0 runs and reads it.
  void Tab(CInstance* w, const char* key) {
    game.SetVar(w, "note", key);
    game.Builtin("event_user", {0}, w);
  }
  CInstance* Brush() { return game.First(obj_editor_sticky); }
  double Num(CInstance* i, const char* name) { return game.Var(i, name).real(); }
};

TEST_F(TilePaletteTest, OpensWithItsDefaultsAndTabs) {
  CInstance* w = Open();
  const std::pair<const char*, double> numbers[] = {{"image_index", 5}, {"num_options", 2}, {"tab", 0},
                                                     {"ontile", 0},      {"mtt_mode", 0},    {"mtt_x", 1},
                                                     {"mtt_y", 1}};
  for (const auto& [name, want] : numbers) EXPECT_EQ(Num(w, name), want) << name;
  // Each tab becomes "note@x/frame". The x limit of 349 leaves out the window's remaining button,
  // and sorting makes the comparison independent of instance order.
  std::vector<std::string> tabs;
  for (CInstance* b : game.Instances(obj_button))
    if (game.Var(b, "notifyto").real() == game.Var(w, "id").real() && Num(b, "x") < 349)
      tabs.push_back(game.Var(b, "notify").text() + "@" + std::to_string(int(Num(b, "x"))) + "/" +
                     std::to_string(int(Num(b, "frame"))));
  std::sort(tabs.begin(), tabs.end());
  EXPECT_EQ(tabs, (std::vector<std::string>{"BG TILES@325/8", "TILES@301/1"}));
}

// The press at (40, 90) is cell (1, 1), so the brush starts at tile 16, 16. The release at (72,
// 106) is cell (3, 2), and counting both ends gives 3 columns by 2 rows. The tab decides only the
// depth and the map.
TEST_F(TilePaletteTest, ADragPicksARectangleForTheTabsLayer) {
  struct Case {
    const char* tab;
    const char* layer;
    double depth;
  };
  for (Case k : {Case{"TILES", "TILES", 9}, Case{"BG TILES", "TILES_BG", 12}}) {
    CInstance* w = Open();
    Tab(w, k.tab);
    Hover(40, 90);  // palette cell (1, 1) with the view at the top-left of bg_tiles
    Down();
    Hover(72, 106);  // two columns right, one row down
    Up();
    EXPECT_EQ(game.Count(obj_ewindow_tile), 0u) << k.tab;
    ASSERT_EQ(game.Count(obj_editor_sticky), 1u) << k.tab;
    CInstance* b = Brush();
    const std::pair<const char*, double> want[] = {{"mode", 3},   {"tile_x", 16}, {"tile_y", 16},
                                                   {"mtt_x", 3},  {"mtt_y", 2},   {"tile_depth", k.depth}};
    for (const auto& [name, value] : want) EXPECT_EQ(Num(b, name), value) << k.tab << " " << name;
    EXPECT_EQ(Num(b, "current_map"), Map(k.layer).real()) << k.tab;
    // Removes the brush so that the next tab's count of one is its own.
    game.Builtin("instance_destroy", {}, b);
    game.Step();
  }
}

// The anchor (100, 150) is cell (5, 5), tile 80, 80, and the release is cell (2, 6). The column
// difference is negative, so the width stays 1, while the rows run from 5 to 6 and give 2.
TEST_F(TilePaletteTest, ADragUpOrLeftKeepsOneCellThatWay) {
  Open();
  Hover(100, 150);
  Down();
  Hover(60, 170);  // left of the anchor, one row down
  Up();
  CInstance* b = Brush();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(Num(b, "mtt_x"), 1);
  EXPECT_EQ(Num(b, "mtt_y"), 2);
  EXPECT_EQ(Num(b, "tile_x"), 80);
  EXPECT_EQ(Num(b, "tile_y"), 80);
}

TEST_F(TilePaletteTest, LeavingTheAreaDropsTheDragAndAReleaseOutsideDoesNothing) {
  CInstance* w = Open();
  Hover(40, 90);
  Down();
  Hover(90, 120);
  // The cursor is now in column 4 and the drag began in column 1: 4 - 1 + 1 = 4.
  EXPECT_EQ(Num(w, "mtt_x"), 4);
  Hover(14, 120);  // just left of the palette, short of the scrolling edge
  EXPECT_EQ(Num(w, "mtt_mode"), 0);
  EXPECT_EQ(Num(w, "mtt_x"), 1);
  Up();
  EXPECT_EQ(game.Count(obj_ewindow_tile), 1u);
  EXPECT_EQ(game.Count(obj_editor_sticky), 0u);
  // A release inside after a press elsewhere picks the single cell under the cursor.
  Down();
  Hover(90, 120);
  Up();
  ASSERT_NE(Brush(), nullptr);
  EXPECT_EQ(Num(Brush(), "mtt_x"), 1);
  EXPECT_EQ(Num(Brush(), "tile_x"), 64);
  EXPECT_EQ(Num(Brush(), "tile_y"), 48);
}

// One step scrolls 5 pixels, or 15 with Ctrl. The offsets stop at 0 on the low side and at 288 and
// 504 on the high side.
TEST_F(TilePaletteTest, ArrowKeysScrollWithinTheLimitsAndCtrlTriples) {
  struct Case {
    int key;
    bool control;
    int steps;
    double x, y;  // offsets after
  };
  // The cases build on each other. Four steps right give 20, one Ctrl step left takes 15 off and
  // leaves 5, and five more steps left stop at 0. Ctrl right for 30 steps would add 450 but ends
  // at 288.
  const Case cases[] = {
      {kRight, false, 4, 20, 0}, {kDown, true, 2, 20, 30},  {kLeft, true, 1, 5, 30},
      {kLeft, false, 5, 0, 30},  {kRight, true, 30, 288, 30}, {kDown, true, 60, 288, 504},
      {kUp, false, 1, 288, 499},
  };
  CInstance* w = Open();
  Hover(14, 120);  // off the palette: the keys scroll all the same
  for (const Case& k : cases) {
    if (k.control) game.KeyDown(kControl);
    game.KeyDown(k.key);
    game.Step(k.steps);
    game.KeyUp(k.key);
    if (k.control) game.KeyUp(kControl);
    // One step with the keys released, which must not move the view further.
    game.Step();
    EXPECT_EQ(Num(w, "x_offset"), k.x) << k.key << " " << k.steps;
    EXPECT_EQ(Num(w, "y_offset"), k.y) << k.key << " " << k.steps;
  }
}

TEST_F(TilePaletteTest, TheEdgesScrollOnlyOnceTheCursorHasBeenOnThePalette) {
  CInstance* w = Open();
  game.SetVar(w, "x_offset", 100);
  Hover(5, 120);
  game.Step(3);
  // Four steps at the left edge moved nothing, because ontile was still 0.
  EXPECT_EQ(Num(w, "x_offset"), 100);
  Hover(100, 120);
  EXPECT_EQ(Num(w, "ontile"), 1);
  Hover(5, 120);
  game.Step(2);
  // Hover's own step and the two after it scroll 3 * 5 = 15 pixels: 100 becomes 85. One step at
  // the right edge then gives 90.
  EXPECT_EQ(Num(w, "x_offset"), 85);
  Hover(380, 120);
  EXPECT_EQ(Num(w, "x_offset"), 90);
}

TEST_F(TilePaletteTest, TheScrollPositionIsKeptAndTheTabIsNot) {
  game.Record({"audio_play_sound"});
  const size_t toolbar = game.Count(obj_button);  // the controller's own toolbar stays
  CInstance* w = Open();
  ASSERT_GT(game.Count(obj_button), toolbar);
  game.SetVar(w, "x_offset", 64);
  game.SetVar(w, "y_offset", 200);
  Tab(w, "BG TILES");
  EXPECT_EQ(game.Var(w, "text").text(), "Background Tiles");
  EXPECT_EQ(Num(w, "tab"), 1);
  EXPECT_EQ(Num(w, "x_offset"), 64);
  // Only sounds are recorded, so this means that the tab switch played exactly one.
  EXPECT_EQ(game.Calls().size(), 1u);
  Tab(w, "TILES");
  EXPECT_EQ(game.Var(w, "text").text(), "Tiles");
  Tab(w, "CLOSE");
  game.Step();
  EXPECT_EQ(game.Count(obj_ewindow_tile), 0u);
  EXPECT_EQ(game.Count(obj_button), toolbar);
  w = Open();
  EXPECT_EQ(Num(w, "x_offset"), 64);
  EXPECT_EQ(Num(w, "y_offset"), 200);
  EXPECT_EQ(Num(w, "tab"), 0);
}

// With offset 8, the drag runs from cell (0, 0) to cell (22, 8). Unclipped, that would be the
// rectangle 8, 66 to 376, 210, past the view on three sides; clipped, it is the view itself.
TEST_F(TilePaletteTest, TheHighlightIsClippedToThePaletteView) {
  CInstance* w = Open();
  game.SetVar(w, "x_offset", 8);  // the cell under the cursor starts 8 pixels left of the view
  Hover(20, 70);
  Down();
  Hover(360, 195);
  game.Record({"draw_rectangle"});
  // Keeps only rectangles lying wholly inside the view. A highlight that stuck out would be
  // filtered away too, and the count of one would fail.
  auto highlights = [&] {
    game.ClearCalls();
    game.Step();
    std::vector<harness::Call> out;
    for (const harness::Call& call : game.Calls())
      if (call.args[0].real() >= 16 && call.args[1].real() >= 66 && call.args[2].real() <= 368 &&
          call.args[3].real() <= 202)
        out.push_back(call);
    return out;
  };
  auto drawn = highlights();
  ASSERT_EQ(drawn.size(), 1u);
  const double want[] = {16, 66, 368, 202};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(drawn[0].args[i].real(), want[i]) << i;
  // Off the palette: no highlight.
  Hover(14, 120);
  EXPECT_EQ(highlights().size(), 0u);
}

}  // namespace
