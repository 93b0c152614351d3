// The grinders: the roller's start towards the player and its fall off ledges, the grinding sound,
// and the line grinder pushed only by the arrow markers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;

using GrindersTest = WalkersArena;

// The speed an arrow adds in each step the line grinder is over it.
constexpr double kPush = 0.0324;

TEST_F(GrindersTest, AtStepTwoItRollsTowardsThePlayerUnlessAlreadyRolling) {
  // px is used only when player is true. A player at the same x counts as right, and without a
  // player the grinder goes left.
  struct Row {
    const char* what;
    bool player;
    double px;  // the player's x from the grinder's
    double start, want;
  };
  const Row rows[] = {{"player right", true, 40, 0, 1.5},   {"player level", true, 0, 0, 1.5},
                      {"player left", true, -40, 0, -1.5},  {"no player", false, 0, 0, -1.5},
                      {"already rolling", true, 40, -0.5, -0.5}};
  Floor(0, 304, 164);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* g = game.Create(obj_grinder, 160, 148);
    if (r.player) PinnedPlayer(160 + r.px, 40);
    game.SetVar(g, "hspeed", r.start);
    // The first step must leave the speed alone, as the direction is chosen only in the second. A
    // grinder that already moves keeps its speed even when it leads away from the player.
    game.Step();
    EXPECT_EQ(Num(g, "hspeed"), r.start);
    game.Step();
    EXPECT_EQ(Num(g, "hspeed"), r.want);
    game.Builtin("instance_destroy", {}, g);
    // The player must go too, or the "no player" row would find the one of the row before.
    Remove(obj_zazev);
  }
}

TEST_F(GrindersTest, ItRollsOffALedgeAndFalls) {
  Floor(128, 176, 164);
  Floor(0, 304, 228);
  CInstance* g = game.Create(obj_grinder, 160, 148);
  // With no player it rolls left at 1.5, so 80 steps take it nearly 120 pixels, well past the
  // upper floor's edge at 128. It ends at 212, 16 above the lower floor's top.
  game.Step(80);
  EXPECT_EQ(Num(g, "hspeed"), -1.5);
  EXPECT_LT(Num(g, "x"), 128 - 16);
  EXPECT_EQ(Num(g, "y"), 212);  // on the lower floor
}

TEST_F(GrindersTest, ItGrindsEveryFifteenStepsTheLineGrinderOnlyInView) {
  struct Row {
    int32_t object;
    bool inView;
    std::vector<int> heard;
  };
  // Under the runner's one alarm stage the alarm re-armed in its own event is heard every 15 steps.
  const Row rows[] = {{obj_grinder, true, {15, 30, 45}},
                      {obj_linegrinder, true, {15, 30, 45}},
                      {obj_linegrinder, false, {}}};
  game.Record({"audio_play_sound"});
  Floor(0, 304, 164);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.object << (r.inView ? " in view" : " out of view"));
    CInstance* g = game.Create(r.object, r.inView ? 160 : OffViewX(), 148);
    std::vector<int> heard;
    // 50 steps hold three sounds and stop short of a fourth at 60. The calls are cleared before
    // each step, so a sound is put down to the step that played it.
    for (int n = 1; n <= 50; ++n) {
      game.ClearCalls();
      game.Step();
      if (Plays(snd_engine) > 0) heard.push_back(n);
    }
    EXPECT_EQ(heard, r.heard);
    game.Builtin("instance_destroy", {}, g);
  }
}

TEST_F(GrindersTest, TheLineGrinderGainsSpeedOnlyOverAnArrowAndPassesBlocks) {
  game.Create(obj_right, 64, 96);
  // Stands in the line grinder's way, from 112 to 128, to show that it isn't stopped by it.
  game.Create(obj_solid, 112, 96);
  CInstance* g = game.Create(obj_linegrinder, 64, 96);
  int pushed = 0;
  double h = 0;
  for (int n = 0; n < 90; ++n) {
    game.Step();
    double now = Num(g, "hspeed");
    if (now > h + 1e-9) {
      EXPECT_NEAR(now - h, kPush, 1e-6);
      ++pushed;
    }
    h = now;
  }
  // From rest, 16 pixels at this push take sqrt(2 * 16 / 0.0324), about 31 steps. Any later gain
  // would be counted as well, so the upper bound also shows that the speed stops growing past the
  // arrow.
  EXPECT_GE(pushed, 30);
  EXPECT_LE(pushed, 32);
  EXPECT_NEAR(h, 1.02, 0.03);  // about sqrt(2 * 0.0324 * 16)
  EXPECT_EQ(Num(g, "vspeed"), 0);
  EXPECT_GT(Num(g, "x"), 128);  // through the block
  EXPECT_EQ(Num(g, "y"), 96);
}

TEST_F(GrindersTest, TheLineGrinderShuttlesBetweenOpposedArrowsAndRestsWithoutOne) {
  game.Create(obj_right, 64, 96);
  game.Create(obj_left, 160, 96);
  CInstance* g = game.Create(obj_linegrinder, 64, 96);
  CInstance* still = game.Create(obj_linegrinder, 64, 160);
  double right = 0, left = 1e9;
  // One way takes about 140 steps: some 31 to gain speed, 80 at about one pixel a step, and as
  // many again to stop. 400 steps therefore hold a full round trip, and both extremes are really
  // reached.
  for (int n = 0; n < 400; ++n) {
    game.Step();
    right = std::max(right, Num(g, "x"));
    left = std::min(left, Num(g, "x"));
  }
  EXPECT_LT(right, 160 + 16);  // turned within the left arrow's cell
  EXPECT_GT(right, 160);
  EXPECT_GT(left, 64 - 16);
  EXPECT_EQ(Num(still, "x"), 64);
  EXPECT_EQ(Num(still, "y"), 160);
  EXPECT_EQ(Num(still, "speed"), 0);
}

}  // namespace
