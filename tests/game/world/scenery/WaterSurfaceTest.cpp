// The water of a section: where the surface and body are drawn, the glide to a block's height, the
// wave clock; and the waterfalls' drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/world/scenery/SceneryArena.h"

namespace {

using arena::SceneryArena;
using harness::Value;

class WaterSurfaceTest : public SceneryArena {
 protected:
  // The recorded calls of one built-in.
  std::vector<harness::Call> CallsOf(const std::string& name) {
    std::vector<harness::Call> out;
    for (const harness::Call& c : game.Calls())
      if (c.name == name) out.push_back(c);
    return out;
  }
  // A section 32 cells high (512 pixels) with the water level given, built again.
  CInstance* WaterAt(double level) {
    Set("HEIGHT", 32);
    Set("WATER_LEVEL", level);
    Rebuild();
    EXPECT_EQ(game.Global("room_height").real(), 512);
    return game.First(obj_watershader);
  }
};

TEST_F(WaterSurfaceTest, ThreeRowsOfWaterDrawTheStripAndTheBodyBelowIt) {
  CInstance* water = WaterAt(3);
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(Num(water, "y"), 465);
  game.Record({"draw_sprite", "draw_sprite_part_ext"});
  game.ClearCalls();
  game.Perform(water, harness::ev::kDraw, 0);
  std::vector<harness::Call> strip = CallsOf("draw_sprite");
  double width = game.Global("room_width").real();
  ASSERT_EQ(strip.size(), size_t(width / 16) + 1);
  for (size_t i = 0; i < strip.size(); ++i) {
    EXPECT_EQ(strip[i].args[2].real(), 16.0 * i);
    EXPECT_EQ(strip[i].args[3].real(), 464);
  }
  std::vector<harness::Call> body = CallsOf("draw_sprite_part_ext");
  ASSERT_EQ(body.size(), 1u);
  // The pixel (0, 14) of frame 0 stretched over the room's size from (0, 480).
  const std::vector<Value>& a = body[0].args;
  std::vector<double> got;
  for (size_t i = 1; i < a.size(); ++i) got.push_back(a[i].real());
  EXPECT_EQ(got, (std::vector<double>{0, 0, 14, 1, 1, 0, 480, width, 512, 16777215, 1}));
}

TEST_F(WaterSurfaceTest, ABlockGlidesWaterFromBelowTheRoomOnePixelAStep) {
  Put("OBJECTS", "4,20", "Water Level Block");
  CInstance* water = WaterAt(0);
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(Num(water, "y"), 512 + 48);  // out of sight below the room
  EXPECT_EQ(Num(water, "target"), 512 + 48);
  CInstance* block = game.First(obj_waterlevelblock);
  ASSERT_NE(block, nullptr);
  Alarm(block, 1);
  EXPECT_EQ(Num(water, "target"), 321);
  EXPECT_EQ(Num(water, "moving"), 1);
  game.Step(10);
  EXPECT_EQ(Num(water, "y"), 550);
  // A second block while the water glides changes nothing.
  CInstance* second = game.Create(obj_waterlevelblock, 64, 64);
  Alarm(second, 1);
  EXPECT_EQ(Num(water, "target"), 321);
  game.Step(239);
  EXPECT_EQ(Num(water, "y"), 321);
  EXPECT_EQ(Num(water, "moving"), 0);
  // After arrival it starts a new glide.
  Alarm(second, 1);
  EXPECT_EQ(Num(water, "target"), 65);
  game.Step();
  EXPECT_EQ(Num(water, "y"), 320);
}

TEST_F(WaterSurfaceTest, TheWaveClockRunsWhileTheLineIsAboveTheViewBottom) {
  CInstance* water = WaterAt(3);
  ASSERT_NE(water, nullptr);
  double top = game.GlobalAt("view_yview", 0).real(), bottom = top + game.GlobalAt("view_hview", 0).real();
  struct Row {
    double line;  // y - 1
    bool runs;
  };
  for (const Row& r : {Row{bottom - 1, true}, Row{top - 40, true}, Row{bottom, false}, Row{bottom + 30, false}}) {
    game.SetVar(water, "y", r.line + 1);
    game.SetVar(water, "target", r.line + 1);
    game.SetVar(water, "move", 5);
    game.Perform(water, harness::ev::kDraw, 73);
    EXPECT_EQ(Num(water, "move"), r.runs ? 6 : 0) << r.line;
  }
}

TEST_F(WaterSurfaceTest, ARedWaterfallIsAPieceDrawnWithTheRedSprite) {
  game.Script("scr_gen_object_level", {"3,4", "Red Waterfall"});
  ASSERT_EQ(game.Count(obj_wfall), 1u);
  CInstance* fall = game.First(obj_wfall);
  game.Record({"draw_sprite", "draw_set_blend_mode"});
  game.ClearCalls();
  game.Perform(fall, harness::ev::kDraw, 0);
  std::vector<std::string> names;
  for (const harness::Call& c : game.Calls()) names.push_back(c.name);
  EXPECT_EQ(names, (std::vector<std::string>{"draw_set_blend_mode", "draw_sprite", "draw_set_blend_mode"}));
  EXPECT_EQ(game.Calls()[0].args[0].real(), 2);
  EXPECT_EQ(game.Calls()[1].args[0].real(), spr_bloodfall);
  EXPECT_EQ(game.Calls()[1].args[2].real(), 48);
  EXPECT_EQ(game.Calls()[1].args[3].real(), 64);
  EXPECT_EQ(game.Calls()[2].args[0].real(), 0);
}

TEST_F(WaterSurfaceTest, AColumnDrawsUpToTheTopNearTheViewOnly) {
  game.Record({"draw_sprite"});
  double left = game.GlobalAt("view_xview", 0).real(), width = game.GlobalAt("view_wview", 0).real();
  struct Row {
    double x;
    size_t tiles;  // splash not counted
  };
  for (const Row& r : {Row{left - 16, 0}, Row{left - 15, 7}, Row{left + width + 15, 7}, Row{left + width + 16, 0}}) {
    CInstance* fall = game.Create(obj_bloodfall, r.x, 100);
    game.ClearCalls();
    game.Perform(fall, harness::ev::kDraw, 0);
    std::vector<harness::Call> calls = game.Calls();
    ASSERT_EQ(calls.size(), r.tiles ? r.tiles + 1 : 0) << r.x;
    for (size_t i = 0; i < r.tiles; ++i) {
      EXPECT_EQ(calls[i].args[0].real(), spr_bloodfall);
      EXPECT_EQ(calls[i].args[3].real(), 100 - 16.0 * i);
    }
    if (r.tiles) {
      EXPECT_EQ(calls.back().args[0].real(), spr_splash);
      EXPECT_EQ(calls.back().args[3].real(), 100);
    }
    game.Builtin("instance_destroy", {}, fall);
  }
}

}  // namespace

namespace {

// The water with frames drawn, its line at y 96 of the view, over a row of tiles with edges below
// it: a new level's section built with those, entered after its first section.
class WaterLineRippleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Builtin("math_set_epsilon", {0.00001});
    game.Script("scr_init_globals");
    game.Script("scr_level_new");
    Value main = game.Builtin("ds_map_find_value", {game.Global("leveldata"), "Main"});
    game.Builtin("ds_map_replace", {main, "WATER_LEVEL", 26});  // y 97: the line at 96
    Value tiles = game.Builtin("ds_map_find_value", {main, "TILES"});
    for (int col = 0; col < 24; col += 2) game.Builtin("ds_map_add", {tiles, std::to_string(col) + ",9", "8,1"});
    game.SetGlobal("section", "Main");
    game.SetGlobal("zazevstart", 1);
    game.GoTo(rm_template);
    for (int alarm : {4, 6}) game.Builtin("alarm_set", {alarm, -1}, game.First(obj_persistent));
  }

  // Row 150 of the frame drawn with the wave clock at `move` in the water's Draw End.
  std::vector<uint32_t> RowAt(CInstance* water, double move) {
    game.SetVar(water, "move", move - 1);
    game.Step();
    std::vector<uint32_t> row;
    for (int x = 0; x < 384; ++x) row.push_back(game.Pixel(x, kRow));
    return row;
  }
  static constexpr int kRow = 150;
  static harness::Options Pixels() {
    harness::Options options;
    options.pixels = true;
    return options;
  }
  harness::Game game{Pixels()};
};

// At row 150 of the 216-pixel frame, v = 150.5 / 216, so 8v = 5.574; the shift in u is 0.004 of the
// 384-pixel width, 1.536 pixels, times cos(5.574 + 0.08 move): move 28 gives cos(7.814) = 0.04, no
// pixel's worth; move 9 gives cos(6.294) = 0.9999 and move 48 cos(9.414) = -0.9999, so each pixel
// shows the frame's pixel 1.536 pixels right or left: two pixels over, counted from pixel centres.
TEST_F(WaterLineRippleTest, APixelUnderTheLineIsTheFramesPixelShiftedByTheWave) {
  CInstance* water = game.First(obj_watershader);
  ASSERT_NE(water, nullptr);
  ASSERT_EQ(game.Var(water, "y").real(), 97);
  ASSERT_EQ(game.GlobalAt("view_yview", 0).real(), 0);
  std::vector<uint32_t> still = RowAt(water, 28);
  ASSERT_NE(std::count(still.begin(), still.end(), still[0]), 384) << "the row shows no edge";
  struct Row {
    double move;
    int offset;
  };
  for (const Row& r : {Row{9, 2}, Row{48, -2}}) {
    std::vector<uint32_t> moved = RowAt(water, r.move);
    for (int x = 2; x < 382; ++x) ASSERT_EQ(moved[x], still[x + r.offset]) << r.move << " at " << x;
  }
}

}  // namespace
