// The block, item and warp windows, opened from the toolbar and clicked: their pages, tabs and
// what each icon arms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/editor/ToolbarWindowsFixture.h"

namespace {

using toolbarwindows::Button;
using toolbarwindows::kBlock;
using toolbarwindows::kItem;
using toolbarwindows::kWarp;

// Opens the editor's block, item and warp windows through the fixture, reads their buttons back as
// Button records and compares them with the expected layout. Tabs and Icons split a window's
// buttons into its tab row and its page; ExpectGrid checks a whole page by arithmetic, while
// ExpectAt pins single names to fixed coordinates. The tests that pick an icon check that the
// window has closed and which brush is armed, then call Disarm before another window is opened.
class BlockItemWarpWindowsTest : public toolbarwindows::ToolbarWindowsFixture {};

// Icon i of a page stands on the grid of rows of 15 and shows frame first + i of the page's sprite.
void ExpectGrid(const std::vector<Button>& icons, double sprite, double first) {
  // The first icon is at (13, 63) and the step is 24 both ways. Icon 14 ends the first row at x =
  // 13 + 24 * 14 = 349; for icon 15 the remainder is 0 and the integer division gives 1, so it
  // starts the next row at (13, 87).
  for (size_t i = 0; i < icons.size(); ++i) {
    EXPECT_EQ(icons[i].x, 13 + 24 * (i % 15)) << icons[i].text;
    EXPECT_EQ(icons[i].y, 63 + 24 * (i / 15)) << icons[i].text;
    // Pages can share a sprite, each with its own range of frames: the 17 icons of the Light page
    // start at 58 and end at 74, just before Decor's 75.
    EXPECT_EQ(icons[i].frame, first + double(i)) << icons[i].text;
    EXPECT_EQ(icons[i].image, sprite) << icons[i].text;
    EXPECT_EQ(icons[i].notify, icons[i].text);
  }
}

struct Named {
  const char* name;
  double x, y;
};

// Checks the first icon with the wanted text and stops there. A name that no icon carries is a
// failure, so a renamed icon cannot pass unnoticed.
void ExpectAt(const std::vector<Button>& icons, const Named& want) {
  for (const Button& b : icons)
    if (b.text == want.name) {
      EXPECT_EQ(b.x, want.x) << want.name;
      EXPECT_EQ(b.y, want.y) << want.name;
      return;
    }
  ADD_FAILURE() << "no icon " << want.name;
}

TEST_F(BlockItemWarpWindowsTest, TheBlockWindowIsOnePageOfThirtyThreeBlocks) {
  CInstance* w = OpenWindow(kBlock, obj_ewindow_block);
  EXPECT_EQ(game.Var(w, "text").text(), "Block");
  EXPECT_EQ(game.Var(w, "image_index").real(), 2);
  EXPECT_EQ(game.Var(w, "num_options").real(), 0);
  auto icons = Icons(w);
  // 33 icons make rows of 15, 15 and 3. The last, index 32, is therefore in column 2 of row 2, at
  // (61, 111), where "Gray Shoe Block" is expected below.
  ASSERT_EQ(icons.size(), 33u);
  ExpectGrid(icons, spr_editor_block_icons, 0);
  for (const Named& n : {Named{"Question Block", 13, 63}, Named{"Grenade Block", 349, 63},
                         Named{"Flip Block", 13, 87}, Named{"Gray Shoe Block", 61, 111}})
    ExpectAt(icons, n);
  // The only button of the top row is Close, right above "Grenade Block".
  auto tabs = Tabs(w);
  EXPECT_TRUE(tabs.empty());
  // The 33 icons and Close.
  EXPECT_EQ(Buttons(w).size(), 34u);
}

TEST_F(BlockItemWarpWindowsTest, ABlockNameArmsOneObjectBrushAndCloses) {
  // Recording is switched on once for all passes; ClearCalls only empties what has been recorded
  // so far.
  game.Record({"audio_play_sound"});
  // "Gray Shoe Block" is the last name; Close arms nothing.
  for (const char* name : {"Question Block", "Message Block", "Gray Shoe Block", "Close"}) {
    SCOPED_TRACE(name);
    CInstance* w = OpenWindow(kBlock, obj_ewindow_block);
    // Cleared after the window is open, so that the one sound counted below is that of the click
    // and not one from opening.
    game.ClearCalls();
    Choose(w, name);
    EXPECT_EQ(game.Count(obj_ewindow_block), 0u);
    EXPECT_EQ(WindowButtons(), 0u);
    EXPECT_EQ(Played(snd_pistolplus), 1);
    if (std::string(name) == "Close") {
      EXPECT_EQ(game.Count(obj_editor_sticky), 0u);
      continue;
    }
    ExpectBrush(0, name, "OBJECTS");
    // The brush has to go before the next pass, or the Close pass, which expects no
    // obj_editor_sticky at all, would count the one armed before it.
    Disarm();
  }
}

TEST_F(BlockItemWarpWindowsTest, TheItemWindowOpensOnMainWithFiveTabs) {
  CInstance* w = OpenWindow(kItem, obj_ewindow_item);
  EXPECT_EQ(game.Var(w, "text").text(), "Item");
  EXPECT_EQ(game.Var(w, "image_index").real(), 2);
  EXPECT_EQ(game.Var(w, "num_options").real(), 5);
  auto icons = Icons(w);
  // The last icon, index 37, is in column 7 of row 2: 13 + 24 * 7 = 181 and 63 + 24 * 2 = 111.
  ASSERT_EQ(icons.size(), 38u);
  ExpectGrid(icons, spr_editor_item_icons, 0);
  EXPECT_EQ(icons.front().text, "Coin");
  for (const Named& n : {Named{"E-Switch", 349, 63}, Named{"Red E-Switch", 13, 87},
                         Named{"Morvel Project Waste Unit", 181, 111}})
    ExpectAt(icons, n);
  struct Tab {
    double x;
    const char* key;
    const char* label;
    double image, frame;
  };
  // Each tab shows the first icon of its own page. In spr_editor_item_icons Main takes frames 0 to
  // 37, Platform 38 to 57, Light 58 to 74 and Decor 75 to 89; Gun alone draws from the modifier
  // sprite, starting at 12.
  const Tab want[] = {{229, "MAIN", "Main", spr_editor_item_icons, 0},
                      {253, "PLATFORM", "Platform", spr_editor_item_icons, 38},
                      {277, "GUN", "Gun", spr_editor_modifier_icons, 12},
                      {301, "LIGHT", "Light", spr_editor_item_icons, 58},
                      {325, "DECOR", "Decor", spr_editor_item_icons, 75}};
  auto tabs = Tabs(w);
  ASSERT_EQ(tabs.size(), 5u);
  for (size_t k = 0; k < 5; ++k) {
    EXPECT_EQ(tabs[k].x, want[k].x) << k;
    EXPECT_EQ(tabs[k].y, 39) << k;
    // A tab's notify is its key in capitals, apart from the label in text; for the icons
    // ExpectGrid wants the two equal.
    EXPECT_EQ(tabs[k].notify, want[k].key) << k;
    EXPECT_EQ(tabs[k].text, want[k].label) << k;
    EXPECT_EQ(tabs[k].image, want[k].image) << k;
    EXPECT_EQ(tabs[k].frame, want[k].frame) << k;
  }
}

TEST_F(BlockItemWarpWindowsTest, ItemTabsShowTheirPagesAndKeepTheWindow) {
  struct Case {
    const char* tab;  // tooltip of the tab clicked
    const char* title;
    double background;
    size_t icons;
    double sprite, first;
    const char* firstName;
    const char* lastName;
  };
  // The order is not that of the tab row. Light comes twice in a row to cover a click on the page
  // already showing, and Main comes last to cover the way back, where the title loses its suffix.
  const Case cases[] = {
      {"Gun", "Item - Gun", 0, 13, spr_editor_modifier_icons, 12, "Gun", "Flamethrower"},
      {"Platform", "Item - Platform", 1, 20, spr_editor_item_icons, 38, "Moving Platform", "Skull Raft"},
      {"Decor", "Item - Decor", 0, 15, spr_editor_item_icons, 75, "Zoda House", "Lava Left Steep Slope"},
      {"Light", "Item - Light", 1, 17, spr_editor_item_icons, 58, "Torch Fire", "Blue Wall Lamp"},
      {"Light", "Item - Light", 1, 17, spr_editor_item_icons, 58, "Torch Fire", "Blue Wall Lamp"},
      {"Main", "Item", 2, 38, spr_editor_item_icons, 0, "Coin", "Morvel Project Waste Unit"},
  };
  // Opened once for all cases: w is read after every tab click, so a click must change the page
  // within the same instance and not replace the window.
  CInstance* w = OpenWindow(kItem, obj_ewindow_item);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.title);
    // The tab "Gun" is clicked, not the icon "Gun" of the same tooltip.
    for (const Button& t : Tabs(w))
      if (t.text == k.tab) Press(t.x, t.y);
    ASSERT_EQ(game.Count(obj_ewindow_item), 1u);
    EXPECT_EQ(game.Var(w, "text").text(), k.title);
    EXPECT_EQ(game.Var(w, "image_index").real(), k.background);
    auto icons = Icons(w);
    ASSERT_EQ(icons.size(), k.icons);
    ExpectGrid(icons, k.sprite, k.first);
    EXPECT_EQ(icons.front().text, k.firstName);
    EXPECT_EQ(icons.back().text, k.lastName);
    // Five tabs, Close and this page's icons: nothing of an earlier page is left.
    EXPECT_EQ(WindowButtons(), k.icons + 6);
    // A tab click changes the page only; a brush here would mean that it had armed something as
    // well.
    EXPECT_EQ(game.Count(obj_editor_sticky), 0u);
  }
  ExpectAt(Icons(w), {"Morvel Project Waste Unit", 181, 111});
}

TEST_F(BlockItemWarpWindowsTest, EveryItemPageArmsObjectsTheGunsIncluded) {
  struct Case {
    const char* tab;
    const char* name;
  };
  // The Gun page is tried with its last and its first icon; the first has the same tooltip as the
  // tab that leads to it.
  const Case cases[] = {{"Main", "Morvel Project Waste Unit"}, {"Platform", "Skull Raft"}, {"Gun", "Flamethrower"},
                        {"Gun", "Gun"}, {"Light", "Blue Wall Lamp"}, {"Decor", "Lava Left Steep Slope"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CInstance* w = OpenWindow(kItem, obj_ewindow_item);
    for (const Button& t : Tabs(w))
      if (t.text == k.tab) Press(t.x, t.y);
    // Looking among the icons alone keeps the tab "Gun" out of the match.
    for (const Button& b : Icons(w))
      if (b.text == k.name) Press(b.x, b.y);
    EXPECT_EQ(game.Count(obj_ewindow_item), 0u);
    EXPECT_EQ(WindowButtons(), 0u);
    ExpectBrush(0, k.name, "OBJECTS");
    Disarm();
  }
}

TEST_F(BlockItemWarpWindowsTest, AReopenedItemWindowShowsMain) {
  CInstance* w = OpenWindow(kItem, obj_ewindow_item);
  for (const Button& t : Tabs(w))
    if (t.text == "Decor") Press(t.x, t.y);
  Choose(w, "Close");
  ASSERT_EQ(game.Count(obj_ewindow_item), 0u);
  // The earlier pointer belonged to the closed window, so w is taken anew. The page left open
  // there was Decor, which must not be remembered.
  w = OpenWindow(kItem, obj_ewindow_item);
  EXPECT_EQ(game.Var(w, "tab").real(), 0);
  EXPECT_EQ(Icons(w).size(), 38u);
  EXPECT_EQ(game.Var(w, "text").text(), "Item");
}

TEST_F(BlockItemWarpWindowsTest, TheWarpWindowIsOneRowOfThirteenMarkers) {
  CInstance* w = OpenWindow(kWarp, obj_ewindow_warp);
  EXPECT_EQ(game.Var(w, "text").text(), "Warp");
  EXPECT_EQ(game.Var(w, "image_index").real(), 0);
  auto icons = Icons(w);
  // Thirteen icons fit in one row of 15, so y stays 63. "Door" is index 4, at 13 + 24 * 4 = 109,
  // and "Diagonal Warp Cannon" is index 12, at 301.
  ASSERT_EQ(icons.size(), 13u);
  ExpectGrid(icons, spr_editor_warp_icons, 0);
  EXPECT_EQ(icons.front().text, "Warp Top");
  ExpectAt(icons, {"Door", 109, 63});
  ExpectAt(icons, {"Diagonal Warp Cannon", 301, 63});
  EXPECT_TRUE(Tabs(w).empty());
}

TEST_F(BlockItemWarpWindowsTest, AWarpArmsAMarkerBrushWithItsLook) {
  // The look expected of the armed brush, checked on the obj_editor_sticky instance; attached is
  // compared with its a_l variable. "Door" and "Locked Door" have the same sprite, frame and
  // offsets, so a_l is what tells them apart here.
  struct Case {
    const char* name;
    double sprite, frame, xOffset, yOffset, attached;
  };
  // "Warp Top" leaves the brush's own sub-image.
  const Case cases[] = {{"Door", spr_door, 0, 0, 16, 0},
                        {"Warp Top", spr_editor_warp_icons, 0, 8, 0, 0},
                        {"Warp Bottom", spr_editor_warp_icons, 1, 8, 0, 0},
                        {"Locked Door", spr_door, 0, 0, 16, 1},
                        {"Diagonal Warp Cannon", spr_editor_warp_icons, 12, 8, 8, 0}};
  game.Record({"audio_play_sound"});
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CInstance* w = OpenWindow(kWarp, obj_ewindow_warp);
    game.ClearCalls();
    Choose(w, k.name);
    // The window and its fourteen buttons are gone in the step of the click.
    EXPECT_EQ(game.Count(obj_ewindow_warp), 0u);
    EXPECT_EQ(WindowButtons(), 0u);
    EXPECT_EQ(Played(snd_pistolplus), 1);
    // Warps arm kind 2 on "MARKERS", where the block and item icons arm kind 0 on "OBJECTS".
    ExpectBrush(2, k.name, "MARKERS");
    CInstance* b = game.First(obj_editor_sticky);
    // Fatal, because the reads below need an instance.
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(game.Var(b, "sprite_index").real(), k.sprite);
    EXPECT_EQ(game.Var(b, "image_index").real(), k.frame);
    EXPECT_EQ(game.Var(b, "x_offset").real(), k.xOffset);
    EXPECT_EQ(game.Var(b, "y_offset").real(), k.yOffset);
    EXPECT_EQ(game.Var(b, "a_l").real(), k.attached);
    Disarm();
  }
  // Close is tried after the last Disarm, so the brush count of 0 shows that closing arms nothing.
  CInstance* w = OpenWindow(kWarp, obj_ewindow_warp);
  Choose(w, "Close");
  EXPECT_EQ(game.Count(obj_ewindow_warp), 0u);
  EXPECT_EQ(game.Count(obj_editor_sticky), 0u);
}

}  // namespace
