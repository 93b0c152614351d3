// The koopas: shells left behind, the red koopa's ledge turn, the hyper koopa's chase, the
// parakoopas' wing drop, flight modes and hover, and the jumping koopa.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

using KoopasTest = WalkersArena;

TEST_F(KoopasTest, AKoopaSurvivesThirtyAndLeavesItsShellWhenKilled) {
  struct Row {
    int32_t koopa;
    int32_t shellSprite;
  };
  const Row rows[] = {{obj_koopa, spr_shell}, {obj_koopa_red, spr_shell_red}, {obj_koopa_hyper, spr_shell_hyper}};
  for (const Row& r : rows) {
    for (bool inView : {true, false}) {
      SCOPED_TRACE(r.koopa * 10 + inView);
      game.SetGlobal("score", 0);
      double x = inView ? 100 : OffViewX();
      CInstance* k = game.Create(r.koopa, x, 100);
      Value id = Id(k);
      Hit(k, 30);
      EXPECT_TRUE(Exists(id));
      EXPECT_EQ(Num(k, "hp"), 10);
      EXPECT_EQ(game.Count(obj_shell), 0u);
      game.SetVar(k, "hp", 40);
      Hit(k, 40);
      EXPECT_FALSE(Exists(id));
      ASSERT_EQ(game.Count(obj_shell), 1u);
      CInstance* shell = game.First(obj_shell);
      EXPECT_EQ(Num(shell, "x"), x - 8);
      EXPECT_EQ(Num(shell, "y"), 100);
      EXPECT_EQ(Num(shell, "sprite_index"), r.shellSprite);
      EXPECT_EQ(game.Global("score").real(), inView ? 400 : 0);
      EXPECT_EQ(game.Count(obj_bodypart) > 0, inView);
      Remove(obj_shell);
      Remove(obj_bodypart);
    }
  }
}

TEST_F(KoopasTest, AtTheEndOfAPlatformTheRedKoopaTurnsAndTheGreenOneWalksOff) {
  struct Row {
    int32_t koopa;
    bool turns;
  };
  for (const Row& r : {Row{obj_koopa_red, true}, Row{obj_koopa, false}}) {
    Remove(obj_solid);
    Floor(64, 96, 164);  // three cells, 64 to 111
    CInstance* k = game.Create(r.koopa, 100, 148);
    game.SetVar(k, "hspeed", 0.5);
    game.Step(50);
    if (r.turns) {
      EXPECT_EQ(Num(k, "hspeed"), -0.5);
      EXPECT_EQ(Num(k, "y"), 148);
      EXPECT_LT(Num(k, "x"), 112);
    } else {
      EXPECT_NEAR(Num(k, "hspeed"), 0.5, 1e-5);  // the runner's motion under gravity rounds a little
      EXPECT_GT(Num(k, "y"), 148);
    }
    game.Builtin("instance_destroy", {}, k);
  }
}

TEST_F(KoopasTest, TheHyperKoopaChargesFromItsAlarmToFullSpeed) {
  Floor(0, 400, 164);
  PinnedPlayer(300, 100);
  CInstance* k = game.Create(obj_koopa_hyper, 100, 148);
  EXPECT_EQ(Num(k, "chargenow"), 0);
  game.Step();
  EXPECT_EQ(Num(k, "hspeed"), 0);
  game.Step();  // alarm 10: the chase begins in this step
  EXPECT_EQ(Num(k, "chargenow"), 1);
  EXPECT_FLOAT_EQ(Num(k, "hspeed"), 0.05);
  EXPECT_EQ(Num(k, "direct"), 1);
  game.Step(29);
  EXPECT_FLOAT_EQ(Num(k, "hspeed"), 1.5);
  game.Step(5);
  EXPECT_FLOAT_EQ(Num(k, "hspeed"), 1.5);
  EXPECT_FLOAT_EQ(Num(k, "image_speed"), 0.5);
}

TEST_F(KoopasTest, TheHyperKoopaReboundsFromAWallAtFullSpeedThenBrakesTowardsThePlayer) {
  Floor(0, 400, 164);
  game.Create(obj_solid, 80, 148);  // the wall, 80 to 95
  PinnedPlayer(40, 100);
  CInstance* k = game.Create(obj_koopa_hyper, 104, 148);  // its left edge at 96
  game.SetVar(k, "chargenow", 1);
  game.Builtin("alarm_set", {10, -1}, k);
  game.SetVar(k, "hspeed", -1.2);
  game.Step();
  EXPECT_FLOAT_EQ(Num(k, "hspeed"), 1.45);
  EXPECT_EQ(Num(k, "direct"), -1);  // it faces the player, not its motion
}

TEST_F(KoopasTest, WithoutAPlayerTheHyperKoopaStands) {
  Floor(0, 400, 164);
  CInstance* k = game.Create(obj_koopa_hyper, 100, 148);
  game.Step(40);
  EXPECT_EQ(Num(k, "hspeed"), 0);
  EXPECT_EQ(Num(k, "chargenow"), 1);
  EXPECT_EQ(Num(k, "image_speed"), 0);
}

TEST_F(KoopasTest, AParakoopaLosesItsWingsOnlyWhenAHitLeavesOneToThirty) {
  struct Row {
    int32_t para, koopa;
    double damage;
  };
  const Row rows[] = {{obj_parakoopa, obj_koopa, 10},          {obj_parakoopa, obj_koopa, 20},
                      {obj_parakoopa, obj_koopa, 40},          {obj_parakoopa, obj_koopa, 50},
                      {obj_parakoopa_red, obj_koopa_red, 20},  {obj_parakoopa_red, obj_koopa_red, 50},
                      {obj_parakoopa_hyper, obj_koopa_hyper, 20}, {obj_parakoopa_hyper, obj_koopa_hyper, 50}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.para * 100 + r.damage);
    CInstance* p = game.Create(r.para, 100, 60);
    Value id = Id(p);
    game.SetVar(p, "hspeed", 0.7);
    Hit(p, r.damage);
    double left = 50 - r.damage;
    if (left > 30) {
      EXPECT_TRUE(Exists(id));
      EXPECT_EQ(game.Count(obj_bodypart), 0u);
      game.Builtin("instance_destroy", {}, p);
      continue;
    }
    EXPECT_FALSE(Exists(id));
    if (left <= 0) {
      EXPECT_EQ(game.Count(r.koopa), 0u);
      EXPECT_EQ(PieceFrames(spr_koopa_parts).size(), 5u);  // the death's pieces
      Remove(obj_bodypart);
      continue;
    }
    ASSERT_EQ(game.Count(r.koopa), 1u);
    CInstance* k = game.First(r.koopa);
    EXPECT_EQ(Num(k, "hp"), left);
    EXPECT_EQ(Num(k, "maxhp"), 50);
    EXPECT_EQ(Num(k, "hspeed"), 0);  // it starts standing
    EXPECT_EQ(Num(k, "x"), 100);
    EXPECT_EQ(Num(k, "y"), 60);
    EXPECT_EQ(PieceFrames(spr_koopa_parts), (std::vector<double>{5, 5}));
    Remove(obj_bodypart);
    game.Builtin("instance_destroy", {}, k);
  }
}

TEST_F(KoopasTest, ACircleMarkerAtRoomStartChoosesTheFlight) {
  struct Row {
    int32_t marker;  // -1: none
    double speed, direction, type;
  };
  const Row rows[] = {{obj_clockwise, 1, 0, 1},
                      {obj_cclockwise, 1, 180, 2},
                      {obj_clockwiseb, 1, 180, 1},
                      {obj_cclockwiseb, 1, 0, 2},
                      {-1, 0, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.marker);
    CInstance* marker = r.marker >= 0 ? game.Create(r.marker, 96, 60) : nullptr;
    CInstance* p = game.Create(obj_parakoopa_red, 104, 60);
    game.Builtin("event_perform", {7, 4}, p);
    EXPECT_EQ(Num(p, "speed"), r.speed);
    if (r.marker >= 0) { EXPECT_EQ(Num(p, "direction"), r.direction); }
    EXPECT_EQ(Num(p, "type"), r.type);
    game.Builtin("instance_destroy", {}, p);
    if (marker) game.Builtin("instance_destroy", {}, marker);
  }
}

TEST_F(KoopasTest, AClockwiseParakoopaFliesARoundAndComesBackNearItsStart) {
  game.Create(obj_clockwise, 192, 48);
  CInstance* p = game.Create(obj_parakoopa, 200, 48);
  game.Builtin("event_perform", {7, 4}, p);
  double lowest = 48, highest = 48;
  for (int i = 0; i < 402; ++i) {
    game.Step();
    lowest = std::max(lowest, Num(p, "y"));
    highest = std::min(highest, Num(p, "y"));
  }
  EXPECT_NEAR(Num(p, "x"), 200, 1.5);
  EXPECT_NEAR(Num(p, "y"), 48, 1.5);
  EXPECT_NEAR(lowest - 48, 128, 1.5);  // the centre lies about 64 below the start
  EXPECT_NEAR(highest, 48, 0.5);
}

TEST_F(KoopasTest, APathMarkerPushesADriftingParakoopaEveryStepWithoutLimit) {
  game.Create(obj_right, 96, 60);
  CInstance* p = game.Create(obj_parakoopa, 100, 60);
  game.Builtin("event_perform", {7, 4}, p);
  game.SetVar(p, "hspeed", 3);
  game.SetVar(p, "x", 100);
  game.Step();
  EXPECT_FLOAT_EQ(Num(p, "hspeed"), 3.0324);
  EXPECT_EQ(Num(p, "direct"), 1);
  CInstance* q = game.Create(obj_parakoopa, 300, 60);  // no marker at all: hangs for ever
  game.Builtin("event_perform", {7, 4}, q);
  game.Step(10);
  EXPECT_EQ(Num(q, "x"), 300);
  EXPECT_EQ(Num(q, "y"), 60);
  EXPECT_EQ(Num(q, "image_speed"), 0);
  EXPECT_EQ(Num(q, "direct"), -1);
}

// Flying sideways it faces its flight; flying only up or down it faces the player (left when level
// with it); still, or with no player, it keeps its facing.
TEST_F(KoopasTest, AParakoopaFacesItsFlightOrThePlayer) {
  struct Row {
    const char* what;
    double hspeed, vspeed;
    bool player;
    double aside;        // the player's x less the parakoopa's
    double start, want;  // direct
  };
  const Row rows[] = {{"flying right", 0.5, 0, true, -40, -1, 1},
                      {"flying left", -0.5, 0, true, 40, 1, -1},
                      {"rising, player right", 0, -1, true, 40, -1, 1},
                      {"sinking, player left", 0, 1, true, -40, 1, -1},
                      {"rising, player level", 0, -1, true, 0, 1, -1},
                      {"sinking, no player", 0, 1, false, 0, 1, 1},
                      {"still", 0, 0, true, 40, -1, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.player) PinnedPlayer(100 + r.aside, 20);
    CInstance* p = game.Create(obj_parakoopa, 100, 100);
    game.Builtin("event_perform", {7, 4}, p);
    game.SetVar(p, "hspeed", r.hspeed);
    game.SetVar(p, "vspeed", r.vspeed);
    game.SetVar(p, "direct", r.start);
    game.Step();
    EXPECT_EQ(Num(p, "direct"), r.want);
    game.Builtin("instance_destroy", {}, p);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(KoopasTest, AParakoopaThatLeavesTheRoomIsGone) {
  CInstance* p = game.Create(obj_parakoopa, 100, 30);
  Value id = Id(p);
  game.Builtin("event_perform", {7, 4}, p);
  game.SetVar(p, "vspeed", -4);
  game.Step(20);
  EXPECT_FALSE(Exists(id));
}

TEST_F(KoopasTest, TheHyperParakoopaIgnoresMarkersAndBouncesOffTheGround) {
  Floor(0, 400, 164);
  game.Create(obj_right, 96, 146);
  CInstance* p = game.Create(obj_parakoopa_hyper, 100, 146);
  game.Builtin("alarm_set", {10, -1}, p);
  game.SetVar(p, "vspeed", 3);  // comes down onto the floor at 164
  game.Step();
  EXPECT_EQ(Num(p, "hspeed"), 0);
  EXPECT_EQ(Num(p, "vspeed"), -1);
  EXPECT_EQ(Num(p, "gravity"), 0);
  game.Step(5);  // airborne: the gravity it is given is withdrawn
  EXPECT_EQ(Num(p, "gravity"), 0);
  EXPECT_EQ(Num(p, "vspeed"), -1);
}

TEST_F(KoopasTest, TheHyperParakoopaChasesOnBothAxesUpToFullSpeed) {
  PinnedPlayer(300, 20);
  CInstance* p = game.Create(obj_parakoopa_hyper, 100, 100);
  game.Step(2);
  EXPECT_FLOAT_EQ(Num(p, "hspeed"), 0.05);
  EXPECT_FLOAT_EQ(Num(p, "vspeed"), -0.05);
  game.Step(40);
  EXPECT_FLOAT_EQ(Num(p, "hspeed"), 1.5);
  EXPECT_FLOAT_EQ(Num(p, "vspeed"), -1.5);
}

TEST_F(KoopasTest, TheJumpingKoopaJumpsWheneverItStands) {
  Floor(0, 400, 164);
  CInstance* k = game.Create(obj_jumpingkoopa, 100, 148);
  game.Step();
  EXPECT_EQ(Num(k, "vspeed"), -6);
  EXPECT_EQ(Num(k, "y"), 142);
}

TEST_F(KoopasTest, StompsTakeTheJumpingKoopasWingsOrItsLife) {
  struct Row {
    const char* what;
    double character;
    bool shoe;
    int stomps;
    double koopaHp;  // 0: dead, no koopa
  };
  const Row rows[] = {{"two plain stomps", 1, false, 2, 30},
                      {"shoe", 1, true, 1, 10},
                      {"shoe of character 7", 7, true, 1, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* k = game.Create(obj_jumpingkoopa, 100, 100);
    Value id = Id(k);
    game.SetVar(k, "hspeed", -0.5);
    for (int i = 0; i < r.stomps; ++i) {
      EXPECT_EQ(game.Count(obj_koopa), 0u);
      Stomp(k, r.character, r.shoe);
    }
    EXPECT_FALSE(Exists(id));
    if (r.koopaHp == 0) {
      EXPECT_EQ(game.Count(obj_koopa), 0u);
      EXPECT_EQ(PieceFrames(spr_koopa_parts).size(), 5u);
    } else {
      ASSERT_EQ(game.Count(obj_koopa), 1u);
      CInstance* koopa = game.First(obj_koopa);
      EXPECT_EQ(Num(koopa, "hp"), r.koopaHp);
      EXPECT_EQ(Num(koopa, "maxhp"), 50);
      EXPECT_EQ(Num(koopa, "hspeed"), -0.5);
      EXPECT_EQ(PieceFrames(spr_koopa_parts), (std::vector<double>{5, 5}));
    }
    Remove(obj_koopa);
    Remove(obj_bodypart);
  }
}

}  // namespace
