// The buster beetle's grab of a blue brick and its walk after the throw; the nokobon's bomb.
#include <gtest/gtest.h>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

// A beetle at (104, 100) on a floor at y 116, its body 96..111, walking right at 0.5.
class BeetlesTest : public PlayArena {
 protected:
  // Alarm 10 is switched off before the speed and facing are set, so that the start routine cannot
  // replace them. The instance belongs to the game; a test that loops destroys it before asking
  // for another.
  CInstance* Walking(int32_t object = obj_busterbeetle) {
    Floor(0, 380, 116);
    CInstance* b = game.Create(object, 104, 100);
    game.Builtin("alarm_set", {10, -1}, b);
    game.SetVar(b, "hspeed", 0.5);
    game.SetVar(b, "direct", 1);
    return b;
  }
  // Runs the normal Step event alone. No movement or alarm comes with it, so the beetle stays at x
  // 104 and its speed can be compared exactly.
  void StepEvent(CInstance* inst) { game.Builtin("event_perform", {3, 0}, inst); }
};

TEST_F(BeetlesTest, ABlueBrickJustAheadIsLiftedAndAnyOtherSolidTurnsIt) {
  struct Row {
    int32_t block;
    double left;  // the block's left edge; the beetle's right edge is 111
    bool lifts;
    double hspeed;
  };
  // A brick at 112 touches the right edge 111 and is lifted. At 113 one empty column lies between
  // them and the beetle just walks on.
  const Row rows[] = {{obj_bluebrick, 112, true, 0}, {obj_bluebrick, 113, false, 0.5}, {obj_solid, 112, false, -0.5}};
  for (const Row& r : rows) {
    CInstance* b = Walking();
    game.Create(r.block, r.left, 100);
    StepEvent(b);
    EXPECT_EQ(Num(b, "hspeed"), r.hspeed) << r.block << " " << r.left;
    EXPECT_EQ(Num(b, "sprite_index"), r.lifts ? spr_busterbeetle_throw : spr_busterbeetle) << r.left;
    ASSERT_EQ(game.Count(obj_busterpickup), r.lifts ? 1u : 0u) << r.left;
    if (r.lifts) {
      CInstance* lift = game.First(obj_busterpickup);
      EXPECT_EQ(Num(lift, "x"), 112);  // x + 16 * direct - 8: the cell ahead of the body
      EXPECT_EQ(Num(lift, "y"), 100);
      // The lifted brick moves against the beetle's facing, back over its body: -1 here, 1 when it
      // faces left.
      EXPECT_EQ(Num(lift, "hspeed"), -1);
      EXPECT_EQ(Num(lift, "parent"), Num(b, "id"));
      game.Builtin("instance_destroy", {}, lift);
    }
    // Walking builds its ground again for each row, so the solids of this one go first and do not
    // stand in the next beetle's way.
    for (CInstance* i : game.Instances(obj_solid)) game.Builtin("instance_destroy", {}, i);
    game.Builtin("instance_destroy", {}, b);
  }
}

TEST_F(BeetlesTest, WalkingLeftItSeesABrickOnePixelBeyondItsLeftEdge) {
  CInstance* b = Walking();
  game.SetVar(b, "hspeed", -0.5);
  game.SetVar(b, "direct", -1);
  game.Create(obj_bluebrick, 79, 100);  // right edge 94, two pixels short of the body
  StepEvent(b);
  EXPECT_EQ(Num(b, "hspeed"), -0.5);
  game.Create(obj_bluebrick, 80, 100);  // right edge 95
  StepEvent(b);
  EXPECT_EQ(Num(b, "hspeed"), 0);
  ASSERT_EQ(game.Count(obj_busterpickup), 1u);
  // The same formula facing left: 104 - 16 - 8 = 80, the place of the brick that was taken.
  EXPECT_EQ(Num(game.First(obj_busterpickup), "x"), 80);
  EXPECT_EQ(Num(game.First(obj_busterpickup), "hspeed"), 1);
}

TEST_F(BeetlesTest, HoldingItNeitherLooksNorTurns) {
  CInstance* b = Walking();
  game.SetVar(b, "hspeed", 0);
  // The holding state is set up by hand: standing still with the throw sprite. The brick at 112 is
  // one that a walking beetle would lift.
  game.SetVar(b, "sprite_index", spr_busterbeetle_throw);
  game.Create(obj_bluebrick, 112, 100);
  for (int i = 0; i < 3; ++i) StepEvent(b);
  EXPECT_EQ(game.Count(obj_busterpickup), 0u);
  EXPECT_EQ(Num(b, "direct"), 1);
  EXPECT_EQ(Num(b, "hspeed"), 0);
}

TEST_F(BeetlesTest, AfterTheThrowItWalksOnAtHalfItsFacing) {
  for (double direct : {-1.0, 1.0}) {
    CInstance* b = Walking();
    game.SetVar(b, "hspeed", 0);
    game.SetVar(b, "direct", direct);
    game.SetVar(b, "sprite_index", spr_busterbeetle_throw);
    // User event 15 ends the throw: it restores the walking sprite and takes the speed from
    // direct, so a facing of -1 gives -0.5.
    UserEvent(b, 15);
    EXPECT_EQ(Num(b, "hspeed"), direct / 2);
    EXPECT_EQ(Num(b, "sprite_index"), spr_busterbeetle);
    game.Builtin("instance_destroy", {}, b);
  }
}

TEST_F(BeetlesTest, BothWalkersWalkOffALedge) {
  for (int32_t object : {obj_busterbeetle, obj_nokobon}) {
    Floor(96, 96, 116);
    CInstance* b = game.Create(object, 104, 100);
    game.Builtin("alarm_set", {10, -1}, b);
    game.SetVar(b, "hspeed", 0.5);
    // The ground is one tile, 96 to 111. At 0.5 a step the beetle's 16 pixel body needs 32 steps
    // to clear it, which leaves the rest for the fall. A walker that turned at the edge would fail
    // both checks.
    game.Step(40);
    EXPECT_GT(Num(b, "y"), 100) << object;
    EXPECT_NEAR(Num(b, "hspeed"), 0.5, 1e-4) << object;
    game.Builtin("instance_destroy", {}, b);
  }
}

TEST_F(BeetlesTest, OnlyAKillingHitLeavesTheNokobonsBomb) {
  struct Row {
    const char* what;
    double hp, inv;
    bool offScreen, bomb, pieces;
  };
  // One hit uses up 10 hit points but not 20. A kill off screen still leaves the bomb, though no
  // pieces.
  const Row rows[] = {{"kill in view", 10, 0, false, true, true},
                      {"kill off screen", 10, 0, true, true, false},
                      {"hit while invulnerable", 10, 1, false, false, false},
                      {"hit that leaves hp", 20, 0, false, false, false}};
  double right = game.GlobalAt("view_xview", 0).real() + game.GlobalAt("view_wview", 0).real();
  for (const Row& r : rows) {
    // Forty pixels past the view's right edge puts the whole body out of sight.
    double x = r.offScreen ? right + 40 : 104;
    CInstance* n = game.Create(obj_nokobon, x, 100);
    game.SetVar(n, "hp", r.hp);
    game.SetVar(n, "inv", r.inv);
    UserEvent(n, 0);
    // This must stop the test on a mismatch, because the bomb is read through First just below.
    ASSERT_EQ(game.Count(obj_bobomb_hold), r.bomb ? 1u : 0u) << r.what;
    if (r.bomb) {
      CInstance* bomb = game.First(obj_bobomb_hold);
      EXPECT_EQ(Num(bomb, "x"), x - 8) << r.what;
      EXPECT_EQ(Num(bomb, "y"), 98) << r.what;
      EXPECT_EQ(Num(bomb, "sprite_index"), spr_nokobon_bomb) << r.what;
      game.Builtin("instance_destroy", {}, bomb);
    }
    int pieces = 0;
    for (CInstance* p : game.Instances(obj_bodypart)) {
      if (Num(p, "sprite_index") == spr_nokobon_parts) ++pieces;
      // Every body part is destroyed, whatever its sprite, so that the next row counts from none.
      game.Builtin("instance_destroy", {}, p);
    }
    EXPECT_EQ(pieces, r.pieces ? 3 : 0) << r.what;
    // In the rows with a bomb the hit has already killed the nokobon; only a survivor is left to
    // destroy.
    if (!r.bomb) game.Builtin("instance_destroy", {}, n);
  }
}

}  // namespace
