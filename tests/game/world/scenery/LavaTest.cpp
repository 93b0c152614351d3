// Lava and quicksand: lava hits the player for 25 in every step of contact within its mask and
// lights the dark; stretches light and draw their cells; quicksand slows a fall and lets a fresh
// jump hop out.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/common/Keys.h"
#include "tests/game/harness/CallCount.h"
#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using game::kShift;

constexpr double kLavaX = 96, kLavaY = 128;
constexpr double kLavaLight = 64 + 40 * 256 + 16 * 65536;

class LavaTest : public PlayArena {
 protected:
  int UserEvents(double n) const { return harness::CountCalls(game, "event_user", n); }
  // The recorded calls of one built-in whose first argument is the sprite.
  std::vector<harness::Call> Drawn(const char* name, int32_t sprite) const {
    std::vector<harness::Call> calls;
    for (const harness::Call& c : game.Calls())
      if (c.name == name && c.args[0].real() == sprite) calls.push_back(c);
    return calls;
  }
};

TEST_F(LavaTest, EveryLavaPieceHitsThePlayerForTwentyFiveInEveryStepOfContactWithinItsMask) {
  struct Row {
    int32_t piece;
    double px, py;  // the player's bounding box's bottom-right corner from the piece's (x, y)
    bool hits;
  };
  const Row rows[] = {
      {obj_lava, 2, 2, true},          {obj_lava_stretch, 2, 2, true}, {obj_lava_r, 30, 14, true},
      {obj_lava_r, 3, 3, false},       {obj_lava_l, 2, 14, true},      {obj_lava_sr, 14, 14, true},
      {obj_lava_sr, 3, 3, false},      {obj_lava_sl, 1, 14, true},     {obj_lava_l, 40, 3, false},
      {obj_lava_sl, 24, 3, false},
  };
  game.Record({"event_user"});
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.piece << " at " << r.px << "," << r.py);
    // The player's box spans (x - 5, y + 5) to (x + 4, y + 31) once it has stepped.
    CInstance* player = Player(kLavaX + r.px - 4, kLavaY + r.py - 31);
    game.SetVar(player, "disablecontrols", 1);
    game.Step();
    game.SetVar(player, "x", kLavaX + r.px - 4);
    game.SetVar(player, "y", kLavaY + r.py - 31);
    game.SetVar(player, "vspeed", 0);
    game.SetVar(player, "invincible", 1);  // protected from an earlier hit: the lava hits all the same
    game.SetVar(player, "health", 1000);    // survives, so that the next step hits again
    CInstance* lava = game.Create(r.piece, kLavaX, kLavaY);
    EXPECT_NEAR(Num(lava, "image_speed"), 0.15, 1e-6);
    game.ClearCalls();
    EXPECT_EQ(game.Count(obj_zazev), 1u);
    double health = 1000;
    for (int step = 0; step < 2; ++step) {
      game.Step();
      // Hit again in this step, although the last hit left the player protected.
      double now = Num(player, "health");
      if (r.hits) {
        EXPECT_LT(now, health) << step;
        EXPECT_EQ(std::fmod(health - now, 25), 0) << step;
      } else {
        EXPECT_EQ(now, 1000) << step;
      }
      health = now;
    }
    Remove(obj_zazev);
    Remove(r.piece);
  }
}

TEST_F(LavaTest, LavaLightsTheDarkAroundItsBox) {
  CInstance* lava = game.Create(obj_lava, kLavaX, kLavaY);
  game.Record({"draw_sprite_ext"});
  UserEvent(lava, 14);
  std::vector<harness::Call> lights = Drawn("draw_sprite_ext", spr_megadark);
  ASSERT_EQ(lights.size(), 1u);
  // At the middle of its box (x to x + 15), in view coordinates.
  EXPECT_EQ(lights[0].args[2].real(), kLavaX + 7.5 - game.GlobalAt("view_xview", 0).real());
  EXPECT_EQ(lights[0].args[3].real(), kLavaY + 7.5 - game.GlobalAt("view_yview", 0).real());
  EXPECT_EQ(lights[0].args[7].real(), kLavaLight);
}

TEST_F(LavaTest, ALavaStretchLightsEverySecondCellOfItsTopRow) {
  struct Row {
    double width;
    std::vector<double> cells;  // lit, counted from 1
  };
  game.Record({"draw_sprite_ext"});
  for (const Row& r : {Row{5, {1, 3, 5}}, Row{4, {1, 3}}, Row{1, {1}}}) {
    CInstance* stretch = game.Create(obj_lava_stretch, kLavaX, kLavaY);
    game.SetVar(stretch, "image_xscale", r.width);
    game.SetVar(stretch, "image_yscale", 2);
    game.ClearCalls();
    UserEvent(stretch, 14);
    std::vector<double> lit;
    for (const harness::Call& c : Drawn("draw_sprite_ext", spr_megadark)) {
      lit.push_back((c.args[2].real() + game.GlobalAt("view_xview", 0).real() - kLavaX - 8) / 16 + 1);
      EXPECT_EQ(c.args[3].real(), kLavaY + 8 - game.GlobalAt("view_yview", 0).real());
      EXPECT_EQ(c.args[7].real(), kLavaLight);
    }
    EXPECT_EQ(lit, r.cells) << r.width;
    Remove(obj_lava_stretch);
  }
}

TEST_F(LavaTest, StretchesDrawTheirCells) {
  struct Row {
    int32_t object;
    double width, depth;
    size_t top, lower;  // cells drawn of the top sprite and of the lower one
  };
  const Row rows[] = {{obj_quicksand_stretch, 18, 2, 18, 18}, {obj_quicksand_stretch, 3, 1, 3, 0},
                      {obj_quicksand_stretch, 2.5, 1, 3, 0},  {obj_lava_stretch, 4, 3, 4, 0}};
  game.Record({"draw_sprite"});
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.object << " " << r.width << " by " << r.depth);
    CInstance* stretch = game.Create(r.object, kLavaX, kLavaY);
    game.SetVar(stretch, "image_xscale", r.width);
    game.SetVar(stretch, "image_yscale", r.depth);
    game.ClearCalls();
    game.Perform(stretch, harness::ev::kDraw, 0);
    int32_t top = r.object == obj_lava_stretch ? spr_lava : spr_quicksand;
    std::vector<harness::Call> surface = Drawn("draw_sprite", top);
    EXPECT_EQ(surface.size(), r.top);
    EXPECT_EQ(Drawn("draw_sprite", spr_quicksand2).size(), r.lower);
    for (size_t i = 0; i < surface.size(); ++i) {
      EXPECT_EQ(surface[i].args[2].real(), kLavaX + 16 * i);
      EXPECT_EQ(surface[i].args[3].real(), kLavaY);
    }
    Remove(r.object);
  }
  EXPECT_EQ(game.Builtin("object_get_depth", {obj_quicksand_stretch}).real(), -6);
}

TEST_F(LavaTest, TheTitleRoomsQuicksandStretchIsEighteenByTwo) {
  game.GoTo(rm_title);
  CInstance* stretch = game.First(obj_quicksand_stretch);
  ASSERT_NE(stretch, nullptr);
  EXPECT_EQ(Num(stretch, "image_xscale"), 18);
  EXPECT_EQ(Num(stretch, "image_yscale"), 2);
  EXPECT_EQ(Num(stretch, "depth"), -6);
}

TEST_F(LavaTest, QuicksandUnderQuicksandShowsNoSurface) {
  CInstance* top = game.Create(obj_quicksand, kLavaX, kLavaY);
  CInstance* below = game.Create(obj_quicksand, kLavaX, kLavaY + 16);
  CInstance* aside = game.Create(obj_quicksand, kLavaX + 16, kLavaY + 16);
  game.Create(obj_solid, kLavaX + 16, kLavaY);
  for (CInstance* q : {top, below, aside}) game.Perform(q, harness::ev::kOther, 4);
  EXPECT_EQ(Num(top, "sprite_index"), spr_quicksand);
  EXPECT_EQ(Num(below, "sprite_index"), spr_quicksand2);
  EXPECT_EQ(Num(aside, "sprite_index"), spr_quicksand);
}

TEST_F(LavaTest, QuicksandCapsAFallAtHalfAPixelAStep) {
  struct Row {
    double vspeed, after;
  };
  for (const Row& r : {Row{6, 0.5}, Row{0.6, 0.5}, Row{0.5, 0.5}, Row{0.3, 0.3}, Row{-2, -2}}) {
    CInstance* sand = game.Create(obj_quicksand, kLavaX, kLavaY);
    CInstance* player = Player(kLavaX + 8, kLavaY - 16);
    game.SetVar(player, "stompstyle", 1);
    game.SetVar(player, "vspeed", r.vspeed);
    game.Perform(sand, harness::ev::kCollision, obj_zazev, player);
    EXPECT_NEAR(Num(player, "vspeed"), r.after, 1e-6) << r.vspeed;
    EXPECT_EQ(Num(player, "stompstyle"), 0) << r.vspeed;
    Remove(obj_zazev);
    Remove(obj_quicksand);
  }
}

TEST_F(LavaTest, OnlyAFreshJumpPressInTheSandHopsOut) {
  struct Row {
    const char* what;
    bool heldBefore;  // Shift went down a step before the player reached the sand
    bool hops;
  };
  const Row rows[] = {{"pressed in the sand", false, true}, {"held from before", true, false}};
  game.Record({"audio_play_sound"});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    game.Create(obj_quicksand, kLavaX, kLavaY);
    CInstance* player = Player(kLavaX + 200, kLavaY - 16);
    game.SetVar(player, "disablecontrols", 1);  // the player's own jump stays out of it
    if (r.heldBefore) {
      game.KeyDown(kShift);
      game.Step();
    }
    game.SetVar(player, "x", kLavaX + 8);
    game.SetVar(player, "y", kLavaY - 16);
    game.SetVar(player, "vspeed", 2);
    game.SetVar(player, "jumpnow", 0);
    game.KeyDown(kShift);
    game.ClearCalls();
    game.Step();
    EXPECT_EQ(Plays(snd_jump), r.hops ? 1 : 0);
    if (r.hops) {
      EXPECT_NEAR(Num(player, "vspeed"), -3.85, 1e-6);
      EXPECT_EQ(Num(player, "jumpnow"), 1);
    } else {
      EXPECT_LE(Num(player, "vspeed"), 0.5);
    }
    game.KeyUp(kShift);
    game.Step();
    Remove(obj_zazev);
    Remove(obj_quicksand);
  }
}

}  // namespace
