// The player object's start, alarms and lifecycle, and its step against the level's geometry.
#include <cmath>

#include "tests/game/world/player/PlayerFixture.h"

namespace {

using playertest::kDown;
using playertest::kRight;
using playertest::kShift;
using playertest::kTol;
using playertest::PlayerFixture;

using PlayerObject = PlayerFixture;
using PlayerStep = PlayerFixture;

// The global is moved rather than copied: the new player takes the value into holding and the
// global goes back to 0, so a later player does not start with the same load.
TEST_F(PlayerObject, CarriesWhatTheLastSectionHandedOver) {
  struct Case {
    double shallihold, holding;
  } cases[] = {{0, 0}, {2, 2}, {3, 3}};
  for (const Case& k : cases) {
    game.SetGlobal("shallihold", k.shallihold);
    Player(100, 160);
    EXPECT_EQ(Get("holding"), k.holding) << k.shallihold;
    EXPECT_EQ(game.Global("shallihold").real(), 0) << k.shallihold;
    EXPECT_EQ(Get("damage"), 1);
    EXPECT_EQ(Get("direct"), 1);
    game.Builtin("instance_destroy", {}, player);
    game.Step();
  }
}

// The dust alarm has a fixed start of 8, but the bubble alarm varies from player to player, so the
// test can only pin its range, 24 to 120, and that it is a whole number of steps.
TEST_F(PlayerObject, BubbleAndDustAlarmsRunFromTheStart) {
  Player(100, 160);
  EXPECT_EQ(game.VarAt(player, "alarm", 5).real(), 8);
  double bubble = game.VarAt(player, "alarm", 7).real();
  EXPECT_GE(bubble, 24);
  EXPECT_LE(bubble, 120);
  EXPECT_EQ(bubble, std::round(bubble));
}

// Only the exact value 1 counts as skidding here; 2 is nonzero and still must not stop the sound.
TEST_F(PlayerObject, DestroyStopsTheSkidSoundOnlyWhileSkidding) {
  for (double skidnow : {1.0, 0.0, 2.0}) {
    Player(100, 160);
    Set("skidnow", skidnow);
    game.Record({"audio_stop_sound"});
    game.Builtin("instance_destroy", {}, player);
    EXPECT_EQ(CallsWith("audio_stop_sound", snd_skid), skidnow == 1 ? 1 : 0) << skidnow;
    game.ClearCalls();
    game.Step();
  }
}

TEST_F(PlayerObject, RoomEndDestroysThePlayer) {
  Floor(160);
  Player(100, 160);
  // The restart takes effect at the end of a step, so the game has to run on before the player can
  // be counted.
  game.Builtin("room_restart");
  game.Step(2);
  EXPECT_EQ(game.Count(obj_zazev), 0u);
}

// State 4 swaps the sides: direction 1 puts the dust at x + 1 in state 0 but at x - 8 in state 4,
// and direction -1 does the reverse.
TEST_F(PlayerObject, SkidDustLiesOnTheSideTheSkidGoes) {
  struct Case {
    double direct, state, dx;
  } cases[] = {{1, 0, 1}, {-1, 0, -8}, {1, 4, -8}, {-1, 4, 1}};
  Player(100, 160);
  for (const Case& k : cases) {
    // Dust from the previous case has to go first, since the check below expects exactly one puff
    // and reads the first one found.
    for (CInstance* puff : game.Instances(obj_smoke)) game.Builtin("instance_destroy", {}, puff);
    game.Step();
    Set("skidnow", 1);
    Set("direct", k.direct);
    Set("state", k.state);
    double x = Get("x"), y = Get("y");
    // Event type 2 is an alarm, so this runs alarm 5 at once instead of waiting out its 8 steps.
    // The event sets the alarm to 8 again itself, which is checked after each case.
    game.Builtin("event_perform", {2, 5}, player);
    ASSERT_EQ(game.Count(obj_smoke), 1u);
    CInstance* puff = game.First(obj_smoke);
    EXPECT_EQ(game.Var(puff, "x").real(), x + k.dx) << k.direct << " " << k.state;
    EXPECT_EQ(game.Var(puff, "y").real(), y + 24);
    EXPECT_EQ(game.Var(puff, "sprite_index").real(), spr_skidsmoke);
    EXPECT_EQ(game.Var(puff, "depth").real(), -6);
    EXPECT_EQ(game.VarAt(player, "alarm", 5).real(), 8);
  }
  // Not skidding: no dust, but the alarm runs on.
  for (CInstance* puff : game.Instances(obj_smoke)) game.Builtin("instance_destroy", {}, puff);
  game.Step();
  Set("skidnow", 0);
  game.Builtin("event_perform", {2, 5}, player);
  EXPECT_EQ(game.Count(obj_smoke), 0u);
  EXPECT_EQ(game.VarAt(player, "alarm", 5).real(), 8);
}

// The same alarm event runs twice, first dry and then with isswim set, so the water alone decides
// whether a bubble appears. Facing left, the bubble starts 8 pixels left of the player's x, and
// the alarm gets a new time from the same range as at the start.
TEST_F(PlayerObject, BubblesOnlyInWater) {
  Player(100, 160);
  Set("direct", -1);
  game.Builtin("event_perform", {2, 7}, player);
  EXPECT_EQ(game.Count(obj_bubble), 0u);
  Set("isswim", 1);
  game.Builtin("event_perform", {2, 7}, player);
  ASSERT_EQ(game.Count(obj_bubble), 1u);
  EXPECT_EQ(game.Var(game.First(obj_bubble), "x").real(), 100 - 2 - 6);
  EXPECT_EQ(game.Var(game.First(obj_bubble), "y").real(), game.Var(player, "bbox_top").real() + 7);
  double again = game.VarAt(player, "alarm", 7).real();
  EXPECT_GE(again, 24);
  EXPECT_LE(again, 120);
}

// Falling at `vspeed` onto a surface whose top is row 160, the feet `above` rows above it.
TEST_F(PlayerStep, LandsOnASurfaceItCameDownOnto) {
  // A positive `above` leaves a gap, a negative one puts the feet inside the surface. With -5 the
  // player's y is 160 + 5 - 32 = 133 and its bottom row 164, which still lands; with -6 the bottom
  // row is 165 and it falls on.
  struct Case {
    const char* what;
    int32_t surface;
    double above, vspeed;
    bool blocker, lands;
  } cases[] = {
      {"one-way top, 3 above", obj_solidtop, 3, 6, false, true},
      {"solid, bottom row 4 inside", obj_solid, -5, 2, false, true},
      {"solid, bottom row 5 inside", obj_solid, -6, 2, false, false},
      {"a solid between head and top", obj_solidtop, 3, 6, true, false},
  };
  for (const Case& k : cases) {
    Fresh();
    Block(k.surface, 96, 160);
    // The blocker lies directly on the surface and fills rows 144 to 159, where the player's body
    // is, so the one-way top must not catch it.
    if (k.blocker) Block(obj_solid, 96, 144);
    Player(104, 160 - k.above);
    // The fresh player may move in this first step, so its position, speeds and state are written
    // afterwards and the next step starts from exact values.
    game.Step();
    Set("state", 2);
    Set("statedelay", 6);
    Set("y", 160 - k.above - 32);
    Set("vspeed", k.vspeed);
    Set("gravity", 0.3);
    game.Step();
    // Landed means the bottom row is 159, directly on the surface, which is y 128 with both
    // vertical speed and gravity cleared. Otherwise the player must have moved down and still be
    // falling.
    if (k.lands) {
      EXPECT_EQ(Get("y"), 128) << k.what;
      EXPECT_EQ(Get("vspeed"), 0) << k.what;
      EXPECT_EQ(Get("gravity"), 0) << k.what;
    } else {
      EXPECT_GT(Get("y"), 160 - k.above - 32) << k.what;
      EXPECT_GT(Get("vspeed"), 0) << k.what;
    }
  }
}

// The feet start three rows above a one-way top, the same approach that lands in the test above.
// The landing has to clear all three jump variables, or the next jump would begin in the middle of
// an old one.
TEST_F(PlayerStep, LandingEndsTheJumpPhases) {
  Block(obj_solidtop, 96, 160);
  Player(104, 157);
  game.Step();
  Set("y", 125);
  Set("state", 2);
  Set("vspeed", 4);
  Set("gravity", 0.3);
  Set("jumpnow", 2);
  Set("walljump", 1);
  Set("doublejump", 1);
  game.Step();
  EXPECT_EQ(Get("y"), 128);
  EXPECT_EQ(Get("jumpnow"), 0);
  EXPECT_EQ(Get("walljump"), 0);
  EXPECT_EQ(Get("doublejump"), 0);
}

// A slope over columns 96 to 127 rising to the right: at column 96 + o its top row is
// 144 + ceil((30 - o) / 2).
TEST_F(PlayerStep, RisingOutOfASlope) {
  // A slow rise of 0.8 is still put on the slope, but a rise of 3 counts as leaving it and gets no
  // push.
  struct Case {
    double vspeed;
    bool pushed;
  } cases[] = {{0, true}, {2, true}, {-0.8, true}, {-3, false}};
  for (const Case& k : cases) {
    Fresh();
    game.Create(obj_slope_r, 96, 144);
    Player(120, 100);
    game.Step();
    Set("x", 120);   // columns 115 to 124: the highest slope row under the box is 145
    Set("y", 119);   // bottom row 150
    Set("vspeed", k.vspeed);
    Set("gravity", 0);
    Set("state", 0);
    game.Step();
    if (k.pushed) {
      // Bottom row 144, right above the slope; then a rise goes on by its speed.
      double rise = k.vspeed > 0 ? 0 : k.vspeed;
      EXPECT_NEAR(Get("y"), 113 + rise, kTol) << k.vspeed;
      EXPECT_NEAR(Get("vspeed"), rise, kTol) << k.vspeed;
    } else {
      // Without a push the rise gives 119 - 3 = 116. A push to 113 followed by the same rise would
      // end at 110, so 115 tells the two apart.
      EXPECT_GT(Get("y"), 115) << k.vspeed;
    }
  }
}

TEST_F(PlayerStep, WalkingDownASlopeFollowsIt) {
  // State 1 walks and state 0 stands. A y of -1 means that no exact place is expected, just that
  // the player has not been pulled down to the slope.
  struct Case {
    double state, y;
  } cases[] = {{1, 117}, {0, -1}};
  for (const Case& k : cases) {
    Fresh();
    game.Create(obj_slope_r, 96, 144);
    Player(112, 100);
    game.Step();
    Set("x", 112);  // columns 107 to 116: the slope's highest row under the box is 149
    Set("y", 115);  // bottom row 146, three rows above it
    Set("vspeed", 0);
    Set("gravity", 0);
    Set("state", k.state);
    game.Step();
    if (k.y > 0) {
      // Traced: y 115 + 4 = 119 puts the bottom row at 150, inside the slope. Moving up until the
      // bottom row is 148, one above the slope's row 149, gives y 117.
      EXPECT_EQ(Get("y"), k.y) << k.state;  // down 4, then back up onto the slope's top row
    } else {
      EXPECT_LT(Get("y"), 116) << k.state;  // standing still: it only starts to fall
    }
  }
}

// The ledge covers rows 121 to 136 and the standing head is at row 133, so just the top four rows
// of the body meet it and the player walks through. The full wall covers rows 96 to 159 and stops
// it.
TEST_F(PlayerStep, AWallStopsTheBodyButNotAtHeadHeight) {
  struct Case {
    const char* what;
    double wallTop, wallRows;
    bool stops;
  } cases[] = {
      {"a full wall", 96, 4, true},
      {"a ledge over the top four rows", 137 - 16, 1, false},
  };
  for (const Case& k : cases) {
    Fresh();
    Floor(160);
    Block(obj_solid, 160, k.wallTop, 1, k.wallRows);
    SettledPlayer(140, 160);
    game.KeyDown(kRight);
    game.Step(40);
    if (k.stops) {
      EXPECT_EQ(game.Var(player, "bbox_right").real(), 159) << k.what;
      EXPECT_EQ(Get("hspeed"), 0) << k.what;
    } else {
      // The ledge ends at column 175 and the box begins 5 left of x, so beyond 180 the whole body
      // has passed it.
      EXPECT_GT(Get("x"), 180) << k.what;
    }
    game.KeyUp(kRight);
  }
}

TEST_F(PlayerStep, AJumpIntoACeilingBumpsOnce) {
  Floor(160);
  Block(obj_solid, 80, 100, 4, 1);  // rows 100 to 115; the head is at row 133
  SettledPlayer(104, 160);
  game.Record({"audio_play_sound"});
  game.KeyDown(kShift);
  bool bumped = false;
  // The step in which the head meets the ceiling is not fixed in the test, so it runs until the
  // first bump sound and gives up after 20 steps.
  for (int i = 0; i < 20 && !bumped; ++i) {
    game.Step();
    bumped = CallsWith("audio_play_sound", snd_bump) > 0;
  }
  ASSERT_TRUE(bumped);
  EXPECT_EQ(Get("jumpnow"), 2);
  EXPECT_EQ(game.Var(player, "bbox_top").real(), 115);  // pushed down to the ceiling's last row
  // The jump key stays down through these steps. The count must still be 1 and the player back on
  // the floor, so holding the key neither repeats the bump nor starts another jump.
  game.Step(40);
  EXPECT_EQ(CallsWith("audio_play_sound", snd_bump), 1);
  EXPECT_EQ(Get("y"), 128);
}

// The same push to the ceiling's last row as for a jump, but without the sound and without ending
// the climb: only the upward speed is taken away, although the up key is held.
TEST_F(PlayerStep, AClimbingPlayerIsPushedOutOfACeilingSilently) {
  Block(obj_climb, 96, 96, 1, 5);
  Block(obj_solid, 80, 100, 4, 1);
  Player(104, 149);  // head at row 122
  game.Step();
  Set("state", 3);
  Set("y", 110);     // head at row 115, inside the ceiling
  Set("vspeed", -1);
  Set("gravity", 0);
  game.Record({"audio_play_sound"});
  game.KeyDown(playertest::kUp);
  game.Step();
  EXPECT_EQ(CallsWith("audio_play_sound", snd_bump), 0);
  EXPECT_EQ(game.Var(player, "bbox_top").real(), 115);
  EXPECT_EQ(Get("vspeed"), 0);
  EXPECT_EQ(Get("state"), 3);
}

// Falling out is judged by the head, which is 5 rows below y. At y = height - 5 the head is on row
// height and the player lives; one pixel lower it dies, and protection does not help. Upward there
// is no death, y is just held at -96.
TEST_F(PlayerStep, RoomBounds) {
  double height = game.Global("room_height").real();
  struct Case {
    const char* what;
    double y, invincible;
    double wantY;  // -1: only alive
    bool dies;
  } cases[] = {
      {"far above", -200, 0, -96, false},
      {"top row on the room's height", height - 5, 0, -1, false},
      {"one pixel lower", height - 4, 0, -1, true},
      {"one pixel lower while protected", height - 4, 1, -1, true},
  };
  for (const Case& k : cases) {
    Fresh();
    Player(100, 100);
    game.Step();
    Set("y", k.y);
    Set("vspeed", 0);
    Set("invincible", k.invincible);
    game.Step();
    if (k.dies) {
      EXPECT_EQ(game.Count(obj_zazev), 0u) << k.what;
      EXPECT_EQ(game.Count(obj_deadzazev), 1u) << k.what;
      EXPECT_EQ(game.Global("health").real(), 0) << k.what;
    } else {
      ASSERT_EQ(game.Count(obj_zazev), 1u) << k.what;
      EXPECT_EQ(game.Global("health").real(), 25) << k.what;
      // Put back, then moved by one step's gravity.
      if (k.wantY != -1) { EXPECT_NEAR(Get("y"), k.wantY + 0.3, kTol) << k.what; }
    }
  }
}

TEST_F(PlayerStep, ADuckUnderALowCeilingLastsUntilThereIsRoom) {
  Floor(160);
  // The ceiling ends at column 271, so moving the player to x 300 later in the test puts it clear
  // of it.
  Block(obj_solid, 176, 120, 6, 1);  // rows 120 to 135: the standing head (row 133) does not fit
  SettledPlayer(168, 160);
  game.KeyDown(kDown);
  game.Step(2);
  EXPECT_EQ(Get("isduck"), 1);
  Set("hspeed", 2.5);
  game.Step(12);
  // The whole box must be under the ceiling before the key is released, otherwise the player might
  // stand up and the check after it would prove nothing.
  ASSERT_GT(game.Var(player, "bbox_left").real(), 176);
  game.KeyUp(kDown);
  game.Step(2);
  EXPECT_EQ(Get("isduck"), 1);
  // Out from under it, the duck ends.
  Set("x", 300);
  game.Step(2);
  EXPECT_EQ(Get("isduck"), 0);
}

// What counts is where the head is on entry. At y 130 the head is at row 135, above the surface at
// 160, so there is a splash; at y 170 it is at row 175 and the player is already under.
TEST_F(PlayerStep, WaterEntrySplashesOnlyFromAbove) {
  struct Case {
    const char* what;
    double y;
    bool splash;
  } cases[] = {
      {"feet at the surface", 160 - 30, true},
      {"head under the surface", 170, false},
  };
  for (const Case& k : cases) {
    Fresh();
    Block(obj_swim, 0, 160, 24, 3);
    Player(100, 100);
    game.Step();
    Set("y", k.y);
    Set("vspeed", 3);
    Set("state", 2);
    game.Step();
    EXPECT_EQ(Get("isswim"), 1) << k.what;
    EXPECT_EQ(game.Count(obj_smoke), k.splash ? 1u : 0u) << k.what;
    if (k.splash) {
      CInstance* puff = game.First(obj_smoke);
      EXPECT_EQ(game.Var(puff, "sprite_index").real(), spr_splash);
      EXPECT_EQ(game.Var(puff, "x").real(), 92);
      EXPECT_EQ(game.Var(puff, "y").real(), k.y + 17);
      EXPECT_LT(Get("vspeed"), 1) << k.what;  // stopped, then only the water's gravity
    }
  }
}

TEST_F(PlayerStep, WaterEndsClimbing) {
  Block(obj_swim, 0, 100, 24, 3);
  Block(obj_climb, 96, 100, 1, 3);
  Player(104, 160);
  game.Step();
  Set("state", 3);
  // The first step has already put the player in the water, so isswim is cleared to make the next
  // step an entry again while the player climbs.
  Set("isswim", 0);
  game.Step();
  EXPECT_EQ(Get("isswim"), 1);
  EXPECT_EQ(Get("state"), 2);
}

}  // namespace
