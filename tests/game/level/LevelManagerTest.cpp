// The level manager of a played section: the run meter, the heartbeat, the switch period, the music timers, the camera
// focus and the view rules of its End Step.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/harness/GameHarness.h"
#include "tests/game/level/PlayRoom.h"

namespace {

using harness::Value;

// A play of a new level's "Main" section at 40 x 20 cells, entered after the first section (no banner); the section
// build puts the player at (8, 0).
class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Script("scr_init_globals");
    game.Script("scr_clearvars");
    game.Script("scr_level_new");
    game.SetGlobal("section", "Main");
    Value section = game.Builtin("ds_map_find_value", {game.Global("leveldata"), "Main"});
    game.Builtin("ds_map_replace", {section, "WIDTH", 40});
    game.Builtin("ds_map_replace", {section, "HEIGHT", 20});
    playroom::Enter(game);
    manager = game.First(obj_levelmanager);
    player = game.First(obj_zazev);
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(player, nullptr);
  }
  double Num(const char* name) { return game.Var(manager, name).real(); }
  // The game's own rounding (a half goes to the even neighbour).
  double Round(double v) { return game.Builtin("round", {v}).real(); }
  // The player stands on a floor at (x, y) instead of falling out of the room.
  void StandOnFloor(double x, double y) {
    game.SetVar(player, "x", x);
    game.SetVar(player, "y", y);
    game.SetVar(player, "vspeed", 0);
    game.SetVar(game.Create(obj_solid, x - 16, y + 32), "image_xscale", 4);
  }
  void Alarm(int n, double steps) { game.Builtin("alarm_set", {n, steps}, manager); }
  double AlarmOf(int n) { return game.VarAt(manager, "alarm", n).real(); }
  void UserEvent(int n) { game.Builtin("event_user", {n}, manager); }
  // The player held in place, moving at `speed` in `state`, for one step.
  void PlayerStep(double speed, double state) {
    game.SetVar(player, "x", 200);
    game.SetVar(player, "y", 100);
    game.SetVar(player, "hspeed", speed);
    game.SetVar(player, "vspeed", 0);
    game.SetVar(player, "state", state);
    game.Step();
  }
  // Whether a recorded call of the built-in had `first` as its first argument.
  bool Called(const char* name, double first) {
    for (const harness::Call& c : game.Calls())
      if (c.name == name && !c.args.empty() && c.args[0].real() == first) return true;
    return false;
  }
  harness::Game game;
  CInstance* manager = nullptr;
  CInstance* player = nullptr;
};

// ---------------------------------------------------------------- the run meter

TEST_F(ManagerTest, RunningFillsTheMeterInNinetyStepsThenItBlinks) {
  game.SetVar(manager, "pmeter", 0);
  game.SetVar(manager, "slowdown", 0);
  Alarm(7, 15);
  game.Record({"audio_play_sound"});
  for (int i = 0; i < 89; ++i) PlayerStep(-2.81, 1);
  EXPECT_EQ(Num("pmeter"), 5);
  EXPECT_FALSE(Called("audio_play_sound", snd_pmeter));
  PlayerStep(-2.81, 1);
  EXPECT_EQ(Num("pmeter"), 6);
  bool looping = false;
  for (const harness::Call& c : game.Calls()) looping |= c.args.at(0).real() == snd_pmeter && c.args.at(2).truth();
  EXPECT_TRUE(looping);
  // Full, it alternates between its two blink frames every 7 steps while the player runs on.
  const double blink[] = {7, 6, 7, 6};
  for (double want : blink) {
    for (int i = 0; i < 7; ++i) PlayerStep(2.81, 1);
    EXPECT_EQ(Num("pmeter"), want);
  }
}

TEST_F(ManagerTest, TheMeterChargesOnlyAboveRunningSpeedOnTheGround) {
  struct Case {
    double speed, state;
    double after;  // six ticks later
  };
  const Case cases[] = {{2.8, 1, 0}, {2.81, 2, 0}, {3.5, 0, 0}, {-3.5, 1, 6}};
  for (const Case& c : cases) {
    game.SetVar(manager, "pmeter", 0);
    Alarm(7, 15);
    for (int i = 0; i < 90; ++i) PlayerStep(c.speed, c.state);
    EXPECT_EQ(Num("pmeter"), c.after) << c.speed << " in state " << c.state;
    Alarm(8, -1);
    Alarm(9, -1);
  }
}

TEST_F(ManagerTest, AFullMeterFallsBackWhenThePlayerSlowsOrLeaves) {
  struct Case {
    const char* what;
    double speed, state;
    int steps;
    double pmeter;
  };
  // Each starts from a meter that has just filled (blink in 7 steps, hold check in 300).
  const Case cases[] = {
      {"slowing on the ground releases it at the next blink", 1, 1, 7, 5},
      {"in the air it keeps blinking", 1, 2, 7, 7},
      {"still in the air at the hold check", 1, 2, 300, 5},
      {"running on at the hold check", 3, 1, 300, 6},
  };
  for (const Case& c : cases) {
    game.SetVar(manager, "pmeter", 6);
    Alarm(7, -1);
    Alarm(8, 300);
    Alarm(9, 7);
    for (int i = 0; i < c.steps; ++i) PlayerStep(c.speed, c.state);
    EXPECT_EQ(Num("pmeter"), c.pmeter) << c.what;
  }
}

TEST_F(ManagerTest, WithoutAPlayerTheMeterDrainsEveryTick) {
  game.Builtin("instance_destroy", {}, player);
  game.SetVar(manager, "pmeter", 3);
  Alarm(7, 15);
  game.Step(15);
  EXPECT_EQ(Num("pmeter"), 2);
  game.Step(30);
  EXPECT_EQ(Num("pmeter"), 0);
}

// ---------------------------------------------------------------- heartbeat and music

TEST_F(ManagerTest, TheHeartbeatRunsAtEightHealthAndBelow) {
  struct Case {
    double health;
    double heart;
  };
  game.Record({"audio_play_sound", "audio_stop_sound"});
  for (Case c : {Case{9, 0}, Case{8, 1}, Case{3, 1}, Case{9, 0}, Case{8, 1}}) {
    game.ClearCalls();
    bool was = Num("heart") == 1;
    game.SetGlobal("health", c.health);
    game.Step();
    EXPECT_EQ(Num("heart"), c.heart) << c.health;
    EXPECT_EQ(Called("audio_play_sound", snd_heartbeat), !was && c.heart == 1) << c.health;
    EXPECT_EQ(Called("audio_stop_sound", snd_heartbeat), was && c.heart == 0) << c.health;
  }
  // The overlay's pulse climbs by a tenth every 4 steps.
  game.SetVar(manager, "beat", 0);
  game.SetVar(manager, "beatd", 0.1);
  Alarm(2, 4);
  game.Step(8);
  EXPECT_NEAR(Num("beat"), 0.2, 1e-9);
}

TEST_F(ManagerTest, MusicStartsUnlessSilencedOrAStarPlays) {
  game.Builtin("audio_stop_all");
  game.Record({"audio_play_sound", "audio_stop_sound"});
  double music = Num("levelmusic");
  Alarm(0, 1);
  game.Step();
  EXPECT_TRUE(Called("audio_play_sound", music));
  UserEvent(3);
  EXPECT_EQ(Num("musicdisabled"), 1);
  for (double sound : {music, double(snd_starman), double(snd_switchsong)})
    EXPECT_TRUE(Called("audio_stop_sound", sound)) << sound;
  game.ClearCalls();
  Alarm(0, 1);
  game.Step();
  EXPECT_FALSE(Called("audio_play_sound", music));
}

TEST(ManagerEntryTest, StarPowerCarriedInHoldsTheMusicBack) {
  for (double star : {0.0, 100.0}) {
    harness::Game game;
    game.Script("scr_init_globals");
    game.Script("scr_clearvars");
    game.SetGlobal("zazevstart", 1);
    game.SetGlobal("star", star);
    game.Record({"audio_play_sound"});
    game.GoTo(rm_template);
    // No level document: the section's music is the manager's start value, sound 0.
    bool music = false;
    for (const harness::Call& c : game.Calls()) music |= c.args.at(0).real() == 0 && c.args.at(1).real() == 99;
    EXPECT_EQ(music, star == 0) << star;
  }
}

// ---------------------------------------------------------------- switch periods

TEST_F(ManagerTest, ASwitchPeriodSwapsBricksAndCoinsUntilItEnds) {
  StandOnFloor(8, 100);  // the period outlasts a fall out of the room, which would restart the section
  game.Create(obj_brick, 96, 96);
  game.Create(obj_coin, 128, 96);
  CInstance* pcoin = game.Create(obj_pcoin, 160, 96);
  game.Create(obj_spring_hidden, 192, 96);
  auto at = [&](int32_t object) {
    std::vector<double> xs;
    for (CInstance* i : game.Instances(object)) xs.push_back(game.Var(i, "x").real());
    return xs;
  };
  UserEvent(1);
  Alarm(10, 605);
  EXPECT_EQ(Num("switchon"), 1);
  EXPECT_EQ(at(obj_coin), std::vector<double>{96});
  EXPECT_EQ(at(obj_brick), std::vector<double>{128});
  EXPECT_EQ(game.Var(pcoin, "visible").real(), 1);
  EXPECT_EQ(at(obj_spring_blue), std::vector<double>{192});
  EXPECT_EQ(game.Count(obj_coinchange), 0u);
  game.Step(100);
  // A second switch only starts the period over.
  UserEvent(1);
  Alarm(10, 605);
  EXPECT_EQ(at(obj_coin), std::vector<double>{96});
  EXPECT_EQ(AlarmOf(10), 605);
  game.Step(604);
  EXPECT_EQ(Num("switchon"), 1);
  game.Step();
  EXPECT_EQ(Num("switchon"), 0);
  EXPECT_EQ(at(obj_coin), std::vector<double>{128});
  EXPECT_EQ(at(obj_brick), std::vector<double>{96});
  EXPECT_EQ(game.Var(pcoin, "visible").real(), 0);
  EXPECT_EQ(game.Count(obj_spring_blue), 0u);
  EXPECT_EQ(game.Count(obj_spring_hidden), 1u);
}

// ---------------------------------------------------------------- End Step

TEST_F(ManagerTest, TheFocusFollowsThePlayerOrTheAutoscroller) {
  game.SetVar(player, "x", 300.4);
  game.SetVar(player, "y", 99.6);
  game.SetVar(player, "hspeed", 0);
  game.SetVar(player, "vspeed", 0);
  game.Step();
  EXPECT_EQ(Num("x"), Round(game.Var(player, "x").real()));
  EXPECT_EQ(Num("y"), Round(game.Var(player, "y").real() + 16));
  CInstance* scroller = game.Create(obj_autoscroll, 250, 60);
  game.Step();
  EXPECT_EQ(Num("x"), Round(game.Var(scroller, "x").real()));
  EXPECT_EQ(Num("y"), Round(game.Var(scroller, "y").real()));
  // With no one to follow it stays.
  game.Builtin("instance_destroy", {}, scroller);
  game.Builtin("instance_destroy", {}, player);
  double x = Num("x"), y = Num("y");
  game.Step();
  EXPECT_EQ(Num("x"), x);
  EXPECT_EQ(Num("y"), y);
}

TEST_F(ManagerTest, EnemiesFarFromTheViewRest) {
  game.SetVar(player, "x", 100);
  game.Step();
  double viewRight = game.GlobalAt("view_xview", 0).real() + game.GlobalAt("view_wview", 0).real();
  CInstance* near = game.Create(obj_goomba, viewRight + 16, 64);
  game.Create(obj_goomba, viewRight + 48, 64);
  game.Step();
  std::vector<CInstance*> awake = game.Instances(obj_goomba);
  ASSERT_EQ(awake.size(), 1u);
  EXPECT_EQ(awake[0], near);
  game.Builtin("instance_activate_all");
  EXPECT_EQ(game.Count(obj_goomba), 2u);
}

TEST_F(ManagerTest, TheBarrierHoldsThePlayerInsideTheView) {
  struct Case {
    double barrier;
    double x, hspeed;
    double wantX, wantH;
  };
  // The view stands at the room's left edge (x 0, 384 wide).
  const Case cases[] = {
      {0, 1, -2, 5, 0},
      {0, 1, 2, 5, 2},
      {1, 1, -2, 1, -2},  // off, the player goes past the edge and keeps its speed
  };
  for (const Case& c : cases) {
    game.SetVar(manager, "barrier", c.barrier);
    Alarm(6, -1);
    game.SetVar(player, "x",
                c.x - c.hspeed);  // the step's motion brings it to x
    game.SetVar(player, "y", 100);
    game.SetVar(player, "hspeed", c.hspeed);
    game.SetVar(player, "vspeed", 0);
    game.Step();
    ASSERT_EQ(game.GlobalAt("view_xview", 0).real(), 0);
    EXPECT_EQ(game.Var(player, "x").real(), c.wantX) << c.barrier << " " << c.hspeed;
    EXPECT_EQ(game.Var(player, "hspeed").real(), c.wantH) << c.barrier << " " << c.hspeed;
  }
}

TEST_F(ManagerTest, LeavingTheSectionStopsItsSounds) {
  game.Builtin("audio_play_sound", {snd_pmeter, 1, true});
  game.Record({"audio_stop_sound"});
  game.Builtin("event_perform", {7, 5}, manager);
  EXPECT_TRUE(Called("audio_stop_sound", snd_pmeter));
  EXPECT_FALSE(Called("audio_stop_sound", Num("levelmusic")));
}

}  // namespace
