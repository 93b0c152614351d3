// The blargg's eye: its rise, look and sink, and the leaping blargg after each cycle.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;

class BlarggTest : public PlayArena {
 protected:
  // Lava under the eye placed at (96, 100): the leaping blargg lives only while it is in lava.
  void SetUp() override {
    PlayArena::SetUp();
    for (double y : {128, 144})
      for (double x = 64; x <= 128; x += 16) game.Create(obj_lava, x, y);
  }

  // The step of the first leap of an eye carried far from the view for `frozen` steps after
  // step 100, so that the level manager deactivates it meanwhile.
  int FirstLeap(int frozen) {
    CInstance* b = game.Create(obj_blargg, 96, 100);
    game.Step(100);
    game.SetVar(b, "x", 5000);
    game.Step(frozen);
    game.SetVar(b, "x", 96);
    int step = 100 + frozen;
    while (game.Count(obj_blargg_jump) == 0 && step < 1000) {
      game.Step();
      ++step;
    }
    for (CInstance* i : game.Instances(obj_blargg_jump)) game.Builtin("instance_destroy", {}, i);
    game.Builtin("instance_destroy", {}, b);
    return step;
  }
};

// The counts are those of one alarm stage; the cycle's own counts are 76, 106, 122, 152 and 292.
TEST_F(BlarggTest, TheEyeRisesLooksSinksAndABlarggLeapsOutEveryCycle) {
  game.Record({"audio_play_sound"});
  CInstance* b = game.Create(obj_blargg, 96, 100);
  EXPECT_EQ(Num(b, "y"), 120);
  const std::map<int, double> heights = {{59, 120}, {60, 119}, {74, 105}, {75, 104}, {103, 104},
                                         {104, 105}, {118, 119}, {119, 120}, {147, 120}, {148, 120}};
  const std::map<int, size_t> leaps = {{147, 0}, {148, 1}, {435, 1}, {436, 2}, {723, 2}, {724, 3}};
  std::set<double> made;  // the leaping blarggs fall away, so they are counted by id
  for (int step = 1; step <= 724; ++step) {
    game.Step();
    for (CInstance* j : game.Instances(obj_blargg_jump)) made.insert(Num(j, "id"));
    if (auto h = heights.find(step); h != heights.end()) { EXPECT_EQ(Num(b, "y"), h->second) << step; }
    if (auto l = leaps.find(step); l != leaps.end()) { EXPECT_EQ(made.size(), l->second) << step; }
    if (step == 148) {
      CInstance* jump = game.First(obj_blargg_jump);
      EXPECT_EQ(Num(jump, "xstart"), 104);
      EXPECT_EQ(Num(jump, "ystart"), 120);
      EXPECT_EQ(Plays(snd_blargg), 1);
    }
  }
  EXPECT_EQ(Plays(snd_blargg), 3);
}

TEST_F(BlarggTest, WhileDeactivatedFarFromTheViewTheCycleWaits) {
  EXPECT_EQ(FirstLeap(0), 148);
  EXPECT_EQ(FirstLeap(25), 173);
  EXPECT_EQ(FirstLeap(50), 198);
}

}  // namespace
