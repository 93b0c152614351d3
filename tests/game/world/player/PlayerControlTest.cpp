// The player's control: walking and jumping, the bounce, swimming, climbing and the wall slide.
#include <vector>

#include "tests/game/world/player/PlayerFixture.h"

namespace {

using playertest::kControl;
using playertest::kDown;
using playertest::kLeft;
using playertest::kRight;
using playertest::kShift;
using playertest::kUp;
using playertest::kTol;
using playertest::PlayerFixture;

using GroundControl = PlayerFixture;
using SwimControl = PlayerFixture;
using ClimbControl = PlayerFixture;

// A held jump rises with gravity 0.1, which the runner adds in the same step.
constexpr double kHeldRise = 0.1;

// The jump has three strengths, chosen by the size of hspeed whatever its sign: up to 1 gives
// -3.85, above 1 and up to 2.8 gives -4.05, and beyond that -4.5. The cases sit on both sides of
// each limit, so 2.8 and 2.81 must differ.
TEST_F(GroundControl, JumpSpeedFollowsTheRunningSpeed) {
  struct Case {
    double hspeed, vspeed;
  } cases[] = {{0, -3.85}, {1, -3.85}, {-1, -3.85}, {1.1, -4.05}, {-2, -4.05}, {2.8, -4.05}, {2.81, -4.5}, {-3, -4.5}};
  for (const Case& k : cases) {
    Fresh();
    Floor(160);
    SettledPlayer(150, 160);
    game.Record({"audio_play_sound"});
    // Set after SettledPlayer, which clears hspeed; the step that sees Shift must find this speed.
    Set("hspeed", k.hspeed);
    game.KeyDown(kShift);
    game.Step();
    // Gravity has already acted once when the speed is read: a jump at 2.81 starts at -4.5 and
    // reads -4.4.
    EXPECT_NEAR(Get("vspeed"), k.vspeed + kHeldRise, kTol) << k.hspeed;
    EXPECT_EQ(Get("state"), 2) << k.hspeed;
    EXPECT_EQ(Get("jumpnow"), 1) << k.hspeed;
    EXPECT_EQ(CallsWith("audio_play_sound", snd_jump), 1) << k.hspeed;
    game.KeyUp(kShift);
  }
}

// Gravity is 0.1 while the key stays down and 0.3 once it is released. The release also moves
// jumpnow from 1 to 2, and pressing again leaves both as they are, so the light gravity cannot be
// regained in mid-air.
TEST_F(GroundControl, AHeldJumpRisesLongerThanAReleasedOne) {
  Floor(160);
  SettledPlayer(150, 160);
  game.KeyDown(kShift);
  game.Step(2);
  EXPECT_NEAR(Get("gravity"), 0.1, kTol);
  game.KeyUp(kShift);
  game.Step();
  EXPECT_EQ(Get("jumpnow"), 2);
  EXPECT_NEAR(Get("gravity"), 0.3, kTol);
  // Pressed again in the same jump: nothing.
  game.KeyDown(kShift);
  game.Step();
  EXPECT_EQ(Get("jumpnow"), 2);
  EXPECT_NEAR(Get("gravity"), 0.3, kTol);
}

TEST_F(GroundControl, RightHeldReachesTopSpeedInFiftySteps) {
  Floor(160);
  SettledPlayer(40, 160);
  game.KeyDown(kRight);
  // Each step adds 0.06, so 49 steps give 2.94 and the fiftieth gives 3. The ten further steps
  // show that the speed then stays there.
  game.Step(49);
  EXPECT_NEAR(Get("hspeed"), 2.94, kTol);
  game.Step();
  EXPECT_NEAR(Get("hspeed"), 3, kTol);
  game.Step(10);
  EXPECT_NEAR(Get("hspeed"), 3, kTol);
  EXPECT_EQ(Get("direct"), 1);
  EXPECT_EQ(Get("state"), 1);
}

// One step is enough to read each rate. Turning takes off 0.135 and letting go 0.05, which
// slippery ground halves to 0.025. Walking there gains 0.04 instead of 0.06. Above the top speed
// another 0.025 comes off, so 3.5 becomes 3.425.
TEST_F(GroundControl, TurningAndBraking) {
  struct Case {
    const char* what;
    int key;
    double hspeed, want;
    int32_t ground;
  } cases[] = {
      {"turning round", kLeft, 2, 2 - 0.135, obj_solid},
      {"no key", -1, 2, 2 - 0.05, obj_solid},
      {"no key on slippery ground", -1, 2, 2 - 0.025, obj_slippery},
      {"walking on slippery ground", kRight, 1, 1.04, obj_slippery},
      {"above the top speed", -1, 3.5, 3.5 - 0.05 - 0.025, obj_solid},
  };
  for (const Case& k : cases) {
    Fresh();
    Block(k.ground, 0, 160, 24, 1);
    SettledPlayer(100, 160);
    Set("hspeed", k.hspeed);
    // A key of -1 means that nothing is pressed in this case.
    if (k.key > 0) game.KeyDown(k.key);
    game.Step();
    EXPECT_NEAR(Get("hspeed"), k.want, kTol) << k.what;
    if (k.key > 0) game.KeyUp(k.key);
  }
}

TEST_F(GroundControl, TheAirKeepsTheSpeedUnlessControlsAreOff) {
  struct Case {
    double disable, want;
  } cases[] = {{0, 2}, {1, 2 - 0.135}};
  for (const Case& k : cases) {
    Fresh();
    Player(100, 92);
    // No floor is made here, so after eight steps the player is falling. With controls on, the
    // speed of 2 is untouched without a key; with controls off it drops by 0.135 to 1.865, the
    // same amount as when turning on the ground.
    game.Step(8);
    Set("hspeed", 2);
    Set("disablecontrols", k.disable);
    game.Step();
    EXPECT_NEAR(Get("hspeed"), k.want, kTol) << k.disable;
  }
}

// Walking off a ledge: the ground jump lasts five steps; characters 5 and 6 then jump again.
TEST_F(GroundControl, OffALedgeTheGroundJumpLastsFiveSteps) {
  struct Case {
    double powerup;
    int step;
    bool jumps, doubled;
  } cases[] = {{1, 5, true, false}, {1, 6, false, false}, {5, 6, true, true}, {6, 6, true, true},
               {3, 6, false, false}};
  for (const Case& k : cases) {
    Fresh();
    game.SetGlobal("powerup", k.powerup);
    Player(100, 92);
    // Stops one step short, so that Shift is first seen on step number k.step: for step 5, four
    // steps of falling come first.
    game.Step(k.step - 1);
    game.Record({"audio_play_sound"});
    game.KeyDown(kShift);
    game.Step();
    // For character 1 on step 5 the speed reads -3.85 + 0.1 = -3.75. For character 5 on step 6 it
    // reads -3.85 + 0.3 = -3.55, because the heavier gravity of the fall still applies in that
    // step.
    if (k.jumps) {
      // A double jump starts after this step's gravity was chosen for the fall.
      EXPECT_NEAR(Get("vspeed"), -3.85 + (k.doubled ? 0.3 : kHeldRise), kTol) << k.powerup << " " << k.step;
    } else {
      EXPECT_GT(Get("vspeed"), 0) << k.powerup << " " << k.step;
    }
    // Only the second jump leaves a mark in doublejump, makes the obj_spinthump and plays the
    // stomp sound; the late ground jump does none of these.
    EXPECT_EQ(Get("doublejump"), k.doubled ? 1 : 0) << k.powerup;
    EXPECT_EQ(game.Count(obj_spinthump), k.doubled ? 1u : 0u) << k.powerup;
    EXPECT_EQ(CallsWith("audio_play_sound", snd_stomp), k.doubled ? 1 : 0) << k.powerup;
    game.KeyUp(kShift);
  }
}

// The grab needs powerup 1 or 2, and is refused with vuruz at 2 or while ducking. The last two
// cases use character 1, which could otherwise grab, so each shows one refusal by itself.
TEST_F(GroundControl, WallGrabForTheFirstTwoCharactersOnly) {
  struct Case {
    double powerup, vuruz, isduck;
    bool grabs;
  } cases[] = {{1, 0, 0, true},  {2, 0, 0, true},  {3, 0, 0, false}, {4, 0, 0, false}, {5, 0, 0, false},
               {6, 0, 0, false}, {7, 0, 0, false}, {8, 0, 0, false}, {1, 2, 0, false}, {1, 0, 1, false}};
  for (const Case& k : cases) {
    Fresh();
    Block(obj_solid, 160, 0, 1, 13);
    game.SetGlobal("powerup", k.powerup);
    game.SetGlobal("vuruz", k.vuruz);
    Player(155, 132);
    game.Step();
    // The first step sets the player up and lets it move, so the place beside the wall, the
    // airborne state and the fall are set only afterwards.
    Set("x", 155);  // right edge on column 159, beside the wall
    Set("state", 2);
    Set("statedelay", 6);
    Set("vspeed", 1);
    Set("isduck", k.isduck);
    game.KeyDown(kRight);
    game.Step();
    EXPECT_EQ(Get("state"), k.grabs ? 4 : 2) << k.powerup << " " << k.vuruz << " " << k.isduck;
    if (k.grabs) {
      // Right is held towards the wall, yet the player ends up facing left, away from it, and its
      // fall is stopped.
      EXPECT_EQ(Get("direct"), -1);
      EXPECT_EQ(Get("walljump"), 1);
      EXPECT_EQ(Get("vspeed"), 0);
    }
    game.KeyUp(kRight);
  }
}

// Reaches the slide by a real grab, then follows it through one step of sliding and the jump off
// the wall. The jump goes away from the wall at -3, whichever key is held: Right is still down
// here.
TEST_F(GroundControl, WallSlideAndWallJump) {
  Block(obj_solid, 160, 0, 1, 13);
  game.SetGlobal("powerup", 1);
  Player(155, 132);
  game.Step();
  Set("x", 155);
  Set("state", 2);
  Set("statedelay", 6);
  Set("vspeed", 1);
  game.KeyDown(kRight);
  game.Step();
  ASSERT_EQ(Get("state"), 4);
  // Right, towards the wall, keeps the slide at one pixel a step.
  double y = Get("y");
  game.Step();
  EXPECT_EQ(Get("state"), 4);
  EXPECT_EQ(Get("y"), y + 1);
  // Recording starts after the grab, so the sounds counted are those of the wall jump alone.
  game.Record({"audio_play_sound"});
  game.KeyDown(kShift);
  game.Step();
  EXPECT_EQ(Get("hspeed"), -3);
  EXPECT_EQ(Get("vspeed"), -3.75);
  EXPECT_EQ(Get("direct"), -1);
  EXPECT_EQ(Get("state"), 2);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_jump), 1);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_stomp), 1);
  EXPECT_EQ(game.Count(obj_spinthump), 1u);
}

TEST_F(GroundControl, TheKeyAwayFromTheWallLetsGo) {
  Block(obj_solid, 160, 0, 1, 13);
  game.SetGlobal("powerup", 2);
  Player(155, 132);
  game.Step();
  Set("x", 155);
  // The slide is set directly instead of being reached by a grab. The wall is on the right, hence
  // direct -1, and Left is the key that lets go.
  Set("state", 4);
  Set("direct", -1);
  Set("gravity", 0);
  game.KeyDown(kLeft);
  game.Step();
  EXPECT_EQ(Get("state"), 2);
  // The player is back in the air without having jumped, so jumpnow stays 0.
  EXPECT_EQ(Get("jumpnow"), 0);
}

// User event 1 gives the bounce a speed of -4 and lifts the player one pixel, from 50 to 49,
// unless a ceiling blocks it. Holding Shift makes it count as a held jump (jumpnow 1), otherwise
// as a released one (2).
TEST_F(GroundControl, TheBounce) {
  struct Case {
    const char* what;
    bool shift, ceiling;
    double jumpnow, lift;
  } cases[] = {
      {"jump key held", true, false, 1, 1},
      {"jump key up", false, false, 2, 1},
      {"under a low ceiling", false, true, 2, 0},
  };
  for (const Case& k : cases) {
    Fresh();
    if (k.ceiling) Block(obj_solid, 96, 50, 1, 1);
    Player(104, 92);  // head row 65
    game.Step();
    Set("y", 50);     // head row 55, inside the ceiling when there is one
    Set("state", 2);
    if (k.shift) game.KeyDown(kShift);
    game.Step();
    // The step just run can move the player, and the lift is measured from 50, so y is put back
    // before the event.
    Set("y", 50);
    // The event is raised without a further step, so no gravity is added and the speed can be
    // compared exactly with -4.
    UserEvent(1);
    EXPECT_EQ(Get("jumpnow"), k.jumpnow) << k.what;
    EXPECT_EQ(Get("vspeed"), -4) << k.what;
    EXPECT_EQ(Get("state"), 2) << k.what;
    EXPECT_EQ(Get("y"), 50 - k.lift) << k.what;
    if (k.shift) game.KeyUp(kShift);
  }
}

// A slide starts only when one foot corner is over the slope and the other is not. At x 125 the
// right edge is column 129, past the slope's last column 127, while at x 110 both corners are over
// it.
TEST_F(GroundControl, DownOnASlopeStartsASlide) {
  struct Case {
    const char* what;
    bool slope;
    double x;
    size_t sliders;
  } cases[] = {
      {"flat ground", false, 100, 0},
      {"one corner over the slope", true, 125, 1},
      {"both corners over the slope", true, 110, 0},
  };
  for (const Case& k : cases) {
    Fresh();
    Floor(160);
    // A slope over columns 96 to 127, rising to the right; its bottom row (159) is full.
    if (k.slope) game.Create(obj_slope_r, 96, 144);
    Player(k.x, 160);
    game.Step(2);
    Set("x", k.x);
    Set("y", k.slope ? 127 : 128);  // on the slope, the row under the feet is its bottom row
    game.Record({"instance_create"});
    game.KeyDown(kDown);
    game.Step();
    EXPECT_EQ(game.Count(obj_slider), k.sliders) << k.what;
    game.KeyUp(kDown);
  }
}

// Up strengthens the stroke and Down weakens it. The water's gravity of 0.125 is added in the same
// step, so a stroke with Up starts at -3.5 and reads -3.375.
TEST_F(SwimControl, StrokeStrengthByKey) {
  struct Case {
    int key;
    double vspeed;
  } cases[] = {{kUp, -3.5}, {kDown, -1}, {-1, -2.5}};
  for (const Case& k : cases) {
    Fresh();
    Block(obj_swim, 0, 64, 24, 8);
    Player(100, 132);
    // The player must already be swimming when Shift goes down, otherwise the key would be tested
    // as a ground or air jump.
    game.Step(10);
    ASSERT_EQ(Get("isswim"), 1);
    // The direction goes down before Shift, so that the step which makes the stroke sees both
    // keys.
    if (k.key > 0) game.KeyDown(k.key);
    game.Record({"audio_play_sound"});
    game.KeyDown(kShift);
    game.Step();
    EXPECT_NEAR(Get("vspeed"), k.vspeed + 0.125, kTol) << k.key;
    EXPECT_EQ(CallsWith("audio_play_sound", snd_swim), 1);
    game.KeyUp(kShift);
    if (k.key > 0) game.KeyUp(k.key);
  }
}

// In open water sinking and swimming sideways are both held to 1.5, and walking on the bottom to
// 0.5. The limits keep the sign, so -3 becomes -1.5.
TEST_F(SwimControl, SpeedLimitsInWaterAndOnTheBottom) {
  struct Case {
    const char* what;
    bool bottom;
    double hspeed, vspeed, wantH, wantV;
  } cases[] = {
      {"sinking fast", false, 0, 3, 0, 1.5},
      {"swimming right fast", false, 3, 0, 1.5, 0},
      {"swimming left fast", false, -3, 0, -1.5, 0},
      {"walking on the bottom", true, 1, 0, 0.5, 0},
      {"walking left on the bottom", true, -1, 0, -0.5, 0},
  };
  for (const Case& k : cases) {
    Fresh();
    Block(obj_swim, 0, 64, 24, 8);
    // The floor's top row lies inside the water, which covers rows 64 to 191, so a player standing
    // on it is still swimming.
    Floor(176);
    Player(100, k.bottom ? 176 : 132);
    game.Step(10);
    ASSERT_EQ(Get("isswim"), 1);
    Set("hspeed", k.hspeed);
    Set("vspeed", k.vspeed);
    game.KeyDown(k.hspeed < 0 ? kLeft : kRight);
    // Runs the swimming control alone. A full step would also add gravity and move the player, and
    // the limits could not be read directly.
    UserEvent(3);
    EXPECT_NEAR(Get("hspeed"), k.wantH, kTol) << k.what;
    EXPECT_NEAR(Get("vspeed"), k.wantV, kTol) << k.what;
    game.KeyUp(k.hspeed < 0 ? kLeft : kRight);
  }
}

// The player is marked as swimming by hand while it is outside the water, so the next step finds
// that it has left. Through the surface it makes one splash, through the side none, and a held
// Shift turns the exit into a jump.
TEST_F(SwimControl, LeavingTheWater) {
  struct Case {
    const char* what;
    bool side, shift;
    size_t splashes;
    double jumpnow;
  } cases[] = {
      {"through the surface, Shift held", false, true, 1, 1},
      {"through the surface", false, false, 1, 0},
      {"through the side", true, false, 0, 0},
  };
  for (const Case& k : cases) {
    Fresh();
    if (k.side) {
      Block(obj_swim, 0, 64, 5, 8);  // columns 0 to 79
    } else {
      Block(obj_swim, 0, 100, 24, 6);
    }
    Player(100, 100);  // bottom row 99
    game.Step();
    // At y 68 the feet are on row 99, just above water starting at row 100. In the side case the
    // water spans rows 64 to 191 but ends at column 79, so the player at x 100 is beside it.
    Set("y", 68);
    Set("isswim", 1);
    Set("doublejump", 1);
    if (k.shift) game.KeyDown(kShift);
    game.Step();
    EXPECT_EQ(Get("isswim"), 0) << k.what;
    EXPECT_EQ(Get("doublejump"), 0) << k.what;
    EXPECT_EQ(Get("jumpnow"), k.jumpnow) << k.what;
    EXPECT_EQ(game.Count(obj_smoke), k.splashes) << k.what;
    if (k.shift) {
      // This jump still gets the water's gravity in its first step: -3.85 + 0.125 = -3.725.
      EXPECT_NEAR(Get("vspeed"), -3.85 + 0.125, kTol);
      game.KeyUp(kShift);
    }
  }
}

TEST_F(SwimControl, OnlyTheShoeKeepsTheStompStyleInWater) {
  for (double vuruz : {0.0, 2.0}) {
    Fresh();
    Block(obj_swim, 0, 64, 24, 8);
    game.SetGlobal("vuruz", vuruz);
    Player(100, 132);
    game.Step(2);
    // The swimming control clears this flag, except when vuruz is 2.
    Set("stompstyle", 1);
    UserEvent(3);
    EXPECT_EQ(Get("stompstyle"), vuruz == 2 ? 1 : 0) << vuruz;
  }
}

// Opposite keys cancel each other, and two keys on different axes move the player diagonally at
// one pixel on each. Only Left or Right alone on its axis turns the player; Up and Down leave
// direct at 1.
TEST_F(ClimbControl, KeysMoveAtOnePixelAStep) {
  struct Case {
    std::vector<int> keys;
    double hspeed, vspeed, direct;
  } cases[] = {
      {{kLeft}, -1, 0, -1},        {{kRight}, 1, 0, 1},         {{kUp}, 0, -1, 1},
      {{kDown}, 0, 1, 1},          {{kLeft, kRight}, 0, 0, 1}, {{kUp, kDown}, 0, 0, 1},
      {{kRight, kUp}, 1, -1, 1},
  };
  for (const Case& k : cases) {
    Fresh();
    Block(obj_climb, 64, 32, 6, 8);
    Player(112, 132);
    game.Step();
    Set("state", 3);
    Set("gravity", 0);
    // Speed is the length of the motion, so setting it to 0 clears both hspeed and vspeed left
    // from the first step.
    Set("speed", 0);
    for (int key : k.keys) game.KeyDown(key);
    game.Step();
    EXPECT_EQ(Get("hspeed"), k.hspeed) << k.keys.size() << " " << k.keys[0];
    EXPECT_EQ(Get("vspeed"), k.vspeed) << k.keys.size() << " " << k.keys[0];
    EXPECT_EQ(Get("direct"), k.direct) << k.keys.size() << " " << k.keys[0];
    EXPECT_EQ(Get("state"), 3);
    for (int key : k.keys) game.KeyUp(key);
  }
}

// Shift ends the climb with a jump that counts as held, and the 1 that Right gives sideways is not
// lost.
TEST_F(ClimbControl, JumpingOffKeepsTheSidewaysSpeed) {
  Block(obj_climb, 64, 32, 6, 8);
  Player(112, 132);
  game.Step();
  Set("state", 3);
  Set("gravity", 0);
  game.KeyDown(kRight);
  game.KeyDown(kShift);
  game.Step();
  EXPECT_EQ(Get("vspeed"), -3.75);
  EXPECT_EQ(Get("hspeed"), 1);
  EXPECT_EQ(Get("state"), 2);
  EXPECT_EQ(Get("jumpnow"), 1);
}

TEST_F(ClimbControl, LeavingTheClimbableAreaEndsTheClimb) {
  Block(obj_climb, 64, 32, 1, 8);
  // The area covers only columns 64 to 79, so at x 200 the player climbs on nothing and the next
  // step must end it.
  Player(200, 132);
  game.Step();
  Set("state", 3);
  Set("gravity", 0);
  game.Step();
  EXPECT_EQ(Get("state"), 0);
  EXPECT_EQ(Get("gravity"), 0);
  game.Step();
  EXPECT_NEAR(Get("gravity"), 0.3, kTol);  // the ground and air control starts the fall
}

TEST_F(ClimbControl, ControlsOffHangsStill) {
  Block(obj_climb, 64, 32, 6, 8);
  Player(112, 132);
  game.Step();
  Set("state", 3);
  Set("gravity", 0);
  // A sideways speed and a held Shift are both present, so the test shows that the motion is
  // stopped and the jump ignored, not merely that nothing was asked for.
  Set("hspeed", 1);
  Set("disablecontrols", 1);
  game.KeyDown(kShift);
  game.Step();
  EXPECT_EQ(Get("speed"), 0);
  EXPECT_EQ(Get("state"), 3);
}

TEST_F(ClimbControl, ControlPunchesOnlyThroughANet) {
  struct Case {
    int32_t area;
    double netsmack;
  } cases[] = {{obj_climb_net, 1}, {obj_climb, 0}};
  for (const Case& k : cases) {
    Fresh();
    Block(k.area, 64, 32, 6, 8);
    Player(112, 132);
    game.Step();
    Set("state", 3);
    Set("gravity", 0);
    game.Record({"audio_play_sound"});
    game.KeyDown(kControl);
    game.Step();
    EXPECT_EQ(Get("netsmack"), k.netsmack) << k.area;
    EXPECT_EQ(CallsWith("audio_play_sound", snd_bump), k.netsmack == 1 ? 1 : 0) << k.area;
    game.KeyUp(kControl);
    // The punch is over within two steps of letting go of the key.
    game.Step(2);
    EXPECT_EQ(Get("netsmack"), 0) << k.area;
  }
}

}  // namespace
