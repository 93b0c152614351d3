// Rain drops, the lightning sheet's flash and air bubbles.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

class WeatherTest : public PlayArena {};

// Direction 225 points down and to the left, as angles count counterclockwise from the right.
// Leaving the room sideways does not remove a drop, and at exactly the room's height it still
// lives; it has to be below that line.
TEST_F(WeatherTest, RainFallsDownLeftAndGoesOnlyBelowTheRoom) {
  for (int i = 0; i < 20; ++i) {
    CInstance* drop = game.Create(obj_rain, 96, 16);
    EXPECT_EQ(Num(drop, "direction"), 225);
    EXPECT_GE(Num(drop, "speed"), 3);
    EXPECT_LT(Num(drop, "speed"), 4);
    EXPECT_FLOAT_EQ(Num(drop, "image_alpha"), 0.7);
  }
  Remove(obj_rain);
  double height = game.Global("room_height").real();
  struct Row {
    double x, y;
    bool lives;
  };
  for (const Row& r : {Row{-50, 100, true}, Row{96, height, true}, Row{96, height + 0.5, false}}) {
    CInstance* drop = game.Create(obj_rain, r.x, r.y);
    Value id = Id(drop);
    // With no speed and only the Step event performed, the drop is judged at exactly the position
    // of its row.
    game.SetVar(drop, "speed", 0);
    game.Perform(drop, harness::ev::kStep, 0);
    EXPECT_EQ(Exists(id), r.lives) << r.x << " " << r.y;
    Remove(obj_rain);
  }
}

// The grey grows by 64 a step, with 255 where the fourth would give 256, then falls back the same
// way. The sheet is drawn by user event 14, not by a Draw event: it sets the grey, fills the view
// and sets the colour back to white, so later drawing is not tinted.
TEST_F(WeatherTest, TheFlashBrightensFourStepsDimsThreeAndIsGoneOnTheEighth) {
  game.Record({"draw_set_colour", "draw_rectangle"});
  CInstance* sheet = game.Create(obj_lightningsheet, 0, 0);
  Value id = Id(sheet);
  std::vector<double> greys;
  for (int i = 0; i < 7; ++i) {
    game.Step();
    ASSERT_TRUE(Exists(id)) << i;
    game.ClearCalls();
    UserEvent(sheet, 14);
    ASSERT_EQ(game.Calls().size(), 3u);
    greys.push_back(game.Calls()[0].args[0].real());
    const std::vector<Value>& rect = game.Calls()[1].args;
    EXPECT_EQ(rect[0].real(), 0);
    EXPECT_EQ(rect[1].real(), 0);
    EXPECT_EQ(rect[2].real(), game.GlobalAt("view_wview", 0).real());
    EXPECT_EQ(rect[3].real(), game.GlobalAt("view_hview", 0).real());
    EXPECT_EQ(game.Calls()[2].args[0].real(), 16777215);
  }
  // The same level in all three colour bytes: 64 gives 64 + 16384 + 4194304 = 4210752.
  auto grey = [](double g) { return g + g * 256 + g * 65536; };
  EXPECT_EQ(greys, (std::vector<double>{grey(64), grey(128), grey(192), grey(255), grey(192), grey(128), grey(64)}));
  game.Step();
  EXPECT_FALSE(Exists(id));
}

// The water is made and stretched before the bubble, which a Step outside water would remove.
// Lying in water is not enough: a solid in the same place removes the bubble too.
TEST_F(WeatherTest, ABubbleRidesUpInWaterAndGoesOutsideItOrInASolid) {
  CInstance* water = game.Create(obj_swim, 0, 0);
  game.SetVar(water, "image_xscale", 100);
  game.SetVar(water, "image_yscale", 100);
  CInstance* bubble = game.Create(obj_bubble, 96, 400);
  Value id = Id(bubble);
  EXPECT_FLOAT_EQ(Num(bubble, "image_alpha"), 0.8);
  EXPECT_EQ(game.Var(bubble, "path_index").real(), pth_bubbles);
  game.Step(32);
  EXPECT_TRUE(Exists(id));
  EXPECT_LT(Num(bubble, "y"), 400 - 20);  // a path of about 37 pixels ridden at 1 a step, 32 up
  struct Row {
    bool water, solid, lives;
  };
  for (const Row& r : {Row{true, false, true}, Row{false, false, false}, Row{true, true, false}}) {
    CInstance* b = game.Create(obj_bubble, 200, 300);
    Value bid = Id(b);
    if (r.solid) game.Create(obj_solid, 196, 296);
    // Moves the bubble below the stretched water instead of removing the water, which the next row
    // needs.
    if (!r.water) game.SetVar(b, "y", 2000);
    game.Perform(b, harness::ev::kStep, 0);
    EXPECT_EQ(Exists(bid), r.lives) << r.water << r.solid;
    if (Exists(bid)) game.Builtin("instance_destroy", {}, b);
    Remove(obj_solid);
  }
}

}  // namespace
