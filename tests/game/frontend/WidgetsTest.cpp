// Buttons and the editor window frame draw themselves only in the GUI layer: their own empty Draw
// keeps the runner from drawing their sprites in the room.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/game/editor/EditorFixture.h"

namespace {

class WidgetsTest : public editor_test::EditorFixture {
 protected:
  WidgetsTest() : EditorFixture(PixelOptions()) {}
  static harness::Options PixelOptions() {
    harness::Options o;
    o.pixels = true;
    return o;
  }
  // The screen pixels of a rectangle, every other pixel.
  std::vector<uint32_t> Area(int x0, int y0, int x1, int y1) {
    std::vector<uint32_t> out;
    for (int y = y0; y < y1; y += 2)
      for (int x = x0; x < x1; x += 2) out.push_back(game.Pixel(x, y));
    return out;
  }
};

// With the view at (1000, 0) a widget first stands where neither its GUI picture nor a room drawing
// of its sprite could show, then moves to where only a room drawing would show: a button to
// (1100, 100), whose GUI picture is then off the screen while the room drawing would fall on
// (100, 100); a window frame to (1000, 209), whose GUI picture stays put above row 209 while the
// room drawing would fall below it. The screen must not change.
TEST_F(WidgetsTest, ButtonsAndWindowFramesAreNotDrawnInTheRoom) {
  struct Case {
    int32_t object;
    double x, y;
    int x0, y0, x1, y1;  // the screen area their room drawing would cover
  };
  const Case cases[] = {
      {obj_button, 1100, 100, 100, 100, 122, 122},
      {obj_button_toggle, 1100, 100, 100, 100, 142, 122},
      {obj_editor_window, 1000, 209, 0, 209, 364, 216},
  };
  Open({}, {1000, 0});
  ASSERT_EQ(ViewX(), 1000);
  ASSERT_EQ(ViewY(), 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.object);
    CInstance* widget = game.Create(k.object, k.x, 600);
    ASSERT_NE(widget, nullptr);
    game.Step(2);
    std::vector<uint32_t> before = Area(k.x0, k.y0, k.x1, k.y1);
    game.Step();
    ASSERT_EQ(Area(k.x0, k.y0, k.x1, k.y1), before) << "the area must be still";
    game.SetVar(widget, "y", k.y);
    game.Step();
    EXPECT_EQ(Area(k.x0, k.y0, k.x1, k.y1), before);
    game.Builtin("instance_destroy", {}, widget);
  }
}

}  // namespace
