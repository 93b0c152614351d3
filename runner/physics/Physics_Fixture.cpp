// Fixture definitions: the global table, shapes and points, the convexity check and finalising at bind time.
#include "runner/physics/Physics_Fixture.h"

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <cstdio>
#include <map>

#include "runner/assets/Id_Counters.h"
#include "runner/core/Code/Code_GameData.h"
#include "runner/core/Code/Instance.h"
#include "runner/physics/Physics_Object.h"
#include "runner/physics/Physics_Support.h"

namespace {

// Keeps fixture definitions by id in a table that owns them, and turns their points into Box2D
// shapes. A setter chooses the kind and drops the former shape; circles, boxes and edges are
// complete at once, while polygons and chains gather points and get their geometry in Finalise.
// Finalise also points def at the shape, so it has to succeed before def is used to make a library
// fixture.
std::map<int32_t, std::unique_ptr<CPhysicsFixture>>& Table() {
  static std::map<int32_t, std::unique_ptr<CPhysicsFixture>> t;
  return t;
}

const char* ObjectNameOf(const CInstance* inst) {
  if (inst && inst->object && inst->object->name) return inst->object->name;
  return Object_Name(inst ? inst->objectIndex : -1);
}

// Twice the signed area of the triangle: positive when o, a, b turn the way from the x axis to the
// y axis, 0 when they lie on one line. (0, 0), (1, 0), (0, 1) gives 1.
double Cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
  return double(a.x - o.x) * double(b.y - o.y) - double(a.y - o.y) * double(b.x - o.x);
}

// Twice the area of the convex hull of the points, welded as the library welds them.
double HullArea(std::vector<b2Vec2> p) {
  std::vector<b2Vec2> welded;
  for (const b2Vec2& v : p) {
    bool unique = true;
    // A point is compared with those already kept, so the first of a close group stays.
    for (const b2Vec2& w : welded)
      if (b2DistanceSquared(v, w) < (0.5f * b2_linearSlop) * (0.5f * b2_linearSlop)) unique = false;
    if (unique) welded.push_back(v);
  }
  if (welded.size() < 3) return 0;
  // The hull is built in two sweeps over the points in this order, so they must be sorted by x,
  // then y.
  std::sort(welded.begin(), welded.end(), [](const b2Vec2& a, const b2Vec2& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  std::vector<b2Vec2> hull(2 * welded.size());
  size_t k = 0;
  // First sweep, left to right: a point that makes no proper turn is dropped, collinear ones
  // included.
  for (size_t i = 0; i < welded.size(); ++i) {
    while (k >= 2 && Cross(hull[k - 2], hull[k - 1], welded[i]) <= 0) --k;
    hull[k++] = welded[i];
  }
  // Second sweep, back to the start. The bound t keeps it from removing points of the first sweep;
  // the first point ends up in the hull twice, which closes it.
  for (size_t i = welded.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && Cross(hull[k - 2], hull[k - 1], welded[i - 1]) <= 0) --k;
    hull[k++] = welded[i - 1];
  }
  double area = 0;
  // The terms with hull[0] repeated add 0. A unit square gives 1 + 1 = 2, twice its area.
  for (size_t i = 0; i + 1 < k; ++i) area += Cross(hull[0], hull[i], hull[i + 1]);
  return area;
}

// Neighbouring chain points closer than the library allows would fail its check.
bool ChainSpaced(const std::vector<b2Vec2>& p, bool closed) {
  for (size_t i = 1; i < p.size(); ++i)
    if (b2DistanceSquared(p[i - 1], p[i]) <= b2_linearSlop * b2_linearSlop) return false;
  // front and back need a point to exist; Finalise tests the count before calling.
  return !closed || b2DistanceSquared(p.front(), p.back()) > b2_linearSlop * b2_linearSlop;
}

}  // namespace

CPhysicsFixture::CPhysicsFixture(int32_t id) : id(id) {
  def.friction = 0.2f;
  def.restitution = 0;
  def.density = 0;
  def.isSensor = false;
}

// def.shape isn't changed here, so Finalise must run again after a setter before def is used.
void CPhysicsFixture::ClearShape(Shape next) {
  shape.reset();
  points.clear();
  capacity = 0;
  kind = next;
}

void CPhysicsFixture::SetCircle(float radius) {
  // The sign is dropped: -2 makes a radius of 2, and 0 makes b2_linearSlop.
  ClearShape(Shape::Circle);
  auto circle = std::make_unique<b2CircleShape>();
  // The library needs a positive radius: a zero, negative or non-finite one becomes its smallest length.
  circle->m_radius = std::max(b2_linearSlop, std::fabs(Physics_Finite(radius)));
  shape = std::move(circle);
}

void CPhysicsFixture::SetBox(float halfWidth, float halfHeight) {
  ClearShape(Shape::Box);
  auto box = std::make_unique<b2PolygonShape>();
  box->SetAsBox(std::max(b2_linearSlop, std::fabs(Physics_Finite(halfWidth))),
                std::max(b2_linearSlop, std::fabs(Physics_Finite(halfHeight))));
  shape = std::move(box);
}

void CPhysicsFixture::SetEdge(float x1, float y1, float x2, float y2) {
  ClearShape(Shape::Edge);
  points = {b2Vec2(Physics_Finite(x1), Physics_Finite(y1)), b2Vec2(Physics_Finite(x2), Physics_Finite(y2))};
  capacity = 2;
  auto edge = std::make_unique<b2EdgeShape>();
  edge->SetTwoSided(points[0], points[1]);
  shape = std::move(edge);
}

void CPhysicsFixture::SetPolygon() {
  ClearShape(Shape::Polygon);
  // An empty shape stands in until Finalise, so HasShape is already true while points are being
  // added.
  shape = std::make_unique<b2PolygonShape>();
  capacity = kMaxPolygonPoints;
}

void CPhysicsFixture::SetChain(bool closed) {
  ClearShape(Shape::Chain);
  loop = closed;
  shape = std::make_unique<b2ChainShape>();
  capacity = kMaxPolygonPoints;
}

bool CPhysicsFixture::AddPoint(float x, float y) {
  b2Vec2 p(Physics_Finite(x), Physics_Finite(y));
  if (kind == Shape::Polygon) {
    if (int32_t(points.size()) >= kMaxPolygonPoints) return false;
    points.push_back(p);
    // The point stays in the list even when the check returns false.
    return CheckConvex();
  }
  if (kind == Shape::Chain) {
    // For a chain this is only the number PointCapacity reports, growing 8, 12, 18, 27; the vector
    // makes its own room.
    if (int32_t(points.size()) >= capacity) capacity = capacity * 3 / 2;
    points.push_back(p);
    return true;
  }
  return false;
}

void CPhysicsFixture::AddPointUnchecked(float x, float y) {
  // Points past the capacity are dropped silently, and before SetPolygon or SetChain the capacity
  // of a new definition is 0.
  if (int32_t(points.size()) < capacity) points.push_back(b2Vec2(Physics_Finite(x), Physics_Finite(y)));
}

bool CPhysicsFixture::CheckConvex() {
  size_t n = points.size();
  if (n < 3) return true;
  // Each edge must have all other points on its positive side. (0, 0), (1, 0), (1, 1) gives 1 for
  // its first edge and passes; the reverse order (0, 0), (1, 1), (1, 0) gives -1 and is reported.
  for (size_t i = 0; i < n; ++i) {
    size_t j = (i + 1) % n;
    float ex = points[j].x - points[i].x, ey = points[j].y - points[i].y;
    for (size_t k = 0; k < n; ++k) {
      if (k == i || k == j) continue;
      float dy = points[k].y - points[i].y, dx = points[k].x - points[i].x;
      float c = float(dy * ex) - float(dx * ey);
      // The small margin lets collinear points and rounding errors through.
      if (c <= -0.00001f) {
        char text[256];
        std::snprintf(text, sizeof text, "ERROR: The polygon shape for fixture %d is concave or ordered anti-clockwise",
                      id);
        physics::ReportFatal(text);
        return false;
      }
    }
  }
  return true;
}

bool CPhysicsFixture::Finalise(CInstance* inst) {
  char text[1024];
  if (kind == Shape::Polygon) {
    if (points.size() <= 2) {
      std::snprintf(text, sizeof text, "Too few vertices in polygon shape fixture for %s", ObjectNameOf(inst));
      physics::ReportStop(text);
      return false;
    }
    // The library's own hull would fail on points that enclose no area.
    if (!Physics_PolygonUsable(points)) {
      std::snprintf(text, sizeof text, "The polygon shape fixture for %s encloses no area", ObjectNameOf(inst));
      physics::ReportStop(text);
      return false;
    }
    static_cast<b2PolygonShape*>(shape.get())->Set(points.data(), int32_t(points.size()));
  } else if (kind == Shape::Chain) {
    size_t least = loop ? 3 : 2;
    if (points.size() < least || !ChainSpaced(points, loop)) {
      std::snprintf(text, sizeof text, "Too few separate vertices in chain shape fixture for %s", ObjectNameOf(inst));
      physics::ReportStop(text);
      return false;
    }
    // The library fills a chain shape only once, so a fresh one is built, which lets Finalise run
    // again on the same definition.
    auto chain = std::make_unique<b2ChainShape>();
    int32_t n = int32_t(points.size());
    if (loop) {
      chain->CreateLoop(points.data(), n);
    } else {
      // Ghost vertices continue the first and last edges straight on.
      b2Vec2 before = points[0] + (points[0] - points[1]);
      // For (0, 0), (2, 0), (2, 3) the ghosts are (-2, 0) and (2, 6).
      b2Vec2 after = points[size_t(n - 1)] + (points[size_t(n - 1)] - points[size_t(n - 2)]);
      chain->CreateChain(points.data(), n, before, after);
    }
    shape = std::move(chain);
  }
  // def only borrows the shape. Box2D clones it when a fixture is made, so the definition may be
  // deleted afterwards. With no shape chosen this is null and the result is still true; HasShape
  // tells the cases apart.
  def.shape = shape.get();
  return true;
}

// HullArea is twice the area, so the limit means an area above 2 x FLT_EPSILON.
bool Physics_PolygonUsable(const std::vector<b2Vec2>& points) {
  return points.size() >= 3 && points.size() <= size_t(b2_maxPolygonVertices) &&
         HullArea(points) > 4.0 * double(FLT_EPSILON);
}

CPhysicsFixture* PhysicsFixture_Create() {
  // Temporary definitions made for objects take ids as well, so the ids a script sees can have
  // gaps.
  int32_t id = ++g_IdCounters.lastFixture;
  auto f = std::make_unique<CPhysicsFixture>(id);
  CPhysicsFixture* out = f.get();
  Table()[id] = std::move(f);
  return out;
}

CPhysicsFixture* PhysicsFixture_Find(int32_t id) {
  auto it = Table().find(id);
  return it == Table().end() ? nullptr : it->second.get();
}

bool PhysicsFixture_Delete(int32_t id) { return Table().erase(id) != 0; }

void PhysicsFixture_DeleteAll() {
  Table().clear();
}
