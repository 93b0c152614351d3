// The enemies that speed up towards the player a little every step and are held at a top speed:
// the limit is passed only by more than the game's tolerance (0.00001).
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;

class ChasersTest : public WalkersArena {};

TEST_F(ChasersTest, ASpeedPastItsTopByNoMoreThanTheToleranceIsKept) {
  struct Row {
    int32_t object;
    const char* speed;  // the one it gains towards a player right of and below it
    double top, pull;
    std::vector<std::pair<const char*, double>> set;  // what starts its chase
  };
  const Row rows[] = {{obj_koopa_hyper, "hspeed", 1.5, 0.05, {{"chargenow", 1}}},
                      {obj_parakoopa_hyper, "vspeed", 1.5, 0.05, {{"chargenow", 1}}},
                      {obj_porchupuffer, "hspeed", 1.5, 0.05, {}},
                      {obj_monty, "hspeed", 1.5, 0.05, {}},
                      {obj_bullet_homing, "hspeed", 1.5, 0.05, {}},
                      {obj_ghost, "hspeed", 3, 0.1, {{"state", 3}}}};
  struct Past {
    double by;
    bool kept;
  };
  for (const Row& r : rows) {
    for (const Past& p : {Past{0.000004, true}, Past{0.00003, false}}) {
      SCOPED_TRACE(testing::Message() << r.object << " past by " << p.by);
      PinnedPlayer(260, 120);
      CInstance* e = game.Create(r.object, 160, 40);
      for (int alarm : {0, 1, 3, 10}) game.Builtin("alarm_set", {alarm, -1}, e);
      for (const auto& [name, value] : r.set) game.SetVar(e, name, value);
      game.SetVar(e, r.speed, r.top - r.pull + p.by);
      double start = Num(e, r.speed);
      game.Perform(e, harness::ev::kStep, 0);
      EXPECT_NEAR(Num(e, r.speed), p.kept ? start + r.pull : r.top, 1e-6);
      for (int32_t o : {r.object, obj_zazev, obj_solid}) Remove(o);
      game.Step();
    }
  }
}

}  // namespace
