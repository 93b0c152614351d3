// A played room for the world's objects: the game's tolerance, a fixture player, a floor, and the
// sounds started since the test began.
#pragma once

#include <gtest/gtest.h>

#include "tests/game/harness/CallCount.h"
#include "tests/game/harness/GameHarness.h"

namespace world_test {

using harness::Value;

class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Builtin("math_set_epsilon", {0.00001});
    game.Script("scr_level_new");
    // Entered as if after the first section: no level-start banner holding the world frozen.
    game.SetGlobal("zazevstart", 1);
    game.GoTo(rm_template);
    // The logo's timer would still take the game on to the title.
    game.Builtin("alarm_set", {4, -1}, game.First(obj_persistent));
    for (CInstance* p : game.Instances(obj_zazev)) game.Builtin("instance_destroy", {}, p);
    game.Record({"audio_play_sound", "event_user", "room_restart"});
  }

  // The one player, standing on a floor of solid cells, empty-handed and with its controls off, so
  // that it stays where it is put.
  CInstance* Player(double x, double y) {
    Floor(x - 16, y + 32, 2);
    CInstance* p = game.Create(obj_zazev, x, y);
    for (const char* v : {"holding", "state", "isduck", "stompstyle", "hspeed", "vspeed"}) game.SetVar(p, v, 0);
    game.SetVar(p, "disablecontrols", 1);
    game.SetVar(p, "direct", 1);
    return p;
  }
  // `cells` solid cells in a row from (x, y).
  void Floor(double x, double y, int cells) {
    for (int i = 0; i < cells; ++i) game.Create(obj_solid, x + 16 * i, y);
  }

  // How often the sound was started since the test began.
  int Played(int32_t sound) const { return harness::CountCalls(game, "audio_play_sound", sound); }
  // How often a user event was performed through event_user.
  int UserEvents(double n) const { return harness::CountCalls(game, "event_user", n); }

  // The instance of the object created at (x, y), or null.
  CInstance* MadeAt(int32_t object, double x, double y) {
    for (CInstance* i : game.Instances(object))
      if (game.Var(i, "xstart").real() == x && game.Var(i, "ystart").real() == y) return i;
    return nullptr;
  }
  double Num(CInstance* inst, const char* name) const { return game.Var(inst, name).real(); }

  harness::Game game;
};

}  // namespace world_test
