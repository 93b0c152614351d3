// The galoombas: the body a killed galoomba leaves, the parachute galoomba's descent, landing and
// unfolding towards the player.
#include <gtest/gtest.h>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

using GaloombasTest = WalkersArena;

TEST_F(GaloombasTest, AKilledGaloombaLeavesItsBodyFacingItsWay) {
  struct Row {
    bool inView;
    double direct;
  };
  for (const Row& r : {Row{true, -1}, Row{true, 1}, Row{false, -1}, Row{false, 1}}) {
    SCOPED_TRACE(r.inView * 10 + r.direct);
    game.SetGlobal("score", 0);
    double x = r.inView ? 100 : OffViewX();
    CInstance* g = game.Create(obj_roundgoomba, x, 100);
    Value id = Id(g);
    game.SetVar(g, "direct", r.direct);
    Hit(g, 20);
    EXPECT_EQ(game.Count(obj_roundgoomba_hold), 0u);
    Hit(g, 10);
    EXPECT_FALSE(Exists(id));
    ASSERT_EQ(game.Count(obj_roundgoomba_hold), 1u);
    CInstance* body = game.First(obj_roundgoomba_hold);
    EXPECT_EQ(Num(body, "x"), x - 8);
    EXPECT_EQ(Num(body, "y"), 100);
    EXPECT_EQ(Num(body, "direct"), r.direct);
    EXPECT_EQ(game.Global("score").real(), r.inView ? 300 : 0);
    Remove(obj_roundgoomba_hold);
    Remove(obj_bodypart);
  }
}

TEST_F(GaloombasTest, TheParachuteSinksHalfAPixelAStep) {
  CInstance* g = game.Create(obj_roundgoomba_parachute, 100, 40);
  game.Step(10);
  EXPECT_EQ(Num(g, "y"), 45);
  EXPECT_EQ(Num(g, "gravity"), 0);
  EXPECT_EQ(Num(g, "ready"), 0);
}

TEST_F(GaloombasTest, ItStandsOnASolidButLandsOnASlopeWhereItIs) {
  struct Row {
    int32_t ground;
    double y;  // after the landing step
  };
  for (const Row& r : {Row{obj_solid, 94}, Row{obj_slope_r, 108.5}}) {
    SCOPED_TRACE(r.ground);
    CInstance* ground = game.Create(r.ground, 96, 110);
    CInstance* g = game.Create(obj_roundgoomba_parachute, 104, r.ground == obj_solid ? 100 : 108);
    game.Step();
    EXPECT_EQ(Num(g, "ready"), 1);
    EXPECT_EQ(Num(g, "y"), r.y);
    EXPECT_EQ(Num(g, "vspeed"), 0);
    EXPECT_EQ(Num(g, "sprite_index"), spr_roundgoomba);
    EXPECT_EQ(Num(g, "image_speed"), 0);
    game.Builtin("instance_destroy", {}, g);
    game.Builtin("instance_destroy", {}, ground);
  }
}

TEST_F(GaloombasTest, EightStepsAfterLandingAGaloombaWalksTowardsThePlayersSide) {
  struct Row {
    const char* what;
    bool player;
    double playerX;
    double hspeed;
  };
  const Row rows[] = {{"no player", false, 0, -0.5},
                      {"player left", true, 150, -0.5},
                      {"player level", true, 200, 0.5},
                      {"player right", true, 250, 0.5}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.player) PinnedPlayer(r.playerX, 20);
    game.Create(obj_solid, 192, 110);
    CInstance* g = game.Create(obj_roundgoomba_parachute, 200, 100);
    Value id = Id(g);
    game.SetVar(g, "hp", 20);
    game.Step();
    EXPECT_EQ(Num(g, "image_xscale"), r.hspeed * 2);
    EXPECT_EQ(StepsUntil([&] { return !Exists(id); }, 20), 8);
    ASSERT_EQ(game.Count(obj_roundgoomba), 1u);
    CInstance* walker = game.First(obj_roundgoomba);
    EXPECT_EQ(Num(walker, "hp"), 20);
    EXPECT_EQ(Num(walker, "maxhp"), 30);
    EXPECT_EQ(Num(walker, "x"), 200 + r.hspeed);  // made at the parachute's x, it has moved once
    EXPECT_EQ(Num(walker, "y"), 94);
    EXPECT_EQ(Num(walker, "hspeed"), r.hspeed);
    Remove(obj_roundgoomba);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(GaloombasTest, AHitWhileFloatingIsKept) {
  CInstance* g = game.Create(obj_roundgoomba_parachute, 100, 40);
  Hit(g, 10);
  EXPECT_EQ(Num(g, "hp"), 20);
  EXPECT_EQ(Num(g, "maxhp"), 30);
  EXPECT_EQ(Num(g, "vspeed"), 0.5);
}

TEST_F(GaloombasTest, AParachuteGaloombaBelowTheRoomIsGone) {
  CInstance* g = game.Create(obj_roundgoomba_parachute, 100, 40);
  Value id = Id(g);
  game.SetVar(g, "y", game.Var(g, "room_height").real() - 1);
  game.Step(4);
  EXPECT_FALSE(Exists(id));
}

}  // namespace
