// One-way flippers: entered from their entry side they swing open and drop their block, shut again
// once the player has left (never over the player), and only show a press from the closed side.
#include <gtest/gtest.h>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

constexpr double kFlipperX = 96, kFlipperY = 96;

// Where the player stands (its x, y) against a flipper at (kFlipperX, kFlipperY); its box spans (x - 5, y + 5)
// to (x + 4, y + 31).
struct Place {
  double x, y;
};
// The trigger place touches the entry side, press the closed side; clear is well away on the entry
// side, and inBlock overlaps the block's place. For obj_flippers_left the trigger x is 91, so the
// player's box spans 86 to 95 and ends one pixel short of the flipper at 96.
struct Flipper {
  int32_t object;
  Place trigger, press, clear, inBlock;
  int bumps;  // snd_bump on a press
};

const Flipper kFlippers[] = {
    {obj_flippers_top, {kFlipperX + 32, kFlipperY - 32}, {kFlipperX + 32, kFlipperY + 12}, {kFlipperX + 32, kFlipperY - 80}, {kFlipperX + 32, kFlipperY - 1}, 0},
    {obj_flippers_bottom, {kFlipperX + 32, kFlipperY + 11}, {kFlipperX + 32, kFlipperY - 32}, {kFlipperX + 32, kFlipperY + 60}, {kFlipperX + 32, kFlipperY - 25}, 1},
    {obj_flippers_left, {kFlipperX - 5, kFlipperY + 16}, {kFlipperX + 24, kFlipperY + 16}, {kFlipperX - 60, kFlipperY + 16}, {kFlipperX + 9, kFlipperY + 16}, 1},
    {obj_flippers_right, {kFlipperX + 21, kFlipperY + 16}, {kFlipperX - 5, kFlipperY + 16}, {kFlipperX + 80, kFlipperY + 16}, {kFlipperX + 7, kFlipperY + 16}, 1},
};

class FlippersTest : public PlayArena {
 protected:
  void SetUp() override {
    PlayArena::SetUp();
    game.Record({"audio_play_sound"});
  }
  // n steps with the player put at the place before each.
  void StepAt(const Place& p, int n = 1) {
    // Speeds and place are reset before every step, or gravity and the last step's push would
    // carry the player off the tested place.
    for (int i = 0; i < n; ++i) {
      for (const char* v : {"hspeed", "vspeed", "gravity"}) game.SetVar(player, v, 0);
      game.SetVar(player, "x", p.x);
      game.SetVar(player, "y", p.y);
      game.Step();
    }
  }
  // Has to run before StepAt, which moves the player made here. The step at the clear place lets
  // the flipper settle, and the recorded sounds are then dropped so that a test counts from zero.
  CInstance* Make(const Flipper& f) {
    CInstance* gate = game.Create(f.object, kFlipperX, kFlipperY);
    player = Player(f.clear.x, f.clear.y);
    game.SetVar(player, "disablecontrols", 1);
    StepAt(f.clear);
    game.ClearCalls();
    return gate;
  }
  // Reads mysolid anew on each call, so it also finds a block made after the first one was
  // removed.
  bool Block(CInstance* gate) { return Exists(game.Var(gate, "mysolid")); }
  double Frame(CInstance* gate) { return Num(gate, "image_index"); }
  // Leaves the player member pointing at a removed instance until the next Make.
  void Clear() {
    Remove(obj_zazev);
    Remove(obj_solid);
    for (const Flipper& f : kFlippers) Remove(f.object);
    game.Step();
  }
  CInstance* player = nullptr;
};

TEST_F(FlippersTest, EnteredItSwingsOpenAndLeftItSwingsShut) {
  for (const Flipper& f : kFlippers) {
    SCOPED_TRACE(f.object);
    CInstance* gate = Make(f);
    EXPECT_TRUE(Block(gate));
    CInstance* block = game.ById(game.Var(gate, "mysolid").real());
    // The comparison relies on the object numbers: top and bottom must not be above
    // obj_flippers_bottom, left and right must be. The first two stretch their block sideways, the
    // others upright.
    EXPECT_EQ(Num(block, f.object <= obj_flippers_bottom ? "image_xscale" : "image_yscale"), 4);
    StepAt(f.trigger);  // t
    EXPECT_FALSE(Block(gate));
    EXPECT_EQ(Plays(snd_kick), 1);
    EXPECT_EQ(Frame(gate), 0);
    StepAt(f.trigger);
    EXPECT_EQ(Frame(gate), 0);
    StepAt(f.trigger);  // t + 2
    EXPECT_EQ(Frame(gate), 1);
    StepAt(f.trigger, 2);  // t + 4
    EXPECT_EQ(Frame(gate), 2);
    EXPECT_EQ(Plays(snd_kick), 1);  // once per opening
    StepAt(f.clear);  // s
    // Across these tests ready is 0 when shut, 1 while pressed, 2 when opened and 3 while swinging
    // shut. The frame goes back one every 2 steps, 2 to 0 by s + 4, and only then does the block
    // return.
    EXPECT_EQ(Num(gate, "ready"), 3);
    StepAt(f.clear, 2);  // s + 2
    EXPECT_EQ(Frame(gate), 1);
    EXPECT_FALSE(Block(gate));
    StepAt(f.clear);
    EXPECT_FALSE(Block(gate));
    StepAt(f.clear);  // s + 4
    EXPECT_EQ(Frame(gate), 0);
    EXPECT_EQ(Num(gate, "ready"), 0);
    EXPECT_TRUE(Block(gate));
    Clear();
  }
}

TEST_F(FlippersTest, TheBlockComesBackOnlyOnceThePlayerIsClearOfIt) {
  for (const Flipper& f : kFlippers) {
    SCOPED_TRACE(f.object);
    CInstance* gate = Make(f);
    StepAt(f.trigger);
    StepAt(f.clear);  // s
    StepAt(f.clear, 3);
    // For the top flipper this puts the player's box at y 100 to 126, across the flipper's line at
    // 96 and below, so a block restored now would trap the player in it.
    StepAt(f.inBlock, 3);  // s + 4 and on: shut, but the player stands where the block goes
    // issolid is already 1 while the block is still absent, so it cannot stand in for Block. One
    // step at the clear place is then enough to bring the block back.
    EXPECT_EQ(Num(gate, "issolid"), 1);
    EXPECT_FALSE(Block(gate));
    StepAt(f.clear);
    EXPECT_TRUE(Block(gate));
    EXPECT_EQ(Frame(gate), 0);
    Clear();
  }
}

TEST_F(FlippersTest, PressedFromTheClosedSideItShowsThePressAndKeepsItsBlock) {
  for (const Flipper& f : kFlippers) {
    SCOPED_TRACE(f.object);
    CInstance* gate = Make(f);
    StepAt(f.press, 3);
    EXPECT_EQ(Frame(gate), 3);
    EXPECT_EQ(Num(gate, "ready"), 1);
    EXPECT_TRUE(Block(gate));
    // Three steps of pressing give a single bump, and none for the top flipper.
    EXPECT_EQ(Plays(snd_bump), f.bumps);
    EXPECT_EQ(Plays(snd_kick), 0);
    StepAt(f.clear);
    EXPECT_EQ(Frame(gate), 0);
    EXPECT_EQ(Num(gate, "ready"), 0);
    Clear();
  }
}

TEST_F(FlippersTest, ReEnteredWhileShuttingItOpensAgain) {
  for (const Flipper& f : kFlippers) {
    SCOPED_TRACE(f.object);
    CInstance* gate = Make(f);
    // Five steps open it fully (t + 4) and two at the clear place reach s + 1, so it is caught in
    // the middle of shutting, before the block is back.
    StepAt(f.trigger, 5);
    StepAt(f.clear, 2);
    StepAt(f.trigger);
    EXPECT_EQ(Num(gate, "ready"), 2);
    EXPECT_EQ(Plays(snd_kick), 2);
    EXPECT_FALSE(Block(gate));
    Clear();
  }
}

TEST_F(FlippersTest, AGoombaNeverOperatesIt) {
  for (const Flipper& f : kFlippers) {
    SCOPED_TRACE(f.object);
    CInstance* gate = game.Create(f.object, kFlipperX, kFlipperY);
    for (Place p : {f.trigger, f.press}) {
      // The offsets centre the goomba on the player's x and put its feet where the player's would
      // be, at p.y + 32, so it stands at the same places that work for the player.
      CInstance* goomba = game.Create(obj_goomba, p.x - 8, p.y + 16);
      game.Step(3);
      EXPECT_EQ(Num(gate, "ready"), 0);
      EXPECT_EQ(Frame(gate), 0);
      EXPECT_TRUE(Block(gate));
      game.Builtin("instance_destroy", {}, goomba);
    }
    Clear();
  }
}

}  // namespace
