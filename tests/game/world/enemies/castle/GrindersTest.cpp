// The grinders: the roller's start towards the player and its fall off ledges, the grinding sound,
// and the line grinder pushed only by the arrow markers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;

using GrindersTest = WalkersArena;

constexpr double kPush = 0.0324;

TEST_F(GrindersTest, AtStepTwoItRollsTowardsThePlayerUnlessAlreadyRolling) {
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
    game.Step();
    EXPECT_EQ(Num(g, "hspeed"), r.start);
    game.Step();
    EXPECT_EQ(Num(g, "hspeed"), r.want);
    game.Builtin("instance_destroy", {}, g);
    Remove(obj_zazev);
  }
}

TEST_F(GrindersTest, ItRollsOffALedgeAndFalls) {
  Floor(128, 176, 164);
  Floor(0, 304, 228);
  CInstance* g = game.Create(obj_grinder, 160, 148);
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
    for (int n = 1; n <= 50; ++n) {
      game.ClearCalls();
      game.Step();
      if (Plays(snd_engine) > 0) heard.push_back(n);
    }
    EXPECT_EQ(heard, r.heard);
    game.Builtin("instance_destroy", {}, g);
  }
}

// Each arrow pushes it its own way while its box overlaps the arrow's cell, through a block ahead.
TEST_F(GrindersTest, TheLineGrinderGainsSpeedOnlyOverAnArrowAndPassesBlocks) {
  struct Row {
    int32_t arrow;
    double dx, dy;  // the arrow's direction
  };
  const double x0 = 160, y0 = 160;
  for (const Row& r : {Row{obj_right, 1, 0}, Row{obj_left, -1, 0}, Row{obj_down, 0, 1}, Row{obj_up, 0, -1}}) {
    SCOPED_TRACE(r.arrow);
    game.Create(r.arrow, x0, y0);
    game.Create(obj_solid, x0 + 48 * r.dx, y0 + 48 * r.dy);
    CInstance* g = game.Create(obj_linegrinder, x0, y0);
    const char* along = r.dx != 0 ? "hspeed" : "vspeed";
    const char* across = r.dx != 0 ? "vspeed" : "hspeed";
    int pushed = 0;
    double v = 0;  // the speed the arrow's way
    for (int n = 0; n < 90; ++n) {
      game.Step();
      double now = Num(g, along) * (r.dx + r.dy);
      if (now > v + 1e-9) {
        EXPECT_NEAR(now - v, kPush, 1e-6);
        ++pushed;
      }
      v = now;
    }
    EXPECT_GE(pushed, 30);
    EXPECT_LE(pushed, 32);
    EXPECT_NEAR(v, 1.02, 0.03);  // about sqrt(2 * 0.0324 * 16)
    EXPECT_EQ(Num(g, across), 0);
    double dx = Num(g, "x") - x0, dy = Num(g, "y") - y0;
    EXPECT_GT(dx * r.dx + dy * r.dy, 64);  // through the block
    EXPECT_EQ(r.dx != 0 ? dy : dx, 0);
    for (int32_t o : {r.arrow, obj_solid, obj_linegrinder}) Remove(o);
  }
}

TEST_F(GrindersTest, TheLineGrinderShuttlesBetweenOpposedArrowsAndRestsWithoutOne) {
  game.Create(obj_right, 64, 96);
  game.Create(obj_left, 160, 96);
  CInstance* g = game.Create(obj_linegrinder, 64, 96);
  CInstance* still = game.Create(obj_linegrinder, 64, 160);
  double right = 0, left = 1e9;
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
