// Instance motion, paths, bounding boxes, shape tests and physics bodies.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdio>

#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Instance_Grid.h"
#include "runner/core/Code/Profiler.h"
#include "runner/core/Support/Support_Convert.h"

namespace {
constexpr float kPiF = 3.14159265358979323846f;
constexpr double kSnap = 0.0001;

// The nearest whole number, halves away from zero, keeping the sign (as std::round, without its call). Without
// branches on the fraction: speeds and directions take every value, and a mispredicted branch costs more
// than the sums.
double RoundHalfAway(double v) {
  if (!(std::fabs(v) < 0x1p52)) return v;  // whole already, infinite or NaN
  double t = double(int64_t(v));
  double f = v - t;
  double r = t + double(f >= 0.5) - double(f <= -0.5);  // each step exact below 2^52
  return std::copysign(r, v);
}

// v, or the whole number within kSnap of it.
double Snap(double v) {
  double r = RoundHalfAway(v);
  uint64_t keep = uint64_t(0) - uint64_t(std::fabs(v - r) < kSnap), rb, vb;
  std::memcpy(&rb, &r, sizeof rb);
  std::memcpy(&vb, &v, sizeof vb);
  uint64_t out = (rb & keep) | (vb & ~keep);
  std::memcpy(&v, &out, sizeof v);
  return v;
}

// Box coordinates: rounded unless the spatial tree is on without the rounding option.
// Positions, scales and frames may come from a save record: any float, NaN included.
[[gnu::always_inline]] inline int32_t Convert(double v) {
  if (g_SpatialTreeMode && !g_RoundingOption) return Real_ToInt32Clamped(v);
  return Real_ToInt32Clamped(std::nearbyint(v));
}

int32_t Round(double v) { return Real_ToInt32Clamped(std::nearbyint(v)); }

// The last pixel of a box that ends before edge.
int32_t Before(int32_t edge) { return edge == INT32_MIN ? edge : edge - 1; }

bool HasMasks(const SpriteGeometry* g) { return g && g->maskCount > 0; }

MaskPose PoseOf(const CInstance* i, int32_t px, int32_t py) {
  MaskPose p;
  p.frame = Real_ToInt32Clamped(i->imageIndex);
  p.box = BBox{i->bboxLeft, i->bboxTop, i->bboxRight, i->bboxBottom};
  p.x = px;
  p.y = py;
  p.xscale = i->imageXScale;
  p.yscale = i->imageYScale;
  p.angle = i->imageAngle;
  return p;
}

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Two fields as one word, bit for bit.
uint64_t Word(int32_t low, int32_t high) { return uint32_t(low) | uint64_t(uint32_t(high)) << 32; }
uint64_t Word(float low, float high) { return Bits(low) | uint64_t(Bits(high)) << 32; }

// Separating-axis test of convex point sets along the given axes; touching counts as apart.
bool Overlap(const float* a, int na, const float* b, int nb, const float* axes, int naxes) {
  for (int k = 0; k < naxes; ++k) {
    float ax = axes[2 * k], ay = axes[2 * k + 1];
    float amin = 1e30f, amax = -1e30f, bmin = 1e30f, bmax = -1e30f;
    for (int i = 0; i < na; ++i) {
      float p = a[2 * i] * ax + a[2 * i + 1] * ay;
      amin = std::min(amin, p);
      amax = std::max(amax, p);
    }
    for (int i = 0; i < nb; ++i) {
      float p = b[2 * i] * ax + b[2 * i + 1] * ay;
      bmin = std::min(bmin, p);
      bmax = std::max(bmax, p);
    }
    if (!(amax > bmin) || !(bmax > amin)) return false;
  }
  return true;
}

// Normalised normals of the first two edges of a box.
void BoxAxes(const float* c, float* axes) {
  for (int e = 0; e < 2; ++e) {
    float dx = c[2 * (e + 1)] - c[2 * e], dy = c[2 * (e + 1) + 1] - c[2 * e + 1];
    float len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) len = 1;
    axes[2 * e] = -dy / len;
    axes[2 * e + 1] = dx / len;
  }
}

// Whether posed corners (in PoseCorners' order) form an upright box whose edge normals BoxAxes makes exactly
// the unit axes: sides neither empty nor so long that squaring them in floats rounds.
bool UnitUpright(const float* c) {
  constexpr float kExactSide = 4096;
  float w = std::fabs(c[2] - c[0]), h = std::fabs(c[5] - c[3]);
  return c[0] == c[6] && c[2] == c[4] && c[1] == c[3] && c[5] == c[7] && w > 0 && w <= kExactSide && h > 0 &&
         h <= kExactSide;
}

// The separating-axis test of two kept boxes along a's normals: whether b's corners reach across a's own
// span on each (touching counts as apart). On the unit axes of a unit-upright box every projection is a
// coordinate (its sign flipped for a negative axis, which flips both spans and keeps the answer), so the
// spans there are the boxes' coordinate ranges.
bool AcrossNormals(const CInstance& a, const CInstance& b) {
  if (a.cornersUpright)
    return a.cornerBox[1] > b.cornerBox[0] && b.cornerBox[1] > a.cornerBox[0] && a.cornerBox[3] > b.cornerBox[2] &&
           b.cornerBox[3] > a.cornerBox[2];
  for (int k = 0; k < 2; ++k) {
    float ax = a.cornerAxes[2 * k], ay = a.cornerAxes[2 * k + 1];
    float bmin = 1e30f, bmax = -1e30f;
    for (int i = 0; i < 4; ++i) {
      float p = b.corners[2 * i] * ax + b.corners[2 * i + 1] * ay;
      bmin = std::min(bmin, p);
      bmax = std::max(bmax, p);
    }
    if (!(a.cornerSpans[2 * k + 1] > bmin) || !(bmax > a.cornerSpans[2 * k])) return false;
  }
  return true;
}

// The separating-axis test of two posed boxes (their kept corners) along the normals of both.
bool CornersOverlap(const CInstance& a, const CInstance& b) { return AcrossNormals(a, b) && AcrossNormals(b, a); }
// The cosine and sine of a direction in degrees; a turn already made for the same bits is reused.
void Turn(float degrees, CInstance::DirectionTurn& turn, double* c, double* s) {
  uint32_t key;
  std::memcpy(&key, &degrees, sizeof key);
  if (key != turn.key) {
    double d = double(degrees) * double(kPiF) / 180.0;
    turn = {key, std::cos(d), std::sin(d)};
  }
  *c = turn.cosine;
  *s = turn.sine;
}

// Added motion mostly comes from gravity in one direction for every instance.
CInstance::DirectionTurn s_AddedTurn;
}  // namespace

// ---------------------------------------------------------------- setters

void CInstance::SetSpeed(float s) {
  if (s == speed) return;
  speed = s;
  UpdateHVSpeed();
}

void CInstance::SetHSpeed(float h) {
  if (h == hspeed) return;
  hspeed = h;
  UpdateSpeedDirection();
}

void CInstance::SetVSpeed(float v) {
  if (v == vspeed) return;
  vspeed = v;
  UpdateSpeedDirection();
}

void CInstance::SetDirection(float d) {
  // Stepping by 360 never ends for infinities or values whose spacing exceeds 360;
  // those are reduced at once (the result is the same remainder).
  if (!(std::fabs(d) < 360.0f * 65536.0f)) d = std::fmod(d, 360.0f);
  while (d < 0) d += 360;
  while (d > 360) d -= 360;
  direction = d < 360 ? d : std::fmod(d, 360.0f);  // within 0..360 here: only 360 itself (or NaN) needs the remainder
  UpdateHVSpeed();
}

void CInstance::SetImageXScale(float v) {
  if (v == imageXScale) return;
  imageXScale = v;
  bboxDirty = 1;
  TellTree();
}

void CInstance::SetImageYScale(float v) {
  if (v == imageYScale) return;
  imageYScale = v;
  bboxDirty = 1;
  TellTree();
}

void CInstance::SetImageAngle(float v) {
  if (v == imageAngle) return;
  imageAngle = v;
  bboxDirty = 1;
  TellTree();
}

void CInstance::SetMaskIndex(int32_t m) {
  if (m == maskIndex) return;
  maskIndex = m;
  bboxDirty = 1;
  TellTree();
}

void CInstance::SetPosition(float nx, float ny) {
  if (nx == x && ny == y && !GetSkeleton()) return;
  x = nx;
  y = ny;
  bboxDirty = 1;
  TellTree();
}

void CInstance::SetPathPosition(float p) { pathPosition = std::clamp(p, 0.0f, 1.0f); }
void CInstance::SetPathPositionPrevious(float p) { pathPositionPrevious = std::clamp(p, 0.0f, 1.0f); }

void CInstance::UpdateSpeedDirection() {
  double h = hspeed, v = vspeed, d;
  if (h == 0) {
    d = v > 0 ? 270 : v < 0 ? 90 : 0;
  } else {
    double a = std::atan2(v, h) * 180.0 / M_PI;
    d = a > 0 ? 360 - a : -a;
  }
  d = Snap(d);  // within 0..360 here: only 360 itself (or NaN) needs the remainder
  if (!(d < 360)) d = std::fmod(d, 360.0);
  direction = float(d);
  speed = float(Snap(std::sqrt(h * h + v * v)));
  bboxDirty = 1;
  TellTree();
}

void CInstance::UpdateHVSpeed() {
  double c, s;
  Turn(direction, directionTurn, &c, &s);
  hspeed = float(Snap(c * speed));
  vspeed = float(Snap(-s * speed));
  bboxDirty = 1;
  TellTree();
}

void CInstance::AddMotion(float dir, float length) {
  double c, s;
  Turn(dir, s_AddedTurn, &c, &s);
  hspeed = float(hspeed + c * length);
  vspeed = float(vspeed - s * length);
  UpdateSpeedDirection();
}

void CInstance::ApplyFrictionAndGravity() {
  if (friction != 0 && speed != 0) {
    float s = speed;
    float n = s > 0 ? s - friction : s + friction;
    if ((s > 0 && n < 0) || (s < 0 && n > 0))
      speed = 0;
    else if (n != speed)
      speed = n;
    UpdateHVSpeed();
  }
  if (gravity != 0) AddMotion(gravityDirection, gravity);
}

int32_t CInstance::GetAlarm(int32_t i) const { return i >= 0 && i < 12 ? alarm[i] : -1; }
void CInstance::SetAlarm(int32_t i, int32_t value) {
  if (i < 0 || i >= 12) return;
  alarm[i] = value;
  if (value >= 0) NoteAlarms(uint16_t(1u << i));
}

void CInstance::NoteRunningAlarms() {
  uint16_t running = 0;
  for (int32_t i = 0; i < 12; ++i)
    if (alarm[i] >= 0) running |= uint16_t(1u << i);
  NoteAlarms(running);
}

void CInstance::NoteAlarms(uint16_t numbers) {
  if (object) object->alarmsRunning |= numbers;
  if (previousObject) previousObject->alarmsRunning |= numbers;
}

void* CInstance::GetSkeleton() {
  const SpriteGeometry* g = Sprite_Geometry(spriteIndex);
  if (g && g->kind == 2 && !skeleton && g_CoreServices.skeleton.create) {
    skeleton = g_CoreServices.skeleton.create(g->skeleton);
    Grid_BoxChanged(this);
  }
  return skeleton;
}

int32_t CInstance::GetImageNumber() {
  const SpriteGeometry* g = Sprite_Geometry(spriteIndex);
  if (!g) return 0;
  if (g->kind == 2) {
    void* s = GetSkeleton();
    return s && g_CoreServices.skeleton.frameCount ? g_CoreServices.skeleton.frameCount(s) : 0;
  }
  return g->frameCount;
}

// ---------------------------------------------------------------- paths

static bool PathUsable(int32_t path, double* length) {
  if (path < 0 || !g_CoreServices.gameData.pathExists || !g_CoreServices.gameData.pathExists(path) || !g_CoreServices.gameData.pathLength) return false;
  *length = g_CoreServices.gameData.pathLength(path);
  return *length > 0;
}

static void PathPoint(int32_t path, double f, double* px, double* py, double* speedOut = nullptr) {
  double s = 100;
  *px = *py = 0;
  if (g_CoreServices.gameData.pathPosition) g_CoreServices.gameData.pathPosition(path, f, px, py, &s);
  if (speedOut) *speedOut = s;
}

void CInstance::StartPath(int32_t path, float spd, float scale, float orientation, bool relative, int32_t endAction) {
  pathIndex = path;
  if (path < 0) return;
  double length = 0;
  if (!PathUsable(path, &length)) {
    pathIndex = -1;
    return;
  }
  pathSpeed = spd;
  pathPosition = spd < 0 ? 1.0f : 0.0f;
  pathPositionPrevious = pathPosition;
  pathScale = scale;
  if (scale < 0) {
    pathIndex = -1;
    return;
  }
  pathOrientation = orientation;
  pathEndAction = endAction;
  if (relative) {
    pathXStart = x;
    pathYStart = y;
  } else {
    double px, py, ox, oy;
    PathPoint(path, spd < 0 ? 1.0 : 0.0, &px, &py);
    SetPosition(float(px), float(py));
    PathPoint(path, 0.0, &ox, &oy);
    pathXStart = float(ox);
    pathYStart = float(oy);
  }
}

bool CInstance::AdvancePath() {
  double length = 0;
  if (!PathUsable(pathIndex, &length)) return false;
  double px, py, factor;
  PathPoint(pathIndex, pathPosition, &px, &py, &factor);
  double pos = pathPosition + pathSpeed * (factor / (double(pathScale) * 100.0)) / length;
  double theta = double(pathOrientation) * M_PI / 180.0;
  double c = std::cos(theta), s = std::sin(theta);
  bool reached = false;
  int32_t path = pathIndex;
  if (!(pos > 0 && pos < 1)) {
    reached = pathSpeed != 0;
    switch (pathEndAction) {
      case 0:
        if (pathSpeed > 0) { pos = 1; pathIndex = -1; }
        else if (pathSpeed < 0) { pos = 0; pathIndex = -1; }
        break;
      case 1:
        pos = pos < 0 ? pos + 1 : pos - 1;
        break;
      case 2: {
        double sx, sy, ex, ey;
        PathPoint(path, 0.0, &sx, &sy);
        PathPoint(path, 1.0, &ex, &ey);
        double dx = ex - sx, dy = ey - sy;
        double mx = pathScale * (dx * c + dy * s), my = pathScale * (dy * c - dx * s);
        if (pos < 0) { mx = -mx; my = -my; }
        pathXStart = float(pathXStart + mx);
        pathYStart = float(pathYStart + my);
        pos = pos < 0 ? pos + 1 : pos - 1;
        break;
      }
      case 3:
        if (pos >= 0) { pos = 2 - pos; pathSpeed = -std::fabs(pathSpeed); }
        else { pos = -pos; pathSpeed = std::fabs(pathSpeed); }
        break;
      default:
        pos = 1;
        pathIndex = -1;
        break;
    }
  }
  pathPosition = float(pos);
  double ox, oy, qx, qy;
  PathPoint(path, 0.0, &ox, &oy);
  PathPoint(path, pos, &qx, &qy);
  double dx = qx - ox, dy = qy - oy;
  float nx = float(pathXStart + pathScale * (dx * c + dy * s));
  float ny = float(pathYStart + pathScale * (dy * c - dx * s));
  float h = nx - x, v = ny - y;
  if (h != hspeed) { hspeed = h; UpdateSpeedDirection(); }
  if (v != vspeed) { vspeed = v; UpdateSpeedDirection(); }
  if (speed != 0) { speed = 0; UpdateHVSpeed(); }
  SetPosition(nx, ny);
  return reached;
}

// ---------------------------------------------------------------- bounding box

void CInstance::Compute_BoundingBox(bool tellTree) {
  Profiler_Push(Profiler::kStage, Profiler::kStageComputeBoundingBox);
  const SpriteGeometry* g = Sprite_Geometry(MaskSprite());
  if (!g) {
    bboxLeft = bboxRight = Real_ToInt32Clamped(x);
    bboxTop = bboxBottom = Real_ToInt32Clamped(y);
    preciseCollision = 0;
  } else if (imageAngle == 0) {
    // Differences in 64 bits: a sprite's origin may lie far outside its frame.
    int32_t l = Convert(float(int64_t(g->bboxLeft) - g->xOrigin) * imageXScale + x);
    int32_t r = Convert(float(int64_t(g->bboxRight) - g->bboxLeft + 1) * imageXScale + float(l));
    if (r < l) std::swap(l, r);
    int32_t t = Convert(float(int64_t(g->bboxTop) - g->yOrigin) * imageYScale + y);
    int32_t b = Convert(float(int64_t(g->bboxBottom) - g->bboxTop + 1) * imageYScale + float(t));
    if (b < t) std::swap(t, b);
    bboxLeft = l;
    bboxRight = Before(r);
    bboxTop = t;
    bboxBottom = Before(b);
    preciseCollision = g->precise;
  } else {
    double mnx = std::min(g->bboxLeft, g->bboxRight), mxx = std::max(g->bboxLeft, g->bboxRight);
    double mny = std::min(g->bboxTop, g->bboxBottom), mxy = std::max(g->bboxTop, g->bboxBottom);
    double x0 = (mnx - g->xOrigin) * imageXScale, x1 = (mxx - g->xOrigin + 1) * imageXScale;
    double y0 = (mny - g->yOrigin) * imageYScale, y1 = (mxy - g->yOrigin + 1) * imageYScale;
    double a = double(imageAngle) * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
    bboxLeft = Convert(x + std::min(c * x0, c * x1) + std::min(s * y0, s * y1));
    bboxRight = Before(Convert(x + std::max(c * x0, c * x1) + std::max(s * y0, s * y1)));
    bboxTop = Convert(y + std::min(c * y0, c * y1) - std::max(s * x0, s * x1));
    bboxBottom = Before(Convert(y + std::max(c * y0, c * y1) - std::min(s * x0, s * x1)));
    preciseCollision = g->precise;
  }
  bboxDirty = 0;
  Grid_BoxChanged(this);
  if (tellTree) TellTree();
  Profiler_Pop();
}

// The corners of the geometry's box posed at (x, y), scaled and turned.
static void PoseCorners(const SpriteGeometry* g, float x, float y, float imageXScale, float imageYScale,
                        float imageAngle, float out[8]) {
  double mnx = std::min(g->bboxLeft, g->bboxRight), mxx = std::max(g->bboxLeft, g->bboxRight);
  double mny = std::min(g->bboxTop, g->bboxBottom), mxy = std::max(g->bboxTop, g->bboxBottom);
  double x0 = (mnx - g->xOrigin) * imageXScale, x1 = (mxx - g->xOrigin + 1) * imageXScale;
  double y0 = (mny - g->yOrigin) * imageYScale, y1 = (mxy - g->yOrigin + 1) * imageYScale;
  // Unrotated: the cosine and sine of a zero angle (its sign kept) without calling them.
  double a = double(imageAngle) * M_PI / 180.0, c = 1, s = a;
  if (a != 0) c = std::cos(a), s = std::sin(a);
  const double px[4] = {x0, x1, x1, x0}, py[4] = {y0, y0, y1, y1};
  for (int i = 0; i < 4; ++i) {
    out[2 * i] = float(Round(x + px[i] * c + py[i] * s));
    out[2 * i + 1] = float(Round(y + py[i] * c - px[i] * s));
  }
}

// A collision test asks for the same instance's corners once per partner: they are made again only when
// something they are made from changed (compared bit for bit, so -0 and NaN poses are made as given).
[[gnu::always_inline]] inline void CInstance::KeepCorners(const SpriteGeometry* g) {
  const CornerKey& k = cornerKey;
  // Compared in place, field pair by field pair: a key built whole and compared whole waits on its own
  // narrow stores at every test.
  if (k.geometry == g && k.box[0] == Word(g->bboxLeft, g->bboxTop) && k.box[1] == Word(g->bboxRight, g->bboxBottom) &&
      k.box[2] == Word(g->xOrigin, g->yOrigin) && k.place == Word(x, y) && k.scale == Word(imageXScale, imageYScale) &&
      k.angle == Bits(imageAngle))
    return;
  MakeCorners(g);
}

// The corners of the current pose, their normals, the spans the separating-axis test needs of them alone, and
// their key.
void CInstance::MakeCorners(const SpriteGeometry* g) {
  PoseCorners(g, x, y, imageXScale, imageYScale, imageAngle, corners);
  BoxAxes(corners, cornerAxes);
  for (int k = 0; k < 2; ++k) {
    float ax = cornerAxes[2 * k], ay = cornerAxes[2 * k + 1];
    float least = 1e30f, most = -1e30f;
    for (int i = 0; i < 4; ++i) {
      float p = corners[2 * i] * ax + corners[2 * i + 1] * ay;
      least = std::min(least, p);
      most = std::max(most, p);
    }
    cornerSpans[2 * k] = least;
    cornerSpans[2 * k + 1] = most;
  }
  cornerBox[0] = std::min({corners[0], corners[2], corners[4], corners[6]});
  cornerBox[1] = std::max({corners[0], corners[2], corners[4], corners[6]});
  cornerBox[2] = std::min({corners[1], corners[3], corners[5], corners[7]});
  cornerBox[3] = std::max({corners[1], corners[3], corners[5], corners[7]});
  cornersUpright = UnitUpright(corners);
  cornerKey = CornerKey{g,
                        {Word(g->bboxLeft, g->bboxTop), Word(g->bboxRight, g->bboxBottom), Word(g->xOrigin, g->yOrigin)},
                        Word(x, y),
                        Word(imageXScale, imageYScale),
                        Bits(imageAngle)};
}

void CInstance::GetRotatedCorners(float out[8]) {
  const SpriteGeometry* g = Sprite_Geometry(MaskSprite());
  if (!g) {
    for (int i = 0; i < 4; ++i) { out[2 * i] = x; out[2 * i + 1] = y; }
    return;
  }
  KeepCorners(g);
  std::memcpy(out, corners, sizeof corners);
}

// Brings the box up to date before a shape test; false for a marked instance.
bool CInstance::PrepareShapeTest() {
  if (marked) return false;
  void* skel = skeleton;
  if (skel && g_CoreServices.skeleton.boundingBox) {
    BBox b;
    if (g_CoreServices.skeleton.boundingBox(skel, &b, Real_ToInt32Clamped(imageIndex), x, y, imageXScale, imageYScale, imageAngle)) {
      bboxLeft = b.left;
      bboxTop = b.top;
      bboxRight = b.right;
      bboxBottom = b.bottom;
      bboxDirty = 0;
      preciseCollision = 1;
      return true;
    }
  }
  if (bboxDirty) Compute_BoundingBox(true);
  return true;
}

// ---------------------------------------------------------------- shape tests

bool CInstance::CollisionPoint(float px, float py, bool precise) {
  if (!PrepareShapeTest()) return false;
  if (!(bboxLeft <= px && px < bboxRight + 1 && bboxTop <= py && py < bboxBottom + 1)) return false;
  const SpriteGeometry* g = Sprite_Geometry(MaskSprite());
  if (!HasMasks(g)) return false;
  if (precise && g->precise) {
    if (skeleton && g_CoreServices.skeleton.testPoint) return g_CoreServices.skeleton.testPoint(skeleton, px, py);
    if (g_CoreServices.gameData.maskTestPoint)
      return g_CoreServices.gameData.maskTestPoint(g, PoseOf(this, Round(x), Round(y)), Round(px), Round(py));
  }
  return true;
}

// Puts a rectangle's corners in order, top-left first: callers may give them in any order, and the box, mask
// and skeleton tests all take them sorted.
static void SortCorners(float& x1, float& y1, float& x2, float& y2) {
  if (x2 < x1) std::swap(x1, x2);
  if (y2 < y1) std::swap(y1, y2);
}

bool CInstance::CollisionRectangle(float x1, float y1, float x2, float y2, bool precise) {
  if (!PrepareShapeTest()) return false;
  SortCorners(x1, y1, x2, y2);
  if (!(x1 < bboxRight + 1 && bboxLeft <= x2 && y1 < bboxBottom + 1 && bboxTop <= y2)) return false;
  if (precise && preciseCollision) {
    if (skeleton && g_CoreServices.skeleton.testRect) return g_CoreServices.skeleton.testRect(skeleton, x1, y1, x2, y2);
    const SpriteGeometry* g = Sprite_Geometry(MaskSprite());
    if (!HasMasks(g)) return false;
    if (g_CoreServices.gameData.maskTestRect)
      return g_CoreServices.gameData.maskTestRect(g, PoseOf(this, Round(x), Round(y)), Round(x1), Round(y1), Round(x2),
                                     Round(y2));
  }
  return true;
}

bool CInstance::CollisionEllipse(float x1, float y1, float x2, float y2, bool precise) {
  if (!PrepareShapeTest()) return false;
  SortCorners(x1, y1, x2, y2);  // the bounding rectangle's
  if (!(x1 < bboxRight + 1 && bboxLeft <= x2 && y1 < bboxBottom + 1 && bboxTop <= y2)) return false;
  int32_t ix1 = Round(x1), iy1 = Round(y1), ix2 = Round(x2), iy2 = Round(y2);
  if (ix1 == ix2 || iy1 == iy2) return CollisionRectangle(x1, y1, x2, y2, precise);
  int32_t cx = (ix1 + ix2) / 2, cy = (iy1 + iy2) / 2;
  double rx = (ix2 - ix1) / 2, ry = (iy2 - iy1) / 2;
  if ((cx < bboxLeft || cx > bboxRight) && (cy < bboxTop || cy > bboxBottom)) {
    auto inside = [&](double px, double py) {
      double dx = (px - cx) / rx, dy = (py - cy) / ry;
      return dx * dx + dy * dy <= 1;
    };
    if (!inside(bboxLeft, bboxTop) && !inside(bboxLeft, bboxBottom) && !inside(bboxRight, bboxTop) &&
        !inside(bboxRight, bboxBottom))
      return false;
  }
  if (precise && preciseCollision) {
    if (skeleton && g_CoreServices.skeleton.testEllipse) return g_CoreServices.skeleton.testEllipse(skeleton, x1, y1, x2, y2);
    const SpriteGeometry* g = Sprite_Geometry(MaskSprite());
    if (!HasMasks(g)) return false;
    if (g_CoreServices.gameData.maskTestEllipse)
      return g_CoreServices.gameData.maskTestEllipse(g, PoseOf(this, Round(x), Round(y)), ix1, iy1, ix2, iy2);
  }
  return true;
}

bool CInstance::CollisionLine(float x1, float y1, float x2, float y2, bool precise) {
  if (!PrepareShapeTest()) return false;
  float mnx = std::min(x1, x2), mxx = std::max(x1, x2), mny = std::min(y1, y2), mxy = std::max(y1, y2);
  if (!(mnx < bboxRight + 1 && bboxLeft <= mxx && mny < bboxBottom + 1 && bboxTop <= mxy)) return false;
  float ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  if (x1 < bboxLeft) {
    float k = (y2 - y1 + 1) / (x2 - x1 + 1);
    y1 = k * (bboxLeft - x1) + y1;
    x1 = float(bboxLeft);
  }
  if (x2 > bboxRight + 1) {
    float k = (y2 - y1 + 1) / (x2 - x1 + 1);
    y2 = k * (bboxRight + 1 - x2) + y2;
    x2 = float(bboxRight + 1);
  }
  if (!((bboxTop <= y1 || bboxTop <= y2) && (y1 < bboxBottom + 1 || y2 < bboxBottom + 1))) return false;
  const SpriteGeometry* g = Sprite_Geometry(MaskSprite());
  if (!HasMasks(g)) return false;
  if (g->rotatedRect || g->precise) {
    KeepCorners(g);
    float seg[4] = {ox1, oy1, ox2, oy2};
    float axes[6];
    std::memcpy(axes, cornerAxes, sizeof cornerAxes);
    float dx = ox2 - ox1, dy = oy2 - oy1, len = std::sqrt(dx * dx + dy * dy);
    if (len == 0) len = 1;
    axes[4] = -dy / len;
    axes[5] = dx / len;
    if (!Overlap(corners, 4, seg, 2, axes, 3)) return false;
  }
  if (precise && preciseCollision) {
    if (skeleton && g_CoreServices.skeleton.testLine) return g_CoreServices.skeleton.testLine(skeleton, ox1, oy1, ox2, oy2);
    if (g_CoreServices.gameData.maskTestLine)
      return g_CoreServices.gameData.maskTestLine(g, PoseOf(this, Round(x), Round(y)), Round(ox1), Round(oy1), Round(ox2),
                                     Round(oy2));
  }
  return true;
}

bool CInstance::CollisionInstance(CInstance* other, bool precise) {
  if (other == this || marked || other->marked) return false;
  Profiler_Push(Profiler::kStage, Profiler::kStageCollisionInstance);
  struct PopOnExit {
    ~PopOnExit() { Profiler_Pop(); }
  } pop;
  if ((skeleton || other->skeleton) && g_CoreServices.skeleton.testInstance) {
    CInstance* holder = skeleton ? this : other;
    CInstance* target = skeleton ? other : this;
    PrepareShapeTest();
    other->PrepareShapeTest();
    if (!(other->bboxLeft < bboxRight + 1 && bboxLeft < other->bboxRight + 1 && other->bboxTop < bboxBottom + 1 &&
          bboxTop < other->bboxBottom + 1))
      return false;
    const SpriteGeometry* a = Sprite_Geometry(MaskSprite());
    const SpriteGeometry* b = Sprite_Geometry(other->MaskSprite());
    if (precise && ((a && a->precise) || (b && b->precise)))
      return g_CoreServices.skeleton.testInstance(holder->skeleton, holder, target);
    return true;
  }
  if (bboxDirty) Compute_BoundingBox(true);
  if (other->bboxDirty) other->Compute_BoundingBox(true);
  if (!(other->bboxLeft < bboxRight + 1 && bboxLeft < other->bboxRight + 1 && other->bboxTop < bboxBottom + 1 &&
        bboxTop < other->bboxBottom + 1))
    return false;
  const SpriteGeometry* a = Sprite_Geometry(MaskSprite());
  const SpriteGeometry* b = Sprite_Geometry(other->MaskSprite());
  if (!HasMasks(a) || !HasMasks(b)) return false;
  if (a->rotatedRect || a->precise || b->rotatedRect || b->precise) {
    KeepCorners(a);
    other->KeepCorners(b);
    if (!CornersOverlap(*this, *other)) return false;
  }
  if (precise && (a->precise || b->precise) && g_CoreServices.gameData.maskTestMask)
    return g_CoreServices.gameData.maskTestMask(a, PoseOf(this, Convert(x), Convert(y)), b,
                                   PoseOf(other, Convert(other->x), Convert(other->y)));
  return true;
}

// ---------------------------------------------------------------- physics

void CInstance::CreatePhysicsBody() {
  if (!object || !object->usesPhysics || !Sprite_Geometry(spriteIndex)) return;
  if (!g_CoreServices.physics.roomHasWorld || !g_CoreServices.physics.roomHasWorld() || !g_CoreServices.physics.createBody) return;
  PhysicsFixtureDef def;
  float w = g_CoreServices.physics.pixelToMetre ? g_CoreServices.physics.pixelToMetre() : 1.0f;
  const PhysicsShape& shape = object->shape;
  char text[512];
  if (shape.kind == 0) {
    if (shape.pointCount < 2 || !shape.points) {
      std::snprintf(text, sizeof text, "Corrupt shape data for %s\n", object->name ? object->name : "");
      if (g_CoreServices.showError) g_CoreServices.showError(text, false);
      return;
    }
    float scale = imageXScale;
    if (std::fabs(imageXScale - imageYScale) >= 0.0001f) {
      std::snprintf(text, sizeof text,
                    "Image scale for physics object using circle collision should not vary across axes: %s\n",
                    object->name ? object->name : "");
      if (g_CoreServices.showError) g_CoreServices.showError(text, false);
      scale = 1;
    }
    def.circle = true;
    def.radius = shape.points[2] * w * scale;
  } else {
    int32_t n = std::min(shape.pointCount, 64);
    bool inOrder = imageXScale * imageYScale >= 0;
    for (int32_t i = 0; i < n && shape.points; ++i) {
      int32_t k = inOrder ? i : n - 1 - i;
      def.points[2 * i] = shape.points[2 * k] * w * imageXScale;
      def.points[2 * i + 1] = shape.points[2 * k + 1] * w * imageYScale;
    }
    def.pointCount = n;
  }
  def.properties = object->physics;
  physicsBody = g_CoreServices.physics.createBody(this, def);
}
