// The ghost's facing, wandering, sighting and chase, its catch and what hurts it; the door spawners'
// letting out and taking back, and the roar trigger.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "tests/game/world/enemies/warbros/WarBrosArena.h"

namespace {

using harness::Value;

class GhostsTest : public arena::WarBrosArena {
 protected:
  void SetUp() override {
    WarBrosArena::SetUp();
    manager = game.First(obj_levelmanager);
    ASSERT_NE(manager, nullptr);
  }

  CInstance* Looking(double x) { return LookingGuard(obj_ghost, x); }
  int ChasingAt(CInstance* g, int limit, const std::function<void(int)>& before = [](int) {}) {
    return StepsUntilState(g, 3, limit, before);
  }

  CInstance* manager = nullptr;
};

// It faces the level manager's side (level: left), and its door sound plays only in view.
TEST_F(GhostsTest, ANewGhostFacesTheLevelManagerAndSoundsItsDoorInView) {
  game.Record({"audio_play_sound"});
  game.SetVar(manager, "x", 160);
  double m = 160;
  struct Case {
    double x, direct;
    int doors;
  };
  const Case cases[] = {{m - 40, 1, 1}, {m, -1, 1}, {m + 40, -1, 1}, {ViewRight() + 100, -1, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.x);
    game.ClearCalls();
    CInstance* g = game.Create(obj_ghost, k.x, 60);
    EXPECT_EQ(Num(g, "direct"), k.direct);
    EXPECT_EQ(Plays(snd_door), k.doors);
    EXPECT_EQ(Num(g, "hp"), 9000);
    EXPECT_EQ(Num(g, "hardness"), 99);
    Remove(obj_ghost);
  }
}

// It sets off in its 61st step (62nd with an alarm stage per alarm number), toward the player.
TEST_F(GhostsTest, AGhostSetsOffInItsSixtyFirstStep) {
  Floor(32, 288, 128);
  Player(40, 96);
  CInstance* g = game.Create(obj_ghost, 160, 96);
  game.Step(60);
  EXPECT_EQ(Num(g, "hspeed"), 0);
  EXPECT_EQ(Num(g, "state"), 0);
  game.Step();
  EXPECT_EQ(Num(g, "state"), 1);
  EXPECT_EQ(Num(g, "hspeed"), -0.5);
}

// A player ahead in clear sight starts the chase in the 32nd step in a row; one unseen step starts
// the count over; a player behind never does.
TEST_F(GhostsTest, ItChasesAfterThirtyOneStepsInSight) {
  struct Case {
    const char* name;
    double playerDx;
    int hideAtStep;
    int chasing;
  };
  const Case cases[] = {{"ahead", 96, 0, 32}, {"ahead, hidden in the 10th step", 96, 10, 42}, {"behind", -48, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CInstance* g = Looking(120);
    CInstance* p = Player(120 + k.playerDx, 96);
    int at = ChasingAt(g, 80, [&](int s) {
      if (k.hideAtStep) game.SetVar(p, "x", s == k.hideAtStep ? 72 : 120 + k.playerDx);
    });
    EXPECT_EQ(at, k.chasing);
    if (at) {
      EXPECT_EQ(game.VarAt(g, "alarm", 1).real(), 30);
    }
    for (int32_t o : {obj_ghost, obj_zazev, obj_solid}) Remove(o);
    game.Step();
  }
}

// After a turn (count 15) a player in sight starts the chase in the 17th step.
TEST_F(GhostsTest, AfterATurnItChasesInTheSeventeenthStep) {
  EXPECT_EQ(EngagedAfterTurn(obj_ghost), 17);
}

// Chasing, it gains 0.1 a step toward the player up to 3, and back down toward one behind it.
TEST_F(GhostsTest, AChasingGhostSteersAtMostThree) {
  Floor(0, 320, 128);
  CInstance* g = game.Create(obj_ghost, 100, 96);
  for (int alarm : {0, 1, 3, 10}) game.Builtin("alarm_set", {alarm, -1}, g);
  CInstance* p = Player(300, 96);
  game.Step();
  game.SetVar(g, "state", 3);
  game.Step(10);
  EXPECT_NEAR(Num(g, "hspeed"), 1, 1e-5);
  game.Step(25);
  EXPECT_EQ(Num(g, "hspeed"), 3);
  game.SetVar(p, "x", Num(g, "x") - 100);
  game.Step(30);
  EXPECT_NEAR(Num(g, "hspeed"), 0, 1e-5);
  EXPECT_EQ(Num(g, "direct"), -1);
}

// On the ground it jumps at a player 16 pixels higher, not 15.
TEST_F(GhostsTest, AChasingGhostJumpsAtAPlayerSixteenPixelsHigher) {
  for (double higher : {16.0, 15.0}) {
    SCOPED_TRACE(higher);
    Floor(96, 224, 128);
    CInstance* g = game.Create(obj_ghost, 160, 96);
    for (int alarm : {0, 1, 3, 10}) game.Builtin("alarm_set", {alarm, -1}, g);
    game.Step();
    game.SetVar(g, "state", 3);
    Player(200, 96 - higher);
    game.Step();
    EXPECT_EQ(Num(g, "vspeed"), higher == 16 ? -5 : 0);
    for (int32_t o : {obj_ghost, obj_zazev, obj_solid}) Remove(o);
    game.Step();
  }
}

// Sight lost at the chase's check: it stands and turns 59 steps later (60 with an alarm stage per
// alarm number), then every 30.
TEST_F(GhostsTest, LosingTheChaseItStandsAndLooksAround) {
  Floor(32, 288, 128);
  CInstance* g = game.Create(obj_ghost, 160, 96);
  for (int alarm : {0, 3, 10}) game.Builtin("alarm_set", {alarm, -1}, g);
  game.Step();
  game.SetVar(g, "state", 3);
  game.SetVar(g, "hspeed", 1);
  game.Builtin("alarm_set", {1, 1}, g);
  game.Step();
  EXPECT_EQ(Num(g, "state"), 2);
  EXPECT_EQ(Num(g, "hspeed"), 0);
  EXPECT_EQ(Turns(g, 100), (std::vector<int>{59, 89}));
}

// The catch: every message box gone, the whole health bar off an invincible player, two laughs,
// and it stands for good.
TEST_F(GhostsTest, TouchingThePlayerCatchesIt) {
  game.Record({"audio_play_sound"});
  CInstance* g = game.Create(obj_ghost, 160, 96);
  game.SetVar(g, "state", 3);
  game.SetVar(g, "hspeed", 2);
  CInstance* p = Player(160, 96);
  game.Create(obj_messagebox, 0, 0);
  game.Create(obj_messagebox, 0, 0);
  game.SetVar(p, "invincible", 1);
  double health = game.Global("health").real();
  game.ClearCalls();
  game.Perform(g, harness::ev::kCollision, obj_zazev, p);
  EXPECT_EQ(game.Count(obj_messagebox), 0);
  EXPECT_EQ(game.Global("health").real(), health - 25);
  EXPECT_EQ(Plays(snd_laugh), 2);
  EXPECT_EQ(Num(g, "state"), -1);
  EXPECT_EQ(Num(g, "hspeed"), 0);
}

// Lava kills it; a block bumped from below does not touch it.
TEST_F(GhostsTest, LavaKillsAGhostABumpDoesNot) {
  CInstance* g = game.Create(obj_ghost, 160, 96);
  CInstance* block = game.Create(obj_blockparent, 152, 128);
  game.SetVar(block, "vspeed", -2);
  game.Perform(g, harness::ev::kCollision, obj_blockparent, block);
  game.Step();
  ASSERT_EQ(game.Count(obj_ghost), 1);
  EXPECT_EQ(Num(g, "hp"), 9000);
  CInstance* lava = game.Create(obj_lava, 160, 128);
  game.Perform(g, harness::ev::kCollision, obj_lava, lava);
  game.Step();
  EXPECT_EQ(game.Count(obj_ghost), 0);
}

// "?" while looking around, "!" while chasing, nothing otherwise.
TEST_F(GhostsTest, TheGhostShowsItsStateOverItsHead) {
  game.Record({"draw_sprite"});
  const std::pair<double, int> cases[] = {{0, -1}, {1, -1}, {2, 30}, {3, 0}, {-1, -1}};
  for (const auto& [state, frame] : cases) {
    SCOPED_TRACE(state);
    CInstance* g = game.Create(obj_ghost, 160, 96);
    game.SetVar(g, "state", state);
    game.ClearCalls();
    game.Perform(g, harness::ev::kDraw, 73);
    std::vector<std::vector<double>> marks = Drawn(spr_spritefont);
    if (frame < 0)
      EXPECT_TRUE(marks.empty());
    else
      EXPECT_EQ(marks, (std::vector<std::vector<double>>{{double(frame), 155, 88}}));
    Remove(obj_ghost);
  }
}

// ---------------------------------------------------------------------------------------------
// The spawners

class GhostSpawnTest : public GhostsTest {
 protected:
  // Runs the door's timer out until it lets a ghost out (at most `tries` times).
  CInstance* LetOut(CInstance* door, int tries) {
    for (int t = 0; t < tries && game.Count(obj_ghost) == 0; ++t) {
      game.Builtin("alarm_set", {0, 1}, door);
      game.Step();
    }
    return game.First(obj_ghost);
  }
};

// With the player away, a door lets one ghost out at its top centre and every door goes to 1; each
// goes to 2 once no ghost overlaps it.
TEST_F(GhostSpawnTest, ADoorLetsOneGhostOutAndEveryDoorWaits) {
  Floor(0, 600, 128);
  Player(400, 96);
  CInstance* a = game.Create(obj_ghostspawn, 160, 112);
  CInstance* b = game.Create(obj_ghostspawn, 40, 112);
  game.Builtin("alarm_set", {0, -1}, b);
  CInstance* g = LetOut(a, 200);
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(game.Count(obj_ghost), 1);
  EXPECT_EQ(Num(g, "xstart"), 168);
  EXPECT_EQ(Num(g, "ystart"), 96);
  EXPECT_EQ(Num(a, "active"), 1);
  EXPECT_EQ(Num(b, "active"), 2);  // no ghost over it: it went on to 2 in the same step
  game.Builtin("alarm_set", {0, 1}, a);
  game.Step(3);
  EXPECT_EQ(game.Count(obj_ghost), 1);
  EXPECT_EQ(Num(a, "active"), 1);
  game.SetVar(g, "x", 300);
  game.Step();
  EXPECT_EQ(Num(a, "active"), 2);
}

// A player inside the door's square keeps it shut; it tries again in 300 to 600 steps.
TEST_F(GhostSpawnTest, ANearPlayerKeepsTheDoorShut) {
  Floor(0, 600, 128);
  CInstance* door = game.Create(obj_ghostspawn, 160, 112);
  for (double px : {160.0 - 80 + 1, 160.0 + 96 - 8}) {
    SCOPED_TRACE(px);
    Player(px, 96);
    for (int t = 0; t < 40; ++t) {
      game.Builtin("alarm_set", {0, 1}, door);
      game.Step();
      double wait = game.VarAt(door, "alarm", 0).real();
      ASSERT_GE(wait, 299);
      ASSERT_LE(wait, 600);
    }
    EXPECT_EQ(game.Count(obj_ghost), 0);
    Remove(obj_zazev);
  }
}

// A walking grounded ghost spanning an open door sends back every walking grounded ghost (a door
// sound for each in view) and shuts every door; chasing and airborne ghosts stay.
TEST_F(GhostSpawnTest, AGhostSpanningAnOpenDoorTakesEveryWalkerBack) {
  game.Record({"audio_play_sound"});
  Floor(0, 600, 128);
  CInstance* a = game.Create(obj_ghostspawn, 160, 112);
  CInstance* b = game.Create(obj_ghostspawn, 400, 112);
  for (CInstance* d : {a, b}) {
    game.SetVar(d, "active", 2);
    game.Builtin("alarm_set", {0, -1}, d);
  }
  struct Ghost {
    double x, y, state;
  };
  const Ghost ghosts[] = {{168.5, 96, 1},             // walking, spanning door a
                          {260, 96, 1},               // walking elsewhere in view
                          {ViewRight() + 60, 96, 1},  // walking out of view
                          {300, 96, 3},               // chasing
                          {340, 40, 1}};              // in the air
  for (const Ghost& k : ghosts) {
    CInstance* g = game.Create(obj_ghost, k.x, k.y);
    for (int alarm : {0, 1, 3, 10}) game.Builtin("alarm_set", {alarm, -1}, g);
    game.SetVar(g, "state", k.state);
    game.SetVar(g, "gravity", k.y < 96 ? 0.25 : 0);
  }
  game.ClearCalls();
  game.Step();
  EXPECT_EQ(game.Count(obj_ghost), 2);
  for (CInstance* g : game.Instances(obj_ghost)) EXPECT_TRUE(Num(g, "state") == 3 || Num(g, "gravity") != 0);
  EXPECT_EQ(Plays(snd_door), 2);
  for (CInstance* d : {a, b}) {
    EXPECT_EQ(Num(d, "active"), 0);
    double wait = game.VarAt(d, "alarm", 0).real();
    EXPECT_GE(wait, 299);
    EXPECT_LE(wait, 600);
  }
}

// A door still at 1 takes nothing back.
TEST_F(GhostSpawnTest, ADoorStillAtOneTakesNothingBack) {
  Floor(0, 600, 128);
  CInstance* a = game.Create(obj_ghostspawn, 160, 112);
  game.SetVar(a, "active", 1);
  game.Builtin("alarm_set", {0, -1}, a);
  CInstance* g = game.Create(obj_ghost, 168, 96);
  for (int alarm : {0, 1, 3, 10}) game.Builtin("alarm_set", {alarm, -1}, g);
  game.SetVar(g, "state", 1);
  game.Step(3);
  EXPECT_EQ(game.Count(obj_ghost), 1);
  EXPECT_EQ(Num(a, "active"), 1);
}

// The roar trigger: one ghost 8 pixels to its right 120 steps after the roar is first heard, then gone.
TEST_F(GhostSpawnTest, TheRoarTriggerLetsOneGhostOut) {
  CInstance* t = game.Create(obj_ghostspawn_roar, 100, 80);
  game.Step(3);
  EXPECT_EQ(Num(t, "ready"), 0);
  game.Builtin("audio_play_sound", {snd_roar, 0, false});
  game.Step();
  EXPECT_EQ(Num(t, "ready"), 1);
  game.Step(119);
  EXPECT_EQ(game.Count(obj_ghost), 0);
  game.Step();
  ASSERT_EQ(game.Count(obj_ghost), 1);
  EXPECT_EQ(Num(game.First(obj_ghost), "xstart"), 108);
  EXPECT_EQ(Num(game.First(obj_ghost), "ystart"), 80);
  EXPECT_EQ(game.Count(obj_ghostspawn_roar), 0);
}

}  // namespace
