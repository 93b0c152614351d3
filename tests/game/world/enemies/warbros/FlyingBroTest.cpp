// The flying bro: the platform's swing and its rider, the rider's bombs, the bump from below, and
// the player carried on top or pushed ahead.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::Contract;
using arena::WalkersArena;
using harness::Value;

constexpr double kFlyingBroPi = 3.14159265358979;

class FlyingBroTest : public WalkersArena {
 protected:
  void SetUp() override {
    WalkersArena::SetUp();
    game.Record({"audio_play_sound"});
  }

  // A platform that stays where it is made.
  CInstance* StillPlatform(double x, double y) {
    CInstance* f = game.Create(obj_flyingbro, x, y);
    game.SetVar(f, "hspeed", 0);
    game.Builtin("alarm_set", {0, -1}, f);
    return f;
  }

  CInstance* Rider() { return game.First(obj_flyingbro_rider); }

  // A player in the air, its head against the platform's underside.
  void JumpInto(CInstance* platform) {
    CInstance* p = Player(Num(platform, "x") + 16, 0);
    game.SetVar(p, "y", Num(platform, "bbox_bottom") + 1 - (Num(p, "bbox_top") - Num(p, "y")));
    game.SetVar(p, "state", 2);
  }
};

TEST_F(FlyingBroTest, TheRiderSetsItsContractAndThrowsFivePieces) {
  const Contract rider = {obj_flyingbro_rider, 1, 2, 1, 80, {{0, 28}}, 1, 0, {}, spr_flyingbro_parts, {0, 1, 2, 3, 3}};
  ExpectContract(rider);
  ExpectPieces(rider);
}

// The platform swings one pixel a step along the arc below its start, turning on its timer; the rider
// stands on it every step.
TEST_F(FlyingBroTest, ThePlatformSwingsAlongItsArcWithTheRiderOnIt) {
  CInstance* f = game.Create(obj_flyingbro, 100, 60);
  CInstance* r = Rider();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(Num(r, "x"), 116);
  EXPECT_EQ(Num(r, "y"), 28);
  EXPECT_EQ(game.Var(r, "myride").real(), Id(f).real());
  double low = 1e9, high = -1e9;
  std::vector<int> turns;
  double hspeed = 1;
  for (int step = 1; step <= 300; ++step) {
    game.Step();
    double x = Num(f, "x"), was = Num(f, "xprevious");
    low = std::min(low, x);
    high = std::max(high, x);
    EXPECT_NEAR(Num(f, "y"), 60 + 64 * std::sin((was - 100) / 128 * kFlyingBroPi), 1e-3) << step;
    EXPECT_EQ(std::fabs(x - was), 1) << step;
    EXPECT_EQ(Num(r, "x"), x + 16) << step;
    EXPECT_EQ(Num(r, "y"), Num(f, "y") - 32) << step;
    if (Num(f, "hspeed") != hspeed) turns.push_back(step);
    hspeed = Num(f, "hspeed");
  }
  EXPECT_EQ(turns, (std::vector<int>{128, 256}));
  EXPECT_EQ(low, 99);
  EXPECT_EQ(high, 227);
}

// On screen the rider throws every 28 steps, right first, then left; off screen it keeps the clock.
TEST_F(FlyingBroTest, TheRiderThrowsBombsBothWaysOnlyOnScreen) {
  StillPlatform(100, 100);
  CInstance* r = Rider();
  std::vector<int> throws;
  std::vector<double> speeds;
  for (int step = 1; step <= 120; ++step) {
    game.ClearCalls();
    game.Step();
    if (game.Count(obj_brobomb) == 0) {
      EXPECT_EQ(Plays(snd_bombthrow), 0) << step;
      continue;
    }
    throws.push_back(step);
    EXPECT_EQ(Plays(snd_bombthrow), 1) << step;
    CInstance* b = game.First(obj_brobomb);
    EXPECT_EQ(Num(b, "xstart"), Num(r, "x") - 8) << step;
    EXPECT_EQ(Num(b, "ystart"), Num(r, "y")) << step;
    speeds.push_back(Num(b, "hspeed"));
    Remove(obj_brobomb);
  }
  EXPECT_EQ(throws, (std::vector<int>{28, 56, 84, 112}));
  EXPECT_EQ(speeds, (std::vector<double>{2, -2, 2, -2}));

  game.Builtin("instance_destroy", {}, game.First(obj_flyingbro));
  Remove(obj_flyingbro_rider);
  CInstance* off = StillPlatform(OffViewX(), 100);
  r = Rider();
  game.ClearCalls();
  for (int step = 1; step <= 60; ++step) {
    game.Step();
    ASSERT_EQ(game.Count(obj_brobomb), 0u) << step;
  }
  EXPECT_EQ(Plays(snd_bombthrow), 0);
  EXPECT_EQ(game.VarAt(r, "alarm", 0).real(), 28 - 60 % 28);
  EXPECT_EQ(Num(r, "direct"), 1);
  EXPECT_NE(off, nullptr);
}

// A jumping player's head against the underside: the picture jumps 2, 4, 6, 8, 6, 4, 2 and the rider
// takes two hits of 10; a second bump meanwhile changes nothing; four bumps kill it.
TEST_F(FlyingBroTest, ABumpFromBelowHitsTheRiderTwice) {
  CInstance* f = StillPlatform(100, 60);
  CInstance* r = Rider();
  Value rider = Id(r);
  for (int bump = 1; bump <= 4; ++bump) {
    SCOPED_TRACE(bump);
    JumpInto(f);
    game.Step();
    Remove(obj_zazev);
    std::vector<double> offsets;
    for (int i = 0; i < 8; ++i) {
      if (i == 2) JumpInto(f);
      game.Step();
      if (i == 2) Remove(obj_zazev);
      offsets.push_back(Num(f, "offset"));
      if (bump == 4 && !Exists(rider)) break;
    }
    if (bump < 4) {
      EXPECT_EQ(offsets, (std::vector<double>{2, 4, 6, 8, 6, 4, 2, 0}));
      EXPECT_EQ(Num(r, "hp"), 80 - 20 * bump);
      EXPECT_EQ(Num(f, "y"), 60);  // only the picture moves
      game.Step(4);
    }
  }
  EXPECT_FALSE(Exists(rider));
  EXPECT_EQ(PieceFrames(spr_flyingbro_parts), (std::vector<double>{0, 1, 2, 3, 3}));
}

// Each row: the player's place on the platform and its state; whether the platform's end of step
// holds it at its top and carries it along.
TEST_F(FlyingBroTest, APlayerOnTopIsCarriedUnlessAWallIsInItsWay) {
  struct Row {
    const char* what;
    double dy;  // the player's feet (bbox_bottom) from the platform's top
    double state, hspeed;
    bool wall, held, carried;
  };
  const Row rows[] = {{"standing", -1, 0, 1, false, true, true},         {"walking", -1, 1, -1, false, true, true},
                      {"jumping", -1, 2, 1, false, false, false},        {"blocked", -1, 0, 1, true, true, false},
                      {"blocked going left", -1, 0, -1, true, true, false}, {"low in the band", 4, 0, 1, false, true, true},
                      {"high in the band", -5, 0, 1, false, true, true}, {"above the band", -7, 0, 1, false, false, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* f = StillPlatform(100, 100);
    game.SetVar(f, "hspeed", r.hspeed);
    CInstance* p = Player(116, 0);
    game.SetVar(p, "y", 100 + r.dy - (Num(p, "bbox_bottom") - Num(p, "y")));
    game.SetVar(p, "state", r.state);
    if (r.wall) game.Create(obj_solid, r.hspeed > 0 ? Num(p, "bbox_right") + 1 : Num(p, "bbox_left") - 16, Num(p, "bbox_top"));
    double x = Num(p, "x"), y = Num(p, "y");
    game.Perform(f, harness::ev::kStep, 2);
    EXPECT_EQ(Num(p, "y"), r.held ? 68 : y);
    EXPECT_EQ(Num(p, "x") - x, r.carried ? r.hspeed : 0);
    for (int32_t o : {obj_zazev, obj_solid, obj_flyingbro, obj_flyingbro_rider}) Remove(o);
  }
}

// The platform pushes a player just ahead of it, even into a wall.
TEST_F(FlyingBroTest, ThePlatformPushesThePlayerAheadEvenIntoAWall) {
  for (double side : {1.0, -1.0}) {
    SCOPED_TRACE(side);
    CInstance* f = StillPlatform(100, 100);
    game.SetVar(f, "hspeed", side);
    CInstance* p = Player(0, 90);
    double edge = side > 0 ? Num(f, "bbox_right") + 1 : Num(f, "bbox_left") - 1;
    double reach = side > 0 ? Num(p, "x") - Num(p, "bbox_left") : Num(p, "bbox_right") - Num(p, "x");
    game.SetVar(p, "x", edge + side * reach);
    game.Create(obj_solid, side > 0 ? Num(p, "bbox_right") + 1 : Num(p, "bbox_left") - 16, 90);
    double x = Num(p, "x");
    game.Perform(f, harness::ev::kStep, 2);
    EXPECT_EQ(Num(p, "x") - x, side);
    for (int32_t o : {obj_zazev, obj_solid, obj_flyingbro, obj_flyingbro_rider}) Remove(o);
  }
}

}  // namespace
