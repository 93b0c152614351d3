// Message, code, POW, on/off and water-level blocks.
#include <gtest/gtest.h>

#include "tests/game/world/BlocksArena.h"

namespace {

using arena::BlocksArena;
using arena::kBounce;
using harness::Value;

// Bumps one block of a kind, steps the game through the bounce, and compares the block's
// variables, the instances made and the sounds started. Where the effect belongs to the bounce's
// end, the checks fall at kBounce steps; the POW wave is checked straight after the bump, and the
// water test runs the block's alarm without a bump. Tests that repeat with the same block rely on
// its ready being back at 0, which lets the next bump in.
class ActionBlocksTest : public BlocksArena {
 protected:
  CInstance* Block(int32_t object) { return game.Create(object, 96, 96); }
  // A player standing out of the way on a floor of its own.
  CInstance* Bystander() {
    // Starts 192 pixels right of the block's cell, so the player is present in the room without
    // touching the block.
    Floor(288, 288, 160);
    return On(288, 160);
  }
};

// The pass with a player comes first and its player is removed at the end, so the second pass
// truly has none. Without a player the block goes back to ready 0; with one the open box holds it
// at 1.
TEST_F(ActionBlocksTest, AMessageBlockOpensItsTextAtTheBounceEndOnlyWithAPlayer) {
  for (bool player : {true, false}) {
    CInstance* block = Block(obj_messageblock);
    Bump(block);
    EXPECT_EQ(Num(block, "image_index"), 1);
    if (player) Bystander();
    game.Step(kBounce);
    ASSERT_EQ(game.Count(obj_messagebox), player ? 1u : 0u) << player;
    if (player) {
      EXPECT_EQ(game.Var(game.First(obj_messagebox), "msg").text(),
                "No message has been set. Please give me a text modifier!");
    }
    game.Step(2);
    EXPECT_EQ(Num(block, "ready"), player ? 1 : 0) << player;
    for (int32_t o : {obj_messagebox, obj_zazev, obj_messageblock}) Remove(o);
  }
}

TEST_F(ActionBlocksTest, AMessageBlockCannotBeBumpedWhileABoxIsOpen) {
  CInstance* block = Block(obj_messageblock);
  game.SetVar(block, "varmsg", "hello");
  Bump(block);
  CInstance* p = Bystander();
  game.SetVar(p, "disablecontrols", 1);
  game.Step(kBounce);
  ASSERT_EQ(game.Count(obj_messagebox), 1u);
  EXPECT_EQ(game.Var(game.First(obj_messagebox), "msg").text(), "hello");
  game.Step(6);
  EXPECT_EQ(Num(block, "ready"), 1);
  // The box is still open and ready is still 1, so this bump must be refused: y stays at 96.
  // Removing the box is what returns the block to ready 0 and its still first frame.
  Bump(block);
  EXPECT_EQ(Num(block, "y"), 96);  // no second bounce
  Remove(obj_messagebox);
  game.Step(2);
  EXPECT_EQ(Num(block, "ready"), 0);
  EXPECT_EQ(Num(block, "image_speed"), 0);
  EXPECT_EQ(Num(block, "image_index"), 0);
}

TEST_F(ActionBlocksTest, ACodeBlockAdvancesItsDigitWhenTheBounceEnds) {
  CInstance* block = Block(obj_block_code);
  EXPECT_EQ(Num(block, "digit"), 0);
  game.SetVar(block, "number", 8);
  // From 8 the digit goes to 9, then wraps to 0. The sound and the new number come on the last
  // step of the bounce, not one step earlier.
  for (double next : {9.0, 0.0}) {
    game.ClearCalls();
    Bump(block);
    game.Step(kBounce - 1);
    EXPECT_EQ(Plays(snd_move), 0);
    game.Step();
    EXPECT_EQ(Num(block, "number"), next);
    EXPECT_EQ(Plays(snd_move), 1);
    EXPECT_EQ(Num(block, "ready"), 0);
  }
}

TEST_F(ActionBlocksTest, APowWaveHitsSoftEnemiesOverlappingTheViewForTwoSteps) {
  // Positions are taken from the view's own corner and width. A goomba at x0 - 15 ends at x0, one
  // column inside; at x0 - 16 it ends at x0 - 1, outside.
  double x0 = game.GlobalAt("view_xview", 0).real(), y0 = game.GlobalAt("view_yview", 0).real();
  double w = game.GlobalAt("view_wview", 0).real();
  struct Row {
    const char* what;
    double x, hardness;
    bool hit;
  };
  // Goombas are 16 pixels wide from their x, on a floor in the view.
  const Row rows[] = {{"inside", x0 + 64, 0, true},     {"1 px over the left edge", x0 - 15, 0, true},
                      {"just outside left", x0 - 16, 0, false}, {"just outside right", x0 + w, 0, false},
                      {"too hard", x0 + 96, 99, false}};
  Floor(x0 - 32, x0 + w + 32, y0 + 160);
  std::vector<Value> ids;
  for (const Row& r : rows) {
    CInstance* g = game.Create(obj_goomba, r.x, y0 + 144);
    game.SetVar(g, "hardness", r.hardness);
    game.SetVar(g, "hp", 400);
    ids.push_back(Id(g));
  }
  CInstance* block = game.Create(obj_block_pow, x0 + 160, y0 + 96);
  Bump(block);
  EXPECT_EQ(Plays(snd_thwomp), 1);
  ASSERT_EQ(game.Count(obj_powkiller), 1u);
  Value wave = Id(game.First(obj_powkiller));
  for (size_t i = 0; i < ids.size(); ++i) {
    // No step has run since the bump, so the hit belongs to the wave's creation. A goomba counts
    // as down if it is gone or its hp has fallen from 400 to 0 or less; ids are kept because the
    // instance may no longer exist.
    bool down = !Exists(ids[i]) || Num(game.ById(ids[i].real()), "hp") <= 0;
    EXPECT_EQ(down, rows[i].hit) << rows[i].what;
  }
  game.Step();
  EXPECT_TRUE(Exists(wave));
  game.Step();
  EXPECT_FALSE(Exists(wave));
}

TEST_F(ActionBlocksTest, AnOnOffBumpFlipsTheStateBlocksAndPlatforms) {
  game.SetGlobal("onoffblock", 1);
  CInstance* platform = game.Create(obj_onoffplatform, 160, 96);
  EXPECT_EQ(Num(platform, "image_index"), 1);
  EXPECT_EQ(MadeAt(obj_solid, 160, 96).size(), 0u);
  CInstance* block = Block(obj_onoffblock);
  CInstance* other = game.Create(obj_onoffblock, 128, 96);
  EXPECT_EQ(Num(block, "image_index"), 1);
  // The state starts at 1, so two bumps take it to 0 and back. The second block is not bumped but
  // must show the same frame, and the platform has its solid cell in state 0 and none in state 1.
  for (double state : {0.0, 1.0}) {
    Bump(block);
    game.ClearCalls();
    game.Step(kBounce);
    EXPECT_EQ(Plays(snd_magic), 1);
    EXPECT_EQ(game.Global("onoffblock").real(), state);
    EXPECT_EQ(Num(other, "image_index"), state);
    EXPECT_EQ(Num(platform, "image_index"), state);
    EXPECT_EQ(MadeAt(obj_solid, 160, 96).size(), state == 0 ? 1u : 0u);
    EXPECT_EQ(Num(block, "ready"), 0);
  }
}

TEST_F(ActionBlocksTest, AWaterLevelBumpSendsOnlyRestingWaterToTheBlock) {
  CInstance* block = Block(obj_waterlevelblock);
  CInstance* still = game.Create(obj_watershader, 0, 200);
  CInstance* moving = game.Create(obj_watershader, 0, 300);
  game.SetVar(still, "moving", 0);
  game.SetVar(moving, "moving", 1);
  game.SetVar(moving, "target", 250);
  Alarm(block, 1);
  EXPECT_EQ(Plays(snd_magic), 1);
  // The target is the block's y plus 1: 96 gives 97. Water already under way keeps its own target
  // of 250.
  EXPECT_EQ(Num(still, "target"), 97);
  EXPECT_EQ(Num(still, "moving"), 1);
  EXPECT_EQ(game.VarAt(still, "alarm", 0).real(), 1);
  EXPECT_EQ(Num(moving, "target"), 250);
  EXPECT_EQ(Num(block, "ready"), 0);
}

}  // namespace
