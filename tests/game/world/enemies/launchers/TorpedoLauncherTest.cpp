// The torpedo launcher: a glove for each launcher, and a block to walkers and fallers though its
// solid flag is off.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;

class TorpedoLauncherTest : public WalkersArena {};

TEST_F(TorpedoLauncherTest, EachLauncherMakesOneGloveAtItsPlace) {
  game.Create(obj_torpedolaunch, 96, 160);
  game.Create(obj_torpedolaunch, 256, 64);
  std::vector<std::pair<double, double>> gloves;
  for (CInstance* g : game.Instances(obj_torpedoglove)) gloves.emplace_back(Num(g, "x"), Num(g, "y"));
  std::sort(gloves.begin(), gloves.end());
  EXPECT_EQ(gloves, (std::vector<std::pair<double, double>>{{96, 160}, {256, 64}}));
}

// A launcher at (160, 168): its box 160 … 191 × 168 … 199, on a floor at 200.
TEST_F(TorpedoLauncherTest, WalkersTurnAtItAndFallersLandOnIt) {
  Floor(96, 224, 200);
  CInstance* launcher = game.Create(obj_torpedolaunch, 160, 168);
  EXPECT_EQ(Num(launcher, "solid"), 0);
  Remove(obj_torpedoglove);  // the block alone
  CInstance* walker = game.Create(obj_goomba, 140, 184);
  game.SetVar(walker, "hspeed", 0.5);
  game.Builtin("alarm_set", {10, -1}, walker);
  CInstance* faller = game.Create(obj_goomba, 168, 100);
  game.Builtin("alarm_set", {10, -1}, faller);
  EXPECT_GT(StepsUntil([&] { return Num(walker, "hspeed") < 0; }, 60), 0);
  EXPECT_LT(Num(walker, "bbox_right"), 160);
  game.Step(60);
  EXPECT_EQ(Num(faller, "bbox_bottom"), 167);
  EXPECT_EQ(Num(faller, "vspeed"), 0);
}

}  // namespace
