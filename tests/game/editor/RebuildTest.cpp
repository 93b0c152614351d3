// The section rebuild: size, music and background from the section, tiles on both layers, and one
// dressed preview per object, marker and modifier entry at its cell.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/editor/EditorFixture.h"

namespace {

using editor_test::EditorFixture;
using harness::Value;

// Checks what the editor builds from a section's data. Each test fills the section in the callback
// given to Open, then reads the result back from instances, tiles and globals. Two tests also fire
// user event 2 on the editor to rebuild the same section, which shows whether earlier parts are
// removed or doubled. Cells are keyed "column,row" and are 16 pixels wide and high, so "3,10"
// stands at (48, 160).
class RebuildTest : public EditorFixture {};

TEST_F(RebuildTest, AnEmptySectionAddsNothingButWhatTheBackgroundAndWaterNeed) {
  Open([&] {
    Put("WIDTH", 40);
    Put("HEIGHT", 20);
    Put("BACKGROUND", "Cave");
  });
  EXPECT_EQ(EditorVar("width"), 40);
  EXPECT_EQ(EditorVar("height"), 20);
  EXPECT_EQ(game.GlobalAt("background_index", 0).real(), game.Script("scr_gen_background", {"Cave"}).real());
  EXPECT_EQ(game.Count(obj_editor_placeparent), 0u);
  EXPECT_EQ(game.Count(obj_watershader_editor), 0u);
  // tile_layer_find gives -1 where it finds no tile; (8, 8) is the middle of cell "0,0".
  EXPECT_EQ(game.Builtin("tile_layer_find", {9, 8, 8}).real(), -1);
  // A rebuild removes an animator of an earlier background ("Cave" is not animated).
  game.Create(obj_bganimator, 0, 0);
  game.Builtin("event_user", {2}, Editor());
  EXPECT_EQ(game.Count(obj_bganimator), 0u);
}

// An animated background keeps exactly one animator however often the section is rebuilt.
TEST_F(RebuildTest, AnAnimatedBackgroundHasOneAnimator) {
  Open([&] { Put("BACKGROUND", "Forest"); });
  EXPECT_EQ(game.Count(obj_bganimator), 1u);
  game.Builtin("event_user", {2}, Editor());
  EXPECT_EQ(game.Count(obj_bganimator), 1u);
  game.Step(20);
  // Twenty steps must be enough for the animator to move on from the first frame.
  EXPECT_NE(game.GlobalAt("background_index", 0).real(), bg_leaves_0);  // the next frame shows by now
}

TEST_F(RebuildTest, PreviewsStandAtTheTopLeftOfTheirCells) {
  struct Case {
    const char* map;
    const char* key;
    const char* value;
    int32_t object;
    double x, y;
  };
  // The last case is far from the origin: 249 * 16 = 3984 and 31 * 16 = 496.
  const Case cases[] = {
      {"OBJECTS", "3,10", "Goomba", obj_editor_object, 48, 160},
      {"MARKERS", "10,3", "Door", obj_editor_marker, 160, 48},
      {"MODIFIERS", "0,0", "Morvel", obj_editor_modifier, 0, 0},
      {"OBJECTS", "249,31", "Goomba", obj_editor_object, 3984, 496},
  };
  Open([&] {
    for (const Case& c : cases) PutCell(c.map, c.key, c.value);
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Probing one pixel inside the cell avoids its edge, where a neighbour could be meant.
    Value found = game.Builtin("instance_position", {c.x + 1, c.y + 1, c.object});
    ASSERT_TRUE(found.truth());
    CInstance* preview = game.ById(found.real());
    EXPECT_EQ(game.Var(preview, "x").real(), c.x);
    EXPECT_EQ(game.Var(preview, "y").real(), c.y);
  }
  EXPECT_EQ(game.Count(obj_editor_placeparent), 4u);
  // Dressed by the catalogue after its Create.
  CInstance* goomba = game.ById(game.Builtin("instance_position", {49, 161, obj_editor_object}).real());
  // A second Goomba, dressed by calling the script directly, supplies the expected sprite, so no
  // sprite number is fixed here.
  CInstance* fresh = game.Create(obj_editor_object, 0, 0);
  game.Script("scr_gen_object_editor", {game.Var(fresh, "id"), "Goomba"});
  EXPECT_EQ(game.Var(goomba, "sprite_index").real(), game.Var(fresh, "sprite_index").real());
  // Without this, two previews that both had no sprite would count as equal.
  EXPECT_NE(game.Var(goomba, "sprite_index").real(), -1);
}

TEST_F(RebuildTest, ACellWithBothTileLayersShowsBothWithTheForegroundInFront) {
  Open([&] {
    PutCell("TILES", "12,5", "2,3");
    PutCell("TILES_BG", "12,5", "4,1");
  });
  Value front = game.Builtin("tile_layer_find", {9, 192, 80});
  // A different point from the one above, (200, 88), but still inside cell "12,5", which covers
  // 192 to 207 and 80 to 95.
  Value back = game.Builtin("tile_layer_find", {12, 200, 88});
  ASSERT_NE(front.real(), -1);
  ASSERT_NE(back.real(), -1);
  // A tile value is also "column,row" in steps of 16, so "2,3" is cut from left 32, top 48.
  EXPECT_EQ(game.Builtin("tile_get_left", {front}).real(), 32);
  EXPECT_EQ(game.Builtin("tile_get_top", {front}).real(), 48);
  EXPECT_EQ(game.Builtin("tile_get_left", {back}).real(), 64);
  EXPECT_EQ(game.Builtin("tile_get_top", {back}).real(), 16);
  // A lower depth is drawn later and so appears in front.
  EXPECT_LT(game.Builtin("tile_get_depth", {front}).real(), game.Builtin("tile_get_depth", {back}).real());
}

TEST_F(RebuildTest, ModifierPreviewIsDrawnInFrontOfTheObjectAtTheSameCell) {
  Open([&] {
    PutCell("OBJECTS", "4,4", "Goomba");
    PutCell("MODIFIERS", "4,4", "Morvel");
  });
  // Cell "4,4" begins at (64, 64), so both lookups probe the same pixel and differ only in the
  // object they ask for.
  CInstance* object = game.ById(game.Builtin("instance_position", {65, 65, obj_editor_object}).real());
  CInstance* modifier = game.ById(game.Builtin("instance_position", {65, 65, obj_editor_modifier}).real());
  ASSERT_NE(object, nullptr);
  ASSERT_NE(modifier, nullptr);
  EXPECT_LT(game.Var(modifier, "depth").real(), game.Var(object, "depth").real());
}

}  // namespace
