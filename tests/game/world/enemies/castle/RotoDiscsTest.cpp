// What turns round a fixed point: the roto-disc's sense, circle, after-image and end, and the
// firebars' sense and arm.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "tests/game/world/WalkersArena.h"

namespace {

using arena::WalkersArena;

class RotoDiscsTest : public WalkersArena {
 protected:
  // Event 7, 4 is Other, Room Start. Markers take effect here and not at creation, so a test has
  // to place the markers and create the instance before calling this.
  void RoomStart(CInstance* i) { game.Builtin("event_perform", {7, 4}, i); }
  void Markers(const std::vector<int32_t>& markers, double x, double y) {
    for (int32_t m : markers) game.Create(m, x, y);
  }
  void ClearMarkers() {
    Remove(obj_clockwise);
    Remove(obj_cclockwise);
  }
};

// Markers on the cell at (x, y) and the sense they leave.
struct Sense {
  double x, y;
  // With both markers on the cell clockwise wins, whichever was created first: the disc's rows and
  // the firebar's rows list them in opposite orders.
  std::vector<int32_t> markers;
  // The sense after room start: 1 is clockwise on screen, -1 the other way.
  double ready;
};

TEST_F(RotoDiscsTest, TheDiscsSenseComesFromItsColumnThenFromAMarker) {
  const Sense rows[] = {{64, 64, {}, 1},
                        {48, 64, {}, -1},
                        {48, 64, {obj_clockwise}, 1},
                        {64, 64, {obj_cclockwise}, -1},
                        {64, 64, {obj_cclockwise, obj_clockwise}, 1}};
  for (const Sense& r : rows) {
    SCOPED_TRACE(testing::Message() << r.x << " with " << r.markers.size() << " markers");
    Markers(r.markers, r.x, r.y);
    CInstance* d = game.Create(obj_rotodisc, r.x, r.y);
    // Before room start the column alone decides, even where a marker is already lying on the
    // cell.
    EXPECT_EQ(Num(d, "ready"), r.x == 64 ? 1 : -1);
    RoomStart(d);
    EXPECT_EQ(Num(d, "ready"), r.ready);
    // Room start lifts the disc from its pivot to the top of the circle, 80 pixels up, so its
    // first move is purely sideways.
    EXPECT_EQ(Num(d, "y"), r.y - 80);
    EXPECT_EQ(Num(d, "hspeed"), 2.5 * r.ready);
    game.Step();
    // Directions are degrees counted anticlockwise from the right. The clockwise disc starts at 0
    // and drops to 358.2075 after one step; the other starts at 180 and goes to 181.7925.
    double turned = r.ready == 1 ? 360 - 1.7925 : 180 + 1.7925;
    EXPECT_NEAR(Num(d, "direction"), turned, 1e-4);
    game.Builtin("instance_destroy", {}, d);
    ClearMarkers();
  }
}

TEST_F(RotoDiscsTest, TheDiscCirclesItsCornerAtAbout80PixelsThroughBlocks) {
  for (double x : {160.0, 144.0}) {
    SCOPED_TRACE(x);
    game.Create(obj_solid, x + 64, 128);  // on its way
    CInstance* d = game.Create(obj_rotodisc, x, 128);
    RoomStart(d);
    double nearest = 1e9, farthest = 0;
    std::vector<double> xs;
    // A full turn takes 360 / 1.7925, about 200.8 steps, so step 201 ends near the start. Index 49
    // is step 50, at 50 x 1.7925 = 89.6 degrees, a quarter turn.
    for (int n = 1; n <= 201; ++n) {
      game.Step();
      double r = std::hypot(Num(d, "x") - x, Num(d, "y") - 128);
      nearest = std::min(nearest, r);
      farthest = std::max(farthest, r);
      xs.push_back(Num(d, "x"));
    }
    // Speed 2.5 with 1.7925 degrees a step gives a radius of about 79.9. The limits leave some 2
    // pixels for the path being made of straight steps.
    EXPECT_GT(nearest, 78);
    EXPECT_LT(farthest, 82);
    // A quarter turn: on the right for the clockwise disc, on the left for the other.
    EXPECT_NEAR(xs[49], x == 160 ? x + 80 : x - 80, 3);
    EXPECT_NEAR(Num(d, "x"), x, 3);  // back near the top
    EXPECT_NEAR(Num(d, "y"), 128 - 80, 3);
    game.Builtin("instance_destroy", {}, d);
    Remove(obj_solid);
  }
}

TEST_F(RotoDiscsTest, SixStepsInTheAfterImageSetsOffFromTheTop) {
  for (double x : {64.0, 48.0}) {
    SCOPED_TRACE(x);
    CInstance* d = game.Create(obj_rotodisc, x, 128);
    RoomStart(d);
    game.Step(5);
    EXPECT_EQ(game.Count(obj_rotodisc_path), 0u);
    game.Step();
    ASSERT_EQ(game.Count(obj_rotodisc_path), 1u);
    CInstance* path = game.First(obj_rotodisc_path);
    double ready = Num(d, "ready");
    EXPECT_EQ(Num(path, "xstart"), x);
    // The top of the circle, 128 - 80 = 48, though the disc itself has moved on by now; the image
    // therefore follows the same circle six steps behind.
    EXPECT_EQ(Num(path, "ystart"), 48);
    EXPECT_EQ(Num(path, "ready"), ready);
    EXPECT_NEAR(Num(path, "speed"), 2.5, 1e-4);  // its own turn has begun
    // Only the sign is compared, because the turn has already shifted part of the speed to the
    // vertical.
    EXPECT_EQ(Num(path, "hspeed") > 0, ready > 0);
    game.Builtin("instance_destroy", {}, d);
    Remove(obj_rotodisc_path);
  }
}

TEST_F(RotoDiscsTest, ThreeShoeStompsEndTheDiscOrOneByTheStrongCharacter) {
  struct Row {
    double character;
    int stomps;
  };
  const Row rows[] = {{1, 3}, {7, 1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.character);
    CInstance* d = game.Create(obj_rotodisc, 120, 100);
    // The id is taken while the disc lives, so its existence can be asked after the last stomp
    // without touching the instance pointer.
    harness::Value id = Id(d);
    // All stomps but the last must leave it alive. For the strong character, with one stomp, this
    // loop does not run at all.
    for (int n = 1; n < r.stomps; ++n) {
      Stomp(d, r.character, true);
      ASSERT_TRUE(Exists(id)) << n;
    }
    Stomp(d, r.character, true);
    EXPECT_FALSE(Exists(id));
    Remove(obj_bodypart);
  }
}

// Firebars

TEST_F(RotoDiscsTest, TheFirebarsSenseComesFromItsPlaceThenFromAMarker) {
  // (72, y) is where the catalogue puts a firebar of the cell at (64, y).
  const Sense rows[] = {{64, 64, {}, 1},
                        {64, 48, {}, -1},
                        {72, 64, {}, -1},
                        {72, 64, {obj_clockwise}, 1},
                        {72, 64, {obj_cclockwise}, -1},
                        {72, 64, {obj_clockwise, obj_cclockwise}, 1}};
  for (int32_t object : {obj_firebar, obj_firebar_large}) {
    for (const Sense& r : rows) {
      SCOPED_TRACE(testing::Message() << object << " at " << r.x << "," << r.y << " markers " << r.markers.size());
      // Markers go on the cell at 64 even when the firebar stands at 72, so it has to find a
      // marker 8 pixels to its left.
      Markers(r.markers, 64, r.y);
      CInstance* f = game.Create(object, r.x, r.y);
      EXPECT_FLOAT_EQ(Num(f, "image_speed"), 0.3);
      // The rows with markers all stand at x = 72, where the place alone gives -1; a clockwise
      // marker changes that only at room start.
      EXPECT_EQ(Num(f, "ready"), r.markers.empty() ? r.ready : -1);
      RoomStart(f);
      EXPECT_EQ(Num(f, "ready"), r.ready);
      game.Builtin("instance_destroy", {}, f);
      Remove(obj_firebarball);
      ClearMarkers();
    }
  }
}

TEST_F(RotoDiscsTest, TheArmIsFiveOrTenBallsStraightUpEachAsFastAsItIsFar) {
  struct Row {
    int32_t object;
    double x, y;
    size_t balls;
    double ready;
  };
  const Row rows[] = {{obj_firebar, 64, 64, 5, 1}, {obj_firebar, 72, 64, 5, -1}, {obj_firebar_large, 72, 128, 10, -1}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.object);
    CInstance* f = game.Create(r.object, r.x, r.y);
    RoomStart(f);
    std::vector<CInstance*> balls = game.Instances(obj_firebarball);
    ASSERT_EQ(balls.size(), r.balls);
    // Instances come in no promised order. Sorting by falling y puts the ball nearest the pivot
    // first, so index k - 1 is ball k.
    std::sort(balls.begin(), balls.end(), [&](CInstance* a, CInstance* b) { return Num(a, "y") > Num(b, "y"); });
    for (size_t k = 1; k <= balls.size(); ++k) {
      SCOPED_TRACE(k);
      CInstance* b = balls[k - 1];
      EXPECT_EQ(Num(b, "x"), r.x);
      EXPECT_EQ(Num(b, "y"), r.y - 8.0 * k);
      // Speed grows with distance, 0.25 for every 8 pixels, so all balls turn at the same rate and
      // the arm stays straight. Ball 5 is 40 pixels out at 1.25, ball 10 is 80 pixels out at 2.5.
      EXPECT_EQ(Num(b, "hspeed"), 0.25 * k * r.ready);
      EXPECT_EQ(Num(b, "ready"), r.ready);
    }
    EXPECT_EQ(Num(f, "x"), r.x);  // the pivot stays
    game.Builtin("instance_destroy", {}, f);
    Remove(obj_firebarball);
  }
}

}  // namespace
