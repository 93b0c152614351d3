// The blooper: its start, its sinking and light bounces, and its strokes towards a player above it
// in water.
#include <gtest/gtest.h>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;
using harness::Value;

// Creates a blooper directly in the test room, drives it either by whole game steps or by one user
// event at a time, and reads its variables back. User event 4 decides both the bounces and the
// start of a stroke, so the two tables run it alone, with no movement mixed into the speeds they
// compare. The last test runs the same cycle through real steps, where alarms carry it from burst
// to glide and on to the next burst. Scenarios share one room, so each loop removes its objects
// before the next begins.
class BlooperTest : public WalkersArena {
 protected:
  // Water over x 0 … 255, y 64 … 319.
  void Water() {
    // The last column starts at 240 and the last row at 304, which makes 16 by 16 tiles.
    for (double x = 0; x < 256; x += 16)
      for (double y = 64; y < 320; y += 16) game.Create(obj_swim, x, y);
  }
};

TEST_F(BlooperTest, StartsSoftAndSinkingAndDiesInTwoPieces) {
  CInstance* b = game.Create(obj_blooper, 100, 100);
  struct Start {
    const char* name;
    double value;
  };
  for (const Start& v : {Start{"hardness", 0}, Start{"stomp", 0}, Start{"hp", 40}, Start{"maxhp", 40},
                         Start{"damage", 10}, Start{"inv", 0}, Start{"image_speed", 0.15}, Start{"gravity", 0.15},
                         Start{"friction", 0.01}, Start{"ready", 0}, Start{"hspeed", 0}}) {
    SCOPED_TRACE(v.name);
    EXPECT_NEAR(Num(b, v.name), v.value, 1e-6);
  }
  // A negative alarm is not running, so nothing is pending on alarm 10 after creation.
  EXPECT_LT(game.VarAt(b, "alarm", 10).real(), 0);
  UserEvent(b, 1);
  EXPECT_EQ(PieceFrames(spr_blooper_parts), (std::vector<double>{0, 1}));
}

TEST_F(BlooperTest, WithoutAPlayerItSinksAtMost1Point14AStepInWaterOrNot) {
  for (bool water : {false, true}) {
    SCOPED_TRACE(water);
    if (water) Water();
    CInstance* b = game.Create(obj_blooper, 100, 100);
    // Gravity 0.15 less friction 0.01 gains about 0.14 a step, so 1.14 is reached in about nine
    // steps and 20 leave the speed settled.
    game.Step(20);
    for (int n = 0; n < 5; ++n) {
      double y = Num(b, "y");
      game.Step();
      EXPECT_NEAR(Num(b, "y") - y, 1.14, 1e-5);
      EXPECT_EQ(Num(b, "ready"), 0);
    }
    Remove(obj_blooper);
    Remove(obj_swim);
  }
}

TEST_F(BlooperTest, BouncesOffFloorsOneWayTopsAndSlopesAndOnlySolidCeilings) {
  struct Row {
    const char* what;
    int32_t object;
    double y;        // of the object, the blooper's box being 100 … 115
    double vspeed;   // before
    double after;
  };
  // The floor at 116 touches the box's bottom row 115, while 118 leaves rows 116 and 117 empty.
  // The rebound is not a plain halving: the ceiling turns -2 into 0.5.
  const Row rows[] = {{"floor", obj_solid, 116, 1, -0.5},       {"one-way top", obj_solidtop, 116, 1, -0.5},
                      {"slope", obj_slope_l, 116, 1, -0.5},     {"nothing under", obj_solid, 118, 1, 1},
                      {"solid ceiling", obj_solid, 84, -2, 0.5}, {"one-way top over", obj_solidtop, 84, -2, -2},
                      {"nothing over", obj_solid, 82, -2, -2}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    CInstance* b = game.Create(obj_blooper, 100, 100);
    game.Create(r.object, 96, r.y);
    game.SetVar(b, "vspeed", r.vspeed);
    UserEvent(b, 4);
    EXPECT_EQ(Num(b, "vspeed"), r.after);
    Remove(obj_blooper);
    Remove(r.object);
  }
}

TEST_F(BlooperTest, StrokesOnlyInWaterBelowThePlayerAndTowardsIt) {
  struct Row {
    const char* what;
    bool water;
    double px, py;  // the player; the blooper at (100, 200), its centre x 108
    bool strokes;
    // Compared only when strokes is true.
    double hspeed;
  };
  // The x values 107 and 108 straddle the centre, and a tie goes right. Level at y 200 is not
  // above, so no stroke starts.
  const Row rows[] = {{"left of the centre", true, 107, 150, true, -1}, {"at the centre", true, 108, 150, true, 1},
                      {"right", true, 200, 150, true, 1},               {"level", true, 60, 200, false, 0},
                      {"lower", true, 60, 230, false, 0},               {"out of water", false, 60, 150, false, 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    if (r.water) Water();
    Player(r.px, r.py);
    CInstance* b = game.Create(obj_blooper, 100, 200);
    UserEvent(b, 4);
    EXPECT_EQ(Num(b, "ready"), r.strokes ? 1 : 0);
    if (r.strokes) {
      EXPECT_EQ(Num(b, "vspeed"), -2);
      EXPECT_EQ(Num(b, "hspeed"), r.hspeed);
      // With gravity and friction off the burst keeps its speed until alarm 0 ends it.
      EXPECT_EQ(Num(b, "gravity"), 0);
      EXPECT_EQ(Num(b, "friction"), 0);
      EXPECT_EQ(game.VarAt(b, "alarm", 0).real(), 20);
    } else {
      EXPECT_NEAR(Num(b, "gravity"), 0.15, 1e-6);
    }
    Remove(obj_blooper);
    Remove(obj_swim);
    Remove(obj_zazev);
  }
}

TEST_F(BlooperTest, AStrokeBurstsFor20StepsThenGlidesUntilTheNextOne) {
  Water();
  PinnedPlayer(40, 20);
  CInstance* b = game.Create(obj_blooper, 120, 250);
  game.Step();
  ASSERT_EQ(Num(b, "ready"), 1);
  EXPECT_EQ(Num(b, "y"), 248);  // two pixels up, no gravity
  EXPECT_EQ(Num(b, "hspeed"), -1);
  // Gravity is 0 during the burst, so its return marks the end.
  int burst = StepsUntil([&] { return Num(b, "gravity") != 0; }, 100);
  EXPECT_EQ(burst, 20);
  EXPECT_NEAR(Num(b, "friction"), 0.01, 1e-6);
  EXPECT_NEAR(Num(b, "hspeed"), -0.5, 0.01);  // halved, then the step's friction
  // An alarm armed by a lower alarm's event counts down in the same step: 39 steps, not 40.
  int pause = StepsUntil([&] { return Num(b, "gravity") == 0; }, 100);
  EXPECT_EQ(pause, 39);
  EXPECT_EQ(Num(b, "ready"), 1);
}

}  // namespace
