// Expanding platforms: the timeline of the three kinds, the exact open and closed places, the
// player ridden up by the outer block, held only by whole-speed blocks, and pushed by the outer ones.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "tests/game/world/platforms/RidersArena.h"

namespace {

using arena::RidersArena;

constexpr double kPX = 128, kPY = 128;  // the platform's cell

class ExpandingPlatformsTest : public RidersArena {
 protected:
  CInstance* Block(CInstance* platform, int n) {
    return game.ById(game.Var(platform, "myblock" + std::to_string(n)).real());
  }
};

// The steps at which myblock3's speeds change. An alarm set in a lower-numbered alarm's event
// counts down in the same step; counted from the next step, the slides would end at 92, 184, 276
// and 368 and a cycle take 184 (368 for HV) steps.
TEST_F(ExpandingPlatformsTest, EachKindRunsItsTimeline) {
  struct Row {
    int32_t object;
    std::map<int, std::pair<double, double>> changes;  // step: (hspeed, vspeed)
  };
  const Row rows[] = {
      {obj_expandplatform_h,
       {{60, {1, 0}}, {91, {0, 0}}, {150, {-1, 0}}, {181, {0, 0}}, {241, {1, 0}}, {272, {0, 0}}, {331, {-1, 0}},
        {362, {0, 0}}, {422, {1, 0}}}},
      {obj_expandplatform_v,
       {{60, {0, 1}}, {91, {0, 0}}, {150, {0, -1}}, {181, {0, 0}}, {241, {0, 1}}, {272, {0, 0}}, {331, {0, -1}},
        {362, {0, 0}}, {422, {0, 1}}}},
      {obj_expandplatform_hv,
       {{60, {1, 0}}, {91, {0, 0}}, {150, {-1, 0}}, {181, {0, 0}}, {240, {0, 1}}, {271, {0, 0}}, {330, {0, -1}},
        {361, {0, 0}}, {421, {1, 0}}}}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object);
    CInstance* platform = game.Create(r.object, kPX, kPY);
    CInstance* outer = Block(platform, 3);
    std::map<int, std::pair<double, double>> changes;
    std::pair<double, double> last{0, 0};
    for (int n = 1; n <= 425; ++n) {
      game.Step();
      std::pair<double, double> now{Num(outer, "hspeed"), Num(outer, "vspeed")};
      if (now != last) changes[n] = now;
      last = now;
    }
    EXPECT_EQ(changes, r.changes);
    for (int32_t o : {r.object, obj_expandplatblock}) Remove(o);
  }
}

TEST_F(ExpandingPlatformsTest, OpenAndClosedTheBlocksStandExactlyOnTheirCells) {
  struct Row {
    int32_t object;
    int open, closed;  // steps
    const char* axis;
    double home;
  };
  const Row rows[] = {{obj_expandplatform_h, 91, 181, "x", kPX}, {obj_expandplatform_v, 91, 181, "y", kPY},
                      {obj_expandplatform_hv, 271, 361, "y", kPY}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object);
    CInstance* platform = game.Create(r.object, kPX, kPY);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(Num(Block(platform, n), r.axis), r.home);
    game.Step(r.open);
    const double open[] = {16, -16, 32, -32};
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(Num(Block(platform, n), r.axis), r.home + open[n - 1]) << n;
    game.Step(r.closed - r.open);
    for (int n = 1; n <= 4; ++n) {
      EXPECT_EQ(Num(Block(platform, n), "x"), kPX) << n;
      EXPECT_EQ(Num(Block(platform, n), "y"), kPY) << n;
    }
    for (int32_t o : {r.object, obj_expandplatblock}) Remove(o);
  }
}

// A platform one of whose blocks is gone (nothing in play destroys one today) moves the others
// through both axes' cycles as before, and writes nothing to the missing one.
TEST_F(ExpandingPlatformsTest, APlatformMissingABlockMovesTheOthers) {
  CInstance* platform = game.Create(obj_expandplatform_hv, kPX, kPY);
  game.Builtin("instance_destroy", {}, Block(platform, 3));
  game.Step(91);  // open sideways
  const double open[] = {16, -16, 32, -32};
  for (int n : {1, 2, 4}) EXPECT_EQ(Num(Block(platform, n), "x"), kPX + open[n - 1]) << n;
  game.Step(180);  // open upright
  for (int n : {1, 2, 4}) EXPECT_EQ(Num(Block(platform, n), "y"), kPY + open[n - 1]) << n;
  game.Step(90);  // closed
  for (int n : {1, 2, 4}) {
    EXPECT_EQ(Num(Block(platform, n), "x"), kPX) << n;
    EXPECT_EQ(Num(Block(platform, n), "y"), kPY) << n;
  }
  EXPECT_TRUE(game.Errors().empty());
  EXPECT_EQ(game.Room(), rm_template);
  EXPECT_EQ(game.Count(obj_expandplatblock), 3u);
}

// Standing on a closed HV platform: not moved while it opens sideways, then up 32 with myblock4
// and down again.
TEST_F(ExpandingPlatformsTest, APlayerOnTopRidesTheOuterBlockUpAndDown) {
  game.Create(obj_expandplatform_hv, kPX, kPY);
  CInstance* p = PlayerAt(kPX + 2, kPY);
  double x = Num(p, "x");
  game.Step(200);
  EXPECT_EQ(Num(p, "x"), x);
  EXPECT_EQ(Num(p, "y"), kPY - 32);
  game.Step(71);  // open upright at 271
  EXPECT_EQ(Num(p, "y"), kPY - 64);
  game.Step(90);  // closed at 361
  EXPECT_EQ(Num(p, "y"), kPY - 32);
  EXPECT_EQ(Num(p, "x"), x);
}

// A block rising at a whole speed holds the player on it; at half speed it does not.
TEST_F(ExpandingPlatformsTest, OnlyBlocksAtAWholeVerticalSpeedHoldThePlayer) {
  struct Row {
    double vspeed;
    bool held;
  };
  for (const Row& r : {Row{-1, true}, Row{0, true}, Row{-0.5, false}}) {
    SCOPED_TRACE(r.vspeed);
    CInstance* block = game.Create(obj_expandplatblock, kPX, kPY);
    game.SetVar(block, "vspeed", r.vspeed);
    CInstance* p = PlayerAt(kPX + 2, kPY + 3);  // sunk 3 pixels into it
    game.SetVar(p, "gravity", 0);
    game.Step();
    double top = Num(block, "bbox_top");
    EXPECT_EQ(Num(p, "y") == std::ceil(top - 32), r.held) << Num(p, "y");
    for (int32_t o : {obj_expandplatblock, obj_zazev}) Remove(o);
  }
}

// Beside an H platform: myblock3 and myblock4 push a pixel a step as they slide out.
TEST_F(ExpandingPlatformsTest, TheOuterBlocksPushAPlayerBesideIt) {
  struct Row {
    double left, by;
  };
  for (const Row& r : {Row{kPX + 16, 1}, Row{kPX - 12, -1}}) {
    SCOPED_TRACE(r.by);
    game.Create(obj_expandplatform_h, kPX, kPY);
    Floor(kPX - 80, kPX + 96, kPY + 16);
    CInstance* p = PlayerAt(r.left, kPY + 16);
    game.SetVar(p, "x", Num(p, "x") + (r.by > 0 ? 0 : kPX - 1 - Num(p, "bbox_right")));
    game.Step(59);
    double x = Num(p, "x");
    std::vector<double> moves;
    for (int n = 0; n < 31; ++n) {
      game.Step();
      moves.push_back(Num(p, "x") - x);
      x = Num(p, "x");
    }
    EXPECT_EQ(moves, std::vector<double>(31, r.by));
    for (int32_t o : {obj_expandplatform_h, obj_expandplatblock, obj_zazev, obj_solid}) Remove(o);
  }
}

}  // namespace
