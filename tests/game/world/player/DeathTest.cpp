// The dead player: its blood splashes and the restart at the checkpoint 200 steps later.
#include <gtest/gtest.h>

#include "tests/game/world/player/PlayerStandIn.h"

namespace {

using harness::Value;

// Checks the dead player by creating it at (100, 50) and letting steps run. Most tests then read
// the globals it changes and the built-in calls it makes. Recording must start before the moment
// under test, so the sound is recorded before the creation and the splashes and restart before the
// steps. The last test raises the alarm event itself and so needs no waiting.
class Death : public standin::Section {};

TEST_F(Death, MarksTheDeathAndEmptiesTheHealth) {
  game.SetGlobal("health", 12);
  game.Record({"audio_play_sound"});
  game.Create(obj_deadzazev, 100, 50);
  EXPECT_EQ(game.Global("died").real(), 1);
  EXPECT_EQ(game.Global("health").real(), 0);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_die), 1u);
  EXPECT_FALSE(game.Var(game.First(obj_deadzazev), "visible").truth());
}

TEST_F(Death, EightSplashesSevenStepsApartTheLastAtStepFifty) {
  game.Create(obj_deadzazev, 100, 50);
  game.Record({"instance_create"});
  struct Case {
    int steps;  // total since the death
    size_t splashes;
  };
  // Splashes fall on steps 1, 8, 15, 22, 29, 36, 43 and 50. Step 49 therefore still shows seven,
  // step 50 the eighth, and step 199 no more.
  const Case cases[] = {{1, 1}, {7, 1}, {8, 2}, {15, 3}, {49, 7}, {50, 8}, {199, 8}};
  int done = 0;
  for (const Case& k : cases) {
    // The totals count from the death, so one dead player is stepped by the difference only: 1, 6,
    // 1, 7 and so on.
    game.Step(k.steps - done);
    done = k.steps;
    EXPECT_EQ(Made(obj_gore), k.splashes) << "after " << k.steps << " steps";
  }
  // Splashes appear at the dead player's x and 16 below its y: 50 + 16 = 66.
  for (const harness::Call& call : game.Calls()) {
    if (call.name != "instance_create" || call.args[2].real() != obj_gore) continue;
    EXPECT_EQ(call.args[0].real(), 100);
    EXPECT_EQ(call.args[1].real(), 66);
  }
}

TEST_F(Death, RestartsTwoHundredStepsAfterTheDeathInTheCheckpointSection) {
  game.SetGlobal("checkpoint_section", "Bonus");
  game.Create(obj_deadzazev, 100, 50);
  game.Record({"room_restart"});
  game.Step(199);
  // Only room_restart is recorded, so the number of calls is the number of restarts.
  EXPECT_EQ(game.Calls().size(), 0u);
  EXPECT_EQ(game.Global("section").text(), "Main");
  EXPECT_EQ(game.Global("health").real(), 0);
  game.Step();
  EXPECT_EQ(game.Calls().size(), 1u);
  EXPECT_EQ(game.Global("section").text(), "Bonus");
  EXPECT_EQ(game.Global("health").real(), 25);
  game.Settle();
  game.Step(2);
  EXPECT_EQ(game.Room(), rm_template);
  EXPECT_EQ(game.Count(obj_deadzazev), 0u) << "the room restarted";
}

TEST_F(Death, TheRestartLeavesNothingOfThePlayButTheCheckpoint) {
  struct Cleared {
    const char* name;
    double before, after;
  };
  // The checkpoint position has equal values before and after because it must survive the restart.
  const Cleared cleared[] = {{"carrieditem", obj_shell, -4}, {"carriedsprite", spr_shell, -4}, {"shallihold", 2, 0},
                             {"pswitch", 300, 0},           {"star", 400, 0},                {"vuruz", 2, 0},
                             {"postchange", 1, -1},         {"ammo", 9, 0},                  {"clear", 1, 0},
                             {"zazevstart", 1, 0},          {"checkpoint_x", 64, 64},        {"checkpoint_y", 32, 32}};
  for (const Cleared& k : cleared) game.SetGlobal(k.name, k.before);
  // The two values differ, so the 0 expected below cannot be the 1 left in place.
  game.SetGlobal("onoffblock", 1);
  game.SetGlobal("onoffblockprev", 0);
  game.SetGlobal("checkpoint_section", "Bonus");
  CInstance* dead = game.Create(obj_deadzazev, 100, 50);
  Perform(dead, standin::kEvAlarm, 1);
  for (const Cleared& k : cleared) EXPECT_EQ(game.Global(k.name).real(), k.after) << k.name;
  EXPECT_EQ(game.Global("onoffblock").real(), 0) << "the on/off blocks of the last checkpoint";
  EXPECT_EQ(game.Global("health").real(), 25);
  EXPECT_EQ(game.Global("section").text(), "Bonus");
}

}  // namespace
