// The level-cleared sequence, the ghost music layer, the hurting strips and the room-wide water.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/harness/CallCount.h"
#include "tests/game/harness/GameHarness.h"
#include "tests/game/level/PlayRoom.h"

namespace {

using harness::Value;

// Each test gets its own game, already in a play room without a player, so tests that need
// obj_zazev create it themselves. Played and Stopped count calls that a test first has to name
// through game.Record, and ClearCalls sets their counts back to zero.
class LevelEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Script("scr_init_globals");
    playroom::EnterWithoutPlayer(game);
  }
  double Var(CInstance* i, const char* name) { return game.Var(i, name).real(); }
  size_t Played(int32_t sound) { return harness::CountCalls(game, "audio_play_sound", sound); }
  size_t Stopped(int32_t sound) { return harness::CountCalls(game, "audio_stop_sound", sound); }

  harness::Game game;
};

TEST_F(LevelEndTest, ReachingTheGoalFreezesThePlayerAndPlaysTheGoalSong) {
  CInstance* p = game.Create(obj_zazev, 100, 100);
  // Both flags start at 0, so the 1s read below can only come from creating the level ender.
  game.SetVar(p, "invincible", 0);
  game.SetVar(p, "disablecontrols", 0);
  game.Record({"audio_play_sound"});
  CInstance* ender = game.Create(obj_levelender, 0, 0);
  EXPECT_EQ(Var(ender, "ready"), 0);
  EXPECT_EQ(Var(p, "invincible"), 1);
  EXPECT_EQ(Var(p, "disablecontrols"), 1);
  EXPECT_EQ(Played(snd_flagsong), 1u);
  // The first count tick is 540 steps away. The coin test steps 539 times, sees nothing change,
  // and gets the first change on the next step.
  EXPECT_EQ(game.VarAt(ender, "alarm", 0).real(), 540);
  EXPECT_EQ(game.Global("clear").real(), 1);
}

TEST_F(LevelEndTest, CoinsAreCountedIntoTheScoreLargerStepsFirst) {
  struct Case {
    double coins;
    std::vector<double> after;  // coins left after each tick
  };
  // The step taken depends on what is left. 215 loses 100 once, then tens down to 5, then ones.
  // The edges are exclusive: exactly 200 already goes by tens (190), and exactly 10 goes by ones
  // (9).
  const Case cases[] = {
      {215, {115, 105, 95, 85, 75, 65, 55, 45, 35, 25, 15, 5, 4, 3, 2, 1, 0}},
      {200, {190, 180}},
      {10, {9, 8}},
      {0, {}},
  };
  // The game-wide object's start-up timers would leave the room during the long count.
  game.Builtin("instance_deactivate_object", {obj_persistent});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.coins);
    game.SetGlobal("coins", k.coins);
    game.SetGlobal("score", 0);
    CInstance* ender = game.Create(obj_levelender, 0, 0);
    game.Step(539);
    EXPECT_EQ(game.Global("coins").real(), k.coins) << "nine silent seconds";
    for (size_t i = 0; i < k.after.size(); ++i) {
      // The first pass completes step 540, and later ticks are 4 steps apart.
      game.Step(i == 0 ? 1 : 4);
      EXPECT_EQ(game.Global("coins").real(), k.after[i]) << i;
      EXPECT_EQ(Var(ender, "ready"), 0);
    }
    // Only these two cases run down to zero. The tick after the last coin sets ready: for 215 that
    // is 4 steps later, while for 0 the loop above never ran, so it is step 540 itself. The score
    // is then 100 a coin, 21500 for 215.
    if (k.coins == 215 || k.coins == 0) {
      game.ClearCalls();
      game.Record({"audio_play_sound"});
      game.Step(k.coins == 0 ? 1 : 4);
      EXPECT_EQ(Var(ender, "ready"), 1);
      EXPECT_EQ(Played(snd_powershot), 1u);
      EXPECT_EQ(game.Global("score").real(), k.coins * 100);
      // Eight steps would cover two more ticks, so a count that kept going would play the sound
      // again.
      game.Step(8);
      EXPECT_EQ(Played(snd_powershot), 1u) << "the count is over";
    }
    // Coins and score are globals, so an ender left alive would go on counting during the next
    // case.
    game.Builtin("instance_destroy", {}, ender);
  }
}

TEST_F(LevelEndTest, TheClearedScreenShowsThePromptOnlyWhenReady) {
  game.SetGlobal("levelname", "Castle");
  CInstance* ender = game.Create(obj_levelender, 0, 0);
  for (double ready : {0.0, 1.0}) {
    // Setting ready by hand skips the count and draws both states from the same ender.
    game.SetVar(ender, "ready", ready);
    game.ClearCalls();
    game.Record({"draw_text", "draw_text_transformed", "draw_set_colour", "draw_set_halign"});
    game.Perform(ender, harness::ev::kDraw, 64);
    std::vector<harness::Call> texts;
    // Colour and alignment calls are dropped here, so the indexes below follow the order of the
    // texts alone.
    for (const harness::Call& c : game.Calls())
      if (c.name == "draw_text" || c.name == "draw_text_transformed") texts.push_back(c);
    ASSERT_EQ(texts.size(), ready == 1 ? 3u : 2u);
    EXPECT_EQ(texts[0].name, "draw_text_transformed");
    EXPECT_EQ(texts[0].args[2].text(), "Level Cleared!");
    const double where[] = {192, 36, 2, 2, 0};
    // The string is argument 2, so the numbers after the position shift by one: i = 2 reads
    // argument 3, the horizontal scale.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(texts[0].args[i < 2 ? i : i + 1].real(), where[i]);
    EXPECT_EQ(texts[1].args[2].text(), "Castle");
    EXPECT_EQ(texts[1].args[1].real(), 60);
    if (ready == 1) {
      EXPECT_EQ(texts[2].args[2].text(), "Press any button to continue.");
      EXPECT_EQ(texts[2].args[1].real(), 184);
    }
    // Golden title, white under it, and the alignment left as it was found.
    EXPECT_EQ(game.Calls()[1].name, "draw_set_colour");
    // Colours keep red in the lowest byte, then green, then blue, so this is red 248, green 192,
    // blue 40, or 2670840.
    EXPECT_EQ(game.Calls()[1].args[0].real(), 248 + 192 * 256 + 40 * 65536);
    EXPECT_EQ(game.Calls().back().name, "draw_set_halign");
    EXPECT_EQ(game.Calls().back().args[0].real(), 0);
  }
}

TEST_F(LevelEndTest, OnlyAKeyAfterTheCountLeavesTheLevel) {
  game.SetGlobal("gamemode", 1);
  CInstance* ender = game.Create(obj_levelender, 0, 0);
  game.Press('A');
  EXPECT_EQ(game.Room(), rm_template);
  game.SetVar(ender, "ready", 1);
  game.Press('A');
  // The room change may take a few steps. The loop stops at the first one that leaves rm_template
  // and gives up after ten, so the check below fails instead of hanging.
  for (int i = 0; i < 10 && game.Room() == rm_template; ++i) game.Step();
  EXPECT_EQ(game.Room(), rm_mainmenu);
}

TEST_F(LevelEndTest, TheTenseLayerFollowsAGhostInView) {
  game.SetVar(game.Create(obj_solid, 0, 200), "image_xscale", 24);
  game.Record({"audio_play_sound", "audio_stop_sound"});
  CInstance* quiet = game.Create(obj_suspense, 0, 0);
  // suspense is -1 until the layer has decided, then 0 for quiet and 1 for tense.
  EXPECT_EQ(Var(quiet, "suspense"), -1);
  EXPECT_EQ(Var(quiet, "obj"), obj_ghost);
  game.Step();
  EXPECT_EQ(Var(quiet, "suspense"), 0) << "no ghost: quiet from the first end step";
  game.Builtin("instance_destroy", {}, quiet);
  // The log is emptied so that the counts below belong to the second layer alone.
  game.ClearCalls();

  CInstance* ghost = game.Create(obj_ghost, 200, 150);
  CInstance* layer = game.Create(obj_suspense, 0, 0);
  // With a ghost present the decision comes on the fourth step, not the first, so three steps must
  // leave the layer undecided and silent.
  game.Step(3);
  EXPECT_EQ(Var(layer, "suspense"), -1);
  EXPECT_EQ(Played(snd_horror2), 0u);
  game.Step();
  EXPECT_EQ(Var(layer, "suspense"), 1);
  EXPECT_EQ(Played(snd_horror2), 1u);
  game.Step(2);
  EXPECT_EQ(Played(snd_horror2), 1u) << "started once";

  game.Builtin("instance_destroy", {}, ghost);
  game.Step();
  EXPECT_EQ(Var(layer, "suspense"), 0);
  EXPECT_EQ(Stopped(snd_horror2), 1u);

  // The state is forced by hand to run the event from both sides. At 1 it stops the song, taking
  // the running count from 1 to 2; at 0 it leaves the count at 2.
  game.SetVar(layer, "suspense", 1);
  game.Perform(layer, harness::ev::kOther, 5);
  EXPECT_EQ(Stopped(snd_horror2), 2u);
  game.SetVar(layer, "suspense", 0);
  game.Perform(layer, harness::ev::kOther, 5);
  EXPECT_EQ(Stopped(snd_horror2), 2u);
}

TEST_F(LevelEndTest, HurtStripsSpareOnlyAShoeRiderWellAboveThem) {
  struct Case {
    int32_t strip;
    double vuruz, playerY;
    bool hurt;
  };
  // Strips at (100, 100).
  const Case cases[] = {
      {obj_hurtsolid, 0, 60, true},  {obj_hurtsolid, 2, 89, false}, {obj_hurtsolid, 2, 90, true},
      {obj_hurtsolid2, 2, 80, false}, {obj_hurtsolid2, 0, 89, true},
  };
  // With vuruz at 2 the limit lies between y 89 and 90: 11 above the strip is spared, 10 above is
  // hurt. With vuruz at 0 even 40 above does not help.
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.strip) + " " + std::to_string(k.playerY));
    game.SetGlobal("vuruz", k.vuruz);
    CInstance* strip = game.Create(k.strip, 100, 100);
    CInstance* p = game.Create(obj_zazev, 108, k.playerY);
    // The height is written again after creation, so the strip compares exactly the row's value
    // whatever the create code did to it.
    game.SetVar(p, "y", k.playerY);
    game.SetVar(p, "damage", 0);
    game.SetGlobal("health", 25);
    // The collision event is run directly with the player as the other instance, so the two need
    // not overlap and no step moves the player first.
    game.Perform(strip, harness::ev::kCollision, obj_zazev, p);
    // The player takes the hit at once: its health is what the hit cost.
    EXPECT_EQ(25 - game.Global("health").real(), k.hurt ? 3 : 0);
    game.Builtin("instance_destroy", {}, strip);
    game.Builtin("instance_destroy", {}, p);
  }
}

TEST_F(LevelEndTest, FillWaterCoversTheRoomFromAboveItsTop) {
  CInstance* water = game.Create(obj_fillwater, 50, 50);
  EXPECT_EQ(Var(water, "x"), 0);
  EXPECT_EQ(Var(water, "y"), -96);
  double w = game.Global("room_width").real(), h = game.Global("room_height").real();
  EXPECT_EQ(Var(water, "image_xscale"), w / 16);
  // One unit of scale covers 16 pixels. The 6 extra units are the 96 pixels above the room, so the
  // water spans from -96 to h - 1, the last pixel row.
  EXPECT_EQ(Var(water, "image_yscale"), h / 16 + 6);
  EXPECT_EQ(Var(water, "bbox_right"), w - 1);
  EXPECT_EQ(Var(water, "bbox_top"), -96);
  EXPECT_EQ(Var(water, "bbox_bottom"), h - 1);
  // The query asks for obj_swim, not obj_fillwater, at the top right corner, because the water has
  // to be found as something to swim in.
  EXPECT_TRUE(game.Builtin("position_meeting", {w - 1, -96, obj_swim}).truth());
}

}  // namespace
