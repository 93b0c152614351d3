// The block train: what starts it, the blocks it lays and takes away at each speed, turns on the
// grid, its stop at an end marker and the player it pushes or carries.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "tests/game/world/platforms/RidersArena.h"

namespace {

using arena::RidersArena;

class BlockTrainTest : public RidersArena {
 protected:
  // The bar at (kX, kY) and a player standing on it, which forms the train in the next step.
  void Form() {
    game.Create(obj_blocktrain, kX, kY);
    Player(kX + 40, kY - 32);
    game.Step();
    Remove(obj_zazev);
    ASSERT_EQ(game.Count(obj_blocktrain), 0u);
  }
  CInstance* Front() { return game.First(obj_blocktrain_front); }
  CInstance* Back() { return game.First(obj_blocktrain_back); }
  std::set<double> MiddlesX() {
    std::set<double> xs;
    for (CInstance* m : game.Instances(obj_blocktrain_middle)) xs.insert(Num(m, "x"));
    return xs;
  }
  // Steps until the engine is heard once more; the steps taken, or -1.
  int StepsToNextHum(int limit) {
    int before = Plays(snd_engine);
    return StepsUntil([&] { return Plays(snd_engine) > before; }, limit);
  }
};

TEST_F(BlockTrainTest, APlayerOnTheBarOrJustAboveItFormsTheTrainOnTheBarsCells) {
  struct Row {
    double left, feet;  // the player's box
    bool forms;
  };
  const Row rows[] = {{kX + 40, kY, true},      {kX + 40, kY - 1, true},  {kX + 127, kY, true},
                      {kX + 40, kY - 2, false}, {kX + 128, kY, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.left << "," << r.feet);
    game.Create(obj_blocktrain, kX, kY);
    PlayerAt(r.left, r.feet);
    game.Step();
    EXPECT_EQ(game.Count(obj_blocktrain), r.forms ? 0u : 1u);
    if (r.forms) {
      // Both ends made in the Step, so moved a pixel already.
      EXPECT_EQ(Num(Back(), "x"), kX + 1);
      EXPECT_EQ(Num(Front(), "x"), kX + 113);
      EXPECT_EQ(MiddlesX(), (std::set<double>{kX + 16, kX + 32, kX + 48, kX + 64, kX + 80, kX + 96, kX + 112}));
      EXPECT_EQ(game.Count(obj_blocktrain_middle), 7u);
      EXPECT_EQ(Num(Front(), "y"), kY);
    }
    for (int32_t o : {obj_zazev, obj_blocktrain, obj_blocktrain_front, obj_blocktrain_back, obj_blocktrain_middle})
      Remove(o);
    game.Step();
  }
}

// A speed marker on the front's cell: a block every 15 / speed steps, rounded.
TEST_F(BlockTrainTest, EachSpeedLaysABlockAtTheFrontAndTakesOneAtTheTailEveryCell) {
  struct Row {
    double speed;
    int steps;
  };
  game.Record({"audio_play_sound"});
  for (const Row& r : {Row{1, 15}, Row{2, 8}, Row{3, 5}, Row{4, 4}}) {
    SCOPED_TRACE(r.speed);
    CInstance* marker = game.Create(obj_speedmarker, kX + 112, kY);
    game.SetVar(marker, "setspeed", r.speed);
    Form();
    game.Step();  // the front took the marker's speed in the step it was made
    EXPECT_EQ(Num(Front(), "speed"), r.speed);
    EXPECT_EQ(Num(Back(), "speed"), r.speed);
    for (int cell = 1; cell <= 3; ++cell) {
      EXPECT_EQ(StepsToNextHum(20), cell == 1 ? r.steps - 1 : r.steps);
      // Snapped to the next cell in the alarm, then moved on in the same step.
      double front = Num(Front(), "x") - r.speed, back = Num(Back(), "x") - r.speed;
      EXPECT_EQ(front, kX + 112 + 16 * cell);
      EXPECT_EQ(back, kX + 16 * cell);
      std::set<double> want;
      for (double x = back + 16; x <= front; x += 16) want.insert(x);
      EXPECT_EQ(MiddlesX(), want);
    }
    for (int32_t o : {obj_speedmarker, obj_blocktrain_front, obj_blocktrain_back, obj_blocktrain_middle}) Remove(o);
    game.Step(3);
  }
}

// Out of view (a running train put there, the player staying put), a train runs on in silence.
TEST_F(BlockTrainTest, TheEngineIsHeardOnlyWhileTheFrontIsInView) {
  game.Record({"audio_play_sound"});
  game.Builtin("instance_deactivate_object", {obj_levelmanager});  // nothing frozen out of view
  double x = OffViewX();
  CInstance* front = game.Create(obj_blocktrain_front, x + 112, kY);
  game.SetVar(front, "myback", Id(game.Create(obj_blocktrain_back, x, kY)));
  game.Step(31);
  EXPECT_GT(Num(front, "x"), x + 112 + 16);  // running all along
  EXPECT_EQ(Plays(snd_engine), 0);
}

// An up arrow two cells ahead: both ends turn in the cell before it, on the grid.
TEST_F(BlockTrainTest, ArrowsTurnFrontAndTailOnGridCells) {
  game.Create(obj_up, kX + 144, kY);
  Form();
  std::set<std::pair<double, double>> frontTurns, backTurns;  // where each was when it turned
  for (int n = 0; n < 250; ++n) {
    game.Step();
    for (CInstance* part : {Front(), Back()}) {
      auto& turns = part == Front() ? frontTurns : backTurns;
      if (Num(part, "direction") == 90 && turns.empty()) turns.insert({Num(part, "x"), Num(part, "y")});
    }
  }
  const std::set<std::pair<double, double>> cell{{kX + 128, kY}};
  EXPECT_EQ(frontTurns, cell);
  EXPECT_EQ(backTurns, cell);
  EXPECT_LT(Num(Front(), "y"), Num(Back(), "y"));
  for (CInstance* m : game.Instances(obj_blocktrain_middle)) {
    EXPECT_EQ(Num(m, "x"), kX + 128);
    EXPECT_EQ(std::fmod(Num(m, "y"), 16), 0);
  }
}

TEST_F(BlockTrainTest, AnEndMarkerStopsBothEndsAndOneMoreBlockIsLaid) {
  game.Record({"audio_play_sound"});
  game.Create(obj_endmarker, kX + 160, kY);
  Form();
  int steps = StepsUntil([&] { return Num(Front(), "speed") == 0; }, 100);
  EXPECT_GT(steps, 0);
  EXPECT_EQ(Num(Front(), "x"), kX + 144);  // entered the marker's cell, snapped back to the one before
  EXPECT_EQ(Num(Back(), "speed"), 0);
  EXPECT_EQ(Plays(snd_engine), 2);
  game.Step(20);
  EXPECT_EQ(Plays(snd_engine), 3);
  std::set<double> want;
  for (double x = kX + 48; x <= kX + 144; x += 16) want.insert(x);
  EXPECT_EQ(Num(Back(), "x"), kX + 32);
  EXPECT_EQ(MiddlesX(), want);
  EXPECT_EQ(game.Count(obj_blocktrain_middle), 8u);  // the last laid on the one under the front
  game.Step(60);
  EXPECT_EQ(Plays(snd_engine), 3);
  EXPECT_EQ(MiddlesX(), want);
  EXPECT_EQ(Num(Front(), "x"), kX + 144);
}

// A train whose tail is gone (nothing in play destroys one today): the markers still stop the front
// or change its speed, and nothing is written to the missing tail.
TEST_F(BlockTrainTest, AFrontWithoutItsTailStillTakesTheMarkers) {
  struct Row {
    const char* name;
    int32_t marker;
    double speed;
  };
  const Row rows[] = {{"end marker", obj_endmarker, 0}, {"speed marker", obj_speedmarker, 2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    CInstance* marker = game.Create(r.marker, kX + 160, kY);
    if (r.marker == obj_speedmarker) game.SetVar(marker, "setspeed", r.speed);
    Form();
    game.Builtin("instance_destroy", {}, Back());
    int steps = StepsUntil([&] { return Num(Front(), "speed") == r.speed; }, 100);
    EXPECT_GT(steps, 0);
    game.Step(20);
    EXPECT_TRUE(game.Errors().empty());
    EXPECT_EQ(game.Room(), rm_template);
    EXPECT_EQ(Num(Front(), "speed"), r.speed);
    for (int32_t o : {r.marker, obj_blocktrain_front, obj_blocktrain_middle, obj_blocktrain_killer}) Remove(o);
    game.Step();
  }
}

// The front shoves a player in its way, even into a wall; a player on the middles stays.
TEST_F(BlockTrainTest, TheFrontPushesAPlayerInItsWayButNotOneOnTheTrain) {
  Form();
  double edge = Num(Front(), "bbox_right");
  Floor(edge + 1, edge + 49, kY + 16);
  CInstance* ahead = PlayerAt(edge + 1, kY + 16);                 // its box reaches into the front's rows
  game.Create(obj_solid, Num(ahead, "bbox_right") + 1, kY);       // a wall right behind it
  std::vector<double> moves;
  for (int n = 0; n < 10; ++n) {
    double x = Num(ahead, "x");
    game.Step();
    moves.push_back(Num(ahead, "x") - x);
  }
  EXPECT_EQ(moves, std::vector<double>(10, 1));
  Remove(obj_zazev);
  CInstance* rider = Player(kX + 56, kY - 32);
  double x = Num(rider, "x");
  game.Step(10);
  EXPECT_EQ(Num(rider, "x"), x);
  EXPECT_EQ(Num(rider, "y"), kY - 32);
}

}  // namespace
