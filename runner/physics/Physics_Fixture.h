// Fixture definitions: script-side templates of a shape and its material, bound to instances to make library fixtures.
#pragma once

#include <box2d/box2d.h>

#include <cstdint>
#include <memory>
#include <vector>

struct CInstance;

class CPhysicsFixture {
 public:
  enum class Shape { None, Circle, Box, Edge, Polygon, Chain };
  static constexpr int32_t kMaxPolygonPoints = 8;

  explicit CPhysicsFixture(int32_t id);
  void SetCircle(float radius);
  void SetBox(float halfWidth, float halfHeight);
  void SetEdge(float x1, float y1, float x2, float y2);
  void SetPolygon();
  void SetChain(bool closed);
  bool AddPoint(float x, float y);
  // An object's own shape: up to 8 points, no check until the body is made.
  void AddPointUnchecked(float x, float y);
  bool CheckConvex();
  // Hands the points to the library shape; false (reported) when the shape cannot be made.
  bool Finalise(CInstance* inst);
  bool HasShape() const { return shape != nullptr; }
  Shape Kind() const { return kind; }
  int32_t PointCapacity() const { return capacity; }
  const std::vector<b2Vec2>& Points() const { return points; }

  int32_t id;
  float linearDamping = 0, angularDamping = 0;
  bool awake = true;
  bool kinematic = false;
  bool loop = false;
  b2FixtureDef def;
  int16_t group = 0;

 private:
  void ClearShape(Shape next);
  Shape kind = Shape::None;
  std::unique_ptr<b2Shape> shape;
  std::vector<b2Vec2> points;
  int32_t capacity = 0;
};

// True when the library can make a polygon of these points (3 or more enclosing an area).
bool Physics_PolygonUsable(const std::vector<b2Vec2>& points);

CPhysicsFixture* PhysicsFixture_Create();
CPhysicsFixture* PhysicsFixture_Find(int32_t id);
bool PhysicsFixture_Delete(int32_t id);
// The end of a game: every definition goes (the id counter is in g_IdCounters).
void PhysicsFixture_DeleteAll();
