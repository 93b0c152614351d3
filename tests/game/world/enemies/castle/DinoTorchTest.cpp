// The dino torch: its start, when it breathes and which way its flames go, the emitter on its head,
// the end of the breath, and a kill during one.
#include <gtest/gtest.h>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

class DinoTorchTest : public WalkersArena {
 protected:
  // A dino torch standing still on a floor at (100, 184), facing `direct`.
  CInstance* Standing(double direct) {
    Floor(40, 160, 200);
    CInstance* d = game.Create(obj_dinotorch, 100, 184);
    game.Builtin("alarm_set", {10, -1}, d);
    game.Step();
    EXPECT_EQ(Num(d, "gravity"), 0);
    game.SetVar(d, "direct", direct);
    return d;
  }
};

TEST_F(DinoTorchTest, StartsWalkingSoonAndBreathingLaterAndDiesInTwoPieces) {
  CInstance* d = game.Create(obj_dinotorch, 100, 100);
  struct Start {
    const char* name;
    double value;
  };
  for (const Start& v : {Start{"hardness", 0}, Start{"stomp", 0}, Start{"direct", -1}, Start{"hp", 60},
                         Start{"maxhp", 60}, Start{"damage", 10}, Start{"inv", 0}, Start{"image_speed", 0.15},
                         Start{"myflames", -4}}) {
    SCOPED_TRACE(v.name);
    EXPECT_NEAR(Num(d, v.name), v.value, 1e-6);
  }
  EXPECT_EQ(game.VarAt(d, "alarm", 10).real(), 2);
  EXPECT_EQ(game.VarAt(d, "alarm", 0).real(), 200);
  UserEvent(d, 1);
  EXPECT_EQ(PieceFrames(spr_dinotorch_parts), (std::vector<double>{0, 1}));
}

TEST_F(DinoTorchTest, BreathesStandingWithThePlayerMoreThan32PixelsAsideForwardsOrUp) {
  struct Row {
    const char* what;
    double direct, aside;  // aside: the player's x less the dino torch's; 0 with no player
    bool player, standing, breathes;
    double frame, flames;  // flames: the emitter's direct, its start value 0 for flames going up
  };
  const Row rows[] = {{"ahead right", 1, 33, true, true, true, 1, 1},
                      {"ahead left", -1, -33, true, true, true, 1, -1},
                      {"behind, facing right", 1, -33, true, true, true, 0, 0},
                      {"behind, facing left", -1, 33, true, true, true, 0, 0},
                      {"32 right", 1, 32, true, true, false, 0, 0},
                      {"32 left", -1, -32, true, true, false, 0, 0},
                      {"in the air", 1, 60, true, false, false, 0, 0},
                      {"no player", 1, 0, false, true, false, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* d = Standing(r.direct);
    if (!r.standing) game.SetVar(d, "gravity", 0.25);
    if (r.player) Player(100 + r.aside, 60);
    Alarm(d, 0);
    EXPECT_EQ(game.Count(obj_dinoflames), r.breathes ? 1u : 0u);
    if (r.breathes) {
      CInstance* f = game.First(obj_dinoflames);
      EXPECT_EQ(Num(d, "myflames"), Num(f, "id"));
      EXPECT_EQ(Num(d, "sprite_index"), spr_dinotorch_blow);
      EXPECT_EQ(Num(d, "image_speed"), 0);
      EXPECT_EQ(Num(d, "hspeed"), 0);
      EXPECT_EQ(Num(d, "image_index"), r.frame);
      EXPECT_EQ(Num(f, "x"), 92);
      EXPECT_EQ(Num(f, "y"), 182);
      EXPECT_EQ(Num(f, "direct"), r.flames);
      EXPECT_EQ(game.VarAt(d, "alarm", 1).real(), 100);
    } else {
      EXPECT_EQ(Num(d, "sprite_index"), spr_dinotorch);
      EXPECT_EQ(game.VarAt(d, "alarm", 0).real(), 1);
    }
    Remove(obj_dinotorch);
    Remove(obj_dinoflames);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(DinoTorchTest, FirstBreathesAtStep200OrAsSoonAfterAsThePlayerIsFarEnough) {
  for (bool nearFirst : {false, true}) {
    SCOPED_TRACE(nearFirst);
    Floor(0, 400, 200);
    CInstance* d = game.Create(obj_dinotorch, 100, 184);
    game.Builtin("alarm_set", {10, -1}, d);  // it stands where it is
    PinnedPlayer(nearFirst ? 120 : 300, 100);
    int first = StepsUntil([&] { return game.Count(obj_dinoflames) > 0; }, nearFirst ? 230 : 400);
    if (nearFirst) {
      EXPECT_EQ(first, -1);
      Remove(obj_zazev);
      PinnedPlayer(300, 100);
      EXPECT_EQ(StepsUntil([&] { return game.Count(obj_dinoflames) > 0; }, 5), 1);
    } else {
      EXPECT_EQ(first, 200);
    }
    Remove(obj_dinotorch);
    Remove(obj_dinoflames);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(DinoTorchTest, TheEmitterStaysOnItsHeadAndGoesWhenTheBreathEnds) {
  CInstance* d = Standing(-1);
  PinnedPlayer(200, 60);
  game.Builtin("alarm_set", {0, 1}, d);
  game.Step();
  ASSERT_EQ(game.Count(obj_dinoflames), 1u);
  CInstance* f = game.First(obj_dinoflames);
  game.SetVar(d, "x", 110);
  game.Step();
  EXPECT_EQ(Num(f, "x"), 102);
  EXPECT_EQ(Num(f, "y"), 182);
  // An alarm armed by a lower alarm's event counts down in the same step: 99 steps, not 100.
  EXPECT_EQ(1 + StepsUntil([&] { return Num(d, "sprite_index") == spr_dinotorch; }, 200), 99);
  EXPECT_EQ(game.Count(obj_dinoflames), 0u);
  EXPECT_NEAR(Num(d, "image_speed"), 0.15, 1e-6);
  EXPECT_EQ(game.VarAt(d, "alarm", 0).real(), 200);
  // It walks on the way it faced, though the player is behind it.
  EXPECT_EQ(Num(d, "direct"), -1);
  EXPECT_EQ(Num(d, "hspeed"), -0.5);
}

TEST_F(DinoTorchTest, AKillDuringABreathRemovesTheEmitter) {
  CInstance* d = Standing(1);
  PinnedPlayer(200, 60);
  Alarm(d, 0);
  ASSERT_EQ(game.Count(obj_dinoflames), 1u);
  Hit(d, 100);
  EXPECT_EQ(game.Count(obj_dinotorch), 0u);
  EXPECT_EQ(game.Count(obj_dinoflames), 0u);
}

}  // namespace
