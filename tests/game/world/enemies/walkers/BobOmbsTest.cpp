// The parachute bob-omb (drifting, landing, turning into a cannon bomb) and the cannon bomb's fuse
// and explosion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::Contract;
using arena::WalkersArena;
using harness::Value;

using BobOmbsTest = WalkersArena;

TEST_F(BobOmbsTest, ContractsAndPieces) {
  // The parachute has no alarm to check, as landing is what moves it on. The cannon bomb's alarm 0
  // at 150 is the step at which it stops on its fuse. It dies in the same frames as the parachute,
  // less frame 3.
  const Contract rows[] = {
      {obj_bobomb_parachute, 1, 0, -1, 60, {}, 0.1, 0, {{"vspeed", 0.5}, {"ready", 0}}, spr_bobomb_parts, {0, 2, 2, 3}},
      {obj_cannonbomb, 1, 0, -1, 60, {{0, 150}}, 0.15, 0, {}, spr_bobomb_parts, {0, 2, 2}},
  };
  for (const Contract& r : rows) {
    SCOPED_TRACE(r.object);
    ExpectContract(r);
    ExpectPieces(r);
  }
}

TEST_F(BobOmbsTest, TheParachuteDriftsHalfAPixelAStepThroughEnemies) {
  Floor(64, 128, 100);
  CInstance* g = game.Create(obj_goomba, 96, 84);  // standing on the floor
  game.Builtin("alarm_set", {10, -1}, g);
  CInstance* b = game.Create(obj_bobomb_parachute, 100, 70);
  // Twenty steps of 0.5 take it from y 70 to 80, past the goomba's top at 84 with its lower part,
  // and still short of the floor at 100.
  game.Step(20);  // deep into the goomba, not yet on the floor
  EXPECT_EQ(Num(b, "y"), 80);
  EXPECT_EQ(Num(b, "x"), 100);
  EXPECT_EQ(Num(b, "vspeed"), 0.5);
  EXPECT_EQ(Num(b, "ready"), 0);
}

TEST_F(BobOmbsTest, ItStandsOnAFloorsTopButLandsOnASlopeWhereItIs) {
  struct Row {
    int32_t ground;
    double y, after;  // where it starts, where the landing leaves it
  };
  // Both flat tops are at y 100, so a bomb 16 pixels high is lifted from 90 to stand at 84. On the
  // slope it keeps the half pixel it has just sunk, 98 to 98.5.
  for (const Row& r : {Row{obj_solid, 90, 84}, Row{obj_solidtop, 90, 84}, Row{obj_slope_r, 98, 98.5}}) {
    SCOPED_TRACE(r.ground);
    CInstance* ground = game.Create(r.ground, 96, 100);
    CInstance* b = game.Create(obj_bobomb_parachute, 104, r.y);
    game.Step();
    EXPECT_EQ(Num(b, "ready"), 1);
    EXPECT_EQ(Num(b, "y"), r.after);
    EXPECT_EQ(Num(b, "vspeed"), 0);
    EXPECT_EQ(Num(b, "sprite_index"), spr_cannonbomb);
    EXPECT_EQ(Num(b, "image_speed"), 0);
    game.Builtin("instance_destroy", {}, b);
    game.Builtin("instance_destroy", {}, ground);
  }
}

TEST_F(BobOmbsTest, EightStepsAfterLandingACannonBombWalksTowardsThePlayersSideWithItsHitPoints) {
  struct Row {
    const char* what;
    bool player;
    double playerX;
    double way;
  };
  // Without a player it goes left, while a player at exactly its own x counts as right.
  const Row rows[] = {{"no player", false, 0, -1},
                      {"player left", true, 150, -1},
                      {"player level", true, 200, 1},
                      {"player right", true, 250, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.player) PinnedPlayer(r.playerX, 20);
    game.Create(obj_solid, 192, 110);
    CInstance* b = game.Create(obj_bobomb_parachute, 200, 100);
    Value id = Id(b);
    // Taking 20 of the 60 hit points first shows that the cannon bomb inherits what is left, 40,
    // and does not start afresh.
    Hit(b, 20);
    game.Step();
    EXPECT_EQ(Num(b, "image_xscale"), r.way);
    // Read while the parachute still exists, to compare with the bomb that replaces it.
    double y = Num(b, "y");
    EXPECT_EQ(StepsUntil([&] { return !Exists(id); }, 20), 8);
    ASSERT_EQ(game.Count(obj_cannonbomb), 1u);
    CInstance* bomb = game.First(obj_cannonbomb);
    EXPECT_EQ(Num(bomb, "hp"), 40);
    EXPECT_EQ(Num(bomb, "hspeed"), r.way);
    EXPECT_EQ(Num(bomb, "x"), 200 + r.way);  // made at the parachute's x, it has moved once
    EXPECT_EQ(Num(bomb, "y"), y);
    for (int32_t o : {obj_cannonbomb, obj_zazev, obj_solid}) Remove(o);
  }
}

TEST_F(BobOmbsTest, KilledBeforeItLandsOrUnfoldsItLeavesFourPiecesAndNoBomb) {
  for (bool landed : {false, true}) {
    SCOPED_TRACE(landed);
    if (landed) game.Create(obj_solid, 96, 100);
    // From 90 it touches the solid at once; from 40, with no ground, three steps only bring it to
    // 41.5.
    CInstance* b = game.Create(obj_bobomb_parachute, 104, landed ? 90 : 40);
    game.Step(3);
    EXPECT_EQ(Num(b, "ready"), landed ? 1 : 0);
    Hit(b, 60);
    // Ten steps outlast the eight between landing and unfolding, so a cannon bomb still due would
    // have appeared.
    game.Step(10);
    EXPECT_EQ(game.Count(obj_bobomb_parachute) + game.Count(obj_cannonbomb), 0u);
    EXPECT_EQ(PieceFrames(spr_bobomb_parts), (std::vector<double>{0, 2, 2, 3}));
    Remove(obj_bodypart);
    Remove(obj_solid);
  }
}

TEST_F(BobOmbsTest, TheCannonBombStopsOnItsFuseAtStep150AndBlowsUpAt199) {
  Floor(0, 320, 116);
  CInstance* b = game.Create(obj_cannonbomb, 120, 100);
  Value id = Id(b);
  game.SetVar(b, "hspeed", 1);
  // At 1 a step it travels 149 pixels, from 120 to 269, and the floor has to reach that far.
  game.Step(149);
  EXPECT_EQ(Num(b, "hspeed"), 1);
  EXPECT_EQ(Num(b, "sprite_index"), spr_cannonbomb);
  game.Step();
  EXPECT_EQ(Num(b, "hspeed"), 0);
  EXPECT_EQ(Num(b, "sprite_index"), spr_cannonbomb2);
  EXPECT_FLOAT_EQ(Num(b, "image_speed"), 0.5);
  // Its fuse alarm is set in the alarm stage of an earlier alarm number, so it counts in that very
  // step: the explosion comes at 199; counted from the next step it would come at 200.
  game.Step(48);
  // The position is saved at step 198 because the next step destroys the bomb, and the explosion
  // is placed from it.
  double x = Num(b, "x"), y = Num(b, "y");
  EXPECT_TRUE(Exists(id));
  game.Step();
  EXPECT_FALSE(Exists(id));
  ASSERT_EQ(game.Count(obj_explosion), 1u);
  EXPECT_EQ(Num(game.First(obj_explosion), "x"), x - 8);
  EXPECT_EQ(Num(game.First(obj_explosion), "y"), y);
  EXPECT_EQ(PieceFrames(spr_bobomb_parts), (std::vector<double>{0, 2, 2}));
}

TEST_F(BobOmbsTest, ACannonBombKilledOnItsFuseLeavesItsPiecesAndNoExplosion) {
  Floor(0, 320, 116);
  CInstance* b = game.Create(obj_cannonbomb, 120, 100);
  // Step 160 lies between the stop at 150 and the explosion at 199, so the bomb is hit while its
  // fuse runs.
  game.Step(160);
  Hit(b, 60);
  // This goes on to step 220, well past 199, so an explosion that outlived the bomb would be
  // counted.
  game.Step(60);
  EXPECT_EQ(game.Count(obj_cannonbomb), 0u);
  EXPECT_EQ(game.Count(obj_explosion), 0u);
  EXPECT_EQ(PieceFrames(spr_bobomb_parts), (std::vector<double>{0, 2, 2}));
}

}  // namespace
