// The urchin: the markers it reads, where it stops and what it reads there, and its patrol far from
// the view.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;

class UrchinTest : public WalkersArena {
 protected:
  // The urchin at (160, 160), its box 160 … 191 both ways, with markers at the given cells.
  CInstance* Urchin(const std::vector<std::pair<int32_t, std::pair<double, double>>>& markers) {
    for (const auto& [object, at] : markers) game.Create(object, at.first, at.second);
    return game.Create(obj_urchin, 160, 160);
  }
  void Clear() {
    for (int32_t o : {obj_urchin, obj_up, obj_down, obj_left, obj_right, obj_endmarker, obj_solid, obj_solidtop})
      Remove(o);
  }
};

TEST_F(UrchinTest, AtStepTwoTheMarkersUnderItsBoxSetItsCourse) {
  struct Row {
    const char* what;
    std::vector<int32_t> markers;  // each at a cell its box covers
    double vspeed, hspeed;
  };
  const Row rows[] = {{"up", {obj_up}, -0.5, 0},
                      {"down", {obj_down}, 0.5, 0},
                      {"up and down", {obj_down, obj_up}, -0.5, 0},
                      {"left and right", {obj_right, obj_left}, 0, -0.5},
                      {"up and right", {obj_up, obj_right}, -0.5, 0.5},
                      {"none", {}, 0, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<std::pair<int32_t, std::pair<double, double>>> at;
    double cell = 160;
    for (int32_t m : r.markers) {
      at.push_back({m, {cell, cell}});
      cell += 16;
    }
    CInstance* u = Urchin(at);
    game.Step();
    EXPECT_EQ(Num(u, "vspeed"), 0);
    EXPECT_EQ(Num(u, "hspeed"), 0);
    game.Step();
    EXPECT_EQ(Num(u, "vspeed"), r.vspeed);
    EXPECT_EQ(Num(u, "hspeed"), r.hspeed);
    game.Step(100);
    EXPECT_EQ(Num(u, "x"), 160 + 101 * r.hspeed);
    EXPECT_EQ(Num(u, "y"), 160 + 101 * r.vspeed);
    Clear();
  }
}

// It stops as soon as its box overlaps, snaps back onto the grid and, 60 steps later, reads the
// marker that lies under its box there (and was not under it at the start).
TEST_F(UrchinTest, ItStopsOnTheGridAtASolidAnEndMarkerOrAFloorBelowAndReadsOnAMinuteLater) {
  struct Row {
    const char* what;
    int32_t course;
    std::vector<std::pair<int32_t, std::pair<double, double>>> obstacles;
    double stopX, stopY;
    int32_t back;  // the marker at the stop
    std::pair<double, double> backAt;
    double vspeed, hspeed;  // after reading it
  };
  const Row rows[] = {
      {"solid right", obj_right, {{obj_solid, {208, 160}}}, 176, 160, obj_left, {192, 176}, 0, -0.5},
      {"end marker right", obj_right, {{obj_endmarker, {208, 160}}}, 176, 160, obj_left, {192, 176}, 0, -0.5},
      {"floor below", obj_down, {{obj_solidtop, {160, 208}}}, 160, 176, obj_up, {176, 192}, -0.5, 0},
      // Going up, a one-way top does not stop it; the solid beyond does.
      {"top, then solid above", obj_up, {{obj_solidtop, {160, 112}}, {obj_solid, {160, 32}}}, 160, 48, obj_down,
       {176, 48}, 0.5, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    std::vector<std::pair<int32_t, std::pair<double, double>>> at = r.obstacles;
    at.push_back({r.course, {160, 160}});
    at.push_back({r.back, r.backAt});
    CInstance* u = Urchin(at);
    ASSERT_GT(StepsUntil([&] { return Num(u, "speed") == 0 && game.VarAt(u, "alarm", 0).real() == 60; }, 400), 2);
    EXPECT_EQ(Num(u, "x"), r.stopX);
    EXPECT_EQ(Num(u, "y"), r.stopY);
    game.Step(59);
    EXPECT_EQ(Num(u, "speed"), 0);
    game.Step();
    EXPECT_EQ(Num(u, "vspeed"), r.vspeed);
    EXPECT_EQ(Num(u, "hspeed"), r.hspeed);
    Clear();
  }
}

TEST_F(UrchinTest, FarFromTheViewItStillMoves) {
  double x = OffViewX() + 100;  // the level manager freezes enemies 32 pixels out
  ASSERT_LT(x + 100, game.Global("room_width").real());
  game.Create(obj_right, x, 160);
  CInstance* u = game.Create(obj_urchin, x, 160);
  game.Step(101);
  EXPECT_EQ(Num(u, "x"), x + 50);
}

}  // namespace
