// The background and music catalogues through the running game: every name's asset, the ambient light
// of the backgrounds, and the defaults for names outside the tables.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

// Checks two name-to-asset scripts against tables written out by hand. A background name returns
// an index and also acts on the room: it sets the ambient light of the light managers present and
// may create an animator. A music name is checked for its returned sound alone. The background
// tests therefore put a marker value in the managers first and clear old animators, so that what
// they read afterwards comes from the call just made.
struct BackgroundRow {
  const char* name;
  double background;
  // Red is the low byte: 4202528 = 32 + 32 * 256 + 64 * 65536, which is red 32, green 32, blue 64.
  double ambient;  // make_colour_rgb of the row's light
};
const std::vector<BackgroundRow> kBackgrounds = {
    {"Wall", 0, 4202528},          {"Red Wall", 1, 983151},       {"Clouds", 2, 4202528},
    {"Red Clouds", 3, 983151},     {"Cave", 4, 2105408},          {"Blue Cave", 5, 4202528},
    {"Dungeon", 6, 4202528},       {"Red Dungeon", 7, 983151},    {"Desert", 8, 4202528},
    {"Desert Bricks", 9, 2105408}, {"Crypt Bricks", 10, 3162144}, {"Snow", 11, 8400936},
    {"Cold Storage", 12, 8400936}, {"Mountain", 13, 4202528},     {"Factory", 14, 4202528},
    {"Metal", 15, 4202528},        {"Ghost House", 16, 1778432},  {"Ice", 17, 8400936},
    {"Forest", 23, 4202528},       {"Red Forest", 26, 983151},    {"Pipes", 29, 4202528},
    {"Storm", 30, 4202528},        {"Cabin", 31, 4202528},        {"Volcano", 32, 4202528},
    {"Fort", 33, 4202528},
};

struct MusicRow {
  const char* name;
  double sound;
};
const std::vector<MusicRow> kMusic = {
    {"Sick", 1},    {"Dubstep", 2}, {"Cool", 3},     {"Horror", 79},   {"Techno", 4}, {"Dark", 5},
    {"Drop", 6},    {"Cave", 7},    {"Edge", 8},     {"Corrupt", 9},   {"Dirty", 10}, {"Hardcore", 11},
    {"WubWub", 12}, {"Frost", 13},  {"Airship", 14}, {"Dramatic", 15}, {"Fort", 16},  {"Smithy", 17},
};

// No row has this light, so finding it after a call means that nothing wrote the manager.
constexpr double kUntouched = 12345;

class BackgroundMusicTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(game.started()); }
  // The marker is written after creation, so it replaces any light a manager sets for itself when
  // made.
  std::vector<CInstance*> LightManagers(int n) {
    std::vector<CInstance*> made;
    for (int i = 0; i < n; ++i) {
      made.push_back(game.Create(obj_lightmanager, 16 * i, 0));
      game.SetVar(made.back(), "ambientlight", kUntouched);
    }
    return made;
  }
  harness::Game game;
};

// Each name's background and light; the three animated ones also make one animator at (0, 0).
TEST_F(BackgroundMusicTest, EveryBackgroundNameGivesItsBackgroundAndLight) {
  // Guards the table itself: a row dropped by accident would otherwise go unnoticed.
  ASSERT_EQ(kBackgrounds.size(), 25u);
  // Two managers, to show that the light reaches both and not just the first found.
  std::vector<CInstance*> managers = LightManagers(2);
  for (const BackgroundRow& row : kBackgrounds) {
    // Neighbouring rows can share a light, as Snow and Cold Storage do (8400936). Without the
    // reset, a name that set nothing would pass on its neighbour's value.
    for (CInstance* m : managers) game.SetVar(m, "ambientlight", kUntouched);
    for (CInstance* a : game.Instances(obj_bganimator)) game.Builtin("instance_destroy", {}, a);
    EXPECT_EQ(game.Script("scr_gen_background", {row.name}).real(), row.background) << row.name;
    for (CInstance* m : managers) EXPECT_EQ(game.Var(m, "ambientlight").real(), row.ambient) << row.name;
    bool animated = row.background == bg_ice_0 || row.background == bg_leaves_0 || row.background == bg_leaves_red_0;
    std::vector<CInstance*> animators = game.Instances(obj_bganimator);
    ASSERT_EQ(animators.size(), animated ? 1u : 0u) << row.name;
    for (CInstance* a : animators) {
      EXPECT_EQ(game.Var(a, "x").real(), 0) << row.name;
      EXPECT_EQ(game.Var(a, "y").real(), 0) << row.name;
    }
  }
}

TEST_F(BackgroundMusicTest, UnknownBackgroundsGiveTheFirstAndLeaveTheLight) {
  std::vector<CInstance*> managers = LightManagers(1);
  // Wrong case, a trailing space, an empty name, a number and a music name. The index 0 is also
  // what "Wall" gives, so the untouched light is what tells an unknown name from that one.
  for (Value name : {Value("wall"), Value("Wall "), Value(""), Value(0), Value("Sick")}) {
    EXPECT_EQ(game.Script("scr_gen_background", {name}).real(), 0) << name.text();
    EXPECT_EQ(game.Var(managers[0], "ambientlight").real(), kUntouched) << name.text();
  }
}

// Without a light manager the index is still given; nothing else is made but an animated
// background's animator.
TEST_F(BackgroundMusicTest, WithoutALightManagerTheIndexIsStillGiven) {
  ASSERT_EQ(game.Count(obj_lightmanager), 0u);
  struct Case {
    const char* name;
    double background;
    size_t made;
  };
  for (Case k : {Case{"Red Wall", 1, 0}, Case{"Red Forest", 26, 1}}) {
    // -3 is the keyword all: it counts the instances of every object, so anything unexpected that
    // the script makes shows up.
    size_t before = game.Count(-3);
    EXPECT_EQ(game.Script("scr_gen_background", {k.name}).real(), k.background) << k.name;
    EXPECT_EQ(game.Count(-3), before + k.made) << k.name;
    EXPECT_EQ(game.Count(obj_bganimator), k.made) << k.name;
    for (CInstance* a : game.Instances(obj_bganimator)) game.Builtin("instance_destroy", {}, a);
  }
}

TEST_F(BackgroundMusicTest, EveryMusicNameGivesItsSound) {
  ASSERT_EQ(kMusic.size(), 18u);
  for (const MusicRow& row : kMusic) EXPECT_EQ(game.Script("scr_gen_music", {row.name}).real(), row.sound) << row.name;
}

// The fallback is the sound of "Sick", 1, and not index 0 as for backgrounds.
TEST_F(BackgroundMusicTest, UnknownMusicGivesSick) {
  // "Wall" and "Ice" are other tables' names; "Beat" is a sound no row offers.
  for (Value name : {Value("sick"), Value("Horror "), Value(""), Value(79), Value("Wall"), Value("Beat")})
    EXPECT_EQ(game.Script("scr_gen_music", {name}).real(), 1) << name.text();
}

}  // namespace
