// Blow pipes: two swaying bubble streams, the push along the wind up to 4 pixels a step, no push
// into a wall, and nothing blown or pushed while a P-switch runs or without a level manager.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

constexpr double kPipeX = 96, kPipeY = 128;

struct Pipe {
  int32_t object;
  const char* speed;            // along the wind
  double way;                   // -1 up or left, 1 down or right
  double px, py;                // a player in the zone
  std::vector<double> bubbles;  // the first two bubbles: x, y, x, y
};

const Pipe kPipes[] = {
    {obj_blowpipe_top, "vspeed", -1, kPipeX + 16, kPipeY - 40, {kPipeX + 2, kPipeY, kPipeX + 23, kPipeY}},
    {obj_blowpipe_bottom, "vspeed", 1, kPipeX + 16, kPipeY + 40, {kPipeX + 2, kPipeY + 16, kPipeX + 23, kPipeY + 16}},
    {obj_blowpipe_left, "hspeed", -1, kPipeX - 40, kPipeY, {kPipeX, kPipeY + 2, kPipeX, kPipeY + 23}},
    {obj_blowpipe_right, "hspeed", 1, kPipeX + 56, kPipeY, {kPipeX + 16, kPipeY + 2, kPipeX + 16, kPipeY + 23}},
};

class BlowPipesTest : public PlayArena {
 protected:
  // The pipe's step with the player's speed along the wind at `speed`; gives the speed after it.
  double Pushed(CInstance* pipe, CInstance* player, const Pipe& p, double speed) {
    game.SetVar(player, p.speed, speed);
    game.Perform(pipe, harness::ev::kStep, 0);
    return Num(player, p.speed);
  }
  void SwitchOn(double on) { game.SetVar(game.First(obj_levelmanager), "switchon", on); }
};

TEST_F(BlowPipesTest, EachPipeBlowsTwoStreamsOfBubblesAtSixAlongItsWind) {
  for (const Pipe& p : kPipes) {
    SCOPED_TRACE(p.object);
    CInstance* pipe = game.Create(p.object, kPipeX, kPipeY);
    game.Step(4);
    EXPECT_EQ(game.Count(obj_blownbubble), 0u);
    game.Step();
    std::vector<CInstance*> made = game.Instances(obj_blownbubble);
    ASSERT_EQ(made.size(), 2u);
    std::vector<double> at;
    for (CInstance* b : made) {
      double along = Num(b, p.speed);
      EXPECT_NEAR(along, p.way * 5.8, 1e-6);  // 6, less one step of friction
      at.push_back(Num(b, "xstart"));
      at.push_back(Num(b, "ystart"));
    }
    if (at[0] + at[1] > at[2] + at[3]) std::swap(at[0], at[2]), std::swap(at[1], at[3]);  // in the streams' order
    EXPECT_EQ(at, p.bubbles);
    for (int alarm : {0, 1}) {
      double next = game.VarAt(pipe, "alarm", alarm).real();
      EXPECT_GE(next, 5);
      EXPECT_LE(next, 10);
    }
    EXPECT_EQ(Num(pipe, "offset"), 1);
    EXPECT_EQ(Num(pipe, "offset2"), 6);
    Remove(p.object);
    Remove(obj_blownbubble);
  }
}

TEST_F(BlowPipesTest, TheStreamsSwayOverThirteenPlaces) {
  CInstance* pipe = game.Create(obj_blowpipe_top, kPipeX, kPipeY);
  std::vector<double> offsets;
  for (int i = 0; i < 15; ++i) {
    offsets.push_back(Num(pipe, "offset"));
    Alarm(pipe, 0);
  }
  EXPECT_EQ(offsets, (std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 10, 9, 8}));
  for (int i = 0; i < 8; ++i) Alarm(pipe, 0);
  EXPECT_EQ(Num(pipe, "offset"), -1);
  Alarm(pipe, 0);
  EXPECT_EQ(Num(pipe, "offset"), 0);
}

TEST_F(BlowPipesTest, ABubbleIsGoneOnceItsSpeedIsBelowATenth) {
  CInstance* bubble = game.Create(obj_blownbubble, kPipeX, kPipeY);
  Value id = Id(bubble);
  EXPECT_NEAR(Num(bubble, "image_alpha"), 0.8, 1e-6);
  EXPECT_NEAR(Num(bubble, "friction"), 0.2, 1e-6);
  game.SetVar(bubble, "hspeed", 6);
  game.Step(30);  // 6 less 30 steps of 0.2: at rest after the 30th step's motion
  EXPECT_TRUE(Exists(id));
  game.Step();
  EXPECT_FALSE(Exists(id));
}

TEST_F(BlowPipesTest, InTheZoneThePlayerIsPushedAlongTheWindUntilFour) {
  for (const Pipe& p : kPipes) {
    SCOPED_TRACE(p.object);
    CInstance* pipe = game.Create(p.object, kPipeX, kPipeY);
    CInstance* player = Player(p.px, p.py);
    EXPECT_NEAR(Pushed(pipe, player, p, 0), p.way * 0.25, 1e-5);
    EXPECT_NEAR(Pushed(pipe, player, p, p.way * 3.9), p.way * 4.15, 1e-5);
    EXPECT_NEAR(Pushed(pipe, player, p, p.way * 4.15), p.way * 4.15, 1e-5);
    EXPECT_NEAR(Pushed(pipe, player, p, -p.way * 6), -p.way * 5.75, 1e-5);  // against the wind
    game.SetVar(player, "x", p.px + 200);
    EXPECT_NEAR(Pushed(pipe, player, p, 0), 0, 1e-5);  // outside the zone
    Remove(obj_zazev);
    Remove(p.object);
  }
}

TEST_F(BlowPipesTest, SidePipesDoNotPushIntoAWall) {
  struct Row {
    const Pipe& pipe;
    double wallX;  // a solid cell covering the player's x -/+ 9
    bool pushed;
  };
  const Row rows[] = {{kPipes[2], kPipes[2].px - 17, false}, {kPipes[3], kPipes[3].px + 1, false},
                      {kPipes[0], kPipes[0].px + 1, true},   {kPipes[1], kPipes[1].px - 17, true}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.pipe.object);
    CInstance* pipe = game.Create(r.pipe.object, kPipeX, kPipeY);
    CInstance* player = Player(r.pipe.px, r.pipe.py);
    game.Create(obj_solid, r.wallX, r.pipe.py);
    EXPECT_NEAR(Pushed(pipe, player, r.pipe, 0), r.pushed ? r.pipe.way * 0.25 : 0, 1e-5);
    Remove(obj_zazev);
    Remove(obj_solid);
    Remove(r.pipe.object);
  }
}

TEST_F(BlowPipesTest, WithoutAQuietSwitchNothingIsBlownOrPushedButTheSwayGoesOn) {
  struct Row {
    const char* what;
    bool manager;
    Value switchon;
  };
  const Row rows[] = {{"switch period", true, 1}, {"switch unset", true, Value()}, {"no level manager", false, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.manager)
      game.SetVar(game.First(obj_levelmanager), "switchon", r.switchon);
    else
      Remove(obj_levelmanager);
    CInstance* pipe = game.Create(obj_blowpipe_top, kPipeX, kPipeY);
    CInstance* player = Player(kPipes[0].px, kPipes[0].py);
    EXPECT_NEAR(Pushed(pipe, player, kPipes[0], -1), -1, 1e-5);
    for (int i = 0; i < 3; ++i) {
      Alarm(pipe, 0);
      Alarm(pipe, 1);
    }
    EXPECT_EQ(game.Count(obj_blownbubble), 0u);
    EXPECT_EQ(Num(pipe, "offset"), 3);
    EXPECT_EQ(Num(pipe, "offset2"), 8);
    Remove(obj_zazev);
    Remove(obj_blowpipe_top);
  }
}

}  // namespace
