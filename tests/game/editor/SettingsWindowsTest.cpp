// The settings window (darkness, rain, water level and colour written into the section at once)
// and the quit window that leaves for the main menu without saving.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/editor/EditorFixture.h"

namespace {

using editor_test::EditorFixture;
using harness::Value;

// Screen positions of the settings window's buttons.
struct Spot {
  // Where the tests click a button; looking the button up with instance_position takes one pixel
  // more on each axis, to land inside it.
  double x, y;
};
// Rows are 24 pixels apart, from the title row at y 39 down to the colour row at y 135. An arrow
// pair shares its row, with Dec at x 281 and Inc at x 349.
constexpr Spot kDark{329, 63}, kRain{329, 87}, kWaterDec{281, 111}, kWaterInc{349, 111}, kColourDec{281, 135},
    kColourInc{349, 135}, kClose{349, 39};

class SettingsWindowsTest : public EditorFixture {
 protected:
  // The section's values go in through prepare, ahead of the click, so the window opens on them. x
  // 253 is 13 + 24 * 10, the toolbar's button 10. The result is null when no window opened.
  CInstance* OpenSettings(const std::function<void()>& prepare = {}) {
    Open(prepare);
    Press(253, 7);  // the toolbar's "Settings"
    return game.First(obj_ewindow_settings);
  }
  void Tap(Spot s) { Press(s.x, s.y); }
  std::string Colour() { return Get("WATER_COLOR").text(); }
};

// The option array follows the rows: darkness, rain, water level, colour. Rain and colour are not
// prepared here, so 0 and "Red" are what a new section shows.
TEST_F(SettingsWindowsTest, OpensWithTheSectionsValuesAndItsButtons) {
  CInstance* window = OpenSettings([&] {
    Put("DARKNESS", 1);
    Put("WATER_LEVEL", 4);
  });
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(game.Var(window, "text").text(), "Settings");
  EXPECT_EQ(game.Var(window, "image_index").real(), 3);
  EXPECT_EQ(game.VarAt(window, "option", 0).real(), 1);
  EXPECT_EQ(game.VarAt(window, "option", 1).real(), 0);
  EXPECT_EQ(game.VarAt(window, "option", 2).real(), 4);
  EXPECT_EQ(game.VarAt(window, "option", 3).text(), "Red");
  // A button names its owner by id in notifyto, which keeps the toolbar's buttons out of the
  // count.
  double me = game.Var(window, "id").real();
  std::vector<std::string> notes;
  for (CInstance* b : game.Instances(obj_button))
    if (game.Var(b, "notifyto").real() == me) notes.push_back(game.Var(b, "notify").text());
  // Two toggles, two pairs of arrows and Close, one for each Spot above.
  EXPECT_EQ(notes.size(), 7u);
  CInstance* dark = game.ById(game.Builtin("instance_position", {kDark.x + 1, kDark.y + 1, obj_button_toggle}).real());
  ASSERT_NE(dark, nullptr);
  EXPECT_EQ(game.Var(dark, "toggle").real(), 1);
}

// The colour starts at Red, so the first step right wraps to Blue and the third is back at Red.
// Going left from there gives Green, then Blue.
TEST_F(SettingsWindowsTest, ColourArrowsCycleBlueGreenRed) {
  OpenSettings();
  const char* right[] = {"Blue", "Green", "Red"};
  for (const char* expected : right) {
    Tap(kColourInc);
    EXPECT_EQ(Colour(), expected);
  }
  Tap(kColourDec);
  EXPECT_EQ(Colour(), "Green");
  Tap(kColourDec);
  EXPECT_EQ(Colour(), "Blue");
  // Anything else becomes Blue either way.
  for (Spot arrow : {kColourInc, kColourDec}) {
    // Escape closes the open window, so the next click on Settings opens a fresh one with "Purple"
    // already stored. This is repeated for each arrow because the first one has replaced the value
    // with Blue.
    game.Press(27);
    Put("WATER_COLOR", "Purple");
    Press(253, 7);
    Tap(arrow);
    EXPECT_EQ(Colour(), "Blue");
  }
}

// Checks both sides of a toggle: the number stored in the section goes 0, 1, 0, and the button's
// own toggle variable agrees with what was stored.
TEST_F(SettingsWindowsTest, ToggleFlipsTheStoredValueWithTheButton) {
  OpenSettings();
  Tap(kDark);
  EXPECT_EQ(Get("DARKNESS").real(), 1);
  Tap(kDark);
  EXPECT_EQ(Get("DARKNESS").real(), 0);
  Tap(kRain);
  EXPECT_EQ(Get("RAIN").real(), 1);
  CInstance* rain = game.ById(game.Builtin("instance_position", {kRain.x + 1, kRain.y + 1, obj_button_toggle}).real());
  EXPECT_EQ(game.Var(rain, "toggle").real(), 1);
}

// The preview's y is (HEIGHT - level) * 16: with height 14, level 1 gives 13 * 16 = 208 and level
// 14 gives 0. At level 0 there is no preview instance at all.
TEST_F(SettingsWindowsTest, WaterLevelStaysWithinZeroAndTheHeightAndRebuildsThePreview) {
  OpenSettings([&] { Put("HEIGHT", 14); });
  game.Record({"audio_play_sound"});
  game.ClearCalls();
  Tap(kWaterDec);
  EXPECT_EQ(Get("WATER_LEVEL").real(), 0);
  EXPECT_EQ(game.Count(obj_watershader_editor), 0u);
  EXPECT_EQ(Played(snd_pistolplus), 1);  // a press that changes nothing still clicks
  Tap(kWaterInc);
  EXPECT_EQ(Get("WATER_LEVEL").real(), 1);
  ASSERT_EQ(game.Count(obj_watershader_editor), 1u);
  EXPECT_EQ(game.Var(game.First(obj_watershader_editor), "y").real(), 13 * 16);
  // From level 1, fifteen presses would reach 16, but the level stops at 14. The single step down
  // to 13 below shows that the surplus presses were not stored up.
  for (int i = 0; i < 15; ++i) Tap(kWaterInc);
  EXPECT_EQ(Get("WATER_LEVEL").real(), 14);
  EXPECT_EQ(game.Var(game.First(obj_watershader_editor), "y").real(), 0);
  Tap(kWaterDec);
  EXPECT_EQ(Get("WATER_LEVEL").real(), 13);
}

// Text in WATER_LEVEL is neither converted nor overwritten: both arrows leave "deep" as it is, and
// no preview is built.
TEST_F(SettingsWindowsTest, AWaterLevelThatIsNoNumberRefusesTheArrows) {
  OpenSettings([&] { Put("WATER_LEVEL", "deep"); });
  Tap(kWaterInc);
  Tap(kWaterDec);
  EXPECT_EQ(Get("WATER_LEVEL").text(), "deep");
  EXPECT_EQ(game.Count(obj_watershader_editor), 0u);
}

TEST_F(SettingsWindowsTest, CloseButtonClosesTheWindowAndItsButtons) {
  OpenSettings();
  Tap(kClose);
  EXPECT_EQ(game.Count(obj_editor_window), 0u);
  // What remains is the toolbar, buttons 0 to 14; the window's seven are gone with it.
  EXPECT_EQ(game.Count(obj_button), 15u);
}

TEST_F(SettingsWindowsTest, DrawsTheFourLabelledRowsAndBothWaterValuesCentred) {
  OpenSettings([&] { Put("WATER_LEVEL", 5); });
  game.Record({"draw_text", "draw_set_halign"});
  game.ClearCalls();
  game.Step();
  struct Text {
    double x, y;
    std::string text;
    double align;
  };
  std::vector<Text> drawn;
  // The log is replayed in call order, so each text is paired with the alignment in force when it
  // was drawn: 0 is left, 1 is centred.
  double align = 0;
  for (const harness::Call& call : game.Calls()) {
    if (call.name == "draw_set_halign") align = call.args[0].real();
    else drawn.push_back({call.args[0].real(), call.args[1].real(), game.Builtin("string", {call.args[2]}).text(), align});
  }
  // Position, text and alignment must all match exactly. The text went through the runner's string
  // function, so a level drawn as the number 5 also compares equal to "5".
  auto has = [&](double x, double y, const std::string& text, double a) {
    for (const Text& t : drawn)
      if (t.x == x && t.y == y && t.text == text && t.align == a) return true;
    return false;
  };
  EXPECT_TRUE(has(20, 46, "Settings", 0));
  EXPECT_TRUE(has(44, 70, "Pitch Black Darkness", 0));
  EXPECT_TRUE(has(44, 94, "Rain Storm", 0));
  EXPECT_TRUE(has(44, 118, "Water Level", 0));
  EXPECT_TRUE(has(44, 142, "Water Color", 0));
  EXPECT_TRUE(has(326, 118, "5", 1));
  EXPECT_TRUE(has(326, 142, "Red", 1));
  EXPECT_EQ(align, 0);  // left alignment again afterwards
}

// The Goomba is an unsaved change, so an empty read of the level file at the end shows that
// leaving wrote nothing.
TEST_F(SettingsWindowsTest, QuitWindowAsksAndItsButtonLeavesForTheMainMenuUnsaved) {
  Open([&] { PutCell("OBJECTS", "1,1", "Goomba"); });
  Press(349, 7);  // the toolbar's "Quit"
  CInstance* quit = game.First(obj_ewindow_quit);
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(game.Var(quit, "text").text(), "Are you sure? All unsaved changes will be lost!");
  double me = game.Var(quit, "id").real();
  std::vector<CInstance*> own;
  for (CInstance* b : game.Instances(obj_button))
    if (game.Var(b, "notifyto").real() == me) own.push_back(b);
  ASSERT_EQ(own.size(), 1u);  // no Close button
  EXPECT_EQ(game.Var(own[0], "notify").text(), "QUIT");
  EXPECT_EQ(game.Var(own[0], "x").real(), 349);
  EXPECT_EQ(game.Var(own[0], "y").real(), 39);
  Press(349, 39);
  // Gives the room change time to take effect before the room is read.
  game.Step(2);
  EXPECT_EQ(game.Room(), rm_mainmenu);
  EXPECT_EQ(game.ReadSave("Level/t.json"), "");
}

}  // namespace
