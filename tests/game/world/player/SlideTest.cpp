// The slide down slopes and the run along walls and ceilings.
#include <gtest/gtest.h>

#include "tests/game/world/player/PlayerStandIn.h"

namespace {

using harness::Value;
using standin::kDown;
using standin::kRight;
using standin::kShift;

// Speeds are kept in single precision; the game compares within this tolerance.
constexpr double kTolerance = 1e-5;

// Fixture for the slider that stands in for the player during a slide. Start puts both at the same
// spot, so the limits worked out in the tests hold for either box. Tests that loop over cases keep
// one game running, so they destroy what a case made before the next one starts.
class Slide : public standin::Section {
 protected:
  // The player on its floor at (100, 100), moving at `hspeed`, and the slider it makes. The slide's
  // box is the player's: x 95 to 104, y 105 to 131.
  CInstance* Start(double hspeed, double direct = 1) {
    // The player's speed and facing are set before the slider is created, because the slider
    // copies them at that moment. Down stays held afterwards, since letting go of it ends the
    // slide.
    player = Player(100, 100);
    game.SetVar(player, "hspeed", hspeed);
    game.SetVar(player, "direct", direct);
    game.KeyDown(kDown);
    return game.Create(obj_slider, 100, 100);
  }
  // A slope piece in the floor whose top pixels lie under the box's right (or left) bottom corner.
  void SlopeUnder(bool right) {
    // The pieces are 16 wide, so the one at 89 ends at 89 + 15 = 104, the box's right edge, while
    // the other begins at 95, its left edge. Row 132 is the first one below the box's bottom at
    // 131.
    if (right)
      game.Create(obj_slope_sr, 89, 132);  // rising to the right: its top-right pixels
    else
      game.Create(obj_slope_sl, 95, 132);  // rising to the left: its top-left pixels
  }
  CInstance* player = nullptr;
};

TEST_F(Slide, TakesOverThePlayersSpeedFacingAndKeys) {
  // Recording has to begin before Start, because the skid sound is stopped while the slider is
  // being created.
  game.Record({"audio_stop_sound"});
  CInstance* slider = Start(2, -1);
  EXPECT_EQ(game.Var(player, "invincible").real(), 1);
  EXPECT_EQ(game.Var(player, "disablecontrols").real(), 1);
  EXPECT_EQ(game.Var(player, "skidnow").real(), 2);
  EXPECT_EQ(game.Var(slider, "hspeed").real(), 2);
  EXPECT_EQ(game.Var(slider, "direct").real(), -1);
  EXPECT_EQ(game.Var(slider, "sprite_index").real(), game.Script("scr_zazevslide").real());
  EXPECT_EQ(Alarm(slider, 0), 8);
  EXPECT_EQ(CallsWith("audio_stop_sound", snd_skid), 1u);
}

TEST_F(Slide, ReleasingDownEndsItAndGivesThePlayerBackItsControls) {
  Start(2);
  // An odd value put in mid-slide shows that the end writes a fixed 0 and does not restore a
  // remembered value.
  game.SetVar(player, "invincible", -1);
  game.Step(3);
  EXPECT_EQ(game.Count(obj_slider), 1u);
  game.KeyUp(kDown);
  game.Step();
  EXPECT_EQ(game.Count(obj_slider), 0u);
  EXPECT_EQ(game.Var(player, "invincible").real(), 0) << "whatever it was before the slide";
  EXPECT_EQ(game.Var(player, "disablecontrols").real(), 0);
  EXPECT_EQ(game.Var(player, "skidnow").real(), 0);
}

// A piece rising to the right pushes left and one rising to the left pushes right: from 0, three
// steps give 0.1 + 0.1 + 0.1 = 0.3 either way. From -2.95 one push would reach -3.05, which is
// held at -3, and a slide already at -3 stays there.
TEST_F(Slide, SlopesPushByATenthAStepUpToThree) {
  struct Case {
    bool right;
    double start;
    int steps;
    double after;
  };
  const Case cases[] = {{true, 0, 3, -0.3}, {false, 0, 3, 0.3}, {true, -2.95, 1, -3}, {false, 2.95, 1, 3},
                        {true, -3, 1, -3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.right << " " << k.start);
    SlopeUnder(k.right);
    CInstance* slider = Start(k.start);
    game.Step(k.steps);
    ASSERT_EQ(game.Count(obj_slider), 1u);
    EXPECT_NEAR(game.Var(slider, "hspeed").real(), k.after, kTolerance);
    EXPECT_EQ(game.Var(slider, "friction").real(), 0) << "no braking on a slope";
    game.Builtin("instance_destroy", {}, slider);
    // Slopes, player and floor all go, or the next case would slide over the pieces left by this
    // one.
    for (int32_t object : {obj_slopeparent, obj_zazev, obj_solid})
      while (CInstance* i = game.First(object)) game.Builtin("instance_destroy", {}, i);
  }
}

// Braking takes 0.1 a step, so 1 falls to 0.5 after five steps and to about 0 after ten. The tenth
// step's check still sees about 0.1 and lets the slide go on; the eleventh sees about 0 and ends
// it.
TEST_F(Slide, BrakesOnFlatGroundAndEndsBelowFiveHundredths) {
  CInstance* slider = Start(1);
  game.Step(5);
  EXPECT_NEAR(game.Var(slider, "hspeed").real(), 0.5, kTolerance);
  game.Step(5);
  EXPECT_EQ(game.Count(obj_slider), 1u) << "checked before this step's braking";
  game.Step();
  EXPECT_EQ(game.Count(obj_slider), 0u);
  EXPECT_EQ(game.Var(player, "disablecontrols").real(), 0);
}

TEST_F(Slide, NoBrakingInTheAir) {
  for (double state : {0.0, 1.0, 2.0, 3.0}) {
    SCOPED_TRACE(state);
    CInstance* slider = Start(1);
    game.Step();
    game.SetVar(player, "state", state);
    // Running just the slider's step event makes it read the state set above, before the player's
    // own step could change it.
    Perform(slider, standin::kEvStep, 0);
    EXPECT_FLOAT_EQ(game.Var(slider, "friction").real(), state < 2 ? 0.1 : 0);
    game.Builtin("instance_destroy", {}, slider);
    game.Builtin("instance_destroy", {}, player);
  }
}

// The left limit is 95 - 1 - 2 = 92. A wall is 16 wide, so one at 77 reaches 92 and ends the
// slide, while one at 76 stops at 91 and does not.
TEST_F(Slide, AWallWithinTheNextStepsTravelEndsIt) {
  struct Case {
    double hspeed, wallX;
    bool ends;
  };
  // Right: box right 104, the test looks up to 104 + 1 + 2. Left: box left 95, down to 95 - 1 - 2.
  const Case cases[] = {{2, 107, true}, {2, 108, false}, {-2, 77, true}, {-2, 76, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.wallX);
    CInstance* wall = game.Create(obj_solid, k.wallX, 100);
    Start(k.hspeed);
    game.Step();
    EXPECT_EQ(game.Count(obj_slider), k.ends ? 0u : 1u);
    game.Builtin("instance_destroy", {}, wall);
    for (int32_t object : {obj_slider, obj_zazev, obj_solid})
      while (CInstance* i = game.First(object)) game.Builtin("instance_destroy", {}, i);
  }
}

TEST_F(Slide, HitsEnemiesThatAreNotTooHard) {
  for (double hardness : {0.0, 98.0, 99.0, 200.0}) {
    SCOPED_TRACE(hardness);
    // At 0.5 the slide brakes to 0.4 and 0.3 over the two steps, well above the speed at which it
    // ends, so both steps can hit.
    CInstance* slider = Start(0.5);
    CInstance* enemy = game.Create(obj_enemyparent, 96, 110);
    game.SetVar(enemy, "hardness", hardness);
    game.Record({"event_user"});
    game.ClearCalls();
    game.Step(2);
    EXPECT_EQ(CallsWith("event_user", 0), hardness < 99 ? 2u : 0u) << "every step of overlap";
    for (CInstance* i : {slider, enemy, player}) game.Builtin("instance_destroy", {}, i);
  }
}

// The slope lies under the right corner alone, so one puff is expected. The alarm is run directly
// and must set itself to 8 again, which is what keeps the dust coming.
TEST_F(Slide, SlopesUnderTheCornersRaiseDustEveryEightSteps) {
  SlopeUnder(true);
  CInstance* slider = Start(0);
  game.SetVar(slider, "x", 100);
  game.Record({"instance_create"});
  game.ClearCalls();
  Perform(slider, standin::kEvAlarm, 0);
  ASSERT_EQ(Made(obj_smoke), 1u);
  const harness::Call& puff = game.Calls().front();
  EXPECT_EQ(puff.args[0].real(), 101);
  EXPECT_EQ(puff.args[1].real(), 124);
  EXPECT_EQ(Alarm(slider, 0), 8);
}

// Fixture for the runner that replaces the player on a wall. It needs an existing player, which it
// hides and carries along and which gets the controls back when the run ends.
class WallRun : public standin::Section {
 protected:
  // A wall on the right from x 116 (the runner's box ends at x + 15) and the runner at (100, 150)
  // going up it; the player without a floor of its own.
  CInstance* Start() {
    // Thirteen blocks of 16 cover y 0 to 208, so the runs started here end by key or speed before
    // the wall does.
    Solid(116, 0, 1, 13);
    player = Player(100, 148, false);
    return game.Create(obj_wallrunner, 100, 150);
  }
  CInstance* player = nullptr;
};

TEST_F(WallRun, HidesThePlayerAndPinsItToTheRunner) {
  CInstance* runner = Start();
  EXPECT_FALSE(game.Var(player, "visible").truth());
  EXPECT_EQ(game.Var(player, "disablecontrols").real(), 1);
  EXPECT_EQ(game.Var(runner, "direction").real(), 90);
  EXPECT_EQ(game.Var(runner, "speed").real(), 3);
  EXPECT_EQ(game.Var(runner, "direct").real(), 1);
  game.KeyDown(kRight);
  game.Step(10);
  EXPECT_NEAR(game.Var(runner, "speed").real(), 3, kTolerance) << "the key held keeps 3";
  EXPECT_EQ(game.Var(runner, "y").real(), 150 - 30);
  EXPECT_EQ(game.Var(player, "x").real(), 100);
  // 2 above the runner as it stood before moving (the player's own step may add its gravity).
  EXPECT_NEAR(game.Var(player, "y").real(), 150 - 27 - 2, 1);
}

// Ten steps take 10 * 0.05 = 0.5 off the speed. After 28 steps it is 3 - 1.4 = 1.6, the slowest
// that still runs, and the 29th step ends the run.
TEST_F(WallRun, ReleasedItSlowsByFiveHundredthsAndEndsBelowOnePointSix) {
  CInstance* runner = Start();
  game.Step(10);
  EXPECT_NEAR(game.Var(runner, "speed").real(), 3 - 0.5, kTolerance);
  game.Step(18);
  ASSERT_EQ(game.Count(obj_wallrunner), 1u) << "1.6 still runs";
  game.Step();
  EXPECT_EQ(game.Count(obj_wallrunner), 0u);
  EXPECT_TRUE(game.Var(player, "visible").truth());
  EXPECT_EQ(game.Var(player, "disablecontrols").real(), 0);
  EXPECT_EQ(game.Var(player, "direct").real(), 1) << "the run ended going up";
}

TEST_F(WallRun, ShiftJumpsOffAwayFromTheWall) {
  game.Record({"audio_play_sound"});
  Start();
  game.KeyDown(kRight);
  game.Step(3);
  game.KeyDown(kShift);
  game.Step();
  EXPECT_EQ(game.Count(obj_wallrunner), 0u);
  EXPECT_EQ(game.Var(player, "hspeed").real(), -3);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_jump), 1u);
}

// Start is not used because its wall reaches up to y 0. The climbing speed turns into speed to the
// right, towards the side the wall was on.
TEST_F(WallRun, TheTopOfAWallThrowsThePlayerOverAtTheClimbingSpeed) {
  Solid(116, 112, 1, 6);  // the wall's top at y 112
  player = Player(100, 148, false);
  CInstance* runner = game.Create(obj_wallrunner, 100, 150);
  game.KeyDown(kRight);
  // The bound keeps a runner that never leaves the wall from hanging the test: the counter then
  // passes 40 and the check below fails.
  int steps = 0;
  while (game.Count(obj_wallrunner) > 0 && steps++ < 40) game.Step();
  EXPECT_EQ(game.Count(obj_wallrunner), 0u);
  EXPECT_LT(steps, 40);
  // The step's speed-up comes before the wall's end is seen, and the cap after it.
  EXPECT_NEAR(game.Var(player, "hspeed").real(), 3.1, kTolerance) << "over the edge";
  (void)runner;
}

TEST_F(WallRun, TheRunnerIsDrawnTurnedToItsSurface) {
  struct Case {
    double direct, direction, dx, dy, xscale, angle;
  };
  // With direct 1 the angle equals the direction. With direct -1 the sprite is mirrored and the
  // angle is half a turn further: 90 gives 270, 0 gives 180, and 270 gives 450 - 360 = 90.
  const Case cases[] = {{1, 90, -16, 16, 1, 90},   {1, 180, 0, 32, 1, 180},   {1, 270, 16, 16, 1, 270},
                        {-1, 90, 16, 16, -1, 270}, {-1, 0, 0, 32, -1, 180},   {-1, 270, -16, 16, -1, 90}};
  player = Player(300, 20, false);
  game.SetVar(player, "image_alpha", 0.5);
  CInstance* runner = game.Create(obj_wallrunner, 100, 50);
  game.SetVar(runner, "speed", 0);
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.direct << " " << k.direction);
    game.SetVar(runner, "direct", k.direct);
    game.SetVar(runner, "direction", k.direction);
    // The fraction shows that the position is rounded before the offset is added: 100.4 is drawn
    // from 100.
    game.SetVar(runner, "x", 100.4);
    game.SetVar(runner, "y", 50);
    game.Record({"draw_sprite_ext"});
    game.ClearCalls();
    Perform(runner, standin::kEvDraw, 0);
    ASSERT_EQ(game.Calls().size(), 1u);
    const harness::Call& draw = game.Calls().front();
    EXPECT_EQ(draw.args[2].real(), 100 + k.dx);
    EXPECT_EQ(draw.args[3].real(), 50 + k.dy);
    EXPECT_EQ(draw.args[4].real(), k.xscale);
    EXPECT_EQ(draw.args[6].real(), k.angle);
    EXPECT_EQ(draw.args[8].real(), 0.5) << "the player's alpha";
  }
}

}  // namespace
