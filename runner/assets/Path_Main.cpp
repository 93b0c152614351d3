// Path records: polyline building (straight and smooth), length, time and positions; the path table.
#include "runner/assets/Path_Main.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "runner/assets/Asset_Services.h"
#include "runner/core/Code/Code_Error.h"

namespace {
// Keeps a table of paths, each turning its control points into a polyline and giving positions
// along it by fraction of length. Changes to a path's points or settings end in Rebuild, which
// derives the polyline, length and time again; GetPosition and drawing read only those results.
// The table is two parallel vectors, paths and names, addressed by index. Deleting a path empties
// its slot without moving the others, so an index in range can still have no path.
std::vector<std::unique_ptr<CPath>> s_Paths;
// Same length and order as s_Paths. A name stays behind when its path is deleted, so readers test
// the path slot first.
std::vector<std::string> s_Names;

PathPoint Mid(const PathPoint& a, const PathPoint& b) {
  return {(a.x + b.x) / 2, (a.y + b.y) / 2, (a.speed + b.speed) / 2};
}
}  // namespace

// The record holds a name reference, kind, closed flag, precision and point count in 20 bytes,
// then 12 bytes per point. The name is left to Path_Load.
bool CPath::LoadFromChunk(FormView& f, uint64_t r) {
  f.Need(r, 20, "a path record");
  kind = f.I32(r + 4);
  closed = f.U32(r + 8) != 0;
  // Subdivision depth from the file is held to the range SetPrecision allows.
  precision = f.I32(r + 12);
  precision = precision < 0 ? 0 : precision > 8 ? 8 : precision;
  uint32_t n = f.U32(r + 16);
  if (uint64_t(n) * 12 > f.size - (r + 20)) FormView::Fail("path point count is larger than the file holds");
  f.Claim(r, 20 + 12 * uint64_t(n), "a path record");
  // A smooth curve emits at most 2^precision - 1 points: the most the polyline can hold.
  uint64_t perPoint = kind == 1 ? (uint64_t(1) << precision) - 1 : 1;
  // The 2 extra points cover the ends of an open curve or the repeated first point of a closed
  // one. Ten points at precision 4 on a smooth path are charged as 10 * 15 + 2 = 152.
  f.Charge((uint64_t(n) * perPoint + 2) * sizeof(PathPolyPoint), "the path polylines");
  points.clear();
  for (uint32_t i = 0; i < n; ++i) {
    uint64_t p = r + 20 + 12 * uint64_t(i);
    points.push_back({f.F32(p), f.F32(p + 4), f.F32(p + 8)});
  }
  // One rebuild after the loop, where AddPoint would rebuild for each point.
  Rebuild();
  return true;
}

void CPath::Clear() {
  points.clear();
  Rebuild();
}

// Copies only the control data; the polyline, length and time are derived afresh.
void CPath::Assign(const CPath& o) {
  kind = o.kind;
  closed = o.closed;
  precision = o.precision;
  points = o.points;
  Rebuild();
}

int32_t CPath::AddPoint(float x, float y, float s) {
  points.push_back({x, y, s});
  Rebuild();
  return int32_t(points.size()) - 1;
}
void CPath::InsertPoint(int32_t i, float x, float y, float s) {
  // An index equal to the size is allowed here and inserts at the end, unlike in ChangePoint and
  // DeletePoint.
  if (i < 0 || i > int32_t(points.size())) return;
  points.insert(points.begin() + i, {x, y, s});
  Rebuild();
}
void CPath::ChangePoint(int32_t i, float x, float y, float s) {
  if (i < 0 || i >= int32_t(points.size())) return;
  points[size_t(i)] = {x, y, s};
  Rebuild();
}
void CPath::DeletePoint(int32_t i) {
  if (i < 0 || i >= int32_t(points.size())) return;
  points.erase(points.begin() + i);
  Rebuild();
}
PathPoint CPath::GetPoint(int32_t i) const {
  if (i < 0 || i >= int32_t(points.size())) return {0, 0, 1};
  return points[size_t(i)];
}
std::vector<float> CPath::DrawVertices(float x, float y, bool absolute) const {
  std::vector<float> xy;
  float dx = x, dy = y;
  if (!absolute) {
    float sx, sy, ss;
    GetPosition(0.0f, &sx, &sy, &ss);
    // Moves the start of the path onto (x, y): a start of (10, 20) drawn at (100, 100) shifts by
    // (90, 80).
    dx = x - sx;
    dy = y - sy;
  }
  // About one vertex for each 4 units of length: 100 units give 25. A path that rounds to 0 yields
  // no vertices, and Draw then does nothing.
  auto n = int32_t(std::nearbyint(length / 4.0f));
  if (n <= 0) return xy;
  if (closed) ++n;
  for (int32_t i = 0; i < n; ++i) {
    float px, py, ps;
    GetPosition(float(i) / float(n), &px, &py, &ps);
    xy.push_back(px + dx);
    xy.push_back(py + dy);
  }
  return xy;
}

void CPath::Draw(float x, float y, bool absolute) const {
  std::vector<float> xy = DrawVertices(x, y, absolute);
  if (!xy.empty() && g_AssetServices.lineStrip) g_AssetServices.lineStrip(xy.data(), int(xy.size() / 2));
}

void CPath::SetKind(int32_t k) { kind = k == 1 ? 1 : 0; Rebuild(); }
void CPath::SetClosed(bool c) { closed = c; Rebuild(); }
// The cap of 8 bounds the recursion in Subdivide.
void CPath::SetPrecision(int32_t p) { precision = p < 0 ? 0 : p > 8 ? 8 : p; Rebuild(); }

// Halves a quadratic Bezier curve that runs from a to c with b as control point. Neither a nor c
// is emitted, so neighbouring curves do not repeat their shared end.
void CPath::Subdivide(int32_t depth, PathPoint a, PathPoint b, PathPoint c) {
  if (depth == 0) return;
  // The curve's own middle: a (0, 0), b (8, 0), c (8, 8) give m (6, 2).
  PathPoint m{(a.x + 2 * b.x + c.x) / 4, (a.y + 2 * b.y + c.y) / 4, (a.speed + 2 * b.speed + c.speed) / 4};
  float dx = b.x - a.x, dy = b.y - a.y;
  // Compares squared distances, so a half is split further only while its control leg is longer
  // than 4 units.
  if (dx * dx + dy * dy > 16) Subdivide(depth - 1, a, Mid(a, b), m);
  // Emitted between the two halves so the points come out in order from a to c, which the running
  // distances in Rebuild depend on.
  Emit(m);
  dx = b.x - c.x;
  dy = b.y - c.y;
  if (dx * dx + dy * dy > 16) Subdivide(depth - 1, m, Mid(b, c), c);
}

// Starts from nothing each time, so it must run after any change to points, kind, closed or
// precision, or positions and length go stale.
void CPath::Rebuild() {
  poly.clear();
  int32_t n = int32_t(points.size());
  if (kind == 1 && n > 0) {
    if (!closed) Emit(points[0]);
    // A closed path uses each point once as control, an open one only the inner points. With 5
    // points, closed runs i from 1 to 5, the last pass wrapping to points 4, 0 and 1; open runs 1
    // to 3.
    int32_t last = closed ? n : n - 2;
    for (int32_t i = 1; i <= last; ++i) {
      const PathPoint& a = points[size_t((i - 1) % n)];
      const PathPoint& b = points[size_t(i % n)];
      const PathPoint& c = points[size_t((i + 1) % n)];
      Subdivide(precision, Mid(a, b), b, Mid(b, c));
    }
    if (closed) {
      // Repeating the first point closes the loop. At precision 0 nothing was emitted, and front()
      // on an empty vector is undefined.
      if (!poly.empty()) poly.push_back(poly.front());
    } else {
      Emit(points[size_t(n - 1)]);
    }
  } else {
    for (const auto& p : points) Emit(p);
    if (closed && n > 0) Emit(points[0]);
  }
  length = 0;
  time = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    if (i > 0) {
      float dx = poly[i].x - poly[i - 1].x, dy = poly[i].y - poly[i - 1].y;
      float seg = std::sqrt(dx * dx + dy * dy);
      length += seg;
      // Speed is a percentage averaged over the segment's ends: 50 units at speed 50 add 100 to
      // the time.
      time += seg / ((poly[i - 1].speed + poly[i].speed) * 0.5f / 100.0f);
    }
    // Distance from the start never decreases along the polyline; the search in GetPosition relies
    // on that.
    poly[i].distance = length;
  }
}

// Here t is a fraction of length, not of time, and values outside 0 to 1 give the end points. An
// empty path gives (0, 0) at speed 100.
void CPath::GetPosition(float t, float* x, float* y, float* speed) const {
  *x = 0; *y = 0; *speed = 100;
  if (poly.empty()) return;
  const PathPolyPoint* p = &poly.front();
  if (poly.size() == 1 || length == 0 || t <= 0) { *x = p->x; *y = p->y; *speed = p->speed; return; }
  if (t >= 1) { p = &poly.back(); *x = p->x; *y = p->y; *speed = p->speed; return; }
  float L = length * t;
  // Finds the segment holding distance L, stopping at the last one so poly[i + 1] stays valid.
  // With distances 0, 10 and 30 and t 0.5, L is 15, i becomes 1 and k is 0.25.
  size_t i = 0;
  while (i + 2 < poly.size() && !(poly[i + 1].distance > L)) ++i;
  const PathPolyPoint& a = poly[i];
  const PathPolyPoint& b = poly[i + 1];
  float d = b.distance - a.distance;
  // Coinciding points would make the division below divide by zero.
  if (d == 0) { *x = a.x; *y = a.y; *speed = a.speed; return; }
  float k = (L - a.distance) / d;
  *x = a.x + (b.x - a.x) * k;
  *y = a.y + (b.y - a.y) * k;
  *speed = a.speed + (b.speed - a.speed) * k;
}

float CPath::XPosition(float t) const {
  float x, y, s;
  GetPosition(t, &x, &y, &s);
  return x;
}

float CPath::YPosition(float t) const {
  float x, y, s;
  GetPosition(t, &x, &y, &s);
  return y;
}

float CPath::SpeedPosition(float t) const {
  float x, y, s;
  GetPosition(t, &x, &y, &s);
  return s;
}

void CPath::Reverse() {
  if (points.size() < 2) return;
  std::reverse(points.begin(), points.end());
  Rebuild();
}

void CPath::Shift(float dx, float dy) {
  for (auto& p : points) {
    p.x += dx;
    p.y += dy;
  }
  Rebuild();
}

// The middle of the control points' bounding box, not their average and not taken from the curve.
// Mirror, Flip, Rotate and Rescale all work about it.
void CPath::Center(float* cx, float* cy) const {
  if (points.empty()) {
    *cx = *cy = 0;
    return;
  }
  float minX = 1e8f, minY = 1e8f, maxX = -1e8f, maxY = -1e8f;
  for (const auto& p : points) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  *cx = (minX + maxX) / 2;
  *cy = (minY + maxY) / 2;
}

void CPath::Mirror() {
  float cx, cy;
  Center(&cx, &cy);
  // Reflects about the centre line: with cx 5, an x of 2 becomes 8.
  for (auto& p : points) p.x = 2 * cx - p.x;
  Rebuild();
}

void CPath::Flip() {
  float cx, cy;
  Center(&cx, &cy);
  for (auto& p : points) p.y = 2 * cy - p.y;
  Rebuild();
}

void CPath::Rotate(float degrees) {
  float cx, cy;
  Center(&cx, &cy);
  float a = degrees * 3.1415927f / 180.0f, c = std::cos(a), s = std::sin(a);
  for (auto& p : points) {
    // Both offsets are taken before p changes, since each new coordinate needs the old pair. At 90
    // degrees a point 10 to the right of the centre ends 10 smaller in y.
    float x = p.x - cx, y = p.y - cy;
    p.x = cx + c * x + s * y;
    p.y = cy + c * y - s * x;
  }
  Rebuild();
}

void CPath::Rescale(float xs, float ys) {
  float cx, cy;
  Center(&cx, &cy);
  for (auto& p : points) {
    p.x = cx + (p.x - cx) * xs;
    p.y = cy + (p.y - cy) * ys;
  }
  Rebuild();
}

void CPath::Append(const CPath* other) {
  if (!other || other->points.empty()) return;
  std::vector<PathPoint> add = other->points;  // the other path may be this one
  points.insert(points.end(), add.begin(), add.end());
  Rebuild();
}

bool Path_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("PATH chunk is shorter than its count");
  Path_FreeTable();
  uint32_t n = f.ListCount(c);
  // Sized to the whole list, so an empty entry keeps its slot and path indices match the chunk.
  s_Paths.resize(n);
  s_Names.resize(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    if (!r) continue;
    auto p = std::make_unique<CPath>();
    p->LoadFromChunk(f, r);
    const char* name = f.StrAt(r);
    s_Names[i] = name ? name : "";
    s_Paths[i] = std::move(p);
  }
  return true;
}

void Path_FreeTable() {
  s_Paths.clear();
  s_Names.clear();
}
int32_t Path_Number() { return int32_t(s_Paths.size()); }
bool Path_Exists(int32_t i) { return i >= 0 && i < int32_t(s_Paths.size()) && s_Paths[size_t(i)]; }
const char* Path_Name(int32_t i) { return Path_Exists(i) ? s_Names[size_t(i)].c_str() : "<undefined>"; }
// The table keeps ownership; the pointer dies with Path_Delete or Path_FreeTable.
CPath* Path_Data(int32_t i) { return i >= 0 && i < int32_t(s_Paths.size()) ? s_Paths[size_t(i)].get() : nullptr; }
// Appends at the end and does not reuse emptied slots; the path at index 3 is named "__newpath3".
int32_t Path_New() {
  int32_t i = int32_t(s_Paths.size());
  s_Paths.push_back(std::make_unique<CPath>());
  s_Names.push_back("__newpath" + std::to_string(i));
  return i;
}

int32_t Path_Duplicate(int32_t index) {
  if (!Path_Exists(index)) return -1;
  int32_t i = Path_New();
  // Both paths are looked up by index after Path_New, because growing the table can move its
  // slots.
  s_Paths[size_t(i)]->Assign(*s_Paths[size_t(index)]);
  return i;
}

bool Path_Assign(int32_t destination, int32_t source) {
  if (!Path_Exists(source) || destination < 0 || destination >= int32_t(s_Paths.size())) return false;
  if (destination == source) {
    // A script error, not a fatal one: the caller reports its own line after this one.
    if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace("ERROR: Can not assign a path to itself!", 0);
    return false;
  }
  // A deleted destination gets a new path and shows its old name again.
  if (!s_Paths[size_t(destination)]) s_Paths[size_t(destination)] = std::make_unique<CPath>();
  s_Paths[size_t(destination)]->Assign(*s_Paths[size_t(source)]);
  return true;
}

bool Path_Delete(int32_t index) {
  if (!Path_Exists(index)) return false;
  s_Paths[size_t(index)].reset();
  return true;
}

int32_t Path_Find(const char* name) {
  if (!name) return -1;
  for (size_t i = 0; i < s_Paths.size(); ++i)
    if (s_Paths[i] && s_Names[i] == name) return int32_t(i);
  return -1;
}
