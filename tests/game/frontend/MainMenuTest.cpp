// The main menu: the level list with search and Randomize, the New Level dialog, and Play and Edit.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

class MainMenuTest : public ::testing::Test {
 protected:
  void Open(std::initializer_list<const char*> levels) {
    ASSERT_TRUE(game.started());
    for (const char* name : levels) {
      game.Script("scr_level_new");
      ASSERT_TRUE(game.Script("scr_level_save", {name}).truth()) << name;
    }
    game.GoTo(rm_mainmenu);
  }
  CInstance* Menu() { return game.First(obj_mainmenu); }
  // The entries' names from the top of the column down, with their y.
  std::vector<std::pair<double, std::string>> Column() {
    std::vector<std::pair<double, std::string>> out;
    for (CInstance* e : game.Instances(obj_mainmenu_level))
      out.push_back({game.Var(e, "y").real(), game.Var(e, "name").text()});
    std::sort(out.begin(), out.end());
    return out;
  }
  std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (auto& [y, name] : Column()) out.push_back(name);
    return out;
  }
  // Clicks a fixed button in the room (view at the top).
  void ClickAt(double roomX, double roomY) { game.Click(int(roomX) + 4, int(roomY) + 4); }
  void ClickEntry(const std::string& name, bool play) {
    for (auto& [y, n] : Column())
      if (n == name) return ClickAt(play ? 285 : 329, y + 3);
    ADD_FAILURE() << "no entry " << name;
  }
  harness::Game game;
};

// Every label lies inside its button, in the menu and in the New Level dialog.
TEST_F(MainMenuTest, EveryLabelFitsItsButton) {
  Open({"a"});
  game.Record({"draw_text"});
  auto labels = [&] {
    game.ClearCalls();
    game.Step();
    std::vector<std::pair<double, std::string>> out;
    for (const auto& call : game.Calls())
      if (call.args.size() == 3 && call.args[2].isText()) out.push_back({call.args[0].real(), call.args[2].text()});
    return out;
  };
  struct Button {
    const char* label;
    double x;
    int sprite;
  };
  auto check = [&](const std::vector<Button>& buttons) {
    auto drawn = labels();
    game.Builtin("draw_set_font", {game.Global("font")});
    for (const Button& b : buttons) {
      auto at = std::find_if(drawn.begin(), drawn.end(), [&](const auto& d) { return d.second == b.label; });
      ASSERT_NE(at, drawn.end()) << b.label;
      double width = game.Builtin("string_width", {b.label}).real();
      double right = b.x + game.Builtin("sprite_get_width", {b.sprite}).real();
      EXPECT_GT(at->first, b.x) << b.label;
      EXPECT_LT(at->first + width, right) << b.label << " ends at " << at->first + width << ", its button at " << right;
    }
  };
  check({{"New Level", 13, spr_button_l}, {"Randomize", 288, spr_button_l}, {"Play", 285, spr_button_m},
         {"Edit", 329, spr_button_m}});
  ClickAt(13, 7);  // New Level
  game.Step();
  check({{"Cancel", 13, spr_button_l}, {"Create", 288, spr_button_l}});
}

TEST_F(MainMenuTest, ListsEveryLevelInFolderOrderAndForgetsTheOpenLevel) {
  Open({"b", "a", "c"});
  EXPECT_EQ(game.Builtin("ds_exists", {game.Global("leveldata"), 1}).truth(), false);
  EXPECT_EQ(game.Global("leveldata").real(), -4);  // noone: no document
  auto column = Column();
  ASSERT_EQ(column.size(), 3u);
  const double ys[] = {36, 68, 100};
  const char* names[] = {"a", "b", "c"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(column[i].first, ys[i]);
    EXPECT_EQ(column[i].second, names[i]);
  }
  EXPECT_EQ(game.Global("section").text(), "Main");
  EXPECT_EQ(game.Global("powerup").real(), 1);
  // Two buttons per entry and two in the header.
  EXPECT_EQ(game.Count(obj_button_fixed), 8u);
}

TEST_F(MainMenuTest, SearchFiltersIgnoringCaseAndClosesTheGaps) {
  Open({"Cabin", "A-b", "LAB", "zzz"});
  game.Type("ab");
  EXPECT_EQ(game.Var(game.ById(game.Var(Menu(), "readkeys").real()), "words").text(), "ab");
  EXPECT_EQ(Names(), (std::vector<std::string>{"Cabin", "LAB"}));
  EXPECT_EQ(Column()[0].first, 36);
  EXPECT_EQ(Column()[1].first, 68);
  // Old entries went with their buttons.
  EXPECT_EQ(game.Count(obj_button_fixed), 2u + 4u);
  game.Press(8);  // Backspace
  game.Press(8);
  EXPECT_EQ(Names().size(), 4u);
}

TEST_F(MainMenuTest, TextEntryRefusesFileNameCharacters) {
  Open({});
  game.Type("a/b:c#d e");
  CInstance* reader = game.ById(game.Var(Menu(), "readkeys").real());
  EXPECT_EQ(game.Var(reader, "words").text(), "abcd e");
  // Control held: nothing is typed.
  game.KeyDown(17);
  game.Type("x");
  game.KeyUp(17);
  EXPECT_EQ(game.Var(reader, "words").text(), "abcd e");
}

TEST_F(MainMenuTest, NewLevelRefusesAnEmptyOrTakenNameThenOpensTheEditor) {
  Open({"taken"});
  CInstance* menu = Menu();
  ClickAt(13, 7);  // New Level
  EXPECT_EQ(game.Var(menu, "mode").real(), 1);
  ClickAt(288, 7);  // Create, no name
  EXPECT_EQ(game.Var(menu, "error").text(), "Level must have a name!");
  EXPECT_TRUE(game.Builtin("audio_is_playing", {snd_wrong}).truth());
  EXPECT_EQ(game.Room(), rm_mainmenu);
  game.Type("taken");
  ClickAt(288, 7);
  EXPECT_EQ(game.Var(menu, "error").text(), "Level already exists!");
  EXPECT_EQ(game.Var(game.ById(game.Var(menu, "readkeys").real()), "words").text(), "");
  EXPECT_EQ(game.Room(), rm_mainmenu);
  game.Type("fresh");
  ClickAt(288, 7);
  game.Step();
  EXPECT_EQ(game.Room(), rm_editor);
  EXPECT_EQ(game.Global("levelname").text(), "fresh");
  EXPECT_TRUE(game.Builtin("ds_map_exists", {game.Global("leveldata"), "Main"}).truth());
  EXPECT_FALSE(std::filesystem::exists(game.SaveArea() / "Level" / "fresh.json"));
}

TEST_F(MainMenuTest, CancelGoesBackToTheList) {
  Open({"one"});
  CInstance* menu = Menu();
  game.Type("on");
  ClickAt(13, 7);  // the search text is cleared before the dialog opens
  EXPECT_EQ(game.Var(menu, "mode").real(), 1);
  EXPECT_EQ(Names().size(), 1u);
  game.Type("xy");
  EXPECT_EQ(Names().size(), 1u);  // typing a name never filters
  ClickAt(13, 7);  // Cancel
  EXPECT_EQ(game.Var(menu, "mode").real(), 0);
  EXPECT_EQ(game.Var(game.ById(game.Var(menu, "readkeys").real()), "words").text(), "");
}

// Play resets the play and marks it started from the menu; Edit leaves both alone.
TEST_F(MainMenuTest, PlayLoadsTheLevelIntoThePlayRoom) {
  Open({"lvl"});
  game.SetGlobal("gamemode", 7);
  game.SetGlobal("coins", 5);
  ClickEntry("lvl", true);
  game.Step();
  EXPECT_EQ(game.Room(), rm_template);
  EXPECT_EQ(game.Global("levelname").text(), "lvl");
  EXPECT_EQ(game.Global("gamemode").real(), 1);
  EXPECT_EQ(game.Global("coins").real(), 0);
  EXPECT_TRUE(game.Builtin("ds_map_exists", {game.Global("leveldata"), "Main"}).truth());
  EXPECT_FALSE(game.Builtin("audio_is_playing", {Beat}).truth());
}

TEST_F(MainMenuTest, EditLoadsTheLevelIntoTheEditor) {
  Open({"lvl"});
  game.SetGlobal("gamemode", 7);
  game.SetGlobal("coins", 5);
  ClickEntry("lvl", false);
  game.Step();
  EXPECT_EQ(game.Room(), rm_editor);
  EXPECT_EQ(game.Global("levelname").text(), "lvl");
  EXPECT_EQ(game.Global("gamemode").real(), 7);
  EXPECT_EQ(game.Global("coins").real(), 5);
  EXPECT_TRUE(game.Builtin("ds_map_exists", {game.Global("leveldata"), "Main"}).truth());
}

// The menu closes the open level; opening the next one afterwards must not destroy any part of it
// through the old level's name left behind (the new document's maps take the freed numbers).
TEST_F(MainMenuTest, TheLevelClosedByTheMenuLeavesTheNextOneWhole) {
  ASSERT_TRUE(game.started());
  game.WriteSave("Level/lvl.json",
                 R"({"Main":{"HEIGHT":14,"WIDTH":24,"MUSIC":"Sick","BACKGROUND":"Wall","RAIN":0,"DARKNESS":0,)"
                 R"("WATER_LEVEL":0,"WATER_COLOR":"Red","TILES":{"0,12":"8,1","1,12":"8,1"},"TILES_BG":{},)"
                 R"("OBJECTS":{"3,10":"Goomba"},"MODIFIERS":{},"MARKERS":{}}})");
  for (bool play : {true, false}) {
    SCOPED_TRACE(play ? "Play" : "Edit");
    game.Script("scr_level_new");  // the level open before the menu
    game.GoTo(rm_mainmenu);
    EXPECT_FALSE(game.Builtin("ds_exists", {game.Global("leveldata"), 1}).truth()) << "the menu closes it";
    ClickEntry("lvl", play);
    game.Step();
    ASSERT_EQ(game.Room(), play ? rm_template : rm_editor);
    Value main = game.Builtin("ds_map_find_value", {game.Global("leveldata"), "Main"});
    ASSERT_TRUE(game.Builtin("ds_exists", {main, 1}).truth());
    struct Part {
      const char* key;
      double size;
    };
    for (const Part& part : {Part{"TILES", 2}, Part{"TILES_BG", 0}, Part{"OBJECTS", 1}, Part{"MODIFIERS", 0},
                             Part{"MARKERS", 0}}) {
      Value map = game.Builtin("ds_map_find_value", {main, part.key});
      EXPECT_TRUE(game.Builtin("ds_exists", {map, 1}).truth()) << part.key;
      EXPECT_EQ(game.Builtin("ds_map_size", {map}).real(), part.size) << part.key;
    }
  }
}

// A level whose file went missing or is damaged stays in the menu and says so.
TEST_F(MainMenuTest, ALevelThatCannotBeLoadedStaysInTheMenu) {
  Open({"gone"});
  std::filesystem::remove(game.SaveArea() / "Level" / "gone.json");
  ClickEntry("gone", true);
  game.Step();
  EXPECT_EQ(game.Room(), rm_mainmenu);
  EXPECT_NE(game.DebugOutput().find("Level \"gone\" not loaded"), std::string::npos);
}

TEST_F(MainMenuTest, RandomizeReordersTheColumn) {
  Open({"a", "b", "c", "d", "e", "f"});
  std::vector<std::string> before = Names();
  bool changed = false;
  for (int i = 0; i < 5 && !changed; ++i) {
    ClickAt(288, 7);
    std::vector<std::string> after = Names();
    std::vector<std::string> sorted = after;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_EQ(sorted, before);
    changed = after != before;
  }
  EXPECT_TRUE(changed);
}

TEST_F(MainMenuTest, ScrollsOnlyWhileAnEntryReachesTheBottom) {
  Open({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
  game.MouseMove(200, 100);  // away from the edges that scroll
  game.KeyDown(40);
  game.Step(100);
  game.KeyUp(40);
  double bottom = game.GlobalAt("view_yview", 0).real();
  EXPECT_GT(bottom, 0);
  // It stops at the first step after which the last entry (y 324 to 351) no longer reaches into the
  // view's bottom 24 pixels.
  EXPECT_LT(351, bottom + 192);
  EXPECT_GE(351, bottom - 5 + 192);
  game.KeyDown(38);
  game.Step(200);
  game.KeyUp(38);
  EXPECT_EQ(game.GlobalAt("view_yview", 0).real(), 0);
}

}  // namespace
