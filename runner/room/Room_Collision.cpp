// The collision tree of instances: filing boxes, the check and refresh lists, and the legacy and tree collision passes.
#include "runner/room/Room_Collision.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <vector>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Main.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Instance_Grid.h"
#include "runner/core/Code/Profiler.h"
#include "runner/assets/Room_Data.h"
#include "runner/core/Code/Run_Room.h"
#include "runner/core/Support/Support_Convert.h"

namespace {

constexpr uint8_t kObjectCollisions = 16;

// Circular list with a sentinel head; each instance carries its own link for the list.
struct MarkList {
  InstanceLink head;
  MarkList() { head.MakeLone(); head.instance = nullptr; }
  bool Empty() const { return head.next == &head; }
  void PushHead(InstanceLink* l) {
    Unlink(l);
    l->next = head.next;
    l->previous = &head;
    head.next->previous = l;
    head.next = l;
    l->owner = this;
  }
  static void Unlink(InstanceLink* l) {
    if (!l->owner) return;
    l->previous->next = l->next;
    l->next->previous = l->previous;
    l->MakeLone();
  }
  void Clear() {
    while (!Empty()) Unlink(head.next);
  }
  int32_t Count() const {
    int32_t n = 0;
    for (const InstanceLink* l = head.next; l != &head; l = l->next) ++n;
    return n;
  }
};

InstanceTree* s_Tree = nullptr;
MarkList s_Check;
MarkList s_Refresh;
std::unordered_map<CInstance*, InstanceTree::Rect> s_Filed;
int32_t s_Pass = 0;
int32_t s_PairsCollided = 0;
int32_t s_Rebuilds = 0;
struct FoundPair {
  CInstance* query;
  CInstance* hit;
};
std::vector<FoundPair> s_Pairs;

InstanceTree& Tree() {
  if (!s_Tree) s_Tree = new InstanceTree;
  return *s_Tree;
}

InstanceTree::Rect BoxOf(const CInstance* i) {
  InstanceTree::Rect r;
  r.min[0] = std::min(i->bboxLeft, i->bboxRight);
  r.max[0] = std::max(i->bboxLeft, i->bboxRight);
  r.min[1] = std::min(i->bboxTop, i->bboxBottom);
  r.max[1] = std::max(i->bboxTop, i->bboxBottom);
  return r;
}

bool CollisionsEnabled(const CInstance* i) { return i->object && (i->object->flags & kObjectCollisions); }

// Removes the instance's entry under the rectangle, then under the cover of the whole tree.
void RemoveWithRetry(CInstance* inst, const InstanceTree::Rect& r) {
  InstanceTree& t = Tree();
  if (t.Remove(r.min, r.max, inst)) return;
  InstanceTree::Rect all = t.RootCover();
  t.Remove(all.min, all.max, inst);
}

void FileInstance(CInstance* inst) {
  InstanceTree::Rect r = BoxOf(inst);
  Tree().Insert(r.min, r.max, inst);
  s_Filed[inst] = r;
}

// Recomputes the box from the skeleton pose, or from the sprite mask.
void RecomputeBox(CInstance* inst) {
  if (inst->skeleton && g_CoreServices.skeleton.boundingBox) {
    BBox b;
    if (g_CoreServices.skeleton.boundingBox(inst->skeleton, &b, Real_ToInt32Clamped(inst->imageIndex), inst->x, inst->y,
                               inst->imageXScale, inst->imageYScale, inst->imageAngle)) {
      inst->bboxLeft = b.left;
      inst->bboxTop = b.top;
      inst->bboxRight = b.right;
      inst->bboxBottom = b.bottom;
      inst->bboxDirty = 0;
      return;
    }
  }
  inst->Compute_BoundingBox(false);
}

bool HasCollisionEvent(const CInstance* self, int32_t otherObject) {
  int32_t owner;
  return FindEventWithParents(self->objectIndex, 4, otherObject, &owner) != nullptr;
}

void PutBack(CInstance* i) {
  i->SetPosition(i->xPrevious, i->yPrevious);
  i->pathPosition = i->pathPositionPrevious;
}

// The collision handler one object has or inherits for another, as the look-ups stood at `stamp`.
struct Handler {
  int32_t self = -1, other = -1;
  CEvent* event = nullptr;
  int32_t owner = -1;
  uint32_t stamp = 0;  // never current: a handler made by default is looked up again
};

Handler HandlerOf(int32_t self, int32_t other) {
  Handler h{self, other};
  h.event = FindEventWithParents(self, 4, other, &h.owner);
  h.stamp = Event_ResolvedStamp();
  return h;
}

// self's collision event with other: h's handler while h still answers for their objects, else looked up.
void PerformCollision(CInstance* self, CInstance* other, const Handler& h) {
  if (self->objectIndex != h.self || other->objectIndex != h.other || Event_ResolvedStamp() != h.stamp)
    return EventPerformOnInstance(self, other, 4, other->objectIndex);
  if (h.event && Event_MayPerform(self, 4)) Event_PerformFound(self, other, h.event, h.owner, 4, h.other);
}

// The events of one colliding pair (with their handlers as last found), with the solid rule around them.
void PerformPair(CInstance* a, CInstance* b, const Handler& ab = {}, const Handler& ba = {}) {
  if (a->solid || b->solid) {
    PutBack(a);
    PutBack(b);
  }
  PerformCollision(a, b, ab);
  // An instance whose object the first event deleted has no object to meet or be met by.
  if (a->object && b->object) PerformCollision(b, a, ba);
  if (a->solid || b->solid) {
    a->AdvancePath();
    b->AdvancePath();
    a->SetPosition(float(double(a->x) + double(a->hspeed)), float(double(a->y) + double(a->vspeed)));
    b->SetPosition(float(double(b->x) + double(b->hspeed)), float(double(b->y) + double(b->vspeed)));
    if (a->CollisionInstance(b, true)) {
      PutBack(a);
      PutBack(b);
    }
  }
}

bool Skipped(const CInstance* i, int64_t stamp) { return i->marked || i->deactivated || i->createStamp > stamp; }

// The pixels whose boxes a's box test can pass in; none for a skeleton, whose box every test remakes.
bool AreaOf(CInstance* a, GridArea& area) {
  if (a->skeleton) return false;
  if (a->bboxDirty) a->Compute_BoundingBox(true);
  area = {std::min(a->bboxLeft, a->bboxRight), std::min(a->bboxTop, a->bboxBottom), std::max(a->bboxLeft, a->bboxRight),
          std::max(a->bboxTop, a->bboxBottom)};
  return true;
}

// a's box as its partners were found for it, as it stands (unordered).
struct BoxAsFound {
  int32_t left, top, right, bottom;
  explicit BoxAsFound(const CInstance* a) : left(a->bboxLeft), top(a->bboxTop), right(a->bboxRight), bottom(a->bboxBottom) {}
};

// Whether a's box may no longer be the one its partners were found for (a box only reordered counts as moved:
// asking again is never wrong).
bool Moved(const CInstance* a, const BoxAsFound& found) {
  return a->bboxDirty || a->bboxLeft != found.left || a->bboxTop != found.top || a->bboxRight != found.right ||
         a->bboxBottom != found.bottom;
}

// The instances of the list after `after` (from its start when null), in list order, that a may collide with:
// the grid's candidates around a's box when it serves (true), else all of them.
bool PartnersOf(CInstance* a, const ObjectRecord* list, const CInstance* after, std::vector<CInstance*>& out) {
  GridArea area;
  if (AreaOf(a, area) && Grid_Candidates(list, area, out, after)) return true;
  out.clear();
  ObjectInstanceNode* n = list->recursive.first;
  if (after) {
    while (n && n->instance != after) n = n->next;
    if (n) n = n->next;
  }
  for (; n; n = n->next)
    if (n->instance) out.push_back(n->instance);
  return false;
}

// Whether the instance stands in the object's own list (not only in a descendant's).
bool ListedUnder(const CInstance* inst, const ObjectRecord* object) {
  for (const ObjectInstanceNode* n = inst->listNodes; n; n = n->nextOfInstance)
    if (n->list == &object->instances) return true;
  return false;
}

// Whether the pair of objects still stands: events that change the objects rebuild the pair list, and one
// they took away meets no more.
struct PairStanding {
  int32_t a, b;
  uint32_t stamp;  // when it was last found listed
  bool stands = true;
  bool Stands() {
    if (Event_ResolvedStamp() != stamp) {
      stamp = Event_ResolvedStamp();
      stands = Object_CollisionPairListed(a, b);
    }
    return stands;
  }
};

// Meets a with each instance listed under `own`, in the order of own's recursive list, as a walk of that list
// does. Instances made by a pair's events are newer than the stamp and destroyed ones are skipped, so the
// partners found stay right unless the events moved a box the grid's answer rests on, the partners' (which
// the grid counts) or a's own (which the grid may not count: a's object may be one no query reads): then
// those after the pair's b are asked again.
void MeetList(CInstance* a, const ObjectRecord* own, int64_t stamp, const Handler& ab, const Handler& ba,
              PairStanding& pair) {
  static std::vector<CInstance*> partners;  // MeetList is never entered again from within a pair's events
  const CInstance* after = nullptr;
  bool more = true;
  while (more) {
    more = false;
    bool gridded = PartnersOf(a, own, after, partners);
    BoxAsFound box(a);
    uint64_t changes = Grid_BoxChanges();
    for (CInstance* b : partners) {
      if (a->marked) return;
      if (Skipped(b, stamp) || !ListedUnder(b, own) || !a->CollisionInstance(b, true)) continue;
      PerformPair(a, b, ab, ba);
      if (!pair.Stands()) return;
      if (gridded && (Grid_BoxChanges() != changes || Moved(a, box))) {
        after = b;
        more = true;
        break;
      }
    }
  }
}

// Every pair of objects that meet has its own entry, so an entry meets only the instances listed under its
// two objects themselves: a pair of instances is met once a pass, however many of their ancestors' pairs
// are listed too. The pass walks the pairs as they stood when it began (events that change the objects
// rebuild the list): one taken away since is passed over, one added waits for the next pass.
void LegacyPass() {
  const std::shared_ptr<const std::vector<CollisionPair>> pairs = Object_CollisionPairsHeld();
  const uint32_t begun = Event_ResolvedStamp();
  for (const CollisionPair& p : *pairs) {
    PairStanding pair{p.a, p.b, begun};
    if (!pair.Stands()) continue;
    // Most pairs have no instance to meet: the test for instances first.
    if (!p.objectA || !p.objectA->recursive.first || !p.active || !p.objectB) continue;
    int64_t stamp = g_InstanceCreateCounter++;
    if (!p.objectA->instances.first || !p.objectB->instances.first) continue;  // nothing of its own to meet
    Handler ab = HandlerOf(p.objectA->index, p.objectB->index), ba = HandlerOf(p.objectB->index, p.objectA->index);
    for (ObjectInstanceNode* na = p.objectA->instances.first; na && pair.Stands(); na = na->next) {
      if (const ObjectInstanceNode* ahead = na->next ? na->next->next : nullptr)
        Instance_LoadAhead(nullptr, nullptr, ahead->instance);
      CInstance* a = na->instance;
      if (!a || Skipped(a, stamp)) continue;
      MeetList(a, p.objectB, stamp, ab, ba, pair);
    }
  }
}

bool QueryCallback(CInstance* h, void* context) {
  CInstance* q = static_cast<CInstance*>(context);
  if (h == q) return true;
  if (!HasCollisionEvent(h, q->objectIndex) && !HasCollisionEvent(q, h->objectIndex)) return true;
  if (h->collisionStamp == s_Pass) return true;
  s_Pairs.push_back({q, h});
  return true;
}

bool AnimatedPreciseMask(const CInstance* q) {
  if (!q->preciseCollision) return false;
  const SpriteGeometry* g = Sprite_Geometry(q->MaskSprite());
  return g && g->frameCount >= 2;
}

void TreePass() {
  s_Pairs.clear();
  CollisionUpdateTree();
  MarkList aside;
  InstanceLink* l = s_Check.head.next;
  while (l != &s_Check.head) {
    InstanceLink* next = l->next;
    CInstance* q = l->instance;
    if (!q->Active()) {
      MarkList::Unlink(l);
      l = next;
      continue;
    }
    InstanceTree::Rect r = BoxOf(q);
    Tree().Search(r.min, r.max, QueryCallback, q);
    MarkList::Unlink(l);
    if (AnimatedPreciseMask(q) && aside.head.next != l) aside.PushHead(l);
    q->collisionStamp = s_Pass;
    l = next;
  }
  ++s_Pass;
  s_PairsCollided = 0;
  s_Check.Clear();
  while (!aside.Empty()) s_Check.PushHead(aside.head.next);
  // An instance whose object was deleted, before the pass or by an earlier pair's events, meets nothing: it
  // stays in the tree under its last box and may be found, or be on the check list, as any other.
  for (size_t i = 0; i < s_Pairs.size(); ++i) {
    CInstance* a = s_Pairs[i].query;
    CInstance* b = s_Pairs[i].hit;
    if (!a->object || !b->object) continue;
    if (a->CollisionInstance(b, true) && !a->deactivated && !b->deactivated) {
      ++s_PairsCollided;
      CollisionMarkForCheck(b);
      PerformPair(a, b);
    }
  }
}

}  // namespace

InstanceTree* Collision_Tree() { return s_Tree; }
bool Collision_TreeOn() { return g_SpatialTreeMode; }

void CollisionResetTree() {
  delete s_Tree;
  s_Tree = new InstanceTree;
  s_Filed.clear();
  s_Check.Clear();
  s_Refresh.Clear();
}

void CollisionDropTree() {
  delete s_Tree;
  s_Tree = nullptr;
  s_Filed.clear();
}

void CollisionInsertInstance(CInstance* inst) {
  if (!Collision_TreeOn() || !inst) return;
  Tree();
  inst->Compute_BoundingBox(false);
  CollisionUpdateInstance(inst, nullptr);
  CollisionMarkForCheck(inst);
}

void CollisionMarkDirty(CInstance* inst) {
  if (inst) Grid_BoxChanged(inst);
  if (!Collision_TreeOn() || !inst) return;
  s_Refresh.PushHead(&inst->treeDirtyLink);
  s_Check.PushHead(&inst->collisionLink);
}

void CollisionMarkForCheck(CInstance* inst) {
  if (!Collision_TreeOn() || !inst) return;
  s_Check.PushHead(&inst->collisionLink);
}

void CollisionUpdateInstance(CInstance* inst, const int oldBox[4]) {
  if (!Collision_TreeOn() || !inst || inst->marked || inst->deactivated || !CollisionsEnabled(inst)) return;
  Tree();
  auto it = s_Filed.find(inst);
  if (it != s_Filed.end()) {
    InstanceTree::Rect old = it->second;
    if (oldBox) {
      old.min[0] = std::min(oldBox[0], oldBox[2]);
      old.max[0] = std::max(oldBox[0], oldBox[2]);
      old.min[1] = std::min(oldBox[1], oldBox[3]);
      old.max[1] = std::max(oldBox[1], oldBox[3]);
    }
    RemoveWithRetry(inst, old);
  }
  FileInstance(inst);
}

void CollisionRemoveInstance(CInstance* inst) {
  if (!inst) return;
  if (Collision_TreeOn() && s_Tree) {
    auto it = s_Filed.find(inst);
    if (it != s_Filed.end()) {
      RemoveWithRetry(inst, BoxOf(inst));
      s_Filed.erase(it);
    }
  }
  // Off both lists even when the tree is off: a deleted instance must never stay linked.
  MarkList::Unlink(&inst->collisionLink);
  MarkList::Unlink(&inst->treeDirtyLink);
}

void CollisionUpdateTree() {
  InstanceLink* l = s_Refresh.head.next;
  while (l != &s_Refresh.head) {
    InstanceLink* next = l->next;
    CInstance* inst = l->instance;
    if (inst->Active()) {
      RecomputeBox(inst);
      CollisionUpdateInstance(inst, nullptr);
    }
    MarkList::Unlink(l);
    l = next;
  }
}

void CollisionRebuildTree() {
  ++s_Rebuilds;
  delete s_Tree;
  s_Tree = new InstanceTree;
  s_Filed.clear();
  if (!g_CurrentRoom) return;
  for (CInstance* i = g_CurrentRoom->activeHead; i; i = i->nextActive) {
    if (!i->Active() || !CollisionsEnabled(i)) continue;
    if (i->bboxDirty) RecomputeBox(i);
    FileInstance(i);
  }
}

bool CollisionSkipInstance(CInstance*) { return false; }

void HandleCollisionEvents() {
  Profiler_Push(Profiler::kStage, Profiler::kStageHandleCollision);
  if (Collision_TreeOn()) TreePass();
  else LegacyPass();
  Profiler_Pop();
}

int32_t Collision_Query(int32_t left, int32_t top, int32_t right, int32_t bottom, CollisionQueryFn fn, void* context) {
  if (!s_Tree) return 0;
  CollisionUpdateTree();
  int lo[2] = {std::min(left, right), std::min(top, bottom)};
  int hi[2] = {std::max(left, right), std::max(top, bottom)};
  return s_Tree->Search(lo, hi, fn, context);
}

bool Collision_OnCheckList(const CInstance* inst) { return inst->collisionLink.owner == &s_Check; }
bool Collision_OnRefreshList(const CInstance* inst) { return inst->treeDirtyLink.owner == &s_Refresh; }
int32_t Collision_CheckListCount() { return s_Check.Count(); }
int32_t Collision_RefreshListCount() { return s_Refresh.Count(); }
int32_t Collision_PassNumber() { return s_Pass; }
int32_t Collision_PairsCollided() { return s_PairsCollided; }
int32_t Collision_RebuildCount() { return s_Rebuilds; }
