// Veggie coins, beanstalks and their vines, vine warps, and the zoda.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

// Drives the coin, beanstalk, vine warp and zoda objects in a simulated room and checks what they
// leave behind. Motion over time is checked by stepping the whole game, while single decisions are
// checked by performing one event directly on an instance set up for it. Ids are taken before
// stepping because an instance may be destroyed on the way. Table-driven tests reuse one game for
// all their rows, so each row removes the objects it made.
class BeanstalksTest : public PlayArena {
 protected:
  void SetUp() override {
    PlayArena::SetUp();
    game.Record({"audio_play_sound"});
  }
};

TEST_F(BeanstalksTest, AVeggieCoinCountsAtOnceAndScoresBackAtItsStart) {
  game.SetGlobal("coins", 4);
  CInstance* coin = game.Create(obj_veggiecoin, 96, 100);
  Value id = Id(coin);
  EXPECT_EQ(game.Global("coins").real(), 5);
  EXPECT_EQ(Plays(snd_coin), 1);
  EXPECT_EQ(Num(coin, "vspeed"), -4);
  int steps = 0;
  // The cap of 200 steps ends the loop if the coin never goes away, and the Exists check after it
  // then fails.
  while (Exists(id) && steps < 200) {
    EXPECT_EQ(game.Count(obj_score), 0u);
    game.Step();
    ++steps;
  }
  EXPECT_FALSE(Exists(id));
  // Speed 4 lost at 0.125 a step takes 32 steps to reach zero and about as many to fall back, so
  // roughly 64 in all.
  EXPECT_GT(steps, 60);  // up at 4 a step under 0.125 gravity, and back
  ASSERT_EQ(game.Count(obj_score), 1u);
  EXPECT_EQ(Num(game.First(obj_score), "xstart"), 96);
  EXPECT_EQ(Num(game.First(obj_score), "ystart"), 100);
  ASSERT_EQ(game.Count(obj_sparkletrail), 1u);
  EXPECT_EQ(Num(game.First(obj_sparkletrail), "xstart"), 104);
  EXPECT_EQ(Num(game.First(obj_sparkletrail), "ystart"), 92);
}

TEST_F(BeanstalksTest, ABeanstalkGrowsVinesUpToTheFirstSolidOffItsStartRow) {
  game.Create(obj_solid, 96, 160);  // the block it sprouts from
  game.Create(obj_solid, 96, 96);   // a ceiling
  CInstance* stalk = game.Create(obj_beanstalk, 96, 160);
  Value id = Id(stalk);
  game.Step(15);
  EXPECT_EQ(Num(stalk, "y"), 145);  // a pixel a step
  EXPECT_EQ(game.Count(obj_vine), 0u);
  // At y 145 the stalk is still one pixel short of the next 16-pixel row, so no vine yet; the 16th
  // step brings it to 144 and the first vine.
  game.Step();
  ASSERT_EQ(game.Count(obj_vine), 1u);
  EXPECT_EQ(Num(game.First(obj_vine), "y"), 144);
  for (int i = 0; i < 100 && Exists(id); ++i) game.Step();
  EXPECT_FALSE(Exists(id));
  std::vector<double> rows;
  for (CInstance* v : game.Instances(obj_vine)) rows.push_back(Num(v, "y"));
  // Sorted so that the check does not depend on the order in which instances are listed. The start
  // row 160 and the ceiling's row 96 are both absent.
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(rows, (std::vector<double>{112, 128, 144}));
}

TEST_F(BeanstalksTest, ABeanstalkLeavingTheTopUnderAWarpRoomLeavesAVineWarp) {
  struct Row {
    double roomX;  // of the warp-room marker; -1 none
    bool warp;
  };
  // The last row puts a marker 24 pixels to the side of the stalk, which must count the same as
  // having none.
  for (const Row& r : {Row{96, true}, Row{-1, false}, Row{120, false}}) {
    if (r.roomX >= 0) {
      CInstance* room = game.Create(obj_warproom, r.roomX, 0);
      game.SetVar(room, "my_section", "Sky");
      game.SetVar(room, "my_dest", "Landing");
    }
    CInstance* stalk = game.Create(obj_beanstalk, 96, 0);
    Value id = Id(stalk);
    game.SetVar(stalk, "y", -0.5);
    game.Perform(stalk, harness::ev::kStep, 0);
    EXPECT_FALSE(Exists(id)) << r.roomX;
    ASSERT_EQ(game.Count(obj_vinewarp), r.warp ? 1u : 0u) << r.roomX;
    if (r.warp) {
      CInstance* warp = game.First(obj_vinewarp);
      EXPECT_EQ(Num(warp, "x"), 96);
      EXPECT_EQ(Num(warp, "y"), -16);
      EXPECT_EQ(game.Var(warp, "my_section").text(), "Sky");
      EXPECT_EQ(game.Var(warp, "my_dest").text(), "Landing");
    }
    for (int32_t o : {obj_warproom, obj_vinewarp}) Remove(o);
  }
}

TEST_F(BeanstalksTest, AVineWarpTakesOnlyAClimbingPlayerWhollyAboveTheRoom) {
  struct Row {
    double state, bottom;
    bool warps;
  };
  for (const Row& r : {Row{3, -5, true}, Row{3, 1, false}, Row{0, -5, false}}) {
    // Reset for each row, since the first row's warp changes both globals and would carry over
    // into the next.
    game.SetGlobal("postchange", 0);
    game.SetGlobal("section", "Main");
    CInstance* warp = game.Create(obj_vinewarp, 96, -16);
    game.SetVar(warp, "my_section", "Sky");
    game.SetVar(warp, "my_dest", "Landing");
    CInstance* player = Player(100, 0);
    game.SetVar(player, "state", r.state);
    // Moves the player by the gap between the wanted and the current bottom edge, whatever the
    // sprite's offset: a bottom at 20 with -5 wanted shifts y by -25.
    game.SetVar(player, "y", Num(player, "y") + r.bottom - Num(player, "bbox_bottom"));
    game.Perform(warp, harness::ev::kCollision, obj_zazev, player);
    EXPECT_EQ(game.Global("postchange").real(), r.warps ? 3 : 0) << r.state << " " << r.bottom;
    EXPECT_EQ(game.Global("section").text(), r.warps ? "Sky" : "Main") << r.state << " " << r.bottom;
    if (r.warps) {
      EXPECT_EQ(game.Global("post_section").text(), "Landing");
    }
    for (int32_t o : {obj_zazev, obj_vinewarp}) Remove(o);
  }
}

TEST_F(BeanstalksTest, AZodaWalksLeft) {
  EXPECT_EQ(Num(game.Create(obj_zoda, 96, 96), "hspeed"), -1);
}

}  // namespace
