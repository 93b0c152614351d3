// The held enemies: breaking on an enemy while carried or moving, the mecha koopa's shaking and
// waking, the bob-omb's fuse and explosion.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::kControl;
using arena::WalkersArena;
using harness::Value;

// Drives held enemies through single events and whole steps in a simulated game, checking how they
// break, wake or explode. Break tests fire the collision event directly on a freshly made pair,
// while timing tests count steps from creation, so an extra step before a check would shift its
// result. One table of enemies and their expected debris feeds both the break tests and the
// explosion test. Tests that loop over cases empty the world between passes, because they check
// total instance counts.
class HeldEnemiesTest : public WalkersArena {
 protected:
  // A goomba that survives the hit of 30, its hit lock off.
  CInstance* Victim(double x, double y, double hardness = 0) {
    CInstance* g = game.Create(obj_goomba, x, y);
    game.SetVar(g, "hp", 100);
    game.SetVar(g, "hardness", hardness);
    return g;
  }
  // The player standing still at (x, y) with the held enemy in its hands and Control down.
  CInstance* Carrying(CInstance* held, double x, double y) {
    // Both sides of the carry are set by hand, 2 on the player and 1 on the enemy, without playing
    // a pickup. Control stays down after this returns, so the caller has to release it.
    CInstance* p = PinnedPlayer(x, y);
    game.SetVar(p, "holding", 2);
    game.SetVar(held, "held", 1);
    game.KeyDown(kControl);
    return p;
  }
};

struct Kind {
  const char* what;
  int32_t object;
  int32_t sprite;  // -1: its own
  int32_t parts;
  std::vector<double> frames;
};
// The last two rows create the same object and differ in sprite, which has to be set before the
// break because the expected debris differs with it.
const Kind kKinds[] = {
    {"round goomba", obj_roundgoomba_hold, -1, spr_galoomba_parts, {0, 1, 1}},
    {"mecha koopa", obj_mechakoopa_hold, -1, spr_mechakoopa_parts, {0, 1, 2, 2}},
    {"bob-omb", obj_bobomb_hold, -1, spr_bobomb_parts, {0, 1, 2, 2}},
    {"nokobon's bomb", obj_bobomb_hold, spr_nokobon_bomb, spr_shell_parts, {6, 7}},
};

TEST_F(HeldEnemiesTest, CarriedOrMovingItHitsTheEnemyForThirtyAndBreaksIntoItsDebris) {
  struct Motion {
    const char* what;
    double held, hspeed;
  };
  // Each motion alone must be enough to break the enemy: the first is held with no speed, the
  // second is free and moving at -2.
  for (const Kind& k : kKinds) {
    for (const Motion& m : {Motion{"carried", 1, 0}, Motion{"thrown", 0, -2}}) {
      SCOPED_TRACE(std::string(k.what) + ", " + m.what);
      CInstance* h = game.Create(k.object, 100, 100);
      // The id is taken while the instance lives, since the collision destroys it and the pointer
      // is of no use afterwards.
      Value id = Id(h);
      if (k.sprite >= 0) game.SetVar(h, "sprite_index", k.sprite);
      game.SetVar(h, "held", m.held);
      game.SetVar(h, "hspeed", m.hspeed);
      CInstance* g = Victim(104, 100);
      game.Perform(h, harness::ev::kCollision, obj_enemyparent, g);
      EXPECT_EQ(Num(g, "hp"), 70);
      EXPECT_FALSE(Exists(id));
      // The goomba's own hit throws 15 drops, the break 5 more.
      EXPECT_EQ(game.Count(obj_gore), 20u);
      EXPECT_EQ(PieceFrames(k.parts), k.frames);
      // The total matches the frames found for the expected sprite, so no piece of another sprite
      // can slip through.
      EXPECT_EQ(game.Count(obj_bodypart), k.frames.size());
      Remove(obj_goomba);
      Remove(obj_gore);
      Remove(obj_bodypart);
    }
  }
}

TEST_F(HeldEnemiesTest, AtRestOrAgainstTheHardestEnemiesNothingHappens) {
  struct Row {
    const char* what;
    double hspeed, hardness;
  };
  // Each row has one reason for nothing to happen: the first has a soft enemy but no speed, the
  // others have speed 2 but a hard enemy.
  for (const Row& r : {Row{"at rest", 0, 0}, Row{"hardness 99", 2, 99}, Row{"hardness 120", 2, 120}}) {
    for (const Kind& k : kKinds) {
      SCOPED_TRACE(std::string(k.what) + ", " + r.what);
      CInstance* h = game.Create(k.object, 100, 100);
      Value id = Id(h);
      game.SetVar(h, "hspeed", r.hspeed);
      CInstance* g = Victim(104, 100, r.hardness);
      game.Perform(h, harness::ev::kCollision, obj_enemyparent, g);
      EXPECT_EQ(Num(g, "hp"), 100);
      EXPECT_TRUE(Exists(id));
      EXPECT_EQ(game.Count(obj_bodypart), 0u);
      Remove(k.object);
      Remove(obj_goomba);
    }
  }
}

TEST_F(HeldEnemiesTest, AThrownOneBreaksOnAGoombaInItsWay) {
  Floor(0, 320, 116);
  CInstance* h = game.Create(obj_roundgoomba_hold, 100, 100);
  game.SetVar(h, "hspeed", 2);
  CInstance* g = Victim(130, 100);
  game.Builtin("alarm_set", {10, -1}, g);  // it stands still
  // At 2 pixels a step, 20 steps would cover 40, more than the 30 between the two, so the
  // collision comes from real motion here.
  game.Step(20);
  EXPECT_EQ(game.Count(obj_roundgoomba_hold), 0u);
  EXPECT_EQ(Num(g, "hp"), 70);
}

TEST_F(HeldEnemiesTest, TheMechaKoopaShakesFromStep240AndWalksAgainAt300) {
  Floor(0, 320, 116);
  CInstance* h = game.Create(obj_mechakoopa_hold, 100, 100);
  Value id = Id(h);
  EXPECT_EQ(Num(h, "image_speed"), 0);
  game.Record({"draw_sprite_ext"});
  std::vector<double> offsets;  // drawn x less the resting x, at steps 239 to 244
  game.Step(238);
  for (int step = 239; step <= 244; ++step) {
    game.Step();
    // The shake exists only in the drawing; the instance's own x must not move.
    EXPECT_EQ(Num(h, "x"), 100) << step;
    game.ClearCalls();
    game.Perform(h, harness::ev::kDraw, 0);
    // Stops the test here if nothing was drawn, as the next line indexes the first call.
    ASSERT_EQ(game.Calls().size(), 1u);
    offsets.push_back(game.Calls()[0].args[2].real() - 100);
  }
  EXPECT_EQ(offsets, (std::vector<double>{0, 1, 1, -1, -1, 1}));
  // 244 steps have already run, so 56 more must bring the waking at exactly step 300.
  EXPECT_EQ(StepsUntil([&] { return !Exists(id); }, 100), 300 - 244);
  ASSERT_EQ(game.Count(obj_mechakoopa), 1u);
  CInstance* e = game.First(obj_mechakoopa);
  EXPECT_EQ(Num(e, "x"), 108);
  EXPECT_EQ(Num(e, "y"), 100);
  EXPECT_EQ(Num(e, "hp"), 50);
  EXPECT_EQ(Num(e, "hspeed"), 0);
  game.Step();
  EXPECT_EQ(Num(e, "hspeed"), 0);
  game.Step();  // step 302
  EXPECT_EQ(Num(e, "hspeed"), -0.5);
}

TEST_F(HeldEnemiesTest, ACarriedMechaKoopaWakesAndFreesThePlayersHands) {
  CInstance* h = game.Create(obj_mechakoopa_hold, 100, 100);
  CInstance* p = Carrying(h, 200, 40);
  game.Step(299);
  EXPECT_EQ(Num(h, "held"), 1);
  EXPECT_EQ(Num(p, "holding"), 2);
  // Read before the waking step, which destroys the held enemy; the walker is then expected 8 to
  // the right.
  double x = Num(h, "x"), y = Num(h, "y");
  game.Step();
  EXPECT_EQ(game.Count(obj_mechakoopa_hold), 0u);
  EXPECT_EQ(Num(p, "holding"), 0);
  ASSERT_EQ(game.Count(obj_mechakoopa), 1u);
  EXPECT_EQ(Num(game.First(obj_mechakoopa), "x"), x + 8);
  EXPECT_NEAR(Num(game.First(obj_mechakoopa), "y"), y, 0.5);  // made at its y, it has fallen for one step
  game.KeyUp(kControl);
}

TEST_F(HeldEnemiesTest, TheBobOmbsFuseBurnsFrom100AndItBlowsUpAt200EvenWhenCarried) {
  struct Row {
    const Kind& kind;
    bool carried;
  };
  for (const Row& r : {Row{kKinds[2], false}, Row{kKinds[2], true}, Row{kKinds[3], false}}) {
    SCOPED_TRACE(std::string(r.kind.what) + (r.carried ? ", carried" : ""));
    if (!r.carried) Floor(0, 320, 116);
    CInstance* h = game.Create(obj_bobomb_hold, 100, 100);
    if (r.kind.sprite >= 0) game.SetVar(h, "sprite_index", r.kind.sprite);
    CInstance* p = r.carried ? Carrying(h, 200, 40) : nullptr;
    Value id = Id(h);
    game.Step(99);
    EXPECT_EQ(Num(h, "image_speed"), 0);
    game.Step();
    EXPECT_FLOAT_EQ(Num(h, "image_speed"), 0.3);
    // 99 steps, the one that lights the fuse, and 99 more make 199, the last step before the
    // explosion.
    game.Step(99);
    double x = Num(h, "x"), y = Num(h, "y");
    EXPECT_EQ(game.Count(obj_explosion), 0u);
    game.Step();
    EXPECT_FALSE(Exists(id));
    ASSERT_EQ(game.Count(obj_explosion), 1u);
    EXPECT_EQ(Num(game.First(obj_explosion), "x"), x);
    EXPECT_EQ(Num(game.First(obj_explosion), "y"), y);
    EXPECT_EQ(PieceFrames(r.kind.parts), r.kind.frames);
    if (p) { EXPECT_EQ(Num(p, "holding"), 0); }
    game.KeyUp(kControl);
    // The player and the floor go too, so the carried row runs without a floor and the next row
    // lays its own.
    for (int32_t o : {obj_explosion, obj_bodypart, obj_zazev, obj_solid}) Remove(o);
  }
}

}  // namespace
