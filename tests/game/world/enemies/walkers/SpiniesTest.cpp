// The spinies: stomps, the shell a bumped spiny leaves, and the ceiling spiny's walk, drop, fall
// and landing as a sliding shell.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

class SpiniesTest : public WalkersArena {
 protected:
  // A ceiling three cells long (64 to 111, its underside at 100) and a ceiling spiny under it,
  // walking at `hspeed` from the first step.
  CInstance* CeilingSpiny(double x, double hspeed) {
    Floor(64, 96, 84);
    CInstance* s = game.Create(obj_spiney_ceiling, x, 100);
    game.SetVar(s, "hspeed", hspeed);
    return s;
  }
};

TEST_F(SpiniesTest, APlainStompNeitherHurtsNorBouncesButTheShoeKills) {
  struct Row {
    const char* what;
    bool shoe;
    double hp;  // 0: dead
  };
  for (const Row& r : {Row{"plain", false, 40}, Row{"shoe", true, 0}}) {
    SCOPED_TRACE(r.what);
    CInstance* s = game.Create(obj_spiney, 100, 100);
    Value id = Id(s);
    Stomp(s, 1, r.shoe);
    EXPECT_EQ(game.Count(obj_spinthump), r.shoe ? 1u : 0u);
    EXPECT_EQ(Exists(id), r.hp > 0);
    if (r.hp > 0) { EXPECT_EQ(Num(s, "hp"), r.hp); }
    Remove(obj_spiney);
    Remove(obj_spinthump);
  }
}

TEST_F(SpiniesTest, OnlyABumpKillLeavesTheShell) {
  struct Row {
    int userEvent;
    bool shell;
  };
  for (const Row& r : {Row{5, true}, Row{0, false}}) {
    SCOPED_TRACE(r.userEvent);
    CInstance* s = game.Create(obj_spiney, 100, 100);
    Value id = Id(s);
    for (int bump = 1; bump <= 4; ++bump) {
      EXPECT_EQ(game.Count(obj_shell), 0u);
      game.SetVar(s, "inv", 0);
      UserEvent(s, r.userEvent);
    }
    EXPECT_FALSE(Exists(id));
    ASSERT_EQ(game.Count(obj_shell), r.shell ? 1u : 0u);
    if (r.shell) {
      CInstance* shell = game.First(obj_shell);
      EXPECT_EQ(Num(shell, "sprite_index"), spr_spiney_dead);
      EXPECT_EQ(Num(shell, "x"), 92);
      EXPECT_EQ(Num(shell, "y"), 98);
    }
    Remove(obj_shell);
  }
}

TEST_F(SpiniesTest, ACeilingSpinyLetsGoWhereItsProbePointLeavesTheCeiling) {
  struct Row {
    double hspeed;
    double x;  // where it lets go
  };
  // Right: (x + 2, y - 4) leaves the solid at x + 2 = 112; left: (x - 3, y - 4) at x - 3 < 64.
  for (const Row& r : {Row{0.5, 110}, Row{-0.5, 66.5}}) {
    SCOPED_TRACE(r.hspeed);
    CInstance* s = CeilingSpiny(100, r.hspeed);
    EXPECT_GT(StepsUntil([&] { return Num(s, "ready") == 1; }, 100), 0);
    EXPECT_EQ(Num(s, "x"), r.x);
    EXPECT_NEAR(Num(s, "hspeed"), 0, 1e-6);  // the runner's gravity leaves a float's rounding sideways
    EXPECT_EQ(Num(s, "gravity"), 0.25);
    EXPECT_EQ(Num(s, "sprite_index"), spr_spiney_dead);
    EXPECT_EQ(Num(s, "direct"), r.hspeed > 0 ? 1 : -1);
    Remove(obj_spiney_ceiling);
    Remove(obj_solid);
  }
}

TEST_F(SpiniesTest, APlayerBelowWithin47PixelsMakesItDrop) {
  struct Row {
    double aside, below;
    bool drops;
  };
  const Row rows[] = {{47, 50, true}, {-47, 50, true}, {48, 50, false}, {-48, 50, false}, {0, 0, false}, {20, -30, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.aside * 1000 + r.below);
    CInstance* s = CeilingSpiny(88, 0);
    game.Builtin("alarm_set", {10, -1}, s);
    PinnedPlayer(88 + r.aside, 100 + r.below);
    game.Step();
    EXPECT_EQ(Num(s, "ready"), r.drops ? 1 : 0);
    Remove(obj_spiney_ceiling);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(SpiniesTest, AFallingCeilingSpinyGainsAtMost4Point25AStepAndLandsAsASlidingShell) {
  Floor(0, 300, 200);
  CInstance* s = game.Create(obj_spiney_ceiling, 100, 20);
  game.SetVar(s, "direct", -1);
  game.SetVar(s, "ready", 1);
  game.SetVar(s, "gravity", 0.25);
  double fastest = 0;
  StepsUntil(
      [&] {
        if (game.Count(obj_shell) > 0) return true;
        fastest = std::max(fastest, Num(s, "vspeed"));
        return false;
      },
      200);
  // Its Step cuts vspeed to 4 and the runner's gravity then adds 0.25.
  EXPECT_EQ(fastest, 4.25);
  ASSERT_EQ(game.Count(obj_shell), 1u);
  EXPECT_EQ(game.Count(obj_spiney_ceiling), 0u);
  CInstance* shell = game.First(obj_shell);
  EXPECT_EQ(Num(shell, "sprite_index"), spr_spiney_dead);
  EXPECT_EQ(Num(shell, "hspeed"), -3);
}

TEST_F(SpiniesTest, AFallingCeilingSpinyThatLeavesTheRoomIsGone) {
  CInstance* s = game.Create(obj_spiney_ceiling, 100, 40);
  Value id = Id(s);
  game.SetVar(s, "ready", 1);
  game.SetVar(s, "gravity", 0.25);
  game.SetVar(s, "y", game.Var(s, "room_height").real() - 4);
  game.Step(3);
  EXPECT_FALSE(Exists(id));
}

}  // namespace
