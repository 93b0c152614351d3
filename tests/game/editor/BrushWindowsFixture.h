// A fixture for the editor's brush and windows: a new level open in the editor room, and the
// editor controller's variables (section, size, cursor cell, gate) set as the controller sets them.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/game/harness/GameHarness.h"

namespace brushwindows {

using harness::Value;

class BrushWindowsFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Script("scr_init_globals");
    game.Script("scr_level_new");
    game.SetGlobal("section", "Main");
    game.GoTo(rm_editor);
    ASSERT_NE(Editor(), nullptr);
    toolbar_ = game.Count(obj_button);
    ASSERT_GT(toolbar_, 0u);
    UseSection("Main");
    SetScreen(200, 120);
  }

  CInstance* Editor() { return game.First(obj_editor); }
  // The buttons beyond the editor's own toolbar: the ones windows add. Fails when the toolbar
  // itself lost a button.
  size_t WindowButtons() {
    size_t all = game.Count(obj_button), toolbar = ToolbarButtons();
    EXPECT_EQ(toolbar, toolbar_) << "the toolbar changed";
    return all - toolbar;
  }
  size_t ToolbarButtons() {
    double id = game.Var(Editor(), "id").real();
    size_t n = 0;
    for (CInstance* b : game.Instances(obj_button)) {
      Value owner = game.Var(b, "notifyto");
      if (owner.isNumber() && owner.real() == id) ++n;
    }
    return n;
  }

  // The controller's view of the section being edited, as its room start leaves it.
  void UseSection(const std::string& name) {
    Value section = game.Builtin("ds_map_find_value", {game.Global("leveldata"), name});
    game.SetVar(Editor(), "section_data", section);
    game.SetVar(Editor(), "width", game.Builtin("ds_map_find_value", {section, "WIDTH"}));
    game.SetVar(Editor(), "height", game.Builtin("ds_map_find_value", {section, "HEIGHT"}));
    game.SetVar(Editor(), "ready", 0);
  }

  Value Map(const std::string& layer) {
    return game.Builtin("ds_map_find_value", {game.Var(Editor(), "section_data"), layer});
  }
  static std::string Key(int col, int row) { return std::to_string(col) + "," + std::to_string(row); }
  // The entry of a layer's cell, or "" when there is none.
  std::string Entry(const std::string& layer, const std::string& key) {
    Value v = game.Builtin("ds_map_find_value", {Map(layer), key});
    return v.isText() ? v.text() : std::string();
  }
  int Size(const std::string& layer) { return int(game.Builtin("ds_map_size", {Map(layer)}).real()); }

  // The mouse at a room point: the view moves there first when the point is off its middle, then
  // the controller's cursor (screen) and cell (room) follow, as its End Step makes them.
  void SetCursor(double roomX, double roomY) {
    double vx = game.GlobalAt("view_xview", 0).real(), vy = game.GlobalAt("view_yview", 0).real();
    if (roomX - vx < 32 || roomX - vx > 352) vx = std::floor(roomX / 16) * 16 - 192;
    if (roomY - vy < 48 || roomY - vy > 184) vy = std::floor(roomY / 16) * 16 - 96;
    game.SetGlobalAt("view_xview", 0, vx);
    game.SetGlobalAt("view_yview", 0, vy);
    SetScreen(int(roomX - vx), int(roomY - vy));
  }
  // The mouse at a point of the window (view-relative), the view left where it is.
  void SetScreen(int sx, int sy) {
    double vx = game.GlobalAt("view_xview", 0).real(), vy = game.GlobalAt("view_yview", 0).real();
    game.MouseMove(sx, sy);
    game.SetVar(Editor(), "x", sx);
    game.SetVar(Editor(), "y", sy);
    game.SetVar(Editor(), "xx", std::floor((vx + sx) / 16) * 16);
    game.SetVar(Editor(), "yy", std::floor((vy + sy) / 16) * 16);
  }
  // The cursor inside a cell, and a step for the brush to take it.
  void AtCell(int col, int row) {
    SetCursor(col * 16 + 5, row * 16 + 5);
    game.Step();
  }

  harness::Game game;
  size_t toolbar_ = 0;  // the toolbar's buttons, as the editor's start makes them
};

}  // namespace brushwindows
