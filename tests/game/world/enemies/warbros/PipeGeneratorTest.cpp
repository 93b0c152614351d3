// The pipe enemy generator: what it spawns, where, how it holds and lets go of it, and when it
// spawns nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

class PipeGeneratorTest : public PlayArena {
 protected:
  // A generator at (gx, gy) with the kind and side given.
  CInstance* Generator(double enemy, double type) {
    CInstance* g = game.Create(obj_pipeenemygenerator, gx, gy);
    game.SetVar(g, "enemy", enemy);
    game.SetVar(g, "type", type);
    return g;
  }
  double gx = 160, gy = 64;
};

TEST_F(PipeGeneratorTest, ItStartsWithAGoombaToTheLeftIn100Steps) {
  CInstance* g = game.Create(obj_pipeenemygenerator, gx, gy);
  EXPECT_EQ(Num(g, "enemy"), 1);
  EXPECT_EQ(Num(g, "type"), -1);
  EXPECT_EQ(game.VarAt(g, "alarm", 0).real(), 100);
}

TEST_F(PipeGeneratorTest, EachKindSlidesOutOfThePipeBehindTheScenery) {
  struct Row {
    double enemy, type;
    int32_t object;
    double dx;  // from the generator's x
  };
  for (const Row& r : {Row{1, -1, obj_goomba, -1}, Row{1, 1, obj_goomba, 1}, Row{2, 1, obj_koopa, 9},
                       Row{2, -1, obj_koopa, 7}, Row{3, -1, obj_spiney, 7}}) {
    SCOPED_TRACE(r.enemy * 10 + r.type);
    CInstance* g = Generator(r.enemy, r.type);
    Alarm(g, 0);
    ASSERT_EQ(game.Count(r.object), 1u);
    CInstance* e = game.First(r.object);
    EXPECT_EQ(Num(e, "x"), gx + r.dx);
    EXPECT_EQ(Num(e, "y"), gy + 16);
    EXPECT_EQ(Num(e, "hspeed"), 0.5 * r.type);
    EXPECT_EQ(Num(e, "depth"), 10);
    EXPECT_EQ(game.Var(g, "newenemy").real(), Num(e, "id"));
    EXPECT_EQ(Num(g, "myenemy"), r.object);
    EXPECT_EQ(game.VarAt(g, "alarm", 0).real(), 200);
    EXPECT_EQ(game.VarAt(g, "alarm", 1).real(), 30);
    EXPECT_EQ(game.VarAt(g, "alarm", 2).real(), 1);
    Remove(obj_pipeenemygenerator);
    Remove(r.object);
  }
}

TEST_F(PipeGeneratorTest, TheGoombaIsHeldAtThePipeUntilStep129ThenFallsAndAnotherComesAt300) {
  Floor(0, 320, gy + 80);
  game.Create(obj_pipeenemygenerator, gx, gy);
  game.Step(99);
  EXPECT_EQ(game.Count(obj_goomba), 0u);
  game.Step();
  ASSERT_EQ(game.Count(obj_goomba), 1u);
  CInstance* e = game.First(obj_goomba);
  // Alarms set in an earlier alarm's event count in that same step: the hold acts from the spawn
  // step and the release comes at 129; counted from the next step they would come at 101 and 130.
  for (int step = 100; step < 129; ++step) {
    EXPECT_LT(Num(e, "y"), gy + 17) << step;
    EXPECT_EQ(Num(e, "depth"), 10) << step;
    game.Step();
  }
  EXPECT_EQ(Num(e, "depth"), 0);
  game.Step(20);
  EXPECT_GT(Num(e, "y"), gy + 24);  // let go, it falls
  game.Step(300 - 149 - 1);
  EXPECT_EQ(game.Count(obj_goomba), 1u);
  game.Step();
  EXPECT_EQ(game.Count(obj_goomba), 2u);
}

TEST_F(PipeGeneratorTest, NothingSpawnsWhileSixOfTheKindAreActive) {
  for (int active : {5, 6}) {
    SCOPED_TRACE(active);
    for (int i = 0; i < active; ++i) game.Create(obj_goomba, 40 + 20 * i, 160);
    CInstance* g = Generator(1, -1);
    Alarm(g, 0);
    EXPECT_EQ(game.Count(obj_goomba), 6u);  // one more, or none
    EXPECT_EQ(game.VarAt(g, "alarm", 0).real(), 200);
    EXPECT_EQ(game.VarAt(g, "alarm", 2).real(), active == 5 ? 1 : -1);
    Remove(obj_goomba);
    Remove(obj_pipeenemygenerator);
  }
}

TEST_F(PipeGeneratorTest, ASpawnWhollyOutsideTheViewGoesInItsSpawnStep) {
  double right = game.GlobalAt("view_xview", 0).real() + game.GlobalAt("view_wview", 0).real();
  struct Row {
    double dx;  // the generator's x from the view's right edge
    bool kept;
  };
  // A goomba walking right starts at the generator's x + 1: outside past 16 pixels beyond the edge.
  for (const Row& r : {Row{14, true}, Row{16, false}}) {
    SCOPED_TRACE(r.dx);
    gx = right + r.dx;
    CInstance* g = Generator(1, 1);
    game.Builtin("alarm_set", {0, 1}, g);
    game.Step();
    EXPECT_EQ(game.Count(obj_goomba), r.kept ? 1u : 0u);
    Remove(obj_goomba);
    Remove(obj_pipeenemygenerator);
  }
}

TEST_F(PipeGeneratorTest, AKindOutsideOneToFourSpawnsNothingAndIsReportedOnce) {
  CInstance* g = Generator(7, -1);
  for (int spawn = 0; spawn < 3; ++spawn) {
    Alarm(g, 0);
    EXPECT_EQ(game.VarAt(g, "alarm", 0).real(), 200);
  }
  game.Builtin("alarm_set", {0, 1}, g);
  game.Step(2);
  EXPECT_EQ(game.Count(obj_enemyparent), 0u);
  std::string out = game.DebugOutput();
  const std::string line = "Pipe enemy generator: enemy 7 is no kind (1 to 4); nothing spawns";
  size_t first = out.find(line);
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find(line, first + 1), std::string::npos);
  // A kind that spawned before does not spawn again once the kind is no more.
  game.SetVar(g, "enemy", 1);
  Alarm(g, 0);
  Remove(obj_goomba);
  game.SetVar(g, "enemy", 0);
  Alarm(g, 0);
  EXPECT_EQ(game.Count(obj_goomba), 0u);
}

}  // namespace
