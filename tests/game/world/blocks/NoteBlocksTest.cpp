// Note blocks: the launch of a landing player per kind and Shift, the bump from below, the item that
// leaves, the warp launch and the hidden kinds.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/common/Keys.h"
#include "tests/game/world/BlocksArena.h"

namespace {

using arena::BlocksArena;
using harness::Value;
using game::kShift;

// Sets a player onto or under a note block in a simulated world and follows the block through its
// bounce, step by step. Landing pushes the block down and throws the player up, while a hit from
// below lifts the block and leaves the player unlaunched. In both cases ready stays 1 during the
// movement, and an item held in sprout comes out near its end. Timing is part of what is checked,
// so the number of steps after the contact matters in each test.
class NoteBlocksTest : public BlocksArena {
 protected:
  CInstance* Note(int32_t object = obj_noteblock) { return game.Create(object, 96, 96); }
  // A player resting on the block would not count as landing, so it is given state 2 and a
  // downward speed of 1.
  CInstance* Lander() {
    CInstance* p = On(96, 96);
    game.SetVar(p, "state", 2);
    game.SetVar(p, "vspeed", 1);
    return p;
  }
};

TEST_F(NoteBlocksTest, ALandingPlayerIsLaunchedThatStepByKindAndShift) {
  struct Row {
    int32_t block;
    bool shift;
    double vspeed;
    int32_t sound;  // -1 none
  };
  // Shift raises the launch for the yellow kind alone, from -5.2 to -6.7. For the other two it
  // only adds the spring sound, and the warp kind acts like the plain one here because no
  // obj_warproom lies on its cell.
  const Row rows[] = {{obj_noteblock, false, -5.2, -1},         {obj_noteblock, true, -5.2, snd_spring},
                      {obj_noteblock_yellow, false, -5.2, -1},  {obj_noteblock_yellow, true, -6.7, snd_superspring},
                      {obj_noteblock_warp, false, -5.2, -1},    {obj_noteblock_warp, true, -5.2, snd_spring}};
  for (const Row& r : rows) {
    CInstance* block = Note(r.block);
    if (r.shift) game.KeyDown(kShift);
    // Shift goes down a step before the player exists, so it is already held when the landing is
    // handled.
    game.Step();
    CInstance* p = Lander();
    game.ClearCalls();
    game.Step();
    // The two launch speeds are 1.5 apart, so a tolerance of 0.3 cannot mistake one for the other.
    EXPECT_NEAR(Num(p, "vspeed"), r.vspeed, 0.3) << r.block << r.shift;  // less one step's fall at most
    EXPECT_EQ(Num(p, "state"), 2) << r.block << r.shift;
    EXPECT_EQ(Plays(snd_bump), 1) << r.block << r.shift;
    for (int32_t s : {snd_spring, snd_superspring}) EXPECT_EQ(Plays(s), s == r.sound ? 1 : 0) << r.block << r.shift;
    Remove(obj_zazev);
    // y grows downwards, so the largest value is the deepest point of the push: 96 + 8 = 104.
    double low = Num(block, "y");
    for (int i = 0; i < 7; ++i) {
      game.Step();
      low = std::max(low, Num(block, "y"));
      EXPECT_EQ(Num(block, "ready"), 1) << i;
    }
    game.Step();  // back at 8 steps after the push: its Alarm 2 sets the lower alarm 1
    EXPECT_EQ(low, 104) << r.block << r.shift;
    EXPECT_EQ(Num(block, "y"), 96) << r.block << r.shift;
    EXPECT_EQ(Num(block, "ready"), 0) << r.block << r.shift;
    game.KeyUp(kShift);
    Remove(r.block);
  }
}

TEST_F(NoteBlocksTest, AJumpFromBelowBumpsWithoutALaunchAndOnlyInAJump) {
  CInstance* block = Note();
  CInstance* p = Shaped(104, 107, 0);  // standing under it
  game.SetVar(p, "gravity", 0);
  game.Step();
  EXPECT_EQ(Num(block, "ready"), 0);
  Remove(obj_zazev);
  p = Under(96, 96, 1);  // in a jump, falling
  game.ClearCalls();
  game.Step();
  EXPECT_EQ(Num(block, "ready"), 1);
  // Two pixels up in the first step, the opposite way to a landing's push. A launch would have set
  // about -5.2, which fails the check against -4, and the bump sound that goes with a landing
  // stays out.
  EXPECT_EQ(Num(block, "y"), 94);
  EXPECT_GT(Num(p, "vspeed"), -4);
  EXPECT_EQ(Plays(snd_bump), 0);
}

TEST_F(NoteBlocksTest, ItsItemLeavesDownwardsAfterAPushAndRisesAfterABump) {
  for (bool push : {true, false}) {
    CInstance* block = Note();
    game.SetVar(block, "sprout", 3);
    CInstance* p = push ? Lander() : Under(96, 96);
    game.Step();
    // The player has done its part once the block is set off; left in place it could touch the
    // block or the item again.
    game.Builtin("instance_destroy", {}, p);
    // The push needs one step more than the bump before the item is out: 1 + 8 steps against 1 +
    // 7.
    game.Step(push ? 8 : 7);
    ASSERT_EQ(game.Count(obj_powerupsprout), 1u) << push;
    CInstance* item = game.First(obj_powerupsprout);
    EXPECT_EQ(Num(item, "sprite_index"), spr_mushroom) << push;
    EXPECT_NEAR(Num(item, "vspeed"), push ? 0.5 : -0.5, 1e-9) << push;
    EXPECT_EQ(Num(block, "sprout"), -1) << push;
    Remove(obj_powerupsprout);
    Remove(obj_noteblock);
  }
}

TEST_F(NoteBlocksTest, AWarpNoteBlockWithShiftHandsThePlayerToTheLaunch) {
  CInstance* block = Note(obj_noteblock_warp);
  // The room object on the block's own cell supplies the destination and section that the launch
  // object must end up with.
  CInstance* room = game.Create(obj_warproom, 96, 96);
  game.SetVar(room, "my_dest", "top");
  game.SetVar(room, "my_section", "Sky");
  game.KeyDown(kShift);
  game.Step();
  CInstance* p = Lander();
  game.SetVar(p, "direct", -1);
  game.SetVar(p, "holding", 2);
  // Saved before the step, because the player is replaced by obj_warpnoteblock during it and can't
  // be read afterwards.
  Value x = game.Var(p, "x");
  game.ClearCalls();
  game.Step();
  game.KeyUp(kShift);
  EXPECT_EQ(game.Count(obj_zazev), 0u);
  ASSERT_EQ(game.Count(obj_warpnoteblock), 1u);
  CInstance* launched = game.First(obj_warpnoteblock);
  EXPECT_EQ(Num(launched, "xstart"), x.real());
  EXPECT_EQ(Num(launched, "direct"), -1);
  EXPECT_EQ(Num(launched, "holding"), 2);
  EXPECT_EQ(game.Var(launched, "my_dest").text(), "top");
  EXPECT_EQ(game.Var(launched, "my_section").text(), "Sky");
  EXPECT_EQ(Plays(snd_spring), 1);
  EXPECT_EQ(Num(block, "ready"), 1);
}

TEST_F(NoteBlocksTest, AHiddenNoteBlockShowsItsKindToAJumpFromBelowAndPassesItsItemOn) {
  struct Row {
    int32_t hidden, visible;
    double sprout;
  };
  const Row rows[] = {{obj_noteblock_hidden, obj_noteblock, 3},
                      {obj_yellownoteblock_hidden, obj_noteblock_yellow, -1},
                      {obj_warpnoteblock_hidden, obj_noteblock_warp, -1}};
  for (const Row& r : rows) {
    CInstance* hidden = game.Create(r.hidden, 96, 96);
    // The item is put in through a modifier on the same cell, which needs a step to write sprout.
    // The other rows expect -1, the value for no item.
    if (r.sprout != -1) {
      CInstance* modifier = game.Create(obj_cc_modifier, 96, 96);
      game.SetVar(modifier, "modify", r.sprout);
      game.Step();
      EXPECT_EQ(Num(hidden, "sprout"), r.sprout);
    }
    CInstance* p = game.Create(obj_zazev, 104, 108);  // its box's top just under the cell, rising
    // Gravity becomes 0 and disablecontrols 1, so the rise is set by the vspeed of -3 alone.
    for (const char* v : {"gravity", "disablecontrols"}) game.SetVar(p, v, v[0] == 'g' ? 0 : 1);
    game.SetVar(p, "mask_index", spr_bigmask);
    game.SetVar(p, "state", 2);
    game.SetVar(p, "vspeed", -3);
    game.Step();
    game.Builtin("instance_destroy", {}, p);
    EXPECT_EQ(game.Count(r.hidden), 0u) << r.hidden;
    ASSERT_EQ(game.Count(r.visible), 1u) << r.hidden;
    CInstance* block = game.First(r.visible);
    // The block that appears is already in its bump in the same step, so seven more steps bring
    // out its item, as with a visible block.
    EXPECT_EQ(Num(block, "ready"), 1);
    EXPECT_EQ(Num(block, "sprout"), r.sprout);
    game.Step(7);
    EXPECT_EQ(game.Count(obj_powerupsprout), r.sprout == -1 ? 0u : 1u) << r.hidden;
    for (int32_t o : {r.visible, obj_powerupsprout}) Remove(o);
  }
}

}  // namespace
