// The block bumper and the stomp box: blocks bumped once, enemies below hardness 99 hit every step.
#include <gtest/gtest.h>

#include "tests/game/world/WorldFixture.h"

namespace {

// Puts short-lived hit boxes into a running game world and checks what they do to the blocks,
// enemies and grenade block they overlap. A test builds its targets, creates the box over them,
// steps the game, then reads the targets' variables and the recorded sounds and user events. The
// call log is shared by a whole test, so the enemy table clears it before each box is made.
class BumpersTest : public world_test::WorldTest {
 protected:
  CInstance* Block(double x, double ready) {
    CInstance* block = game.Create(obj_blockparent, x, 100);
    game.SetVar(block, "ready", ready);
    return block;
  }
};

TEST_F(BumpersTest, BumperBumpsEveryReadyBlockItReachesOnce) {
  CInstance* left = Block(96, 0);
  CInstance* right = Block(112, 0);  // the 24-pixel bumper reaches into the neighbour
  CInstance* busy = Block(128, 1);   // bumping already
  CInstance* away = Block(160, 0);
  game.Create(obj_blockbumper, 100, 100);
  // It must find both blocks' ready already at 1: two blocks give two bump sounds and two user
  // events, not four.
  game.Create(obj_blockbumper, 104, 100);  // a second bumper on the same blocks
  game.Step(1);
  for (CInstance* block : {left, right}) {
    EXPECT_EQ(Num(block, "ready"), 1);
    EXPECT_EQ(Num(block, "vspeed"), -2);
    EXPECT_EQ(game.VarAt(block, "alarm", 0).real(), 4);
  }
  EXPECT_EQ(Num(busy, "vspeed"), 0);
  EXPECT_EQ(Num(away, "ready"), 0);
  EXPECT_EQ(Played(snd_bump), 2);
  EXPECT_EQ(UserEvents(0), 2);  // each block's hit
  EXPECT_EQ(game.Count(obj_blockbumper), 2u);
  game.Step(1);
  EXPECT_EQ(game.Count(obj_blockbumper), 0u);  // gone in its second step
  EXPECT_EQ(Played(snd_bump), 2);
}

TEST_F(BumpersTest, BoxesHitSofterEnemiesInEveryStepOfOverlap) {
  struct Case {
    int32_t box;
    double hardness;
    double userEvent;  // what the box performs in the enemy
    int hits;          // over the box's life
  };
  // The limit is strict: 30 is hit, 99 is already spared. Four steps outlast either box, so a
  // count of 1 is final.
  const Case cases[] = {{obj_blockbumper, 30, 5, 1}, {obj_blockbumper, 99, 5, 0}, {obj_blockbumper, 100, 5, 0},
                        {obj_stomp, 30, 0, 1},       {obj_stomp, 99, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.box << " hardness " << k.hardness);
    Floor(96, 116, 2);
    CInstance* enemy = game.Create(obj_enemyparent, 100, 100);
    game.SetVar(enemy, "hardness", k.hardness);
    game.ClearCalls();
    game.Create(k.box, 104, 96);
    game.Step(4);
    EXPECT_EQ(game.Count(k.box), 0u);
    EXPECT_EQ(UserEvents(k.userEvent), k.hits);
    // The enemy goes before the next row, whose box could otherwise meet two of them.
    game.Builtin("instance_destroy", {}, enemy);
    game.Step(1);
  }
}

TEST_F(BumpersTest, BumperBlowsUpAGrenadeBlock) {
  game.Create(obj_grenadeblock, 200, 100);
  size_t blasts = game.Count(obj_explosion);
  game.Create(obj_blockbumper, 204, 100);
  game.Step(1);
  EXPECT_EQ(game.Count(obj_grenadeblock), 0u);
  EXPECT_EQ(game.Count(obj_explosion), blasts + 1);
  EXPECT_NE(MadeAt(obj_explosion, 200, 100), nullptr);
}

TEST_F(BumpersTest, StompThrowsTwoPuffsApartAndLastsTwoSteps) {
  size_t smoke = game.Count(obj_smoke);
  game.Create(obj_stomp, 200, 100);
  EXPECT_EQ(Played(snd_stomp2), 1);
  EXPECT_EQ(game.Count(obj_smoke), smoke + 2);
  struct Puff {
    double x, hspeed;
  };
  // Read before any step, so these are starting values: one puff begins 16 pixels to the left (200
  // - 16 = 184) and moves left, the other begins at the stomp's own x and moves right.
  for (const Puff& p : {Puff{184, -1}, Puff{200, 1}}) {
    CInstance* puff = MadeAt(obj_smoke, p.x, 100);
    ASSERT_NE(puff, nullptr) << p.x;
    EXPECT_EQ(Num(puff, "hspeed"), p.hspeed);
    EXPECT_EQ(Num(puff, "depth"), -6);
  }
  game.Step(1);
  EXPECT_EQ(game.Count(obj_stomp), 1u);
  game.Step(1);
  EXPECT_EQ(game.Count(obj_stomp), 0u);
}

}  // namespace
