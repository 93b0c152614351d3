// The bouncer: only a player coming down into its window is thrown up, with one spring sound and
// one run of the animation; a solid just left of it when made mirrors it.
#include <gtest/gtest.h>

#include "tests/game/harness/CallCount.h"
#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;

constexpr double kBouncerX = 120, kBouncerY = 128;

class BouncerTest : public PlayArena {
 protected:
  int Bounces() const { return harness::CountCalls(game, "event_user", 1); }
};

TEST_F(BouncerTest, OnlyAPlayerComingDownIntoTheWindowIsThrownUp) {
  struct Row {
    double y, vspeed;
    bool bounces;
  };
  // The window lies above the bouncer's y of 128: players at 106 and 103.1 bounce, at 103 and 108
  // they do not, so the far edge 25 pixels up is itself outside. The speed must be above 0, as the
  // rows at 106 with 0 and -2 show.
  const Row rows[] = {{kBouncerY - 22, 2, true},  {kBouncerY - 24.9, 0.1, true}, {kBouncerY - 25, 2, false}, {kBouncerY - 20, 2, false},
                      {kBouncerY - 22, 0, false}, {kBouncerY - 22, -2, false},   {kBouncerY - 10, 2, false}};
  game.Record({"audio_play_sound", "event_user"});
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.y << " at " << r.vspeed);
    CInstance* bouncer = game.Create(obj_bouncer, kBouncerX, kBouncerY);
    CInstance* player = Player(kBouncerX, r.y);
    game.SetVar(player, "vspeed", r.vspeed);
    // Drops whatever making the two instances recorded, so the counts below belong to the
    // collision alone.
    game.ClearCalls();
    // Runs the collision event without a step, so no movement alters the row's y and vspeed first.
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
  CInstance* bouncer = game.Create(obj_bouncer, kBouncerX, kBouncerY);
  CInstance* player = Player(kBouncerX, kBouncerY - 22);
  game.SetVar(player, "vspeed", 2);
  game.Perform(bouncer, harness::ev::kCollision, obj_zazev, player);
  // With the player gone, no second collision can restart the animation during the steps counted
  // below.
  Remove(obj_zazev);
  // At 0.5 a step, 15 steps give 7.5; on the 16th, instead of reaching 8, it stops at frame 0.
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
  // The first and last rows use the same solid at x 80, but made after the bouncer it mirrors
  // nothing. No step runs before the check, so the scale is already set by the bouncer's creation.
  for (const Row& r : {Row{kBouncerX - 40, true, -1}, Row{kBouncerX + 16, true, 1}, Row{0, true, 1}, Row{kBouncerX - 40, false, 1}}) {
    SCOPED_TRACE(testing::Message() << r.solidX << (r.before ? " before" : " after"));
    if (r.solidX != 0 && r.before) game.Create(obj_solid, r.solidX, kBouncerY);
    CInstance* bouncer = game.Create(obj_bouncer, kBouncerX, kBouncerY);
    if (r.solidX != 0 && !r.before) game.Create(obj_solid, r.solidX, kBouncerY);
    EXPECT_EQ(Num(bouncer, "image_xscale"), r.xscale);
    Remove(obj_bouncer);
    Remove(obj_solid);
  }
}

}  // namespace
