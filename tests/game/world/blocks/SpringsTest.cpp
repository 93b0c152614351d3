// Springs: the bounce of each kind with and without the jump key, the timed spring's countdown,
// which springs go along into the next section, the blue spring at a switch period's end, and the
// propeller block's slowed fall.
#include <gtest/gtest.h>

#include "game/common/Keys.h"
#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using arena::kControl;
using harness::Value;
using game::kShift;

class SpringsTest : public PlayArena {
 protected:
  void SetUp() override {
    PlayArena::SetUp();
    game.Record({"audio_play_sound"});
  }
  // A player just above the spring's top at (96, 160), moving down (or up) at vspeed.
  CInstance* PlayerAbove(double vspeed) {
    CInstance* p = Player(100, 100);
    game.SetVar(p, "y", 100 + 157 - Num(p, "bbox_bottom"));
    game.SetVar(p, "vspeed", vspeed);
    return p;
  }
  // The player and an item it carries.
  CInstance* Carried(int32_t object) {
    CInstance* p = Player(100, 140);
    CInstance* item = game.Create(object, 96, 160);
    game.SetVar(item, "held", 1);
    game.SetVar(p, "holding", 2);
    return item;
  }
};

TEST_F(SpringsTest, LandingOnASpringBouncesByItsKindAndTheJumpKey) {
  struct Row {
    int32_t spring;
    bool shift;
    double vspeed;
    int32_t sound;
  };
  const Row rows[] = {{obj_spring, false, -5.2, snd_spring},       {obj_spring, true, -5.2, snd_spring},
                      {obj_spring_timed, false, -5.2, snd_spring}, {obj_spring_blue, true, -5.2, snd_spring},
                      {obj_spring_super, false, -5.2, snd_spring}, {obj_spring_super, true, -6.7, snd_superspring}};
  for (const Row& r : rows) {
    if (r.shift) game.KeyDown(kShift);
    game.Step();
    CInstance* spring = game.Create(r.spring, 96, 160);
    CInstance* player = PlayerAbove(2);
    game.ClearCalls();
    game.Perform(spring, harness::ev::kCollision, obj_zazev, player);
    EXPECT_FLOAT_EQ(Num(player, "vspeed"), r.vspeed) << r.spring << " " << r.shift;
    EXPECT_EQ(Num(player, "state"), 2) << r.spring;
    EXPECT_EQ(Plays(r.sound), 1) << r.spring << " " << r.shift;
    EXPECT_EQ(game.Calls().size(), 1u) << r.spring << " " << r.shift;
    EXPECT_EQ(Num(spring, "image_speed"), 0.5) << r.spring;
    game.KeyUp(kShift);
    for (int32_t o : {obj_zazev, obj_spring, obj_spring_super}) Remove(o);
  }
}

TEST_F(SpringsTest, ARisingPlayerIsNotBounced) {
  for (int32_t kind : {obj_spring, obj_spring_super}) {
    CInstance* spring = game.Create(kind, 96, 160);
    for (double vspeed : {0.0, -1.0}) {
      CInstance* player = PlayerAbove(vspeed);
      game.ClearCalls();
      game.Perform(spring, harness::ev::kCollision, obj_zazev, player);
      EXPECT_EQ(Num(player, "vspeed"), vspeed) << kind;
      EXPECT_EQ(Plays(snd_spring) + Plays(snd_superspring), 0) << kind;
      Remove(obj_zazev);
    }
    game.Builtin("instance_destroy", {}, spring);
  }
}

TEST_F(SpringsTest, TheBounceAnimationEndsAtRest) {
  CInstance* spring = game.Create(obj_spring_super, 96, 160);
  game.SetVar(spring, "image_speed", 0.5);
  game.SetVar(spring, "image_index", 3);
  game.Perform(spring, harness::ev::kOther, 7);
  EXPECT_EQ(Num(spring, "image_speed"), 0);
  EXPECT_EQ(Num(spring, "image_index"), 0);
}

// The count runs from the first step that finds the spring held. The blink's alarm 2 is set by
// alarm 1 and counts down in the same alarm stage, so it waits 3 steps (a stage per alarm number
// would give 4).
TEST_F(SpringsTest, ATimedSpringBlinksFromFourHundredAndGoesAtFiveHundred) {
  Floor(64, 160, 176);
  game.KeyDown(kControl);
  CInstance* spring = Carried(obj_spring_timed);
  Value id = Id(spring);
  game.Step();  // the first step that finds it held
  EXPECT_EQ(Num(spring, "timed"), 1);
  struct Check {
    int at;
    double alpha;
  };
  int now = 0;
  for (const Check& c : {Check{399, 1}, Check{400, 0.4}, Check{402, 0.4}, Check{403, 1}, Check{406, 1},
                         Check{407, 0.4}, Check{499, -1}}) {
    game.Step(c.at - now);
    now = c.at;
    if (c.alpha >= 0) {
      EXPECT_FLOAT_EQ(Num(spring, "image_alpha"), c.alpha) << c.at;
    }
  }
  EXPECT_TRUE(Exists(id));
  game.KeyUp(kControl);  // the player would take the fresh one at once
  game.ClearCalls();
  game.Step();
  EXPECT_FALSE(Exists(id));
  EXPECT_EQ(Plays(snd_bump), 1);
  ASSERT_EQ(game.Count(obj_spring_timed), 1u);
  CInstance* fresh = game.First(obj_spring_timed);
  EXPECT_EQ(Num(fresh, "x"), 96);
  EXPECT_EQ(Num(fresh, "y"), 160);
  EXPECT_EQ(Num(fresh, "timed"), 0);
  EXPECT_EQ(Num(fresh, "held"), 0);
  ASSERT_EQ(game.Count(obj_smoke), 1u);
  EXPECT_EQ(Num(game.First(obj_smoke), "x"), 96);
  EXPECT_EQ(Num(game.First(obj_zazev), "holding"), 0);
}

TEST_F(SpringsTest, ATimedSpringOutOfViewGoesSilently) {
  CInstance* spring = game.Create(obj_spring_timed, 4000, 160);
  game.ClearCalls();
  Alarm(spring, 0);
  EXPECT_EQ(game.Count(obj_spring_timed), 1u);  // the fresh one
  EXPECT_EQ(Plays(snd_bump), 0);
}

TEST_F(SpringsTest, OnlyPlainAndSuperSpringsAreCarriedIntoTheNextSection) {
  struct Row {
    int32_t spring;
    bool recorded;
  };
  for (const Row& r : {Row{obj_spring, true}, Row{obj_spring_super, true}, Row{obj_spring_timed, false},
                       Row{obj_spring_blue, false}}) {
    game.SetGlobal("carrieditem", -1);
    CInstance* spring = Carried(r.spring);
    game.Perform(spring, harness::ev::kOther, 5);
    EXPECT_EQ(game.Global("carrieditem").real(), r.recorded ? r.spring : -1) << r.spring;
    Remove(obj_zazev);
    game.Builtin("instance_destroy", {}, spring);
    Remove(obj_spring_timed);
  }
}

TEST_F(SpringsTest, TheSwitchPeriodsEndSmokesACarriedBlueSpring) {
  CInstance* spring = Carried(obj_spring_blue);
  Value id = Id(spring);
  CInstance* manager = game.First(obj_levelmanager);
  ASSERT_NE(manager, nullptr);
  game.SetVar(manager, "switchon", 1);
  Alarm(manager, 10);
  EXPECT_FALSE(Exists(id));
  EXPECT_EQ(game.Count(obj_smoke), 1u);
  EXPECT_EQ(Num(game.First(obj_zazev), "holding"), 0);
}

TEST_F(SpringsTest, AHeldPropellerHalvesTheFallOnlyInTheAir) {
  struct Row {
    double state;
    double vspeed;  // after the end step, from 1 with gravity 0.25
    double frame;
  };
  game.KeyDown(kControl);  // kept carried
  game.Step();
  for (const Row& r : {Row{2, 0.875, -1}, Row{0, 1, 0}}) {
    CInstance* block = Carried(obj_propellerblock);
    CInstance* player = game.First(obj_zazev);
    game.SetVar(player, "state", r.state);
    game.SetVar(player, "gravity", 0.25);
    game.SetVar(player, "vspeed", 1);
    game.SetVar(block, "image_index", 2);
    game.Perform(block, harness::ev::kStep, 2);
    EXPECT_EQ(Num(player, "vspeed"), r.vspeed) << r.state;
    if (r.frame >= 0) {
      EXPECT_EQ(Num(block, "image_index"), r.frame);
    }
    if (r.frame < 0) {
      EXPECT_FLOAT_EQ(Num(block, "image_speed"), 0.15);
    }
    Remove(obj_zazev);
    game.Builtin("instance_destroy", {}, block);
  }
}

}  // namespace
