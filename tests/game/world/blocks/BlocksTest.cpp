// Question blocks and their coins, the coin chain, the winged block and the spiked block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/common/Keys.h"
#include "tests/game/world/BlocksArena.h"
#include "tests/game/world/SectionArena.h"

namespace {

using arena::BlocksArena;
using arena::kBounce;
using harness::Value;
using game::kDown;
using game::kLeft;
using game::kRight;
using game::kUp;

// Drives blocks through bumps, player contact and markers, and checks what comes out, where, and
// on which step. A bump starts a bounce of kBounce steps: coins appear at the bump, items and the
// coin chain at its end, when the block turns to its empty look. The chain then moves by itself a
// pixel a step, laying coins at cell borders. The winged and spiked blocks are tested by placing a
// player's box pixels from the cell, and a hit from below swaps them for an ordinary question
// block. Loops over rows clear their instances and reset changed globals, since the rows share one
// game.
class BlocksTest : public BlocksArena {
 protected:
  CInstance* Block(int32_t object, double x = 96, double y = 96) { return game.Create(object, x, y); }
  double Coins() { return game.Global("coins").real(); }
};

TEST_F(BlocksTest, ABumpedCoinCountsRises62PixelsAndLeavesTheScoreAndASparkle) {
  CInstance* block = Block(obj_block);
  double coins = Coins(), score = game.Global("score").real();
  Bump(block);
  ASSERT_EQ(game.Count(obj_blockcoin), 1u);
  EXPECT_EQ(Coins(), coins + 1);
  EXPECT_EQ(Plays(snd_coin), 1);
  CInstance* coin = game.First(obj_blockcoin);
  double top = Num(coin, "y");
  // Follows the coin until it is gone and keeps the smallest y, its highest point: 96 - 62 = 34.
  // The limit of 100 steps ends the loop if the coin stays, and the count check below then fails.
  for (int i = 0; i < 100 && game.Count(obj_blockcoin) > 0; ++i) {
    top = std::min(top, Num(game.First(obj_blockcoin), "y"));
    game.Step();
  }
  EXPECT_EQ(top, 96 - 62);
  EXPECT_EQ(game.Count(obj_blockcoin), 0u);
  EXPECT_EQ(MadeAt(obj_score, 96, 80).size(), 1u);
  EXPECT_EQ(MadeAt(obj_sparkletrail, 104, 72).size(), 1u);
  EXPECT_EQ(game.Global("score").real(), score + 100);
}

TEST_F(BlocksTest, AQuestionBlockGivesACoinAtTheBumpOrItsItemAtTheBounceEnd) {
  struct Row {
    double sprout;
    unsigned coins;
    int32_t item;  // the sprout's sprite, -1 none
  };
  // A sprout of -1 means a coin at once and no item; 3 and -22 give a mushroom and a key, with no
  // coin. The item must be missing at kBounce - 1 steps and present one step later, together with
  // the empty sprite.
  for (const Row& r : {Row{-1, 1, -1}, Row{3, 0, spr_mushroom}, Row{-22, 0, spr_key}}) {
    CInstance* block = Block(obj_block);
    game.SetVar(block, "sprout", r.sprout);
    Bump(block);
    EXPECT_EQ(game.Count(obj_blockcoin), r.coins) << r.sprout;
    game.Step(kBounce - 1);
    EXPECT_EQ(game.Count(obj_powerupsprout), 0u) << r.sprout;
    game.Step();
    EXPECT_EQ(Num(block, "sprite_index"), spr_qblock_empty) << r.sprout;
    EXPECT_EQ(Num(block, "ready"), 1) << r.sprout;
    EXPECT_EQ(Num(block, "y"), 96) << r.sprout;
    EXPECT_EQ(game.Count(obj_powerupsprout), r.item < 0 ? 0u : 1u) << r.sprout;
    if (r.item >= 0) { EXPECT_EQ(Num(game.First(obj_powerupsprout), "sprite_index"), r.item) << r.sprout; }
    game.Step(10);
    EXPECT_EQ(Num(block, "ready"), 1) << r.sprout;  // used for good
    // Ten steps have passed since the item appeared, so the mushroom and key objects are cleared
    // as well as the sprout; a leftover would spoil the next row.
    for (int32_t o : {obj_block, obj_blockcoin, obj_powerupsprout, obj_score, obj_sparkletrail, obj_mushroom, obj_key})
      Remove(o);
  }
}

TEST_F(BlocksTest, AMultiCoinBlockGivesACoinPerBumpUntilABounceEndsPastItsTimer) {
  struct Row {
    int32_t object;
    double coins;
    unsigned mushrooms;
  };
  // Bumps every 8 steps from step 0: the one at step 200 is the first after the 200-step timer.
  for (const Row& r : {Row{obj_block_multicoin, 26, 0}, Row{obj_block_multicoin_morvel, 25, 1}}) {
    CInstance* block = Block(r.object);
    double coins = Coins();
    int bumps = 0;
    // Bump 1 is at step 0, bump 25 at step 192 and bump 26 at step 200, whose bounce ends past the
    // timer and leaves ready at 1. The plain block pays a coin for that last bump too, giving 26;
    // the other gives 25 and a mushroom. The limit of 40 stops a block that would stay open.
    while (Num(block, "ready") == 0 && bumps < 40) {
      Bump(block);
      ++bumps;
      game.Step(kBounce);
    }
    EXPECT_EQ(bumps, 26) << r.object;
    EXPECT_EQ(Coins() - coins, r.coins) << r.object;
    EXPECT_EQ(Num(block, "sprite_index"), spr_qblock_empty) << r.object;
    EXPECT_EQ(game.Count(obj_powerupsprout), r.mushrooms) << r.object;
    if (r.mushrooms) { EXPECT_EQ(Num(game.First(obj_powerupsprout), "sprite_index"), spr_mushroom); }
    for (int32_t o : {r.object, obj_blockcoin, obj_powerupsprout}) Remove(o);
  }
}

TEST_F(BlocksTest, ATripleBlockGivesEachCellItsCoinOrItem) {
  CInstance* block = Block(obj_block_triple);
  CInstance* modifier = game.Create(obj_cc_modifier, 112, 96);  // the middle cell holds a mushroom
  game.SetVar(modifier, "modify", 3);
  // The block gets a step with the modifier in place before it is bumped. The middle cell then
  // holds 3, the same value that gives a mushroom in a single question block.
  game.Step();
  Bump(block);
  // Two coins at the outer cells and a total of two together show that the middle cell gave none.
  EXPECT_EQ(MadeAt(obj_blockcoin, 96, 96).size() + MadeAt(obj_blockcoin, 128, 96).size(), 2u);
  EXPECT_EQ(game.Count(obj_blockcoin), 2u);
  game.Step(kBounce);
  ASSERT_EQ(game.Count(obj_powerupsprout), 1u);
  CInstance* item = game.First(obj_powerupsprout);
  EXPECT_EQ(Num(item, "x"), 112);
  EXPECT_EQ(Num(item, "sprite_index"), spr_mushroom);
  EXPECT_EQ(Num(block, "image_index"), 1);
  EXPECT_EQ(Num(block, "ready"), 1);
}

// The test is where the player's head was before the step. At y 108 the box top is at 113, below
// the cell's last row 111, and a speed of -3 brings it to 110: revealed. At y 96 the top is
// already at 101, inside the cell, so the same speed reveals nothing.
TEST_F(BlocksTest, AHiddenBlockShowsOnlyToARiseBegunBelowIt) {
  struct Row {
    const char* what;
    double y, vspeed;  // the player's y and speed at the step
    bool revealed;
  };
  // The hidden cell covers rows 96-111; the player's box starts 5 below its y.
  const Row rows[] = {{"rising from below", 108, -3, true},
                      {"rising from inside", 96, -3, false},
                      {"falling", 100, 2, false},
                      {"standing", 100, 0, false}};
  for (const Row& r : rows) {
    CInstance* hidden = Block(obj_block_hidden);
    game.SetVar(hidden, "sprout", -1);
    CInstance* p = game.Create(obj_zazev, 104, r.y);
    game.SetVar(p, "mask_index", spr_bigmask);
    game.SetVar(p, "state", 2);
    game.SetVar(p, "vspeed", r.vspeed);
    // Without gravity the speed set above is the one the step uses.
    game.SetVar(p, "gravity", 0);
    game.SetVar(p, "disablecontrols", 1);
    game.Step();
    EXPECT_EQ(game.Count(obj_block_hidden) == 0, r.revealed) << r.what;
    EXPECT_EQ(game.Count(obj_block), r.revealed ? 1u : 0u) << r.what;
    EXPECT_EQ(game.Count(obj_blockcoin), r.revealed ? 1u : 0u) << r.what;
    // The hidden block is replaced by a question block in the middle of its bump, ready 1, and
    // with sprout -1 its coin is already out.
    if (r.revealed) {
      CInstance* block = game.First(obj_block);
      EXPECT_EQ(Num(block, "ready"), 1);
      EXPECT_EQ(Num(block, "x"), 96);
    }
    for (int32_t o : {obj_block_hidden, obj_block, obj_blockcoin, obj_zazev}) Remove(o);
  }
}

// ---------------------------------------------------------------------------------------------
// The coin chain

class CoinChainTest : public BlocksTest {
 protected:
  // Starts one cell below the first coin: moving up a pixel a step from 160, the chain reaches 144
  // after 16 steps.
  CInstance* Chain(double x = 96, double y = 160) { return game.Create(obj_coinchain, x, y); }
  unsigned CoinsAt(double x, double y) { return unsigned(At(obj_coin, x, y).size()); }
};

TEST_F(CoinChainTest, AChainComesOutOfItsBlockAtTheBounceEnd) {
  CInstance* block = Block(obj_block_coinchain);
  Bump(block);
  EXPECT_EQ(game.Count(obj_blockcoin), 0u);
  game.Step(kBounce);
  EXPECT_EQ(MadeAt(obj_coinchain, 96, 96).size(), 1u);
  EXPECT_EQ(Num(block, "sprite_index"), spr_qblock_empty);
  EXPECT_EQ(Plays(snd_sprout), 1);
}

// Coins come at steps 16, 32, 48 and 64. Up, pressed at step 17, keeps the chain going to 128.
// Right, pressed at step 33, takes effect when the chain reaches 112 at step 48, so the coin there
// is still in the first column and the fourth is at (112, 112).
TEST_F(CoinChainTest, ItLaysACoinPerCellAndTurnsAtTheNextCellToTheArrowPressed) {
  Chain();
  game.Step(16);
  EXPECT_EQ(CoinsAt(96, 144), 1u);
  game.KeyDown(kLeft);
  game.KeyDown(kUp);  // Up wins over the others pressed in the same step
  game.Step();
  game.KeyUp(kLeft);
  game.KeyUp(kUp);
  game.Step(15);
  EXPECT_EQ(CoinsAt(96, 128), 1u);
  game.KeyDown(kRight);
  game.Step();
  game.KeyUp(kRight);
  game.Step(15);
  EXPECT_EQ(CoinsAt(96, 112), 1u);  // the turn comes at the cell after the press
  game.Step(16);
  EXPECT_EQ(CoinsAt(112, 112), 1u);
  EXPECT_EQ(game.Count(obj_coin), 4u);
}

TEST_F(CoinChainTest, ItEndsAtAWallAfterTheCellBeforeIt) {
  struct Row {
    int key;
    int32_t wall;
    double wx, wy;
    bool stops;
  };
  // Going up from (96, 160): a coin at 144, then the turn at the next cell. Going down, a platform (a
  // solid top the full cell high) ends it too; going up only full solids do.
  const Row rows[] = {{kUp, obj_solid, 96, 128, true},      {kRight, obj_solid, 112, 144, true},
                      {kLeft, obj_solid, 80, 144, true},    {kDown, obj_platform_moving, 96, 160, true},
                      {kUp, obj_platform_moving, 96, 128, false}};
  for (const Row& r : rows) {
    game.Create(r.wall, r.wx, r.wy);
    CInstance* chain = Chain();
    Value id = Id(chain);
    // Sets the pending direction directly in place of a key press: 0 is right, 180 left, 270 down.
    // Up needs no change, as the chain already goes that way.
    if (r.key != kUp) game.SetVar(chain, "nextdir", r.key == kRight ? 0 : r.key == kLeft ? 180 : 270);
    // At step 16 the chain is at (96, 144). It lays its coin there, then looks at the next cell in
    // the new direction, so the coin is expected whether or not the chain ends. The platform at
    // (96, 160) shares the chain's starting cell and yet must not stop it before the turn.
    game.Step(16);
    EXPECT_EQ(CoinsAt(96, 144), 1u) << r.key;
    EXPECT_EQ(!Exists(id), r.stops) << r.key;
    Remove(obj_coinchain);
    Remove(obj_coin);
    Remove(r.wall);
  }
}

TEST_F(CoinChainTest, ItLaysNoSecondCoinAndBricksInASwitchPeriod) {
  game.Create(obj_coin, 96, 144);
  Chain();
  game.Step(16);
  EXPECT_EQ(CoinsAt(96, 144), 1u);
  // The chain goes on over the coin it found; from here its next cell at 128 gets a brick in place
  // of a coin.
  game.SetVar(game.First(obj_levelmanager), "switchon", 1);
  game.Step(16);
  EXPECT_EQ(At(obj_brick, 96, 128).size(), 1u);
  EXPECT_EQ(CoinsAt(96, 128), 0u);
}

TEST_F(CoinChainTest, ItEndsAt513Steps) {
  // Along a row of a room wide enough for it.
  double width = game.Global("room_width").real();
  // At a pixel a step the chain is near x 513 when it ends. A room wider than 560 makes sure its
  // lifetime ends it and not the room's edge.
  ASSERT_GT(width, 560);
  CInstance* chain = Chain(0, 160);
  game.SetVar(chain, "vspeed", 0);
  game.SetVar(chain, "hspeed", 1);
  // The chain takes up nextdir at a cell, so this must match the new heading or it would turn away
  // from the row.
  game.SetVar(chain, "nextdir", 0);
  Value id = Id(chain);
  game.Step(512);
  EXPECT_TRUE(Exists(id));
  game.Step();
  EXPECT_FALSE(Exists(id));
}

// ---------------------------------------------------------------------------------------------
// Winged block

TEST_F(BlocksTest, AWingedBlockTakesTheLastRotationMarkerUnderIt) {
  struct Row {
    std::vector<int32_t> markers;
    double speed, direction, type;
  };
  // Direction and type are separate results: the two clockwise markers share type 1 but start off
  // at 0 and 180. With four markers on one cell the outcome is direction 0 and type 2, which is
  // not what the marker created last gives by itself (180 and 2), so creation order alone does not
  // pick the winner.
  const Row rows[] = {{{}, 0, 0, 0},
                      {{obj_clockwise}, 1, 0, 1},
                      {{obj_cclockwise}, 1, 180, 2},
                      {{obj_clockwiseb}, 1, 180, 1},
                      {{obj_cclockwiseb, obj_clockwise, obj_clockwiseb, obj_cclockwise}, 1, 0, 2}};
  for (const Row& r : rows) {
    for (int32_t m : r.markers) game.Create(m, 96, 96);
    CInstance* block = Block(obj_block_winged);
    Perform(block, 7, 4);  // Room Start, as the section build gives it
    EXPECT_EQ(Num(block, "speed"), r.speed) << r.markers.size();
    EXPECT_EQ(Num(block, "direction"), r.direction) << r.markers.size();
    EXPECT_EQ(Num(block, "type"), r.type) << r.markers.size();
    for (int32_t o : {obj_block_winged, obj_clockwise, obj_cclockwise, obj_clockwiseb, obj_cclockwiseb}) Remove(o);
  }
}

TEST_F(BlocksTest, ACirclingWingedBlockTurnsAtEveryEndStepAndIgnoresPathMarkers) {
  struct Row {
    int32_t marker;
    double turn;
  };
  for (const Row& r : {Row{obj_clockwise, -0.89625}, Row{obj_cclockwise, 0.89625}}) {
    game.Create(r.marker, 96, 96);
    // This marker would push a still block, as the next test shows. Here the speed must stay at 1
    // and the turn must be the circling one alone.
    game.Create(obj_right, 96, 96);
    CInstance* block = Block(obj_block_winged);
    Perform(block, 7, 4);
    double start = Num(block, "direction");
    game.Step();
    // Brings the difference into the range -180 to 180, so a turn across 0 is read correctly: from
    // 0 to 359.10375 gives 899.10375, then 179.10375 after the remainder, then -0.89625.
    double turned = std::fmod(Num(block, "direction") - start + 540, 360) - 180;
    EXPECT_NEAR(turned, r.turn, 1e-4) << r.marker;
    EXPECT_NEAR(Num(block, "speed"), 1, 1e-4) << r.marker;
    for (int32_t o : {obj_block_winged, r.marker, obj_right}) Remove(o);
  }
}

// No Room Start is performed and no rotation marker is placed, so the block starts still. Each of
// the two steps adds 0.0324 to hspeed, 0.0648 in total; the block has hardly moved and still
// overlaps the marker.
TEST_F(BlocksTest, AMarkerPushesAStillWingedBlockEveryStepOfOverlap) {
  game.Create(obj_right, 96, 96);
  CInstance* block = Block(obj_block_winged);
  game.Step(2);
  EXPECT_NEAR(Num(block, "hspeed"), 2 * 0.0324, 1e-6);
}

TEST_F(BlocksTest, AJumpIntoAWingedBlockFromBelowLeavesABumpedQuestionBlockInItsLook) {
  // The block must react to a player under it with either sign of vertical speed.
  for (double vspeed : {-1.0, 1.0}) {
    CInstance* block = Block(obj_block_winged);
    game.SetVar(block, "sprout", 3);
    CInstance* p = Under(96, 96, vspeed);
    game.Step();
    game.Builtin("instance_destroy", {}, p);
    EXPECT_EQ(game.Count(obj_block_winged), 0u) << vspeed;
    ASSERT_EQ(game.Count(obj_block), 1u) << vspeed;
    CInstance* q = game.First(obj_block);
    EXPECT_EQ(Num(q, "ready"), 1);
    // The replacement keeps the winged sprite through the bounce and turns empty on its last step,
    // when the sprout value carried over from the winged block gives its item.
    EXPECT_EQ(Num(q, "sprite_index"), spr_qblock_winged);
    EXPECT_EQ(Num(q, "sprout"), 3);
    game.Step(kBounce - 1);
    EXPECT_EQ(Num(q, "sprite_index"), spr_qblock_winged);
    game.Step();
    EXPECT_EQ(Num(q, "sprite_index"), spr_qblock_empty);
    EXPECT_EQ(game.Count(obj_powerupsprout), 1u);
    for (int32_t o : {obj_block, obj_powerupsprout}) Remove(o);
  }
}

// Standing at y 65 the feet reach row 96, the block's top row, and the step lifts them to 95. A
// wall at x 109 begins right after the box's last column, 108, and holds the player back while the
// block flies on. Beside the block, x 117 puts the box's left edge at 112, touching the block, and
// the player is pushed a pixel even when a wall starts at 122, right after its box.
TEST_F(BlocksTest, AFlyingWingedBlockCarriesThePlayerOnItAndPushesOneBesideIt) {
  struct Row {
    const char* what;
    double x, y, state;
    double wx, wy;  // a wall's cell, none at x 0
    double dx, y1;  // the player's move and its y after the step (-1: falling, not looked at)
  };
  // The block at (96, 96) flies right at 1 pixel a step; the player's box is x - 5 to x + 4, y + 5 to y + 31.
  const Row rows[] = {{"standing on it", 104, 65, 0, 0, 0, 1, 64},
                      {"standing on it, a wall ahead", 104, 65, 0, 109, 64, 0, 64},
                      {"beside it", 117, 80, 0, 0, 0, 1, -1},
                      {"beside it, pushed into a wall", 117, 80, 0, 122, 80, 1, -1}};
  for (const Row& r : rows) {
    CInstance* block = Block(obj_block_winged);
    game.SetVar(block, "hspeed", 1);
    if (r.wx > 0) game.Create(obj_solid, r.wx, r.wy);
    CInstance* p = Shaped(r.x, r.y, r.state);
    // Sets gravity to 0 and disablecontrols to 1, told apart by their first letter, so that the
    // block alone moves the player sideways.
    for (const char* v : {"gravity", "disablecontrols"}) game.SetVar(p, v, v[0] == 'g' ? 0 : 1);
    game.Step();
    EXPECT_EQ(Num(p, "x"), r.x + r.dx) << r.what;
    if (r.y1 >= 0) { EXPECT_EQ(Num(p, "y"), r.y1) << r.what; }
    for (int32_t o : {obj_block_winged, obj_zazev, obj_solid}) Remove(o);
  }
}

TEST_F(BlocksTest, AStandingPlayerIsHitFromBelowOnlyInAJump) {
  CInstance* block = Block(obj_block_winged);
  // The box top is at 112, right under the block's last row 111. Contact from below without a jump
  // must leave the winged block as it is.
  CInstance* p = Shaped(104, 107, 0, 0);
  game.SetVar(p, "disablecontrols", 1);
  game.Step();
  EXPECT_EQ(game.Count(obj_block_winged), 1u);
  EXPECT_EQ(Num(block, "x"), 96);
}

// ---------------------------------------------------------------------------------------------
// Spiked block

// Two turns: the second starts from the frame the runner wrapped back to 0.
TEST_F(BlocksTest, TheSpikesTurnTopRightBottomLeftFor100And16Steps) {
  CInstance* block = Block(obj_block_spiked);
  const int lasts[] = {100, 16, 100, 16};
  // One full turn takes 100 + 16 + 100 + 16 = 232 steps. A frame must hold until one step before
  // its time is up and change on the next; the remainder by 4 keeps the check valid when the index
  // counts past 3.
  for (int n = 0; n < 8; ++n) {
    const int frame = n % 4;
    game.Step(lasts[frame] - 1);
    EXPECT_EQ(std::fmod(Num(block, "image_index"), 4), frame) << n;
    game.Step();
    EXPECT_EQ(std::fmod(Num(block, "image_index"), 4), (frame + 1) % 4) << n;
  }
}

// The boxes are placed to touch the cell from outside by a pixel: y 64 ends at row 95, x 117
// starts at column 112, y 107 starts at row 112, x 91 ends at column 95. A hit takes 3 from a
// health of 25. At x 116 the box starts at column 111, past the strip's last column, so it is
// spared.
TEST_F(BlocksTest, TheSpikedSideHurtsButNotItsCorners) {
  struct Row {
    double frame;
    double x, y;  // the player
    double vuruz;
    bool hurt;
  };
  // Cell 96-111 x 96-111; the player's box is x - 5 to x + 4 and y + 5 to y + 31.
  const Row rows[] = {
      {0, 104, 64, 0, true},   // on top
      {0, 104, 64, 2, false},  // on top, riding the shoe
      {0, 116, 64, 0, false},  // the top's corner pixel only (its box ends at x 120; the strip at 110)
      {1, 117, 80, 0, true},   // right
      {2, 104, 107, 0, true},  // bottom
      {3, 91, 80, 0, true},    // left
      {1, 91, 80, 0, false},   // the left side while the spikes are right
  };
  for (const Row& r : rows) {
    CInstance* block = Block(obj_block_spiked);
    game.SetVar(block, "image_index", r.frame);
    game.SetGlobal("vuruz", r.vuruz);
    CInstance* p = Shaped(r.x, r.y, 3);
    game.SetVar(p, "disablecontrols", 1);
    game.SetVar(p, "gravity", 0);
    game.Step();
    EXPECT_EQ(Health(p), r.hurt ? 22 : 25) << r.frame << " " << r.x << " " << r.y;
    // The global outlasts the row's instances, and a leftover 2 would shield the next player on
    // top.
    game.SetGlobal("vuruz", 0);
    Remove(obj_zazev);
    Remove(obj_block_spiked);
    Remove(obj_raroreshoe);
  }
}

TEST_F(BlocksTest, AStandingPlayerIsThrownOffAtEachTurn) {
  CInstance* block = Block(obj_block_spiked);
  game.SetVar(block, "image_index", 3);
  CInstance* p = On(96, 96);
  CInstance* above = Shaped(104, 40, 2);  // in the air over it: not thrown
  // Runs the turn alone, without a step, so the speeds read below are exactly those the throw set:
  // 1.5 sideways and -4 upwards.
  Alarm(block, 0);
  EXPECT_EQ(Num(block, "image_index"), 4);
  EXPECT_EQ(Num(p, "hspeed"), 1.5);
  EXPECT_EQ(Num(p, "vspeed"), -4);
  EXPECT_EQ(Num(above, "hspeed"), 0);
  Remove(obj_zazev);
  // Stepped: thrown off in the step of the turn, before the spikes on top can hurt.
  game.SetVar(block, "image_index", 3);
  // The alarm is due on the next step, in which frame 3 turns to 4 and the spikes come back on
  // top. The player must have risen above its standing y of 65 by the end of that step and still
  // have full health after another.
  game.Builtin("alarm_set", {0, 1}, block);
  p = On(96, 96);
  game.Step();
  EXPECT_LT(Num(p, "y"), 65);
  game.Step();
  EXPECT_EQ(Health(p), 25);
}

// With frame 0 the hit swaps the spiked block for a question block that has given its coin. With
// the spikes at the right or left, frames 1 and 3, no block and no coin may appear.
TEST_F(BlocksTest, OnlySpikesOnTopLetAJumpFromBelowBumpIt) {
  for (double frame : {0.0, 1.0, 3.0}) {
    CInstance* block = Block(obj_block_spiked);
    game.SetVar(block, "image_index", frame);
    Bump(block);
    EXPECT_EQ(game.Count(obj_block), frame == 0 ? 1u : 0u) << frame;
    EXPECT_EQ(game.Count(obj_blockcoin), frame == 0 ? 1u : 0u) << frame;
    for (int32_t o : {obj_block, obj_block_spiked, obj_blockcoin}) Remove(o);
  }
}

}  // namespace

namespace {

// Blocks built from a level document by the section build, with its markers and modifiers.
class SectionBlocksTest : public arena::SectionArena {};

// The objects, markers and modifiers are written to the level first, and Enter builds the section
// from them. The star lies one cell right of the triple block's first cell, so it lands in entry 1
// and the other two keep -1. A brick with an item is built as a question block wearing the brick's
// sprite, and the modifiers are gone once their values are handed over.
TEST_F(SectionBlocksTest, ABuiltSectionGivesItsBlocksTheirMarkersAndItems) {
  ASSERT_TRUE(game.started());
  NewLevel();
  Put("OBJECTS", "6,5", "Winged Block");
  Put("MARKERS", "6,5", "Clockwise");
  Put("MODIFIERS", "6,5", "Morvel");
  Put("OBJECTS", "10,5", "Triple Block");
  Put("MODIFIERS", "11,5", "Star");
  Put("OBJECTS", "14,5", "Brick");
  Put("MODIFIERS", "14,5", "P-Switch");
  Enter();
  CInstance* winged = game.First(obj_block_winged);
  ASSERT_NE(winged, nullptr);
  EXPECT_EQ(Num(winged, "type"), 1);
  EXPECT_NEAR(Num(winged, "speed"), 1, 1e-4);
  EXPECT_EQ(Num(winged, "sprout"), 3);
  CInstance* triple = game.First(obj_block_triple);
  ASSERT_NE(triple, nullptr);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(game.VarAt(triple, "sprout", i).real(), i == 1 ? -21 : -1) << i;
  EXPECT_EQ(game.Count(obj_brick), 0u);
  CInstance* standIn = game.First(obj_block);
  ASSERT_NE(standIn, nullptr);
  EXPECT_EQ(Num(standIn, "sprite_index"), spr_brick);
  EXPECT_EQ(Num(standIn, "sprout"), -25);
  EXPECT_EQ(game.Count(obj_cc_modifier), 0u);
}

}  // namespace
