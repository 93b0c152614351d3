// The volcano lotus: its start, the volley at each end of its animation, its fall, and the stomps it
// ignores.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/harness/CallCount.h"
#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

class VolcanoLotusTest : public WalkersArena {
 protected:
  // The lotus balls made so far, by the recorded instance_create calls (the balls fly off and go).
  size_t BallsMade() const { return harness::CountCalls(game, "instance_create", obj_lotusball, 2); }
};

TEST_F(VolcanoLotusTest, StartsArmouredAndUnstompableAndDiesInFivePieces) {
  CInstance* l = game.Create(obj_vulcanolotus, 100, 100);
  struct Start {
    const char* name;
    double value;
  };
  for (const Start& v : {Start{"hardness", 1}, Start{"stomp", 2}, Start{"hp", 50}, Start{"maxhp", 50},
                         Start{"damage", 10}, Start{"inv", 0}, Start{"image_speed", 0.15}}) {
    SCOPED_TRACE(v.name);
    EXPECT_NEAR(Num(l, v.name), v.value, 1e-6);
  }
  UserEvent(l, 1);
  EXPECT_EQ(PieceFrames(spr_vulcanolotus_parts), (std::vector<double>{0, 1, 1, 1, 1}));
}

TEST_F(VolcanoLotusTest, EachEndOfItsAnimationFiresFourBallsInAFanAndDeactivatedStepsDoNotCount) {
  for (int asleep : {0, 50}) {
    SCOPED_TRACE(asleep);
    game.Record({"instance_create"});
    game.ClearCalls();
    Floor(96, 128, 116);
    CInstance* l = game.Create(obj_vulcanolotus, 100, 100);
    game.Step(10);
    if (asleep > 0) {
      // Frozen as the level manager freezes it far from the view, the manager held meanwhile.
      game.Builtin("instance_deactivate_object", {obj_vulcanolotus});
      game.Builtin("instance_deactivate_object", {obj_levelmanager});
      game.Step(asleep);
      game.Builtin("instance_activate_object", {obj_levelmanager});
      game.Builtin("instance_activate_object", {obj_vulcanolotus});
    }
    // 28 frames at 0.15 a step.
    EXPECT_EQ(10 + asleep + StepsUntil([&] { return BallsMade() > 0; }, 300), 187 + asleep);
    EXPECT_EQ(BallsMade(), 4u);
    for (CInstance* b : game.Instances(obj_lotusball)) {
      EXPECT_EQ(Num(b, "xstart"), 112);
      EXPECT_EQ(Num(b, "ystart"), 100);
    }
    // The balls have flown a step since, under gravity: their directions from the volley made by
    // its event alone.
    Remove(obj_lotusball);
    game.Builtin("event_perform", {7, 7}, l);
    std::vector<CInstance*> made = game.Instances(obj_lotusball);
    std::reverse(made.begin(), made.end());  // oldest first
    const double directions[] = {135, 45, 120, 60};
    ASSERT_EQ(made.size(), 4u);
    for (size_t i = 0; i < made.size(); ++i) EXPECT_NEAR(Num(made[i], "direction"), directions[i], 1e-9) << i;
    Remove(obj_lotusball);
    game.ClearCalls();
    EXPECT_EQ(StepsUntil([&] { return BallsMade() > 0; }, 300), 187);
    EXPECT_EQ(BallsMade(), 4u);
    Remove(obj_vulcanolotus);
    Remove(obj_lotusball);
    Remove(obj_solid);
  }
}

TEST_F(VolcanoLotusTest, PlacedInTheAirItFallsAndLands) {
  Floor(96, 128, 200);
  CInstance* l = game.Create(obj_vulcanolotus, 100, 100);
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
    if (!shoe)
      EXPECT_EQ(Num(l, "hp"), 50);
    else if (Exists(id)) {
      EXPECT_LT(Num(l, "hp"), 50);
    }
    Remove(obj_vulcanolotus);
    Remove(obj_spinthump);
  }
}

}  // namespace
