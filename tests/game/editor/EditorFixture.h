// A new level open in the editor room, with helpers to reach its section and the controller.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

#include "tests/game/harness/CallCount.h"
#include "tests/game/harness/GameHarness.h"

namespace editor_test {

using harness::Value;

class EditorFixture : public ::testing::Test {
 protected:
  explicit EditorFixture(harness::Options options = {}) : game(options) {}
  // A new level "t" with the cursor in the middle of the screen (away from the scrolling bands and
  // the toolbar); `prepare` may change the section "Main" before the editor builds it. The view
  // starts at `view` (the remembered view of a play that started in the editor). An editor that is
  // open already is left for the main menu first.
  void Open(const std::function<void()>& prepare = {}, std::pair<double, double> view = {0, 0}) {
    ASSERT_TRUE(game.started());
    // The logo's timers run on after a test leaves the logo early: 200 steps after the start they
    // would take a transition snapshot, move view 0 and later go to the title.
    if (CInstance* persistent = game.First(obj_persistent))
      for (int alarm : {4, 6, 7}) game.Builtin("alarm_set", {alarm, -1}, persistent);
    if (game.Room() == rm_editor) game.GoTo(rm_mainmenu);
    game.SetGlobalAt("rememberview", 0, view.first);
    game.SetGlobalAt("rememberview", 1, view.second);
    game.Script("scr_level_new");
    game.SetGlobal("levelname", "t");
    game.SetGlobal("section", "Main");
    if (prepare) prepare();
    game.MouseMove(192, 108);
    game.GoTo(rm_editor);
    ASSERT_NE(Editor(), nullptr);
  }
  Value Section() { return game.Builtin("ds_map_find_value", {game.Global("leveldata"), "Main"}); }
  Value Get(const char* key) { return game.Builtin("ds_map_find_value", {Section(), key}); }
  void Put(const char* key, const Value& v) { game.Builtin("ds_map_replace", {Section(), key, v}); }
  Value Map(const char* key) { return Get(key); }
  void PutCell(const char* map, const std::string& cell, const Value& v) {
    game.Builtin("ds_map_replace", {Map(map), cell, v});
  }
  bool HasCell(const char* map, const std::string& cell) {
    return game.Builtin("ds_map_exists", {Map(map), cell}).truth();
  }
  CInstance* Editor() { return game.First(obj_editor); }
  double EditorVar(const char* name) { return game.Var(Editor(), name).real(); }
  double ViewX() { return game.GlobalAt("view_xview", 0).real(); }
  double ViewY() { return game.GlobalAt("view_yview", 0).real(); }
  // The number of times a sound was started since the last ClearCalls (needs Record of audio_play_sound).
  int Played(int32_t sound) { return harness::CountCalls(game, "audio_play_sound", sound); }
  // Releases the left button over a button at screen (x, y): the button tells its owner.
  void Press(double x, double y) { game.Click(int(x) + 4, int(y) + 4); }
  harness::Game game;
};

}  // namespace editor_test
