// Conveyor belts: the player standing on a running belt moves 1 pixel a step, one push per belt,
// none against a wall, in the air, while stopped or at another animation speed; nothing else moves.
#include <gtest/gtest.h>

#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;

constexpr double kBeltY = 128;

class ConveyorsTest : public PlayArena {
 protected:
  struct Cell {
    double x;
    int32_t belt;
  };
  // Belt cells on a floor of solid cells from 32 to 192 at kBeltY.
  void Lay(const std::vector<Cell>& cells) {
    for (double x = 32; x <= 192; x += 16) {
      int32_t object = obj_solid;
      for (const Cell& c : cells)
        if (c.x == x) object = c.belt;
      game.Create(object, x, kBeltY);
    }
  }
};

TEST_F(ConveyorsTest, APlayerStandingOnARunningBeltMovesOnePixelAStep) {
  struct Row {
    const char* what;
    std::vector<Cell> cells;
    double px;         // the player's x (its box spans x - 5 to x + 4)
    double wallX;      // an obj_solid cell beside the player at this x (0: none)
    double rise;       // the player starts this far above the belt, rising at 3 a step
    bool pswitch;      // the level manager's switch period runs
    double imageSpeed; // set on every belt (0: left as made)
    double moved;      // after 10 steps
  };
  const Row rows[] = {
      {"one cell", {{96, obj_conveyor_left}}, 104, 0, 0, false, 0, -10},
      {"one right cell", {{96, obj_conveyor_right}}, 104, 0, 0, false, 0, 10},
      {"across two cells of one belt", {{96, obj_conveyor_left}, {112, obj_conveyor_left}}, 112, 0, 0, false, 0, -10},
      {"across a left and a right belt", {{96, obj_conveyor_left}, {112, obj_conveyor_right}}, 112, 0, 0, false, 0, 0},
      {"at a wall", {{96, obj_conveyor_left}}, 104, 83, 0, false, 0, 0},
      {"jumping", {{96, obj_conveyor_left}}, 104, 0, 4, false, 0, 0},
      {"p-switch", {{96, obj_conveyor_left}}, 104, 0, 0, true, 0, 0},
      {"half speed", {{96, obj_conveyor_left}}, 104, 0, 0, false, 0.5, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Lay(r.cells);
    if (r.wallX != 0) game.Create(obj_solid, r.wallX, kBeltY - 32);
    if (r.pswitch) UserEvent(game.First(obj_levelmanager), 1);
    if (r.imageSpeed != 0)
      for (int32_t belt : {obj_conveyor_left, obj_conveyor_right})
        for (CInstance* b : game.Instances(belt)) game.SetVar(b, "image_speed", r.imageSpeed);
    CInstance* player = Player(r.px, kBeltY - 32 - r.rise);
    game.SetVar(player, "mask_index", spr_bigmask);  // the box its own step gives it, from the start
    if (r.rise != 0) {
      game.SetVar(player, "vspeed", -3);
      game.SetVar(player, "state", 2);
    }
    game.Step(10);
    EXPECT_EQ(Num(player, "x"), r.px + r.moved);
    for (int32_t object : {obj_zazev, obj_solid, obj_conveyor_left, obj_conveyor_right}) Remove(object);
    if (r.pswitch) Alarm(game.First(obj_levelmanager), 10);
    game.Step();
  }
}

TEST_F(ConveyorsTest, ASwitchPeriodStopsTheBeltsAndItsEndStartsThem) {
  Lay({{96, obj_conveyor_left}, {112, obj_conveyor_right}});
  CInstance* manager = game.First(obj_levelmanager);
  auto speeds = [&] {
    std::vector<double> s;
    for (int32_t belt : {obj_conveyor_left, obj_conveyor_right}) s.push_back(Num(game.First(belt), "image_speed"));
    return s;
  };
  EXPECT_EQ(speeds(), (std::vector<double>{1, 1}));
  UserEvent(manager, 1);
  EXPECT_EQ(speeds(), (std::vector<double>{0, 0}));
  Alarm(manager, 10);
  EXPECT_EQ(speeds(), (std::vector<double>{1, 1}));
}

TEST_F(ConveyorsTest, AGoombaOnABeltWalksAsOnTheGround) {
  Lay({{96, obj_conveyor_left}, {112, obj_conveyor_left}});
  CInstance* onBelt = game.Create(obj_goomba, 96, kBeltY - 16);
  CInstance* onGround = game.Create(obj_goomba, 160, kBeltY - 16);
  game.Step(10);
  EXPECT_EQ(Num(onBelt, "x") - 96, Num(onGround, "x") - 160);
}

}  // namespace
