// What the editor controller draws: the cell highlight, the shade outside the section and its
// outline, the cursor and the tooltip, and the flashlight with its wheel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/editor/EditorFixture.h"

namespace {

using editor_test::EditorFixture;
using harness::Value;

// Steps the editor with its drawing calls recorded and compares their arguments with exact
// coordinates and colours. Frame() leaves just one step in the call log, and Rectangles() pairs
// each rectangle in it with the colour set before it; the wheel and flashlight tests run the
// editor's events directly instead. Colours are red + green * 256 + blue * 65536, so kShade is the
// grey 48, 48, 48.
constexpr double kGreen = 128 * 256, kRed = 255, kShade = 48 + 48 * 256 + 48 * 65536;

class EditorDrawTest : public EditorFixture {
 protected:
  // The rectangles drawn in the last step, each with the colour in force.
  struct Rect {
    double x1, y1, x2, y2;
    bool outline;
    double colour;
    bool operator==(const Rect&) const = default;
  };
  std::vector<Rect> Rectangles() {
    std::vector<Rect> out;
    // Stays -1 until the step sets a colour, so a rectangle drawn before that matches none of the
    // expected colours.
    double colour = -1;
    for (const harness::Call& call : game.Calls()) {
      if (call.name == "draw_set_colour") colour = call.args[0].real();
      if (call.name == "draw_rectangle")
        out.push_back({call.args[0].real(), call.args[1].real(), call.args[2].real(), call.args[3].real(),
                       call.args[4].truth(), colour});
    }
    return out;
  }
  bool Drew(const Rect& r) {
    for (const Rect& d : Rectangles())
      if (d == r) return true;
    return false;
  }
  void Frame() {
    game.Record({"draw_set_colour", "draw_rectangle", "draw_sprite", "draw_text", "draw_sprite_ext"});
    // Cleared right before the step, so that Calls() holds this one frame and nothing from the
    // set-up.
    game.ClearCalls();
    game.Step();
  }
};

TEST_F(EditorDrawTest, HighlightIsGreenRedWhileErasingAndOffOverTheToolbar) {
  Open();
  game.MouseMove(37, 70);
  game.Step();
  Frame();
  // The mouse at (37, 70) is in the cell at 2 * 16 = 32 and 4 * 16 = 64; the far corner is
  // inclusive, hence 47 and 79.
  EXPECT_TRUE(Drew({32, 64, 47, 79, false, kGreen}));
  game.MouseDown(2);
  Frame();
  EXPECT_TRUE(Drew({32, 64, 47, 79, false, kRed}));
  game.MouseUp(2);
  Frame();
  EXPECT_TRUE(Drew({32, 64, 47, 79, false, kGreen}));
  game.MouseMove(40, 20);
  game.Step();
  Frame();
  for (const Rect& r : Rectangles()) EXPECT_FALSE(r.colour == kGreen || r.colour == kRed);
}

TEST_F(EditorDrawTest, ShadeCoversWhatLiesOutsideTheSectionAndTheOutlineStays) {
  struct Case {
    const char* name;
    double width, viewX, viewY;
    std::vector<Rect> shades;
  };
  // The view is 384 x 216. From (-160, -120) it ends at (224, 96), with one strip on the left and
  // then one on top; the order is compared too. A section 24 cells wide is 384 pixels, exactly the
  // view, so moving by 1 uncovers the strip from 384 to 385.
  const Case cases[] = {
      {"top left corner", 250, -160, -120, {{-160, -120, 0, 96, false, kShade}, {-160, -120, 224, 0, false, kShade}}},
      {"24 wide from 0", 24, 0, 0, {}},
      {"24 wide from 1", 24, 1, 0, {{384, 0, 385, 216, false, kShade}}},
      // 32 rows end at 512; the view reaches 416 + 216.
      {"bottom", 250, 0, 416, {{0, 512, 384, 632, false, kShade}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open([&] { Put("WIDTH", c.width); }, {c.viewX, c.viewY});
    Frame();
    std::vector<Rect> shades;
    for (const Rect& r : Rectangles())
      if (r.colour == kShade) shades.push_back(r);
    EXPECT_EQ(shades, c.shades);
    ASSERT_FALSE(Rectangles().empty());
    // The white outline has to be the last rectangle, so that no shade covers it; a width of 250
    // ends at 250 * 16 = 4000.
    EXPECT_EQ(Rectangles().back(), (Rect{0, 0, c.width * 16, 512, true, 16777215}));
  }
}

TEST_F(EditorDrawTest, CursorShowsFrameOneWhileABrushIsArmed) {
  Open();
  game.Create(obj_editor_sticky, 0, 0);
  // image_speed is 0.15, so over eight steps a running animation would move by 1.2 frames and
  // leave frame 1.
  for (int i = 0; i < 8; ++i) {
    Frame();
    bool seen = false;
    for (const harness::Call& call : game.Calls())
      if (call.name == "draw_sprite" && call.args[0].real() == spr_target) {
        seen = true;
        EXPECT_EQ(call.args[1].real(), 1);
        EXPECT_EQ(call.args[2].real(), 192);
        EXPECT_EQ(call.args[3].real(), 108);
      }
    EXPECT_TRUE(seen);
  }
}

TEST_F(EditorDrawTest, TooltipFollowsTheCursorAndStaysInsideTheRightEdge) {
  Open();
  struct Case {
    int x;
    const char* text;
  };
  for (const Case& c : {Case{20, "Control"}, Case{368, "Quit"}}) {
    SCOPED_TRACE(c.text);
    game.MouseMove(c.x, 15);
    game.Step(2);
    Frame();
    double width = game.Builtin("string_width", {c.text}).real();
    bool drawn = false;
    for (const harness::Call& call : game.Calls())
      if (call.name == "draw_text" && call.args[2].text() == c.text) {
        drawn = true;
        // At x 20 the text starts at 28. At 368 it would start at 376, so a text wider than 6
        // pixels moves left to end 2 pixels before 384.
        EXPECT_EQ(call.args[0].real(), std::min(c.x + 8.0, 384 - width - 2));
        EXPECT_EQ(call.args[1].real(), 23);
      }
    EXPECT_TRUE(drawn);
  }
  // Off the buttons there is no tooltip.
  game.MouseMove(192, 108);
  game.Step();
  Frame();
  for (const harness::Call& call : game.Calls())
    if (call.name == "draw_text") { EXPECT_NE(call.args[2].text(), "Quit"); }
}

TEST_F(EditorDrawTest, WheelStepsTheFlashlightByEightWithinZeroAnd128) {
  Open();
  // Runs the mouse event directly: subtype 60 adds 8 and 61 takes 8 away.
  auto wheel = [&](int subtype) { game.Builtin("event_perform", {6, subtype}, Editor()); };
  wheel(60);
  EXPECT_EQ(EditorVar("flashlight"), 128);
  for (int i = 0; i < 16; ++i) wheel(61);
  EXPECT_EQ(EditorVar("flashlight"), 0);
  wheel(61);
  EXPECT_EQ(EditorVar("flashlight"), 0);
  wheel(60);
  EXPECT_EQ(EditorVar("flashlight"), 8);
}

TEST_F(EditorDrawTest, FlashlightLightsAroundTheCursorOnlyOverTheLevel) {
  Open();
  game.SetVar(Editor(), "flashlight", 64);
  game.Record({"draw_sprite_ext"});
  game.Builtin("event_user", {14}, Editor());
  ASSERT_EQ(game.Calls().size(), 1u);
  std::vector<double> args;
  for (const Value& v : game.Calls()[0].args) args.push_back(v.real());
  EXPECT_EQ(args, (std::vector<double>{double(spr_megadark), 0, 192, 108, 1, 1, 0, 64 + 64 * 256 + 64 * 65536, 1}));
  game.ClearCalls();
  // No step follows, so ready is not worked out again from the mouse before the event runs.
  game.SetVar(Editor(), "ready", 1);
  game.Builtin("event_user", {14}, Editor());
  EXPECT_TRUE(game.Calls().empty());
}

}  // namespace
