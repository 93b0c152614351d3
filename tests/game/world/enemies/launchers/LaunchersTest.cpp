// The bullet launchers (range, rhythm, the homing cap) and their bullets (aim, speed, depth,
// steering, leaving the view, debris).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::Contract;
using arena::WalkersArena;
using harness::Value;

// Checks the launchers and their bullets apart from each other. A launcher's alarm 0 decides
// whether to fire and sets itself to 200 again either way, so tests either step through the whole
// rhythm or run that alarm once for a single decision. Bullets are mostly created directly, with
// the player placed beforehand because they take their aim on creation. Sounds are recorded from
// the start, which lets tests count shots by their sound as well as by the bullets.
class LaunchersTest : public WalkersArena {
 protected:
  void SetUp() override {
    WalkersArena::SetUp();
    game.Record({"audio_play_sound"});
  }
  // The steps (of those given, counted from now) at which a launcher's bullet appeared.
  std::vector<int> ShotSteps(int32_t bullet, int steps) {
    std::vector<int> at;
    for (int n = 1; n <= steps; ++n) {
      // Only a net growth within one step counts as a shot, so a bullet that vanished in the same
      // step as another appeared would hide it.
      size_t before = game.Count(bullet);
      game.Step();
      if (game.Count(bullet) > before) at.push_back(n);
    }
    return at;
  }
};

TEST_F(LaunchersTest, APlainLauncherFiresFrom100Every200UnlessThePlayerIsRightAtIt) {
  struct Row {
    double dx;  // the player's x less the launcher's
    bool fires;
  };
  const double x = 160, y = 96;
  // The quiet zone runs from 32 left of the launcher to 48 right of it, both ends included; half a
  // pixel beyond either end it fires.
  for (const Row& r : {Row{-32, false}, Row{48, false}, Row{0, false}, Row{-32.5, true}, Row{48.5, true},
                       Row{-120, true}}) {
    SCOPED_TRACE(r.dx);
    PinnedPlayer(x + r.dx, 40);
    game.Create(obj_bulletbill, x, y);
    // Drops the sounds of the row before, so that the count below belongs to this launcher alone.
    game.ClearCalls();
    std::vector<int> want = r.fires ? std::vector<int>{100, 300} : std::vector<int>{};
    EXPECT_EQ(ShotSteps(obj_bullet, 300), want);
    EXPECT_EQ(Plays(snd_thwomp), int(want.size()));
    if (r.fires) {
      bool atLauncher = false;
      // Other smoke may exist elsewhere, so one puff exactly at the launcher is enough.
      for (CInstance* s : game.Instances(obj_smoke)) atLauncher |= Num(s, "x") == x && Num(s, "y") == y;
      EXPECT_TRUE(atLauncher);
    }
    for (int32_t o : {obj_bulletbill, obj_bullet, obj_smoke, obj_zazev, obj_solid}) Remove(o);
  }
}

TEST_F(LaunchersTest, TheBulletStartsAtTheLauncher) {
  PinnedPlayer(300, 40);
  CInstance* l = game.Create(obj_bulletbill, 160, 96);
  // Running the alarm without a step leaves the bullet where it was made, before its speed moves
  // it.
  Alarm(l, 0);
  ASSERT_EQ(game.Count(obj_bullet), 1u);
  EXPECT_EQ(Num(game.First(obj_bullet), "x"), 160);
  EXPECT_EQ(Num(game.First(obj_bullet), "y"), 96);
  EXPECT_EQ(game.VarAt(l, "alarm", 0).real(), 200);
}

TEST_F(LaunchersTest, TheSideLauncherReadsThePlayersHeight) {
  struct Row {
    double x, y;
    bool fires;
  };
  // Far to the left on the launcher's height band, and just above and below it.
  for (const Row& r : {Row{20, 96, false}, Row{20, 64, false}, Row{160, 63.5, true}, Row{160, 144.5, true}}) {
    SCOPED_TRACE(r.y);
    Player(r.x, r.y);
    CInstance* l = game.Create(obj_bulletbill_side, 160, 96);
    Alarm(l, 0);
    EXPECT_EQ(game.Count(obj_bullet_side), r.fires ? 1u : 0u);
    for (int32_t o : {obj_bulletbill_side, obj_bullet_side, obj_zazev}) Remove(o);
  }
}

TEST_F(LaunchersTest, TheHomingLauncherWaitsWhileThreeHomingBulletsFly) {
  Player(300, 40);
  for (int flying = 0; flying <= 4; ++flying) {
    SCOPED_TRACE(flying);
    for (int i = 0; i < flying; ++i) game.Create(obj_bullet_homing, 200, 20 + 16 * i);
    CInstance* l = game.Create(obj_bulletbill_homing, 160, 96);
    Alarm(l, 0);
    // The cap is checked before firing: 2 in flight become 3, while 3 stay 3 and 4 stay 4.
    EXPECT_EQ(game.Count(obj_bullet_homing), size_t(flying < 3 ? flying + 1 : flying));
    EXPECT_EQ(game.VarAt(l, "alarm", 0).real(), 200);
    Remove(obj_bulletbill_homing);
    Remove(obj_bullet_homing);
  }
}

TEST_F(LaunchersTest, WithoutAPlayerNothingIsFiredButTheRhythmIsKept) {
  for (int32_t launcher : {obj_bulletbill, obj_bulletbill_side, obj_bulletbill_homing}) {
    SCOPED_TRACE(launcher);
    game.Create(launcher, 160, 96);
    game.ClearCalls();
    // The shot due at step 100 passes without a player, and the alarm must still be set again for
    // step 300.
    game.Step(150);
    EXPECT_EQ(Plays(snd_thwomp), 0);
    PinnedPlayer(20, 180);  // far on both axes
    // Up to step 299. Had the count started anew when the player came at step 150, a shot would
    // have been heard at 250.
    game.Step(149);
    EXPECT_EQ(Plays(snd_thwomp), 0);
    game.Step();  // step 300
    EXPECT_EQ(Plays(snd_thwomp), 1);
    for (int32_t o : {launcher, obj_bullet, obj_zazev, obj_smoke, obj_solid}) Remove(o);
  }
}

TEST_F(LaunchersTest, ContractsAndPieces) {
  const Contract rows[] = {
      {obj_bullet, 1, 0, -1, 20, {{0, 12}}, 0, 10, {}, spr_bulletbill_parts, {0, 1, 2, 2}},
      {obj_bullet_side, 1, 0, -1, 20, {{0, 12}}, 1, 10, {}, spr_bulletbill_parts, {0, 1, 2, 2}},  // its own speed
      {obj_bullet_homing, 1, 0, -1, 20, {{0, 12}}, 0.15, 10, {}, spr_bulletbill_parts, {0, 1, 2, 2}},
      {obj_cannonball, 1, 0, arena::kUnset, 20, {}, 0, 0, {{"speed", 1.5}}, spr_cannonball_parts, {0, 1}},
  };
  for (const Contract& r : rows) {
    SCOPED_TRACE(r.object);
    ExpectContract(r);
    ExpectPieces(r);
  }
}

TEST_F(LaunchersTest, ABulletAimsAtThePlayersSide) {
  struct Row {
    const char* what;
    bool player;
    double dx, dy;  // the player's place less the bullet's
    double plain, side;  // direct of the plain (and homing) bullet, of the side bullet
  };
  // The plain and homing bullets look at x and take a level player as right; the side bullet looks
  // at y and takes a level one as above. A hundredth of a pixel to the left and below turns both
  // to -1, as does having no player.
  const Row rows[] = {{"none", false, 0, 0, -1, -1},        {"right and below", true, 40, 40, 1, -1},
                      {"level", true, 0, 0, 1, 1},          {"left and above", true, -40, -40, -1, 1},
                      {"a hair left", true, -0.01, 0.01, -1, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.player) Player(160 + r.dx, 96 + r.dy);
    CInstance* plain = game.Create(obj_bullet, 160, 96);
    CInstance* side = game.Create(obj_bullet_side, 160, 96);
    CInstance* homing = game.Create(obj_bullet_homing, 160, 96);
    EXPECT_EQ(Num(plain, "direct"), r.plain);
    EXPECT_EQ(Num(plain, "hspeed"), 1.5 * r.plain);
    EXPECT_EQ(Num(side, "direct"), r.side);
    // For the side bullet a direct of 1 means up, and y grows downwards, hence the minus sign.
    EXPECT_EQ(Num(side, "vspeed"), -1.5 * r.side);
    EXPECT_EQ(Num(side, "hspeed"), 0);
    EXPECT_EQ(Num(homing, "hspeed"), 1.5 * r.plain);
    EXPECT_EQ(Num(homing, "direct"), r.plain);
    for (int32_t o : {obj_bullet, obj_zazev}) Remove(o);
  }
}

TEST_F(LaunchersTest, ABulletComesOutFromBehindTheTilesAtStep12) {
  for (int32_t bullet : {obj_bullet, obj_bullet_side, obj_bullet_homing}) {
    CInstance* b = game.Create(bullet, 160, 96);
    // One step short of the change, so that the next step pins it to exactly the twelfth. A
    // greater depth is drawn further back.
    game.Step(11);
    EXPECT_EQ(Num(b, "depth"), 10) << bullet;
    game.Step();
    EXPECT_EQ(Num(b, "depth"), 0) << bullet;
    Remove(bullet);
  }
}

TEST_F(LaunchersTest, TheHomingBulletTurnsTowardsThePlayerIn60Steps) {
  CInstance* p = PinnedPlayer(40, 96);
  CInstance* b = game.Create(obj_bullet_homing, 160, 96);
  game.SetVar(b, "hspeed", 1.5);  // flying away at full speed
  game.Step();
  EXPECT_FLOAT_EQ(Num(b, "hspeed"), 1.45);
  // It still flies right at 1.45 but already faces left: direct follows the player's side, not the
  // sign of the speed.
  EXPECT_EQ(Num(b, "direct"), -1);
  // The speed is kept in single precision: sixty turns of 0.05 come within a hair of the bound.
  game.Step(58);
  // 59 steps so far: 1.5 - 59 * 0.05 = -1.45. The sixtieth reaches the bound of -1.5, and the five
  // after it must not pass it.
  EXPECT_NEAR(Num(b, "hspeed"), -1.45, 1e-5);
  game.Step();
  EXPECT_NEAR(Num(b, "hspeed"), -1.5, 1e-5);
  game.Step(5);
  EXPECT_FLOAT_EQ(Num(b, "hspeed"), -1.5);
  EXPECT_EQ(Num(b, "vspeed"), 0);
  game.SetVar(p, "x", Num(b, "x"));  // level with it: no change
  // A speed well inside the bounds, so that any pull would show instead of being cut off. Steering
  // compares places before the bullet moves on in the same step.
  game.SetVar(b, "hspeed", 0.5);
  game.Step();
  EXPECT_FLOAT_EQ(Num(b, "hspeed"), 0.5);
  Remove(obj_zazev);
  game.Step(3);
  EXPECT_FLOAT_EQ(Num(b, "hspeed"), 0.5);  // no player, no steering
}

TEST_F(LaunchersTest, TheHomingBulletWithNoPlayerIsDrawnFacingLeft) {
  CInstance* b = game.Create(obj_bullet_homing, 160, 96);
  game.Record({"draw_sprite_ext"});
  game.Perform(b, harness::ev::kDraw, 0);
  ASSERT_EQ(game.Calls().size(), 1u);
  // Arguments 2 and 4 are x and the horizontal scale. A scale of -1 flips the picture about its
  // origin, so x moves 16 to the right and the image still covers 160 to 176.
  EXPECT_EQ(game.Calls()[0].args[2].real(), 176);  // mirrored about its middle
  EXPECT_EQ(game.Calls()[0].args[4].real(), -1);
}

TEST_F(LaunchersTest, ShotsLeavingTheViewGoWithoutDebrisOrScore) {
  double left = game.GlobalAt("view_xview", 0).real();
  for (int32_t shot : {obj_bullet, obj_bullet_side, obj_bullet_homing, obj_cannonball}) {
    SCOPED_TRACE(shot);
    game.SetGlobal("score", 0);
    // The limit lies between 31 and 33 pixels left of the view's edge; the two shots stand on
    // either side of it.
    CInstance* inside = game.Create(shot, left - 31, 96);  // its right edge 15 px outside
    CInstance* outside = game.Create(shot, left - 33, 96);
    for (CInstance* s : {inside, outside}) {
      // The shots are stopped so that the step judges them exactly where they were placed; at 1.5
      // a step the inner one could cross the limit.
      game.SetVar(s, "speed", 0);
      game.SetVar(s, "hspeed", 0);
    }
    // The ids are taken before the step because the outer shot is gone after it.
    Value in = Id(inside), out = Id(outside);
    game.Step();
    EXPECT_TRUE(Exists(in));
    EXPECT_FALSE(Exists(out));
    // Leaving the view is not a death: a killed bullet would throw its pieces.
    EXPECT_EQ(game.Count(obj_bodypart), 0u);
    EXPECT_EQ(game.Global("score").real(), 0);
    Remove(shot);
  }
}

}  // namespace
