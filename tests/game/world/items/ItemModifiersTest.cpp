// Item modifiers in play: what each target takes from the modifier on its cell, and when the
// modifier goes.
#include <gtest/gtest.h>

#include "tests/game/world/BlocksArena.h"

namespace {

using arena::BlocksArena;
using harness::Value;

// Lays a modifier carrying an item number on a target, steps the game and checks both sides: what
// the target now holds and whether the modifier is gone. Targets are created at (96, 96) and
// removed after each case, so that the next modifier meets only its own. The modifier's id is kept
// from before the step, as the instance itself may not survive it.
class ItemModifiersTest : public BlocksArena {
 protected:
  CInstance* Modifier(double modify, double x = 96, double y = 96) {
    CInstance* m = game.Create(obj_cc_modifier, x, y);
    game.SetVar(m, "modify", modify);
    return m;
  }
};

TEST_F(ItemModifiersTest, ATripleBlockTakesTheItemInTheSlotOfTheModifiersCell) {
  struct Row {
    double dx;
    int slot;
  };
  // The slot is the modifier's distance from the block's left edge in cells of 16: 32 / 16 gives
  // slot 2.
  for (const Row& r : {Row{0, 0}, Row{16, 1}, Row{32, 2}}) {
    for (int32_t object : {obj_block_triple, obj_block_triple_hidden}) {
      CInstance* block = game.Create(object, 96, 96);
      Value m = Id(Modifier(-21, 96 + r.dx));
      game.Step();
      // All three slots are read, so an item that also landed in a neighbour, which must stay at
      // -1, would be noticed.
      for (int i = 0; i < 3; ++i)
        EXPECT_EQ(game.VarAt(block, "sprout", i).real(), i == r.slot ? -21 : -1) << object << " " << r.dx << " " << i;
      EXPECT_FALSE(Exists(m));
      Remove(object);
    }
  }
}

TEST_F(ItemModifiersTest, TheBlocksThatHoldAnItemTakeItAndTheModifierGoes) {
  for (int32_t object : {obj_block, obj_block_hidden, obj_block_spiked, obj_block_winged, obj_noteblock,
                         obj_noteblock_yellow, obj_noteblock_warp, obj_noteblock_hidden}) {
    CInstance* block = game.Create(object, 96, 96);
    Value m = Id(Modifier(-23));
    game.Step();
    EXPECT_EQ(Num(block, "sprout"), -23) << object;
    EXPECT_FALSE(Exists(m)) << object;
    Remove(object);
  }
}

TEST_F(ItemModifiersTest, ABrickFlipOrBumpBlockIsReplacedByAQuestionBlockInItsLookThatThenTakesTheItem) {
  struct Row {
    int32_t block, sprite;
    double imageSpeed;
  };
  const Row rows[] = {{obj_brick, spr_brick, 0.15}, {obj_flipblock, spr_flipblock, 0}, {obj_block_bump, spr_block_bump, 0.15}};
  for (const Row& r : rows) {
    game.Create(r.block, 96, 96);
    Value m = Id(Modifier(-25));
    // The first step only swaps the block. The modifier has to outlast it, because the item is
    // taken by the new block in the second step.
    game.Step();
    EXPECT_EQ(game.Count(r.block), 0u) << r.block;
    ASSERT_EQ(game.Count(obj_block), 1u) << r.block;
    CInstance* q = game.First(obj_block);
    EXPECT_EQ(Num(q, "sprite_index"), r.sprite) << r.block;
    // Compared at float precision, as 0.15 has no exact binary form.
    EXPECT_FLOAT_EQ(Num(q, "image_speed"), r.imageSpeed) << r.block;
    EXPECT_EQ(MadeAt(obj_solid, 96, 96).size(), 1u) << r.block;
    game.Step();
    EXPECT_EQ(Num(q, "sprout"), -25) << r.block;
    EXPECT_FALSE(Exists(m)) << r.block;
    Remove(obj_block);
  }
}

TEST_F(ItemModifiersTest, AnItemBubbleTakesEveryItemButTheBeanstalk) {
  struct Row {
    double modify, item;
    int32_t sprite;
  };
  for (const Row& r : {Row{-22, -22, spr_key}, Row{3, 3, spr_mushroom}, Row{-28, -1, -1}}) {
    CInstance* bubble = game.Create(obj_bubble_item, 96, 96);
    // Known empty values, so that the refused beanstalk, -28, shows as no change at all.
    game.SetVar(bubble, "item", -1);
    game.SetVar(bubble, "sprite", -1);
    // Without speed the bubble stays on the modifier's position during the step.
    game.SetVar(bubble, "hspeed", 0);
    game.SetVar(bubble, "vspeed", 0);
    Value m = Id(Modifier(r.modify, Num(bubble, "x"), Num(bubble, "y")));
    game.Step();
    EXPECT_EQ(Num(bubble, "item"), r.item) << r.modify;
    EXPECT_EQ(Num(bubble, "sprite"), r.sprite) << r.modify;
    // The modifier goes in the refused case too; being used up does not mean that the item was
    // taken.
    EXPECT_FALSE(Exists(m)) << r.modify;
    Remove(obj_bubble_item);
  }
}

TEST_F(ItemModifiersTest, ASpawnerMakesMushroomsPoisonOrStarsAndKeepsZodasOtherwise) {
  struct Row {
    double modify;
    int32_t made;
  };
  for (const Row& r : {Row{3, obj_mushroom}, Row{-20, obj_poison}, Row{-21, obj_star}, Row{-22, obj_zoda}}) {
    CInstance* spawner = game.Create(obj_morvel_spawner, 96, 96);
    // The spawner is preset to the zoda, so the last row checks that an unsuitable item leaves it
    // as it was.
    game.SetVar(spawner, "obj", obj_zoda);
    Value m = Id(Modifier(r.modify));
    game.Step();
    EXPECT_EQ(Num(spawner, "obj"), r.made) << r.modify;
    EXPECT_FALSE(Exists(m)) << r.modify;
    Remove(obj_morvel_spawner);
  }
}

TEST_F(ItemModifiersTest, OnACoinTheModifierStays) {
  game.Create(obj_coin, 96, 96);
  Value m = Id(Modifier(3));
  // Blocks use up their modifier within two steps at the latest, so three are enough to show that
  // a coin does not.
  game.Step(3);
  EXPECT_TRUE(Exists(m));
}

}  // namespace
