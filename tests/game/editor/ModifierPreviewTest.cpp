// Placed modifiers in the editor: their icon on the cell, and a text or destination shown instead
// while the mouse points at the cell and no window is open.
#include <gtest/gtest.h>

#include <string>

#include "game/common/Drawing.h"
#include "tests/game/editor/EditorFixture.h"
#include "tests/game/editor/TextLines.h"

namespace {

using harness::Value;
using game::kWhite;

constexpr double kDestinationBlue = 88 + 200 * 256 + 248 * 65536;  // 16304216
constexpr int kRow = 6;

struct Case {
  const char* value;
  int column;
  double sprite, frame, xOffset, blend;
  const char* hoverText;  // empty: the icon stays on hover
};
const Case kCases[] = {
    {"Star", 10, spr_star, 0, 0, kWhite, ""},
    {"TEXT:Hello", 12, spr_editor_modifier_icons, 35, 0, kWhite, "Hello"},
    {"DESTINATION:A1", 14, spr_editor_modifier_icons, 35, 0, kDestinationBlue, "A1"},
    {"Flamethrower", 16, spr_flamethrower, 0, 8, kWhite, ""},
    {"Written by hand", 18, spr_editor_modifier_icons, 35, 0, kWhite, ""},
};

// A wrapped text's words, one space apart: the wrap ends each word with a space and starts a line
// with "#".
std::string Words(const std::string& wrapped) {
  std::string out;
  bool gap = false;
  for (char ch : wrapped) {
    if (ch == ' ' || ch == '#') {
      gap = true;
      continue;
    }
    if (gap && !out.empty()) out += ' ';
    gap = false;
    out += ch;
  }
  return out;
}

class ModifierPreviewTest : public editor_test::EditorFixture {
 protected:
  void SetUp() override {
    Open(
        [&] {
          for (const Case& k : kCases) PutCell("MODIFIERS", std::to_string(k.column) + "," + std::to_string(kRow), k.value);
        },
        {64, 32});
    ASSERT_EQ(ViewX(), 64);
    ASSERT_EQ(ViewY(), 32);
    game.Record({"draw_sprite_ext", "draw_text", "draw_set_colour"});
  }
  // The mouse in a cell's middle area, and one frame drawn.
  void MouseOn(int column, int row) {
    game.ClearCalls();
    game.MouseMove(column * 16 + 5 - int(ViewX()), row * 16 + 5 - int(ViewY()));
    game.Step();
  }
  struct Drawn {
    int icons = 0;
    double frame = -1, blend = -1, alpha = -1;
    std::string text;
    double textColour = -1;
  };
  // What the last frame drew for the modifier of `k`: its icon in the room, its text on the screen.
  Drawn Of(const Case& k) {
    Drawn out;
    double x = k.column * 16.0, y = kRow * 16.0, colour = kWhite;
    for (const harness::Call& call : game.Calls()) {
      if (call.name == "draw_set_colour") colour = call.args[0].real();
      if (call.name == "draw_sprite_ext" && call.args[0].real() == k.sprite && call.args[2].real() == x + k.xOffset &&
          call.args[3].real() == y) {
        ++out.icons;
        out.frame = call.args[1].real();
        out.blend = call.args[7].real();
        out.alpha = call.args[8].real();
      }
      if (call.name == "draw_text" && call.args[0].real() == x - ViewX() && call.args[1].real() == y - ViewY()) {
        out.text = call.args[2].text();
        out.textColour = colour;
      }
    }
    return out;
  }
};

TEST_F(ModifierPreviewTest, EachModifierShowsItsIconAwayFromTheMouse) {
  MouseOn(8, 8);
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.value);
    Drawn d = Of(k);
    EXPECT_EQ(d.icons, 1);
    EXPECT_EQ(d.frame, k.frame);
    EXPECT_EQ(d.blend, k.blend);
    EXPECT_NEAR(d.alpha, 0.7, 1e-6);
    EXPECT_EQ(d.text, "");
  }
}

TEST_F(ModifierPreviewTest, UnderTheMouseATextReplacesTheIcon) {
  for (const Case& k : kCases) {
    SCOPED_TRACE(k.value);
    MouseOn(k.column, kRow);
    ASSERT_EQ(game.Var(Editor(), "ready").real(), 0);
    Drawn d = Of(k);
    bool text = std::string(k.hoverText).size() > 0;
    EXPECT_EQ(d.icons, text ? 0 : 1);
    EXPECT_EQ(Words(d.text), k.hoverText);
    if (text) { EXPECT_EQ(d.textColour, k.blend); }
    // Its neighbours two cells along are not hovered.
    for (const Case& other : kCases)
      if (&other != &k) { EXPECT_EQ(Of(other).icons, 1) << other.value; }
  }
  // The mouse leaves: the icon is back.
  MouseOn(8, 8);
  EXPECT_EQ(Of(kCases[1]).icons, 1);
  EXPECT_EQ(Of(kCases[1]).text, "");
}

TEST_F(ModifierPreviewTest, WithAWindowOpenTheIconStays) {
  Press(13 + 24 * 6, 7);  // the toolbar's Modifier
  ASSERT_EQ(game.Count(obj_ewindow_modifier), 1u);
  const Case& text = kCases[1];
  MouseOn(text.column, kRow);
  ASSERT_NE(game.Var(Editor(), "ready").real(), 0);
  Drawn d = Of(text);
  EXPECT_EQ(d.icons, 1);
  EXPECT_EQ(d.text, "");
}

TEST_F(ModifierPreviewTest, ALongTextShowsOnSeveralLinesWithinTheWidth) {
  std::string words = "a long text modifier that says a good deal more than fits on one line of the box";
  // Placed as the brush places one.
  CInstance* placed = game.Create(obj_editor_modifier, 20 * 16, kRow * 16);
  game.Script("scr_gen_modifier_editor", {game.Var(placed, "id"), "TEXT:" + words});
  const Case at{"", 20, spr_editor_modifier_icons, 35, 0, kWhite, ""};
  MouseOn(at.column, kRow);
  std::string shown = Of(at).text;
  ASSERT_NE(shown.find('#'), std::string::npos) << shown;
  EXPECT_EQ(Words(shown), words);
  EXPECT_LE(textlines::Widest(game, shown), 292);
  EXPECT_GT(textlines::Widest(game, shown), 146);  // the lines are filled, not broken at every word
}

}  // namespace
