// The message box over a play, and the editor window frame with its buttons.
#include <gtest/gtest.h>

#include <string>

#include "game/common/Keys.h"
#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;
using game::kShift;

class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    game.Script("scr_init_globals");
    game.GoTo(rm_template);
    player = game.Create(obj_zazev, 100, 100);
    for (const char* v : {"invincible", "disablecontrols", "skidnow"}) game.SetVar(player, v, 0);
  }
  // A box as its creators make it: created, its variables set in the same step, opened a step later.
  CInstance* Open(const std::string& msg, double spk = -1, double sel = -1) {
    CInstance* box = game.Create(obj_messagebox, 0, 0);
    game.SetVar(box, "msg", msg);
    game.SetVar(box, "spk", spk);
    game.SetVar(box, "sel", sel);
    game.Step();
    return box;
  }
  void ExpectFrozen(bool frozen) {
    EXPECT_EQ(game.Var(player, "invincible").real(), frozen ? 1 : 0);
    EXPECT_EQ(game.Var(player, "disablecontrols").real(), frozen ? 1 : 0);
    EXPECT_EQ(game.Var(player, "skidnow").real(), frozen ? 2 : 0);
  }
  harness::Game game;
  CInstance* player = nullptr;
};

TEST_F(MessageBoxTest, ShiftCompletesThePageThenClosesTheBox) {
  CInstance* box = Open("Hello there!");
  ExpectFrozen(true);
  EXPECT_EQ(game.Var(box, "showing").real(), 1);
  EXPECT_EQ(game.Var(box, "name").text(), "");
  double length = game.Builtin("string_length", {game.Var(box, "text")}).real();
  EXPECT_LT(game.Var(box, "a").real(), length);  // still typing
  game.Press(kShift);
  EXPECT_EQ(game.Var(box, "a").real(), length + 1);  // the whole page at once
  game.Press(kShift);
  EXPECT_EQ(game.Count(obj_messagebox), 0u);
  ExpectFrozen(false);
}

TEST_F(MessageBoxTest, ALongMessageIsShownInPages) {
  std::string msg;
  for (int i = 0; i < 120; ++i) msg += "word" + std::to_string(i) + " ";  // more than a page
  CInstance* box = Open(msg);
  std::string first = game.Var(box, "text").text();
  std::string rest = game.Var(box, "new_text").text();
  ASSERT_FALSE(rest.empty());
  EXPECT_LE(game.Builtin("string_height", {first}).real(), 54);
  game.Press(kShift);  // complete
  game.Press(kShift);  // next page
  EXPECT_EQ(game.Count(obj_messagebox), 1u);
  EXPECT_EQ(game.Var(box, "a").real() <= 2, true);  // typing starts again
  EXPECT_NE(game.Var(box, "text").text(), first);
}

// The message is wrapped at 292 pixels of the game font: a line ends before the word that would
// make it wider. Narrow words fit more on a line than wide ones.
TEST_F(MessageBoxTest, TheMessageWrapsAtTheWidthOfItsWords) {
  auto lines = [&](const std::string& word) {
    std::string msg;
    for (int i = 0; i < 30; ++i) msg += word + " ";
    CInstance* box = Open(msg);
    std::string text = game.Var(box, "text").text() + game.Var(box, "new_text").text();
    game.Builtin("instance_destroy", {}, box);
    std::vector<std::string> out;
    for (size_t at = 0, next; at < text.size(); at = next + 1) {
      next = text.find('#', at);
      if (next == std::string::npos) next = text.size();
      out.push_back(text.substr(at, next - at));
    }
    return out;
  };
  game.Builtin("draw_set_font", {game.Global("font")});
  for (const char* word : {"ill", "Wow", "mmmmmmmm"}) {
    SCOPED_TRACE(word);
    auto wrapped = lines(word);
    ASSERT_GT(wrapped.size(), 1u);
    const double wordWidth = game.Builtin("string_width", {std::string(word) + " "}).real();
    for (size_t i = 0; i + 1 < wrapped.size(); ++i) {
      double width = game.Builtin("string_width", {wrapped[i]}).real();
      EXPECT_LE(width, 292) << wrapped[i];
      EXPECT_GT(width + wordWidth, 292) << wrapped[i];
    }
  }
  // "ill " is 2 + 3 + 3 + 6 = 14 pixels: 20 words to a line, where a fixed 9-pixel font takes 8.
  EXPECT_EQ(lines("ill").front(), [] { std::string l; for (int i = 0; i < 20; ++i) l += "ill "; return l; }());
}

TEST_F(MessageBoxTest, SpeakerNames) {
  struct Case {
    double spk, sel, powerup;
    const char* name;
  };
  for (const Case& c : {Case{3, 1, 1, "Raspberry"}, Case{-1, 0, 2, "Blackberry"}, Case{8, 1, 1, "Monster"},
                        Case{0, 1, 1, "Durian"}, Case{9, -1, 1, ""}}) {
    game.SetGlobal("powerup", c.powerup);
    CInstance* box = Open("Hi", c.spk, c.sel);
    EXPECT_EQ(game.Var(box, "name").text(), c.name) << c.spk << " " << c.sel;
    game.Builtin("instance_destroy", {}, box);
  }
}

// A listener that is gone cannot close the box: it closes itself and frees the player.
TEST_F(MessageBoxTest, ABoxWhoseListenerIsGoneClosesItself) {
  CInstance* npc = game.Create(obj_goomba, 0, 0);
  CInstance* box = game.Create(obj_messagebox, 0, 0);
  game.SetVar(box, "msg", "Bye");
  game.SetVar(box, "listener", game.Var(npc, "id"));
  game.Step();
  game.Builtin("instance_destroy", {}, npc);
  game.Press(kShift);
  game.Press(kShift);
  EXPECT_EQ(game.Count(obj_messagebox), 0u);
  ExpectFrozen(false);
}

// The editor room with a new level open, and the editor controller it holds: its End Step puts
// the cursor where the mouse is.
CInstance* OpenEditor(harness::Game& game) {
  game.Script("scr_init_globals");
  game.Script("scr_level_new");
  game.SetGlobal("section", "Main");
  game.GoTo(rm_editor);
  return game.First(obj_editor);
}

// The frame owns the buttons addressed to it; Close takes them all along.
TEST(WindowFrameTest, CloseDestroysTheWindowAndItsButtons) {
  harness::Game game;
  CInstance* cursor = OpenEditor(game);  // the cursor: a child of obj_cursorparent
  ASSERT_NE(cursor, nullptr);
  size_t toolbar = game.Count(obj_button);  // the editor's own toolbar
  CInstance* window = game.Create(obj_ewindow_control, 0, 0);
  Value id = game.Var(window, "id");
  CInstance* other = game.Create(obj_button, 10, 10);
  game.SetVar(other, "notifyto", -4);
  size_t buttons = game.Count(obj_button);
  EXPECT_GE(buttons, toolbar + 2);
  // The cursor over the Close button at (349, 39), then a click.
  game.MouseMove(355, 45);
  game.Step();
  game.MouseDown(1);
  game.Step();
  game.MouseUp(1);
  game.Step();
  EXPECT_EQ(game.ById(id.real()), nullptr);
  EXPECT_EQ(game.Count(obj_button), toolbar + 1);  // only the toolbar and the button of nobody are left
}

TEST(ButtonTest, AToggleFlipsAndTellsItsOwner) {
  harness::Game game;
  ASSERT_NE(OpenEditor(game), nullptr);  // the cursor: a child of obj_cursorparent
  CInstance* toggle = game.Create(obj_button_toggle, 100, 100);
  game.SetVar(toggle, "notifyto", -4);
  game.MouseMove(105, 105);
  game.Step();
  EXPECT_EQ(game.Var(toggle, "image_index").real(), 1);  // hovered
  game.MouseDown(1);
  game.Step();
  EXPECT_EQ(game.Var(toggle, "image_index").real(), 2);  // held
  game.MouseUp(1);
  game.Step();
  EXPECT_EQ(game.Var(toggle, "toggle").real(), 1);
  game.MouseDown(1);
  game.Step();
  game.MouseUp(1);
  game.Step();
  EXPECT_EQ(game.Var(toggle, "toggle").real(), 0);
  game.MouseMove(300, 105);
  game.Step();
  EXPECT_EQ(game.Var(toggle, "image_index").real(), 0);
}

}  // namespace
