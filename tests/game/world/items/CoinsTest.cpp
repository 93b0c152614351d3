// Coins and P-coins collected and popped out of bumped blocks; bubbles that drift and pop.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/WorldFixture.h"

namespace {

using world_test::Value;

// Runs coins, P-coins and bubbles step by step in the fixture's world and checks what is made,
// removed, counted and played. Most tests walk a table of cases inside one world, so counts are
// compared with values read just before the action, and leftovers are destroyed before the next
// case. Some events come from stepping the game; others are performed directly on an instance,
// which skips the conditions that lead to them in play.
class CoinsTest : public world_test::WorldTest {};

TEST_F(CoinsTest, TouchCollectsOnceWithSoundSparkleAndScore) {
  struct Case {
    int32_t object;
    bool shown;      // the switch effect shows P-coins
    bool collected;
  };
  for (const Case& k : {Case{obj_coin, true, true}, Case{obj_pcoin, false, false}, Case{obj_pcoin, true, true}}) {
    SCOPED_TRACE(k.object == obj_coin ? "coin" : (k.shown ? "shown P-coin" : "hidden P-coin"));
    game.ClearCalls();
    // The player of the previous case may still be near the coin's place and would touch the new
    // coin as well.
    for (CInstance* p : game.Instances(obj_zazev)) game.Builtin("instance_destroy", {}, p);
    CInstance* coin = game.Create(k.object, 100, 100);
    game.SetVar(coin, "visible", k.shown);
    // The global keeps rising through the cases, so each one compares with its own starting value.
    double coins = game.Global("coins").real();
    size_t sparkles = game.Count(obj_sparkletrail), scores = game.Count(obj_score);
    Player(108, 90);
    // A coin that counted on each step of contact would add 4 here instead of 1, which the exact
    // comparisons below would catch.
    game.Step(4);  // overlapping in every one of them
    EXPECT_EQ(game.Global("coins").real(), coins + (k.collected ? 1 : 0));
    EXPECT_EQ(Played(snd_coin), k.collected ? 1 : 0);
    EXPECT_EQ(game.Count(k.object), k.collected ? 0u : 1u);
    EXPECT_EQ(game.Count(obj_score), scores + (k.collected ? 1 : 0));
    if (k.collected) {
      // The sparkle belongs 8 right of and 8 above the coin's position: (100 + 8, 100 - 8).
      EXPECT_NE(MadeAt(obj_sparkletrail, 108, 92), nullptr);
    }
    EXPECT_EQ(game.Count(obj_sparkletrail), sparkles + (k.collected ? 1 : 0));
    // A hidden P-coin left behind would still be counted in the next case, which expects no P-coin
    // to remain.
    if (!k.collected) game.Builtin("instance_destroy", {}, coin);
  }
}

TEST_F(CoinsTest, OnlyABlockGoingUpPopsTheCoinOnIt) {
  struct Case {
    int32_t object;
    double coinX;   // the block is at (100, 100)
    double blockVspeed;
    bool pops;
    int32_t flyingSprite;
  };
  const Case cases[] = {
      {obj_coin, 100, -2, true, spr_coin},      {obj_coin, 100, 0, false, 0},
      {obj_coin, 116, -2, false, 0},            // beside the block
      {obj_pcoin, 100, -2, true, spr_pcoin},    // shown P-coin keeps its look
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.object << " at " << k.coinX << " vspeed " << k.blockVspeed);
    CInstance* coin = game.Create(k.object, k.coinX, 100);
    game.SetVar(coin, "visible", 1);
    CInstance* block = game.Create(obj_blockparent, 100, 100);
    game.SetVar(block, "vspeed", k.blockVspeed);
    // A coin popped by an earlier case may still be flying, so only the rise is checked.
    size_t flying = game.Count(obj_veggiecoin);
    game.Step(1);
    EXPECT_EQ(game.Count(obj_veggiecoin), flying + (k.pops ? 1 : 0));
    EXPECT_EQ(game.Count(k.object), k.pops ? 0u : 1u);
    if (k.pops) {
      CInstance* made = MadeAt(obj_veggiecoin, k.coinX, 100);
      // Stops the test on null, because the next line reads through the pointer.
      ASSERT_NE(made, nullptr);
      EXPECT_EQ(Num(made, "sprite_index"), k.flyingSprite);
    }
    for (CInstance* i : game.Instances(k.object)) game.Builtin("instance_destroy", {}, i);
    game.Builtin("instance_destroy", {}, block);
    game.Step(1);
  }
}

TEST_F(CoinsTest, BubblesPopIntoTheirContentAtTheirMiddle) {
  struct Case {
    int32_t bubble;
    double item;       // item bubbles only
    int32_t released;  // -1: nothing
  };
  const Case cases[] = {{obj_bubble_coin, 0, obj_coin},
                        {obj_bubble_item, -1, -1},
                        {obj_bubble_item, -22, obj_key},
                        {obj_bubble_item, -23, obj_spring}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.bubble << " item " << k.item);
    game.ClearCalls();
    CInstance* bubble = game.Create(k.bubble, 40, 50);
    if (k.bubble == obj_bubble_item) {
      game.SetVar(bubble, "item", k.item);
      // An instance created in mid room gets no room start event by itself. It has to come after
      // the item is set, since the sprite is chosen from the item.
      game.Builtin("event_perform", {7, 4}, bubble);  // room start: the content's sprite
    }
    size_t before = k.released >= 0 ? game.Count(k.released) : 0;
    // In GameMaker -3 is the keyword for all instances, so this counts every object. The check for
    // an empty bubble allows fewer than before, as the popped bubble itself may already be gone.
    size_t all = game.Instances(-3).size();
    // User event 0 is the pop, triggered here without anything touching the bubble.
    game.Builtin("event_user", {0}, bubble);
    EXPECT_EQ(Played(snd_pop), 1);
    if (k.released >= 0) {
      EXPECT_EQ(game.Count(k.released), before + 1);
      // The content appears 8 pixels in from the bubble's position on both axes: (40 + 8, 50 + 8).
      EXPECT_NE(MadeAt(k.released, 48, 58), nullptr);
    } else {
      EXPECT_LE(game.Instances(-3).size(), all);  // nothing was made
    }
    game.Step(1);
    EXPECT_EQ(game.Count(k.bubble), 0u);
    for (int32_t object : {obj_coin, obj_key, obj_spring})
      for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
  }
}

TEST_F(CoinsTest, ItemBubbleShowsStillContentForSomeItems) {
  struct Case {
    double item;
    int32_t sprite;
    bool still;
  };
  // Item -25 and item -26 are both switches, yet only -26 is still, so each item needs its own
  // row.
  for (const Case& k : {Case{-22, spr_key, true}, Case{-23, spr_spring, true}, Case{-24, spr_spring_super, true},
                        Case{-26, spr_eswitch, true}, Case{3, spr_mushroom, false}, Case{-25, spr_pswitch, false}}) {
    CInstance* bubble = game.Create(obj_bubble_item, 40, 50);
    game.SetVar(bubble, "item", k.item);
    game.Builtin("event_perform", {7, 4}, bubble);
    EXPECT_EQ(Num(bubble, "sprite"), k.sprite) << k.item;
    // Frame 1 tells the two kinds apart: still content is drawn at frame 0, the rest at the
    // bubble's own frame. With frame 0 both would look the same.
    game.SetVar(bubble, "image_index", 1);
    game.Record({"draw_sprite"});
    game.ClearCalls();
    game.Builtin("event_perform", {8, 0}, bubble);
    std::vector<harness::Call> calls;
    for (const harness::Call& call : game.Calls())
      if (call.name == "draw_sprite") calls.push_back(call);
    // The order of the two calls matters: what is drawn later covers what came before, so the
    // content must come first.
    ASSERT_EQ(calls.size(), 2u) << k.item;
    EXPECT_EQ(calls[0].args[0].real(), k.sprite);
    EXPECT_EQ(calls[0].args[1].real(), k.still ? 0 : 1) << k.item;
    EXPECT_EQ(calls[0].args[2].real(), 48);
    EXPECT_EQ(calls[1].args[0].real(), spr_bubbleitem);  // the bubble over its content
    game.Builtin("instance_destroy", {}, bubble);
  }
}

TEST_F(CoinsTest, BubbleAimsAtThePlayerAndWaitsOffScreen) {
  CInstance* player = Player(300, 150);
  CInstance* near = game.Create(obj_bubble_coin, 50, 50);
  CInstance* far = game.Create(obj_bubble_coin, 1000, 50);
  game.Step(1);
  // The angle runs from the bubble's start to the player's place after the step, in the game's own
  // degrees, counter-clockwise with y pointing down. A player still at (300, 150) is 250 right and
  // 100 down, which gives about 338.2.
  double aim = game.Builtin("point_direction", {50, 50, Num(player, "x"), Num(player, "y")}).real();
  EXPECT_NEAR(Num(near, "speed"), 0.5, 1e-9);
  EXPECT_NEAR(Num(near, "direction"), aim, 1e-6);
  EXPECT_EQ(Num(far, "speed"), 0);
  game.Step(5);
  EXPECT_EQ(Num(far, "x"), 1000);
  EXPECT_NEAR(Num(near, "speed"), 0.5, 1e-9);
}

TEST_F(CoinsTest, BubblePopsOnSolidsAndOnPlatformsOnlyFromAbove) {
  struct Case {
    int32_t ground;
    double y;        // the ground is at (48, 100), under the bubble's middle; the round bubble
    double vspeed;   // reaches it from y 70 on
    bool pops;
  };
  // Rows differ in one value from a neighbour to show each limit: the platform pops a falling
  // bubble at 71 but not a rising one, nor one already as deep as 80. On the slope at 85, rising
  // at 0.5 pops and rising at 1 does not.
  const Case cases[] = {{obj_solid, 75, -0.5, true},     {obj_solidtop, 71, 0.5, true},
                        {obj_solidtop, 71, -0.5, false}, {obj_solidtop, 80, 0.5, false},
                        {obj_slopeparent, 85, -0.5, true}, {obj_slopeparent, 85, -1, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.ground << " y " << k.y << " vspeed " << k.vspeed);
    CInstance* bubble = game.Create(obj_bubble_coin, 40, 300);  // out of view: it waits
    game.Step(3);
    CInstance* ground = game.Create(k.ground, 48, 100);
    game.SetVar(bubble, "x", 40);
    // The step moves the bubble before collisions are checked, so it starts one move short and is
    // at the row's y when it matters: for 75 at -0.5 it starts at 75.5.
    game.SetVar(bubble, "y", k.y - k.vspeed);
    game.SetVar(bubble, "vspeed", k.vspeed);
    // Coins released by earlier cases are not removed, so a pop shows only as a rise over this
    // count.
    size_t coins = game.Count(obj_coin);
    game.Step(1);
    EXPECT_EQ(game.Count(obj_coin), coins + (k.pops ? 1 : 0));
    EXPECT_EQ(game.Count(obj_bubble_coin), k.pops ? 0u : 1u);
    for (CInstance* i : game.Instances(obj_bubble_coin)) game.Builtin("instance_destroy", {}, i);
    game.Builtin("instance_destroy", {}, ground);
    game.Step(1);
  }
}

}  // namespace
