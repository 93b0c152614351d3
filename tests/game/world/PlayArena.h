// A played section to put enemies, weapons, shots and effects in: an empty level in the play room,
// floors of obj_solid, and a player fixture with the variables other objects read of the player.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/common/Keys.h"
#include "tests/game/harness/CallCount.h"
#include "tests/game/harness/GameHarness.h"

namespace arena {

using harness::Value;

using game::kControl;
using game::kSpace;

class PlayArena : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Builtin("math_set_epsilon", {0.00001});
    game.Script("scr_init_globals");
    game.Script("scr_level_new");
    game.SetGlobal("section", "Main");
    game.SetGlobal("zazevstart", 1);
    game.GoTo(rm_template);
    // The logo's timer of the game-wide object must not take the test to the title.
    for (int alarm : {4, 6}) game.Builtin("alarm_set", {alarm, -1}, game.First(obj_persistent));
    game.Step(3);
    // Only the fixture's player takes part.
    for (CInstance* p : game.Instances(obj_zazev)) game.Builtin("instance_destroy", {}, p);
    game.Step();
  }

  // A row of 16-pixel obj_solid cells from x0 to x1 (inclusive of the cell at x1) with its top at y.
  void Floor(double x0, double x1, double y) {
    for (double x = x0; x <= x1; x += 16) game.Create(obj_solid, x, y);
  }

  // The player as other objects read it: standing, hands free, controls on, not invincible. It
  // stands on a floor of its own so that it stays where it is put.
  CInstance* Player(double x, double y, double direct = 1) {
    CInstance* p = game.Create(obj_zazev, x, y);
    struct Start {
      const char* name;
      double value;
    };
    for (const Start& v : {Start{"hspeed", 0}, Start{"vspeed", 0}, Start{"direct", direct}, Start{"state", 0},
                           Start{"isduck", 0}, Start{"stompstyle", 0}, Start{"disablecontrols", 0},
                           Start{"holding", 0}, Start{"invincible", 0}, Start{"damage", 1}, Start{"isswim", 0}})
      game.SetVar(p, v.name, v.value);
    return p;
  }

  Value Id(CInstance* inst) { return game.Var(inst, "id"); }
  double Num(CInstance* inst, const std::string& name) { return game.Var(inst, name).real(); }
  void UserEvent(CInstance* inst, int n) { game.Builtin("event_user", {n}, inst); }
  void Alarm(CInstance* inst, int n) { game.Builtin("event_perform", {2, n}, inst); }
  bool Exists(const Value& id) { return game.Builtin("instance_exists", {id}).truth(); }
  void Remove(int32_t object) {
    for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
  }
  // The frames of the body pieces of the sprite thrown so far, sorted.
  std::vector<double> PieceFrames(int32_t sprite) {
    std::vector<double> frames;
    for (CInstance* p : game.Instances(obj_bodypart))
      if (Num(p, "sprite_index") == sprite) frames.push_back(Num(p, "image_index"));
    std::sort(frames.begin(), frames.end());
    return frames;
  }

  // The recorded plays of a sound.
  int Plays(int32_t sound) const { return harness::CountCalls(game, "audio_play_sound", sound); }

  harness::Game game;
};

}  // namespace arena
