// Switches: pressing starts the level manager's switch effect and sets its end 605 steps on;
// P-platforms follow the effect.
#include <gtest/gtest.h>

#include "tests/game/world/WorldFixture.h"

namespace {

class SwitchesTest : public world_test::WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    manager = game.First(obj_levelmanager);
    ASSERT_NE(manager, nullptr);
  }
  double EffectEnd() { return game.VarAt(manager, "alarm", 10).real(); }
  CInstance* manager = nullptr;
};

TEST_F(SwitchesTest, PSwitchPressedStartsTheEffectFourStepsLaterAndGoesUpInSmoke) {
  Floor(100, 116, 1);
  CInstance* sw = game.Create(obj_pswitch, 100, 100);
  EXPECT_NEAR(Num(sw, "image_speed"), 0.15, 1e-6);
  game.ClearCalls();
  game.Builtin("event_user", {1}, sw);  // the player lands on it
  EXPECT_EQ(Num(sw, "sprite_index"), spr_pswitch_press);
  EXPECT_EQ(Played(snd_thwomp), 1);
  game.Builtin("event_user", {1}, sw);  // only once
  EXPECT_EQ(Played(snd_thwomp), 1);
  game.ClearCalls();
  game.Step(3);
  EXPECT_EQ(game.Count(obj_pswitch), 1u);
  EXPECT_EQ(UserEvents(1), 0);
  game.Step(1);
  EXPECT_EQ(game.Count(obj_pswitch), 0u);
  EXPECT_EQ(UserEvents(1), 1);  // the level manager's effect start
  EXPECT_NE(MadeAt(obj_smoke, 100, 100), nullptr);
}

// Every timed press sets the end of the effect 605 steps on, also while the effect is on. The
// recorded user events 1 count the level manager's and the ones the test performs itself.
TEST_F(SwitchesTest, EveryTimedPressMovesTheEndTo605StepsOn) {
  struct Case {
    const char* name;
    int32_t object;
    int userEvents;
  };
  for (const Case& k : {Case{"P-switch", obj_pswitch, 1}, Case{"E-switch", obj_eswitch, 2},
                        Case{"red", obj_eswitch_red, 1}}) {
    SCOPED_TRACE(k.name);
    game.Builtin("alarm_set", {10, 300}, manager);  // an effect on for a while already
    CInstance* sw = game.Create(k.object, 100, 100);
    game.ClearCalls();
    if (k.object == obj_pswitch) {
      game.SetVar(sw, "sprite_index", spr_pswitch_press);
      game.Builtin("event_perform", {7, 7}, sw);  // the end of the press animation
    } else if (k.object == obj_eswitch) {
      game.Builtin("event_user", {1}, sw);
    } else {
      CInstance* player = game.Create(obj_zazev, 108, 70);
      game.SetVar(player, "vspeed", 2);
      game.Step(1);
    }
    EXPECT_EQ(EffectEnd(), 605);
    EXPECT_EQ(UserEvents(1), k.userEvents);
    for (int32_t object : {k.object, obj_zazev})
      for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
    game.Step(1);
  }
}

TEST_F(SwitchesTest, ESwitchComesBackUpAfter605Steps) {
  Floor(100, 116, 1);
  CInstance* sw = game.Create(obj_eswitch, 100, 100);
  game.Builtin("event_user", {1}, sw);
  EXPECT_EQ(Num(sw, "image_index"), 1);
  EXPECT_EQ(game.VarAt(sw, "alarm", 0).real(), 605);
  game.ClearCalls();
  game.Builtin("event_user", {1}, sw);  // pressed already: nothing
  EXPECT_EQ(Played(snd_thwomp), 0);
  EXPECT_EQ(UserEvents(1), 1);  // only the test's own
  game.Step(604);
  EXPECT_EQ(Num(sw, "image_index"), 1);
  game.Step(1);
  EXPECT_EQ(Num(sw, "image_index"), 0);
}

// Fixed switches: pressed only by a player coming down from more than 27 pixels above.
TEST_F(SwitchesTest, FixedSwitchesNeedAPlayerComingDownFromAbove) {
  struct Case {
    int32_t object;
    double playerY;  // the switch is at y 100
    double vspeed;
    bool pressed;
    bool timed;
  };
  const Case cases[] = {{obj_eswitch_red, 70, 2, true, true},     {obj_eswitch_red, 72, -1, false, true},
                        {obj_eswitch_red, 80, 2, false, true},    {obj_eswitch_green, 70, 2, true, false},
                        {obj_eswitch_green, 90, 0, false, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.object << " y " << k.playerY << " vspeed " << k.vspeed);
    game.Builtin("alarm_set", {10, -1}, manager);
    CInstance* sw = game.Create(k.object, 100, 100);
    CInstance* player = game.Create(obj_zazev, 108, k.playerY);
    game.SetVar(player, "vspeed", k.vspeed);
    game.ClearCalls();
    game.Step(1);  // the player moves 2 pixels, then the collision
    EXPECT_EQ(Num(sw, "image_index"), k.pressed ? 1 : 0);
    EXPECT_EQ(UserEvents(1), k.pressed ? 1 : 0);
    EXPECT_EQ(Played(snd_thwomp), k.pressed ? 1 : 0);
    EXPECT_EQ(EffectEnd(), k.pressed && k.timed ? 605 : -1);
    EXPECT_EQ(game.VarAt(sw, "alarm", 0).real(), k.pressed && k.timed ? 605 : -1);
    game.Builtin("instance_destroy", {}, sw);
    game.Builtin("instance_destroy", {}, player);
    game.Step(1);
  }
}

TEST_F(SwitchesTest, PPlatformIsSolidOnlyWhileTheEffectIsOn) {
  CInstance* platform = game.Create(obj_pplatform, 64, 64);
  EXPECT_EQ(Num(platform, "sprite_index"), spr_poutline);
  size_t solids = game.Count(obj_solid);
  game.Builtin("event_user", {0}, platform);
  EXPECT_EQ(Num(platform, "sprite_index"), spr_pplatform);
  EXPECT_EQ(game.Count(obj_solid), solids + 1);
  EXPECT_NE(MadeAt(obj_solid, 64, 64), nullptr);
  game.Builtin("event_user", {0}, platform);  // already on: no second block
  EXPECT_EQ(game.Count(obj_solid), solids + 1);
  game.Builtin("event_user", {1}, platform);
  game.Step(1);
  EXPECT_EQ(Num(platform, "sprite_index"), spr_poutline);
  EXPECT_EQ(game.Count(obj_solid), solids);
}

}  // namespace
