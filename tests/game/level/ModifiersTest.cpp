// The modifier catalogue: editor previews and the runtime objects of a played section.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

// One row feeds two tests: the level test reads object and modify, the preview test reads sprite,
// frame and xOffset. In the gun rows modify is the sprite index itself, so a gun's sprite appears
// twice and both places must change together.
struct ModifierRow {
  const char* name;
  int32_t sprite;
  double frame;  // of a fresh preview (frame 0 when the row leaves it)
  double xOffset;
  int32_t object;
  double modify;
};

// Written from the catalogue table.
const ModifierRow kModifierRows[] = {
    {"Morvel", spr_mushroom, 1, 0, obj_cc_modifier, 3},
    {"Rarore Shoe", spr_raroreshoe, 0, 0, obj_cc_modifier, -14},
    {"Zudazo Shoe", spr_zudazoshoe, 1, 0, obj_cc_modifier, -17},
    {"Poison Morvel", spr_poison, 0, 0, obj_cc_modifier, -20},
    {"Star", spr_star, 0, 0, obj_cc_modifier, -21},
    {"Key", spr_key, 0, 0, obj_cc_modifier, -22},
    {"Spring", spr_spring, 0, 0, obj_cc_modifier, -23},
    {"Super Spring", spr_spring_super, 0, 0, obj_cc_modifier, -24},
    {"P-Switch", spr_pswitch, 0, 0, obj_cc_modifier, -25},
    {"E-Switch", spr_eswitch, 0, 0, obj_cc_modifier, -26},
    {"Propeller Block", spr_propellerblock, 0, 0, obj_cc_modifier, -27},
    {"Beanstalk", spr_beanstalk, 0, 0, obj_cc_modifier, -28},
    {"Gun", spr_pistol, 0, 8, obj_cc_gun, spr_pistol},
    {"Rapidfire Gun", spr_pistol_rapid, 0, 8, obj_cc_gun, spr_pistol_rapid},
    {"Piercing Gun", spr_pistol_pierce, 0, 8, obj_cc_gun, spr_pistol_pierce},
    {"Improved Gun", spr_pistol_plus, 0, 8, obj_cc_gun, spr_pistol_plus},
    {"Improved Rapidfire Gun", spr_pistol_rapidplus, 0, 8, obj_cc_gun, spr_pistol_rapidplus},
    {"Xtreme Gun", spr_pistol_xtreme, 0, 8, obj_cc_gun, spr_pistol_xtreme},
    {"Rocket Launcher", spr_rocketlauncher, 0, 8, obj_cc_gun, spr_rocketlauncher},
    {"Angled Rocket Launcher", spr_rocketlauncher_arc, 0, 8, obj_cc_gun, spr_rocketlauncher_arc},
    {"Homing Rocket Launcher", spr_rocketlauncher_homing, 0, 8, obj_cc_gun, spr_rocketlauncher_homing},
    {"Grenade Launcher", spr_grenadelauncher, 0, 8, obj_cc_gun, spr_grenadelauncher},
    {"Laser", spr_laser, 0, 8, obj_cc_gun, spr_laser},
    {"Ray Laser", spr_laser_rapid, 0, 8, obj_cc_gun, spr_laser_rapid},
    {"Flamethrower", spr_flamethrower, 0, 8, obj_cc_gun, spr_flamethrower},
};

// Level tests go through Place, which runs the level script and hands back the one instance it
// made. Preview tests make an instance with NewPreview and let the editor script dress it.
// Instances stay in the room between loop rounds, so results are judged by counts taken before and
// after a call.
class ModifiersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here also keeps the test body from running, so no test works on a game that
    // did not start.
    ASSERT_TRUE(game.started());
    game.GoTo(rm_template);
  }
  // The instance of `object` that the last call made (the newest is iterated first).
  CInstance* Made(int32_t object, size_t before) {
    std::vector<CInstance*> all = game.Instances(object);
    // Null stands both for nothing made and for more than one made, so a caller's ASSERT_NE
    // catches a script that creates duplicates as well as one that does nothing.
    return all.size() == before + 1 ? all.front() : nullptr;
  }
  CInstance* Place(const char* key, const Value& value, int32_t object) {
    // The count has to be taken before the script runs, because earlier rounds have left instances
    // of the same object behind.
    size_t before = game.Count(object);
    game.Script("scr_gen_modifier_level", {key, value});
    return Made(object, before);
  }
  CInstance* NewPreview() {
    CInstance* p = game.Create(obj_editor_modifier, 32, 32);
    // Gives the offset a known start, so a row that expects 0 passes whether the script writes 0
    // or leaves the variable alone.
    game.SetVar(p, "x_offset", 0);
    return p;
  }
  // In GameMaker -3 is the keyword "all", so this counts instances of whatever object.
  size_t Total() { return game.Instances(-3).size(); }
  harness::Game game;
};

TEST_F(ModifiersTest, EveryNameMakesItsObjectWithItsConstant) {
  for (const ModifierRow& row : kModifierRows) {
    // The key is column, then row, in cells of 16 pixels: 12 * 16 = 192 and 5 * 16 = 80.
    CInstance* made = Place("12,5", row.name, row.object);
    ASSERT_NE(made, nullptr) << row.name;
    EXPECT_EQ(game.Var(made, "x").real(), 192) << row.name;
    EXPECT_EQ(game.Var(made, "y").real(), 80) << row.name;
    EXPECT_EQ(game.Var(made, "modify").real(), row.modify) << row.name;
  }
}

TEST_F(ModifiersTest, KeysAreParsedLikeMarkerKeys) {
  struct Case {
    const char* key;
    double x, y;
  };
  // A missing number counts as 0. In "12,5,7" the text after the first comma loses its second
  // comma and reads as 57, which gives y = 57 * 16 = 912.
  for (const Case& c : {Case{"12", 192, 0}, Case{",5", 0, 80}, Case{"12,5,7", 192, 912}, Case{"", 0, 0}}) {
    CInstance* made = Place(c.key, "Morvel", obj_cc_modifier);
    ASSERT_NE(made, nullptr) << c.key;
    EXPECT_EQ(game.Var(made, "x").real(), c.x) << c.key;
    EXPECT_EQ(game.Var(made, "y").real(), c.y) << c.key;
  }
}

TEST_F(ModifiersTest, TextsAndDestinationsKeepTheirWholeText) {
  struct Case {
    const char* value;
    int32_t object;
    const char* text;
  };
  // The text after the prefix is 121 characters long with one blank in the middle, so cutting or
  // wrapping it would show. The expected text below points into this string, 5 characters on to
  // skip "TEXT:", so the string must outlive the loop.
  std::string longText = "TEXT:" + std::string(60, 'a') + " " + std::string(60, 'b');
  // Only the leading prefix chooses the object: a destination prefix inside a text stays part of
  // that text. An empty text still makes its object.
  for (const Case& c : {Case{"TEXT:", obj_cc_text, ""}, Case{"TEXT:DESTINATION:Home", obj_cc_text, "DESTINATION:Home"},
                        Case{"DESTINATION:Castle 2", obj_cc_dest, "Castle 2"},
                        Case{longText.c_str(), obj_cc_text, longText.c_str() + 5}}) {
    CInstance* made = Place("1,1", c.value, c.object);
    ASSERT_NE(made, nullptr) << c.value;
    EXPECT_EQ(game.Var(made, "cc_text").text(), c.text) << c.value;
  }
}

TEST_F(ModifiersTest, OtherValuesMakeNothing) {
  size_t before = Total();
  // Near misses of valid values: wrong case, a trailing blank, an empty value and prefixes without
  // their colon. Names and prefixes must match exactly.
  for (const char* value : {"morvel", "Morvel ", "", "TEXT", "text:hi", "DESTINATION"})
    game.Script("scr_gen_modifier_level", {"1,1", value});
  // A number is not a name, even though 3 is the modify constant of the "Morvel" row.
  game.Script("scr_gen_modifier_level", {"1,1", 3});
  EXPECT_EQ(Total(), before);
}

TEST_F(ModifiersTest, EditorPreviewsOfEveryName) {
  for (const ModifierRow& row : kModifierRows) {
    CInstance* p = NewPreview();
    game.Script("scr_gen_modifier_editor", {game.Var(p, "id"), row.name});
    EXPECT_EQ(game.Var(p, "sprite_index").real(), row.sprite) << row.name;
    EXPECT_EQ(game.Var(p, "image_index").real(), row.frame) << row.name;
    EXPECT_EQ(game.Var(p, "x_offset").real(), row.xOffset) << row.name;
    // The tolerance leaves room for single precision, where 0.7 is off by about 1.2e-8.
    EXPECT_NEAR(game.Var(p, "image_alpha").real(), 0.7, 1e-6) << row.name;
  }
  CInstance* p = NewPreview();
  game.Script("scr_gen_modifier_editor", {game.Var(p, "id"), "P-Switch"});
  EXPECT_NEAR(game.Var(p, "image_speed").real(), 0.15, 1e-6);
}

TEST_F(ModifiersTest, EditorTextIconsWrapAndTintDestinations) {
  std::string words;
  // 150 characters without a '#', so a '#' found later was put in by the wrapper as GameMaker's
  // line break.
  for (int i = 0; i < 30; ++i) words += "word ";
  CInstance* text = NewPreview();
  game.Script("scr_gen_modifier_editor", {game.Var(text, "id"), "TEXT:" + words});
  EXPECT_EQ(game.Var(text, "sprite_index").real(), spr_editor_modifier_icons);
  EXPECT_EQ(game.Var(text, "image_index").real(), 35);
  std::string wrapped = game.Var(text, "cc_text").text();
  EXPECT_NE(wrapped.find('#'), std::string::npos) << wrapped;
  // Texts and destinations share the icon checks but not the colour: this value is reserved for
  // the destination below.
  EXPECT_NE(game.Var(text, "image_blend").real(), 16304216);

  CInstance* dest = NewPreview();
  game.Script("scr_gen_modifier_editor", {game.Var(dest, "id"), "DESTINATION:Home"});
  EXPECT_EQ(game.Var(dest, "image_blend").real(), 16304216);
  EXPECT_EQ(game.Var(dest, "cc_text").text(), "Home ");  // the wrapper keeps a blank after each word

  CInstance* other = NewPreview();
  // An unknown name still gets icon 35, the same frame as a text, but its cc_text must stay
  // untouched. The value set here would reveal a write.
  game.SetVar(other, "cc_text", "kept");
  game.Script("scr_gen_modifier_editor", {game.Var(other, "id"), "morvel"});
  EXPECT_EQ(game.Var(other, "sprite_index").real(), spr_editor_modifier_icons);
  EXPECT_EQ(game.Var(other, "image_index").real(), 35);
  EXPECT_EQ(game.Var(other, "cc_text").text(), "kept");
}

}  // namespace
