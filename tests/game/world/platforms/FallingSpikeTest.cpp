// The falling spike: triggered by a player below it within its band, it wobbles 80 steps, drops
// to 4.25 pixels a step, hurts in every step of contact, and leaves the view with its solid.
#include <gtest/gtest.h>

#include "tests/game/harness/CallCount.h"
#include "tests/game/world/PlayArena.h"

namespace {

using arena::PlayArena;
using harness::Value;

class FallingSpikeTest : public PlayArena {
 protected:
  void SetUp() override {
    PlayArena::SetUp();
    viewX = game.GlobalAt("view_xview", 0).real();
    viewY = game.GlobalAt("view_yview", 0).real();
    x = viewX + 160;
    y = viewY + 32;
  }
  int Hurts() const { return harness::CountCalls(game, "event_user", 0); }
  double viewX = 0, viewY = 0, x = 0, y = 0;
};

TEST_F(FallingSpikeTest, APlayerBelowItWithinItsBandTriggersIt) {
  struct Row {
    double dx, dy;  // the player from the spike
    bool triggers;
  };
  const Row rows[] = {{-71, 40, true}, {87, 40, true},  {0, 1, true},    {-72, 40, false},
                      {88, 40, false}, {0, 0, false},   {8, -40, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.dx << "," << r.dy);
    CInstance* spike = game.Create(obj_fallingspike, x, y);
    CInstance* player = Player(x + r.dx, y + r.dy);
    game.SetVar(player, "disablecontrols", 1);
    game.Perform(spike, harness::ev::kStep, 0);
    EXPECT_EQ(Num(spike, "ready"), r.triggers ? 1 : 0);
    EXPECT_EQ(Num(spike, "image_speed"), r.triggers ? 1 : 0);
    EXPECT_EQ(game.VarAt(spike, "alarm", 0).real(), r.triggers ? 80 : -1);
    Remove(obj_zazev);
    Remove(obj_fallingspike);
    Remove(obj_solid);
  }
}

TEST_F(FallingSpikeTest, WithoutAPlayerItNeverTriggers) {
  CInstance* spike = game.Create(obj_fallingspike, x, y);
  game.Step(5);
  EXPECT_EQ(Num(spike, "ready"), 0);
}

TEST_F(FallingSpikeTest, ItWobblesEightyStepsThenDropsToFourPointTwoFiveWithItsSolidGone) {
  CInstance* spike = game.Create(obj_fallingspike, x, y);
  Value solid = game.Var(spike, "mysolid");
  CInstance* player = Player(x + 60, y + 40);
  game.SetVar(player, "disablecontrols", 1);
  game.Step();  // the trigger
  Remove(obj_zazev);  // leaving the band changes nothing
  game.Step(79);
  EXPECT_EQ(Num(spike, "gravity"), 0);
  EXPECT_EQ(Num(spike, "y"), y);
  EXPECT_TRUE(Exists(solid));
  game.Step();  // let go
  EXPECT_FALSE(Exists(solid));
  EXPECT_EQ(Num(spike, "gravity"), 0.25);
  EXPECT_EQ(Num(spike, "image_speed"), 0);
  EXPECT_NEAR(Num(spike, "y"), y + 0.25, 1e-6);
  game.Step(20);
  double before = Num(spike, "y");
  game.Step();
  EXPECT_NEAR(Num(spike, "y") - before, 4.25, 1e-5);
}

TEST_F(FallingSpikeTest, TouchingItHurtsThePlayerInEveryStep) {
  CInstance* spike = game.Create(obj_fallingspike, x, y);
  Remove(obj_solid);  // let go already, held in place
  game.SetVar(spike, "ready", 1);
  CInstance* player = Player(x + 8, y - 10);
  game.SetVar(player, "disablecontrols", 1);
  game.Record({"event_user"});
  game.Step(3);
  EXPECT_EQ(Hurts(), 3);
}

TEST_F(FallingSpikeTest, OutsideTheViewItIsGoneWithItsSolid) {
  struct Row {
    const char* what;
    double dy;       // the spike's place below the view's top
    bool letGo;      // removed after it let go (else while it wobbles)
  };
  double below = game.GlobalAt("view_hview", 0).real();
  const Row rows[] = {{"falling out of the view", 32, true}, {"triggered 24 pixels below the view", below + 24, false}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* spike = game.Create(obj_fallingspike, x, viewY + r.dy);
    Value id = Id(spike), solid = game.Var(spike, "mysolid");
    CInstance* player = Player(x, viewY + r.dy + 40);
    game.SetVar(player, "disablecontrols", 1);
    game.Perform(spike, harness::ev::kStep, 0);  // the trigger
    EXPECT_EQ(Num(spike, "ready"), 1);
    Remove(obj_zazev);
    game.Step(r.letGo ? 200 : 1);
    EXPECT_FALSE(Exists(id));
    EXPECT_FALSE(Exists(solid));
  }
}

}  // namespace
