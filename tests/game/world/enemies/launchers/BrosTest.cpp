// The rocky wrench's dive, hiding, rise and throw; the hammer and bomb bros' facing, pacing, throws,
// jumps through floors of blocks, and their debris.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::Contract;
using arena::Runs;
using arena::WalkersArena;
using harness::Value;

class BrosTest : public WalkersArena {
 protected:
  // A rocky wrench at the bottom of its hole, about to look for the player at the next step.
  CInstance* HiddenWrench(double x, double y) {
    CInstance* r = game.Create(obj_rockywrench, x, y);
    game.Builtin("alarm_set", {3, -1}, r);
    game.SetVar(r, "y", y + 32.25);
    game.Builtin("alarm_set", {1, 1}, r);
    return r;
  }

  // A bro standing still on a floor of obj_solid (with blocks in it when `blocksBelow`), under a
  // floor of blocks 40 pixels above its top when `blocksAbove`; its timers stopped.
  CInstance* StillBro(int32_t object, bool blocksAbove, bool blocksBelow) {
    Floor(96, 208, 160);
    if (blocksBelow)
      for (double x = 128; x <= 176; x += 16) game.Create(obj_blockparent, x, 160);
    if (blocksAbove)
      for (double x = 128; x <= 176; x += 16) game.Create(obj_blockparent, x, 88);
    CInstance* b = game.Create(object, 152, 144);
    game.SetVar(b, "hspeed", 0);
    for (int alarm : {0, 1, 2}) game.Builtin("alarm_set", {alarm, -1}, b);
    game.Step(2);
    return b;
  }

  int Made(int32_t object) { return int(game.Count(object)); }
};

const Contract kContracts[] = {
    {obj_rockywrench, 0, 0, -1, 50, {{3, 2}}, 0, 10, {}, spr_rockywrench_parts, {0, 1, 2}},
    {obj_hammerbro, 0, 0, -1, 80, {{0, 70}, {1, 150}, {2, 25}}, 0.15, 0, {{"hspeed", -0.5}, {"throughsolid", 0}},
     spr_bros_parts, {0, 1, 2, 2}},
    {obj_bombbro, 0, 0, -1, 80, {{0, 70}, {1, 150}, {2, 25}}, 0.15, 0, {{"hspeed", -0.5}, {"throughsolid", 0}},
     spr_bros_parts, {3, 4, 5, 5}},
};

TEST_F(BrosTest, EachSetsItsContractAndThrowsItsOwnDebris) {
  for (const Contract& r : kContracts) {
    SCOPED_TRACE(r.object);
    ExpectContract(r);
    ExpectPieces(r);
  }
}

// From the second step it sinks 32.25 pixels, hides, rises back to exactly where it started,
// throws one wrench at the player's side twenty steps later and sinks again.
TEST_F(BrosTest, TheRockyWrenchSinksHidesRisesAndThrows) {
  CInstance* r = game.Create(obj_rockywrench, 160, 128);
  PinnedPlayer(260, 100);
  Runs runs;
  std::vector<int> throws;
  for (int step = 1; step <= 246; ++step) {
    game.Step();
    arena::Extend(runs, Num(r, "vspeed"));
    if (step == 44) { EXPECT_FLOAT_EQ(Num(r, "y"), 128 + 32.25); }
    if (step == 186) {
      EXPECT_EQ(Num(r, "y"), 128);
      EXPECT_EQ(Num(r, "direct"), 1);
    }
    if (game.Count(obj_wrench) == 0) continue;
    throws.push_back(step);
    CInstance* w = game.First(obj_wrench);
    EXPECT_EQ(Num(w, "xstart"), 160);
    EXPECT_EQ(Num(w, "ystart"), 128);
    EXPECT_EQ(Num(w, "hspeed"), 1);
    EXPECT_EQ(Num(r, "image_speed"), 0);
    EXPECT_EQ(Num(r, "image_index"), 0);
    Remove(obj_wrench);
  }
  // A stage per alarm number would give 100 hidden steps, 43 rising and 60 at the top.
  EXPECT_EQ(runs, (Runs{{0, 1}, {0.75, 43}, {0, 99}, {-0.75, 42}, {0, 59}, {0.75, 2}}));
  EXPECT_EQ(throws, std::vector<int>{206});  // twenty steps after reaching the top
}

// Each row: the player's x relative to the wrench; whether it rises at the first step it may.
TEST_F(BrosTest, APlayerCloseByKeepsTheRockyWrenchHidden) {
  struct Row {
    double dx;
    bool rises;
  };
  for (const Row& row : {Row{-32, false}, Row{48, false}, Row{0, false}, Row{-32.5, true}, Row{48.5, true}}) {
    SCOPED_TRACE(row.dx);
    CInstance* r = HiddenWrench(160, 128);
    PinnedPlayer(160 + row.dx, 100);
    for (int i = 0; i < 5; ++i) {
      game.Step();
      if (row.rises) break;
      EXPECT_EQ(Num(r, "vspeed"), 0) << i;
      EXPECT_EQ(game.VarAt(r, "alarm", 1).real(), 1) << i;
    }
    if (row.rises) {
      EXPECT_EQ(Num(r, "vspeed"), -0.75);
      EXPECT_EQ(Num(r, "direct"), row.dx < 0 ? -1 : 1);
    }
    Remove(obj_zazev);
    Remove(obj_solid);
    game.Builtin("instance_destroy", {}, r);
  }
}

TEST_F(BrosTest, WithoutAPlayerTheRockyWrenchStaysHiddenForGood) {
  CInstance* r = HiddenWrench(160, 128);
  for (int i = 0; i < 300; ++i) {
    game.Step();
    ASSERT_EQ(Num(r, "vspeed"), 0) << i;
    ASSERT_EQ(game.VarAt(r, "alarm", 1).real(), 1) << i;
  }
  EXPECT_FLOAT_EQ(Num(r, "y"), 128 + 32.25);
  EXPECT_EQ(Made(obj_wrench), 0);
}

// It turns only when it starts to rise: a player crossing over meanwhile gets the wrench the old way.
TEST_F(BrosTest, TheRockyWrenchThrowsTheWayItFacedWhenItRose) {
  for (double side : {-1.0, 1.0}) {
    SCOPED_TRACE(side);
    Floor(0, 320, 132);
    CInstance* r = HiddenWrench(160, 128);
    CInstance* p = Player(160 + 100 * side, 100);
    game.Step();
    game.SetVar(p, "x", 160 - 100 * side);
    StepsUntil([&] { return Made(obj_wrench) > 0; }, 100);
    EXPECT_EQ(Num(r, "direct"), side);
    ASSERT_EQ(Made(obj_wrench), 1);
    EXPECT_EQ(Num(game.First(obj_wrench), "hspeed"), side);
    for (int32_t o : {obj_wrench, obj_zazev, obj_solid}) Remove(o);
    game.Builtin("instance_destroy", {}, r);
  }
}

// Each row: the player's x relative to the bro (none: no player); the facing after a step.
TEST_F(BrosTest, ABroFacesThePlayer) {
  struct Row {
    int32_t object;
    bool player;
    double dx, direct;
  };
  const Row rows[] = {{obj_hammerbro, true, 40, 1},  {obj_hammerbro, true, 0, 1}, {obj_hammerbro, true, -40, -1},
                      {obj_hammerbro, false, 0, -1}, {obj_bombbro, true, 0, 1},   {obj_bombbro, true, -40, -1}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.object * 1000 + row.dx);
    CInstance* b = StillBro(row.object, false, false);
    if (row.player) PinnedPlayer(152 + row.dx, 60);
    game.Step();
    EXPECT_EQ(Num(b, "direct"), row.direct);
    for (int32_t o : {obj_zazev, obj_solid}) Remove(o);
    game.Builtin("instance_destroy", {}, b);
  }
}

// It turns on its timer only: walking into a wall does not turn it.
TEST_F(BrosTest, ABroTurnsEverySeventyStepsWallOrNot) {
  for (int32_t object : {obj_hammerbro, obj_bombbro}) {
    SCOPED_TRACE(object);
    Floor(0, 300, 160);
    game.Create(obj_solid, 128, 128);  // a wall from 9 pixels to its left, above its feet
    CInstance* b = game.Create(object, 152, 144);
    for (int alarm : {1, 2}) game.Builtin("alarm_set", {alarm, -1}, b);  // neither jumps nor throws
    EXPECT_EQ(Trace(b, "hspeed", 210), (Runs{{-0.5, 69}, {0.5, 70}, {-0.5, 70}, {0.5, 1}}));
    Remove(obj_solid);
    game.Builtin("instance_destroy", {}, b);
  }
}

// A stage per alarm number would give releases at steps 50, 150 and 250.
TEST_F(BrosTest, ABroReleasesAtStepsFortyNineAndEveryNinetyNineAfter) {
  struct Row {
    int32_t object, projectile, walk, pose, sound;
    double dx, dy, speed;
  };
  const Row rows[] = {{obj_hammerbro, obj_brohammer, spr_hammerbro, spr_hammerbro_throw, snd_hammer, 8, 0, 1.5},
                      {obj_bombbro, obj_brobomb, spr_bombbro, spr_bombbro_throw, snd_bombthrow, 0, -1, 2}};
  game.Record({"audio_play_sound"});
  for (const Row& row : rows) {
    SCOPED_TRACE(row.object);
    Floor(0, 300, 160);
    PinnedPlayer(280, 60);
    CInstance* b = game.Create(row.object, 152, 144);
    game.SetVar(b, "hspeed", 0);
    game.Builtin("alarm_set", {1, -1}, b);
    game.ClearCalls();
    std::vector<int> releases;
    for (int step = 1; step <= 250; ++step) {
      game.Step();
      if (step == 25) { EXPECT_EQ(Num(b, "sprite_index"), row.pose); }
      if (game.Count(row.projectile) == 0) continue;
      releases.push_back(step);
      CInstance* p = game.First(row.projectile);
      EXPECT_EQ(Num(p, "xstart"), 152 + row.dx);
      EXPECT_EQ(Num(p, "ystart"), 144 + row.dy);
      EXPECT_EQ(Num(p, "hspeed"), row.speed);
      EXPECT_EQ(Num(b, "sprite_index"), row.walk);
      Remove(row.projectile);
    }
    EXPECT_EQ(releases, (std::vector<int>{49, 148, 247}));
    EXPECT_EQ(Plays(row.sound), 3);
    for (int32_t o : {obj_zazev, obj_solid, obj_explosion}) Remove(o);
    game.Builtin("instance_destroy", {}, b);
  }
}

// The pose waits for the ground; in the air the hammer bro releases, the bomb bro waits to land.
TEST_F(BrosTest, OnlyTheBombBroWaitsForTheGroundToRelease) {
  struct Row {
    int32_t object, projectile;
    bool inAir;
  };
  for (const Row& row : {Row{obj_hammerbro, obj_brohammer, true}, Row{obj_bombbro, obj_brobomb, false}}) {
    SCOPED_TRACE(row.object);
    Floor(0, 300, 160);
    CInstance* b = StillBro(row.object, false, false);
    game.Builtin("alarm_set", {2, 1}, b);
    game.Step();
    ASSERT_EQ(game.VarAt(b, "alarm", 3).real(), 24);
    game.Builtin("alarm_set", {1, 1}, b);  // a hop
    game.Builtin("alarm_set", {3, 2}, b);
    game.Step(2);
    ASSERT_NE(Num(b, "gravity"), 0);
    EXPECT_EQ(Made(row.projectile), row.inAir ? 1 : 0);
    if (!row.inAir) {
      int landed = StepsUntil([&] { return Num(b, "gravity") == 0; }, 100);
      ASSERT_GT(landed, 0);
      EXPECT_EQ(Made(row.projectile), 0);
      game.Step();
      EXPECT_EQ(Made(row.projectile), 1);
    }
    for (int32_t o : {obj_solid, obj_blockparent, obj_brohammer, obj_brobomb, obj_explosion}) Remove(o);
    game.Builtin("instance_destroy", {}, b);
  }
}

// Each row: blocks above (40 pixels over its top) and below it; the jump's speed and the steps after
// the jump during which it passes through solids (a stage per alarm number would give one more each).
TEST_F(BrosTest, AJumpPassesThroughFloorsOfBlocksOnlyWhenThereAreSome) {
  struct Row {
    bool above, below;
    double vspeed;
    int from, to;  // 0, 0: never
  };
  const Row rows[] = {{false, false, -4, 0, 0}, {true, false, -7, 1, 15}, {false, true, -4, 27, 44}, {true, true, -7, 27, 44}};
  for (int32_t object : {obj_hammerbro, obj_bombbro}) {
    for (const Row& row : rows) {
      SCOPED_TRACE(object * 100 + row.above * 10 + row.below);
      CInstance* b = StillBro(object, row.above, row.below);
      game.Builtin("alarm_set", {1, 1}, b);
      game.Step();
      EXPECT_EQ(Num(b, "vspeed"), row.vspeed + 0.25);
      EXPECT_EQ(game.VarAt(b, "alarm", 1).real(), 150);
      for (int n = 1; n <= 60; ++n) {
        double y = Num(b, "y");
        game.Step();
        bool through = n >= row.from && n < row.to;
        EXPECT_EQ(Num(b, "throughsolid"), through ? 1 : 0) << n;
        if (through) { EXPECT_LE(Num(b, "y") - y, 4.25) << n; }
      }
      for (int32_t o : {obj_solid, obj_blockparent}) Remove(o);
      game.Builtin("instance_destroy", {}, b);
    }
  }
}

TEST_F(BrosTest, ABroKilledOutsideTheViewLeavesNoDebris) {
  for (int32_t object : {obj_hammerbro, obj_bombbro, obj_rockywrench}) {
    SCOPED_TRACE(object);
    CInstance* b = game.Create(object, OffViewX(), 100);
    Value id = Id(b);
    Hit(b, 200);
    EXPECT_FALSE(Exists(id));
    EXPECT_EQ(game.Count(obj_bodypart), 0u);
  }
}

}  // namespace
