// The fishbone: its start, its level swim and where it turns, the bob of its drawing, who can stomp
// it, and leaving the room.
#include <gtest/gtest.h>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

// Checks an enemy that swims level even in the air, by stepping the game and reading its variables
// and recorded drawing calls. Two alarms drive it: alarm 10 picks the swimming direction on the
// second step, and alarm 0 moves the offset of its drawing. Tests that set their own speed, or
// need it to hang still, therefore switch alarm 10 off first.
class FishboneTest : public WalkersArena {};

TEST_F(FishboneTest, StartsArmouredWithTheBobClockAndDiesInThreePieces) {
  CInstance* f = game.Create(obj_fishbone, 100, 100);
  struct Start {
    const char* name;
    double value;
  };
  for (const Start& v : {Start{"hardness", 1}, Start{"stomp", 0}, Start{"direct", -1}, Start{"hp", 50},
                         Start{"maxhp", 50}, Start{"damage", 10}, Start{"inv", 0}, Start{"image_speed", 0.15},
                         Start{"offset", 0}, Start{"offsetnext", 0}, Start{"hspeed", 0}}) {
    SCOPED_TRACE(v.name);
    EXPECT_NEAR(Num(f, v.name), v.value, 1e-6);
  }
  // Alarm 10 at 2 is why the fish hangs still for its first step and swims from the second.
  EXPECT_EQ(game.VarAt(f, "alarm", 10).real(), 2);
  EXPECT_EQ(game.VarAt(f, "alarm", 0).real(), 10);
  UserEvent(f, 1);
  EXPECT_EQ(PieceFrames(spr_fishbone_parts), (std::vector<double>{0, 1, 2}));
}

TEST_F(FishboneTest, SwimsAtHalfAPixelTowardsThePlayerAndKeepsItsHeight) {
  struct Row {
    const char* what;
    bool player;
    double playerX;
    double hspeed;
  };
  const Row rows[] = {{"right", true, 150, 0.5}, {"level", true, 100, 0.5}, {"left", true, 50, -0.5},
                      {"none", false, 0, -0.5}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.player) PinnedPlayer(r.playerX, 20);
    CInstance* f = game.Create(obj_fishbone, 100, 100);  // in the air
    game.Step();
    EXPECT_EQ(Num(f, "hspeed"), 0);
    game.Step();
    EXPECT_EQ(Num(f, "hspeed"), r.hspeed);
    // Thirty steps cover 15 pixels. In the level row the fish passes the player and swims on, so
    // the side is not read again on the way.
    game.Step(30);
    EXPECT_EQ(Num(f, "hspeed"), r.hspeed);
    EXPECT_EQ(Num(f, "y"), 100);
    EXPECT_EQ(Num(f, "vspeed"), 0);
    Remove(obj_fishbone);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(FishboneTest, TurnsAtAWallAnEnemyOrASlopeAtItsBottomCorner) {
  struct Row {
    const char* what;
    int32_t object;
    double x, y;
  };
  // Swimming right from x 100 (its box 88 … 111, 100 … 115).
  const Row rows[] = {{"wall", obj_solid, 116, 100}, {"enemy", obj_fishbone, 124, 100},
                      {"slope", obj_slope_l, 116, 100}};
  // The wall is four pixels beyond the right edge 111, about eight steps away. The other fish's
  // box starts at 112, so it touches from the start.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* f = game.Create(obj_fishbone, 100, 100);
    game.SetVar(f, "hspeed", 0.5);
    // With no player the alarm would set -0.5 by itself, and the test would see a turn that no
    // obstacle caused.
    game.Builtin("alarm_set", {10, -1}, f);
    CInstance* block = game.Create(r.object, r.x, r.y);
    if (r.object == obj_fishbone) game.Builtin("alarm_set", {10, -1}, block);
    EXPECT_GT(StepsUntil([&] { return Num(f, "hspeed") < 0; }, 40), 0);
    EXPECT_EQ(Num(f, "hspeed"), -0.5);
    EXPECT_EQ(Num(f, "y"), 100);
    Remove(obj_fishbone);
    Remove(r.object);
  }
}

TEST_F(FishboneTest, ItsDrawingBobsOnePixelAStepOfTheTableEveryTenSteps) {
  CInstance* f = game.Create(obj_fishbone, 100, 100);
  game.Builtin("alarm_set", {10, -1}, f);
  game.Record({"draw_sprite_ext"});
  std::vector<double> drawn;  // the last drawing's offset after each ten steps
  for (int entry = 0; entry < 9; ++entry) {
    game.ClearCalls();
    game.Step(10);
    double last = 0;
    // Other sprites are skipped; argument 3 is the y drawn at, and 100 is the fish's own y.
    for (const harness::Call& c : game.Calls())
      if (c.name == "draw_sprite_ext" && c.args[0].real() == spr_fishbone) last = c.args[3].real() - 100;
    drawn.push_back(last);
  }
  // The cycle has eight entries, 80 steps; the ninth shows it starting over.
  EXPECT_EQ(drawn, (std::vector<double>{1, 0, -1, -2, -1, 0, 1, 2, 1}));
}

TEST_F(FishboneTest, OnlyAPlayerOutOfWaterCanStompIt) {
  for (double swimming : {0, 1}) {
    SCOPED_TRACE(swimming);
    CInstance* f = game.Create(obj_fishbone, 100, 100);
    CInstance* p = Player(100, Num(f, "bbox_top") - 32);
    game.SetVar(p, "vspeed", 2);
    game.SetVar(p, "isswim", swimming);
    // Only the collision event runs, so the two passes differ in isswim alone.
    game.Perform(f, harness::ev::kCollision, obj_zazev, p);
    if (swimming)
      EXPECT_EQ(Num(f, "hp"), 50);
    else
      EXPECT_LT(Num(f, "hp"), 50);
    Remove(obj_fishbone);
    Remove(obj_zazev);
  }
}

TEST_F(FishboneTest, LeavingTheRoomDestroysIt) {
  CInstance* f = game.Create(obj_fishbone, 100, 100);
  // The id is taken now because the instance itself must not be read once it is destroyed.
  Value id = Id(f);
  // The box reaches from x - 12 to x + 11, so its right edge is at -3.
  game.SetVar(f, "x", -14);  // wholly outside the room, not far enough to be frozen
  game.Step();
  EXPECT_FALSE(Exists(id));
}

}  // namespace
