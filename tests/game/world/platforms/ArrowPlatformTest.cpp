// The arrow platform: the block's release and its lock, the turn cycle on landings, the blink and
// the end of a platform's life, and the break against a ceiling.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/platforms/RidersArena.h"

namespace {

using arena::RidersArena;

class ArrowPlatformTest : public RidersArena {
 protected:
  CInstance* Mover() { return game.First(obj_arrowplatform_move); }
  // The player put with its feet on the top of `on`, facing `direct`.
  CInstance* StandOn(CInstance* on, double direct = 1) {
    CInstance* p = PlayerAt(Num(on, "bbox_left") + 8, Num(on, "bbox_top"));
    game.SetVar(p, "direct", direct);
    return p;
  }
};

// The first landing turns it the way the player faces; the cycle goes on up, the other way, up.
TEST_F(ArrowPlatformTest, LandingsTurnItThroughTheCycleEachWithASound) {
  struct Row {
    double direct;
    std::vector<double> directions;
  };
  const Row rows[] = {{-1, {180, 90, 0, 90, 180}}, {1, {0, 90, 180, 90, 0}}};
  game.Record({"audio_play_sound"});
  for (const Row& r : rows) {
    SCOPED_TRACE(r.direct);
    game.ClearCalls();
    CInstance* block = game.Create(obj_arrowplatform, kX, kY);
    StandOn(block, r.direct);
    game.Step();
    ASSERT_EQ(game.Count(obj_arrowplatform_move), 1u);
    Remove(obj_zazev);
    game.Step(20);  // the block's lock is over, the player gone from the band
    std::vector<double> turns;
    for (size_t n = 0; n < r.directions.size(); ++n) {
      StandOn(Mover(), r.direct);
      game.Step();
      EXPECT_EQ(Num(Mover(), "image_index"), 1);
      Remove(obj_zazev);
      game.Step(3);
      EXPECT_EQ(Num(Mover(), "image_index"), 1);
      game.Step();
      turns.push_back(Num(Mover(), "direction"));
      game.Step(2);
    }
    EXPECT_EQ(turns, r.directions);
    EXPECT_EQ(Plays(snd_move), int(r.directions.size()));
    for (int32_t o : {obj_arrowplatform, obj_arrowplatform_move}) Remove(o);
  }
}

// The release is no landing; a second platform only after the 15-step lock, in place of the first.
TEST_F(ArrowPlatformTest, StandingOnTheBlockReleasesOnePlatformAt15StepIntervals) {
  game.Record({"audio_play_sound"});
  CInstance* block = game.Create(obj_arrowplatform, kX, kY);
  std::vector<int> releases;
  harness::Value last = -4;
  for (int n = 1; n <= 40; ++n) {
    Remove(obj_zazev);
    StandOn(block);
    game.Step();
    ASSERT_EQ(game.Count(obj_arrowplatform_move), 1u) << n;
    if (game.Var(block, "myplat").real() != last.real()) releases.push_back(n);
    last = game.Var(block, "myplat");
  }
  EXPECT_EQ(releases, (std::vector<int>{1, 16, 31}));
  EXPECT_EQ(Num(Mover(), "image_index"), 2);
  EXPECT_EQ(Num(Mover(), "vspeed"), -0.5);
  EXPECT_EQ(Plays(snd_move), 0);
}

// Hidden from 1300 for 3 steps, shown for 4, and so on (an alarm set in a lower-numbered alarm's
// event counts down in the same step: a countdown in a later step would give 1304 and 1308).
TEST_F(ArrowPlatformTest, ItBlinksFrom1300AndEndsAt1500WithABumpInView) {
  struct Row {
    const char* name;
    double x;
    int bumps;
  };
  game.Record({"audio_play_sound"});
  for (const Row& r : {Row{"in view", kX, 1}, Row{"out of view", OffViewX(), 0}}) {
    SCOPED_TRACE(r.name);
    game.ClearCalls();
    CInstance* mover = game.Create(obj_arrowplatform_move, r.x, kY);
    game.SetVar(mover, "vspeed", 0);  // held in place
    harness::Value id = Id(mover);
    game.Step(1299);
    EXPECT_EQ(Num(mover, "image_alpha"), 1);
    std::vector<double> alpha;
    for (int n = 1300; n <= 1308; ++n) {
      game.Step();
      alpha.push_back(Num(mover, "image_alpha"));
    }
    EXPECT_EQ(alpha, (std::vector<double>{0, 0, 0, 1, 1, 1, 1, 0, 0}));
    game.Step(191);
    EXPECT_TRUE(Exists(id));
    game.Step();
    EXPECT_FALSE(Exists(id));
    EXPECT_EQ(Plays(snd_bump), r.bumps);
    EXPECT_EQ(int(game.Count(obj_smoke)), r.bumps);
    if (r.bumps > 0) {
      EXPECT_EQ(Num(game.First(obj_smoke), "xstart"), r.x + 8);
      EXPECT_EQ(Num(game.First(obj_smoke), "ystart"), kY);
    }
    Remove(obj_smoke);
  }
}

TEST_F(ArrowPlatformTest, RisingWithThePlayersHeadAtASolidBreaksItAtOnce) {
  game.Record({"audio_play_sound"});
  CInstance* mover = game.Create(obj_arrowplatform_move, kX, kY);
  harness::Value id = Id(mover);
  CInstance* p = StandOn(mover);
  game.Create(obj_solid, kX + 8, Num(p, "bbox_top") - 17);  // a pixel above the player's head, soon
  int steps = StepsUntil([&] { return !Exists(id); }, 10);
  EXPECT_GT(steps, 0);
  EXPECT_EQ(Plays(snd_bump), 1);
  EXPECT_EQ(game.Count(obj_smoke), 1u);
}

}  // namespace
