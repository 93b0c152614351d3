// Skull rafts: floating on lava, falling without it, rows linked at room start that drift when stood
// on, stop against a wall and close up, and the raft that carries a player across two.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/game/world/platforms/RidersArena.h"
#include "tests/game/world/SectionArena.h"

namespace {

using arena::RidersArena;

class SkullRaftsTest : public RidersArena {
 protected:
  // A lava cell at (x, y) with its mask, as the level lays it.
  void Lava(double x, double y) { game.Create(obj_lava, x, y); }
  // `count` rafts from kX rightwards on lava, each given its room start.
  std::vector<CInstance*> Row(int count) {
    std::vector<CInstance*> rafts;
    for (int i = 0; i < count; ++i) {
      Lava(kX + 16 * i, kY + 16);
      rafts.push_back(game.Create(obj_skullraft, kX + 16 * i, kY));
    }
    for (CInstance* r : rafts) game.Builtin("event_perform", {7, 4}, r);
    return rafts;
  }
};

TEST_F(SkullRaftsTest, OnLavaItFloatsWithItsLowestFourRowsIn) {
  struct Row {
    double y;  // where it is put after it was made
  };
  for (const Row& r : {Row{kY + 4}, Row{kY + 9}, Row{kY + 15}}) {
    SCOPED_TRACE(r.y);
    Lava(kX, kY + 16);
    CInstance* raft = game.Create(obj_skullraft, kX, kY);
    EXPECT_EQ(Num(raft, "y"), kY + 4);  // 4 pixels under its cell's top
    game.SetVar(raft, "y", r.y);
    game.Step();
    EXPECT_EQ(Num(raft, "y"), kY + 4);
    game.Step(10);
    EXPECT_EQ(Num(raft, "y"), kY + 4);
    EXPECT_EQ(Num(raft, "vspeed"), 0);
    for (int32_t o : {obj_lava, obj_skullraft}) Remove(o);
  }
}

// Its Step caps the fall at 4 before the gravity is added: 4.25 pixels a step at most.
TEST_F(SkullRaftsTest, WithoutLavaItFallsAndIsGoneOutsideTheRoom) {
  CInstance* raft = game.Create(obj_skullraft, kX, 16);
  harness::Value id = Id(raft);
  double y = Num(raft, "y"), fastest = 0;
  int steps = StepsUntil(
      [&] {
        if (!Exists(id)) return true;
        double now = Num(raft, "y");
        fastest = std::max(fastest, now - y);
        y = now;
        return false;
      },
      200);
  EXPECT_GT(steps, 0);
  EXPECT_DOUBLE_EQ(fastest, 4.25);
}

TEST_F(SkullRaftsTest, ARowStoodOnDriftsRightStopsAtAWallAndClosesUp) {
  std::vector<CInstance*> rafts = Row(3);
  for (int i = 3; i < 8; ++i) Lava(kX + 16 * i, kY + 16);
  double wall = kX + 16 * 6;
  game.Create(obj_solid, wall, kY);
  EXPECT_EQ(Num(rafts[2], "length"), 32);
  game.Step(3);
  EXPECT_EQ(Num(rafts[0], "hspeed"), 0);  // waiting
  CInstance* p = PlayerAt(kX + 2, kY + 4);  // on the last raft of the row
  game.Step();
  for (CInstance* r : rafts) EXPECT_EQ(Num(r, "hspeed"), 1);
  // Across two rafts the player moves with one: a pixel a step.
  game.SetVar(p, "x", Num(p, "x") + 9);
  double x = Num(p, "x");
  game.Step(5);
  EXPECT_EQ(Num(p, "x"), x + 5);
  Remove(obj_zazev);
  int steps = StepsUntil([&] { return Num(rafts[2], "hspeed") == 0; }, 100);
  EXPECT_GT(steps, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Num(rafts[i], "x"), wall - 16 * (3 - i));
    EXPECT_EQ(Num(rafts[i], "hspeed"), 0);
  }
  // Never again.
  PlayerAt(wall - 30, kY + 4);
  game.Step(5);
  for (CInstance* r : rafts) EXPECT_EQ(Num(r, "hspeed"), 0);
}

TEST_F(SkullRaftsTest, ARowWhoseFrontRaftIsGoneDriftsOn) {
  std::vector<CInstance*> rafts = Row(3);
  PlayerAt(kX + 2, kY + 4);
  game.Step();
  Remove(obj_zazev);
  game.Builtin("instance_destroy", {}, rafts[2]);
  game.Create(obj_solid, kX + 48, kY);  // where the front raft would stop
  game.Step(20);
  EXPECT_EQ(Num(rafts[1], "hspeed"), 1);
  EXPECT_EQ(Num(rafts[1], "x"), kX + 16 + 21);
}

// Across two rafts the higher one carries; at equal height the one made first.
TEST_F(SkullRaftsTest, APlayerAcrossTwoRaftsIsHeldByTheHigher) {
  struct Row {
    double secondLava;  // the lava under the right raft
    double feet;
  };
  for (const Row& r : {Row{kY + 18, kY + 4}, Row{kY + 14, kY + 2}, Row{kY + 16, kY + 4}}) {
    SCOPED_TRACE(r.secondLava);
    Lava(kX, kY + 16);
    Lava(kX + 16, r.secondLava);
    game.Create(obj_skullraft, kX, kY);
    game.Create(obj_skullraft, kX + 16, kY);
    CInstance* p = PlayerAt(kX + 10, kY + 6);
    game.Step(3);
    EXPECT_EQ(Num(p, "y") + 32, r.feet);
    for (int32_t o : {obj_lava, obj_skullraft, obj_zazev}) Remove(o);
  }
}

class SkullRaftsSectionTest : public arena::SectionArena {};

// The leftmost raft of a row has no lava under it: it falls out of the room while the row drifts, and
// the row stops at the wall without it.
TEST_F(SkullRaftsSectionTest, ARowWhoseLastRaftFellOutStopsAtTheWall) {
  ASSERT_TRUE(game.started());
  NewLevel();
  Put("OBJECTS", "12,0", "Durian");
  for (const char* cell : {"10,10", "11,10", "12,10"}) Put("OBJECTS", cell, "Skull Raft");
  for (int column = 11; column <= 41; ++column) Put("OBJECTS", std::to_string(column) + ",11", "Lava");
  for (const char* cell : {"42,9", "42,10"}) Put("TILES", cell, "8,1");
  Enter();
  ASSERT_EQ(game.Count(obj_skullraft), 3u);
  CInstance* front = nullptr;
  for (CInstance* r : game.Instances(obj_skullraft))
    if (Num(r, "x") == 12 * 16) front = r;
  ASSERT_NE(front, nullptr);
  int steps = 0;
  while (steps < 1000 && !(Num(front, "ready") == 1 && Num(front, "hspeed") == 0)) {
    game.Step();
    ++steps;
  }
  ASSERT_LT(steps, 1000);
  game.Step(10);
  EXPECT_EQ(game.Room(), rm_template);
  std::vector<double> xs;
  for (CInstance* r : game.Instances(obj_skullraft)) {
    xs.push_back(Num(r, "x"));
    EXPECT_EQ(Num(r, "hspeed"), 0);
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, (std::vector<double>{40 * 16, 41 * 16}));
}

}  // namespace
