// Collision built-ins: place, position and shape queries, nearest and furthest, box distances.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "runner/assets/Object_Lists.h"
#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Instance_Grid.h"
#include "runner/function/DS/Support_Data_Structures.h"
#include "runner/function/Function_Data_Structures.h"
#include "runner/function/World/Function_World.h"
#include "runner/function/World/World_Support.h"
#include "runner/room/Room_Collision.h"

using namespace world;

namespace {

enum class Shape { Point, Rect, Ellipse, Line };

// One query: the shape, the target and how hits are gathered.
struct Query {
  Shape shape = Shape::Point;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool precise = true;
  bool notme = false;
  CInstance* self = nullptr;
  int32_t target = kAll;
  CInstance* first = nullptr;
  std::vector<CInstance*>* hits = nullptr;  // null: stop at the first hit
};

bool Live(const CInstance* i) { return i && !i->marked && !i->deactivated; }

void RenewBox(CInstance* i) {
  if (i->bboxDirty) i->Compute_BoundingBox(true);
}

bool ShapeTest(CInstance* i, const Query& q) {
  switch (q.shape) {
    case Shape::Point: return i->CollisionPoint(q.x1, q.y1, q.precise);
    case Shape::Rect: return i->CollisionRectangle(q.x1, q.y1, q.x2, q.y2, q.precise);
    case Shape::Ellipse: return i->CollisionEllipse(q.x1, q.y1, q.x2, q.y2, q.precise);
    case Shape::Line: return i->CollisionLine(q.x1, q.y1, q.x2, q.y2, q.precise);
  }
  return false;
}

// Records a hit of a query (a shape's or an instance's); false when the walk should stop.
template <class Q>
bool Hit(CInstance* i, Q& q) {
  if (!q.first) q.first = i;
  if (!q.hits) return false;
  q.hits->push_back(i);
  return true;
}

// Whether a candidate of a list walk is a hit.
bool Takes(CInstance* i, const Query& q) { return !(q.notme && i == q.self) && Live(i) && ShapeTest(i, q); }

// Tests one candidate of a list walk; false when the walk should stop.
bool Visit(CInstance* i, Query& q) { return !Takes(i, q) || Hit(i, q); }

// Walks the object's recursive list in order, recording the instances `Takes` finds hits, until the query has
// what it asks for; with the grid's candidates of the area when it serves, which leaves out only instances
// whose boxes cannot pass the test. A query that stops at its first hit asks the grid for that hit alone.
template <class Q, bool (*Takes)(CInstance*, const Q&)>
void WalkObject(ObjectRecord* o, const GridArea* area, Q& q) {
  if (!o->recursive.first) return;  // nothing to meet
  if (area && !q.hits) {
    auto test = [](CInstance* i, void* context) { return Takes(i, *static_cast<const Q*>(context)); };
    CInstance* first = nullptr;
    if (Grid_First(o, *area, test, &q, first)) {
      if (first) Hit(first, q);
      return;
    }
    area = nullptr;  // the grid does not serve it
  }
  auto visit = [&q](CInstance* i) { return !Takes(i, q) || Hit(i, q); };
  static std::vector<GridCandidate> candidates;  // the visits run no game code, so no query nests in another
  if (area && Grid_Gather(o, *area, candidates)) return Grid_InListOrder(candidates, visit);
  for (ObjectInstanceNode* n = o->recursive.first; n && n->instance; n = n->next)
    if (!visit(n->instance)) return;
}

// The pixels a shape's box test can pass in; none when a bound is not a number or too large.
bool ShapeArea(const Query& q, GridArea& area) {
  float left = std::min(q.x1, q.x2), top = std::min(q.y1, q.y2), right = std::max(q.x1, q.x2),
        bottom = std::max(q.y1, q.y2);
  // Each low bound is no more than its high one, or both are not numbers (which fail every comparison).
  if (!(left > -4e6f && top > -4e6f && right < 4e6f && bottom < 4e6f)) return false;
  // A box [l, r] (whole pixels) passes when lo < r + 1, that is r >= floor(lo), and l <= hi.
  auto down = [](float v) {  // std::floor without a library call, exact for the bounds above
    int64_t f = int64_t(v);
    return float(f) > v ? f - 1 : f;
  };
  area = {down(left), down(top), down(right), down(bottom)};
  return true;
}

void WalkList(Query& q) {
  if (q.target == kAll) {
    for (CInstance* i = Room_FirstActive(); i;) {
      CInstance* next = i->nextActive;
      if (!Visit(i, q)) return;
      i = next;
    }
  } else if (q.target >= kFirstId) {
    if (CInstance* i = CInstance_FindByIdFast(q.target)) Visit(i, q);
  } else if (ObjectRecord* o = q.target >= 0 ? Object_Data(q.target) : nullptr) {
    GridArea area;
    WalkObject<Query, Takes>(o, ShapeArea(q, area) ? &area : nullptr, q);
  }
}

int32_t TreeHeight() {
  InstanceTree* tree = Collision_Tree();
  return tree ? tree->Root()->level : 0;
}

enum class Walk { None, List, Tree };

// List walk or tree search for a target.
Walk ChooseSearch(int32_t target) {
  if (target >= kFirstId || !Collision_TreeOn()) return Walk::List;
  if (target == kAll) return Walk::Tree;
  ObjectRecord* o = target >= 0 ? Object_Data(target) : nullptr;
  if (!o) return Walk::None;
  int32_t height = TreeHeight(), count = 0;
  for (ObjectInstanceNode* n = o->recursive.first; n && n->instance && count < height; n = n->next) ++count;
  return count < height ? Walk::List : Walk::Tree;
}

// The target rule of the tree callbacks.
bool TargetTakes(CInstance* i, int32_t target) {
  if (target == kAll) return true;
  if (target >= kFirstId) return i->id == target;
  return i->object && Object_IsOrDescends(i->object, target);
}

bool TreeVisit(CInstance* i, void* context) {
  Query& q = *static_cast<Query*>(context);
  if (CollisionSkipInstance(i) || !Live(i) || !TargetTakes(i, q.target)) return true;
  return Visit(i, q);
}

void SearchTree(Query& q, int32_t l, int32_t t, int32_t r, int32_t b) { Collision_Query(l, t, r, b, TreeVisit, &q); }

// Whether the segment from (sx, sy) by (dx, dy), dx >= 0, can touch the box; the branch test of the segment search.
bool SegmentMayTouch(float sx, float sy, float dx, float dy, float bl, float bt, float br, float bb) {
  if (sx >= br + 1 || bl > sx + dx) return false;
  if (std::min(sy, sy + dy) >= bb + 1 || bt > std::max(sy, sy + dy)) return false;
  float x0 = sx, y0 = sy, x1 = sx + dx, y1 = sy + dy;
  if (bl > x0) {
    y0 = (y1 - y0 + 1) / (x1 - x0 + 1) * ((bl - x0) * 0.5f) + y0;
    x0 = bl;
  }
  if (x1 > br) y1 = (y1 - y0 + 1) / (x1 - x0 + 1) * ((br - x1) * 0.5f) + y1;
  if (bt > y0 && bt > y1) return false;
  if (y0 >= bb + 1 && y1 >= bb + 1) return false;
  return true;
}

struct Segment {
  float sx, sy, dx, dy;
};

bool SearchSegmentNode(const InstanceTree::Node* node, const Segment& s, Query& q) {
  for (int k = 0; k < node->count; ++k) {
    const auto& br = node->branch[k];
    if (!SegmentMayTouch(s.sx, s.sy, s.dx, s.dy, float(br.rect.min[0]), float(br.rect.min[1]), float(br.rect.max[0]),
                         float(br.rect.max[1])))
      continue;
    if (node->IsLeaf() ? !TreeVisit(br.data, &q) : !SearchSegmentNode(br.child, s, q)) return false;
  }
  return true;
}

void SearchSegment(Query& q) {
  CollisionUpdateTree();
  InstanceTree* tree = Collision_Tree();
  if (!tree) return;
  float ax = float(int32_t(q.x1)), ay = float(int32_t(q.y1)), bx = float(int32_t(q.x2)), by = float(int32_t(q.y2));
  Segment s = ax < bx ? Segment{ax, ay, bx - ax, by - ay} : Segment{bx, by, ax - bx, ay - by};
  SearchSegmentNode(tree->Root(), s, q);
}

// Runs a shape query over the chosen walk.
void RunShape(Query& q, bool treeAllowed) {
  Walk w = treeAllowed ? ChooseSearch(q.target) : Walk::List;
  if (w == Walk::None) return;
  if (w == Walk::List) return WalkList(q);
  if (q.shape == Shape::Line) return SearchSegment(q);
  auto lo = [](float a, float b) { return std::min(int32_t(a), int32_t(b)); };
  auto hi = [](float a, float b) { return std::max(int32_t(a), int32_t(b)); };
  SearchTree(q, lo(q.x1, q.x2), lo(q.y1, q.y2), hi(q.x1, q.x2), hi(q.y1, q.y2));
}

// Self moved to (x, y) for the length of a test, then put back.
class TrialPosition {
 public:
  TrialPosition(CInstance* inst, float x, float y) : inst(inst), ox(inst->x), oy(inst->y) {
    inst->SetPosition(x, y);
    RenewBox(inst);
  }
  // Tried where it stood, without a skeleton (which the trial's SetPosition would have made), putting it back
  // changes nothing: SetPosition is skipped, its sprite look-up with it.
  ~TrialPosition() {
    if (inst->x != ox || inst->y != oy || inst->skeleton) inst->SetPosition(ox, oy);
    RenewBox(inst);
  }
  TrialPosition(const TrialPosition&) = delete;
  TrialPosition& operator=(const TrialPosition&) = delete;

 private:
  CInstance* inst;
  float ox, oy;
};

// Instance-shape queries: candidates tested against self at its trial position.
struct PlaceQuery {
  CInstance* self;
  int32_t target;
  bool solidOnly;
  CInstance* first = nullptr;
  std::vector<CInstance*>* hits = nullptr;
};

bool PlaceTakes(CInstance* i, const PlaceQuery& q) {
  return Live(i) && !(q.solidOnly && !i->solid) && i != q.self && i->CollisionInstance(q.self, true);
}

bool PlaceVisit(CInstance* i, PlaceQuery& q) { return !PlaceTakes(i, q) || Hit(i, q); }

bool PlaceTreeVisit(CInstance* i, void* context) {
  PlaceQuery& q = *static_cast<PlaceQuery*>(context);
  if (CollisionSkipInstance(i) || !TargetTakes(i, q.target)) return true;
  if (q.self && i->id == q.self->id) return true;
  return PlaceVisit(i, q);
}

void PlaceWalkList(PlaceQuery& q) {
  if (q.target == kAll) {
    for (CInstance* i = Room_FirstActive(); i; i = i->nextActive)
      if (!PlaceVisit(i, q)) return;
  } else if (q.target >= kFirstId) {
    if (CInstance* i = CInstance_FindByIdFast(q.target)) PlaceVisit(i, q);
  } else if (ObjectRecord* o = q.target >= 0 ? Object_Data(q.target) : nullptr) {
    // A box [l, r] meets self's when l <= self's right and r >= self's left; a skeleton remakes self's box.
    const CInstance* s = q.self;
    GridArea area{s->bboxLeft, s->bboxTop, s->bboxRight, s->bboxBottom};
    bool boxed = !s->skeleton && !s->bboxDirty;
    WalkObject<PlaceQuery, PlaceTakes>(o, boxed ? &area : nullptr, q);
  }
}

void RunPlace(PlaceQuery& q, Walk w) {
  if (w == Walk::None) return;
  if (w == Walk::List) return PlaceWalkList(q);
  Collision_Query(q.self->bboxLeft, q.self->bboxTop, q.self->bboxRight, q.self->bboxBottom, PlaceTreeVisit, &q);
}

CInstance* InstancePlace(CInstance* self, float x, float y, int32_t target, std::vector<CInstance*>* hits) {
  if (!self) return nullptr;
  TrialPosition trial(self, x, y);
  PlaceQuery q{self, target, false};
  q.hits = hits;
  RunPlace(q, ChooseSearch(target));
  return q.first;
}

bool PlaceNothing(CInstance* inst, float x, float y, bool solidOnly) {
  if (!inst) return true;
  TrialPosition trial(inst, x, y);
  PlaceQuery q{inst, kAll, solidOnly};
  RunPlace(q, Collision_TreeOn() ? Walk::Tree : Walk::List);
  return q.first == nullptr;
}

int32_t SelfOrOther(int32_t target, CInstance* self, CInstance* other) {
  if (target == kSelf && Instance_Is(self)) return self->id;
  if (target == kOther && Instance_Is(other)) return other->id;
  return target;
}

CInstance* PositionQuery(float x, float y, int32_t target, std::vector<CInstance*>* hits) {
  Query q;
  q.shape = Shape::Point;
  q.x1 = x;
  q.y1 = y;
  q.target = target;
  q.hits = hits;
  WalkList(q);
  return q.first;
}

}  // namespace

bool Command_PlaceFree(CInstance* inst, float x, float y) { return PlaceNothing(inst, x, y, true); }
bool Command_PlaceEmpty(CInstance* inst, float x, float y) { return PlaceNothing(inst, x, y, false); }

bool Command_PlaceMeeting(CInstance* inst, int32_t target, float x, float y) {
  if (target == kNoone) return false;
  return InstancePlace(inst, x, y, target, nullptr) != nullptr;
}

bool Command_PlaceFreeFor(CInstance* inst, float x, float y, int32_t target, bool all) {
  if (target != kAll) return !Command_PlaceMeeting(inst, target, x, y);
  return all ? Command_PlaceEmpty(inst, x, y) : Command_PlaceFree(inst, x, y);
}

bool Position_Meeting_Direct(CInstance* self, CInstance* other, float x, float y, int32_t target) {
  target = SelfOrOther(target, self, other);
  Walk w = ChooseSearch(target);
  if (w == Walk::None) return false;
  if (w == Walk::List) return PositionQuery(x, y, target, nullptr) != nullptr;
  Query q;
  q.shape = Shape::Point;
  q.x1 = float(int32_t(x));
  q.y1 = float(int32_t(y));
  q.target = target;
  SearchTree(q, int32_t(x), int32_t(y), int32_t(x), int32_t(y));
  return q.first != nullptr;
}

namespace {

double IdOrNoone(CInstance* i) { return i ? double(i->id) : double(kNoone); }

// collision_* arguments: the shape's numbers, then obj, prec, notme; with hits, every hit is gathered.
CInstance* ShapeQuery(Shape shape, CInstance* self, int32_t argc, RValue* a, int32_t shapeArgs, bool treeAllowed,
                      std::vector<CInstance*>* hits = nullptr) {
  Query q;
  q.hits = hits;
  q.shape = shape;
  float v[4] = {0, 0, 0, 0};
  for (int32_t k = 0; k < shapeArgs; ++k) v[k] = Arg_GetFloat(a, argc, k);
  if (shape == Shape::Ellipse && shapeArgs == 3) {  // a circle: (x, y, r)
    q.x1 = v[0] - v[2];
    q.y1 = v[1] - v[2];
    q.x2 = v[0] + v[2];
    q.y2 = v[1] + v[2];
  } else {
    q.x1 = v[0];
    q.y1 = v[1];
    q.x2 = v[2];
    q.y2 = v[3];
  }
  q.target = Arg_GetInt32(a, argc, shapeArgs);
  q.precise = Arg_GetBool(a, argc, shapeArgs + 1);
  q.notme = Arg_GetBool(a, argc, shapeArgs + 2);
  q.self = self;
  RunShape(q, treeAllowed);
  return q.first;
}

void F_CollisionPoint(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, IdOrNoone(ShapeQuery(Shape::Point, self, argc, a, 2, false)));
}
void F_CollisionRectangle(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, IdOrNoone(ShapeQuery(Shape::Rect, self, argc, a, 4, true)));
}
void F_CollisionCircle(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, IdOrNoone(ShapeQuery(Shape::Ellipse, self, argc, a, 3, false)));
}
void F_CollisionEllipse(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, IdOrNoone(ShapeQuery(Shape::Ellipse, self, argc, a, 4, false)));
}
void F_CollisionLine(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  SetReal(r, IdOrNoone(ShapeQuery(Shape::Line, self, argc, a, 4, true)));
}

void F_PlaceFree(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  SetReal(r, Command_PlaceFree(self, x, y) ? 1 : 0);
}
void F_PlaceEmpty(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  SetReal(r, Command_PlaceEmpty(self, x, y) ? 1 : 0);
}
void F_PlaceMeeting(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  int32_t target = SelfOrOther(Arg_GetInt32(a, argc, 2), self, other);
  SetReal(r, Command_PlaceMeeting(self, target, x, y) ? 1 : 0);
}
void F_PositionEmpty(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  SetReal(r, PositionQuery(x, y, kAll, nullptr) ? 0 : 1);
}
void F_PositionMeeting(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  SetBool(r, Position_Meeting_Direct(self, other, x, y, Arg_GetInt32(a, argc, 2)));
}
void F_InstancePosition(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  SetReal(r, IdOrNoone(PositionQuery(x, y, Arg_GetInt32(a, argc, 2), nullptr)));
}
void F_InstancePlace(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  SetReal(r, IdOrNoone(InstancePlace(self, x, y, Arg_GetInt32(a, argc, 2), nullptr)));
}

// Nearest (sign 1) or furthest (sign -1) instance by squared distance to its x, y.
CInstance* Extreme(float x, float y, int32_t target, bool nearest) {
  CInstance* best = nullptr;
  float bestValue = nearest ? FLT_MAX : -1.0f;
  auto consider = [&](CInstance* i) {
    if (!Live(i)) return;
    float dx = i->x - x, dy = i->y - y;
    float d = dx * dx + dy * dy;
    if (nearest ? d < bestValue : d > bestValue) {
      bestValue = d;
      best = i;
    }
  };
  if (target == kAll) {
    for (CInstance* i = Room_FirstActive(); i; i = i->nextActive) consider(i);
  } else if (ObjectRecord* o = target >= 0 && target < kFirstId ? Object_Data(target) : nullptr) {
    for (ObjectInstanceNode* n = o->recursive.first; n && n->instance; n = n->next) consider(n->instance);
  }
  return best;
}

void F_InstanceNearest(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  SetReal(r, IdOrNoone(Extreme(x, y, Arg_GetInt32(a, argc, 2), true)));
}
void F_InstanceFurthest(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  SetReal(r, IdOrNoone(Extreme(x, y, Arg_GetInt32(a, argc, 2), false)));
}

constexpr float kFarAway = 1000000.0f;

// Gap between two boxes along one axis (0 when they overlap).
int32_t Gap(int32_t aLow, int32_t aHigh, int32_t bLow, int32_t bHigh) {
  if (bLow > aHigh) return bLow - aHigh;
  if (bHigh < aLow) return bHigh - aLow;
  return 0;
}

float Instance_BoxDistance(CInstance* self, CInstance* other) {
  if (!self || !other || !Live(other) || other == self) return kFarAway;
  RenewBox(self);
  RenewBox(other);
  int32_t dx = Gap(self->bboxLeft, self->bboxRight, other->bboxLeft, other->bboxRight);
  int32_t dy = Gap(self->bboxTop, self->bboxBottom, other->bboxTop, other->bboxBottom);
  return std::sqrt(float(dx * dx + dy * dy));
}

void F_DistanceToObject(RValue& r, CInstance* self, CInstance* other, int32_t argc, RValue* a) {
  int32_t target = Arg_GetInt32(a, argc, 0);
  float best = kFarAway;
  for (CInstanceIterator it(target, self, other); it.Current(); it.Next())
    best = std::min(best, Instance_BoxDistance(self, it.Current()));
  SetReal(r, best);
}

void F_DistanceToPoint(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  SetReal(r, 0);
  if (!self) return;
  RenewBox(self);
  float dx = x > float(self->bboxRight) ? x - float(self->bboxRight) : (float(self->bboxLeft) > x ? x - float(self->bboxLeft) : 0);
  float dy = y > float(self->bboxBottom) ? y - float(self->bboxBottom) : (float(self->bboxTop) > y ? y - float(self->bboxTop) : 0);
  SetReal(r, std::sqrt(double(dx) * dx + double(dy) * dy));
}

// ---------------------------------------------------------------- list forms

// Appends the hits' ids to the list (by increasing squared distance to (rx, ry) when ordered) and
// answers their number.
void AnswerList(RValue& r, CDS_List* list, std::vector<CInstance*>& hits, bool ordered, float rx, float ry) {
  if (ordered) {
    std::vector<std::pair<float, int32_t>> keyed;
    keyed.reserve(hits.size());
    for (CInstance* i : hits) {
      float dx = i->x - rx, dy = i->y - ry;
      keyed.push_back({dx * dx + dy * dy, i->id});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& k : keyed) list->Add(RValue_Real(k.second));
  } else {
    for (CInstance* i : hits) list->Add(RValue_Real(i->id));
  }
  SetReal(r, double(hits.size()));
}

// A collision_*_list built-in: the shape's numbers, obj, prec, notme, list, ordered. The reference point of
// the order: the point, the circle's centre, a rectangle's or ellipse's centre, a line's first end.
void ShapeListQuery(RValue& r, Shape shape, CInstance* self, int32_t argc, RValue* a, int32_t shapeArgs,
                    bool treeAllowed) {
  CDS_List* list = DsList_FromIndex(Arg_GetInt32(a, argc, shapeArgs + 3));
  if (!list) return;
  bool ordered = Arg_GetBool(a, argc, shapeArgs + 4);
  std::vector<CInstance*> hits;
  ShapeQuery(shape, self, argc, a, shapeArgs, treeAllowed, &hits);
  float v[4] = {0, 0, 0, 0};
  for (int32_t k = 0; k < shapeArgs; ++k) v[k] = Arg_GetFloat(a, argc, k);
  bool centre = shapeArgs == 4 && shape != Shape::Line;
  float rx = centre ? (v[0] + v[2]) / 2 : v[0];
  float ry = centre ? (v[1] + v[3]) / 2 : v[1];
  AnswerList(r, list, hits, ordered, rx, ry);
}

void F_CollisionPointList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  ShapeListQuery(r, Shape::Point, self, argc, a, 2, false);
}
void F_CollisionRectangleList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  ShapeListQuery(r, Shape::Rect, self, argc, a, 4, true);
}
void F_CollisionCircleList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  ShapeListQuery(r, Shape::Ellipse, self, argc, a, 3, false);
}
void F_CollisionEllipseList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  ShapeListQuery(r, Shape::Ellipse, self, argc, a, 4, false);
}
void F_CollisionLineList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  ShapeListQuery(r, Shape::Line, self, argc, a, 4, true);
}

// instance_position_list and instance_place_list: (x, y, obj, list, ordered).
void F_InstancePositionList(RValue& r, CInstance*, CInstance*, int32_t argc, RValue* a) {
  CDS_List* list = DsList_FromIndex(Arg_GetInt32(a, argc, 3));
  if (!list) return;
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  std::vector<CInstance*> hits;
  PositionQuery(x, y, Arg_GetInt32(a, argc, 2), &hits);
  AnswerList(r, list, hits, Arg_GetBool(a, argc, 4), x, y);
}
void F_InstancePlaceList(RValue& r, CInstance* self, CInstance*, int32_t argc, RValue* a) {
  CDS_List* list = DsList_FromIndex(Arg_GetInt32(a, argc, 3));
  if (!list) return;
  float x = Arg_GetFloat(a, argc, 0), y = Arg_GetFloat(a, argc, 1);
  std::vector<CInstance*> hits;
  InstancePlace(self, x, y, Arg_GetInt32(a, argc, 2), &hits);
  AnswerList(r, list, hits, Arg_GetBool(a, argc, 4), x, y);
}

}  // namespace

void Function_Collision_Init() {
  struct Entry {
    const char* name;
    TRoutine fn;
    int32_t argc;
  };
  static const Entry kTable[] = {
      {"place_free", F_PlaceFree, 2},
      {"place_empty", F_PlaceEmpty, 2},
      {"place_meeting", F_PlaceMeeting, 3},
      {"position_empty", F_PositionEmpty, 2},
      {"position_meeting", F_PositionMeeting, 3},
      {"collision_point", F_CollisionPoint, 5},
      {"collision_point_list", F_CollisionPointList, 7},
      {"collision_rectangle", F_CollisionRectangle, 7},
      {"collision_rectangle_list", F_CollisionRectangleList, 9},
      {"collision_circle", F_CollisionCircle, 6},
      {"collision_circle_list", F_CollisionCircleList, 8},
      {"collision_ellipse", F_CollisionEllipse, 7},
      {"collision_ellipse_list", F_CollisionEllipseList, 9},
      {"collision_line", F_CollisionLine, 7},
      {"collision_line_list", F_CollisionLineList, 9},
      {"instance_position", F_InstancePosition, 3},
      {"instance_position_list", F_InstancePositionList, 5},
      {"instance_place", F_InstancePlace, 3},
      {"instance_place_list", F_InstancePlaceList, 5},
      {"instance_nearest", F_InstanceNearest, 3},
      {"instance_furthest", F_InstanceFurthest, 3},
      {"distance_to_object", F_DistanceToObject, 1},
      {"distance_to_point", F_DistanceToPoint, 2},
  };
  for (const Entry& e : kTable) Function_Add(e.name, e.fn, e.argc, 1);
  Function_RequireInstance({"place_free", "place_empty", "place_meeting", "instance_place",
                            "instance_place_list", "distance_to_object", "distance_to_point"});
}
