// The spinning platform: still with a standing surface, spinning without one, flinging the player
// away from its centre, and keeping its turns while switched off.
#include <gtest/gtest.h>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

constexpr double kPlatformX = 96, kPlatformY = 128;

class SpinningPlatformTest : public PlayArena {
 protected:
  // The standing surface at the platform's place, or null.
  CInstance* Surface() {
    for (CInstance* s : game.Instances(obj_solidtop))
      if (Num(s, "object_index") == obj_solidtop && Num(s, "x") == kPlatformX && Num(s, "y") == kPlatformY) return s;
    return nullptr;
  }
  void ExpectStill(CInstance* platform) {
    EXPECT_EQ(Num(platform, "image_speed"), 0);
    EXPECT_EQ(Num(platform, "image_index"), 0);
    CInstance* surface = Surface();
    ASSERT_NE(surface, nullptr);
    EXPECT_EQ(Num(surface, "mask_index"), spr_spinmask);
  }
  void ExpectSpinning(CInstance* platform) {
    EXPECT_EQ(Num(platform, "image_speed"), 0.5);
    EXPECT_EQ(Surface(), nullptr);
  }
};

TEST_F(SpinningPlatformTest, StillForAHundredStepsThenSpinsTenTurns) {
  CInstance* platform = game.Create(obj_platformspin, kPlatformX, kPlatformY);
  game.Step(99);
  ExpectStill(platform);
  game.Step();
  ExpectSpinning(platform);
  EXPECT_EQ(Num(platform, "spintimes"), 9);
  game.Step(119);
  ExpectSpinning(platform);
  EXPECT_EQ(Num(platform, "spintimes"), 0);
  game.Step();
  ExpectStill(platform);
  EXPECT_EQ(Num(platform, "spintimes"), 9);
  EXPECT_EQ(game.Count(obj_solidtop) - game.Count(obj_solid), 1u);  // the old surface is gone
  // Again: the animation stage runs before the alarm stage, so the count of this still phase
  // starts in the step that stopped the spin (a separate stage order would give 100 more steps).
  game.Step(98);
  ExpectStill(platform);
  game.Step();
  ExpectSpinning(platform);
}

TEST_F(SpinningPlatformTest, ASpinningPlatformFlingsThePlayerAwayFromItsCentre) {
  struct Row {
    double dx, dy;  // the player's position from (x, y)
    double hspeed, vspeed;
  };
  const Row rows[] = {{24, 0, -3, -3}, {30, 10, 3, 3}, {10, 10, -3, 3}, {30, -10, 3, -3}, {24.5, 0.5, 3, 3}};
  CInstance* platform = game.Create(obj_platformspin, kPlatformX, kPlatformY);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.dx << "," << r.dy);
    CInstance* player = Player(kPlatformX + r.dx, kPlatformY + r.dy);
    game.Perform(platform, harness::ev::kCollision, obj_zazev, player);  // still: nothing
    EXPECT_EQ(Num(player, "hspeed"), 0);
    EXPECT_EQ(Num(player, "vspeed"), 0);
    game.SetVar(platform, "image_speed", 0.5);
    game.Perform(platform, harness::ev::kCollision, obj_zazev, player);
    EXPECT_EQ(Num(player, "hspeed"), r.hspeed);
    EXPECT_EQ(Num(player, "vspeed"), r.vspeed);
    EXPECT_EQ(Num(player, "jumpnow"), 2);
    game.SetVar(platform, "image_speed", 0);
    Remove(obj_zazev);
  }
}

TEST_F(SpinningPlatformTest, SwitchedOffItResumesWithTheTurnsItHadLeft) {
  CInstance* platform = game.Create(obj_platformspin, kPlatformX, kPlatformY);
  Value id = Id(platform);
  game.Step(130);
  double turns = Num(platform, "spintimes"), frame = Num(platform, "image_index");
  EXPECT_LT(turns, 9);
  game.SetVar(platform, "x", kPlatformX + 1000);  // out of view: the level manager switches it off
  game.Step(200);
  EXPECT_FALSE(Exists(id));  // not active
  game.SetVar(platform, "x", kPlatformX);
  game.Step();  // switched on again at the end of this step
  EXPECT_EQ(Num(platform, "spintimes"), turns);
  EXPECT_EQ(Num(platform, "image_index"), frame + 0.5);  // the step it left the view still ran it
  EXPECT_EQ(Surface(), nullptr);
}

}  // namespace
