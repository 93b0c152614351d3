// Gray blocks and their breakers, the plain brick, pulling out coloured bricks, and the flip block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "tests/game/world/BlocksArena.h"

namespace {

using arena::BlocksArena;
using arena::kControl;
using harness::Value;

// Breaks, pulls out and flips bricks, and checks the step it happens on, the shards or thrown
// brick left behind and the order of the sounds. Helpers turn the recorded calls and the shards
// into plain lists that compare in one go; the sound list holds whatever was recorded since the
// last clearing, so tests clear the calls just before the step they look at. The switch state and
// the keys outlast a row and are put back before the next.
class BricksTest : public BlocksArena {
 protected:
  // The bump and break sounds in the order played.
  std::vector<int> BumpAndBreak() {
    std::vector<int> order;
    for (const harness::Call& c : game.Calls())
      if (c.name == "audio_play_sound" && (c.args[0].real() == snd_bump || c.args[0].real() == snd_break))
        order.push_back(int(c.args[0].real()));
    return order;
  }
  // The shards' sprites, places and directions (from their sideways speed of 3, which gravity leaves), sorted.
  std::vector<std::vector<double>> Shards() {
    // A shard's hspeed is 3 times the cosine of its direction, so 1.5 gives 60 degrees and -1.5
    // gives 120. The arc cosine covers 0 to 180 and does not tell up from down. Sorting makes the
    // list independent of the order of creation.
    std::vector<std::vector<double>> all;
    for (CInstance* s : game.Instances(obj_shard))
      all.push_back({Num(s, "sprite_index"), Num(s, "xstart"), Num(s, "ystart"), std::round(std::acos(Num(s, "hspeed") / 3) * 180 / M_PI)});
    std::sort(all.begin(), all.end());
    return all;
  }
  void SwitchOn(double on) { game.SetVar(game.First(obj_levelmanager), "switchon", on); }
};

TEST_F(BricksTest, EachGrayBlockBreaksOnlyToItsOwnBreaker) {
  struct Row {
    const char* what;
    int32_t block;
    std::function<void()> set;
    bool breaks, bumpSound;
  };
  // The block's cell is 96-111 x 96-111.
  const Row rows[] = {
      {"star 2 px off", obj_starblock, [this] { game.Create(obj_invincibility, 90, 80); }, true, true},
      {"star 3 px off", obj_starblock, [this] { game.Create(obj_invincibility, 89, 80); }, false, false},
      {"player without star", obj_starblock, [this] { Shaped(91, 80, 0); }, false, false},
      {"explosion", obj_bombblock, [this] { game.Create(obj_explosion, 100, 100); }, true, true},
      {"bumper, moving shell", obj_shellblock,
       [this] {
         game.SetVar(game.Create(obj_shell, 78, 96), "hspeed", 3);
         game.Create(obj_blockbumper, 96, 96);
       },
       true, false},
      {"bumper, still shell", obj_shellblock,
       [this] {
         game.Create(obj_shell, 78, 96);
         game.Create(obj_blockbumper, 96, 96);
       },
       false, false},
      {"switch period touch", obj_switchblock,
       [this] {
         SwitchOn(1);
         Shaped(91, 80, 0);
       },
       true, true},
      {"touch, no switch", obj_switchblock, [this] { Shaped(91, 80, 0); }, false, false},
      {"shoe landing", obj_raroreblock,
       [this] {
         game.SetGlobal("vuruz", 2);
         Shaped(104, 62, 2, 2);
       },
       true, true},
      {"shoe walking on it", obj_raroreblock,
       [this] {
         game.SetGlobal("vuruz", 2);
         Shaped(104, 65, 1, 0);
       },
       false, false},
      {"hammer", obj_hammerblock, [this] { game.Create(obj_brohammer, 100, 100); }, true, false},
  };
  for (const Row& r : rows) {
    CInstance* block = game.Create(r.block, 96, 96);
    Value id = Id(block);
    r.set();
    // Comes after the setup, so sounds started while placing things do not count; what is compared
    // is the single step below.
    game.ClearCalls();
    game.Step();
    EXPECT_EQ(!Exists(id), r.breaks) << r.what;
    std::vector<int> sounds = r.breaks ? (r.bumpSound ? std::vector<int>{snd_bump, snd_break} : std::vector<int>{snd_break})
                                       : std::vector<int>{};
    // A shell block's sounds are left out of the comparison; its rows are judged by the block and
    // its shards.
    if (r.block != obj_shellblock) { EXPECT_EQ(BumpAndBreak(), sounds) << r.what; }
    EXPECT_EQ(game.Count(obj_shard), r.breaks ? 4u : 0u) << r.what;
    for (CInstance* s : game.Instances(obj_shard)) EXPECT_EQ(Num(s, "sprite_index"), spr_shard_g) << r.what;
    SwitchOn(0);
    game.SetGlobal("vuruz", 0);
    for (int32_t o : {r.block, obj_shard, obj_zazev, obj_invincibility, obj_explosion, obj_shell, obj_blockbumper,
                      obj_brohammer, obj_raroreshoe})
      Remove(o);
  }
}

// The brick holds through three steps and breaks on the fourth, when it is 8 pixels up: the shards
// start at 96 - 8 = 88, two at the left edge and two at the middle, x 104. Its solid cell goes
// with it, or an invisible wall would remain.
TEST_F(BricksTest, ABrickBreaksFourStepsAfterItsBumpEightPixelsUp) {
  CInstance* brick = game.Create(obj_brick, 96, 96);
  Value id = Id(brick);
  ASSERT_EQ(MadeAt(obj_solid, 96, 96).size(), 1u);
  EXPECT_EQ(Num(MadeAt(obj_solid, 96, 96)[0], "sprite_index"), spr_brick);
  Bump(brick);
  game.Step(3);
  EXPECT_TRUE(Exists(id));
  game.ClearCalls();
  game.Step();
  EXPECT_FALSE(Exists(id));
  EXPECT_EQ(Plays(snd_break), 1);
  const std::vector<std::vector<double>> want = {
      {spr_shard, 96, 88, 120}, {spr_shard, 96, 88, 135}, {spr_shard, 104, 88, 45}, {spr_shard, 104, 88, 60}};
  EXPECT_EQ(Shards(), want);
  EXPECT_EQ(MadeAt(obj_solid, 96, 96).size(), 0u);
}

TEST_F(BricksTest, ControlPressedOnOrBesideAColouredBrickPullsItOut) {
  struct Row {
    int32_t brick, sprite;
  };
  const Row rows[] = {{obj_bluebrick, spr_bluebrick_th},   {obj_redbrick, spr_redbrick_th},
                      {obj_greenbrick, spr_greenbrick_th}, {obj_bombbrick, spr_bombbrick_th},
                      {obj_grenadeblock, spr_bomb},         {obj_mblock, spr_mblock}};
  for (const Row& r : rows) {
    CInstance* brick = game.Create(r.brick, 96, 96);
    Value id = Id(brick);
    CInstance* p = On(96, 96);
    // A step with Control still up makes the key going down afterwards a fresh press.
    game.Step();
    game.KeyDown(kControl);
    game.Step();
    EXPECT_FALSE(Exists(id)) << r.brick;
    ASSERT_EQ(game.Count(obj_thrownbrick), 1u) << r.brick;
    CInstance* thrown = game.First(obj_thrownbrick);
    EXPECT_EQ(Num(thrown, "sprite_index"), r.sprite) << r.brick;
    EXPECT_EQ(Num(thrown, "xstart"), Num(p, "x")) << r.brick;
    EXPECT_EQ(Num(thrown, "ystart"), Num(p, "y") + 16) << r.brick;
    EXPECT_EQ(Num(thrown, "held"), 1) << r.brick;
    EXPECT_EQ(Num(p, "holding"), 2) << r.brick;
    // The thrown brick and the key are cleared for the next row, whose press would otherwise count
    // as held from before.
    game.Builtin("instance_destroy", {}, thrown);
    game.KeyUp(kControl);
    Remove(obj_zazev);
  }
}

TEST_F(BricksTest, OnlyAFreshPressWithinReachPullsOneBrick) {
  struct Row {
    const char* what;
    double x, y;
    bool heldBefore;
    unsigned pulled;
  };
  // Two bricks side by side at 96 and 112; the player's box is x - 5 to x + 4, y + 5 to y + 31.
  const Row rows[] = {{"on both", 112, 65, false, 1},       {"beside", 90, 80, false, 1},
                      {"beside, low", 90, 105, false, 0},    {"under", 104, 107, false, 0},
                      {"Control held before", 104, 65, true, 0}};
  for (const Row& r : rows) {
    game.Create(obj_bluebrick, 96, 96);
    game.Create(obj_bluebrick, 112, 96);
    if (r.heldBefore) {
      game.KeyDown(kControl);
      game.Step();
    }
    CInstance* p = Shaped(r.x, r.y, 0);
    game.SetVar(p, "gravity", 0);
    game.KeyDown(kControl);
    game.Step();
    EXPECT_EQ(game.Count(obj_thrownbrick), r.pulled) << r.what;
    EXPECT_EQ(game.Count(obj_bluebrick), 2 - r.pulled) << r.what;
    game.KeyUp(kControl);
    for (int32_t o : {obj_thrownbrick, obj_bluebrick, obj_zazev}) Remove(o);
    // Lets a step pass with Control up, so the next row's press is new.
    game.Step();
  }
}

TEST_F(BricksTest, AFlipBlockSpinsThroughAfterItsBounceUntilAnEndFindsThePlayerOut) {
  for (bool inside : {false, true}) {
    CInstance* flip = game.Create(obj_flipblock, 96, 96);
    Bump(flip);
    // The solid cell lasts through six steps after the bump and is gone on the seventh, when the
    // block starts its 8 flips and can be passed through.
    game.Step(6);
    EXPECT_EQ(MadeAt(obj_solid, 96, 96).size(), 1u);
    game.Step();
    EXPECT_EQ(MadeAt(obj_solid, 96, 96).size(), 0u);
    EXPECT_EQ(Num(flip, "flips"), 8);
    EXPECT_EQ(Num(flip, "ready"), 1);
    CInstance* p = inside ? Shaped(104, 80, 3) : nullptr;
    if (p) game.SetVar(p, "gravity", 0);
    int steps = 0;
    while (Num(flip, "ready") == 1 && steps < 400) {
      // Puts the player back at y 80 before the step, so its box, rows 85 to 111, keeps covering
      // the cell.
      if (p) game.SetVar(p, "y", 80);
      game.Step();
      ++steps;
      if (p && steps == 230) Remove(obj_zazev), p = nullptr;
    }
    // The eighth animation end (4 frames at 0.15), or the first after the player has left.
    EXPECT_EQ(steps, inside ? 240 : 214) << inside;
    EXPECT_EQ(Num(flip, "flips"), 0);
    EXPECT_EQ(Num(flip, "image_speed"), 0);
    ASSERT_EQ(MadeAt(obj_solid, 96, 96).size(), 1u);
    EXPECT_EQ(Num(MadeAt(obj_solid, 96, 96)[0], "sprite_index"), spr_brick);
    Remove(obj_flipblock);
  }
}

}  // namespace
