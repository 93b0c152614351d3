// The water of a section: where the surface and body are drawn, the glide to a block's height, the
// wave clock; and the waterfalls' drawing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/world/SceneryArena.h"

namespace {

using arena::SceneryArena;
using harness::Value;

// Builds a flooded section for each test. Drawing is checked by running a draw event by hand on
// one instance and reading the recorded calls, so nothing else that draws gets into the list.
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
  CInstance* Flood(double level) {
    Set("HEIGHT", 32);
    Set("WATER_LEVEL", level);
    Rebuild();
    // Checks that the rebuilt room took the new height (32 * 16), because the tests work out their
    // water heights from 512.
    EXPECT_EQ(game.Global("room_height").real(), 512);
    return game.First(obj_watershader);
  }
};

TEST_F(WaterSurfaceTest, ThreeRowsOfWaterDrawTheStripAndTheBodyBelowIt) {
  CInstance* water = Flood(3);
  ASSERT_NE(water, nullptr);
  // Three rows of 16 from the bottom put the surface at 512 - 48 = 464, and y is one more than
  // that line.
  EXPECT_EQ(Num(water, "y"), 465);
  game.Record({"draw_sprite", "draw_sprite_part_ext"});
  game.ClearCalls();
  game.Perform(water, harness::ev::kDraw, 0);
  std::vector<harness::Call> strip = CallsOf("draw_sprite");
  double width = game.Global("room_width").real();
  // One tile more than the width holds: a room 320 wide gets 21, the last at x 320. The count is
  // asserted before the tiles are looked at.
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
  // Starts at 1 to leave out the sprite. The rest is frame, the part's left, top, width and
  // height, then x, y, both scales, colour and alpha. The body starts at 480, right under the
  // 16-pixel strip at 464.
  for (size_t i = 1; i < a.size(); ++i) got.push_back(a[i].real());
  EXPECT_EQ(got, (std::vector<double>{0, 0, 14, 1, 1, 0, 480, width, 512, 16777215, 1}));
}

TEST_F(WaterSurfaceTest, ABlockGlidesWaterFromBelowTheRoomOnePixelAStep) {
  Put("OBJECTS", "4,20", "Water Level Block");
  CInstance* water = Flood(0);
  ASSERT_NE(water, nullptr);
  EXPECT_EQ(Num(water, "y"), 512 + 48);  // out of sight below the room
  EXPECT_EQ(Num(water, "target"), 512 + 48);
  CInstance* block = game.First(obj_waterlevelblock);
  ASSERT_NE(block, nullptr);
  // Runs the block's alarm event at once instead of waiting for it. The block is in row 20, at y
  // 320, and the target is one more, as the surface line is y - 1.
  Alarm(block, 1);
  EXPECT_EQ(Num(water, "target"), 321);
  EXPECT_EQ(Num(water, "moving"), 1);
  game.Step(10);
  EXPECT_EQ(Num(water, "y"), 550);
  // A second block while the water glides changes nothing.
  CInstance* second = game.Create(obj_waterlevelblock, 64, 64);
  Alarm(second, 1);
  EXPECT_EQ(Num(water, "target"), 321);
  // 560 to 321 is 239 pixels, ten of them already done. The ten steps to spare show that the water
  // stays at 321 and doesn't glide past it.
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
  CInstance* water = Flood(3);
  ASSERT_NE(water, nullptr);
  double top = game.GlobalAt("view_yview", 0).real(), bottom = top + game.GlobalAt("view_hview", 0).real();
  struct Row {
    double line;  // y - 1
    bool runs;
  };
  // The line must be strictly above the view's bottom: bottom - 1 runs, bottom itself doesn't.
  // Being above the view's top makes no difference.
  for (const Row& r : {Row{bottom - 1, true}, Row{top - 40, true}, Row{bottom, false}, Row{bottom + 30, false}}) {
    game.SetVar(water, "y", r.line + 1);
    game.SetVar(water, "target", r.line + 1);
    // Starting from 5 tells the cases apart: a running clock goes to 6, a stopped one is set back
    // to 0 and not merely held at 5.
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
  // The order matters: the blend mode is set before the sprite and put back to 0, the normal one,
  // after it. Otherwise whatever is drawn next would be blended in mode 2 as well. Cell "3,4"
  // gives the place 48, 64.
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
  // Both limits are exclusive: 16 pixels outside either side of the view draws nothing, 15 draws
  // the whole column. From y 100 the tiles go up by 16 to 4, which makes 7.
  for (const Row& r : {Row{left - 16, 0}, Row{left - 15, 7}, Row{left + width + 15, 7}, Row{left + width + 16, 0}}) {
    CInstance* fall = game.Create(obj_bloodfall, r.x, 100);
    game.ClearCalls();
    game.Perform(fall, harness::ev::kDraw, 0);
    std::vector<harness::Call> calls = game.Calls();
    // The splash is the one extra call and comes last. A column out of reach must draw neither
    // tiles nor splash.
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
