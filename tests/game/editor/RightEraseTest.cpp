// The right-button erase without a brush: every entry at the cell under the cursor leaves the
// document and the room, one click each; nothing happens over the toolbar, a window or with a brush.
#include <gtest/gtest.h>

#include <string>

#include "tests/game/editor/EditorFixture.h"

namespace {

using editor_test::EditorFixture;
using harness::Value;

class RightEraseTest : public EditorFixture {
 protected:
  // Holds the right button at screen (x, y) for one step.
  void Erase(int x, int y) {
    game.MouseMove(x, y);
    game.Step();
    game.MouseDown(2);
    game.Step();
    game.MouseUp(2);
    game.Step();
  }
  bool TileAt(double depth, double x, double y) {
    return game.Builtin("tile_layer_find", {depth, x, y}).real() != -1;
  }
};

TEST_F(RightEraseTest, ACellWithATileAndAnObjectLosesBothWithTwoClicks) {
  Open([&] {
    PutCell("TILES", "2,4", "1,1");
    PutCell("OBJECTS", "2,4", "Goomba");
    PutCell("OBJECTS", "3,4", "Goomba");
  });
  ASSERT_TRUE(TileAt(9, 32, 64));
  game.Record({"audio_play_sound"});
  Erase(37, 70);  // room (37, 70): cell (32, 64), key 2,4
  EXPECT_FALSE(HasCell("TILES", "2,4"));
  EXPECT_FALSE(HasCell("OBJECTS", "2,4"));
  EXPECT_FALSE(TileAt(9, 32, 64));
  EXPECT_FALSE(game.Builtin("instance_position", {33, 65, obj_editor_object}).truth());
  EXPECT_EQ(Played(snd_click), 2);
  // The neighbour stays.
  EXPECT_TRUE(HasCell("OBJECTS", "3,4"));
  EXPECT_EQ(game.Count(obj_editor_object), 1u);
}

TEST_F(RightEraseTest, AllFiveMapsAtOneCellGoInOneStep) {
  Open([&] {
    PutCell("TILES", "5,5", "1,1");
    PutCell("TILES_BG", "5,5", "1,2");
    PutCell("OBJECTS", "5,5", "Torch Fire");
    PutCell("MODIFIERS", "5,5", "Morvel");
    PutCell("MARKERS", "5,5", "Door");
  });
  ASSERT_EQ(game.Count(obj_editor_light), 1u);
  game.Record({"audio_play_sound"});
  Erase(85, 85);
  for (const char* map : {"TILES", "TILES_BG", "OBJECTS", "MODIFIERS", "MARKERS"}) EXPECT_FALSE(HasCell(map, "5,5")) << map;
  EXPECT_FALSE(TileAt(9, 80, 80));
  EXPECT_FALSE(TileAt(12, 80, 80));
  EXPECT_EQ(game.Count(obj_editor_placeparent), 0u);
  EXPECT_EQ(game.Count(obj_editor_light), 0u);  // the light went with its object
  EXPECT_EQ(Played(snd_click), 5);
}

TEST_F(RightEraseTest, DraggingErasesEachCellAsTheCursorEntersIt) {
  Open([&] {
    for (int col = 2; col <= 5; ++col) PutCell("TILES", std::to_string(col) + ",6", "1,1");
  });
  game.Record({"audio_play_sound"});
  game.MouseMove(40, 100);
  game.Step();
  game.MouseDown(2);
  for (int x = 40; x <= 88; x += 4) {
    game.MouseMove(x, 100);
    game.Step();
  }
  game.MouseUp(2);
  game.Step();
  for (int col = 2; col <= 5; ++col) EXPECT_FALSE(HasCell("TILES", std::to_string(col) + ",6")) << col;
  EXPECT_EQ(Played(snd_click), 4);
}

TEST_F(RightEraseTest, NothingIsErasedOverTheToolbarInAWindowWithABrushOrOutsideTheSection) {
  struct Case {
    const char* name;
    int32_t extra;  // an instance that exists meanwhile, or -1
    int x, y;
    const char* cell;
  };
  const Case cases[] = {
      {"over the toolbar", -1, 40, 20, "2,1"},
      {"window open", obj_ewindow_settings, 100, 100, "6,6"},
      {"brush armed", obj_editor_sticky, 100, 100, "6,6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Open([&] { PutCell("OBJECTS", c.cell, "Goomba"); });
    if (c.extra >= 0) game.Create(c.extra, 0, 0);
    game.Record({"audio_play_sound"});
    game.ClearCalls();
    Erase(c.x, c.y);
    EXPECT_TRUE(HasCell("OBJECTS", c.cell));
    EXPECT_EQ(game.Count(obj_editor_object), 1u);
    EXPECT_EQ(Played(snd_click), 0);
  }
  // Left of the section: the key -1,6 is in no map, and nothing plays.
  Open({}, {-160, 0});
  game.Record({"audio_play_sound"});
  game.ClearCalls();
  Erase(150, 100);
  EXPECT_EQ(EditorVar("xx"), -16);
  EXPECT_EQ(Played(snd_click), 0);
}

TEST_F(RightEraseTest, AnEntryWithoutItsTileIsStillErasedWithoutAnError) {
  Open();
  // The document holds a tile the room never got.
  PutCell("TILES", "6,6", "1,1");
  std::string before = game.DebugOutput();
  Erase(100, 100);
  EXPECT_FALSE(HasCell("TILES", "6,6"));
  EXPECT_EQ(game.DebugOutput().find("Tile does not exist", before.size()), std::string::npos);
}

}  // namespace
