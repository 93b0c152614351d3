// Thrown bricks (per kind: walls, enemies, the player, landing, the timed break) and explosions.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/game/world/BlocksArena.h"

namespace {

using arena::BlocksArena;
using harness::Value;

// Flies, drops, carries and breaks bricks in a simulated world, and sets off explosions beside
// blocks, enemies and the player. Each table row picks a kind of brick, brings it into one
// contact, and compares hit points, sounds and the objects left behind. Rows of a test share one
// world, so they end by clearing what they made, and counts such as four shards rely on that.
// Instance ids are taken before stepping, since a brick may be destroyed on the way and its
// pointer must not be read then.
class ThrownBricksTest : public BlocksArena {
 protected:
  void SetUp() override {
    BlocksArena::SetUp();
    Floor(0, 320, 160);
  }
  // A free brick of that kind (not held, not yet harmful).
  CInstance* Brick(int32_t sprite, double x, double y, double hspeed = 0) {
    // All kinds are the same object; the sprite set here is what makes it a blue, red, green or
    // bomb brick, an M block or a bomb.
    CInstance* b = game.Create(obj_thrownbrick, x, y);
    game.SetVar(b, "sprite_index", sprite);
    game.SetVar(b, "hspeed", hspeed);
    return b;
  }
  // Starting from 100 hit points makes a hit's damage easy to read: 90 left means 10, 70 left
  // means 30.
  CInstance* Goomba(double x, double y, double hardness = 0) {
    CInstance* g = game.Create(obj_goomba, x, y);
    game.SetVar(g, "hp", 100);
    game.SetVar(g, "hardness", hardness);
    return g;
  }
  // Besides the bricks this takes away what they give rise to, such as shards, smoke and bumpers,
  // which would spoil the next row's counts.
  void Clear() {
    for (int32_t o : {obj_thrownbrick, obj_shard, obj_explosion, obj_blockbumper, obj_smoke, obj_goomba, obj_zazev,
                      obj_mblock, obj_gore})
      Remove(o);
  }
};

TEST_F(ThrownBricksTest, AtAWallEachKindBumpsBreaksTurnsStopsOrExplodes) {
  struct Row {
    int32_t sprite;
    bool bump, breaks, explodes;
    double hspeed;  // after the wall, when it is still there
  };
  // Breaking and exploding are separate results: the bomb brick does both, the bomb explodes
  // without shards or a bump. The green brick turns round, from 3 to -3, and the M block just
  // stops without a sound.
  const Row rows[] = {{spr_bluebrick_th, true, true, false, 0},   {spr_redbrick_th, true, true, false, 0},
                      {spr_bombbrick_th, true, true, true, 0},    {spr_greenbrick_th, true, false, false, -3},
                      {spr_mblock, false, false, false, 0},       {spr_bomb, false, false, true, 0}};
  // A wall at x 208 over rows 64-127; the brick flies at it in the air.
  for (double y = 64; y < 128; y += 16) game.Create(obj_solid, 208, y);
  for (const Row& r : rows) {
    CInstance* b = Brick(r.sprite, 186, 80, 3);
    Value id = Id(b);
    game.ClearCalls();
    // Stops in the step of the hit, when the speed is no longer 3 or the brick is gone, so that
    // the brief bumper and smoke are still there to count. Exists comes before Num so that a
    // destroyed brick is not read.
    for (int i = 0; i < 5 && Exists(id) && Num(b, "hspeed") == 3; ++i) game.Step();
    EXPECT_EQ(Plays(snd_bump), r.bump ? 1 : 0) << r.sprite;
    EXPECT_EQ(game.Count(obj_blockbumper), r.bump ? 1u : 0u) << r.sprite;
    EXPECT_EQ(game.Count(obj_smoke), r.bump ? 1u : 0u) << r.sprite;
    if (r.bump) { EXPECT_EQ(Num(game.First(obj_smoke), "sprite_index"), spr_shellbump); }
    EXPECT_EQ(!Exists(id), r.breaks || r.explodes) << r.sprite;
    EXPECT_EQ(game.Count(obj_shard), r.breaks ? 4u : 0u) << r.sprite;
    EXPECT_EQ(Plays(snd_break), r.breaks ? 1 : 0) << r.sprite;
    EXPECT_EQ(game.Count(obj_explosion), r.explodes ? 1u : 0u) << r.sprite;
    if (Exists(id)) { EXPECT_NEAR(Num(b, "hspeed"), r.hspeed, 1e-6) << r.sprite; }
    Clear();
  }
}

TEST_F(ThrownBricksTest, OnAnEnemyEachKindHitsFliesOnBreaksOrExplodes) {
  struct Row {
    int32_t sprite;
    bool held;
    double hp;  // the goomba's hit points after the step
    bool stays, explodes;
  };
  // A free blue brick takes 10 and flies on, but the same brick held in the hand takes 30 and
  // breaks, like a free red one. The M block does no damage at all.
  const Row rows[] = {{spr_bluebrick_th, false, 90, true, false},  {spr_greenbrick_th, false, 90, true, false},
                      {spr_redbrick_th, false, 70, false, false},  {spr_bombbrick_th, false, 70, false, true},
                      {spr_bluebrick_th, true, 70, false, false},  {spr_mblock, false, 100, true, false},
                      {spr_bomb, false, 100, false, true}};
  for (const Row& r : rows) {
    CInstance* g = Goomba(100, 40);
    CInstance* b = Brick(r.sprite, 100, 40);
    game.SetVar(b, "held", r.held ? 1 : 0);
    Value id = Id(b), gid = Id(g);
    game.Step();
    EXPECT_EQ(Exists(id), r.stays) << r.sprite << r.held;
    EXPECT_EQ(game.Count(obj_explosion), r.explodes ? 1u : 0u) << r.sprite << r.held;
    // An explosion hits the goomba on its own afterwards; only the brick's hit is counted here.
    if (!r.explodes || r.sprite == spr_bombbrick_th) { EXPECT_EQ(Num(g, "hp"), r.hp) << r.sprite << r.held; }
    EXPECT_TRUE(Exists(gid));
    Clear();
  }
}

TEST_F(ThrownBricksTest, AHardEnemyIsNeitherHitNorBreaksTheBrick) {
  CInstance* g = Goomba(100, 40, 99);
  // The red kind is the telling one: on a soft enemy it would take 30 and break.
  CInstance* b = Brick(spr_redbrick_th, 100, 40);
  game.Step();
  EXPECT_EQ(Num(g, "hp"), 100);
  EXPECT_TRUE(Exists(Id(b)));
}

TEST_F(ThrownBricksTest, ThePlayerIsHitOnlyAfterAFreeStep) {
  struct Row {
    int32_t sprite;
    double health;
    bool stays, explodes;
  };
  // A harmful brick costs 4 health, from 25 to 21. The blue one survives the hit and the red one
  // doesn't.
  const Row rows[] = {{spr_bluebrick_th, 21, true, false}, {spr_redbrick_th, 21, false, false},
                      {spr_mblock, 25, true, false},       {spr_bomb, 25, false, true}};
  for (const Row& r : rows) {
    CInstance* p = Shaped(104, 40, 2);
    game.SetVar(p, "gravity", 0);
    game.SetVar(p, "disablecontrols", 1);
    CInstance* b = Brick(r.sprite, 96, 56);
    game.SetVar(b, "gravity", 0);
    Value id = Id(b);
    // The brick starts out overlapping the player, as it would just after being thrown; harmzazev
    // stays 0 and no health is lost.
    game.Step();
    EXPECT_EQ(Num(b, "harmzazev"), 0) << r.sprite;
    EXPECT_EQ(Health(p), 25) << r.sprite;
    // One step with the player far away is what arms the brick.
    game.SetVar(p, "x", 260);
    game.Step();
    EXPECT_EQ(Num(b, "harmzazev"), 1) << r.sprite;
    // Back to the offset of the start (104 - 96 = 8 and 40 - 56 = -16), so the only difference
    // from the first step is harmzazev.
    game.SetVar(p, "x", Num(b, "x") + 8);
    game.SetVar(p, "y", Num(b, "y") - 16);
    game.Step();
    EXPECT_EQ(Exists(id), r.stays) << r.sprite;
    if (!r.explodes) { EXPECT_EQ(Health(p), r.health) << r.sprite; }
    EXPECT_EQ(game.Count(obj_explosion), r.explodes ? 1u : 0u) << r.sprite;
    Clear();
  }
}

TEST_F(ThrownBricksTest, OnLandingAnMBlockBecomesABlockAndABombExplodes) {
  struct Row {
    int32_t sprite;
    unsigned mblocks, explosions;
  };
  for (const Row& r : {Row{spr_mblock, 1, 0}, Row{spr_bomb, 0, 1}, Row{spr_bluebrick_th, 0, 0}}) {
    // A y of 144 puts a 16-pixel brick right on the floor at 160. The x of 101 is off the 16-pixel
    // grid on purpose of the check below: the M block must appear at 101, not at 96.
    CInstance* b = Brick(r.sprite, 101, 144);
    Value id = Id(b);
    game.Step();
    // The brick remains only if it turned into neither a block nor an explosion.
    EXPECT_EQ(Exists(id), r.mblocks + r.explosions == 0) << r.sprite;
    EXPECT_EQ(MadeAt(obj_mblock, 101, 144).size(), r.mblocks) << r.sprite;
    EXPECT_EQ(game.Count(obj_explosion), r.explosions) << r.sprite;
    Clear();
  }
}

TEST_F(ThrownBricksTest, ThePickUpAndTheThrow) {
  struct Row {
    int32_t sprite;
    double vspeed;
    bool timed;
  };
  for (const Row& r : {Row{spr_bluebrick_th, 0, true}, Row{spr_bomb, -3, true}, Row{spr_mblock, -3, false}}) {
    CInstance* p = On(96, 160);
    game.SetVar(p, "direct", -1);
    CInstance* b = Brick(r.sprite, 96, 150);
    // User event 15 is the pick-up and starts both timers: alarm 0 for the break at 500, alarm 1
    // for the blinking at 400. The M block gets neither, so both stay at -1.
    UserEvent(b, 15);
    EXPECT_EQ(Num(p, "holding"), 2);
    EXPECT_EQ(Num(b, "held"), 1);
    EXPECT_EQ(Num(b, "depth"), -4);
    EXPECT_EQ(game.VarAt(b, "alarm", 0).real(), r.timed ? 500 : -1) << r.sprite;
    EXPECT_EQ(game.VarAt(b, "alarm", 1).real(), r.timed ? 400 : -1) << r.sprite;
    game.ClearCalls();
    // The throw in user event 2 is run directly, so held is cleared by hand first. Its speed
    // follows the player's direct: -1 gives -3.
    game.SetVar(b, "held", 0);
    UserEvent(b, 2);
    EXPECT_EQ(Num(b, "hspeed"), -3) << r.sprite;
    EXPECT_EQ(Num(b, "vspeed"), r.vspeed) << r.sprite;
    EXPECT_EQ(Plays(snd_bombthrow), r.sprite == spr_bomb ? 1 : 0) << r.sprite;
    Clear();
  }
}

TEST_F(ThrownBricksTest, AHeldBrickBlinksFrom400AndBreaksAt500) {
  CInstance* p = On(96, 160);
  game.SetVar(p, "disablecontrols", 1);
  game.KeyDown(arena::kControl);
  CInstance* b = Brick(spr_bluebrick_th, 96, 150);
  UserEvent(b, 15);
  Value id = Id(b);
  game.Step(400);
  EXPECT_FLOAT_EQ(Num(b, "image_alpha"), 0.4f);
  // Alpha 1 at 403 and 0.4 at 407: the alarms set each other (a stage per alarm number would give 404 and 408).
  game.Step(2);
  EXPECT_FLOAT_EQ(Num(b, "image_alpha"), 0.4f);
  game.Step();
  EXPECT_EQ(Num(b, "image_alpha"), 1);
  game.Step(4);
  EXPECT_FLOAT_EQ(Num(b, "image_alpha"), 0.4f);
  // 407 + 92 = 499, the last step in which the brick exists; the next one breaks it.
  game.Step(92);
  EXPECT_TRUE(Exists(id));
  game.ClearCalls();
  game.Step();
  EXPECT_FALSE(Exists(id));
  EXPECT_EQ(Plays(snd_break), 1);
  EXPECT_EQ(game.Count(obj_shard), 4u);
  game.KeyUp(arena::kControl);
}

TEST_F(ThrownBricksTest, ABreakOutsideTheViewIsSilentAndShardsFlyAsTheyShould) {
  double xview = game.GlobalAt("view_xview", 0).real(), wview = game.GlobalAt("view_wview", 0).real();
  // One place lies 64 pixels inside the view's left edge, the other 64 past its right edge. Only
  // the sound depends on this; the four shards come either way.
  for (double x : {xview + 64, xview + wview + 64}) {
    CInstance* b = Brick(spr_redbrick_th, x, 64);
    game.ClearCalls();
    UserEvent(b, 0);
    EXPECT_EQ(Plays(snd_break), x < xview + wview ? 1 : 0) << x;
    ASSERT_EQ(game.Count(obj_shard), 4u) << x;
    for (CInstance* s : game.Instances(obj_shard)) {
      EXPECT_EQ(Num(s, "sprite_index"), spr_shard_th);
      EXPECT_FLOAT_EQ(Num(s, "gravity"), 0.3f);
      EXPECT_NEAR(Num(s, "speed"), 3, 1e-4);
    }
    Clear();
  }
}

// ---------------------------------------------------------------------------------------------
// Explosions

TEST_F(ThrownBricksTest, AnExplosionLasts30StepsAndIsHeardOnlyInView) {
  double xview = game.GlobalAt("view_xview", 0).real(), wview = game.GlobalAt("view_wview", 0).real();
  for (double x : {xview + 64, xview + wview + 64}) {
    game.ClearCalls();
    Value id = Id(game.Create(obj_explosion, x, 40));
    // The sound belongs to the creation, so it is checked before any step is run.
    EXPECT_EQ(Plays(snd_explode), x < xview + wview ? 1 : 0) << x;
    game.Step(29);
    EXPECT_TRUE(Exists(id));
    game.Step();
    EXPECT_FALSE(Exists(id));
  }
}

TEST_F(ThrownBricksTest, AnExplosionBumpsABlockEachTimeItIsAtRest) {
  CInstance* block = game.Create(obj_block_code, 96, 64);
  game.Create(obj_explosion, 100, 70);
  // Thirty steps are the explosion's whole life, so a sixth bump, due in step 36, can't happen.
  game.Step(30);
  // Bumped in steps 1, 8, 15, 22 and 29: each bounce ends 7 steps after its bump.
  EXPECT_EQ(Plays(snd_bump), 5);
  EXPECT_EQ(Num(block, "number"), 4);
}

TEST_F(ThrownBricksTest, AnExplosionHitsSoftEnemiesWithTheirOwnDamageAndThePlayerWith3) {
  CInstance* soft = Goomba(96, 144);
  // The enemy's own damage value sets its loss, 100 - 7 = 93, while the player loses a fixed 3,
  // from 25 to 22. Hardness 99 spares the second enemy.
  game.SetVar(soft, "damage", 7);
  CInstance* hard = Goomba(112, 144, 99);
  CInstance* p = Shaped(104, 128, 0);
  game.Create(obj_explosion, 104, 150);
  game.Step();
  EXPECT_EQ(Num(soft, "hp"), 93);
  EXPECT_EQ(Num(hard, "hp"), 100);
  EXPECT_EQ(Health(p), 22);
}

}  // namespace
