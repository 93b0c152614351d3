// The porcupuffer: still with no player, the chase up to 1.5 a step, the full-speed bounce off
// walls, enemies and slopes, its constant height, the stomps it ignores and leaving the room.
#include <gtest/gtest.h>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

class PorcupufferTest : public WalkersArena {};

TEST_F(PorcupufferTest, ItChasesThePlayersXAtFivePercentAStepUpToOneAndAHalf) {
  struct Row {
    const char* what;
    bool player;
    double px, start;  // the player's x; the speed it has at the start
    double after1, after29, after30, after50, direct;
  };
  // The player is kept within the view: x 200 to 379 here. Speeds are single floats.
  const Row rows[] = {{"none", false, 0, 0, 0, 0, 0, 0, -1},
                      {"right", true, 370, 0, 0.05, 1.45, 1.5, 1.5, 1},
                      {"left", true, 220, 0, -0.05, -1.45, -1.5, -1.5, -1},
                      {"level", true, 300, 0, 0, 0, 0, 0, -1},
                      // It faces the player while it still drifts away.
                      {"right, drifting left", true, 370, -1, -0.95, 0.45, 0.5, 1.5, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.player) PinnedPlayer(r.px, 20);
    CInstance* p = game.Create(obj_porchupuffer, 300, 100);  // in the air
    game.SetVar(p, "hspeed", r.start);
    game.Step();
    EXPECT_NEAR(Num(p, "hspeed"), r.after1, 1e-5);
    EXPECT_EQ(Num(p, "direct"), r.direct);
    game.Step(28);
    EXPECT_NEAR(Num(p, "hspeed"), r.after29, 1e-5);
    game.Step();
    EXPECT_NEAR(Num(p, "hspeed"), r.after30, 1e-5);
    game.Step(20);
    EXPECT_NEAR(Num(p, "hspeed"), r.after50, 1e-5);
    EXPECT_EQ(Num(p, "y"), 100);
    EXPECT_EQ(Num(p, "vspeed"), 0);
    Remove(obj_porchupuffer);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

// Chasing a player on its left from full speed to the right, thirty steps leave its speed a
// rounding error above 0. With the player gone that speed counts as 0: it keeps facing left.
TEST_F(PorcupufferTest, WithoutAPlayerASpeedRoundedTo0KeepsItsFacing) {
  PinnedPlayer(220, 20);
  CInstance* p = game.Create(obj_porchupuffer, 300, 100);
  game.SetVar(p, "hspeed", 1.5);
  game.Step(30);
  double h = Num(p, "hspeed");
  ASSERT_NEAR(h, 0, 1e-6);
  ASSERT_GT(h, 0);  // what is left of 1.5 after thirty steps of 0.05
  EXPECT_EQ(Num(p, "direct"), -1);
  Remove(obj_zazev);
  game.Step();
  EXPECT_EQ(Num(p, "hspeed"), h);
  EXPECT_EQ(Num(p, "direct"), -1);
}

// Going right at 1 with the player far right, so that the chase adds 0.05 after any turn.
TEST_F(PorcupufferTest, AnyTurnGoesOffAtFullSpeedAndTheChasePullsItBack) {
  struct Row {
    const char* what;
    int32_t object;  // -1: none
    double x, y;
    double hspeed;  // after the step
  };
  // Its box: 144 … 175 × 100 … 131.
  const Row rows[] = {{"open water", -1, 0, 0, 1.05},
                      {"wall", obj_solid, 176, 104, -1.45},
                      {"enemy", obj_goomba, 172, 104, -1.45},
                      {"slope at its bottom corner", obj_slope_l, 175, 116, -1.45}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Player(600, 20);
    CInstance* p = game.Create(obj_porchupuffer, 160, 100);
    game.SetVar(p, "hspeed", 1);
    if (r.object >= 0) {
      CInstance* o = game.Create(r.object, r.x, r.y);
      game.Builtin("alarm_set", {10, -1}, o);
    }
    game.Builtin("event_perform", {3, 0}, p);  // its Step alone
    EXPECT_NEAR(Num(p, "hspeed"), r.hspeed, 1e-5);
    EXPECT_EQ(Num(p, "direct"), 1);
    Remove(obj_porchupuffer);
    Remove(obj_zazev);
    if (r.object >= 0) Remove(r.object);
  }
}

// The shoe's stomp takes 40 of its 60 hit points.
TEST_F(PorcupufferTest, APlainStompDoesNothingButTheShoeHits) {
  for (bool shoe : {false, true}) {
    SCOPED_TRACE(shoe);
    CInstance* p = game.Create(obj_porchupuffer, 160, 100);
    Stomp(p, 1, shoe);
    EXPECT_EQ(Num(p, "hp"), shoe ? 20 : 60);
    Remove(obj_porchupuffer);
    Remove(obj_spinthump);
  }
}

TEST_F(PorcupufferTest, LeavingTheRoomDestroysIt) {
  CInstance* p = game.Create(obj_porchupuffer, 160, 100);
  Value id = Id(p);
  game.SetVar(p, "x", -20);  // wholly outside the room, not far enough to be frozen
  game.Step();
  EXPECT_FALSE(Exists(id));
}

}  // namespace
