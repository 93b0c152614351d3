// The Original: its conversation, its start, its chase at first sight and trail, its catch, and
// its one jump ahead to the axe.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/Keys.h"
#include "tests/game/world/enemies/warbros/WarBrosArena.h"

namespace {

using harness::Value;
using game::kShift;

const char* const kFirst = "Here he is! The Original! I'm going to kill him! It's payback time!";
const char* const kSecond = "Oh no! Ha ha, just what I needed! Alright then! Let's go!";

class TheOriginalTest : public arena::WarBrosArena {
 protected:

  // Shift on the box until its line changes or it is gone; returns right after that step.
  void Dismiss(CInstance* box, const std::string& line) {
    Value id = Id(box);
    for (int t = 0; t < 300; ++t) {
      game.KeyDown(kShift);
      game.Step();
      game.KeyUp(kShift);
      if (!Exists(id) || game.Var(box, "msg").text() != line) return;
      game.Step();
    }
  }

  // An Original done talking, walking on a floor, facing right.
  CInstance* Walking(double x) {
    Floor(x - 64, x + 200, 128);
    CInstance* o = game.Create(obj_original, x, 96);
    for (int alarm : {0, 1, 3, 10}) game.Builtin("alarm_set", {alarm, -1}, o);
    game.SetVar(o, "state", 1);
    game.SetVar(o, "hspeed", 0.5);
    game.SetVar(o, "direct", 1);
    return o;
  }
};

// The player 127 pixels to its left opens the box with the first line; 128 pixels does nothing.
TEST_F(TheOriginalTest, ThePlayerComingNearOpensTheConversation) {
  for (double left : {128.0, 127.0}) {
    SCOPED_TRACE(left);
    Floor(0, 400, 128);
    CInstance* o = game.Create(obj_original, 300, 96);
    Player(300 - left, 96);
    game.Step(2);
    if (left == 128) {
      EXPECT_EQ(game.Count(obj_messagebox), 0);
      EXPECT_EQ(Num(o, "state"), -2);
      for (int32_t obj : {obj_original, obj_zazev, obj_solid}) Remove(obj);
      game.Step();
      continue;
    }
    ASSERT_EQ(game.Count(obj_messagebox), 1);
    CInstance* box = game.First(obj_messagebox);
    EXPECT_EQ(Num(box, "spk"), 9);
    EXPECT_EQ(Num(box, "listener"), Id(o).real());
    EXPECT_EQ(game.Var(box, "msg").text(), kFirst);
    EXPECT_EQ(Num(box, "sel"), -1);
    EXPECT_EQ(Num(o, "state"), -3);
  }
}

// Shift gives the second line, then closes the box; it stands 31 steps (32 with an alarm stage per
// alarm number) and then walks.
TEST_F(TheOriginalTest, AfterTheConversationItSetsOut) {
  Floor(0, 400, 128);
  CInstance* o = game.Create(obj_original, 300, 96);
  Player(250, 96);
  game.Step(2);
  CInstance* box = game.First(obj_messagebox);
  ASSERT_NE(box, nullptr);
  Dismiss(box, kFirst);
  ASSERT_EQ(game.Count(obj_messagebox), 1);
  EXPECT_EQ(game.Var(box, "msg").text(), kSecond);
  EXPECT_EQ(Num(box, "sel"), 1);
  Dismiss(box, kSecond);
  EXPECT_EQ(game.Count(obj_messagebox), 0);
  EXPECT_EQ(Num(o, "state"), 0);
  int still = 0;
  while (Num(o, "hspeed") == 0 && still < 60) {
    game.Step();
    ++still;
  }
  EXPECT_EQ(still, 31);
}

// Walking, it chases the moment it sees the player, with one lock sound; a player behind does not.
TEST_F(TheOriginalTest, ItChasesAtFirstSight) {
  game.Record({"audio_play_sound"});
  for (double dx : {96.0, -64.0}) {
    SCOPED_TRACE(dx);
    CInstance* o = Walking(120);
    Player(120 + dx, 96);
    game.ClearCalls();
    game.Step();
    EXPECT_EQ(Num(o, "state"), dx > 0 ? 3 : 1);
    EXPECT_EQ(Plays(snd_move), dx > 0 ? 1 : 0);
    for (int32_t obj : {obj_original, obj_zazev, obj_solid, obj_warbro_effect}) Remove(obj);
    game.Step();
  }
}

// Moving on screen it leaves one after-image a step at depth 0; standing or off screen none.
TEST_F(TheOriginalTest, AMovingOriginalOnScreenLeavesATrail) {
  struct Case {
    double x, hspeed;
    int images;
  };
  const Case cases[] = {{120, 0.5, 3}, {120, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.hspeed);
    CInstance* o = Walking(k.x);
    game.SetVar(o, "hspeed", k.hspeed);
    game.SetVar(o, "state", 0);
    game.Step(3);
    EXPECT_EQ(game.Count(obj_warbro_effect), k.images);
    EXPECT_EQ(Num(o, "sprite_index"), spr_warbro_monster);
    EXPECT_EQ(Num(o, "image_index"), k.images ? 1 : 0);
    for (CInstance* e : game.Instances(obj_warbro_effect)) EXPECT_EQ(Num(e, "depth"), 0);
    for (int32_t obj : {obj_original, obj_solid, obj_warbro_effect}) Remove(obj);
    game.Step();
  }
}

// Its catch: every box gone, a roar once and the whole health bar; then it stands.
TEST_F(TheOriginalTest, TouchingThePlayerRoarsOnce) {
  game.Record({"audio_play_sound"});
  CInstance* o = game.Create(obj_original, 160, 96);
  game.SetVar(o, "state", 3);
  CInstance* p = Player(160, 96);
  game.SetVar(p, "invincible", 1);
  game.Create(obj_messagebox, 0, 0);
  double health = game.Global("health").real();
  game.ClearCalls();
  game.Perform(o, harness::ev::kCollision, obj_zazev, p);
  EXPECT_EQ(game.Count(obj_messagebox), 0);
  EXPECT_EQ(Plays(snd_roar), 1);
  EXPECT_EQ(Plays(snd_laugh), 0);
  EXPECT_EQ(game.Global("health").real(), health - 25);
  EXPECT_EQ(Num(o, "state"), -1);
}

// Off screen with the view's right edge past the axe, it jumps once to the axe's right, chasing left.
TEST_F(TheOriginalTest, OffScreenItJumpsAheadToTheAxeOnce) {
  double right = ViewRight();
  struct Case {
    const char* name;
    double axeX;
    bool onScreen, jumps;
  };
  const Case cases[] = {{"axe inside the view", right - 40, false, true},
                        {"axe past the view's edge", right + 40, false, false},
                        {"hunter on screen", right - 40, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CInstance* axe = game.Create(obj_axe, k.axeX, 80);
    CInstance* o = game.Create(obj_original, k.onScreen ? 100 : right + 300, 40);
    for (int alarm : {0, 1, 3, 10}) game.Builtin("alarm_set", {alarm, -1}, o);
    game.SetVar(o, "state", 0);
    game.Step();
    EXPECT_EQ(Num(o, "teleport"), k.jumps ? 1 : 0);
    if (k.jumps) {
      EXPECT_EQ(Num(o, "state"), 3);
      EXPECT_EQ(Num(o, "direct"), -1);
      EXPECT_NEAR(Num(o, "x"), Num(axe, "x") + 80, 0.5);
      // Once only: off screen again, it stays put.
      game.SetVar(o, "x", right + 300);
      game.SetVar(o, "hspeed", 0);
      game.Step();
      EXPECT_GT(Num(o, "x"), right + 250);
    }
    for (int32_t obj : {obj_original, obj_axe, obj_warbro_effect, obj_messagebox}) Remove(obj);
    game.Step();
  }
}

}  // namespace
