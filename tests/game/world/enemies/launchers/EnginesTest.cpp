// The engines: the flame each blows and the rhythm of bursts and rests.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;

class EnginesTest : public PlayArena {
 protected:
  // The flames made since the last call.
  std::vector<CInstance*> NewFlames() {
    std::vector<CInstance*> made;
    for (CInstance* f : game.Instances(obj_flamethrower_fire)) {
      double id = Num(f, "id");
      if (seen_.insert(id).second) made.push_back(f);
    }
    return made;
  }
  // The mean velocity of an engine's puffs as each becomes active, over the first `steps` of a burst.
  struct Mean {
    double hspeed = 0, vspeed = 0;
    int puffs = 0;
  };
  Mean Jet(int32_t object, int steps) {
    CInstance* engine = game.Create(object, 160, 96);
    game.Builtin("alarm_set", {0, 1}, engine);  // the burst now
    NewFlames();
    std::map<double, CInstance*> waiting;
    Mean m;
    for (int step = 0; step < steps; ++step) {
      game.Step();
      for (CInstance* f : NewFlames()) waiting[Num(f, "id")] = f;
      for (auto it = waiting.begin(); it != waiting.end();) {
        if (Num(it->second, "depth") != 0) {
          ++it;
          continue;
        }
        m.hspeed += Num(it->second, "hspeed");
        m.vspeed += Num(it->second, "vspeed");
        ++m.puffs;
        it = waiting.erase(it);
      }
    }
    Remove(object);
    Remove(obj_flamethrower_fire);
    if (m.puffs > 0) {
      m.hspeed /= m.puffs;
      m.vspeed /= m.puffs;
    }
    return m;
  }
  std::set<double> seen_;
};

struct Engine {
  int32_t object;
  const char* speed;
  double by;
};
const Engine kEngines[] = {
    {obj_engine, "hspeed", -6}, {obj_engine2, "hspeed", 6}, {obj_vengine, "vspeed", -6}, {obj_vengine2, "vspeed", 6}};

TEST_F(EnginesTest, EachEngineBlowsItsFlameFromItsCellBehindTheTiles) {
  for (const Engine& e : kEngines) {
    SCOPED_TRACE(e.object);
    CInstance* engine = game.Create(e.object, 160, 96);
    NewFlames();
    game.Perform(engine, harness::ev::kOther, 10);
    std::vector<CInstance*> made = NewFlames();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Num(made[0], e.speed), e.by);
    EXPECT_EQ(Num(made[0], std::string(e.speed) == "hspeed" ? "vspeed" : "hspeed"), 0);
    EXPECT_EQ(Num(made[0], "depth"), 10);
    EXPECT_NEAR(Num(made[0], "x"), 160, 16);  // its own Create jitters it
    EXPECT_NEAR(Num(made[0], "y"), 96, 16);
    Remove(e.object);
    Remove(obj_flamethrower_fire);
  }
}

TEST_F(EnginesTest, A100StepBurstOfAFlameEvery3StepsFollows100QuietSteps) {
  for (const Engine& e : kEngines) game.Create(e.object, 160, 96);
  std::vector<int> beats;
  for (int step = 1; step <= 400; ++step) {
    game.Step();
    std::vector<CInstance*> made = NewFlames();
    if (made.empty()) continue;
    EXPECT_EQ(made.size(), 4u) << step;
    std::set<std::pair<double, double>> ways;
    for (CInstance* f : made) ways.insert({std::copysign(1.0, Num(f, "hspeed")) * (Num(f, "hspeed") != 0),
                                           std::copysign(1.0, Num(f, "vspeed")) * (Num(f, "vspeed") != 0)});
    EXPECT_EQ(ways.size(), 4u) << step;
    beats.push_back(step);
  }
  std::vector<int> want;
  for (int first : {100, 300})
    for (int step = first; step < first + 100; step += 3) want.push_back(step);
  EXPECT_EQ(want.size(), 68u);  // 34 a burst
  EXPECT_EQ(beats, want);
}

// The fan of a jet is centred on the way it blows: a left engine's jet is the mirror image of a right
// one's, an upward one's of a downward one's.
TEST_F(EnginesTest, TheJetsOfOppositeEnginesAreMirrorImagesInTheMean) {
  Mean left = Jet(obj_engine, 90), right = Jet(obj_engine2, 90);
  Mean up = Jet(obj_vengine, 90), down = Jet(obj_vengine2, 90);
  for (const Mean& m : {left, right, up, down}) EXPECT_GE(m.puffs, 28);
  EXPECT_LT(left.hspeed, -4);
  EXPECT_NEAR(left.hspeed, -right.hspeed, 0.5);
  EXPECT_NEAR(left.vspeed, right.vspeed, 1);
  EXPECT_LT(up.vspeed, -4);
  EXPECT_NEAR(up.vspeed, -down.vspeed, 0.5);
  EXPECT_NEAR(up.hspeed, down.hspeed, 1);
}

}  // namespace
