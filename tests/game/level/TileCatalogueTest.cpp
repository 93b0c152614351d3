// The tile catalogue through the running game: the tile each entry adds, and the collision objects its
// tileset cell gives a foreground tile in the level room.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/harness/GameHarness.h"

namespace {

using harness::Value;

// A collision object expected at a point.
struct Made {
  int32_t object;
  double x, y;
};

class TileCatalogueTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    game_ = new harness::Game();
    if (!game_->started()) return;
    game_->Builtin("math_set_epsilon", {0.00001});  // as the game sets it at start
    game_->GoTo(rm_template);
  }
  static void TearDownTestSuite() {
    delete game_;
    game_ = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(game_->started());
    ASSERT_EQ(game_->Room(), rm_template);
  }
  // The tests share the room: the tiles one adds (at these depths) go, so that the next finds only its own.
  void TearDown() override {
    if (!game_->started()) return;
    for (double depth : {9.0, 9.000001, 9.0001, 12.0}) game().Builtin("tile_layer_delete", {depth});
  }

  harness::Game& game() { return *game_; }

  // Every instance of the collision objects, as (object, x, y).
  std::vector<Made> Collision() {
    std::vector<Made> out;
    for (int32_t object : {obj_solidtop, obj_climb, obj_swim, obj_hurtsolid, obj_slopeparent})
      for (CInstance* i : game().Instances(object))
        out.push_back(
            {int32_t(game().Var(i, "object_index").real()), game().Var(i, "x").real(), game().Var(i, "y").real()});
    return out;
  }
  // The collision objects the call adds.
  std::vector<Made> Added(const Value& key, const Value& value, const Value& depth) {
    std::vector<Made> before = Collision();
    game().Script("scr_gen_tile", {key, value, depth});
    std::vector<Made> after = Collision(), added;
    for (const Made& m : after) {
      auto same = [&](const Made& b) { return b.object == m.object && b.x == m.x && b.y == m.y; };
      auto it = std::find_if(before.begin(), before.end(), same);
      if (it == before.end())
        added.push_back(m);
      else
        before.erase(it);
    }
    return added;
  }
  static void ExpectMade(const std::vector<Made>& got, const std::vector<Made>& want, const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (const Made& w : want) {
      bool found = std::any_of(got.begin(), got.end(),
                               [&](const Made& g) { return g.object == w.object && g.x == w.x && g.y == w.y; });
      EXPECT_TRUE(found) << what << ": object " << w.object << " at " << w.x << "," << w.y;
    }
  }

  static harness::Game* game_;
};

harness::Game* TileCatalogueTest::game_ = nullptr;

TEST_F(TileCatalogueTest, TheTileIsTheTilesetCellAtTheRoomCell) {
  game().Script("scr_gen_tile", {"3,5", "9,1", 9});
  Value tile = game().Builtin("tile_layer_find", {9, 48, 80});
  ASSERT_GE(tile.real(), 0);
  EXPECT_EQ(game().Builtin("tile_get_background", {tile}).real(), bg_tiles);
  EXPECT_EQ(game().Builtin("tile_get_left", {tile}).real(), 144);
  EXPECT_EQ(game().Builtin("tile_get_top", {tile}).real(), 16);
  EXPECT_EQ(game().Builtin("tile_get_width", {tile}).real(), 16);
  EXPECT_EQ(game().Builtin("tile_get_height", {tile}).real(), 16);
  EXPECT_EQ(game().Builtin("tile_get_x", {tile}).real(), 48);
  EXPECT_EQ(game().Builtin("tile_get_y", {tile}).real(), 80);

  // A background tile, and a tileset cell past the collision letters, still add their tile.
  game().Script("scr_gen_tile", {"2,2", "", 12});
  Value back = game().Builtin("tile_layer_find", {12, 32, 32});
  ASSERT_GE(back.real(), 0);
  EXPECT_EQ(game().Builtin("tile_get_left", {back}).real(), 0);
  EXPECT_EQ(game().Builtin("tile_get_top", {back}).real(), 0);
  EXPECT_TRUE(Added("6,6", "0,40", 9).empty());
  EXPECT_GE(game().Builtin("tile_layer_find", {9, 96, 96}).real(), 0);
}

TEST_F(TileCatalogueTest, EachLetterMakesItsCollisionObjects) {
  struct Case {
    const char* value;  // a tileset cell holding the letter
    const char* letter;
    std::vector<Made> made;  // for a tile at (48, 80)
  };
  const Case cases[] = {
      {"1,0", "A", {}},
      {"9,1", "B", {{obj_solid, 48, 80}}},
      {"8,0", "C", {{obj_solidtop, 48, 80}}},
      {"33,7", "D", {{obj_climb, 48, 80}}},
      {"36,27", "D", {{obj_climb_net, 48, 80}}},
      {"39,12", "G", {{obj_solid, 48, 80}, {obj_hurtsolid, 48, 64}}},
      {"39,11", "H", {{obj_solid, 48, 80}, {obj_hurtsolid, 48, 80}}},
      {"0,0", "I", {{obj_slope_r, 48, 80}}},
      {"2,0", "J", {{obj_slope_l, 48, 80}}},
      {"4,0", "K", {{obj_slope_sr, 48, 80}}},
      {"5,0", "L", {{obj_slope_sl, 48, 80}}},
      {"0,3", "M", {{obj_islope_r, 48, 80}}},
      {"2,3", "N", {{obj_islope_l, 48, 80}}},
      {"4,3", "O", {{obj_islope_sr, 48, 80}}},
      {"5,3", "P", {{obj_islope_sl, 48, 80}}},
      {"", "I of cell 0,0", {{obj_slope_r, 48, 80}}},
      {"49,0", "B, read past the row's end", {{obj_solid, 48, 80}}},
      {"0,40", "nothing past the last row", {}},
  };
  for (const Case& c : cases) ExpectMade(Added("3,5", c.value, 9), c.made, std::string(c.value) + " " + c.letter);
}

TEST_F(TileCatalogueTest, ASolidCellOnTheTopRowIsAStopBlock) {
  ExpectMade(Added("4,0", "8,1", 9), {{obj_stopblock, 64, 0}}, "top row");
  ExpectMade(Added("4,1", "8,1", 9), {{obj_solid, 64, 16}}, "second row");
}

TEST_F(TileCatalogueTest, OnlyForegroundTilesCollide) {
  struct Case {
    Value depth;
    size_t made;
  };
  const Case cases[] = {
      {9, 1},
      {9.000001, 1},  // equal within the game's epsilon
      {9.0001, 0},
      {12, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(Added("3,5", "9,1", c.depth).size(), c.made) << c.depth.text();
}

TEST(TileCatalogueRooms, TheEditorGetsTilesWithoutCollision) {
  harness::Game game;
  ASSERT_TRUE(game.started());
  game.GoTo(rm_editor);
  size_t before = game.Count(obj_solidtop);
  game.Script("scr_gen_tile", {"3,5", "9,1", 9});
  EXPECT_GE(game.Builtin("tile_layer_find", {9, 48, 80}).real(), 0);
  EXPECT_EQ(game.Count(obj_solidtop), before);
}

}  // namespace
