// A level document filled cell by cell, then entered as the section build makes it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "GameIds.h"
#include "tests/game/harness/GameHarness.h"

namespace arena {

class SectionArena : public ::testing::Test {
 protected:
  // A new level, its game-wide values as a new game sets them, to fill before Enter.
  void NewLevel() {
    game.Builtin("math_set_epsilon", {0.00001});
    game.Script("scr_init_globals");
    game.Script("scr_level_new");
  }
  // The main section's map of one kind (OBJECTS, TILES, MARKERS, ...).
  harness::Value Part(const char* key) {
    harness::Value main = game.Builtin("ds_map_find_value", {game.Global("leveldata"), "Main"});
    return game.Builtin("ds_map_find_value", {main, key});
  }
  void Put(const char* key, const std::string& cell, const char* name) {
    game.Builtin("ds_map_add", {Part(key), cell, name});
  }
  // The main section entered with the player at its start, the game-wide object's timers off.
  void Enter() {
    game.SetGlobal("section", "Main");
    game.SetGlobal("zazevstart", 1);
    game.GoTo(rm_template);
    for (int alarm : {4, 6}) game.Builtin("alarm_set", {alarm, -1}, game.First(obj_persistent));
    game.Step(2);
  }
  double Num(CInstance* i, const char* name) { return game.Var(i, name).real(); }

  harness::Game game;
};

}  // namespace arena
