// The fire chomp's flights, spits, flash and explosion, its death with part of its tail, and the tail
// pieces that follow it as a chain.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::Contract;
using arena::WalkersArena;
using harness::Value;

class FireChompTest : public WalkersArena {
 protected:
  CInstance* Tail(CInstance* chomp, int i) { return game.ById(game.VarAt(chomp, "mytail", i).real()); }
  Value TailId(CInstance* chomp, int i) { return game.VarAt(chomp, "mytail", i); }
  // The difference of two directions, the shorter way round.
  static double Turned(double from, double to) {
    double d = std::fmod(std::fabs(to - from), 360.0);
    return d > 180 ? 360 - d : d;
  }
  double DirectionTo(CInstance* from, double x, double y) {
    return game.Builtin("point_direction", {Num(from, "x"), Num(from, "y"), x, y}).real();
  }
};

TEST_F(FireChompTest, ItSetsItsContractAndTrailsFourLinkedTailPieces) {
  const Contract chomp = {obj_firechomp, 1, 0, -1, 50, {{0, 2}}, 0, 0, {{"mytails", 4}}, spr_firechomp_parts, {0, 1, 2, 2, 2, 2}};
  ExpectContract(chomp);
  ExpectPieces(chomp);
  EXPECT_EQ(game.Count(obj_firechomp_tail), 0u);  // gone with their heads
  CInstance* c = game.Create(obj_firechomp, 100, 60);
  Value leader = Id(c);
  for (int i = 0; i < 4; ++i) {
    CInstance* t = Tail(c, i);
    ASSERT_NE(t, nullptr) << i;
    EXPECT_EQ(Num(t, "x"), 108) << i;
    EXPECT_EQ(Num(t, "y"), 60) << i;
    EXPECT_EQ(game.Var(t, "parent").real(), leader.real()) << i;
    EXPECT_EQ(Num(t, "direct"), -1) << i;
    leader = Id(t);
  }
}

// Undisturbed it flies 200 steps, stops, spits its last tail piece and waits, four times; then it
// flies once more, flashes and explodes. A stage per alarm number would give stops at 202, 442, ...,
// spits at 212, 452, 692 and 932, the flash at 1172 and the explosion at 1232.
TEST_F(FireChompTest, ItSpitsItsTailPieceByPieceThenFlashesAndExplodes) {
  CInstance* p = PinnedPlayer(200, 100);
  game.SetVar(p, "invincible", -1);  // its touches must not end the run
  CInstance* c = game.Create(obj_firechomp, 60, 60);
  Value id = Id(c);
  std::vector<Value> tails;
  for (int i = 0; i < 4; ++i) tails.push_back(TailId(c, i));
  std::vector<int> starts, stops, spits;
  int flash = 0, explosion = 0;
  double direction = Num(c, "direction"), speed = 0, x = 0, y = 0;
  for (int step = 1; step <= 1225 && !explosion; ++step) {
    game.Step();
    if (!Exists(id)) {
      explosion = step;
      break;
    }
    double now = Num(c, "speed"), turn = Turned(direction, Num(c, "direction"));
    if (now == 1 && speed == 0) {
      starts.push_back(step);
      EXPECT_NEAR(Num(c, "direction"), DirectionTo(c, Num(p, "x"), Num(p, "y")), 8.01) << step;
    } else {
      EXPECT_LE(turn, 8 + 1e-3) << step;  // directions are kept in single precision
    }
    if (now == 0 && speed == 1) stops.push_back(step);
    if (game.Count(obj_reznor_fire) > 0) {
      spits.push_back(step);
      CInstance* f = game.First(obj_reznor_fire);
      EXPECT_EQ(Num(f, "xstart"), Num(c, "x") + 8) << step;
      EXPECT_EQ(Num(f, "ystart"), Num(c, "y")) << step;
      EXPECT_EQ(Num(f, "sprite_index"), spr_firechomp_fire) << step;
      EXPECT_FLOAT_EQ(Num(f, "speed"), 1) << step;
      int left = int(spits.size());
      for (int i = 0; i < 4; ++i) EXPECT_EQ(Exists(tails[i]), i < 4 - left) << step << " " << i;
      Remove(obj_reznor_fire);
    }
    if (!flash && Num(c, "sprite_index") == spr_firechomp_flash) flash = step;
    speed = now;
    direction = Num(c, "direction");
    x = Num(c, "x");
    y = Num(c, "y");
  }
  EXPECT_EQ(starts, (std::vector<int>{2, 240, 478, 716, 954}));
  EXPECT_EQ(stops, (std::vector<int>{201, 439, 677, 915, 1153}));
  EXPECT_EQ(spits, (std::vector<int>{210, 448, 686, 924}));
  EXPECT_EQ(flash, 1162);
  EXPECT_EQ(explosion, 1221);
  ASSERT_EQ(game.Count(obj_explosion), 1u);
  CInstance* e = game.First(obj_explosion);
  EXPECT_EQ(Num(e, "x"), x);
  EXPECT_EQ(Num(e, "y"), y);
  EXPECT_EQ(game.Count(obj_bodypart), 0u);
  EXPECT_EQ(game.Count(obj_firechomp_tail), 0u);
}

TEST_F(FireChompTest, KilledWithTwoPiecesLeftItThrowsFourAndTakesThemAlong) {
  CInstance* c = game.Create(obj_firechomp, 100, 60);
  for (int i : {3, 2}) game.Builtin("instance_destroy", {}, Tail(c, i));
  game.SetVar(c, "mytails", 2);
  Hit(c, 200);
  EXPECT_EQ(PieceFrames(spr_firechomp_parts), (std::vector<double>{0, 1, 2, 2}));
  EXPECT_EQ(game.Count(obj_firechomp_tail), 0u);
}

// Without a player it flies right and faces left; the pieces leave one after another, each once its
// leader has moved off it, heading straight for it.
TEST_F(FireChompTest, ThePiecesLeaveOneAfterAnotherOnceTheirLeadersMoveOff) {
  CInstance* c = game.Create(obj_firechomp, 100, 60);
  int started[4] = {0, 0, 0, 0};
  for (int step = 1; step <= 60; ++step) {
    game.Step();
    for (int i = 0; i < 4; ++i) {
      CInstance* t = Tail(c, i);
      if (started[i] || Num(t, "speed") == 0) continue;
      started[i] = step;
      CInstance* leader = i == 0 ? c : Tail(c, i - 1);
      EXPECT_FALSE(game.Builtin("place_meeting", {Num(t, "xprevious"), Num(t, "yprevious"), Id(leader)}, t).truth());
    }
  }
  EXPECT_EQ(Num(c, "direction"), 0);
  EXPECT_EQ(Num(c, "direct"), -1);
  for (int i = 0; i < 4; ++i) EXPECT_GT(started[i], i == 0 ? 2 : started[i - 1]) << i;
}

// A piece halts while its leader is away (asleep or gone) and turns at most 8 a step while it follows.
TEST_F(FireChompTest, APieceHaltsWhileItsLeaderIsAwayAndTurnsAtMostEight) {
  CInstance* c = game.Create(obj_firechomp, 100, 60);
  game.Step(30);
  CInstance* first = Tail(c, 0);
  ASSERT_EQ(Num(first, "speed"), 1);
  game.Builtin("alarm_set", {1, -1}, c);

  // The head jumps behind the piece: the piece turns by 8 only.
  double before = Num(first, "direction");
  game.SetVar(c, "x", Num(first, "x") - 60);
  game.SetVar(c, "y", Num(first, "y"));
  game.SetVar(c, "speed", 0);
  game.Step();
  EXPECT_NEAR(Turned(before, Num(first, "direction")), 8, 1e-4);

  game.Builtin("instance_deactivate_object", {Id(c)});
  game.Step();
  EXPECT_EQ(Num(first, "speed"), 0);
  EXPECT_EQ(Num(first, "x"), Num(first, "xprevious"));
  game.Builtin("instance_activate_object", {Id(c)});
  game.Step();
  EXPECT_EQ(Num(first, "speed"), 1);
  EXPECT_NEAR(Num(first, "direction"), game.Builtin("point_direction", {Num(first, "xprevious"), Num(first, "yprevious"),
                                                                        Num(c, "x") + 8, Num(c, "y")}).real(),
              1e-4);

  CInstance* second = Tail(c, 1);
  game.Builtin("instance_destroy", {}, first);
  game.Step();
  EXPECT_EQ(Num(second, "speed"), 0);
}

// The head keeps its pieces awake while it is.
TEST_F(FireChompTest, TheHeadWakesItsSleepingPieces) {
  CInstance* c = game.Create(obj_firechomp, 100, 60);
  Value piece = TailId(c, 2);
  game.Builtin("instance_deactivate_object", {piece});
  ASSERT_FALSE(Exists(piece));
  game.Step();
  EXPECT_TRUE(Exists(piece));
}

// A touch costs whatever the player's damage holds: 1 fresh, 4 only when a hammer last met it while
// it was protected (a counted hit puts the damage back to 1).
TEST_F(FireChompTest, ATouchCostsWhatThePlayersDamageHolds) {
  struct Row {
    bool hammer, protectedThen;
    double cost;
  };
  for (const Row& r : {Row{false, false, 1}, Row{true, false, 1}, Row{true, true, 4}}) {
    SCOPED_TRACE(r.hammer * 10 + r.protectedThen);
    CInstance* p = Player(100, 60);
    game.SetVar(p, "health", 20);
    if (r.hammer) {
      game.SetVar(p, "invincible", r.protectedThen ? 1 : 0);
      game.Perform(game.Create(obj_brohammer, 100, 70), harness::ev::kCollision, obj_zazev, p);
    }
    double health = Num(p, "health");
    game.SetVar(p, "invincible", 0);
    CInstance* c = game.Create(obj_firechomp, 200, 60);
    game.Perform(Tail(c, 0), harness::ev::kCollision, obj_zazev, p);
    EXPECT_EQ(health - Num(p, "health"), r.cost);
    for (int32_t o : {obj_zazev, obj_brohammer, obj_firechomp}) Remove(o);
  }
}

}  // namespace
