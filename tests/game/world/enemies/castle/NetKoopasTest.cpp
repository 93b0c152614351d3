// The net climbers: the heading from the place and the arrows, the change of sides at the net's
// edge, the punch through the net, the red one's turn before the edge and the hyper one's chase.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;

class NetKoopasTest : public WalkersArena {
 protected:
  // Net cells over the columns x0..x1 and rows y0..y1 (cell corners).
  void Net(double x0, double x1, double y0, double y1) {
    for (double x = x0; x <= x1; x += 16)
      for (double y = y0; y <= y1; y += 16) game.Create(obj_climb_net, x, y);
  }
  void RoomStart(CInstance* i) { game.Builtin("event_perform", {7, 4}, i); }
};

TEST_F(NetKoopasTest, ThePlaceGivesTheHeadingAndAnArrowOnTheCellWins) {
  struct Row {
    double x, y;
    std::vector<int32_t> arrows;
    double ready, hspeed, vspeed;
  };
  const Row rows[] = {{64, 64, {}, 0, 0, 0.75},
                      {64, 80, {}, 1, 0.75, 0},
                      {80, 64, {}, 2, 0, -0.75},
                      {80, 80, {}, 3, -0.75, 0},
                      {64, 64, {obj_left, obj_right, obj_down, obj_up}, 2, 0, -0.75},
                      {80, 64, {obj_left, obj_right, obj_down}, 0, 0, 0.75},
                      {64, 64, {obj_left, obj_right}, 1, 0.75, 0},
                      {64, 64, {obj_left}, 3, -0.75, 0}};
  for (int32_t object : {obj_netkoopa, obj_netkoopa_red, obj_netspark}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << object << " at " << r.x << "," << r.y << " arrows " << r.arrows.size());
      for (int32_t arrow : r.arrows) game.Create(arrow, r.x, r.y);
      CInstance* k = game.Create(object, r.x, r.y);
      EXPECT_EQ(Num(k, "speed"), 0);
      RoomStart(k);
      EXPECT_EQ(Num(k, "ready"), r.ready);
      EXPECT_EQ(Num(k, "hspeed"), r.hspeed);
      EXPECT_EQ(Num(k, "vspeed"), r.vspeed);
      game.Builtin("instance_destroy", {}, k);
      for (int32_t arrow : {obj_up, obj_down, obj_left, obj_right}) Remove(arrow);
    }
  }
}

TEST_F(NetKoopasTest, OffTheNetItStopsThenClimbsBackOnTheOtherSide) {
  struct Side {
    double depth, hardness, stomp;
    int32_t sprite;  // -1: the net spark keeps its own
  };
  struct Row {
    int32_t object;
    Side near, far;
    double startStomp;
  };
  const Row rows[] = {{obj_netkoopa, {0, 0, 0, spr_netkoopa}, {10, 100, -1, spr_netkoopa2}, 0},
                      {obj_netspark, {0, 1, 1, -1}, {10, 100, -1, -1}, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object);
    Net(64, 112, 64, 64);  // one row of cells, 64 to 79
    CInstance* k = game.Create(r.object, 96, 64);  // heading down
    RoomStart(k);
    EXPECT_EQ(Num(k, "stomp"), r.startStomp);
    int steps = StepsUntil([&] { return Num(k, "turnaround") == 1; }, 100);
    ASSERT_GT(steps, 0);
    EXPECT_EQ(Num(k, "bbox_top"), 80);  // the first step the whole box is off the net
    EXPECT_EQ(Num(k, "speed"), 0);
    if (r.object == obj_netkoopa) {
      EXPECT_EQ(Num(k, "sprite_index"), spr_netkoopaturn);
      EXPECT_EQ(Num(k, "image_index"), 0);  // after moving down
      EXPECT_EQ(Num(k, "image_speed"), 0);
    }
    double stopY = Num(k, "y");
    game.Step(9);
    EXPECT_EQ(Num(k, "depth"), 0);
    game.Step();
    const Side& far = r.far;
    EXPECT_EQ(Num(k, "depth"), far.depth);
    EXPECT_EQ(Num(k, "hardness"), far.hardness);
    EXPECT_EQ(Num(k, "stomp"), far.stomp);
    if (far.sprite >= 0) {
      EXPECT_EQ(Num(k, "sprite_index"), far.sprite);
    }
    EXPECT_EQ(Num(k, "ready"), 2);
    EXPECT_EQ(Num(k, "vspeed"), -0.75);
    // The edge is watched again 9 steps later under the runner's one alarm stage (a stage per alarm
    // number would give 10).
    game.Step(8);
    EXPECT_EQ(Num(k, "turnaround"), 1);
    game.Step();
    EXPECT_EQ(Num(k, "turnaround"), 0);
    EXPECT_LT(Num(k, "y"), stopY - 6);
    // Up through the net and off its top: stopped facing up, then near again and heading down.
    steps = StepsUntil([&] { return Num(k, "turnaround") == 1; }, 100);
    ASSERT_GT(steps, 0);
    EXPECT_EQ(Num(k, "bbox_bottom"), 63);
    if (r.object == obj_netkoopa) {
      EXPECT_EQ(Num(k, "image_index"), 1);
    }
    game.Step(10);
    const Side& near = r.near;
    EXPECT_EQ(Num(k, "depth"), near.depth);
    EXPECT_EQ(Num(k, "hardness"), near.hardness);
    EXPECT_EQ(Num(k, "stomp"), near.stomp);
    if (near.sprite >= 0) {
      EXPECT_EQ(Num(k, "sprite_index"), near.sprite);
    }
    EXPECT_EQ(Num(k, "vspeed"), 0.75);
    game.Builtin("instance_destroy", {}, k);
    Remove(obj_climb_net);
  }
}

TEST_F(NetKoopasTest, OnTheFarSideFourNetPunchesEndANetKoopaButNeverTheSpark) {
  struct Row {
    int32_t object;
    double afterOne;
    bool endsAfterFour;
  };
  const Row rows[] = {{obj_netkoopa, 30, true}, {obj_netspark, 50, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object);
    Net(64, 144, 48, 112);
    CInstance* k = game.Create(r.object, 96, 80);
    Alarm(k, 0);  // to the far side
    game.SetVar(k, "vspeed", 0);
    game.SetVar(k, "hspeed", 0);
    ASSERT_EQ(Num(k, "stomp"), -1);
    CInstance* p = PinnedPlayer(104, 64);  // overlapping it
    harness::Value id = Id(k);
    for (int punch = 1; punch <= 4 && Exists(id); ++punch) {
      game.SetVar(p, "netsmack", 1);
      game.Step(2);
      game.SetVar(p, "netsmack", 0);
      if (punch == 1) {
        EXPECT_EQ(Num(k, "hp"), r.afterOne);
      }
      game.Step(4);
    }
    EXPECT_EQ(Exists(id), !r.endsAfterFour);
    if (Exists(id)) game.Builtin("instance_destroy", {}, k);
    Remove(obj_zazev);
    Remove(obj_solid);
    Remove(obj_climb_net);
  }
}

TEST_F(NetKoopasTest, TheRedOneTurnsBackBeforeItsBoxLeavesTheNet) {
  Net(64, 112, 64, 96);  // 64 to 127 across, 64 to 111 down
  CInstance* k = game.Create(obj_netkoopa_red, 96, 80);  // heading right
  RoomStart(k);
  double left = 1e9, right = -1e9;
  int turns = 0;
  double h = Num(k, "hspeed");
  for (int n = 0; n < 300; ++n) {
    game.Step();
    left = std::min(left, Num(k, "x"));
    right = std::max(right, Num(k, "x"));
    turns += Num(k, "hspeed") != h;
    h = Num(k, "hspeed");
  }
  EXPECT_GE(turns, 4);
  EXPECT_GE(left, 64 - 0.75);
  EXPECT_LE(right, 112 + 0.75);
  EXPECT_EQ(std::abs(h), 0.75);
}

TEST_F(NetKoopasTest, TheHyperOneAcceleratesTowardsThePlayerUpToItsTopSpeed) {
  struct Row {
    bool player;
    double px, py;  // the player's place from the koopa's
    double h, v;    // speeds before the step
    double wantH, wantV;
  };
  const Row rows[] = {{true, 40, 40, 0, 0, 0.05, 0.05},     {true, -40, -40, 0, 0, -0.05, -0.05},
                      {true, 0, 0, 0, 0, -0.05, -0.05},     {false, 0, 0, 0, 0, 0, 0},
                      {false, 0, 0, 0.5, 0, 0.5, 0},        {true, 40, 40, 1.5, 1.48, 1.5, 1.5},
                      {true, -40, -40, -1.5, -1.5, -1.5, -1.5}};
  Net(0, 240, 0, 208);
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.player << " " << r.px << " " << r.h);
    CInstance* k = game.Create(obj_netkoopa_hyper, 120, 100);
    if (r.player) Player(120 + r.px, 100 + r.py);
    game.SetVar(k, "hspeed", r.h);
    game.SetVar(k, "vspeed", r.v);
    game.Perform(k, harness::ev::kStep, 0);
    EXPECT_NEAR(Num(k, "hspeed"), r.wantH, 1e-6);
    EXPECT_NEAR(Num(k, "vspeed"), r.wantV, 1e-6);
    EXPECT_NEAR(Num(k, "image_speed"), std::hypot(r.wantH, r.wantV) / 4, 1e-6);
    game.Builtin("instance_destroy", {}, k);
    Remove(obj_zazev);
  }
}

TEST_F(NetKoopasTest, TheHyperOneReversesOneAxisAStepAtTheNetsEdges) {
  Net(64, 96, 64, 96);  // 64 to 111 both ways
  CInstance* k = game.Create(obj_netkoopa_hyper, 96, 96);  // its box in the bottom-right cell
  game.SetVar(k, "hspeed", 1.5);
  game.SetVar(k, "vspeed", 1.5);
  game.Perform(k, harness::ev::kStep, 0);
  EXPECT_EQ(Num(k, "hspeed"), -1.5);  // the horizontal probe first
  EXPECT_EQ(Num(k, "vspeed"), 1.5);
  game.Perform(k, harness::ev::kStep, 0);
  EXPECT_EQ(Num(k, "hspeed"), -1.5);
  EXPECT_EQ(Num(k, "vspeed"), -1.5);
}

// Chasing a player to its left, it slows from full speed to the right by 0.05 a step; thirty steps
// leave its speed a rounding error away from 0. At the net's edge on the side that error points to, a
// speed that close to 0 points nowhere: no edge turns it, and it eases on towards the player.
TEST_F(NetKoopasTest, TheHyperOneWhoseSpeedCrossesZeroAtTheEdgeEasesOff) {
  Net(32, 160, 0, 176);  // 32 to 175 across, 0 to 191 down
  Floor(0, 16, 208);
  Player(8, 176);
  CInstance* k = game.Create(obj_netkoopa_hyper, 96, 48);
  game.SetVar(k, "hspeed", 1.5);
  game.Step(30);
  double h = Num(k, "hspeed");
  ASSERT_NEAR(h, 0, 1e-6);
  ASSERT_NE(h, 0);  // what is left of 1.5 after thirty steps of 0.05
  game.SetVar(k, "x", h > 0 ? 160 : 32);  // its box at the edge ahead of that speed
  game.Step();
  EXPECT_NEAR(Num(k, "hspeed"), h - 0.05, 1e-6);
  EXPECT_NEAR(Num(k, "vspeed"), 1.5, 1e-6);
}

}  // namespace
