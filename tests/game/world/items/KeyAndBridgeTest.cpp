// The key and locked doors, the key's mirrored drawing, and the axe's bridge collapse.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

// Performs the collision and draw events of the key and the axe directly, so no overlap has to be
// arranged, then checks what is left and which sounds were played. The bridge tests go on by
// stepping, since the axe only starts a collapse that spreads from piece to piece over time.
// Sounds are counted from recorded calls, which are cleared where earlier ones would disturb the
// count.
class KeyAndBridgeTest : public PlayArena {
 protected:
  void SetUp() override {
    PlayArena::SetUp();
    game.Record({"audio_play_sound"});
  }
  // Bridge pieces at y 160 in the columns given, laid left to right.
  void Bridge(std::initializer_list<int> columns) {
    for (int col : columns) game.Create(obj_bridge, 16.0 * col, 160);
  }
  // The axe right of column 11, taken by the player.
  void TakeAxe() {
    // At x 194, just past column 11, which ends at 191, so that column holds the nearest piece and
    // falls first.
    CInstance* axe = game.Create(obj_axe, 16 * 12 + 2, 150);
    game.Perform(axe, harness::ev::kCollision, obj_zazev, Player(300, 100));
  }
};

TEST_F(KeyAndBridgeTest, AKeyOpensOnlyAVisibleLockedDoor) {
  struct Row {
    int32_t door;
    double visible;
    bool opens;
  };
  for (const Row& r : {Row{obj_door_locked, 1, true}, Row{obj_door_hidden_locked, 1, true},
                       Row{obj_door_hidden_locked, 0, false}}) {
    CInstance* door = game.Create(r.door, 96, 128);
    game.SetVar(door, "visible", r.visible);
    Value doorId = Id(door);
    CInstance* key = game.Create(obj_key, 96, 144);
    Value keyId = Id(key);
    // The event is the one for the plain locked door in every row, also when the other instance is
    // a hidden locked door.
    game.Perform(key, harness::ev::kCollision, obj_door_locked, door);
    EXPECT_EQ(Exists(keyId), !r.opens) << r.door << " " << r.visible;
    EXPECT_EQ(Exists(doorId), !r.opens) << r.door << " " << r.visible;
    EXPECT_EQ(game.Count(obj_door), r.opens ? 1u : 0u) << r.door << " " << r.visible;
    for (int32_t o : {obj_door, obj_door_locked, obj_key}) Remove(o);
  }
}

TEST_F(KeyAndBridgeTest, TheKeyIsDrawnMirroredAboutItsCellWhenFacingLeft) {
  game.Record({"draw_sprite_ext"});
  for (double direct : {1.0, -1.0}) {
    CInstance* key = game.Create(obj_key, 96.4, 128);
    game.SetVar(key, "direct", direct);
    game.ClearCalls();
    game.Perform(key, harness::ev::kDraw, 0);
    ASSERT_EQ(game.Calls().size(), 1u);
    const std::vector<Value>& a = game.Calls()[0].args;
    EXPECT_EQ(a[0].real(), spr_key);
    // At x scale -1 the sprite extends to the left of its position, so it is drawn from 96 + 16 =
    // 112 to fill the same cell. The fraction of 96.4 is dropped in both cases.
    EXPECT_EQ(a[2].real(), direct > 0 ? 96 : 112);
    EXPECT_EQ(a[3].real(), 128);
    EXPECT_EQ(a[4].real(), direct);
    game.Builtin("instance_destroy", {}, key);
  }
}

// Nearest piece 5 steps after the axe, each neighbour 3 steps later: 5 + 11 x 3 = 38.
TEST_F(KeyAndBridgeTest, TwelvePiecesFallInThirtyEightSteps) {
  Bridge({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  game.ClearCalls();
  TakeAxe();
  EXPECT_EQ(game.Count(obj_axe), 0u);
  EXPECT_EQ(Plays(snd_thwomp), 1);
  EXPECT_EQ(game.Count(obj_smoke), 1u);
  game.Step(4);
  EXPECT_EQ(game.Count(obj_bridge), 12u);
  game.Step();
  EXPECT_EQ(game.Count(obj_bridge), 11u);
  EXPECT_EQ(Plays(snd_break), 1);
  // This reaches step 37. The eleventh piece fell at 5 + 10 x 3 = 35, and the last one is due at
  // 38, one step later.
  game.Step(32);
  EXPECT_EQ(game.Count(obj_bridge), 1u);
  game.Step();
  EXPECT_EQ(game.Count(obj_bridge), 0u);
  EXPECT_EQ(Plays(snd_break), 12);
}

TEST_F(KeyAndBridgeTest, AGapStopsTheCollapse) {
  Bridge({0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11});
  TakeAxe();
  // Far more than the 38 steps a full bridge takes, so the pieces still standing will not fall
  // later.
  game.Step(60);
  ASSERT_EQ(game.Count(obj_bridge), 4u);
  // Column 4 is missing and would start at 16 x 4 = 64, so the four survivors are those left of
  // the gap.
  for (CInstance* piece : game.Instances(obj_bridge)) EXPECT_LT(Num(piece, "x"), 64);
}

TEST_F(KeyAndBridgeTest, TheGhostAtTheAxeAheadOfThePlayerPushesThePlayerBack) {
  struct Row {
    double playerX;
    bool pushed;
  };
  // The axe is at x 200: a player at 100 still has it ahead and is pushed, one at 250 is already
  // past it.
  for (const Row& r : {Row{100, true}, Row{250, false}}) {
    Bridge({0, 1, 2});
    CInstance* player = Player(r.playerX, 100);
    CInstance* axe = game.Create(obj_axe, 200, 150);
    CInstance* ghost = game.Create(obj_original, 204, 150);
    game.SetVar(ghost, "state", 1);
    game.SetVar(ghost, "hspeed", 1);
    // Both rows expect exactly one thwomp sound, so the calls of the first row must not carry
    // over.
    game.ClearCalls();
    game.Perform(axe, harness::ev::kCollision, obj_original, ghost);
    EXPECT_EQ(Num(player, "hspeed"), r.pushed ? -3 : 0) << r.playerX;
    EXPECT_EQ(Num(ghost, "state"), r.pushed ? -1 : 1) << r.playerX;
    EXPECT_EQ(Num(ghost, "hspeed"), r.pushed ? 0 : 1) << r.playerX;
    EXPECT_EQ(Plays(snd_roar), r.pushed ? 1 : 0) << r.playerX;
    // The ghost takes the axe in both rows; only the push, the roar and its own halt depend on
    // where the player is.
    EXPECT_EQ(game.Count(obj_axe), 0u);
    EXPECT_EQ(Plays(snd_thwomp), 1);
    for (int32_t o : {obj_zazev, obj_original, obj_bridge}) Remove(o);
  }
}

}  // namespace
