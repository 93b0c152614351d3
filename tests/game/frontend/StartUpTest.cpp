// The game-wide object: start-up values, the settings file, the logo sequence into the title and the
// main menu, display hotkeys and room transitions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "game/common/Keys.h"
#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;
using game::kAlt;
using game::kEnter;

CInstance* Keeper(harness::Game& game) { return game.First(obj_persistent); }

TEST(StartUpTest, CreateSetsTheGameUp) {
  harness::Game game;
  CInstance* p = Keeper(game);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(game.Room(), rm_logo);
  EXPECT_TRUE(game.Builtin("font_exists", {game.Global("font")}).truth());
  EXPECT_TRUE(game.Builtin("font_exists", {game.Global("wdigits")}).truth());
  Value digits = game.Global("rand");
  ASSERT_EQ(game.Builtin("ds_list_size", {digits}).real(), 10);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(game.Builtin("ds_list_find_value", {digits, i}).real(), i);
  EXPECT_EQ(game.Global("overlaysurf").real(), -1);
  EXPECT_EQ(game.Global("carrieditem").real(), -4);
  EXPECT_EQ(game.Global("section").text(), "MAIN");
  EXPECT_EQ(game.Var(p, "back").real(), -1);
  EXPECT_EQ(game.Var(p, "activeshader").real(), -1);
  EXPECT_EQ(game.Var(p, "depth").real(), -99);
  // Comparisons of the game allow 0.00001 from now on.
  EXPECT_TRUE(game.Builtin("math_get_epsilon").real() == 0.00001);
  // The library was bound at game start.
  EXPECT_GE(game.Global("dll_file_exists").real(), 0);
}

// The game font is proportional with separation -1: a glyph is as wide as the drawn columns of its
// frame in spr_spritefont, less one; the blank is as wide as the widest glyph. The digit font is not.
TEST(StartUpTest, TheGameFontIsProportional) {
  harness::Game game;
  struct Case {
    const char* text;
    double width;
  };
  const Case cases[] = {
      {"i", 2},            // columns 3-5
      {".", 2},            // columns 3-5
      {"l", 3},            // columns 3-6
      {"W", 6},            // columns 1-7
      {"Edit", 16},        // 5 + 4 + 2 + 5
      {"New Level", 44},   // the blank is 6 wide, like "W"
      {"", 0},
  };
  game.Builtin("draw_set_font", {game.Global("font")});
  for (const Case& c : cases) EXPECT_EQ(game.Builtin("string_width", {c.text}).real(), c.width) << c.text;
  game.Builtin("draw_set_font", {game.Global("wdigits")});
  EXPECT_EQ(game.Builtin("string_width", {"1"}).real(), 7);  // the sprite is 8 wide, separation -1
}

TEST(StartUpTest, LogoLeadsToTheTitleAndEnterToTheMainMenu) {
  harness::Game game;
  game.Step(150);
  EXPECT_EQ(game.Room(), rm_logo);
  EXPECT_EQ(game.GlobalAt("view_xview", 0).real(), 0);
  game.Step(70);  // 200 steps, then a 15-step fade: the view jumps to the second panel
  EXPECT_EQ(game.GlobalAt("view_xview", 0).real(), 384);
  game.Step(160);
  EXPECT_EQ(game.Room(), rm_title);
  game.Settle();
  game.Press(kEnter);
  game.Step();
  EXPECT_EQ(game.Room(), rm_mainmenu);
}

TEST(StartUpTest, EnterSkipsALogoPanelButAltEnterDoesNot) {
  harness::Game game;
  game.Step(5);
  game.KeyDown(kAlt);
  game.Press(kEnter);
  game.KeyUp(kAlt);
  game.Step(20);
  EXPECT_EQ(game.GlobalAt("view_xview", 0).real(), 0);  // Alt+Enter belongs to the display
  game.Press(kEnter);
  game.Step(20);
  EXPECT_EQ(game.GlobalAt("view_xview", 0).real(), 384);  // skipped to the fade and the second panel
}

// Settings.dat: three lines read at start and written back at game end. (This machine's display
// is the smallest there is, so a window of a scale above 1 is clamped to it and the default is 1;
// the chosen scale is kept.)
TEST(StartUpTest, SettingsAreReadAtStartAndWrittenAtTheEnd) {
  struct Case {
    const char* file;  // null: no file
    double fullscreen, filter, vsync;
    const char* written;
    double windowWidth = 0;  // 0: not checked
  };
  const Case cases[] = {
      {"1\n1\n1\n", 1, 1, 1, "1\n1\n1\n"},
      {"0\nabc\n1\n", 0, 0, 1, "0\n0\n1\n"},  // a line that is no number reads as 0
      {"0\n", 0, 0, 0, "0\n0\n0\n"},          // a truncated file: the missing lines read as 0
      {"0\n3\n0\n", 0, 3, 0, "0\n3\n0\n", 384},  // a scale larger than the display: the window only
      {nullptr, 0, 2, 0, "0\n2\n0\n", 384},      // no file: the default by the display, the window clamped
  };
  for (const Case& c : cases) {
    std::filesystem::path home = std::filesystem::temp_directory_path() /
                                 ("zb_settings_" + std::to_string(::getpid()));
    std::filesystem::remove_all(home);
    std::filesystem::path area;
    {
      harness::Game first({.dataHome = home});
      area = first.SaveArea();
      first.End();
    }
    std::filesystem::remove(area / "Settings.dat");
    if (c.file) std::ofstream(area / "Settings.dat") << c.file;
    harness::Game game({.dataHome = home});
    game.Step(2);  // alarm 5 applies them
    CInstance* p = Keeper(game);
    ASSERT_NE(p, nullptr) << (c.file ? c.file : "none");
    EXPECT_EQ(game.Var(p, "fullscreen").real(), c.fullscreen) << (c.file ? c.file : "none");
    EXPECT_EQ(game.Var(p, "filter").real(), c.filter) << (c.file ? c.file : "none");
    EXPECT_EQ(game.Var(p, "vsync").real(), c.vsync) << (c.file ? c.file : "none");
    if (c.windowWidth > 0) {
      EXPECT_EQ(game.Builtin("window_get_width").real(), c.windowWidth) << (c.file ? c.file : "none");
    }
    EXPECT_EQ(game.End(), 0);
    EXPECT_EQ(game.ReadSave("Settings.dat"), c.written) << (c.file ? c.file : "none");
    std::filesystem::remove_all(home);
  }
}

TEST(StartUpTest, AltHotkeysChangeTheSettingsWithABanner) {
  harness::Game game;
  game.Step(3);
  CInstance* p = Keeper(game);
  struct Case {
    int key;
    const char* variable;
    double value;
    const char* banner;
  };
  const Case cases[] = {{86, "vsync", 1, "VSync On"},   {86, "vsync", 0, "VSync Off"},
                        {71, "gamepad", 1, "Gamepad On"}, {70, "showfps", 1, "Gamepad On"},
                        {49, "filter", 1, "1X Scale"}};
  for (const Case& c : cases) {
    game.KeyDown(kAlt);
    game.Press(c.key);
    game.KeyUp(kAlt);
    EXPECT_EQ(game.Var(p, c.variable).real(), c.value) << c.variable;
    EXPECT_EQ(game.Var(p, "message").text(), c.banner) << c.variable;
  }
  game.Step(60);
  EXPECT_EQ(game.Var(p, "message").text(), "");
  // Alt+R: a fresh game at the title, the object and its settings kept.
  game.SetGlobal("coins", 9);
  double idBefore = game.Var(p, "id").real();
  game.KeyDown(kAlt);
  game.Press(82);
  game.KeyUp(kAlt);
  game.Step();
  EXPECT_EQ(game.Room(), rm_title);
  EXPECT_EQ(game.Global("coins").real(), 0);
  double id = idBefore;
  p = Keeper(game);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(game.Var(p, "id").real(), id);
  EXPECT_EQ(game.Var(p, "vsync").real(), 0);
}

// A room change: the old frame is frozen, the new room is frozen for 15 steps, then comes back.
TEST(StartUpTest, RoomChangesFadeThroughAFrozenWorld) {
  harness::Game game;
  game.Builtin("room_goto", {rm_mainmenu});
  game.Step(2);
  ASSERT_EQ(game.Room(), rm_mainmenu);
  CInstance* p = Keeper(game);
  EXPECT_EQ(game.Var(p, "mode").real(), 1);
  EXPECT_TRUE(game.Builtin("background_exists", {game.Var(p, "back")}).truth());
  EXPECT_EQ(game.Count(obj_mainmenu), 0u);  // deactivated
  game.Settle();
  EXPECT_EQ(game.Var(p, "mode").real(), 0);
  EXPECT_EQ(game.Count(obj_mainmenu), 1u);
  EXPECT_FALSE(game.Builtin("background_exists", {game.Var(p, "back")}).truth());
}

}  // namespace
