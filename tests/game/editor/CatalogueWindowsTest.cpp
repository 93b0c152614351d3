// The catalogue windows: tab row and icon grid, page switches, arming the brush and closing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/editor/BrushWindowsFixture.h"
#include "tests/game/editor/WindowButtons.h"
#include "tests/game/harness/CallCount.h"
#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

using windowbuttons::Button;

// Opens the editor's catalogue windows, reads back the buttons they own and checks the pages they
// lay out and the brush a chosen name arms. Open makes a window and sets the controller's gate;
// Buttons, Icons and Tabs then report what it owns. Press hands a key straight to the window's
// handler, while ClickButton goes through the mouse and the button itself. Choosing a name or
// closing destroys the window, so tests that go on after that open a new one.
class CatalogueWindowTest : public brushwindows::BrushWindowsFixture {
 protected:
  // Opened as the toolbar opens it: created at (0, 0), then titled with the toolbar's label.
  CInstance* Open(int32_t object, const char* label) {
    CInstance* w = game.Create(object, 0, 0);
    // Replaces the title the window gave itself on creation. Tests that check that first title
    // create the window directly.
    game.SetVar(w, "text", label);
    game.SetVar(Editor(), "ready", 2);
    return w;
  }
  std::vector<Button> Buttons(CInstance* w) { return windowbuttons::Owned(game, w); }
  std::vector<Button> Icons(CInstance* w) { return windowbuttons::Icons(game, w); }
  std::vector<Button> Tabs(CInstance* w) { return windowbuttons::Tabs(game, w); }
  // A press as a button makes it: the key in `note`, then the window's user event 0.
  void Press(CInstance* w, const std::string& key) {
    // The key has to be in `note` before the event runs, since the event itself carries no
    // argument but its number.
    game.SetVar(w, "note", key);
    game.Builtin("event_user", {0}, w);
    game.Step();
  }
  // A real click: the cursor over the button, the left button down and up.
  void ClickButton(const Button& b) {
    // Button positions are relative to the window, not the room, so SetScreen is used and the view
    // stays put. Five pixels in from the corner puts the cursor inside the button.
    SetScreen(int(b.x) + 5, int(b.y) + 5);
    // A step with the button still up, so the press that follows begins over the button.
    game.Step();
    game.MouseDown(1);
    game.Step();
    game.MouseUp(1);
    game.Step();
  }
  int Sounds(int32_t sound) { return harness::CountCalls(game, "audio_play_sound", sound); }
};

TEST_F(CatalogueWindowTest, TheEnemyWindowOpensOnItsMainPage) {
  CInstance* w = game.Create(obj_ewindow_enemy, 0, 0);
  EXPECT_EQ(game.Var(w, "text").text(), "Enemy");  // the first page's title, before the toolbar's
  EXPECT_EQ(game.Var(w, "num_options").real(), 3);
  EXPECT_EQ(game.Var(w, "tab").real(), 0);
  EXPECT_EQ(game.Var(w, "image_index").real(), 2);
  auto tabs = Tabs(w);
  ASSERT_EQ(tabs.size(), 3u);
  // Each tab shows the first icon of its page, so the frames follow from the page sizes: 0, then
  // 41 after the 41 main icons, then 41 + 27 = 68.
  const std::vector<Button> wantTabs = {{0, 277, 39, "MAIN", "Main", double(spr_editor_enemy_icons), 0},
                                        {0, 301, 39, "CAVE", "Cave", double(spr_editor_enemy_icons), 41},
                                        {0, 325, 39, "CASTLE", "Castle", double(spr_editor_enemy_icons), 68}};
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_EQ(tabs[k].x, wantTabs[k].x) << k;
    EXPECT_EQ(tabs[k].y, wantTabs[k].y) << k;
    EXPECT_EQ(tabs[k].notify, wantTabs[k].notify) << k;
    EXPECT_EQ(tabs[k].text, wantTabs[k].text) << k;
    EXPECT_EQ(tabs[k].image, wantTabs[k].image) << k;
    EXPECT_EQ(tabs[k].frame, wantTabs[k].frame) << k;
  }
  auto icons = Icons(w);
  ASSERT_EQ(icons.size(), 41u);
  for (int i = 0; i < 41; ++i) {
    // The grid has 15 icons to a row, 24 pixels apart both ways. Icon 40 is in column 10 of row 2,
    // at x 13 + 240 = 253 and y 63 + 48 = 111.
    EXPECT_EQ(icons[i].x, 13 + 24 * (i % 15)) << i;
    EXPECT_EQ(icons[i].y, 63 + 24 * (i / 15)) << i;
    EXPECT_EQ(icons[i].frame, i) << i;
    // The key an icon sends is its own label, and that same text becomes the brush's `o_name`.
    EXPECT_EQ(icons[i].notify, icons[i].text) << i;
  }
  EXPECT_EQ(icons[0].text, "Goomba");
  EXPECT_EQ(icons[10].x, 253);
  EXPECT_EQ(icons[40].text, "Pentagram Clone");
  EXPECT_EQ(icons[40].x, 253);
  EXPECT_EQ(icons[40].y, 111);
  // The icons, the three tabs and the frame's Close button.
  EXPECT_EQ(Buttons(w).size(), 41u + 3u + 1u);
}

TEST_F(CatalogueWindowTest, TabsSwitchTheEnemyPages) {
  struct Case {
    const char* key;
    size_t icons;
    const char* title;
    double background;
    double firstFrame;
    const char* first;
    const char* last;
    double lastX, lastY;
  };
  // The last positions follow from the grid. Cave's icon 26 is in column 11 of row 1, at 277, 87;
  // Castle's icon 32 is in column 2 of row 2, at 61, 111.
  const Case cases[] = {
      {"CAVE", 27, "Enemy - Cave", 1, 41, "Spiny", "Blargg", 277, 87},
      {"CASTLE", 33, "Enemy - Castle", 2, 68, "Dry Bones", "Rocky Wrench", 61, 111},
      {"MAIN", 41, "Enemy", 2, 0, "Goomba", "Pentagram Clone", 253, 111},
      {"MAIN", 41, "Enemy", 2, 0, "Goomba", "Pentagram Clone", 253, 111},  // the page shown, afresh
  };
  game.Record({"audio_play_sound"});
  CInstance* w = Open(obj_ewindow_enemy, "Enemy");
  int presses = 0;
  for (const Case& k : cases) {
    Press(w, k.key);
    ++presses;
    auto icons = Icons(w);
    ASSERT_EQ(icons.size(), k.icons) << k.key;
    // The page sets the title anew on each switch, so the toolbar's label given by Open doesn't
    // last.
    EXPECT_EQ(game.Var(w, "text").text(), k.title);
    EXPECT_EQ(game.Var(w, "image_index").real(), k.background) << k.key;
    EXPECT_EQ(icons.front().text, k.first);
    EXPECT_EQ(icons.front().frame, k.firstFrame);
    EXPECT_EQ(icons.front().x, 13);
    EXPECT_EQ(icons.front().y, 63);
    EXPECT_EQ(icons.back().text, k.last);
    EXPECT_EQ(icons.back().x, k.lastX) << k.key;
    EXPECT_EQ(icons.back().y, k.lastY) << k.key;
    // The frames of a page run on without a gap: Castle starts at 68 and its 33 icons end at 100.
    EXPECT_EQ(icons.back().frame, k.firstFrame + double(k.icons) - 1);
    EXPECT_EQ(Tabs(w).size(), 3u);
    // Each press adds one sound, the repeated press on the page already shown included.
    EXPECT_EQ(Sounds(snd_pistolplus), presses);
    // No icon of an earlier page is left anywhere.
    EXPECT_EQ(WindowButtons(), k.icons + 4);
  }
}

TEST_F(CatalogueWindowTest, AnIconClickedArmsOneBrushAndClosesTheWindow) {
  game.Record({"audio_play_sound"});
  CInstance* w = Open(obj_ewindow_enemy, "Enemy");
  ClickButton(Icons(w)[0]);
  EXPECT_EQ(game.Count(obj_ewindow_enemy), 0u);
  EXPECT_EQ(WindowButtons(), 0u);
  ASSERT_EQ(game.Count(obj_editor_sticky), 1u);
  CInstance* b = game.First(obj_editor_sticky);
  EXPECT_EQ(game.Var(b, "mode").real(), 0);
  EXPECT_EQ(game.Var(b, "o_name").text(), "Goomba");
  // Both sides are map handles, so equal numbers mean the very same map and not just one with
  // equal contents.
  EXPECT_EQ(game.Var(b, "current_map").real(), Map("OBJECTS").real());
  EXPECT_EQ(game.Var(b, "sprite_index").real(), spr_goomba);
  EXPECT_EQ(Sounds(snd_pistolplus), 1);
}

TEST_F(CatalogueWindowTest, EachNameGivesTheBrushItsPreview) {
  struct Case {
    const char* tab;
    const char* name;
    int32_t sprite;
    double xOffset, yOffset, xDirect, yDirect, attached;
  };
  const Case cases[] = {
      {"CAVE", "Left Piranha Plant", spr_piranhaplant_side, 32, 0, -1, 1, 0},
      {"CAVE", "Ceiling Spiny", spr_spiney, 8, 16, 1, -1, 0},
      {"CASTLE", "Large Firebar", spr_fireball, 8, 0, 1, 1, 10},
      {"CASTLE", "Right Engine", spr_editor_enemy_icons, 0, 0, 1, 1, 0},
  };
  for (const Case& k : cases) {
    // The second press below closes the window, so each case needs a new one.
    CInstance* w = Open(obj_ewindow_enemy, "Enemy");
    Press(w, k.tab);
    Press(w, k.name);
    ASSERT_EQ(game.Count(obj_editor_sticky), 1u) << k.name;
    CInstance* b = game.First(obj_editor_sticky);
    EXPECT_EQ(game.Var(b, "sprite_index").real(), k.sprite) << k.name;
    const std::pair<const char*, double> fields[] = {
        {"x_offset", k.xOffset}, {"y_offset", k.yOffset}, {"x_direct", k.xDirect},
        {"y_direct", k.yDirect}, {"a_l", k.attached}};
    for (const auto& [field, want] : fields) EXPECT_EQ(game.Var(b, field).real(), want) << k.name << " " << field;
    EXPECT_EQ(game.Count(obj_ewindow_enemy), 0u);
    // Without this the next case would find two brushes and fail its count of one.
    game.Builtin("instance_destroy", {}, b);
    game.Step();
  }
}

TEST_F(CatalogueWindowTest, CloseAndUnknownKeysCloseWithoutABrush) {
  game.Record({"audio_play_sound"});
  // Neither "close" in small letters nor "Nothing" is a name the window knows. Such a key still
  // closes it, but arms no brush.
  for (const char* key : {"CLOSE", "close", "Nothing"}) {
    CInstance* w = Open(obj_ewindow_control, "Control");
    Press(w, key);
    EXPECT_EQ(game.Count(obj_ewindow_control), 0u) << key;
    EXPECT_EQ(WindowButtons(), 0u) << key;
    EXPECT_EQ(game.Count(obj_editor_sticky), 0u) << key;
  }
  // Read before the real click further down, which would add to the count.
  EXPECT_EQ(Sounds(snd_pistolplus), 3);
  // The frame's own Close button works through the window's handler.
  CInstance* w = Open(obj_ewindow_enemy, "Enemy");
  // Buttons returns a copy of the list, so the loop can go on after the click has destroyed the
  // window and its buttons.
  for (const Button& b : Buttons(w))
    if (b.notify == "CLOSE") ClickButton(b);
  EXPECT_EQ(game.Count(obj_ewindow_enemy), 0u);
  EXPECT_EQ(game.Count(obj_editor_sticky), 0u);
}

TEST_F(CatalogueWindowTest, TheControlWindowsTwoPages) {
  CInstance* w = game.Create(obj_ewindow_control, 0, 0);
  EXPECT_EQ(game.Var(w, "text").text(), "Control");
  EXPECT_EQ(game.Var(w, "num_options").real(), 2);
  auto tabs = Tabs(w);
  ASSERT_EQ(tabs.size(), 2u);
  // Two tabs stand at 301 and 325, where the enemy window's three stand at 277, 301 and 325: the
  // row is aligned to its right end.
  EXPECT_EQ(tabs[0].x, 301);
  EXPECT_EQ(tabs[0].text, "Main");
  EXPECT_EQ(tabs[0].frame, 0);
  EXPECT_EQ(tabs[1].x, 325);
  EXPECT_EQ(tabs[1].notify, "NPC");
  // The main page uses frames 0 to 10 for its 11 icons, so the NPC page and its tab begin at 11.
  EXPECT_EQ(tabs[1].frame, 11);
  auto icons = Icons(w);
  ASSERT_EQ(icons.size(), 11u);
  EXPECT_EQ(icons.front().text, "Durian");
  EXPECT_EQ(icons.back().text, "Autoscroller");
  EXPECT_EQ(icons.back().x, 253);
  EXPECT_EQ(icons.back().image, spr_editor_control_icons);
  Press(w, "NPC");
  // The switch replaced the buttons, so the list read earlier no longer describes the window and
  // is fetched again.
  icons = Icons(w);
  ASSERT_EQ(icons.size(), 10u);
  EXPECT_EQ(game.Var(w, "text").text(), "Control - NPC");
  EXPECT_EQ(game.Var(w, "image_index").real(), 0);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(icons[i].frame, 11 + i);
  EXPECT_EQ(icons.front().text, "NPC Durian");
  EXPECT_EQ(icons.back().text, "NPC Noone");
  // Ten icons fit in one row; the last is in column 9, at 13 + 24 * 9 = 229.
  EXPECT_EQ(icons.back().x, 229);
  Press(w, "MAIN");
  EXPECT_EQ(Icons(w).size(), 11u);
  EXPECT_EQ(game.Var(w, "text").text(), "Control");
}

TEST_F(CatalogueWindowTest, TheLastNameOfEachControlPageArmsLikeTheOthers) {
  for (const char* name : {"Goal", "Autoscroller", "NPC Noone"}) {
    CInstance* w = Open(obj_ewindow_control, "Control");
    // No tab is pressed first, so "NPC Noone" is sent while the main page is showing. The handler
    // must take a name from either page.
    Press(w, name);
    ASSERT_EQ(game.Count(obj_editor_sticky), 1u) << name;
    CInstance* b = game.First(obj_editor_sticky);
    EXPECT_EQ(game.Var(b, "o_name").text(), name);
    EXPECT_EQ(game.Var(b, "mode").real(), 0);
    EXPECT_EQ(game.Var(b, "current_map").real(), Map("OBJECTS").real());
    EXPECT_EQ(WindowButtons(), 0u);
    game.Builtin("instance_destroy", {}, b);
    game.Step();
  }
}

TEST_F(CatalogueWindowTest, ATabThatMatchesNoPageLaysOutNothing) {
  CInstance* w = Open(obj_ewindow_enemy, "Enemy");
  // The window has three pages, numbered from 0, so 5 matches none.
  game.SetVar(w, "tab", 5);
  // Clears the icon grid but keeps the tab row: the tabs stand at y 39 and the icons begin at 63.
  // Icons found afterwards could then only come from the event below.
  for (CInstance* b : game.Instances(obj_button))
    if (game.Var(b, "y").real() > 40) game.Builtin("instance_destroy", {}, b);
  // User event 1 is called directly, because a key sent through event 0 would choose a page or
  // close the window.
  game.Builtin("event_user", {1}, w);
  game.Step();
  EXPECT_EQ(Icons(w).size(), 0u);
  // With no page matched the title isn't touched either and stays as Open set it.
  EXPECT_EQ(game.Var(w, "text").text(), "Enemy");
}

}  // namespace
