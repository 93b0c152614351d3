// The chargin' chuck: its pause and charge, the thump while charging, the jump at walls, the stun of
// the first hit, and its debris.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::Contract;
using arena::Runs;
using arena::WalkersArena;
using harness::Value;

class ChucksTest : public WalkersArena {
 protected:
  void SetUp() override {
    WalkersArena::SetUp();
    game.Record({"audio_play_sound"});
  }

  // A chuck standing on a floor, its feet on y = 160.
  CInstance* Chuck(double x) {
    Floor(0, 304, 160);
    return game.Create(obj_chargingchuck, x, 128);
  }

  // A chuck charging right from x = 100 with its timers stopped.
  CInstance* Charging() {
    CInstance* c = Chuck(100);
    game.Step();
    for (int alarm : {0, 1, 10}) game.Builtin("alarm_set", {alarm, -1}, c);
    game.SetVar(c, "hspeed", 1);
    game.SetVar(c, "direct", 1);
    game.SetVar(c, "sprite_index", spr_chargingchuck);
    game.SetVar(c, "image_index", 0);
    game.SetVar(c, "image_speed", 0.15);
    return c;
  }
};

TEST_F(ChucksTest, ItSetsItsContractAndThrowsSixPieces) {
  const Contract chuck = {obj_chargingchuck, 0,   5,  -1, 120, {{10, 60}, {1, 7}}, 0.1, 0, {{"ready", 0}},
                          spr_chargingchuck_parts, {0, 1, 2, 2, 3, 3}};
  ExpectContract(chuck);
  ExpectPieces(chuck);
}

// It charges at step 60 towards the player's side as seen then and keeps going when the player moves
// past; it thumps every seventh step only while charging; a stage per alarm number would give a
// 60-step pause after the charge.
TEST_F(ChucksTest, ItChargesTwoHundredStepsThumpingThenPausesFiftyNine) {
  CInstance* c = Chuck(100);
  CInstance* p = PinnedPlayer(140, 60);
  Runs runs;
  std::vector<int> thumps;
  for (int step = 1; step <= 319; ++step) {
    game.ClearCalls();
    game.Step();
    if (step == 80) game.SetVar(p, "x", 20);
    arena::Extend(runs, Num(c, "hspeed"));
    if (Plays(snd_bump) > 0) thumps.push_back(step);
    if (step == 60) { EXPECT_EQ(Num(c, "sprite_index"), spr_chargingchuck); }
    if (step == 260) { EXPECT_EQ(Num(c, "sprite_index"), spr_chargingchuck_paused); }
  }
  EXPECT_EQ(runs, (Runs{{0, 59}, {1, 200}, {0, 59}, {-1, 1}}));
  std::vector<int> want;
  for (int step = 63; step < 260; step += 7) want.push_back(step);
  EXPECT_EQ(thumps, want);
}

TEST_F(ChucksTest, WithoutAPlayerItTriesAgainEverySixtySteps) {
  CInstance* c = Chuck(100);
  for (int step = 1; step <= 200; ++step) {
    game.Step();
    ASSERT_EQ(Num(c, "hspeed"), 0) << step;
    ASSERT_EQ(game.VarAt(c, "alarm", 10).real(), 60 - step % 60) << step;
  }
  EXPECT_EQ(Num(c, "sprite_index"), spr_chargingchuck_paused);
}

// Each row: a solid's left edge and top; whether the charging chuck (front edge at x 115, lowest row
// 159) jumps at it this step.
TEST_F(ChucksTest, AWallJustAheadReachingAboveItsFeetMakesItJump) {
  struct Row {
    double x, top;
    bool jumps;
  };
  const Row rows[] = {{117, 144, true}, {116, 144, true}, {118, 144, false}, {117, 155, true}, {117, 156, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.x * 1000 + r.top);
    CInstance* c = Charging();
    game.Create(obj_solid, r.x, r.top);
    game.Step();
    EXPECT_EQ(Num(c, "sprite_index"), r.jumps ? spr_chargingchuck_jump : spr_chargingchuck);
    if (r.jumps) {
      EXPECT_EQ(Num(c, "vspeed"), -5 + 0.25);
      int landed = StepsUntil([&] { return Num(c, "sprite_index") == spr_chargingchuck; }, 80);
      EXPECT_GT(landed, 20);
      EXPECT_EQ(Num(c, "gravity"), 0);
      EXPECT_EQ(Num(c, "hspeed"), 1);
    }
    Remove(obj_solid);
    game.Builtin("instance_destroy", {}, c);
  }
}

// A charge that ends in the air waits for the landing.
TEST_F(ChucksTest, TheEndOfAChargeWaitsForTheJumpToLand) {
  CInstance* c = Charging();
  game.Create(obj_solid, 117, 144);
  game.Step();
  ASSERT_EQ(Num(c, "sprite_index"), spr_chargingchuck_jump);
  game.Builtin("alarm_set", {0, 1}, c);
  int paused = StepsUntil([&] { return Num(c, "sprite_index") == spr_chargingchuck_paused; }, 80);
  EXPECT_GT(paused, 20);
  EXPECT_EQ(Num(c, "hspeed"), 0);
}

// The first hit stuns it for 60 steps, the hurt animation held on its last frame from the 40th; a
// second hit 20 steps in only takes hit points.
TEST_F(ChucksTest, TheFirstHitStunsItASecondOnlyHurts) {
  CInstance* c = Charging();
  game.ClearCalls();
  Hit(c, 10);
  EXPECT_EQ(Plays(snd_hurt), 1);
  EXPECT_EQ(Num(c, "hp"), 110);
  EXPECT_EQ(Num(c, "hspeed"), 0);
  EXPECT_EQ(Num(c, "ready"), 1);
  EXPECT_EQ(Num(c, "sprite_index"), spr_chargingchuck_hurt);
  for (int step = 1; step <= 60; ++step) {
    game.Step();
    if (step == 20) {
      game.ClearCalls();
      Hit(c, 10);
      EXPECT_EQ(Plays(snd_hurt), 0);
      EXPECT_EQ(Num(c, "hp"), 100);
      EXPECT_EQ(game.VarAt(c, "alarm", 0).real(), 40);
    }
    if (step < 60) {
      ASSERT_EQ(Num(c, "ready"), 1) << step;
      ASSERT_EQ(Num(c, "hspeed"), 0) << step;
      ASSERT_EQ(Num(c, "sprite_index"), spr_chargingchuck_hurt) << step;
      if (step < 39) { EXPECT_LT(Num(c, "image_index"), 5.9) << step; }
      if (step >= 40) {
        EXPECT_EQ(Num(c, "image_index"), 5) << step;
        EXPECT_EQ(Num(c, "image_speed"), 0) << step;
      }
    }
  }
  EXPECT_EQ(Num(c, "ready"), 0);
  EXPECT_EQ(Num(c, "sprite_index"), spr_chargingchuck_paused);
  EXPECT_EQ(game.VarAt(c, "alarm", 10).real(), 59);
}

// The killing hit plays the hurt sound besides the death's.
TEST_F(ChucksTest, TheKillingHitAlsoPlaysTheHurtSound) {
  CInstance* c = Charging();
  Value id = Id(c);
  game.ClearCalls();
  Hit(c, 200);
  EXPECT_FALSE(Exists(id));
  EXPECT_EQ(Plays(snd_hurt), 1);
  EXPECT_EQ(Plays(snd_die), 1);
  EXPECT_EQ(PieceFrames(spr_chargingchuck_parts), (std::vector<double>{0, 1, 2, 2, 3, 3}));
}

}  // namespace
