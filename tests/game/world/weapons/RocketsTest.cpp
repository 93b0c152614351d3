// The rockets and the grenade: launch values, arming, what sets them off, the homing turn, the
// grenade's bounce, blinking and fuse. Each ends in one obj_explosion at (x - 8, y - 8).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/common/Drawing.h"
#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;
using game::kRed;
using game::kWhite;

class RocketsTest : public PlayArena {
 protected:
  void SetUp() override {
    PlayArena::SetUp();
    game.Record({"audio_play_sound"});
  }
  // A shot as its firer makes it: created, then given its speed (and a homing rocket its target).
  CInstance* Fire(int32_t object, double x, double y, double hspeed, const Value& lockon = -4) {
    CInstance* shot = game.Create(object, x, y);
    game.SetVar(shot, "hspeed", hspeed);
    if (object == obj_rocket_homing) game.SetVar(shot, "lockon", lockon);
    return shot;
  }
  // A goomba that stays where it is put.
  CInstance* StillGoomba(double x, double y, double hardness = 0) {
    CInstance* g = game.Create(obj_goomba, x, y);
    game.Builtin("alarm_set", {10, -1}, g);
    game.SetVar(g, "hardness", hardness);
    return g;
  }
  // A grenade lying on a floor at 176, neither tossed nor bouncing.
  CInstance* Resting(double x) {
    CInstance* grenade = Fire(obj_grenade, x, 172, 0);
    game.SetVar(grenade, "vspeed", 0);
    game.SetVar(grenade, "prevvspeed", 0);
    return grenade;
  }
  void ExpectOneExplosionAt(double x, double y, const char* what) {
    ASSERT_EQ(game.Count(obj_explosion), 1u) << what;
    CInstance* e = game.First(obj_explosion);
    EXPECT_NEAR(Num(e, "x"), x, 1e-4) << what;  // positions are kept in single precision
    EXPECT_NEAR(Num(e, "y"), y, 1e-4) << what;
  }
  void Clear(int32_t object) {
    for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
  }
};

TEST_F(RocketsTest, EachRocketPlaysItsSoundAndFliesUnderItsOwnGravity) {
  struct Row {
    int32_t object;
    double gravity;
    double vspeed;  // at launch
  };
  Floor(0, 380, 176);
  for (const Row& r : {Row{obj_rocket, 0.008, 0}, Row{obj_rocket_angle, 0.15, -3}, Row{obj_rocket_homing, 0.15, -3}}) {
    game.ClearCalls();
    CInstance* rocket = Fire(r.object, 60, 100, 4);
    EXPECT_EQ(Plays(snd_rocket), 1) << r.object;
    EXPECT_EQ(Num(rocket, "vspeed"), r.vspeed) << r.object;
    EXPECT_EQ(Num(rocket, "delay"), 0) << r.object;
    for (int step = 1; step <= 3; ++step) {
      game.Step();
      EXPECT_NEAR(Num(rocket, "gravity"), r.gravity, 1e-6) << r.object << " step " << step;
      EXPECT_NEAR(Num(rocket, "vspeed"), r.vspeed + step * r.gravity, 1e-6) << r.object << " step " << step;
      EXPECT_EQ(Num(rocket, "x"), 60 + 4 * step) << r.object;
    }
    EXPECT_EQ(game.Count(obj_explosion), 0u) << r.object;
    Clear(r.object);
  }
}

// The goomba is put where the rocket will be after that step's motion.
TEST_F(RocketsTest, AnEnemySetsARocketOffOnlyOnceItIsArmed) {
  struct Row {
    int step;
    double hardness;
    bool explodes;
  };
  for (const Row& r : {Row{6, 0, false}, Row{11, 0, false}, Row{12, 0, true}, Row{20, 0, true}, Row{20, 99, true}}) {
    CInstance* rocket = Fire(obj_rocket, 40, 60, 4);
    Value id = Id(rocket);
    game.Step(r.step - 1);
    double x = Num(rocket, "x") + 4, y = Num(rocket, "y") + Num(rocket, "vspeed") + 0.008;
    StillGoomba(x - 8, y - 8, r.hardness);
    game.Step();
    if (r.explodes) {
      EXPECT_FALSE(Exists(id)) << r.step;
      ExpectOneExplosionAt(x - 8, y - 8, "goomba");
    } else {
      EXPECT_TRUE(Exists(id)) << r.step;
      EXPECT_EQ(game.Count(obj_explosion), 0u) << r.step;
    }
    Clear(obj_rocket);
    Clear(obj_goomba);
    Clear(obj_explosion);
  }
}

// Each row meets an armed rocket with what it names in one step; each makes one explosion. The
// homing rocket, slower than 0.5 and homing on the goomba, is set off by the wall in its inherited
// Step and is then too slow as well.
TEST_F(RocketsTest, AnArmedRocketExplodesOnceOnThePlayerOrOnAWallAndAnEnemyTogether) {
  struct Row {
    const char* what;
    bool player, wall, goomba;
    bool homing = false;
  };
  for (const Row& r : {Row{"player", true, false, false}, Row{"wall and goomba", false, true, true},
                       Row{"player and goomba", true, false, true},
                       Row{"slow homing rocket at a wall", false, true, true, true}}) {
    if (r.wall) game.Create(obj_solid, 44, 48);
    if (r.player) Player(44, 40);
    CInstance* goomba = r.goomba ? StillGoomba(38, 50) : nullptr;
    CInstance* rocket = r.homing ? Fire(obj_rocket_homing, 40, 60, 0.25, Id(goomba)) : Fire(obj_rocket, 40, 60, 4);
    if (r.homing) game.SetVar(rocket, "vspeed", 0);
    game.SetVar(rocket, "delay", 1);
    game.Step();
    EXPECT_EQ(game.Count(obj_rocket), 0u) << r.what;
    EXPECT_EQ(game.Count(obj_explosion), 1u) << r.what;
    for (int32_t o : {obj_solid, obj_zazev, obj_goomba, obj_explosion}) Clear(o);
  }
}

// A wall ahead turns the rocket back, which sets it off at once, armed or not.
TEST_F(RocketsTest, AWallSetsEveryRocketOff) {
  game.Create(obj_solid, 44, 48);
  for (int32_t object : {obj_rocket, obj_rocket_angle, obj_rocket_homing}) {
    Fire(object, 40, 60, 4);
    game.Step();
    EXPECT_EQ(game.Count(obj_rocket), 0u) << object;
    EXPECT_EQ(game.Count(obj_explosion), 1u) << object;
    Clear(obj_explosion);
  }
}

// Resting on a floor (the box's bottom at 63, the floor at 64): the straight rocket goes off in
// its first step, the lobbed ones rise away.
TEST_F(RocketsTest, AStraightRocketRestingOnAFloorExplodesInItsFirstStep) {
  Floor(0, 160, 64);
  for (int32_t object : {obj_rocket, obj_rocket_angle}) {
    CInstance* rocket = Fire(object, 40, 60, 4);
    double x = Num(rocket, "x"), y = Num(rocket, "y");
    game.Step();
    if (object == obj_rocket) {
      ExpectOneExplosionAt(x - 8, y - 8, "floor");
    } else {
      EXPECT_EQ(game.Count(obj_explosion), 0u);
      EXPECT_LT(Num(rocket, "y"), y);
    }
    Clear(object);
    Clear(obj_explosion);
  }
}

// The goombas stand on cells of their own; a goomba's box centre is at (+7.5, +7.5).
TEST_F(RocketsTest, AHomingRocketTurnsAtMostFourDegreesAStepTowardsTheMiddleOfItsTarget) {
  struct Row {
    double gx, gy;
  };
  // Targets up and to the right, below, behind, and within one step of its flight.
  for (const Row& r : {Row{340, 20}, Row{192, 200}, Row{20, 60}, Row{360, 74}}) {
    CInstance* g = StillGoomba(r.gx, r.gy);
    game.Create(obj_solid, r.gx, r.gy + 16);
    CInstance* rocket = Fire(obj_rocket_homing, 200, 80, 2.5, Id(g));
    game.SetVar(rocket, "vspeed", 0);
    for (int step = 0; step < 5; ++step) {
      double before = Num(rocket, "direction");
      double want = game.Builtin("point_direction", {Num(rocket, "x"), Num(rocket, "y"), r.gx + 7.5, r.gy + 7.5}).real();
      game.Step();
      double turned = std::remainder(Num(rocket, "direction") - before, 360);
      double left = std::remainder(want - before, 360);
      EXPECT_EQ(Num(rocket, "gravity"), 0) << r.gx;
      if (std::fabs(left) <= 4) {
        EXPECT_NEAR(turned, left, 1e-3) << r.gx << " step " << step;
      } else {
        EXPECT_NEAR(turned, left > 0 ? 4 : -4, 1e-3) << r.gx << " step " << step;
      }
      EXPECT_NEAR(Num(rocket, "speed"), 2.5, 1e-5) << r.gx;
    }
    Clear(obj_rocket);
    Clear(obj_goomba);
    Clear(obj_solid);
  }
}

TEST_F(RocketsTest, AHomingRocketWhoseTargetIsGoneFliesOnAsALob) {
  CInstance* g = StillGoomba(200, 20);
  CInstance* rocket = Fire(obj_rocket_homing, 60, 80, 2.5, Id(g));
  game.Step();
  EXPECT_EQ(Num(rocket, "gravity"), 0);
  game.Builtin("instance_destroy", {}, g);
  game.Step();
  EXPECT_NEAR(Num(rocket, "gravity"), 0.15, 1e-6);
}

// Flying straight up into a ceiling with its target above: the ceiling stops it and it goes off.
TEST_F(RocketsTest, AHomingRocketStalledByACeilingExplodes) {
  game.Create(obj_solid, 52, 32);
  CInstance* g = StillGoomba(52, 0);
  CInstance* rocket = Fire(obj_rocket_homing, 60, 52, 0, Id(g));
  game.SetVar(rocket, "direction", 90);
  game.SetVar(rocket, "speed", 2);
  game.Step();
  EXPECT_EQ(game.Count(obj_rocket), 0u);
  EXPECT_EQ(game.Count(obj_explosion), 1u);
}

TEST_F(RocketsTest, AGrenadeIsTossedUpAndFallsUnderAnEighthOfGravity) {
  for (int i = 0; i < 20; ++i) {
    CInstance* grenade = Fire(obj_grenade, 100, 60, 1);
    double toss = Num(grenade, "vspeed");
    EXPECT_GE(toss, -2);
    EXPECT_LT(toss, 0);
    EXPECT_NEAR(Num(grenade, "prevvspeed"), toss, 1e-6);
    EXPECT_NEAR(Num(grenade, "friction"), 0.02, 1e-6);
    game.SetVar(grenade, "friction", 0);
    game.Step();
    EXPECT_NEAR(Num(grenade, "gravity"), 0.125, 1e-6);
    EXPECT_NEAR(Num(grenade, "vspeed"), toss + 0.125, 1e-6);
    Clear(obj_grenade);
  }
}

// Falling onto the floor at 64 (the grenade's box bottom at 63).
TEST_F(RocketsTest, AGrenadeBouncesWithHalfAFallFasterThanOne) {
  struct Row {
    double fall;
    double leaves;
  };
  Floor(0, 380, 64);
  for (const Row& r : {Row{3, -1.5}, Row{2, -1}, Row{1, 0}, Row{0.5, 0}}) {
    CInstance* grenade = Fire(obj_grenade, 100, 60, 0);
    game.SetVar(grenade, "vspeed", r.fall);
    game.Step();
    EXPECT_EQ(Num(grenade, "gravity"), 0) << r.fall;
    // The bounce, less the step's friction of 0.02.
    EXPECT_NEAR(Num(grenade, "vspeed"), r.leaves < 0 ? r.leaves + 0.02 : 0, 1e-6) << r.fall;
    Clear(obj_grenade);
  }
}

TEST_F(RocketsTest, AGrenadeComesBackFromAWall) {
  game.Create(obj_solid, 104, 40);
  CInstance* grenade = Fire(obj_grenade, 100, 50, 2);
  game.SetVar(grenade, "vspeed", 0);
  game.Step();
  EXPECT_LT(Num(grenade, "hspeed"), 0);
}

TEST_F(RocketsTest, AnArmedGrenadeGoesOffOnThePlayerOrASoftEnemy) {
  struct Row {
    int step;
    int32_t what;
    double hardness;
    bool explodes;
  };
  const Row rows[] = {{10, obj_zazev, 0, false}, {20, obj_zazev, 0, true}, {10, obj_goomba, 0, false},
                      {20, obj_goomba, 0, true}, {20, obj_goomba, 98, true}, {20, obj_goomba, 99, false}};
  Floor(0, 380, 176);
  for (const Row& r : rows) {
    CInstance* grenade = Resting(100);
    game.Step(r.step - 1);
    double x = Num(grenade, "x"), y = Num(grenade, "y");
    if (r.what == obj_zazev)
      Player(x, y - 16);
    else
      StillGoomba(x - 8, y - 12, r.hardness);
    game.Step();
    if (r.explodes) {
      ExpectOneExplosionAt(x - 8, y - 8, "armed");
    } else {
      EXPECT_EQ(game.Count(obj_explosion), 0u) << r.step << " " << r.hardness;
      EXPECT_EQ(game.Count(obj_grenade), 1u) << r.step << " " << r.hardness;
    }
    for (int32_t o : {obj_grenade, obj_goomba, obj_zazev, obj_explosion}) Clear(o);
  }
}

TEST_F(RocketsTest, AGrenadeMeetingAnEnemyAndThePlayerAtOnceExplodesOnce) {
  Floor(0, 380, 176);
  CInstance* grenade = Resting(100);
  game.SetVar(grenade, "delay", 1);
  Player(100, 140);
  StillGoomba(92, 144);
  game.Step();
  EXPECT_EQ(game.Count(obj_grenade), 0u);
  EXPECT_EQ(game.Count(obj_explosion), 1u);
}

// Lying still on a floor, untouched: red at 150, white at 157, red at 164, gone at 200. A ghost
// (hardness 99) lying on it all the while does not set it off.
TEST_F(RocketsTest, AGrenadeBlinksFromStep150AndGoesOffAt200) {
  Floor(0, 380, 176);
  CInstance* grenade = Resting(100);
  StillGoomba(92, 160, 99);
  struct Row {
    int step;
    double blend;
  };
  int at = 0;
  for (const Row& r : {Row{149, kWhite}, Row{150, kRed}, Row{156, kRed}, Row{157, kWhite}, Row{163, kWhite},
                       Row{164, kRed}, Row{199, kWhite}}) {
    game.Step(r.step - at);
    at = r.step;
    EXPECT_EQ(Num(grenade, "image_blend"), r.blend) << r.step;
  }
  double x = Num(grenade, "x"), y = Num(grenade, "y");
  EXPECT_EQ(game.Count(obj_explosion), 0u);
  game.Step();
  EXPECT_EQ(game.Count(obj_grenade), 0u);
  ExpectOneExplosionAt(x - 8, y - 8, "fuse");
}

}  // namespace
