// Geometry built-ins: points and rectangles against rectangles, triangles and circles.
#include <algorithm>
#include <cmath>

#include "runner/core/Code/Code_Function.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/World/World_Support.h"

using namespace world;

// Writes the point as A + s * AB + t * AC and solves for s and t with dot products, so the winding
// of the corners does not matter. For A(0,0), B(4,0), C(0,4) and the point (1,1), den is 256 and s
// = t = 0.25, which is inside.
bool PointInTriangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
  float ex = bx - ax, ey = by - ay, fx = cx - ax, fy = cy - ay, wx = px - ax, wy = py - ay;
  float ee = ex * ex + ey * ey, ff = fx * fx + fy * fy, ef = ex * fx + ey * fy;
  float we = wx * ex + wy * ey, wf = wx * fx + wy * fy;
  double den = double(ee) * double(ff) - double(ef) * double(ef);
  if (den == 0) return false;  // degenerate: holds no point
  float inv = float(1.0 / den);
  float s = (ff * we - ef * wf) * inv, t = (ee * wf - ef * we) * inv;
  // Points on the two edges through A count as inside, those on the edge BC do not: (2,2) in the
  // same triangle gives s + t = 1 and fails.
  return s >= 0 && t >= 0 && s + t < 1;
}

namespace {

float A(RValue* a, int32_t argc, int32_t i) { return Arg_GetFloat(a, argc, i); }

// Contact answer from how many of four corners are inside.
int32_t CornerAnswer(int32_t inside) { return inside == 4 ? 1 : (inside > 0 ? 2 : 0); }

void F_PointInRectangle(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float px = A(a, argc, 0), py = A(a, argc, 1), x1 = A(a, argc, 2), y1 = A(a, argc, 3), x2 = A(a, argc, 4),
        y2 = A(a, argc, 5);
  // All edges are inclusive. The corners are not sorted, so x1 must not exceed x2, nor y1 exceed
  // y2, or no point matches.
  SetReal(r, px >= x1 && x2 >= px && py >= y1 && y2 >= py ? 1 : 0);
}

void F_PointInTriangle(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float v[8];
  for (int32_t i = 0; i < 8; ++i) v[i] = A(a, argc, i);
  SetReal(r, PointInTriangle(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) ? 1 : 0);
}

void F_PointInCircle(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float px = A(a, argc, 0), py = A(a, argc, 1), cx = A(a, argc, 2), cy = A(a, argc, 3), rad = A(a, argc, 4);
  float dx = px - cx, dy = py - cy;
  // A point exactly on the rim is inside, and a negative radius holds nothing.
  SetReal(r, rad >= std::sqrt(dx * dx + dy * dy) ? 1 : 0);
}

void F_RectangleInRectangle(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float v[8];
  for (int32_t i = 0; i < 8; ++i) v[i] = A(a, argc, i);
  // Sorting lets either pair of opposite corners describe a rectangle.
  float sl = std::min(v[0], v[2]), sr = std::max(v[0], v[2]), st = std::min(v[1], v[3]), sb = std::max(v[1], v[3]);
  float dl = std::min(v[4], v[6]), dr = std::max(v[4], v[6]), dt = std::min(v[5], v[7]), db = std::max(v[5], v[7]);
  if (sl >= dl && sr <= dr && st >= dt && sb <= db) return SetReal(r, 1);
  // Strict comparisons make touching edges an overlap: x from 0 to 4 against 4 to 8 answers 2 if
  // the heights meet.
  if (sr < dl || sl > dr || sb < dt || st > db) return SetReal(r, 0);
  SetReal(r, 2);
}

void F_RectangleInTriangle(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float v[10];
  for (int32_t i = 0; i < 10; ++i) v[i] = A(a, argc, i);
  const float corners[4][2] = {{v[0], v[1]}, {v[2], v[1]}, {v[2], v[3]}, {v[0], v[3]}};
  int32_t inside = 0;
  // Each true result adds one to the count that CornerAnswer turns into 0, 1 or 2.
  for (const auto& c : corners) inside += PointInTriangle(c[0], c[1], v[4], v[5], v[6], v[7], v[8], v[9]);
  SetReal(r, CornerAnswer(inside));
}

void F_RectangleInCircle(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float sx1 = A(a, argc, 0), sy1 = A(a, argc, 1), sx2 = A(a, argc, 2), sy2 = A(a, argc, 3);
  float cx = A(a, argc, 4), cy = A(a, argc, 5), rad = A(a, argc, 6);
  float r2 = rad * rad;
  auto dist2 = [&](float x, float y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy); };
  // Clamping the centre to the rectangle gives its nearest point, which needs sx1 <= sx2 and sy1
  // <= sy2. For a rectangle from (0,0) to (10,10) and centre (15,5) that is (10,5), at squared
  // distance 25: radius 4 answers 0, radius 5 answers 2.
  float nx = std::min(std::max(sx1, cx), sx2), ny = std::min(std::max(sy1, cy), sy2);
  if (dist2(nx, ny) > r2) return SetReal(r, 0);
  int32_t inside = (dist2(sx1, sy1) <= r2) + (dist2(sx2, sy1) <= r2) + (dist2(sx2, sy2) <= r2) + (dist2(sx1, sy2) <= r2);
  // The nearest point has already shown contact, so even no corner inside means a partial overlap.
  SetReal(r, inside == 4 ? 1 : 2);
}

}  // namespace

void Function_Geometry_Init() {
  Function_Add("point_in_rectangle", F_PointInRectangle, 6, 1);
  Function_Add("point_in_triangle", F_PointInTriangle, 8, 1);
  Function_Add("point_in_circle", F_PointInCircle, 5, 1);
  Function_Add("rectangle_in_rectangle", F_RectangleInRectangle, 8, 1);
  Function_Add("rectangle_in_triangle", F_RectangleInTriangle, 10, 1);
  Function_Add("rectangle_in_circle", F_RectangleInCircle, 7, 1);
}
