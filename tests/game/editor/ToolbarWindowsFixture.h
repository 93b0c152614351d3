// The editor with a new level, and its catalogue windows opened and used as a user does: toolbar
// buttons and icons clicked with the mouse, texts typed on the keyboard.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/editor/EditorFixture.h"
#include "tests/game/editor/WindowButtons.h"

namespace toolbarwindows {

using harness::Value;
using windowbuttons::Button;

// The toolbar's buttons that open the windows.
constexpr int kItem = 2, kBlock = 3, kWarp = 5, kModifier = 6;

class ToolbarWindowsFixture : public editor_test::EditorFixture {
 protected:
  void SetUp() override { Open(); }

  // Clicks toolbar button `tool` and gives the window it opened.
  CInstance* OpenWindow(int tool, int32_t window) {
    Press(13 + 24 * tool, 7);
    CInstance* w = game.First(window);
    EXPECT_NE(w, nullptr);
    return w;
  }
  std::vector<Button> Buttons(CInstance* w) { return windowbuttons::Owned(game, w); }
  std::vector<Button> Icons(CInstance* w) { return windowbuttons::Icons(game, w); }
  std::vector<Button> Tabs(CInstance* w) { return windowbuttons::Tabs(game, w); }
  // Clicks the window's button with this tooltip.
  void Choose(CInstance* w, const std::string& tooltip) {
    for (const Button& b : Buttons(w))
      if (b.text == tooltip) return Press(b.x, b.y);
    ADD_FAILURE() << "no button \"" << tooltip << "\"";
  }
  // Every button that is not the editor's toolbar.
  size_t WindowButtons() {
    double editor = game.Var(Editor(), "id").real();
    size_t n = 0;
    for (CInstance* b : game.Instances(obj_button))
      if (game.Var(b, "notifyto").real() != editor) ++n;
    return n;
  }
  // The armed brush's mode, value and map.
  void ExpectBrush(double mode, const std::string& name, const char* layer) {
    ASSERT_EQ(game.Count(obj_editor_sticky), 1u) << name;
    CInstance* b = game.First(obj_editor_sticky);
    EXPECT_EQ(game.Var(b, "mode").real(), mode) << name;
    EXPECT_EQ(game.Var(b, "o_name").text(), name);
    EXPECT_EQ(game.Var(b, "current_map").real(), Map(layer).real()) << name;
  }
  // Drops the brush, as the toolbar's Clear Selection does.
  void Disarm() {
    for (CInstance* b : game.Instances(obj_editor_sticky)) game.Builtin("instance_destroy", {}, b);
    game.Step();
  }
};

}  // namespace toolbarwindows
