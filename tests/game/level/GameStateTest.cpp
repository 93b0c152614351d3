// The game-wide state: start values, the reset before a play, and leaving a played level.
#include <gtest/gtest.h>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

struct Expect {
  const char* name;
  Value value;
};

void CheckGlobals(harness::Game& game, std::initializer_list<Expect> table) {
  for (const Expect& e : table) {
    Value v = game.Global(e.name);
    EXPECT_EQ(v.isText(), e.value.isText()) << e.name;
    EXPECT_EQ(v.text(), e.value.text()) << e.name;
  }
}

TEST(GameStateTest, InitGlobalsGivesTheStartValues) {
  harness::Game game;
  // Values a previous game left behind, and ones the script must not touch.
  game.SetGlobal("coins", 12);
  game.SetGlobal("section", "Bonus");
  game.SetGlobal("levelmusic", 7);
  game.SetGlobal("carrieditem", 33);
  game.SetGlobal("shallihold", 2);
  game.Script("scr_init_globals");
  CheckGlobals(game, {{"coins", 0}, {"health", 25}, {"score", 0}, {"ammo", 0}, {"zazevstart", 0}, {"clear", 0},
                      {"powerup", 1}, {"checkpoint_x", -4}, {"checkpoint_y", -4}, {"checkpoint_section", "Main"},
                      {"post_section", ""}, {"postchange", -1}, {"postx", 0}, {"posty", 0}, {"vuruz", 0},
                      {"ycolor", 0}, {"died", 0}, {"star", 0}, {"onoffblock", 0}, {"onoffblockprev", 0},
                      {"waterlevelprev", -1}, {"leveldata", -4}, {"level_list", -4}, {"levelname", ""},
                      {"section", "MAIN"}, {"gamemode", 0}, {"challenge", 0}, {"challenge_count", 0},
                      {"levelmusic", 7}, {"carrieditem", 33}, {"shallihold", 2}});
  EXPECT_EQ(game.GlobalAt("rememberview", 0).real(), 0);
  EXPECT_EQ(game.GlobalAt("rememberview", 1).real(), 0);
}

// A play starts clean but keeps the on/off state of the last checkpoint.
TEST(GameStateTest, ClearvarsResetsAPlayAndKeepsTheCheckpointSwitchState) {
  harness::Game game;
  game.Script("scr_init_globals");
  for (const char* name : {"zazevstart", "star", "died", "vuruz", "ammo", "clear", "coins", "shallihold"})
    game.SetGlobal(name, 5);
  game.SetGlobal("onoffblockprev", 1);
  game.SetGlobal("onoffblock", 0);
  game.SetGlobal("checkpoint_section", "Bonus");
  game.SetGlobal("gamemode", 1);
  game.SetGlobal("health", 3);
  game.Script("scr_clearvars");
  CheckGlobals(game, {{"zazevstart", 0}, {"carrieditem", -4}, {"carriedsprite", -4}, {"shallihold", 0},
                      {"star", 0}, {"onoffblock", 1}, {"onoffblockprev", 1}, {"waterlevelprev", -1}, {"died", 0},
                      {"vuruz", 0}, {"postchange", -1}, {"health", 25}, {"ammo", 0}, {"clear", 0}, {"score", 0},
                      {"coins", 0}, {"checkpoint_x", -4}, {"checkpoint_y", -4}, {"checkpoint_section", "Main"},
                      {"post_section", ""}, {"gamemode", 1}});
}

// Where scr_return goes: the editor (remembering the view) for a play started there, else the menu.
TEST(GameStateTest, ReturnGoesToTheEditorOrTheMainMenu) {
  struct Case {
    const char* what;
    Value gamemode;
    int32_t room;
    bool remembers;
  };
  const Case cases[] = {{"from the editor", 0, rm_editor, true},
                        {"within the tolerance", 0.000001, rm_editor, true},
                        {"from the main menu", 1, rm_mainmenu, false},
                        {"not a number", "0", rm_mainmenu, false}};
  for (const Case& c : cases) {
    harness::Game game;
    game.Script("scr_init_globals");
    game.Builtin("math_set_epsilon", {0.00001});
    game.GoTo(rm_template);
    game.SetGlobalAt("view_xview", 0, 48);
    game.SetGlobalAt("view_yview", 0, 16);
    game.SetGlobal("gamemode", c.gamemode);
    game.SetGlobal("powerup", 5);
    game.Script("scr_return");
    game.Step();
    EXPECT_EQ(game.Room(), c.room) << c.what;
    EXPECT_EQ(game.Global("powerup").real(), 1) << c.what;
    if (c.remembers) {
      // The editor opens where the play left the view, and uses the remembered view only once.
      EXPECT_EQ(game.GlobalAt("view_xview", 0).real(), 48) << c.what;
      EXPECT_EQ(game.GlobalAt("view_yview", 0).real(), 16) << c.what;
    }
    EXPECT_EQ(game.GlobalAt("rememberview", 0).real(), 0) << c.what;
    EXPECT_EQ(game.GlobalAt("rememberview", 1).real(), 0) << c.what;
  }
}

// A held Control key is released and forgotten, so the next room sees it up until pressed again.
TEST(GameStateTest, ReturnReleasesControlAndForgetsKeys) {
  harness::Game game;
  game.Script("scr_init_globals");
  game.GoTo(rm_template);
  game.KeyDown(17);
  game.KeyDown(65);
  game.Step();
  ASSERT_TRUE(game.Builtin("keyboard_check", {17}).truth());
  game.SetGlobal("gamemode", 1);
  game.Script("scr_return");
  EXPECT_FALSE(game.Builtin("keyboard_check", {17}).truth());
  EXPECT_FALSE(game.Builtin("keyboard_check", {65}).truth());
  game.Step();
  EXPECT_EQ(game.Room(), rm_mainmenu);
  EXPECT_FALSE(game.Builtin("keyboard_check", {17}).truth());
}

}  // namespace
