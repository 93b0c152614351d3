// The section build of a played level: sizing the room, the merged collision runs, the scene settings and water, and
// where the player enters with what it carried.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

constexpr const char* kSolid = "8,1";    // a tileset cell that is solid
constexpr const char* kOneWay = "8,0";   // one you can stand on from above
constexpr const char* kCeiling = "0,3";  // an inverted slope

Value SectionOf(harness::Game& game) { return game.Builtin("ds_map_find_value", {game.Global("leveldata"), "Main"}); }
Value LayerOf(harness::Game& game, const char* layer) {
  return game.Builtin("ds_map_find_value", {SectionOf(game), layer});
}

// A new play of the level "Main" of a new document, in a section of 40 x 20 cells (640 x 320).
void NewPlay(harness::Game& game) {
  game.Script("scr_init_globals");
  game.Script("scr_clearvars");
  game.Script("scr_level_new");
  game.SetGlobal("section", "Main");
  game.Builtin("ds_map_replace", {SectionOf(game), "WIDTH", 40});
  game.Builtin("ds_map_replace", {SectionOf(game), "HEIGHT", 20});
}

// Starts the section as a section after the first of a play (no level-start banner): its Room Start has run, the
// room transition still goes on.
void StartLater(harness::Game& game) {
  game.SetGlobal("zazevstart", 1);
  game.Builtin("room_goto", {rm_template});
  for (int i = 0; i < 10 && game.Room() != rm_template; ++i) game.Step();
  ASSERT_EQ(game.Room(), rm_template);
  // The logo's timers, still counting since the game started, would leave the room.
  for (int n : {4, 6, 7}) game.Builtin("alarm_set", {n, -1}, game.First(obj_persistent));
}

// Enters the section as a section after the first of a play, once the room transition has ended.
void EnterLater(harness::Game& game) {
  StartLater(game);
  game.Settle();
}

class SectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(game.started());
    NewPlay(game);
  }
  void Set(const char* key, const Value& v) { game.Builtin("ds_map_replace", {SectionOf(game), key, v}); }
  void Put(const char* layer, const std::string& key, const Value& v) {
    game.Builtin("ds_map_add", {LayerOf(game, layer), key, v});
  }
  void Enter() { EnterLater(game); }
  CInstance* Manager() { return game.First(obj_levelmanager); }
  // The manager's Room Start once more, now, on the room as it is.
  void RoomStartAgain() { game.Builtin("event_perform", {7, 4}, Manager()); }
  double Num(CInstance* i, const char* name) { return game.Var(i, name).real(); }
  harness::Game game;
};

// ---------------------------------------------------------------- the room's size

TEST_F(SectionTest, AFullSizeSectionResizesTheRoomOnceThenBuilds) {
  Set("WIDTH", 250);
  Set("HEIGHT", 32);
  Put("OBJECTS", "5,5", "Goomba");
  game.Record({"room_restart"});
  Enter();
  EXPECT_EQ(game.Global("room_width").real(), 4000);
  EXPECT_EQ(game.Global("room_height").real(), 512);
  EXPECT_EQ(game.Calls().size(), 1u);
  EXPECT_EQ(game.Count(obj_goomba), 1u);  // built once, in the restarted room
}

TEST_F(SectionTest, TheResizingStartOnlyResizesAndCancelsTheFreeze) {
  Enter();
  CInstance* keeper = game.First(obj_persistent);
  game.SetVar(keeper, "mode", 1);
  game.Builtin("alarm_set", {1, 5}, keeper);
  Set("WIDTH", 50);
  Put("OBJECTS", "5,5", "Goomba");
  RoomStartAgain();
  EXPECT_EQ(game.Var(keeper, "mode").real(), 0);
  EXPECT_LE(game.VarAt(keeper, "alarm", 1).real(), 0);
  EXPECT_EQ(game.Count(obj_goomba), 0u);
  game.Step();
  EXPECT_EQ(game.Global("room_width").real(), 800);
  game.Settle();
  EXPECT_EQ(game.Count(obj_goomba), 1u);
}

// ---------------------------------------------------------------- merged collision

using Cell = std::tuple<int32_t, double, double, double,
                        double>;  // object, x, y, xscale, yscale

std::vector<Cell> CollisionCells(harness::Game& game) {
  std::vector<Cell> out;
  for (CInstance* i : game.Instances(obj_solidtop))
    out.emplace_back(int32_t(game.Var(i, "object_index").real()), game.Var(i, "x").real(), game.Var(i, "y").real(),
                     game.Var(i, "image_xscale").real(), game.Var(i, "image_yscale").real());
  std::sort(out.begin(), out.end());
  return out;
}

struct MergeCase {
  const char* what;
  std::vector<std::pair<const char*, const char*>> tiles;  // cell key, tileset cell
  std::vector<Cell> want;
};

TEST(SectionBuildTest, TilesBecomeMergedRuns) {
  const MergeCase cases[] = {
      {"a column of four solid cells",
       {{"2,4", kSolid}, {"2,5", kSolid}, {"2,6", kSolid}, {"2,7", kSolid}},
       {{obj_solid, 32, 64, 1, 4}}},
      {"a row of three one-way cells",
       {{"0,5", kOneWay}, {"1,5", kOneWay}, {"2,5", kOneWay}},
       {{obj_solidtop, 0, 80, 3, 1}}},
      {"a solid cell under a one-way cell",
       {{"3,3", kOneWay}, {"3,4", kSolid}},
       {{obj_solid, 48, 64, 1, 1}, {obj_solidtop, 48, 48, 1, 1}}},
      {"an inverted slope under a solid cell",
       {{"4,3", kSolid}, {"4,4", kCeiling}},
       {{obj_solid, 64, 48, 1, 1}, {obj_islope_r, 64, 64, 1, 1}}},
      {"solid cells side by side, one-way cells one above the other",
       {{"6,4", kSolid}, {"7,4", kSolid}, {"9,4", kOneWay}, {"9,5", kOneWay}},
       {{obj_solid, 96, 64, 1, 1},
        {obj_solid, 112, 64, 1, 1},
        {obj_solidtop, 144, 64, 1, 1},
        {obj_solidtop, 144, 80, 1, 1}}},
      {"two runs in one column split by a gap",
       {{"2,1", kSolid}, {"2,2", kSolid}, {"2,4", kSolid}, {"2,5", kSolid}, {"2,6", kSolid}},
       {{obj_solid, 32, 16, 1, 2}, {obj_solid, 32, 64, 1, 3}}},
  };
  for (const MergeCase& c : cases) {
    harness::Game game;
    NewPlay(game);
    for (auto& [key, cell] : c.tiles) game.Builtin("ds_map_add", {LayerOf(game, "TILES"), key, cell});
    EnterLater(game);
    EXPECT_EQ(CollisionCells(game), c.want) << c.what;
  }
}

// Cells made by hand and merged by a second Room Start, visited first to last and last to first.
TEST_F(SectionTest, MergesDoNotDependOnTheOrderOfTheCells) {
  struct OrderCase {
    int32_t object;
    std::vector<std::pair<double, double>> cells;
    std::vector<Cell> want;
  };
  const OrderCase cases[] = {
      {obj_solid, {{32, 64}, {32, 80}, {32, 96}, {32, 112}}, {{obj_solid, 32, 64, 1, 4}}},
      {obj_solidtop, {{0, 80}, {16, 80}, {32, 80}}, {{obj_solidtop, 0, 80, 3, 1}}},
      // The probe below a slippery cell meets the empty lower part of the cell under it.
      {obj_slippery, {{48, 32}, {48, 48}}, {{obj_slippery, 48, 32, 1, 1}, {obj_slippery, 48, 48, 1, 1}}},
      // A slippery cell right below the 5-row top of another is absorbed.
      {obj_slippery, {{48, 32}, {48, 37}}, {{obj_slippery, 48, 32, 1, 2}}},
  };
  Enter();
  for (const OrderCase& c : cases) {
    for (bool reversed : {false, true}) {
      for (CInstance* i : game.Instances(obj_solidtop)) game.Builtin("instance_destroy", {}, i);
      std::vector<std::pair<double, double>> cells = c.cells;
      if (reversed) std::reverse(cells.begin(), cells.end());
      for (auto [x, y] : cells) game.Create(c.object, x, y);
      RoomStartAgain();
      EXPECT_EQ(CollisionCells(game), c.want) << c.object << (reversed ? " last to first" : " first to last");
    }
  }
}

// ---------------------------------------------------------------- scene settings and water

TEST(SectionBuildTest, HorrorMusicBringsSuspenseAndOtherMusicDoesNot) {
  struct Case {
    const char* music;
    size_t suspense;
  };
  for (Case c : {Case{"Horror", 1}, Case{"Sick", 0}}) {
    harness::Game game;
    NewPlay(game);
    game.Builtin("ds_map_replace", {SectionOf(game), "MUSIC", c.music});
    EnterLater(game);
    EXPECT_EQ(game.Count(obj_suspense), c.suspense) << c.music;
    EXPECT_EQ(game.Var(game.First(obj_levelmanager), "levelmusic").real(),
              game.Script("scr_gen_music", {c.music}).real());
  }
}

TEST_F(SectionTest, DarknessAndRainOnlyForTheNumberOne) {
  struct Case {
    Value darkness, rain;
    bool dark;
    size_t storms;
  };
  const Case cases[] = {{1, 1, true, 1}, {0, 0, false, 0}, {"1", "1", false, 0}, {2, 2, false, 0}};
  Enter();
  double wallLight = game.Var(game.First(obj_lightmanager), "ambientlight").real();
  ASSERT_NE(wallLight, 0);
  for (const Case& c : cases) {
    for (CInstance* i : game.Instances(obj_stormmaker)) game.Builtin("instance_destroy", {}, i);
    Set("DARKNESS", c.darkness);
    Set("RAIN", c.rain);
    RoomStartAgain();
    EXPECT_EQ(game.Var(game.First(obj_lightmanager), "ambientlight").real(), c.dark ? 0 : wallLight)
        << c.darkness.text();
    EXPECT_EQ(game.Count(obj_stormmaker), c.storms) << c.rain.text();
  }
}

TEST_F(SectionTest, WaterComesFromTheLevelOrAWaterLevelBlock) {
  struct Case {
    const char* what;
    Value level;
    Value colour;
    bool block;
    double saved;  // global.waterlevelprev
    size_t waters;
    double y;  // the water's own Create moves it a pixel down; on the bottom edge it waits 48 below
    int32_t sprite;
  };
  const Case cases[] = {
      {"three rows, red", 3, "Red", false, -1, 1, 320 - 48 + 1, spr_watertop_r},
      {"green", 1, "Green", false, -1, 1, 320 - 16 + 1, spr_watertop_g},
      {"another colour keeps the own sprite", 2, "Blue", false, -1, 1, 320 - 32 + 1, spr_watertop},
      {"a colour that is no text", 2, 7, false, -1, 1, 320 - 32 + 1, spr_watertop},
      {"none", 0, "Red", false, -1, 0, 0, 0},
      {"none, but a water-level block", 0, "Red", true, -1, 1, 320 + 48, spr_watertop_r},
      {"a surface saved at a checkpoint", 3, "Blue", false, 100, 1, 100, spr_watertop},
  };
  Enter();
  for (const Case& c : cases) {
    for (CInstance* i : game.Instances(obj_watershader)) game.Builtin("instance_destroy", {}, i);
    for (CInstance* i : game.Instances(obj_waterlevelblock)) game.Builtin("instance_destroy", {}, i);
    if (c.block) game.Create(obj_waterlevelblock, 64, 64);
    Set("WATER_LEVEL", c.level);
    Set("WATER_COLOR", c.colour);
    game.SetGlobal("waterlevelprev", c.saved);
    RoomStartAgain();
    ASSERT_EQ(game.Count(obj_watershader), c.waters) << c.what;
    if (!c.waters) continue;
    CInstance* water = game.First(obj_watershader);
    EXPECT_EQ(game.Var(water, "y").real(), c.y) << c.what;
    EXPECT_EQ(game.Var(water, "sprite_index").real(), c.sprite) << c.what;
  }
}

// ---------------------------------------------------------------- the player and what it carried

TEST_F(SectionTest, WithoutAPlayerStartThePlayerStandsAtTheTopLeft) {
  Enter();
  ASSERT_EQ(game.Count(obj_zazev), 1u);
  CInstance* player = game.First(obj_zazev);
  EXPECT_EQ(Num(player, "xstart"), 8);
  EXPECT_EQ(Num(player, "ystart"), 0);
}

TEST_F(SectionTest, APlayerStartIsKeptAndNoSecondPlayerIsAdded) {
  Put("OBJECTS", "10,6", "Cashew");
  Enter();
  ASSERT_EQ(game.Count(obj_zazev), 1u);
  EXPECT_EQ(Num(game.First(obj_zazev), "xstart"), 168);
  EXPECT_EQ(Num(game.First(obj_zazev), "ystart"), 96);
}

TEST_F(SectionTest, TheFirstEntryStartsAtTheCheckpointWithTheBanner) {
  Put("OBJECTS", "10,6", "Durian");
  game.SetGlobal("checkpoint_x", 400);
  game.SetGlobal("checkpoint_y", 192);
  game.SetGlobal("carrieditem", obj_key);
  game.SetGlobal("star", 300);
  game.SetGlobal("zazevstart", 0);
  game.GoTo(rm_template);
  for (int n : {4, 6, 7}) game.Builtin("alarm_set", {n, -1}, game.First(obj_persistent));
  EXPECT_EQ(game.Count(obj_zazevstart), 1u);
  EXPECT_EQ(game.Global("zazevstart").real(), 1);
  // The first entry of a play carries nothing in.
  EXPECT_EQ(game.Global("carrieditem").real(), -4);
  EXPECT_EQ(game.Global("star").real(), 0);
  game.Step(90);  // the banner holds the world, then lets it go
  EXPECT_EQ(game.Count(obj_zazevstart), 0u);
  ASSERT_EQ(game.Count(obj_zazev), 1u);
  EXPECT_EQ(Num(game.First(obj_zazev), "xstart"), 400);
  EXPECT_EQ(Num(game.First(obj_zazev), "ystart"), 192);
  EXPECT_EQ(game.Count(obj_key), 0u);
  EXPECT_EQ(game.Count(obj_invincibility), 0u);
}

// Every layer of the section, and a pipe arrival at a destination modifier of the document.
TEST_F(SectionTest, APipeArrivalInABuiltSection) {
  Put("OBJECTS", "1,1", "Durian");
  Put("OBJECTS", "20,10", "Goomba");
  Put("MARKERS", "2,2", "Up");
  Put("MODIFIERS", "10,6", "DESTINATION:Bottom");
  Put("TILES_BG", "5,5", kSolid);
  game.SetGlobal("post_section", "Bottom");
  game.SetGlobal("postchange", 1);
  // Looked at as the section starts (the room is sized to the section and restarted first): the pipe form leaves the
  // pipe as the player a few steps later.
  StartLater(game);
  for (int i = 0; i < 10 && game.Global("post_section").text() == "Bottom"; ++i) game.Step();
  EXPECT_EQ(game.Global("post_section").text(), "");
  EXPECT_EQ(game.Count(obj_zazev), 0u);  // the player start gave way
  ASSERT_EQ(game.Count(obj_warpzazev), 1u);
  EXPECT_EQ(Num(game.First(obj_warpzazev), "xstart"), 176);
  EXPECT_EQ(Num(game.First(obj_warpzazev), "ystart"), 96);
  game.Settle();
  EXPECT_EQ(game.Count(obj_warpzazev), 0u);
  EXPECT_EQ(game.Count(obj_zazev), 1u);
  EXPECT_EQ(game.Count(obj_goomba), 1u);
  ASSERT_EQ(game.Count(obj_up), 1u);
  EXPECT_EQ(Num(game.First(obj_up), "x"), 32);
  EXPECT_NE(game.Builtin("tile_layer_find", {12, 88, 88}).real(), -1);
  EXPECT_EQ(game.Builtin("tile_layer_find", {9, 88, 88}).real(), -1);
  EXPECT_EQ(game.Count(obj_solidtop), 0u);  // back tiles never collide
}

TEST_F(SectionTest, AWarpArrivalComesOutAtTheDestinationInItsForm) {
  struct Case {
    double postchange;
    int32_t form;
    double x;  // the marker stands at (160, 96)
    double y;  // the jump and vine forms start at the room's bottom edge and rise to the marker
  };
  const Case cases[] = {
      {0, obj_zazev, 168, 96}, {1, obj_warpzazev, 176, 96}, {2, obj_jumpspawn, 168, 320}, {3, obj_vinespawn, 168, 320}};
  Enter();
  CInstance* marker = game.Create(obj_cc_dest, 160, 96);
  game.SetVar(marker, "cc_text", "Bottom");
  for (const Case& c : cases) {
    game.SetGlobal("post_section", "Bottom");
    game.SetGlobal("postchange", c.postchange);
    RoomStartAgain();
    EXPECT_EQ(game.Global("post_section").text(), "") << c.postchange;
    size_t forms = 0;
    for (int32_t form : {obj_zazev, obj_warpzazev, obj_jumpspawn, obj_vinespawn}) forms += game.Count(form);
    EXPECT_EQ(forms, 1u) << c.postchange;
    CInstance* player = game.First(c.form);
    ASSERT_NE(player, nullptr) << c.postchange;
    EXPECT_EQ(Num(player, "x"), c.x) << c.postchange;
    EXPECT_EQ(Num(player, "ystart"), 96) << c.postchange;
    EXPECT_EQ(Num(player, "y"), c.y) << c.postchange;
  }
}

// A destination that cannot be found would leave the section without a player.
TEST_F(SectionTest, AWarpToAMissingDestinationFallsBackToTheDefaultPlayer) {
  Put("OBJECTS", "10,6", "Durian");
  Enter();
  for (double postchange : {1.0, 7.0}) {
    game.SetGlobal("post_section", "Nowhere");
    game.SetGlobal("postchange", postchange);
    if (postchange == 7) game.SetVar(game.Create(obj_cc_dest, 160, 96), "cc_text", "Nowhere");
    RoomStartAgain();
    EXPECT_EQ(game.Global("post_section").text(), "");
    ASSERT_EQ(game.Count(obj_zazev), 1u) << postchange;
    EXPECT_EQ(game.Count(obj_warpzazev), 0u);
    EXPECT_EQ(Num(game.First(obj_zazev), "x"), 8);
    EXPECT_EQ(Num(game.First(obj_zazev), "y"), 0);
  }
}

TEST_F(SectionTest, WhatThePlayerCarriedComesBackButNotAfterADeath) {
  struct Case {
    const char* what;
    double died, vuruz, star;
    size_t shoes, keys, stars;
    double alarm;  // of the star power
    double carriedAfter;
  };
  const Case cases[] = {
      {"the shoe wins over a carried item", 0, 2, 0, 1, 0, 0, 0, obj_key},
      {"a carried item", 0, 0, 0, 0, 1, 0, 0, -4},
      {"star time of 12 steps lasts 30", 0, 0, 12, 0, 1, 1, 30, -4},
      {"star time of 200 steps", 0, 0, 200, 0, 1, 1, 200, -4},
      {"after a death nothing", 1, 2, 200, 0, 0, 0, 0, obj_key},
  };
  Enter();
  for (const Case& c : cases) {
    for (int32_t object : {obj_raroreshoe, obj_key, obj_invincibility})
      for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
    game.SetGlobal("died", c.died);
    game.SetGlobal("vuruz", c.vuruz);
    game.SetGlobal("star", c.star);
    game.SetGlobal("carrieditem", obj_key);
    RoomStartAgain();
    EXPECT_EQ(game.Count(obj_raroreshoe), c.shoes) << c.what;
    EXPECT_EQ(game.Count(obj_key), c.keys) << c.what;
    EXPECT_EQ(game.Count(obj_invincibility), c.stars) << c.what;
    if (c.stars) { EXPECT_EQ(game.VarAt(game.First(obj_invincibility), "alarm", 0).real(), c.alarm) << c.what; }
    EXPECT_EQ(game.Global("carrieditem").real(), c.carriedAfter) << c.what;
    EXPECT_EQ(game.Global("died").real(), 0) << c.what;
  }
}

TEST_F(SectionTest, ACarriedGunComesBackLoadedAndHeld) {
  Enter();
  CInstance* manager = Manager();
  game.SetVar(manager, "maxammo", 12);
  double mx = Num(manager, "x"), my = Num(manager, "y");
  game.SetGlobal("carrieditem", obj_pistol);
  game.SetGlobal("carriedsprite", spr_pistol_plus);
  game.SetGlobal("ammo", 5);
  RoomStartAgain();
  ASSERT_EQ(game.Count(obj_pistol), 1u);
  CInstance* gun = game.First(obj_pistol);
  EXPECT_EQ(Num(gun, "xstart"), mx - 8);
  EXPECT_EQ(Num(gun, "ystart"), my + 15);
  EXPECT_EQ(Num(gun, "held"), 1);
  EXPECT_EQ(Num(gun, "sprite_index"), spr_pistol_plus);
  EXPECT_EQ(Num(gun, "depth"), -6);
  EXPECT_EQ(Num(gun, "ammo"), 5);
  EXPECT_EQ(Num(gun, "maxammo"), 12);
  EXPECT_EQ(Num(game.First(obj_zazev), "holding"), 2);
  EXPECT_EQ(game.Global("shallihold").real(), 0);
  EXPECT_EQ(game.Global("carriedsprite").real(), -4);
  EXPECT_EQ(game.Global("carrieditem").real(), -4);
}

// Still in a pipe: the player made later takes the item over from global.shallihold.
TEST_F(SectionTest, AnItemCarriedThroughAPipeWaitsForThePlayer) {
  Enter();
  CInstance* marker = game.Create(obj_cc_dest, 160, 96);
  game.SetVar(marker, "cc_text", "Pipe");
  game.SetGlobal("post_section", "Pipe");
  game.SetGlobal("postchange", 1);
  game.SetGlobal("carrieditem", obj_key);
  game.SetGlobal("ammo", 0);
  RoomStartAgain();
  ASSERT_EQ(game.Count(obj_key), 1u);
  EXPECT_EQ(game.Var(game.First(obj_key), "depth").real(),
            0);  // no gun: the object's own depth
  EXPECT_EQ(game.Global("shallihold").real(), 2);
}

// ---------------------------------------------------------------- keys, music, bad sections

TEST_F(SectionTest, XAndZAreMappedOncePerPlay) {
  Enter();
  EXPECT_EQ(game.Builtin("keyboard_get_map", {88}).real(), 16);
  EXPECT_EQ(game.Builtin("keyboard_get_map", {90}).real(), 17);
  game.Builtin("keyboard_set_map", {90, 65});
  RoomStartAgain();
  EXPECT_EQ(game.Builtin("keyboard_get_map", {90}).real(), 65);
}

TEST_F(SectionTest, MusicIsStoppedOnlyWhenTheSectionsDiffer) {
  Enter();
  double sick = game.Script("scr_gen_music", {"Sick"}).real();
  struct Case {
    double playing;
    bool stopped;
  };
  for (Case c : {Case{sick, false}, Case{snd_horror, true}}) {
    game.SetGlobal("levelmusic", c.playing);
    game.Record({"audio_stop_sound"});
    game.ClearCalls();
    RoomStartAgain();
    bool stopped = false;
    for (const harness::Call& call : game.Calls()) stopped |= call.args.at(0).real() == c.playing;
    EXPECT_EQ(stopped, c.stopped) << c.playing;
    EXPECT_EQ(game.Global("levelmusic").real(), sick);
  }
}

// Names the catalogues do not know (a later version's) build nothing and report nothing; the rest
// is built.
TEST_F(SectionTest, UnknownNamesBuildNothing) {
  Put("OBJECTS", "5,5", "Goomba");
  Put("OBJECTS", "7,5", "Flying Teapot");
  Put("MARKERS", "9,5", "TELEPORT:");
  Enter();
  game.Step(5);
  EXPECT_EQ(game.Count(obj_goomba), 1u);
  EXPECT_TRUE(game.Errors().empty());
}

// The section's BACKGROUND is drawn behind the played room: the pixels of an empty stretch show it,
// and another background shows other pixels.
TEST(SectionBuildTest, TheSectionsBackgroundIsDrawnInPlay) {
  std::vector<std::vector<uint32_t>> seen;
  for (const char* background : {"Wall", "Desert"}) {
    harness::Game game({.pixels = true});
    NewPlay(game);
    game.Builtin("ds_map_replace", {SectionOf(game), "BACKGROUND", background});
    EnterLater(game);
    game.Step(2);
    std::vector<uint32_t> row;
    bool any = false;
    for (int x = 8; x < 384; x += 24) {
      row.push_back(game.Pixel(x, 120));
      any |= (row.back() & 0xFFFFFF) != 0;
    }
    EXPECT_TRUE(any) << background << ": only the room's black shows";
    seen.push_back(row);
  }
  EXPECT_NE(seen[0], seen[1]);
}

// The three animated backgrounds come with one animator that cycles their frames in play; every
// other background has none and stays as it is.
TEST(SectionBuildTest, AnimatedBackgroundsAnimateInPlayAndOthersStayStill) {
  struct Case {
    const char* background;
    std::vector<int32_t> frames;  // one frame: a still background, no animator
  };
  const Case cases[] = {
      {"Ice", {bg_ice_0, bg_ice_1, bg_ice_2, bg_ice_3, bg_ice_4, bg_ice_5}},
      {"Forest", {bg_leaves_0, bg_leaves_1, bg_leaves_2}},
      {"Red Forest", {bg_leaves_red_0, bg_leaves_red_1, bg_leaves_red_2}},
      {"Wall", {bg_classic}},
      {"Snow", {bg_snow}},
      {"Nowhere", {bg_classic}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.background);
    harness::Game game;
    NewPlay(game);
    game.Builtin("ds_map_replace", {SectionOf(game), "BACKGROUND", c.background});
    EnterLater(game);
    bool animated = c.frames.size() > 1;
    EXPECT_EQ(game.Count(obj_bganimator), animated ? 1u : 0u);
    // Over two turns of the run every frame shows, each one 7 steps.
    std::set<int32_t> shown;
    int changes = 0;
    double last = game.GlobalAt("background_index", 0).real();
    for (int step = 0; step < 7 * 2 * int(c.frames.size()) + 7; ++step) {
      double now = game.GlobalAt("background_index", 0).real();
      shown.insert(int32_t(now));
      if (now != last) ++changes;
      last = now;
      game.Step();
    }
    EXPECT_EQ(shown, std::set<int32_t>(c.frames.begin(), c.frames.end()));
    if (animated) EXPECT_GE(changes, 2 * int(c.frames.size()) - 1);
    else EXPECT_EQ(changes, 0);
  }
}

TEST(SectionBuildTest, ASectionThatCannotBeBuiltIsSkippedWithOneLine) {
  struct Case {
    const char* what;
    const char* section;
    const char* dropped;  // a key taken out of "Main"
  };
  const Case cases[] = {
      {"no such section", "Bonus", nullptr},
      {"no tiles", "Main", "TILES"},
      {"no width", "Main", "WIDTH"},
  };
  for (const Case& c : cases) {
    harness::Game game;
    NewPlay(game);
    game.Builtin("ds_map_add", {LayerOf(game, "OBJECTS"), "3,3", "Goomba"});
    if (c.dropped) game.Builtin("ds_map_delete", {SectionOf(game), c.dropped});
    game.SetGlobal("section", c.section);
    EnterLater(game);
    EXPECT_EQ(game.Count(obj_goomba), 0u) << c.what;
    EXPECT_EQ(game.Global("room_width").real(), 384) << c.what;
    std::string log = game.DebugOutput();
    EXPECT_NE(log.find(std::string("Section \"") + c.section + "\" is missing"), std::string::npos) << c.what;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << c.what;
    // The entry half still runs.
    EXPECT_EQ(game.Builtin("keyboard_get_map", {88}).real(), 16) << c.what;
  }
}

}  // namespace
