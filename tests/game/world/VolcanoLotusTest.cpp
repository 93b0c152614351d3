// The volcano lotus: its start, the volley at each end of its animation, its fall, and the stomps it
// ignores.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

class VolcanoLotusTest : public WalkersArena {};

TEST_F(VolcanoLotusTest, StartsArmouredAndUnstompableAndDiesInFivePieces) {
  CInstance* l = game.Create(obj_vulcanolotus, 100, 100);
  struct Start {
    const char* name;
    double value;
  };
  // The tolerance is for image_speed, since 0.15 has no exact binary form.
  for (const Start& v : {Start{"hardness", 1}, Start{"stomp", 2}, Start{"hp", 50}, Start{"maxhp", 50},
                         Start{"damage", 10}, Start{"inv", 0}, Start{"image_speed", 0.15}}) {
    SCOPED_TRACE(v.name);
    EXPECT_NEAR(Num(l, v.name), v.value, 1e-6);
  }
  // The death event is run directly, without a hit. The frames come back sorted, so the order in
  // which the pieces are thrown doesn't matter.
  UserEvent(l, 1);
  EXPECT_EQ(PieceFrames(spr_vulcanolotus_parts), (std::vector<double>{0, 1, 1, 1, 1}));
}

TEST_F(VolcanoLotusTest, EachEndOfItsAnimationFiresFourBallsInAFanAndDeactivatedStepsDoNotCount) {
  for (int asleep : {0, 50}) {
    SCOPED_TRACE(asleep);
    // The floor's top is 16 below the lotus, so it rests from the start and no fall mixes into the
    // count.
    Floor(96, 128, 116);
    CInstance* l = game.Create(obj_vulcanolotus, 100, 100);
    game.Step(10);
    if (asleep > 0) {
      // Frozen as the level manager freezes it far from the view, the manager held meanwhile.
      game.Builtin("instance_deactivate_object", {obj_vulcanolotus});
      game.Builtin("instance_deactivate_object", {obj_levelmanager});
      // These steps must not move the animation. Ten steps before and 177 after make the 187 it
      // needs, so with 50 asleep the first volley comes at 237.
      game.Step(asleep);
      game.Builtin("instance_activate_object", {obj_levelmanager});
      game.Builtin("instance_activate_object", {obj_vulcanolotus});
    }
    // 28 frames at 0.15 a step.
    EXPECT_EQ(10 + asleep + StepsUntil([&] { return game.Count(obj_lotusball) > 0; }, 300), 187 + asleep);
    std::vector<std::tuple<double, double, double>> balls;  // oldest first
    std::vector<CInstance*> made = game.Instances(obj_lotusball);
    std::reverse(made.begin(), made.end());
    for (CInstance* b : made)
      balls.emplace_back(Num(b, "xstart"), Num(b, "ystart"), Num(b, "direction"));
    using T = std::tuple<double, double, double>;
    // The angles lie in mirrored pairs around straight up (90): 45 degrees to each side, then 30.
    // All four start 12 pixels right of the lotus's x.
    EXPECT_EQ(balls, (std::vector<T>{T{112, 100, 135}, T{112, 100, 45}, T{112, 100, 120}, T{112, 100, 60}}));
    // More than four balls can only be seen while at least one of the first volley is still there.
    // 56 frames end at step 374, again 187 after the first volley.
    EXPECT_EQ(StepsUntil([&] { return game.Count(obj_lotusball) > 4; }, 300), 187);
    Remove(obj_vulcanolotus);
    Remove(obj_lotusball);
    Remove(obj_solid);
  }
}

TEST_F(VolcanoLotusTest, PlacedInTheAirItFallsAndLands) {
  Floor(96, 128, 200);
  CInstance* l = game.Create(obj_vulcanolotus, 100, 100);
  // StepsUntil gives -1 if this never holds, so above 0 means it landed. The speed is asked for
  // too, as y alone could match in passing.
  EXPECT_GT(StepsUntil([&] { return Num(l, "y") == 184 && Num(l, "vspeed") == 0; }, 100), 0);
  game.Step(20);
  EXPECT_EQ(Num(l, "y"), 184);
  EXPECT_EQ(Num(l, "x"), 100);
}

TEST_F(VolcanoLotusTest, APlainStompDoesNothingButTheShoeHits) {
  for (bool shoe : {false, true}) {
    SCOPED_TRACE(shoe);
    CInstance* l = game.Create(obj_vulcanolotus, 100, 100);
    Value id = Id(l);
    Stomp(l, 1, shoe);
    // The shoe may kill the lotus outright. Its hp can be read only while it exists, and its
    // absence counts as a hit.
    if (!shoe)
      EXPECT_EQ(Num(l, "hp"), 50);
    else if (Exists(id))
      EXPECT_LT(Num(l, "hp"), 50);
    Remove(obj_vulcanolotus);
    Remove(obj_spinthump);
  }
}

}  // namespace
