// Riders on marker tracks: arrows accelerate or steer, circles, the touch platform's start, stop
// and fall, and carrying the player standing on a rider.
#include <gtest/gtest.h>

#include "tests/game/world/WorldFixture.h"

namespace {

// Places platforms, markers and a player at fixed coordinates, runs the game for a counted number
// of steps and reads the instance variables back. Tests with a table of cases reuse one running
// game, so each case ends with Clear; leftovers would overlap the next case at the same place. The
// two platforms react differently to an arrow: the moving one gains kPush of velocity per step of
// overlap, the touch one turns and keeps its speed. `type` also depends on the object: 1 and 2 are
// circling on the moving platform, but an up or down start on the touch platform, where 4 is
// stopped.
constexpr double kPush = 0.0324;

class TracksTest : public world_test::WorldTest {
 protected:
  // Ends with a step of the whole world, so whatever is not in the list moves on by one step as
  // well.
  void Clear(std::initializer_list<int32_t> objects) {
    for (int32_t object : objects)
      for (CInstance* i : game.Instances(object)) game.Builtin("instance_destroy", {}, i);
    game.Step(1);
  }
};

TEST_F(TracksTest, ArrowsAccelerateAMovingPlatformOnTheTrack) {
  struct Case {
    int32_t arrow;
    double type;
    double dh, dv;  // per step of overlap
  };
  // The last two rows have a circling type and expect no push at all.
  const Case cases[] = {{obj_right, 0, kPush, 0}, {obj_left, 0, -kPush, 0}, {obj_up, 0, 0, -kPush},
                        {obj_down, 0, 0, kPush},  {obj_right, 1, 0, 0},     {obj_up, 2, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.arrow << " type " << k.type);
    game.Create(k.arrow, 96, 96);
    CInstance* platform = game.Create(obj_platform_moving, 80, 96);
    EXPECT_EQ(Num(platform, "type"), 0);
    // Set after creation, which leaves the type at 0 as checked above.
    game.SetVar(platform, "type", k.type);
    // Five pushes give 5 * 0.0324 = 0.162 pixels a step, and the platform has moved less than half
    // a pixel by then, so it overlaps the arrow throughout.
    game.Step(5);
    EXPECT_NEAR(Num(platform, "hspeed"), 5 * k.dh, 1e-6);
    EXPECT_NEAR(Num(platform, "vspeed"), 5 * k.dv, 1e-6);
    Clear({k.arrow, obj_platform_moving});
  }
}

TEST_F(TracksTest, CircleMarkerAtRoomStartMakesThePlatformCircle) {
  struct Case {
    std::vector<int32_t> markers;
    double direction, type, turn;
  };
  // A turn of 0.89625 degrees a step at speed 1 closes a circle in about 402 steps, with a radius
  // of about 64 pixels. The row with three markers expects the result of obj_clockwise.
  const Case cases[] = {{{obj_clockwise}, 0, 1, -0.89625},
                        {{obj_cclockwise}, 180, 2, 0.89625},
                        {{obj_clockwiseb}, 180, 1, -0.89625},
                        {{obj_cclockwiseb}, 0, 2, 0.89625},
                        {{obj_cclockwiseb, obj_cclockwise, obj_clockwise}, 0, 1, -0.89625},
                        {{}, 0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.markers.size() << " markers, type " << k.type);
    for (int32_t marker : k.markers) game.Create(marker, 112, 64);
    CInstance* platform = game.Create(obj_platform_moving, 96, 64);
    // Event 7, 4 is the room start. It is performed by hand once the markers and the platform
    // exist, because the platform looks for its marker there.
    game.Builtin("event_perform", {7, 4}, platform);
    EXPECT_EQ(Num(platform, "speed"), k.type != 0 ? 1 : 0);
    EXPECT_EQ(Num(platform, "type"), k.type);
    EXPECT_NEAR(Num(platform, "direction"), k.direction, 1e-9);
    game.Step(1);
    // Directions stay within 0 to 360: 0 - 0.89625 is read back as 359.10375.
    double turned = k.direction + k.turn;
    EXPECT_NEAR(Num(platform, "direction"), turned < 0 ? turned + 360 : turned, 1e-4);
    Clear({obj_clockwise, obj_cclockwise, obj_clockwiseb, obj_cclockwiseb, obj_platform_moving});
  }
}

TEST_F(TracksTest, MovingPlatformWrapsOnlyVertically) {
  CInstance* down = game.Create(obj_platform_moving, 64, 232);
  game.SetVar(down, "vspeed", 1);
  CInstance* left = game.Create(obj_platform_moving, -60, 64);
  game.SetVar(left, "hspeed", -1);
  game.Step(1);
  // Going from 232 to 233 moves it up by the room height and 32 more, to -15.
  EXPECT_EQ(Num(down, "y"), 233 - 216 - 32);
  EXPECT_EQ(Num(left, "x"), -61);
}

TEST_F(TracksTest, TouchPlatformTakesItsStartFromTheArrowUnderIt) {
  struct Case {
    std::vector<int32_t> arrows;
    double type;
  };
  // With both a left and an up arrow under it, up decides. No arrow gives the same type as a right
  // arrow.
  const Case cases[] = {{{obj_up}, 1}, {{obj_left, obj_up}, 1}, {{obj_down}, 2}, {{obj_left}, 3},
                        {{obj_right}, 0}, {{}, 0}};
  for (const Case& k : cases) {
    // The arrows come first, as the platform reads them when it is made.
    for (int32_t arrow : k.arrows) game.Create(arrow, 112, 64);
    CInstance* platform = game.Create(obj_platform_touch, 96, 64);
    EXPECT_EQ(Num(platform, "type"), k.type) << k.arrows.size();
    Clear({obj_up, obj_down, obj_left, obj_right, obj_platform_touch});
  }
}

// Stood on, it runs right at 1, stops at the end marker, falls 60 steps later, at most 1.5 a step.
TEST_F(TracksTest, TouchPlatformStartsStopsAndFalls) {
  CInstance* platform = game.Create(obj_platform_touch, 64, 120);
  game.Create(obj_endmarker, 128, 120);
  CInstance* player = game.Create(obj_zazev, 150, 20);  // not on it yet
  game.SetVar(player, "state", 0);
  game.Step(2);
  EXPECT_EQ(Num(platform, "speed"), 0);
  game.SetVar(player, "x", 88);
  game.SetVar(player, "y", 88);  // feet on its top
  game.Step(1);
  EXPECT_EQ(Num(platform, "speed"), 1);
  EXPECT_EQ(Num(platform, "direction"), 0);
  // The platform needs its rider only to start; the run to the marker goes on without one.
  game.Builtin("instance_destroy", {}, player);
  int steps = 0;
  // The limit of 100 keeps a platform that never stops from hanging the test; the position check
  // below then fails.
  while (Num(platform, "type") != 4 && steps < 100) {
    game.Step(1);
    ++steps;
  }
  // At 48 wide, x 81 puts its last column at 81 + 47 = 128.
  EXPECT_EQ(Num(platform, "x"), 81);  // its right edge reached the marker at 128
  EXPECT_EQ(Num(platform, "speed"), 0);
  game.Step(59);
  EXPECT_EQ(Num(platform, "gravity"), 0);
  EXPECT_EQ(Num(platform, "y"), 120);
  game.Step(1);
  EXPECT_NEAR(Num(platform, "gravity"), 0.05, 1e-6);
  // The speed grows by 0.05 a step, so 30 steps give 1.5; the 10 steps after that show it is held
  // there.
  game.Step(29);  // the 30th step of the fall
  EXPECT_NEAR(Num(platform, "vspeed"), 1.5, 1e-4);
  game.Step(10);
  EXPECT_NEAR(Num(platform, "vspeed"), 1.5, 1e-6);
  game.Step(40);  // y 120 + 15 + 1.5 * 40 lies wholly below the 216-pixel room
  EXPECT_EQ(game.Count(obj_platform_touch), 0u);
}

TEST_F(TracksTest, TouchPlatformIsStartedOnlyFromAbove) {
  struct Case {
    double px, py;  // the platform is at (64, 120), 48 wide
    bool starts;
  };
  // Feet are at py + 32 and the top is at 120: feet at 120 or 121 start it, at 119 or 125 they do
  // not. The last player is left of the platform as well.
  for (const Case& k : {Case{88, 88, true}, Case{88, 89, true}, Case{88, 93, false}, Case{88, 87, false},
                        Case{88, 130, false}, Case{40, 100, false}}) {
    SCOPED_TRACE(testing::Message() << k.px << "," << k.py);
    CInstance* platform = game.Create(obj_platform_touch, 64, 120);
    CInstance* player = game.Create(obj_zazev, k.px, k.py);
    game.SetVar(player, "state", 0);
    game.Step(1);
    EXPECT_EQ(Num(platform, "speed"), k.starts ? 1 : 0);
    Clear({obj_platform_touch, obj_zazev});
  }
}

TEST_F(TracksTest, SpeedMarkerSetsATouchPlatformsSpeedEvenWhileWaiting) {
  CInstance* marker = game.Create(obj_speedmarker, 80, 120);
  game.SetVar(marker, "setspeed", 3);
  CInstance* touch = game.Create(obj_platform_touch, 64, 120);
  // Both platforms share one place on the marker, so only their object can make the difference.
  CInstance* moving = game.Create(obj_platform_moving, 64, 120);
  game.Step(1);
  EXPECT_EQ(Num(touch, "speed"), 3);
  EXPECT_EQ(Num(moving, "speed"), 0);
}

TEST_F(TracksTest, ArrowsSteerATouchPlatformOnlyWhileItMoves) {
  game.Create(obj_up, 96, 120);
  CInstance* waiting = game.Create(obj_platform_touch, 64, 120);
  CInstance* moving = game.Create(obj_platform_touch, 80, 120);
  game.SetVar(moving, "speed", 1);
  game.Step(1);
  EXPECT_EQ(Num(waiting, "direction"), 0);
  EXPECT_EQ(Num(waiting, "speed"), 0);
  EXPECT_EQ(Num(moving, "direction"), 90);
  EXPECT_EQ(Num(moving, "speed"), 1);
}

// The band is 5 pixels above to 4 below the rider's top (y 120); the player's feet are y + 32.
TEST_F(TracksTest, RiderCarriesOnlyAPlayerStandingOnIt) {
  struct Case {
    const char* name;
    double py, state;
    bool wall;  // a solid just right of the player
    bool carried;
  };
  // Feet at 116 and 124 are carried, at 115 and 126 not.
  const Case cases[] = {{"standing", 88, 0, false, true},     {"sunk 4", 92, 0, false, true},
                        {"5 above", 84, 0, false, true},      {"6 above", 83, 0, false, false},
                        {"too low", 94, 0, false, false},     {"jumping", 86, 2, false, false},
                        {"against a wall", 88, 0, true, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CInstance* platform = game.Create(obj_platform_moving, 64, 120);
    game.SetVar(platform, "hspeed", 1);
    CInstance* player = game.Create(obj_zazev, 88, k.py);
    game.SetVar(player, "state", k.state);
    // A jump still rising (its feet 2 pixels above the top, in the band), so that it does not land.
    if (k.state == 2) game.SetVar(player, "vspeed", -1);
    // The standing player's own mask, which its End Step gives it; the wall touches its right edge.
    game.SetVar(player, "mask_index", spr_bigmask);
    // Made after the mask is set, since bbox_right depends on it. One pixel further right the
    // player would be inside the wall, so it stays while the platform moves on.
    if (k.wall) game.Create(obj_solid, Num(player, "bbox_right") + 1, k.py);
    game.Step(1);
    EXPECT_EQ(Num(player, "x"), k.carried ? 89 : 88);
    if (k.carried) {
      // Carrying also sets the feet on the top: from 84 or 92 the player ends at 120 - 32 = 88.
      EXPECT_EQ(Num(player, "y"), 88);
    }
    Clear({obj_platform_moving, obj_zazev, obj_solid});
  }
}

}  // namespace
