// The nipper: its start, facing the player, the hop when the player passes above it and landing,
// and the stomp it ignores.
#include <gtest/gtest.h>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

class NipperTest : public WalkersArena {
 protected:
  // A nipper standing on a floor, its feet at 200.
  CInstance* StandingNipper(double x) {
    Floor(x - 40, x + 40, 200);
    CInstance* n = game.Create(obj_nipper, x, 184);
    game.Step();
    return n;
  }
};

TEST_F(NipperTest, StartsUnstompableFacingLeftAndDiesInTwoPieces) {
  CInstance* n = game.Create(obj_nipper, 100, 100);
  struct Start {
    const char* name;
    double value;
  };
  for (const Start& v : {Start{"hardness", 0}, Start{"stomp", 1}, Start{"direct", -1}, Start{"hp", 50},
                         Start{"maxhp", 50}, Start{"damage", 10}, Start{"inv", 0}, Start{"image_speed", 0.15}}) {
    SCOPED_TRACE(v.name);
    EXPECT_NEAR(Num(n, v.name), v.value, 1e-6);
  }
  UserEvent(n, 1);
  EXPECT_EQ(PieceFrames(spr_nipper_parts), (std::vector<double>{0, 1}));
}

TEST_F(NipperTest, HopsWhenThePlayerIsHigherAndStrictlyWithin20PixelsAndFacesIt) {
  struct Row {
    double aside, above;
    bool hops;
    double direct;
  };
  const Row rows[] = {{19, 60, true, 1},   {-19, 60, true, -1}, {0, 60, true, -1},   {20, 60, false, 1},
                      {-20, 60, false, -1}, {19, 0, false, 1},  {-19, -30, false, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.aside * 1000 + r.above);
    CInstance* n = StandingNipper(100);
    ASSERT_EQ(Num(n, "gravity"), 0);
    Player(100 + r.aside, 184 - r.above);  // read in this step, before it falls
    game.Step();
    EXPECT_EQ(Num(n, "direct"), r.direct);
    EXPECT_EQ(Num(n, "sprite_index"), r.hops ? spr_nipper_jump : spr_nipper);
    if (r.hops) {
      EXPECT_EQ(Num(n, "y"), 183 - 6);  // lifted a pixel, then its first step of motion without gravity
      game.Step();
      EXPECT_NEAR(Num(n, "gravity"), 0.35, 1e-6);
    } else {
      EXPECT_EQ(Num(n, "y"), 184);
    }
    Remove(obj_nipper);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(NipperTest, LandsBackOnItsStandingSpriteAndWithoutAPlayerNeverHops) {
  CInstance* n = StandingNipper(100);
  CInstance* p = PinnedPlayer(115, 40);
  game.Step();
  ASSERT_EQ(Num(n, "sprite_index"), spr_nipper_jump);
  game.Builtin("instance_destroy", {}, p);
  int landed = StepsUntil([&] { return Num(n, "gravity") == 0; }, 100);
  EXPECT_GT(landed, 0);
  EXPECT_EQ(Num(n, "y"), 184);
  EXPECT_EQ(Num(n, "sprite_index"), spr_nipper);
  EXPECT_EQ(Num(n, "direct"), 1);  // kept from when it last saw the player
  game.Step(50);
  EXPECT_EQ(Num(n, "y"), 184);
  EXPECT_NEAR(Num(n, "hspeed"), 0, 1e-5);  // the runner's gravity leaves a float's rounding sideways
}

TEST_F(NipperTest, APlainStompDoesNothingButTheShoeKills) {
  for (bool shoe : {false, true}) {
    SCOPED_TRACE(shoe);
    CInstance* n = game.Create(obj_nipper, 100, 100);
    Value id = Id(n);
    Stomp(n, 1, shoe);
    if (!shoe)
      EXPECT_EQ(Num(n, "hp"), 50);
    else if (Exists(id)) {
      EXPECT_LT(Num(n, "hp"), 50);
    }
    Remove(obj_nipper);
    Remove(obj_spinthump);
  }
}

}  // namespace
