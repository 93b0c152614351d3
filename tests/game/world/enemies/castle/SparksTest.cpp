// The sparks: the nudge to a neighbouring block and the start along it, the crawl round a block
// with its turn lock, the square on the spot, one-way tops, and the giant spark's box and drawing.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;

struct Cell {
  int32_t object;
  double x, y;
};

// The turns of a spark: the step of each and the direction it took.
struct Turned {
  int step;
  double direction;
};

class SparksTest : public WalkersArena {
 protected:
  // Steps are counted from 1 within this call, not from the spark's creation. A turn is noted when
  // the direction after a step differs from that after the step before, so the starting direction
  // is not in the list.
  std::vector<Turned> Turns(CInstance* s, int steps) {
    std::vector<Turned> turns;
    double last = Num(s, "direction");
    for (int n = 1; n <= steps; ++n) {
      game.Step();
      double d = Num(s, "direction");
      if (std::fabs(d - last) > 1e-9) turns.push_back({n, d});
      last = d;
    }
    return turns;
  }
};

TEST_F(SparksTest, ItIsNudgedToANeighbouringBlockAndSetsOffAlongIt) {
  struct Row {
    const char* what;
    int32_t object;
    std::vector<Cell> blocks;
    // The nudge closes the gap between the box and the block. The little spark's box ends at x +
    // 13, so 2 pixels bring it from 109 to 111, against a block at 112; the giant's ends at 123
    // and needs 4 to reach 127, against 128.
    double x, y;           // after the nudge
    // 0 is right, 90 up, 180 left and 270 down. In each row the spark sets off with the block on
    // its right-hand side, which is why a block on the right sends it up and one on the left sends
    // it down.
    double speed, direction;  // at step 2
  };
  const Row rows[] = {
      {"right", obj_littlespark, {{obj_solid, 112, 96}}, 98, 96, 1, 90},
      {"left", obj_littlespark, {{obj_solid, 80, 96}}, 94, 96, 1, 270},
      {"below", obj_littlespark, {{obj_solid, 96, 112}}, 96, 98, 1, 0},
      {"above", obj_littlespark, {{obj_solid, 96, 80}}, 96, 94, 1, 180},
      {"beside and below", obj_littlespark, {{obj_solid, 112, 96}, {obj_solid, 96, 112}}, 98, 98, 1, 0},
      {"fast, left", obj_fastspark, {{obj_solid, 80, 96}}, 94, 96, 3, 270},
      {"fast, below", obj_fastspark, {{obj_solid, 96, 112}}, 96, 98, 3, 0},
      {"giant, right", obj_giantspark, {{obj_solid, 128, 96}}, 100, 96, 1, 90},
      {"giant, above", obj_giantspark, {{obj_solid, 96, 80}}, 96, 92, 1, 180},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (const Cell& b : r.blocks) game.Create(b.object, b.x, b.y);
    CInstance* s = game.Create(r.object, 96, 96);
    // Checked before any step, so the nudge is part of creation, while the movement starts later.
    EXPECT_EQ(Num(s, "x"), r.x);
    EXPECT_EQ(Num(s, "y"), r.y);
    game.Step();
    // The first step still leaves it at rest; speed and direction are there only after the second.
    EXPECT_EQ(Num(s, "speed"), 0);
    game.Step();
    EXPECT_EQ(Num(s, "speed"), r.speed);
    EXPECT_NEAR(Num(s, "direction"), r.direction, 1e-9);
    game.Builtin("instance_destroy", {}, s);
    Remove(obj_solid);
  }
}

TEST_F(SparksTest, LeftOfASingleBlockItCirclesItClockwiseOnScreen) {
  struct Row {
    int32_t object;
    double blockX;
  };
  const Row rows[] = {{obj_littlespark, 112}, {obj_fastspark, 112}, {obj_giantspark, 128}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object);
    game.Create(obj_solid, r.blockX, 96);
    CInstance* s = game.Create(r.object, 96, 96);
    // Passes the two starting steps, so that the spark is already climbing and its start is not
    // listed as a turn.
    game.Step(2);
    std::vector<Turned> turns = Turns(s, 400);
    // Eight turns are two full rounds of the block.
    ASSERT_GE(turns.size(), 8u);
    const double order[] = {0, 270, 180, 90};  // after up: right along the top, down, left along the bottom
    for (size_t i = 0; i < turns.size(); ++i) {
      SCOPED_TRACE(turns[i].step);
      EXPECT_NEAR(turns[i].direction, order[i % 4], 1e-9);
      if (i > 0) {
        // The turn lock: a spark that could turn again at once would spin at a corner instead of
        // getting past it.
        EXPECT_GE(turns[i].step - turns[i - 1].step, 4);
      }
    }
    // Always hugging the block: its box centre within 16 + half its box of the block's centre.
    double half = (Num(s, "bbox_right") - Num(s, "bbox_left") + 1) / 2;
    double cx = (Num(s, "bbox_left") + Num(s, "bbox_right")) / 2, cy = (Num(s, "bbox_top") + Num(s, "bbox_bottom")) / 2;
    // Half the block, half the box and 2 pixels to spare: 8 + 6 + 2 = 16 for the little spark, 8 +
    // 12 + 2 = 22 for the giant. The 7.5 is the middle of pixels 0 to 15.
    EXPECT_LE(std::fabs(cx - (r.blockX + 7.5)), 8 + half + 2);
    EXPECT_LE(std::fabs(cy - (96 + 7.5)), 8 + half + 2);
    game.Builtin("instance_destroy", {}, s);
    Remove(obj_solid);
  }
}

TEST_F(SparksTest, WithNoBlockNearItRunsRoundAFourPixelSquare) {
  CInstance* s = game.Create(obj_littlespark, 96, 96);
  std::vector<Turned> turns = Turns(s, 33);
  // With nothing to hold on to, it turns clockwise whenever the lock lets it, every 4 steps. One
  // square takes 16 steps, so step 33 = 1 + 2 x 16 repeats the first turn.
  const Turned want[] = {{1, 270}, {5, 180}, {9, 90}, {13, 0}, {17, 270}, {21, 180}, {25, 90}, {29, 0}, {33, 270}};
  ASSERT_EQ(turns.size(), std::size(want));
  for (size_t i = 0; i < turns.size(); ++i) {
    EXPECT_EQ(turns[i].step, want[i].step);
    EXPECT_NEAR(turns[i].direction, want[i].direction, 1e-9);
  }
  // The offset from the start must be a whole number, so repeated turns leave no fractions behind
  // in x.
  EXPECT_EQ(Num(s, "x"), Num(s, "xstart") + std::round(Num(s, "x") - Num(s, "xstart")));
  EXPECT_LE(std::fabs(Num(s, "x") - 96), 4);
  EXPECT_LE(std::fabs(Num(s, "y") - 96), 4);
}

TEST_F(SparksTest, AOneWayTopHoldsItOnlyAboveOrBelow) {
  struct Row {
    const char* what;
    std::vector<Cell> blocks;
    double x, y, direction;
    double after;  // its direction 3 steps later
  };
  // The spark's box runs from x + 2 to x + 13 and from y + 2 to y + 13; a one-way top's is the top 5
  // rows of its cell.
  const std::vector<Cell> floor = {{obj_solid, 80, 112}, {obj_solid, 96, 112}};
  const Row rows[] = {
      {"one-way floor, running right", {{obj_solidtop, 96, 112}}, 96, 98, 0, 0},
      {"no floor, running right", {}, 96, 98, 0, 270},
      {"one-way wall, climbing", {{obj_solidtop, 112, 96}}, 98, 96, 90, 0},
      {"solid wall, climbing", {{obj_solid, 112, 96}}, 98, 96, 90, 90},
      {"one-way wall ahead, running right", {floor[0], floor[1], {obj_solidtop, 108, 96}}, 94, 98, 0, 0},
      {"solid wall ahead, running right", {floor[0], floor[1], {obj_solid, 108, 96}}, 94, 98, 0, 90},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    for (const Cell& b : r.blocks) game.Create(b.object, b.x, b.y);
    // Created away from the blocks, so that it is not nudged, and then put in place by hand.
    CInstance* s = game.Create(obj_littlespark, 0, 0);
    // Disarms alarm 10, so that it cannot go off during the three steps and disturb the position
    // and direction set below.
    game.Builtin("alarm_set", {10, -1}, s);
    game.SetVar(s, "x", r.x);
    game.SetVar(s, "y", r.y);
    game.SetVar(s, "direction", r.direction);
    game.Step(3);
    EXPECT_NEAR(Num(s, "direction"), r.after, 1e-9);
    game.Builtin("instance_destroy", {}, s);
    Remove(obj_solid);
    Remove(obj_solidtop);
  }
}

TEST_F(SparksTest, TheGiantSparkHasADoubledBoxButIsDrawnUnscaled) {
  CInstance* s = game.Create(obj_giantspark, 96, 96);
  EXPECT_EQ(Num(s, "bbox_left"), 100);
  EXPECT_EQ(Num(s, "bbox_top"), 100);
  // 100 to 123 is 24 pixels, twice the little spark's 12, and the inset of 2 is doubled to 4 as
  // well.
  EXPECT_EQ(Num(s, "bbox_right"), 123);
  EXPECT_EQ(Num(s, "bbox_bottom"), 123);
  // Both drawing calls are recorded, so a scaled draw would show up as a wrong name or a second
  // call.
  game.Record({"draw_sprite", "draw_sprite_ext"});
  game.Perform(s, harness::ev::kDraw, 0);
  ASSERT_EQ(game.Calls().size(), 1u);
  const harness::Call& call = game.Calls()[0];
  EXPECT_EQ(call.name, "draw_sprite");
  EXPECT_EQ(call.args[0].real(), spr_giantspark);
  EXPECT_EQ(call.args[2].real(), 96);
  EXPECT_EQ(call.args[3].real(), 96);
}

}  // namespace
