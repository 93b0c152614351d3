// The bouncer: only a player coming down into its window is thrown up, with one spring sound and
// one run of the animation; a solid just left of it when made mirrors it.
#include <gtest/gtest.h>

#include "tests/game/harness/CallCount.h"
#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;

constexpr double kX = 120, kY = 128;

class BouncerTest : public PlayArena {
 protected:
  int Bounces() const { return harness::CountCalls(game, "event_user", 1); }
};

TEST_F(BouncerTest, OnlyAPlayerComingDownIntoTheWindowIsThrownUp) {
  struct Row {
    double y, vspeed;
    bool bounces;
  };
  const Row rows[] = {{kY - 22, 2, true},  {kY - 24.9, 0.1, true}, {kY - 25, 2, false}, {kY - 20, 2, false},
                      {kY - 22, 0, false}, {kY - 22, -2, false},   {kY - 10, 2, false}};
  game.Record({"audio_play_sound", "event_user"});
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.y << " at " << r.vspeed);
    CInstance* bouncer = game.Create(obj_bouncer, kX, kY);
    CInstance* player = Player(kX, r.y);
    game.SetVar(player, "vspeed", r.vspeed);
    game.ClearCalls();
    game.Perform(bouncer, harness::ev::kCollision, obj_zazev, player);
    EXPECT_EQ(Bounces(), r.bounces ? 1 : 0);
    EXPECT_EQ(Plays(snd_spring), r.bounces ? 1 : 0);
    EXPECT_NEAR(Num(player, "vspeed"), r.bounces ? -5.2 : r.vspeed, 1e-6);
    EXPECT_EQ(Num(bouncer, "image_speed"), r.bounces ? 0.5 : 0);
    Remove(obj_zazev);
    Remove(obj_bouncer);
  }
}

TEST_F(BouncerTest, TheAnimationRunsItsEightFramesOnce) {
  CInstance* bouncer = game.Create(obj_bouncer, kX, kY);
  CInstance* player = Player(kX, kY - 22);
  game.SetVar(player, "vspeed", 2);
  game.Perform(bouncer, harness::ev::kCollision, obj_zazev, player);
  Remove(obj_zazev);
  game.Step(15);
  EXPECT_EQ(Num(bouncer, "image_speed"), 0.5);
  EXPECT_EQ(Num(bouncer, "image_index"), 7.5);
  game.Step();
  EXPECT_EQ(Num(bouncer, "image_speed"), 0);
  EXPECT_EQ(Num(bouncer, "image_index"), 0);
}

TEST_F(BouncerTest, ASolidJustLeftOfItWhenMadeMirrorsIt) {
  struct Row {
    double solidX;  // 0: none
    bool before;    // made before the bouncer
    double xscale;
  };
  for (const Row& r : {Row{kX - 40, true, -1}, Row{kX + 16, true, 1}, Row{0, true, 1}, Row{kX - 40, false, 1}}) {
    SCOPED_TRACE(testing::Message() << r.solidX << (r.before ? " before" : " after"));
    if (r.solidX != 0 && r.before) game.Create(obj_solid, r.solidX, kY);
    CInstance* bouncer = game.Create(obj_bouncer, kX, kY);
    if (r.solidX != 0 && !r.before) game.Create(obj_solid, r.solidX, kY);
    EXPECT_EQ(Num(bouncer, "image_xscale"), r.xscale);
    Remove(obj_bouncer);
    Remove(obj_solid);
  }
}

}  // namespace
