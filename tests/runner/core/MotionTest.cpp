// Instance motion, paths, bounding boxes and the point, rectangle, ellipse, line and instance tests.
#include <algorithm>
#include <cmath>
#include <random>

#include "ExecFixture.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance_Mark.h"

using namespace exec_test;

namespace {
SpriteGeometry g_Sprites[4];
const SpriteGeometry* SpriteData(int32_t i) {
  return i >= 0 && i < 4 && g_Sprites[i].frameCount ? &g_Sprites[i] : nullptr;
}
int g_MaskCalls = 0;
bool g_MaskAnswer = false;
bool MaskPoint(const SpriteGeometry*, const MaskPose&, int32_t, int32_t) { ++g_MaskCalls; return g_MaskAnswer; }
bool MaskMask(const SpriteGeometry*, const MaskPose&, const SpriteGeometry*, const MaskPose&) { ++g_MaskCalls; return g_MaskAnswer; }

// A straight path from (0, 0) to (100, 0), point speed 100 %.
bool PathExists(int32_t i) { return i == 0; }
double PathLength(int32_t) { return 100; }
void PathPosition(int32_t, double f, double* x, double* y, double* speed) {
  *x = 100 * f;
  *y = 0;
  *speed = 100;
}

class Motion : public World {
 protected:
  void SetUp() override {
    World::SetUp();
    for (auto& s : g_Sprites) s = SpriteGeometry{};
    g_Sprites[0] = SpriteGeometry{0, 0, 15, 15, 0, 0, 1, 1, false, false, 0, nullptr};  // 16 x 16
    g_Sprites[1] = SpriteGeometry{0, 0, 15, 15, 8, 8, 1, 1, true, false, 0, nullptr};   // precise, centred
    g_CoreServices.gameData = GameDataServices{};
    g_CoreServices.gameData.spriteData = SpriteData;
    g_CoreServices.gameData.maskTestPoint = MaskPoint;
    g_CoreServices.gameData.maskTestMask = MaskMask;
    g_CoreServices.gameData.pathExists = PathExists;
    g_CoreServices.gameData.pathLength = PathLength;
    g_CoreServices.gameData.pathPosition = PathPosition;
    g_MaskCalls = 0;
    AddObject(0, "obj_box")->spriteIndex = 0;
    AddObject(1, "obj_precise")->spriteIndex = 1;
    AddObject(2, "obj_nothing");
  }
  void TearDown() override {
    g_CoreServices.gameData = GameDataServices{};
    World::TearDown();
  }
};
}  // namespace

TEST_F(Motion, SpeedDirectionAndComponentsStayConsistent) {
  CInstance* i = Spawn(2);
  struct Case {
    float h, v, direction, speed;
  } cases[] = {{0, 3, 270, 3}, {0, 0, 0, 0}, {0, -2, 90, 2}, {3, 0, 0, 3}, {-4, 0, 180, 4}, {3, -4, 53.130102f, 5},
               {4, 1e-6f, 0, 4}};  // a hair below 360 is 0
  for (const Case& c : cases) {
    i->hspeed = 99;
    i->SetHSpeed(c.h);
    i->SetVSpeed(c.v);
    EXPECT_NEAR(i->direction, c.direction, 1e-4) << c.h << "," << c.v;
    EXPECT_NEAR(i->speed, c.speed, 1e-5);
  }
  i->SetDirection(90);
  i->SetSpeed(2);
  EXPECT_EQ(i->hspeed, 0);  // snapped
  EXPECT_EQ(i->vspeed, -2);
  i->SetDirection(-30);
  EXPECT_EQ(i->direction, 330);
  i->SetDirection(720);
  EXPECT_EQ(i->direction, 0);
  EXPECT_EQ(i->hspeed, 2);
  i->SetDirection(180);
  EXPECT_EQ(i->hspeed, -2);
  EXPECT_EQ(i->vspeed, 0);
}

// Direction and speed turned into components and back give the same motion.
TEST_F(Motion, DirectionAndSpeedRoundTripThroughTheComponents) {
  CInstance* a = Spawn(2);
  CInstance* b = Spawn(2);
  for (float d : {0.0f, 30.0f, 45.0f, 90.0f, 135.5f, 180.0f, 200.25f, 270.0f, 300.0f, 359.5f}) {
    a->SetSpeed(0);
    a->SetDirection(d);
    a->SetSpeed(4);
    b->hspeed = b->vspeed = 99;
    b->SetHSpeed(a->hspeed);
    b->SetVSpeed(a->vspeed);
    EXPECT_NEAR(b->direction, d, 1e-3) << d;
    EXPECT_NEAR(b->speed, 4, 1e-5) << d;
    b->SetDirection(b->direction);
    EXPECT_NEAR(b->hspeed, a->hspeed, 1e-5) << d;
    EXPECT_NEAR(b->vspeed, a->vspeed, 1e-5) << d;
  }
}

// Directions too large to step down by 360 (or infinite) still end; finite ones wrap into 0..360.
TEST_F(Motion, HugeAndInfiniteDirectionsDoNotHang) {
  CInstance* i = Spawn(2);
  for (float d : {1e20f, -1e12f, 3.0e10f, 360.0f * 70000.0f + 90.0f}) {
    i->SetDirection(d);
    EXPECT_GE(i->direction, 0) << d;
    EXPECT_LT(i->direction, 360) << d;
  }
  i->SetDirection(360.0f * 70000.0f + 90.0f);
  EXPECT_EQ(i->direction, 90);
  i->SetDirection(INFINITY);
  EXPECT_TRUE(std::isnan(i->direction));
  i->SetDirection(-INFINITY);
  EXPECT_TRUE(std::isnan(i->direction));
}

TEST_F(Motion, FrictionStopsWithoutFlippingAndGravityAddsMotion) {
  CInstance* i = Spawn(2);
  for (float s : {0.3f, -0.3f}) {
    i->speed = s;
    i->friction = 0.5f;
    i->ApplyFrictionAndGravity();
    EXPECT_EQ(i->speed, 0) << s;
  }
  i->SetDirection(0);
  i->SetSpeed(2);
  i->friction = 0.5f;
  i->ApplyFrictionAndGravity();
  EXPECT_FLOAT_EQ(i->speed, 1.5f);
  EXPECT_FLOAT_EQ(i->hspeed, 1.5f);
  i->friction = -0.5f;  // speeds up
  i->ApplyFrictionAndGravity();
  EXPECT_FLOAT_EQ(i->speed, 2.0f);
  i->friction = 0;
  i->SetSpeed(0);
  i->gravity = 0.5f;
  i->ApplyFrictionAndGravity();
  EXPECT_NEAR(i->vspeed, 0.5f, 1e-6);
  EXPECT_NEAR(i->hspeed, 0, 1e-6);
  EXPECT_EQ(i->direction, 270);
}

// Components within a hair of a whole number become it, keeping the sign of the unsnapped value.
TEST_F(Motion, SnappedComponentsKeepTheirSign) {
  CInstance* i = Spawn(2);
  for (float d : {0.0f, 90.0f, 180.0f, 270.0f}) {
    for (float s : {2.0f, -2.0f, 3.0f}) {
      i->SetSpeed(0);
      i->SetDirection(d);
      i->SetSpeed(s);
      double r = double(d) * double(float(M_PI)) / 180.0;
      double h = std::cos(r) * s, v = -std::sin(r) * s;
      EXPECT_EQ(i->hspeed, std::round(h)) << d << " " << s;
      EXPECT_EQ(i->vspeed, std::round(v)) << d << " " << s;
      EXPECT_EQ(std::signbit(i->hspeed), std::signbit(h)) << d << " " << s;
      EXPECT_EQ(std::signbit(i->vspeed), std::signbit(v)) << d << " " << s;
    }
  }
}

// Speeds follow every change of direction, however it is made, each instance and each gravity
// direction turning on its own.
TEST_F(Motion, ComponentsFollowEveryNewDirection) {
  CInstance* a = Spawn(2);
  CInstance* b = Spawn(2);
  auto expectComponents = [](const CInstance* i, float degrees, float speed, const char* how) {
    double r = double(degrees) * M_PI / 180.0;
    EXPECT_NEAR(i->hspeed, std::cos(r) * speed, 1e-5) << how << " " << degrees;
    EXPECT_NEAR(i->vspeed, -std::sin(r) * speed, 1e-5) << how << " " << degrees;
  };
  for (float d : {0.0f, 33.0f, 33.0f, 250.5f, -0.0f, 90.0f}) {
    a->SetDirection(d);
    a->SetSpeed(0);
    a->SetSpeed(3);
    expectComponents(a, d, 3, "set");
    b->direction = 360 - d;  // written straight, then turned by friction
    b->speed = 2;
    b->friction = 0.5f;
    b->ApplyFrictionAndGravity();
    expectComponents(b, 360 - d, 1.5f, "friction");
  }
  struct Pull {
    float direction, gravity;
  } pulls[] = {{270, 0.5f}, {270, 0.5f}, {0, 1}, {135, 2}, {270, 0.25f}};
  for (const Pull& p : pulls) {
    a->friction = 0;
    a->SetSpeed(0);
    a->gravityDirection = p.direction;
    a->gravity = p.gravity;
    a->ApplyFrictionAndGravity();
    expectComponents(a, p.direction, p.gravity, "gravity");
  }
}

TEST_F(Motion, AlarmsOutsideTheRangeAreIgnored) {
  CInstance* i = Spawn(2);
  i->SetAlarm(12, 5);
  i->SetAlarm(-1, 5);
  i->SetAlarm(11, 5);
  EXPECT_EQ(i->GetAlarm(12), -1);
  EXPECT_EQ(i->GetAlarm(-1), -1);
  EXPECT_EQ(i->GetAlarm(11), 5);
}

TEST_F(Motion, PathsFollowAndApplyTheirEndActions) {
  CInstance* i = Spawn(2, 10, 20);
  i->StartPath(0, 10, 1, 0, true, 3);
  EXPECT_EQ(i->pathIndex, 0);
  EXPECT_EQ(i->pathXStart, 10);
  EXPECT_FALSE(i->AdvancePath());
  EXPECT_FLOAT_EQ(i->pathPosition, 0.1f);
  EXPECT_FLOAT_EQ(i->x, 20);
  EXPECT_EQ(i->y, 20);
  EXPECT_EQ(i->direction, 0);  // hspeed follows the move
  i->pathPosition = 1.1f;      // next step lands at 1.2: reversed to 0.8
  EXPECT_TRUE(i->AdvancePath());
  EXPECT_NEAR(i->pathPosition, 0.8f, 1e-6);
  EXPECT_EQ(i->pathSpeed, -10);

  i->StartPath(0, -5, 1, 0, false, 0);  // absolute, backwards: starts at the end
  EXPECT_EQ(i->x, 100);
  EXPECT_EQ(i->pathPosition, 1);
  i->pathPosition = 0.01f;
  EXPECT_TRUE(i->AdvancePath());
  EXPECT_EQ(i->pathIndex, -1);
  EXPECT_EQ(i->pathPosition, 0);

  i->StartPath(5, 1, 1, 0, true, 0);
  EXPECT_EQ(i->pathIndex, -1);
  i->StartPath(0, 1, -1, 0, true, 0);
  EXPECT_EQ(i->pathIndex, -1);
  i->SetPathPosition(1.5f);
  EXPECT_EQ(i->pathPosition, 1);
}

TEST_F(Motion, BoundingBoxAndPointTests) {
  CInstance* i = Spawn(0, 10, 10);
  i->Compute_BoundingBox(false);
  EXPECT_EQ(i->bboxLeft, 10);
  EXPECT_EQ(i->bboxTop, 10);
  EXPECT_EQ(i->bboxRight, 25);
  EXPECT_EQ(i->bboxBottom, 25);
  EXPECT_FALSE(i->CollisionPoint(26, 10, true));
  EXPECT_TRUE(i->CollisionPoint(25.9f, 10, true));
  EXPECT_FALSE(i->CollisionPoint(9.9f, 10, false));
  EXPECT_EQ(g_MaskCalls, 0);  // not a precise sprite

  i->SetImageXScale(-1);  // mirrored: swapped edges
  i->Compute_BoundingBox(false);
  EXPECT_EQ(i->bboxLeft, -6);
  EXPECT_EQ(i->bboxRight, 9);

  CInstance* none = Spawn(2, 7.6f, 3.2f);  // no sprite: the position truncated
  none->Compute_BoundingBox(false);
  EXPECT_EQ(none->bboxLeft, 7);
  EXPECT_EQ(none->bboxBottom, 3);
  EXPECT_FALSE(none->CollisionPoint(7, 3, false));

  CInstance* p = Spawn(1, 50, 50);  // origin 8, 8: box 42..57
  EXPECT_TRUE(p->CollisionPoint(42, 42, false));
  g_MaskAnswer = false;
  EXPECT_FALSE(p->CollisionPoint(42, 42, true));
  EXPECT_EQ(g_MaskCalls, 1);
  Instance_SetMarked(p);
  EXPECT_FALSE(p->CollisionPoint(50, 50, false));
}

TEST_F(Motion, RotatedBoxCoversTheTurnedSprite) {
  CInstance* i = Spawn(0, 0, 0);
  i->SetImageAngle(90);  // counter-clockwise on a y-down screen: the box goes up
  i->Compute_BoundingBox(false);
  EXPECT_EQ(i->bboxLeft, 0);
  EXPECT_EQ(i->bboxRight, 15);
  EXPECT_EQ(i->bboxTop, -16);
  EXPECT_EQ(i->bboxBottom, -1);
  float c[8];
  i->GetRotatedCorners(c);
  EXPECT_EQ(c[2], 0);    // (16, 0) turns to (0, -16)
  EXPECT_EQ(c[3], -16);
}

// The corners an instance keeps between tests follow every change of what they are made from: each pose
// and mask change, and the mask's box or origin changed in place, gives the corners a new instance has.
TEST_F(Motion, KeptCornersFollowThePoseTheMaskAndItsBox) {
  CInstance* i = Spawn(0, 10, 20);
  i->SetImageAngle(30);
  struct Case {
    const char* change;
    void (*apply)(CInstance*);
  } cases[] = {
      {"x", [](CInstance* c) { c->SetPosition(c->x + 3, c->y); }},
      {"y", [](CInstance* c) { c->SetPosition(c->x, c->y - 7); }},
      {"x scale", [](CInstance* c) { c->SetImageXScale(2); }},
      {"y scale", [](CInstance* c) { c->SetImageYScale(-1.5f); }},
      {"angle", [](CInstance* c) { c->SetImageAngle(200); }},
      {"mask", [](CInstance* c) { c->SetMaskIndex(1); }},
      {"origin in place", [](CInstance*) { g_Sprites[1].xOrigin = 3; }},
      {"origin y in place", [](CInstance*) { g_Sprites[1].yOrigin = 5; }},
      {"box in place", [](CInstance*) { g_Sprites[1].bboxBottom = 9; }},
      {"box left in place", [](CInstance*) { g_Sprites[1].bboxLeft = 2; }},
      {"box top in place", [](CInstance*) { g_Sprites[1].bboxTop = 1; }},
      {"box right in place", [](CInstance*) { g_Sprites[1].bboxRight = 12; }},
      {"no angle", [](CInstance* c) { c->SetImageAngle(0); }},
  };
  float kept[8], fresh[8];
  i->GetRotatedCorners(kept);
  for (const Case& c : cases) {
    c.apply(i);
    i->GetRotatedCorners(kept);
    CInstance* n = Spawn(0, i->x, i->y);
    n->SetImageXScale(i->imageXScale);
    n->SetImageYScale(i->imageYScale);
    n->SetImageAngle(i->imageAngle);
    n->SetMaskIndex(i->maskIndex);
    n->GetRotatedCorners(fresh);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(kept[k], fresh[k]) << c.change << " corner value " << k;
  }
}

TEST_F(Motion, RectangleEllipseAndLineTests) {
  CInstance* i = Spawn(0, 10, 10);  // box 10..25
  EXPECT_TRUE(i->CollisionRectangle(0, 0, 10, 10, false));
  EXPECT_FALSE(i->CollisionRectangle(0, 0, 9, 30, false));
  EXPECT_TRUE(i->CollisionRectangle(30, 30, 25, 25, false));  // corners in any order
  EXPECT_FALSE(i->CollisionRectangle(26, 10, 40, 12, false));

  EXPECT_TRUE(i->CollisionEllipse(0, 0, 20, 20, false));
  // The box's corner (10, 10) lies outside a circle that reaches only into its bounding square.
  EXPECT_FALSE(i->CollisionEllipse(-10, -10, 11, 11, false));
  EXPECT_TRUE(i->CollisionEllipse(-10, 12, 12, 14, false));  // centre row inside the box
  EXPECT_TRUE(i->CollisionEllipse(15, 0, 15, 30, false));    // degenerate: a rectangle

  EXPECT_TRUE(i->CollisionLine(0, 0, 40, 40, false));
  EXPECT_FALSE(i->CollisionLine(0, 30, 40, 31, false));
  EXPECT_TRUE(i->CollisionLine(12, 0, 12, 50, false));
  EXPECT_FALSE(i->CollisionLine(0, 20, 30, 60, false));  // clipped segment passes below
}

TEST_F(Motion, InstancesCollideOnlyWhenTheirBoxesShareAPixel) {
  CInstance* a = Spawn(0, 10, 10);  // right = 25
  CInstance* b = Spawn(0, 26, 10);
  EXPECT_FALSE(a->CollisionInstance(b, false));
  b->SetPosition(25, 10);
  EXPECT_TRUE(a->CollisionInstance(b, false));
  EXPECT_TRUE(b->CollisionInstance(a, true));
  EXPECT_FALSE(a->CollisionInstance(a, false));
  CInstance* p = Spawn(1, 20, 20);
  g_MaskAnswer = false;
  EXPECT_TRUE(a->CollisionInstance(p, false));
  EXPECT_FALSE(a->CollisionInstance(p, true));  // precise: the masks decide
  g_MaskAnswer = true;
  EXPECT_TRUE(a->CollisionInstance(p, true));
  Instance_SetMarked(b);
  EXPECT_FALSE(a->CollisionInstance(b, false));
}

// With a precise mask on either side the posed corners decide before the masks: boxes whose corners only
// touch are apart even where their pixel boxes share a column (a scaled box rounds its two ends apart). One
// pair of instances takes every pose in turn, so corners kept from an earlier pose would show.
TEST_F(Motion, PreciseInstancesMeetWhereTheirPosedCornersOverlap) {
  struct Pose {
    float x, y, xscale, yscale, angle;
  };
  struct Case {
    const char* name;
    Pose box, precise;  // an obj_box and an obj_precise (origin 8, 8)
    bool meet;
  } cases[] = {
      // obj_box at -0.45 scaled 1.1: pixels 0..17, corners 0..17 (its right end rounds down).
      {"corners touch, pixel boxes overlap", {-0.45f, 0, 1.1f, 1, 0}, {25, 8, 1, 1, 0}, false},
      {"corners overlap by one", {-0.45f, 0, 1.1f, 1, 0}, {24, 8, 1, 1, 0}, true},
      {"mirrored: corners touch", {17.45f, 0, -1.1f, 1, 0}, {-8, 8, 1, 1, 0}, false},
      {"mirrored: overlap by one", {17.45f, 0, -1.1f, 1, 0}, {-7, 8, 1, 1, 0}, true},
      {"below, touching", {0, 0, 1, 1, 0}, {8, 24, 1, 1, 0}, false},
      {"below, overlapping", {0, 0, 1, 1, 0}, {8, 23, 1, 1, 0}, true},
      {"no width, inside the other", {4, 0, 0, 1, 0}, {8, 8, 1, 1, 0}, false},
      {"taller than the exact side", {0, -4000, 1, 300, 0}, {8, 790, 1, 1, 0}, true},
      {"taller than the exact side, touching", {0, -4000, 1, 300, 0}, {8, 808, 1, 1, 0}, false},
      {"turned a quarter", {0, 16, 1, 1, 90}, {8, 8, 1, 1, 0}, true},
      {"turned a quarter, touching", {0, 16, 1, 1, 90}, {24, 8, 1, 1, 0}, false},
      // A diamond (0, 16), (11, 5), (23, 16), (11, 27): the other's corner lies in its box, past its edge.
      {"turned an eighth, past its edge", {0, 16, 1, 1, 45}, {28, 28, 1, 1, 0}, false},
      {"turned an eighth, across its edge", {0, 16, 1, 1, 45}, {26, 26, 1, 1, 0}, true},
      {"upright again", {-0.45f, 0, 1.1f, 1, 0}, {25, 8, 1, 1, 0}, false},
  };
  g_MaskAnswer = true;
  auto pose = [](CInstance* i, const Pose& p) {
    i->SetPosition(p.x, p.y);
    i->SetImageXScale(p.xscale);
    i->SetImageYScale(p.yscale);
    i->SetImageAngle(p.angle);
  };
  CInstance* a = Spawn(0);
  CInstance* b = Spawn(1);
  for (const Case& c : cases) {
    pose(a, c.box);
    pose(b, c.precise);
    EXPECT_EQ(a->CollisionInstance(b, true), c.meet) << c.name;
    EXPECT_EQ(b->CollisionInstance(a, true), c.meet) << c.name << ", the other way";
  }
}

namespace {
// The plain separating-axis test of two posed boxes (corners in GetRotatedCorners' order) along the normals of
// the first two edges of each, touching counting as apart.
bool SeparatingAxesOverlap(const float* a, const float* b) {
  const float* boxes[2] = {a, b};
  for (const float* c : boxes)
    for (int e = 0; e < 2; ++e) {
      float dx = c[2 * (e + 1)] - c[2 * e], dy = c[2 * (e + 1) + 1] - c[2 * e + 1];
      float len = std::sqrt(dx * dx + dy * dy);
      if (len == 0) len = 1;
      float ax = -dy / len, ay = dx / len;
      float span[2][2] = {{1e30f, -1e30f}, {1e30f, -1e30f}};
      for (int k = 0; k < 2; ++k)
        for (int i = 0; i < 4; ++i) {
          float p = boxes[k][2 * i] * ax + boxes[k][2 * i + 1] * ay;
          span[k][0] = std::min(span[k][0], p);
          span[k][1] = std::max(span[k][1], p);
        }
      if (!(span[0][1] > span[1][0]) || !(span[1][1] > span[0][0])) return false;
    }
  return true;
}
}  // namespace

// Where a precise mask is in play, two instances meet (the masks agreeing) exactly where their pixel boxes
// share a pixel and their posed corners pass the plain separating-axis test: upright, mirrored, turned,
// flat and longer than the exact side, in any mix. One pair takes every pose in turn and is tested before
// its corners are asked for, so anything kept from an earlier pose would show.
TEST_F(Motion, PreciseInstancesMeetWhereTheSeparatingAxesOfTheirCornersOverlap) {
  std::mt19937 rng(11);
  const float scales[] = {1, -1, 2, 0.5f, 1.1f, -1.1f, 0, 300};
  const float angles[] = {0, 0, 0, 90, 180, 270, 45, 30, -17, 0.5f};
  std::uniform_int_distribution<int> place(0, 60), xscale(0, 7), yscale(0, 6), angle(0, 9);
  auto pose = [&](CInstance* i) {
    i->SetPosition(float(place(rng)) * 0.5f, float(place(rng)) * 0.5f);
    i->SetImageXScale(scales[xscale(rng)]);
    i->SetImageYScale(scales[yscale(rng)]);
    i->SetImageAngle(angles[angle(rng)]);
  };
  g_MaskAnswer = true;
  CInstance* a = Spawn(0);
  CInstance* b = Spawn(1);
  int met = 0, apartByCorners = 0;
  for (int round = 0; round < 4000; ++round) {
    pose(a);
    pose(b);
    bool meet = a->CollisionInstance(b, true), back = b->CollisionInstance(a, true);
    float ca[8], cb[8];
    a->GetRotatedCorners(ca);
    b->GetRotatedCorners(cb);
    bool boxes = a->bboxLeft <= b->bboxRight && b->bboxLeft <= a->bboxRight && a->bboxTop <= b->bboxBottom &&
                 b->bboxTop <= a->bboxBottom;
    bool expect = boxes && SeparatingAxesOverlap(ca, cb);
    ASSERT_EQ(meet, expect) << "round " << round;
    ASSERT_EQ(back, expect) << "the other way, round " << round;
    met += expect;
    apartByCorners += boxes && !expect;
  }
  EXPECT_GT(met, 500);
  EXPECT_GT(apartByCorners, 100);
}

namespace {
PhysicsFixtureDef g_Def;
std::string g_PhysicsError;
int g_Body = 0;
void* CreateBody(CInstance*, const PhysicsFixtureDef& d) {
  g_Def = d;
  return &g_Body;
}
}  // namespace

TEST_F(Motion, PhysicsBodiesScaleTheShapeAndKeepTheWinding) {
  g_CoreServices.physics.roomHasWorld = [] { return true; };
  g_CoreServices.physics.pixelToMetre = [] { return 0.1f; };
  g_CoreServices.physics.createBody = CreateBody;
  g_CoreServices.showError = [](const char* t, bool) { g_PhysicsError = t; };
  CObject* o = AddObject(3, "obj_crate");
  o->spriteIndex = 0;
  o->usesPhysics = true;
  float box[8] = {0, 0, 16, 0, 16, 16, 0, 16};
  o->shape.kind = 1;
  o->shape.pointCount = 4;
  o->shape.points = box;
  CInstance* i = Spawn(3);
  i->imageXScale = -1;
  i->CreatePhysicsBody();
  EXPECT_EQ(i->physicsBody, &g_Body);
  ASSERT_EQ(g_Def.pointCount, 4);
  EXPECT_FLOAT_EQ(g_Def.points[0], 0);  // reversed: the last point first
  EXPECT_FLOAT_EQ(g_Def.points[1], 1.6f);

  float circle[3] = {8, 8, 8};
  o->shape = PhysicsShape{0, 1, circle};
  i->CreatePhysicsBody();
  EXPECT_EQ(g_PhysicsError, "Corrupt shape data for obj_crate\n");
  o->shape.pointCount = 2;
  i->imageYScale = 2;
  i->CreatePhysicsBody();
  EXPECT_EQ(g_PhysicsError,
            "Image scale for physics object using circle collision should not vary across axes: obj_crate\n");
  EXPECT_TRUE(g_Def.circle);
  EXPECT_FLOAT_EQ(g_Def.radius, 0.8f);
  i->physicsBody = nullptr;
  g_CoreServices.physics = PhysicsServices{};
  g_CoreServices.showError = nullptr;
}

// Positions, scales and frames restored from a save record or read from game data can be any
// float: boxes and frames saturate at the ends of the integers and NaN counts as 0.
TEST_F(Motion, BoxesAndFramesOfExtremeValuesStayInRange) {
  struct Case {
    int object;
    float x, angle;
    bool treeMode;
    int32_t left, right;
  };
  const float nan = std::nanf(""), inf = INFINITY;
  const Case cases[] = {
      {0, 3e9f, 0, false, INT32_MAX, INT32_MAX - 1},
      {0, -3e9f, 0, false, INT32_MIN, INT32_MIN},
      {0, -3e9f, 30, false, INT32_MIN, INT32_MIN},
      {0, 3e9f, 0, true, INT32_MAX, INT32_MAX - 1},
      {0, nan, 0, true, 0, 15},
      {0, -inf, 0, true, INT32_MIN, INT32_MIN},
      {2, 3e9f, 0, false, INT32_MAX, INT32_MAX},  // no sprite: the position itself
      {2, nan, 0, false, 0, 0},
      {2, -inf, 0, false, INT32_MIN, INT32_MIN},
  };
  for (const Case& c : cases) {
    g_SpatialTreeMode = c.treeMode;
    g_RoundingOption = false;
    CInstance* i = Spawn(c.object, 0, 0);
    i->x = c.x;
    i->SetImageAngle(c.angle);
    i->Compute_BoundingBox(false);
    EXPECT_EQ(i->bboxLeft, c.left) << c.object << " " << c.x << " " << c.angle << " " << c.treeMode;
    EXPECT_EQ(i->bboxRight, c.right) << c.object << " " << c.x << " " << c.angle << " " << c.treeMode;
  }
  g_SpatialTreeMode = false;
}

TEST_F(Motion, OriginsFarOutsideTheSpriteDoNotOverflowTheBox) {
  g_Sprites[2] = SpriteGeometry{0, 0, INT32_MAX, 0, INT32_MIN, INT32_MAX, 1, 1, false, false, 0, nullptr};
  AddObject(3, "obj_far")->spriteIndex = 2;
  CInstance* i = Spawn(3, 0, 0);
  i->Compute_BoundingBox(false);
  EXPECT_EQ(i->bboxLeft, INT32_MAX);
  EXPECT_EQ(i->bboxTop, INT32_MIN);
}

TEST_F(Motion, AFrameBeyondTheIntegersStartsTheSpriteAgain) {
  CInstance* i = Spawn(0, 0, 0);
  i->imageIndex = 1e10f;
  i->SetSpriteIndex(0);  // one frame: index 1e10 is past it
  EXPECT_EQ(i->imageIndex, 0.0f);
  i->imageIndex = 0.5f;
  i->SetSpriteIndex(0);
  EXPECT_EQ(i->imageIndex, 0.5f);
}
