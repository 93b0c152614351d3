// The editor's brush: arming delay and gate, placing objects and tiles (stamp, fills), erasing
// (single entries and floods) and its preview.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/Keys.h"
#include "tests/game/harness/CallCount.h"
#include "tests/game/harness/GameHarness.h"
#include "tests/game/editor/BrushWindowsFixture.h"

namespace {

using harness::Value;
using game::kShift;

// Drives the editor's brush through the game harness one step at a time and checks the section's
// maps, the preview instances, the room tiles and the recorded sound and draw calls. A test arms a
// brush with ArmObject or ArmTiles, steps past its start delay, then moves the cursor and presses
// buttons through ClickCell or WithKey. Brush and tests share the controller's state: the
// section's maps, its width and height, the cursor cell and `ready`. Two derived fixtures lay out
// a block of tiles for the erasing floods, and another collects the draw calls of a single step.
constexpr int kLetterC = 67;

class BrushTest : public brushwindows::BrushWindowsFixture {
 protected:
  // A brush armed the way every window arms it, then waited out.
  CInstance* ArmObject(const std::string& name, const char* layer = "OBJECTS", double mode = 0) {
    // The name is set on the instance first, then the script for the mode gets the instance's id
    // and the same name. A mode other than 0, 1 or 2 would get the name but no script.
    CInstance* b = Arm(mode, layer);
    game.SetVar(b, "o_name", name);
    if (mode == 0) game.Script("scr_gen_object_editor", {game.Var(b, "id"), name});
    if (mode == 1) game.Script("scr_gen_modifier_editor", {game.Var(b, "id"), name});
    if (mode == 2) game.Script("scr_gen_marker_editor", {game.Var(b, "id"), name});
    return b;
  }
  // The tile position is in pixels of the tile sheet, the size in cells of 16 pixels. ArmTiles(32,
  // 48, 2, 1) therefore stamps the entries "2,3" and "3,3".
  CInstance* ArmTiles(double tileX, double tileY, double w, double h, const char* layer = "TILES") {
    CInstance* b = Arm(3, layer);
    game.SetVar(b, "tile_x", tileX);
    game.SetVar(b, "tile_y", tileY);
    game.SetVar(b, "mtt_x", w);
    game.SetVar(b, "mtt_y", h);
    // The depth has to go with the layer, since tiles are looked up by depth: 9 for TILES, 12 for
    // the background. Without the std::string the comparison would be between two addresses, not
    // two texts.
    game.SetVar(b, "tile_depth", std::string(layer) == "TILES" ? 9 : 12);
    return b;
  }
  // Runs no step, so the brush comes back with its delay still to run. Tests that need it ready
  // step six times themselves.
  CInstance* Arm(double mode, const char* layer) {
    CInstance* b = game.Create(obj_editor_sticky, 0, 0);
    game.SetVar(b, "mode", mode);
    // The map is looked up now and its handle kept in the brush, so the controller must already
    // hold the section. After a new level, UseSection has to run before arming.
    game.SetVar(b, "current_map", Map(layer));
    return b;
  }
  // The cursor inside a cell. Moving the view there changes what the mouse reads for one step (and
  // the controller may scroll or clamp it meanwhile), so the cursor is placed again after that step.
  void AtCell(int col, int row) {
    // The base method is named in full because this one hides it; a plain AtCell here would call
    // itself without end.
    BrushWindowsFixture::AtCell(col, row);
    BrushWindowsFixture::AtCell(col, row);
  }
  // Left (1) or right (2) button held for one step at the cell, after the brush has moved there.
  void ClickCell(int col, int row, int button = 1) {
    // The move is done with the button up, so the press begins on the target cell. The last step
    // runs with the button released, which makes the next ClickCell a new press rather than a held
    // one.
    AtCell(col, row);
    game.MouseDown(button);
    game.Step();
    game.MouseUp(button);
    game.Step();
  }
  // The key stays down through the move, the press and the release, and gets a step of its own to
  // come up, so it can't affect the next click.
  void WithKey(int vk, int col, int row, int button) {
    game.KeyDown(vk);
    ClickCell(col, row, button);
    game.KeyUp(vk);
    game.Step();
  }
  int Sounds(int32_t sound) { return harness::CountCalls(game, "audio_play_sound", sound); }
  // Writes an entry and its room tile the way placing does.
  void PutTile(const char* layer, int col, int row, const std::string& value, int depth) {
    // The map entry and the room tile are separate records, and an erase has to remove both. The
    // tile is cut from the sheet's corner whatever `value` says, which is enough because the tests
    // look tiles up by depth and position only.
    game.Builtin("ds_map_add", {Map(layer), Key(col, row), value});
    game.Builtin("tile_add", {bg_tiles, 0, 0, 16, 16, col * 16, row * 16, depth});
  }
};

TEST_F(BrushTest, CreateGivesTheDefaults) {
  CInstance* b = game.Create(obj_editor_sticky, 0, 0);
  const std::pair<const char*, double> numbers[] = {
      {"mode", 0},     {"tile_x", 0},   {"tile_y", 0},   {"tile_depth", 9}, {"mtt_x", 1},       {"mtt_y", 1},
      {"x_offset", 0}, {"y_offset", 0}, {"x_direct", 1}, {"y_direct", 1},   {"a_l", 0},         {"current_map", -4},
      {"ready", 1},    {"image_speed", 0}};
  for (const auto& [name, want] : numbers) EXPECT_EQ(game.Var(b, name).real(), want) << name;
  EXPECT_EQ(game.Var(b, "o_name").text(), "");
  // No step has run since the creation, so the alarm still holds its full five.
  EXPECT_EQ(game.VarAt(b, "alarm", 0).real(), 5);
}

TEST_F(BrushTest, TheBrushStandsOnTheCellUnderTheMouse) {
  game.Create(obj_editor_sticky, 0, 0);
  // The brush snaps down to multiples of 16: 37 falls in column 2, which starts at 32, and 70 in
  // row 4, which starts at 64.
  SetCursor(37, 70);
  game.Step(2);
  CInstance* b = game.First(obj_editor_sticky);
  EXPECT_EQ(game.Var(b, "x").real(), 32);
  EXPECT_EQ(game.Var(b, "y").real(), 64);
}

TEST_F(BrushTest, PlacesAnObjectWithItsPreviewAndKey) {
  game.Record({"audio_play_sound"});
  ArmObject("Goomba");
  // Six steps outlast the alarm of five, so the press below is the first the brush may act on.
  game.Step(6);
  SetCursor(37, 70);
  game.Step();
  game.MouseDown(1);
  game.Step();
  game.MouseUp(1);
  game.Step();
  EXPECT_EQ(Entry("OBJECTS", "2,4"), "Goomba");
  ASSERT_EQ(game.Count(obj_editor_object), 1u);
  CInstance* preview = game.First(obj_editor_object);
  EXPECT_EQ(game.Var(preview, "x").real(), 32);
  EXPECT_EQ(game.Var(preview, "y").real(), 64);
  EXPECT_EQ(game.Var(preview, "sprite_index").real(), spr_goomba);
  // The press step and the release step together give one sound, so the release doesn't place
  // again.
  EXPECT_EQ(Sounds(snd_rapidfire), 1);
}

TEST_F(BrushTest, EachKindGoesToItsOwnMapWithItsPreviewAndGoesAgainOnErase) {
  struct Case {
    double mode;
    const char* layer;
    const char* name;
    int32_t preview;
    int32_t sprite;
  };
  const Case cases[] = {
      {0, "OBJECTS", "Koopa", obj_editor_object, spr_koopa},
      {1, "MODIFIERS", "TEXT:Hello there", obj_editor_modifier, spr_editor_modifier_icons},
      {2, "MARKERS", "Door", obj_editor_marker, spr_door},
  };
  // The cases share one level, so each must leave its map empty and its preview gone before the
  // next begins.
  for (const Case& k : cases) {
    CInstance* b = ArmObject(k.name, k.layer, k.mode);
    game.Step(6);
    ClickCell(4, 2);
    for (const char* layer : {"OBJECTS", "MODIFIERS", "MARKERS"})
      EXPECT_EQ(Entry(layer, "4,2"), layer == std::string(k.layer) ? k.name : "") << k.name << " " << layer;
    ASSERT_EQ(game.Count(k.preview), 1u) << k.name;
    CInstance* preview = game.First(k.preview);
    EXPECT_EQ(game.Var(preview, "sprite_index").real(), k.sprite) << k.name;
    EXPECT_EQ(game.Var(preview, "x").real(), 64);
    EXPECT_EQ(game.Var(preview, "y").real(), 32);
    ClickCell(4, 2, 2);
    EXPECT_EQ(Size(k.layer), 0) << k.name;
    EXPECT_EQ(game.Count(k.preview), 0u) << k.name;
    // A brush left over would act on the next case's clicks as well, so it is destroyed and a step
    // run before another is armed.
    game.Builtin("instance_destroy", {}, b);
    game.Step();
  }
}

TEST_F(BrushTest, APressBegunBeforeTheBrushIsReadyNeverPlaces) {
  ArmObject("Goomba");
  AtCell(3, 3);
  // Only the two steps of AtCell have run since arming, so the delay ends while the button is
  // already down.
  game.MouseDown(1);
  game.Step(20);  // held long past the 5 steps, and dragged
  // The drag reaches a free cell with the delay long over. The old press must still place nothing
  // there; only a release and a new press do.
  AtCell(4, 3);
  game.Step(2);
  EXPECT_EQ(Size("OBJECTS"), 0);
  game.MouseUp(1);
  game.Step(2);
  ClickCell(5, 3);
  EXPECT_EQ(Entry("OBJECTS", "5,3"), "Goomba");
  EXPECT_EQ(Size("OBJECTS"), 1);
}

TEST_F(BrushTest, APressWithinTheFirstFiveStepsPlacesNothing) {
  ArmObject("Goomba");
  // Two steps here and two in AtCell put the press on the fifth step after arming, the last one
  // within the delay.
  game.Step(2);
  ClickCell(3, 3);
  EXPECT_EQ(Size("OBJECTS"), 0);
  game.Step(3);
  ClickCell(3, 3);
  EXPECT_EQ(Entry("OBJECTS", "3,3"), "Goomba");
}

TEST_F(BrushTest, NeverPlacesOverAnEntryNorOutsideTheSection) {
  game.Record({"audio_play_sound"});
  // Only the map entry is written, without a preview, so a count of zero previews after the click
  // shows that none was made for the refused placing.
  game.Builtin("ds_map_add", {Map("OBJECTS"), "3,3", "Koopa"});
  ArmObject("Goomba");
  game.Step(6);
  ClickCell(3, 3);
  EXPECT_EQ(Entry("OBJECTS", "3,3"), "Koopa");
  EXPECT_EQ(game.Count(obj_editor_object), 0u);
  EXPECT_EQ(Sounds(snd_rapidfire), 0);
  // A smaller section: its last column and row take entries, the cells past them do not.
  game.SetVar(Editor(), "width", 10);
  game.SetVar(Editor(), "height", 8);
  ClickCell(10, 2);
  ClickCell(2, 8);
  // The one entry is still the Koopa from the start: with a width of 10 and a height of 8, columns
  // end at 9 and rows at 7.
  EXPECT_EQ(Size("OBJECTS"), 1);
  ClickCell(9, 7);
  EXPECT_EQ(Entry("OBJECTS", "9,7"), "Goomba");
  EXPECT_EQ(Sounds(snd_rapidfire), 1);
}

TEST_F(BrushTest, NothingHappensWhileAWindowIsOpenOrTheCursorIsOnTheToolbar) {
  // Gives the right click further down an entry it could take, so a blocked erase can be told from
  // one that found nothing.
  game.Builtin("ds_map_add", {Map("OBJECTS"), "6,6", "Koopa"});
  ArmObject("Koopa");
  game.Step(6);
  // A window open.
  game.Create(obj_editor_window, 0, 0);
  game.SetVar(Editor(), "ready", 2);
  ClickCell(5, 5);
  ClickCell(6, 6, 2);
  EXPECT_EQ(Size("OBJECTS"), 1);
  game.Builtin("instance_destroy", {}, game.First(obj_editor_window));
  // The cursor over the toolbar strip (room row 1 while the view is at 0, 0).
  game.SetVar(Editor(), "ready", 1);
  SetCursor(100, 20);
  game.Step();
  game.SetVar(Editor(), "ready", 1);
  game.MouseDown(1);
  game.Step();
  game.MouseUp(1);
  game.Step();
  EXPECT_EQ(Size("OBJECTS"), 1);
}

TEST_F(BrushTest, ATileStampWritesItsRegionAndItsTiles) {
  game.Record({"audio_play_sound"});
  ArmTiles(32, 48, 2, 1);
  game.Step(6);
  ClickCell(10, 3);
  EXPECT_EQ(Entry("TILES", "10,3"), "2,3");
  EXPECT_EQ(Entry("TILES", "11,3"), "3,3");
  EXPECT_EQ(Size("TILES"), 2);
  // tile_layer_find gives -1 when no tile of that depth lies at the point. Column 10 starts at x
  // 160, column 11 at 176 and row 3 at y 48.
  EXPECT_NE(game.Builtin("tile_layer_find", {9, 160, 48}).real(), -1);
  EXPECT_NE(game.Builtin("tile_layer_find", {9, 176, 48}).real(), -1);
  EXPECT_EQ(game.Builtin("tile_layer_find", {12, 160, 48}).real(), -1);
  // The sound belongs to the stamp, not to its cells: two cells, one sound. The second sound is
  // heard for fills only.
  EXPECT_EQ(Sounds(snd_rapidfire), 1);
  EXPECT_EQ(Sounds(snd_magic), 0);
}

TEST_F(BrushTest, AStampSkipsTakenCellsAndCellsPastTheEdge) {
  ArmTiles(0, 0, 3, 3);
  game.Step(6);
  game.Builtin("ds_map_add", {Map("TILES"), "249,2", "9,9"});
  ClickCell(248, 1);  // the second-last column: the third column lies outside
  const std::vector<std::pair<std::string, std::string>> want = {
      {"248,1", "0,0"}, {"248,2", "0,1"}, {"248,3", "0,2"}, {"249,1", "1,0"}, {"249,2", "9,9"}, {"249,3", "1,2"}};
  for (const auto& [key, value] : want) EXPECT_EQ(Entry("TILES", key), value) << key;
  // The stamp covers nine cells. Three fall in column 250, outside, and "249,2" is taken, so five
  // are written beside the entry that was there. A skipped cell doesn't shift the rest: "249,3"
  // still gets "1,2".
  EXPECT_EQ(Size("TILES"), 6);
}

TEST_F(BrushTest, FillsSpreadOverTheWholeEmptySectionInOneStep) {
  struct Case {
    int key;
    int cells;
  };
  // The section is 250 by 32 cells, 8000 in all, and the checker takes half of them.
  for (Case k : {Case{kShift, 8000}, Case{kLetterC, 4000}}) {
    game.Script("scr_level_new");
    // The controller still holds the previous level's section, so it is pointed at the new one
    // before the brush takes its map from it.
    UseSection("Main");
    game.Record({"audio_play_sound"});
    // Drops the sounds of the previous case, so the counts of one below hold for each case alone.
    game.ClearCalls();
    ArmTiles(48, 16, 2, 2);
    game.Step(6);
    WithKey(k.key, 7, 5, 1);
    EXPECT_EQ(Size("TILES"), k.cells) << k.key;
    // Every cell holds the region's top-left tile; the checker keeps the brush cell's parity.
    EXPECT_EQ(Entry("TILES", "0,0"), "3,1");
    EXPECT_EQ(Entry("TILES", "249,31"), "3,1");
    // The brush cell 7,5 has an even sum, as have 0,0 and 249,31, so both fills reach those.
    // 249,30 and 1,0 have odd sums and stay empty under the checker.
    EXPECT_EQ(Entry("TILES", "249,30"), k.key == kShift ? "3,1" : "");
    EXPECT_EQ(Entry("TILES", "1,0"), k.key == kShift ? "3,1" : "");
    EXPECT_EQ(Sounds(snd_rapidfire), 1);
    EXPECT_EQ(Sounds(snd_magic), 1);
    game.Builtin("instance_destroy", {}, game.First(obj_editor_sticky));
    game.Step();
  }
}

TEST_F(BrushTest, AFillStopsAtEntriesOfItsOwnLayerOnly) {
  game.SetVar(Editor(), "width", 8);
  game.SetVar(Editor(), "height", 4);
  // A wall at column 3 in TILES; an object entry in column 5 does not stop it.
  for (int row = 0; row < 4; ++row) game.Builtin("ds_map_add", {Map("TILES"), Key(3, row), "0,0"});
  game.Builtin("ds_map_add", {Map("OBJECTS"), "5,1", "Goomba"});
  ArmTiles(16, 0, 1, 1);
  game.Step(6);
  WithKey(kShift, 6, 2, 1);
  // Four wall entries, plus the four columns 4 to 7 over four rows to the right of the wall.
  EXPECT_EQ(Size("TILES"), 4 + 4 * 4);
  EXPECT_EQ(Entry("TILES", "2,2"), "");
  EXPECT_EQ(Entry("TILES", "5,1"), "1,0");
}

TEST_F(BrushTest, OnlyTheCheckerFillPassesADiagonalWall) {
  for (int key : {kShift, kLetterC}) {
    game.Script("scr_level_new");
    UseSection("Main");
    game.SetVar(Editor(), "width", 6);
    game.SetVar(Editor(), "height", 6);
    // The cells with column + row = 5 close the top-left corner off for steps along the grid.
    for (int i = 0; i < 6; ++i) game.Builtin("ds_map_add", {Map("TILES"), Key(i, 5 - i), "0,0"});
    ArmTiles(16, 0, 1, 1);
    game.Step(6);
    WithKey(key, 0, 0, 1);
    // A step along the grid changes column + row by 1 and so must land on the wall's sum of 5. A
    // diagonal step changes it by 0 or 2, so the checker goes from 2,2 (sum 4) to 3,3 (sum 6) and
    // on to 5,5.
    EXPECT_EQ(Entry("TILES", "5,5"), key == kShift ? "" : "1,0") << key;
    EXPECT_EQ(Entry("TILES", "2,2"), "1,0") << key;
    // This cell is next to the start but has an odd sum, so only the fill along the grid takes it.
    EXPECT_EQ(Entry("TILES", "1,0"), key == kShift ? "1,0" : "") << key;
    game.Builtin("instance_destroy", {}, game.First(obj_editor_sticky));
    game.Step();
  }
}

TEST_F(BrushTest, ErasingAnObjectLeavesTheOtherLayers) {
  game.Record({"audio_play_sound"});
  CInstance* b = ArmObject("Goomba");
  game.Step(6);
  ClickCell(4, 4);
  // The light and the marker are put by hand on the pixel corner of cell 4,4. Erasing the object
  // takes the light along but must leave the marker, which belongs to another map.
  game.Create(obj_editor_light, 64, 64);
  game.Create(obj_editor_marker, 64, 64);
  game.Builtin("ds_map_add", {Map("MARKERS"), "4,4", "Door"});
  PutTile("TILES", 4, 4, "1,1", 9);
  ClickCell(4, 4, 2);
  EXPECT_EQ(Entry("OBJECTS", "4,4"), "");
  EXPECT_EQ(game.Count(obj_editor_object), 0u);
  EXPECT_EQ(game.Count(obj_editor_light), 0u);
  EXPECT_EQ(game.Count(obj_editor_marker), 1u);
  EXPECT_EQ(Entry("MARKERS", "4,4"), "Door");
  EXPECT_EQ(Entry("TILES", "4,4"), "1,1");
  EXPECT_NE(game.Builtin("tile_layer_find", {9, 64, 64}).real(), -1);
  EXPECT_EQ(Sounds(snd_click), 1);
  // Nothing left there: a further click is silent; the brush stays armed and places again.
  ClickCell(4, 4, 2);
  EXPECT_EQ(Sounds(snd_click), 1);
  EXPECT_EQ(game.Var(b, "o_name").text(), "Goomba");
}

TEST_F(BrushTest, ErasingNeedsTheLeftButtonUpAndTheBrushReady) {
  game.Builtin("ds_map_add", {Map("OBJECTS"), "2,2", "Goomba"});
  ArmObject("Goomba");
  // The press comes on the third step after arming, inside the delay, which holds back erasing
  // just as it does placing.
  ClickCell(2, 2, 2);  // not ready yet
  EXPECT_EQ(Entry("OBJECTS", "2,2"), "Goomba");
  game.Step(6);
  AtCell(2, 2);
  game.MouseDown(1);
  game.MouseDown(2);
  game.Step();
  // Both buttons come up before the next step, so no step sees the right button alone, which would
  // erase the entry.
  game.MouseUp(2);
  game.MouseUp(1);
  game.Step();
  EXPECT_EQ(Entry("OBJECTS", "2,2"), "Goomba");
  ClickCell(2, 2, 2);
  EXPECT_EQ(Entry("OBJECTS", "2,2"), "");
  // Both buttons on a free cell: placing goes on, erasing waits.
  AtCell(2, 2);
  game.MouseDown(2);
  game.MouseDown(1);
  // The cell was emptied by the erase just above. With both buttons down for three steps the entry
  // must appear and stay, not be erased again by the right button.
  game.Step(3);
  game.MouseUp(1);
  game.MouseUp(2);
  game.Step();
  EXPECT_EQ(Entry("OBJECTS", "2,2"), "Goomba");
}

TEST_F(BrushTest, ASingleTileEraseTakesItsTileAndKeepsTheOtherTileLayer) {
  PutTile("TILES", 3, 3, "1,1", 9);
  // Both layers have the same value at the same cell, so only the map and the depth, 9 or 12, tell
  // the two tiles apart.
  PutTile("TILES_BG", 3, 3, "1,1", 12);
  ArmTiles(0, 0, 1, 1);
  game.Step(6);
  ClickCell(3, 3, 2);
  EXPECT_EQ(Entry("TILES", "3,3"), "");
  EXPECT_EQ(game.Builtin("tile_layer_find", {9, 48, 48}).real(), -1);
  EXPECT_EQ(Entry("TILES_BG", "3,3"), "1,1");
  EXPECT_NE(game.Builtin("tile_layer_find", {12, 48, 48}).real(), -1);
}

TEST_F(BrushTest, AnEntryWithoutItsTileIsStillErased) {
  // Written straight to the map with no tile_add, so the search for the tile finds nothing. That
  // must not keep the entry from going.
  game.Builtin("ds_map_add", {Map("TILES"), "3,3", "1,1"});
  ArmTiles(0, 0, 1, 1);
  game.Step(6);
  ClickCell(3, 3, 2);
  EXPECT_EQ(Entry("TILES", "3,3"), "");
}

// A 5 x 3 block of "2,2" tiles at columns 2-6, rows 2-4, bordered by "7,7" tiles.
class BrushFloodTest : public BrushTest {
 protected:
  void SetUp() override {
    // The base set-up has to come first: PutTile needs the section's maps, which exist only once
    // the level is open.
    BrushTest::SetUp();
    for (int col = 1; col <= 7; ++col)
      for (int row = 1; row <= 5; ++row) {
        bool inside = col >= 2 && col <= 6 && row >= 2 && row <= 4;
        PutTile(layer, col, row, inside ? "2,2" : "7,7", depth);
      }
    game.Record({"audio_play_sound"});
    ArmTiles(0, 0, 1, 1, layer);
    // Waits out the delay here, so the flood tests can press at once.
    game.Step(6);
  }
  // Counts the cells that still have a map entry, both ends of each range included. It doesn't
  // look at room tiles, which the tests check on their own.
  int Left(int col0, int col1, int row0, int row1) {
    int n = 0;
    for (int col = col0; col <= col1; ++col)
      for (int row = row0; row <= row1; ++row)
        if (!Entry(layer, Key(col, row)).empty()) ++n;
    return n;
  }
  // SetUp reads this and `depth` while it lays the tiles, so a derived fixture must change them
  // before it calls this SetUp.
  const char* layer = "TILES";
  // Has to match the depth ArmTiles picks for `layer`, or the erase would look for the tiles at
  // the wrong depth.
  int depth = 9;
};

TEST_F(BrushFloodTest, ShiftErasesTheConnectedAreaOfEqualTiles) {
  WithKey(kShift, 4, 3, 2);
  EXPECT_EQ(Left(2, 6, 2, 4), 0);
  // 35 tiles were laid, 7 columns by 5 rows, and 15 of them are inside. The border of "7,7"
  // differs in value, so the flood stops there.
  EXPECT_EQ(Left(1, 7, 1, 5), 35 - 15);
  for (int col = 2; col <= 6; ++col) EXPECT_EQ(game.Builtin("tile_layer_find", {9, col * 16, 48}).real(), -1);
  EXPECT_NE(game.Builtin("tile_layer_find", {9, 16, 48}).real(), -1);
  EXPECT_EQ(Sounds(snd_click), 1);
  EXPECT_EQ(Sounds(snd_magic), 1);
}

TEST_F(BrushFloodTest, CErasesTheCornersParityOnly) {
  WithKey(kLetterC, 2, 2, 2);
  // From 2,2 the diagonal steps reach the even sums only: three cells in row 2, two in row 3 and
  // three in row 4, eight of the fifteen.
  EXPECT_EQ(Left(2, 6, 2, 4), 15 - 8);
  for (int col = 2; col <= 6; ++col)
    for (int row = 2; row <= 4; ++row)
      EXPECT_EQ(Entry(layer, Key(col, row)).empty(), (col + row) % 2 == 0) << col << "," << row;
}

TEST_F(BrushFloodTest, ShiftAndCTogetherFloodOrthogonally) {
  // No step runs until WithKey has Shift down too, so the press sees both keys. C alone would
  // leave seven tiles from this corner; none left shows that Shift wins.
  game.KeyDown(kLetterC);
  WithKey(kShift, 2, 2, 2);
  game.KeyUp(kLetterC);
  EXPECT_EQ(Left(2, 6, 2, 4), 0);
}

TEST_F(BrushFloodTest, ADiagonalFloodOnARowTakesTheStartOnly) {
  // All five tiles lie in row 10, so the diagonal neighbours of the start, in rows 9 and 11, are
  // empty and the flood ends where it began.
  for (int col = 10; col < 15; ++col) PutTile(layer, col, 10, "4,4", depth);
  WithKey(kLetterC, 12, 10, 2);
  EXPECT_EQ(Left(10, 14, 10, 10), 4);
  EXPECT_EQ(Entry(layer, "12,10"), "");
}

class BrushBackgroundFloodTest : public BrushFloodTest {
 protected:
  void SetUp() override {
    layer = "TILES_BG";
    depth = 12;
    BrushFloodTest::SetUp();
    // The same value as the block, at the cell where the flood starts. A flood that compared
    // values without keeping to its own layer would take it.
    PutTile("TILES", 4, 3, "2,2", 9);
  }
};

TEST_F(BrushBackgroundFloodTest, AFloodLeavesTheOtherTileLayer) {
  WithKey(kShift, 4, 3, 2);
  EXPECT_EQ(Left(2, 6, 2, 4), 0);
  EXPECT_EQ(Entry("TILES", "4,3"), "2,2");
  EXPECT_NE(game.Builtin("tile_layer_find", {9, 64, 48}).real(), -1);
}

TEST_F(BrushTest, ShiftWithAnObjectBrushPlacesAndErasesOneEntry) {
  // With 16 cells a fill would show at once as 16 entries; a count of 2 means that Shift was
  // ignored.
  game.SetVar(Editor(), "width", 4);
  game.SetVar(Editor(), "height", 4);
  game.Builtin("ds_map_add", {Map("OBJECTS"), "1,1", "Goomba"});
  ArmObject("Goomba");
  game.Step(6);
  WithKey(kShift, 2, 1, 1);
  EXPECT_EQ(Size("OBJECTS"), 2);
  // The click before put a second Goomba next to this one. A flood over equal entries would take
  // both, so the one left shows a single erase.
  WithKey(kShift, 1, 1, 2);
  EXPECT_EQ(Size("OBJECTS"), 1);
}

// What the preview draws.
class BrushDrawTest : public BrushTest {
 protected:
  // Clears the earlier calls, runs one step and returns the calls of that name in the order they
  // were made. The test must have named the function in Record beforehand.
  std::vector<harness::Call> Drawn(const char* name) {
    game.ClearCalls();
    game.Step();
    std::vector<harness::Call> out;
    for (const harness::Call& call : game.Calls())
      if (call.name == name) out.push_back(call);
    return out;
  }
};

TEST_F(BrushDrawTest, ATileBrushDrawsItsRegionAtTheCell) {
  ArmTiles(48, 16, 3, 2);
  // The delay isn't waited out: AtCell takes two steps and Drawn the third, so the preview must
  // show before the brush may place.
  AtCell(5, 6);
  game.Record({"draw_background_part"});
  auto calls = Drawn("draw_background_part");
  ASSERT_EQ(calls.size(), 1u);
  // In order: the sheet, left 48, top 16, width 3 * 16 = 48, height 2 * 16 = 32, then the cell 5,6
  // as x 80 and y 96.
  const double want[] = {double(bg_tiles), 48, 16, 48, 32, 80, 96};
  for (size_t i = 0; i < std::size(want); ++i) EXPECT_EQ(calls[0].args[i].real(), want[i]) << i;
}

TEST_F(BrushDrawTest, TheObjectPreviewWithItsAttachedSprites) {
  ArmObject("Firebar");
  AtCell(5, 6);
  game.Record({"draw_sprite_ext"});
  std::vector<harness::Call> mine;
  // Other instances may draw through the same function in that step, so only calls with the
  // fireball sprite are kept.
  for (const harness::Call& call : Drawn("draw_sprite_ext"))
    if (call.args[0].real() == spr_fireball) mine.push_back(call);
  ASSERT_EQ(mine.size(), 6u);
  EXPECT_EQ(mine[0].args[2].real(), 80 + 8);
  EXPECT_EQ(mine[0].args[3].real(), 96);
  for (int k = 1; k <= 5; ++k) {
    EXPECT_EQ(mine[k].args[2].real(), 88);
    // The first call is the object itself and the five after it go up in steps of 8 pixels, from y
    // 88 down to y 56 in value.
    EXPECT_EQ(mine[k].args[3].real(), 96 - 8 * k);
    // Argument 8 of draw_sprite_ext is the alpha. 0.8 has no exact binary form, hence the
    // tolerance.
    EXPECT_NEAR(mine[k].args[8].real(), 0.8, 1e-6);
  }
}

TEST_F(BrushDrawTest, HiddenWhileErasingOrWhileTheEditorIsBusy) {
  ArmTiles(0, 0, 1, 1);
  AtCell(5, 6);
  game.Record({"draw_background_part"});
  game.MouseDown(2);
  EXPECT_EQ(Drawn("draw_background_part").size(), 0u);
  game.MouseUp(2);
  // Lets the brush see the released button before the next count is taken.
  game.Step();
  EXPECT_EQ(Drawn("draw_background_part").size(), 1u);
  game.Create(obj_editor_window, 0, 0);
  game.SetVar(Editor(), "ready", 2);
  EXPECT_EQ(Drawn("draw_background_part").size(), 0u);
}

}  // namespace
