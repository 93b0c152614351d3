// The mecha koopa and the bob-omb: contract, start of walking, ledges, and the held form a beaten
// one leaves.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::Contract;
using arena::WalkersArena;
using harness::Value;

using MechaKoopasTest = WalkersArena;

TEST_F(MechaKoopasTest, BothAreArmouredWalkersAndOnlyTheBobOmbThrowsItsOwnPieces) {
  const Contract rows[] = {
      {obj_mechakoopa, 1, 0, -1, 50, {{10, 2}}, 0.15, 0, {}, -1, {}},
      {obj_bobomb, 1, 0, -1, 60, {{10, 2}}, 0.15, 0, {}, spr_bobomb_parts, {2, 2}},
  };
  for (const Contract& r : rows) {
    SCOPED_TRACE(r.object);
    ExpectContract(r);
    ExpectPieces(r);
  }
}

TEST_F(MechaKoopasTest, OnAFloorItStartsWalkingTowardsThePlayerAtTheSecondStep) {
  for (int32_t object : {obj_mechakoopa, obj_bobomb}) {
    SCOPED_TRACE(object);
    Floor(0, 320, 116);
    PinnedPlayer(260, 60);
    CInstance* e = game.Create(object, 120, 100);
    game.Step();
    EXPECT_EQ(Num(e, "hspeed"), 0);
    game.Step();
    EXPECT_EQ(Num(e, "hspeed"), 0.5);
    EXPECT_EQ(Num(e, "direct"), 1);
    Remove(object);
    Remove(obj_zazev);
    Remove(obj_solid);
  }
}

TEST_F(MechaKoopasTest, AtALedgeTheMechaKoopaTurnsAndTheBobOmbWalksOff) {
  struct Row {
    int32_t object;
    bool turns;
  };
  for (const Row& r : {Row{obj_mechakoopa, true}, Row{obj_bobomb, false}}) {
    SCOPED_TRACE(r.object);
    Floor(64, 128, 116);  // the floor ends at x 143
    CInstance* e = game.Create(r.object, 120, 100);
    game.SetVar(e, "hspeed", 0.5);
    game.Step(80);
    if (r.turns) {
      EXPECT_EQ(Num(e, "y"), 100);
      EXPECT_EQ(Num(e, "hspeed"), -0.5);
      EXPECT_LT(Num(e, "x"), 144);
    } else {
      EXPECT_GT(Num(e, "y"), 110);
    }
    Remove(r.object);
    Remove(obj_solid);
  }
}

TEST_F(MechaKoopasTest, ABeatenOneLeavesItsHeldFormFacingItsWayOnScreenOrOff) {
  struct Row {
    int32_t object, held;
    int hits;  // of 10 that beat it
    bool inView;
    double direct;
  };
  const Row rows[] = {{obj_mechakoopa, obj_mechakoopa_hold, 5, true, -1},
                      {obj_mechakoopa, obj_mechakoopa_hold, 5, false, 1},
                      {obj_bobomb, obj_bobomb_hold, 6, true, 1},
                      {obj_bobomb, obj_bobomb_hold, 6, false, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object * 10 + r.inView);
    double x = r.inView ? 120 : OffViewX();
    CInstance* e = game.Create(r.object, x, 100);
    Value id = Id(e);
    game.SetVar(e, "direct", r.direct);
    for (int hit = 1; hit < r.hits; ++hit) {
      Hit(e, 10);
      ASSERT_GT(Num(e, "hp"), 0) << hit;
      if (r.inView) game.Step(5);  // the hit lock is over (off screen the world is switched off)
    }
    game.SetVar(e, "x", x);
    game.SetVar(e, "direct", r.direct);
    Hit(e, 10);
    EXPECT_FALSE(Exists(id));
    ASSERT_EQ(game.Count(r.held), 1u);
    CInstance* held = game.First(r.held);
    EXPECT_EQ(Num(held, "x"), x - 8);
    EXPECT_EQ(Num(held, "direct"), r.direct);
    // The bob-omb's own two pieces come only with a death on screen.
    std::vector<double> own = r.object == obj_bobomb && r.inView ? std::vector<double>{2, 2} : std::vector<double>{};
    EXPECT_EQ(PieceFrames(spr_bobomb_parts), own);
    Remove(r.held);
    Remove(obj_bodypart);
  }
}

TEST_F(MechaKoopasTest, AHitDuringTheHitLockLeavesNoHeldForm) {
  for (int32_t object : {obj_mechakoopa, obj_bobomb}) {
    CInstance* e = game.Create(object, 120, 100);
    game.SetVar(e, "hp", 10);
    game.SetVar(e, "inv", 1);
    game.SetVar(e, "damage", 10);
    UserEvent(e, 0);
    EXPECT_EQ(Num(e, "hp"), 10) << object;
    EXPECT_EQ(game.Count(obj_mechakoopa_hold) + game.Count(obj_bobomb_hold), 0u) << object;
    game.Builtin("instance_destroy", {}, e);
  }
}

}  // namespace
