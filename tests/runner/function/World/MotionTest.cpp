// Motion built-ins: snaps, heading for a point, contact and outside moves, bounces, wraps, random placement.
#include <cmath>

#include "WorldFixture.h"
#include "runner/core/Code/Random.h"

using namespace roomtest;
using namespace worldtest;

namespace {

// Drives the motion built-ins by name against one moving instance and checks the position, speed
// or direction they leave behind. Each test gets a fresh 640 by 480 room holding b, an instance of
// the ball object at the origin, and puts down the walls it needs itself. Boxes measure 16 by 16,
// so b touches a wall at x 100 when its own x is 84.
class MotionTest : public WorldFixture {
 protected:
  ObjectRecord* wall = nullptr;
  ObjectRecord* ball = nullptr;
  CInstance* b = nullptr;
  void SetUp() override {
    WorldFixture::SetUp();
    room->width = 640;
    room->height = 480;
    wall = AddObject(0, 0, 16 | OBJECT_VISIBLE | OBJECT_SOLID);
    ball = AddObject();
    b = Place(ball->index, 0, 0);
  }
  // Sets the previous position along with the current one, because a bounce puts a stuck instance
  // back at its previous position. With both equal, no stale coordinates from an earlier case can
  // leak into the result.
  void At(float x, float y) {
    b->SetPosition(x, y);
    b->xPrevious = x;
    b->yPrevious = y;
  }
};

TEST_F(MotionTest, SnapRoundsHalvesToEven) {
  struct Case {
    float x, y, hs, vs, wx, wy;
  } cases[] = {
      {23.5f, 8, 16, 16, 16, 0}, {24, 8, 16, 16, 32, 0}, {24, 8, 0, 16, 24, 0}, {-9, 30, 16, 0, -16, 30},
  };
  // The nearest multiple wins and halves go to the even one: 23.5 / 16 is 1.47 and gives 16, 24 /
  // 16 is 1.5 and gives 32, while 8 / 16 is 0.5 and gives 0. A step of 0 leaves its axis alone.
  for (auto& c : cases) {
    At(c.x, c.y);
    Call("move_snap", {R(c.hs), R(c.vs)}, b);
    EXPECT_EQ(b->x, c.wx) << c.x;
    EXPECT_EQ(b->y, c.wy) << c.y;
  }
}

TEST_F(MotionTest, PlaceSnapped) {
  struct Case {
    float x, y;
    double hs, vs, want;
  } cases[] = {
      {32, 7, 16, 0, 1}, {32.0005f, 16, 16, 16, 1}, {32.01f, 16, 16, 16, 0}, {32, 15, 16, 16, 0}, {3, 3, 0, 0, 1},
  };
  // Both axes must lie on the grid within a small tolerance: 32.0005 passes and 32.01 does not. An
  // axis with step 0 is not tested, so y 7 passes.
  for (auto& c : cases) {
    At(c.x, c.y);
    EXPECT_EQ(Num("place_snapped", {R(c.hs), R(c.vs)}, b), c.want) << c.x << "," << c.y;
  }
}

TEST_F(MotionTest, TowardsPointSetsTheSpeedAlongTheLine) {
  At(0, 0);
  // The offset (30, -40) is 50 long, so a speed of 10 scales it by 0.2 to (6, -8).
  Call("move_towards_point", {R(30), R(-40), R(10)}, b);
  EXPECT_NEAR(b->hspeed, 6, 1e-4);
  EXPECT_NEAR(b->vspeed, -8, 1e-4);
  EXPECT_NEAR(b->speed, 10, 1e-4);
  Call("motion_set", {R(180), R(2)}, b);
  EXPECT_NEAR(b->hspeed, -2, 1e-4);
  EXPECT_NEAR(b->vspeed, 0, 1e-4);
  // Direction 90 points up, which is negative y. motion_add adds to the current vector, whereas
  // motion_set above replaced it.
  Call("motion_add", {R(90), R(2)}, b);
  EXPECT_NEAR(b->vspeed, -2, 1e-4);
}

TEST_F(MotionTest, ContactStopsAtTheWallAndOutsideLeavesIt) {
  Place(wall->index, 100, 0);
  At(0, 0);
  Call("move_contact_solid", {R(0), R(0)}, b);  // up to 1000 steps
  EXPECT_EQ(b->x, 84);
  At(0, 0);
  // The second argument caps the distance, so b stops after 10 although the wall is still far off.
  Call("move_contact_solid", {R(0), R(10)}, b);
  EXPECT_EQ(b->x, 10);
  At(90, 0);  // inside the wall: contact does nothing
  Call("move_contact_solid", {R(0), R(0)}, b);
  EXPECT_EQ(b->x, 90);
  // Walks left until the overlap ends: six steps from 90 to 84.
  Call("move_outside_solid", {R(180), R(0)}, b);
  EXPECT_EQ(b->x, 84);
  Call("move_outside_solid", {R(180), R(0)}, b);  // already free: stays
  EXPECT_EQ(b->x, 84);
  At(95, 0);
  Call("move_contact", {R(180)}, b);  // not free: moves out
  EXPECT_EQ(b->x, 84);
  Call("move_contact", {R(0)}, b);  // free: moves into contact, which it already is
  EXPECT_EQ(b->x, 84);
}

TEST_F(MotionTest, ContactAllCountsNonSolidInstances) {
  Place(ball->index, 50, 0);
  At(0, 0);
  // The ball at 50 is not solid, so b covers the full 40 and ends up overlapping it. The all form
  // below stops at 50 - 16 = 34.
  Call("move_contact_solid", {R(0), R(40)}, b);
  EXPECT_EQ(b->x, 40);
  At(0, 0);
  Call("move_contact_all", {R(0), R(40)}, b);
  EXPECT_EQ(b->x, 34);
}

TEST_F(MotionTest, SimpleBounce) {
  struct Case {
    std::vector<std::pair<float, float>> walls;
    float hs, vs, wantH, wantV;
  } cases[] = {
      {{{20, -100}, {20, -84}, {20, -68}, {20, -52}, {20, -36}, {20, -20}, {20, -4}, {20, 12}, {20, 28}}, 5, 3, -5, 3},
      {{{-100, 20}, {-84, 20}, {-68, 20}, {-52, 20}, {-36, 20}, {-20, 20}, {-4, 20}, {12, 20}, {28, 20}}, 2, 5, 2, -5},
      {{{20, 20}}, 5, 5, -5, -5},             // only the diagonal is blocked
      {{{20, 0}, {0, 20}}, 5, 5, -5, -5},     // corner
      {{}, 5, 5, 5, 5},
  };
  // A blocked axis flips its own speed. When both axes are free by themselves but the combined
  // step is blocked, both flip.
  for (auto& c : cases) {
    std::vector<CInstance*> made;
    for (auto& w : c.walls) made.push_back(Place(wall->index, w.first, w.second));
    At(0, 0);
    b->SetHSpeed(c.hs);
    b->SetVSpeed(c.vs);
    Call("move_bounce", {R(0)}, b);
    EXPECT_NEAR(b->hspeed, c.wantH, 1e-4) << (&c - cases);
    EXPECT_NEAR(b->vspeed, c.wantV, 1e-4) << (&c - cases);
    // The walls must go before the next case, or they would block its moves too.
    for (CInstance* m : made) CRoom_DeleteInstance(room, m);
  }
}

TEST_F(MotionTest, AdvancedBounceWhenStuckWithFreeSidesTurnsAround) {
  CInstance* w = Place(wall->index, 0, 0);
  (void)w;
  b->SetPosition(4, 4);  // inside the wall
  b->xPrevious = 200;
  b->yPrevious = 200;
  b->SetDirection(40);
  b->SetSpeed(2);
  Call("move_bounce", {R(1)}, b);
  // The stuck instance is first put back at its previous position. Nothing is near it there, so
  // the direction turns by 180, from 40 to 220.
  EXPECT_EQ(b->x, 200);
  EXPECT_NEAR(b->direction, 220, 1e-3);
  b->SetDirection(40);
  Call("move_bounce", {R(1)}, b);  // free and nothing blocked: unchanged
  EXPECT_NEAR(b->direction, 40, 1e-3);
}

TEST_F(MotionTest, Wrap) {
  struct Case {
    float x, y;
    bool hor, vert;
    float margin, wx, wy;
  } cases[] = {
      {-1, 10, true, false, 0, 639, 10},
      {641, 10, true, false, 0, 1, 10},
      {-1, -1, false, true, 0, -1, 479},
      {-10, 490, true, true, 16, -10, 490},
      {-20, 500, true, true, 16, 652, -12},
  };
  // A wrap shifts by the room size plus twice the margin, once the position is beyond the margin:
  // -20 + 640 + 32 = 652 and 500 - 480 - 32 = -12. At -10 with margin 16 nothing moves.
  for (auto& c : cases) {
    At(c.x, c.y);
    Call("move_wrap", {R(c.hor), R(c.vert), R(c.margin)}, b);
    EXPECT_EQ(b->x, c.wx) << (&c - cases);
    EXPECT_EQ(b->y, c.wy) << (&c - cases);
  }
}

TEST_F(MotionTest, RandomPlacementKeepsTheBoxInsideAndOnTheGrid) {
  // A fixed seed makes the 20 placements repeatable.
  Random_SetSeed(3);
  for (int k = 0; k < 20; ++k) {
    Call("move_random", {R(8), R(4)}, b);
    EXPECT_GE(b->x, 0);
    EXPECT_LE(b->x + 16, 640);
    EXPECT_EQ(std::fmod(b->x, 8.0f), 0);
    EXPECT_EQ(std::fmod(b->y, 4.0f), 0);
  }
}

// A box exactly as wide and high as the room leaves empty ranges; the range start serves.
TEST_F(MotionTest, RandomPlacementWithAnEmptyRange) {
  room->width = 16;
  room->height = 16;
  At(5, 5);
  Call("move_random", {R(0), R(0)}, b);
  EXPECT_EQ(b->x, 0);
  EXPECT_EQ(b->y, 0);
}

// The wall fills the whole room, so no candidate position is free and b keeps its place.
TEST_F(MotionTest, RandomPlacementWithNoFreePlaceStays) {
  room->width = 16;
  room->height = 16;
  Place(wall->index, 0, 0);
  At(5, 5);
  Call("move_random", {R(0), R(0)}, b);
  EXPECT_EQ(b->x, 5);
  EXPECT_EQ(b->y, 5);
}

TEST_F(MotionTest, PathEndStopsFollowing) {
  b->pathIndex = 3;
  Call("path_end", {}, b);
  EXPECT_EQ(b->pathIndex, -1);
  // Starting path -1 must leave the instance without a path.
  Call("path_start", {R(-1), R(1), R(0), R(0)}, b);
  EXPECT_EQ(b->pathIndex, -1);
}

}  // namespace
