// Object records, their event tables, the per-event object lists and the collision pair list.
#include "runner/assets/Object_Main.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "runner/assets/Event_Dispatch.h"
#include "runner/assets/Object_Graph.h"
#include "runner/assets/Option_Main.h"
#include "runner/assets/Runner_Form.h"
#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/Instance_Grid.h"

bool g_ObjectSpriteMarker = false;
bool g_ActionRelative = false;

namespace {
// The game data's objects by index (an empty reference leaves its slot empty); objects added at run time
// apart, so that the indices an added object leaves behind when deleted take no room.
std::vector<std::unique_ptr<ObjectRecord>> s_Objects;
std::map<int32_t, std::unique_ptr<ObjectRecord>> s_Added;
int32_t s_NextIndex = 0;  // object_add's counter: an index is never given twice
// The per-event object lists, made anew, not refilled, while a holder keeps them as they were.
struct EventListTable {
  std::vector<int32_t> lists[kEventTypes][256];
};
std::shared_ptr<EventListTable> s_EventLists = std::make_shared<EventListTable>();
// The same for the pairs.
std::shared_ptr<std::vector<CollisionPair>> s_Pairs = std::make_shared<std::vector<CollisionPair>>();
// Deleted objects until Object_FreeDeleted: a handler of one may be running, or a walk on one of its lists.
std::vector<std::unique_ptr<ObjectRecord>> s_Deleted;
const std::vector<int32_t> s_NoList;

// Subtypes above this are refused: each one sizes a handler array.
constexpr int32_t kMaxSubtype = 1 << 20;

// Empty lists and pairs: the same ones when nobody holds them, else new ones.
void FreshLists() {
  if (s_EventLists.use_count() > 1) {
    s_EventLists = std::make_shared<EventListTable>();
  } else {
    for (auto& type : s_EventLists->lists)
      for (auto& l : type) l.clear();
  }
  if (s_Pairs.use_count() > 1) s_Pairs = std::make_shared<std::vector<CollisionPair>>();
  else s_Pairs->clear();
}

// The slot that owns the object's record, or null.
std::unique_ptr<ObjectRecord>* OwningSlot(int32_t index) {
  if (index >= 0 && size_t(index) < s_Objects.size()) return s_Objects[size_t(index)] ? &s_Objects[size_t(index)] : nullptr;
  auto found = s_Added.find(index);
  return found != s_Added.end() ? &found->second : nullptr;
}
}  // namespace

void CEvent::LoadActions(FormView& f, uint64_t list) {
  if (list == 0) FormView::Fail("an event without an action list");
  uint32_t n = f.ListCount(list);
  codeIndex = -1;
  if (n > 0) {
    uint32_t action = f.ListItem(list, 0);
    if (action == 0) FormView::Fail("an event whose first action is missing");
    codeIndex = f.I32(uint64_t(action) + 32);
  }
  delete code;
  code = new CCode(codeIndex, 0);
  text = "";
}

CEvent::~CEvent() { delete code; }

bool CEvent::Execute(CInstance* self, CInstance* other) {
  // The action library's relative flag is cleared while the handler runs.
  bool relative = g_ActionRelative;
  g_ActionRelative = false;
  bool ok = g_AssetServices.eventCodeRunner ? g_AssetServices.eventCodeRunner(*this, self, other)
                                            : Code_RunHandler(self, other, code);
  g_ActionRelative = relative;
  return ok;
}

ObjectRecord::ObjectRecord(int32_t objectIndex, std::string objectName) : nameText(std::move(objectName)) {
  index = objectIndex;
  name = nameText.c_str();
  flags = 18;
  spriteIndex = -1;
  maskIndex = -1;
  depth = 0;
}

ObjectRecord::~ObjectRecord() {
  for (auto& list : events)
    for (CEvent* e : list) delete e;
  instances.Clear();
  recursive.Clear();
  delete[] shape.points;
}

CEvent* ObjectRecord::GetEvent(int32_t type, int32_t subtype) const {
  if (type < 0 || type >= kEventTypes || subtype < 0) {
    ShowRuntimeError("Invalid event argument");
    return nullptr;
  }
  const auto& list = events[type];
  if (subtype >= int32_t(list.size())) return nullptr;
  CEvent* e = list[size_t(subtype)];
  return e && e->Loaded() ? e : nullptr;
}

bool ObjectRecord::HasAncestor(int32_t objectIndex) const {
  int32_t guard = 0;
  for (const ObjectRecord* o = Object_Data(parentIndex); o && guard++ < Object_Number(); o = Object_Data(o->parentIndex))
    if (o->index == objectIndex) return true;
  return false;
}

namespace {

void LoadObject(FormView& f, uint64_t r, ObjectRecord& o) {
  int version = g_Header.bytecodeVersion;
  f.Need(r, 32, "an object record");
  uint32_t sprite = f.U32(r + 4);
  if ((sprite & 0x70000000u) == 0) {
    if (sprite & 0x80000000u) g_ObjectSpriteMarker = true;
    o.spriteIndex = int32_t(sprite & 0x7FFFFFFFu);
  } else {
    o.spriteIndex = int32_t(sprite);
  }
  uint8_t flags = 16;
  if (f.U32(r + 8)) flags |= OBJECT_VISIBLE;
  if (f.U32(r + 12)) flags |= OBJECT_SOLID;
  o.depth = f.I32(r + 16);
  if (f.U32(r + 20)) flags |= OBJECT_PERSISTENT;
  o.flags = flags;
  int32_t parent = f.I32(r + 24);
  o.parentIndex = parent < 0 ? -1 : parent;
  o.maskIndex = f.I32(r + 28);
  uint64_t at = r + 32;
  if (version >= 6) {
    o.usesPhysics = f.U32(at) != 0;
    o.sensor = f.U32(at + 4) != 0;
    o.shape.kind = f.I32(at + 8);
    o.physics.density = f.F32(at + 12);
    o.physics.restitution = f.F32(at + 16);
    o.physics.group = f.I32(at + 20);
    o.physics.linearDamping = f.F32(at + 24);
    o.physics.angularDamping = f.F32(at + 28);
    uint32_t vertices = f.U32(at + 32);
    at += 36;
    if (version >= 9) {
      o.physics.friction = f.F32(at);
      o.physics.startAwake = f.U32(at + 4) != 0;
      o.kinematic = f.U32(at + 8) != 0;
      at += 12;
    } else {
      o.physics.friction = 0.2f;
      o.physics.startAwake = true;
      o.kinematic = false;
    }
    if (uint64_t(vertices) * 8 > f.size - at) FormView::Fail("object vertex count is larger than the file holds");
    for (uint32_t i = 0; i < 2 * vertices; ++i) o.vertices.push_back(f.F32(at + 4 * uint64_t(i)));
    o.shape.pointCount = int32_t(vertices);
    if (vertices) {
      o.shape.points = new float[2 * vertices];
      std::memcpy(o.shape.points, o.vertices.data(), sizeof(float) * 2 * vertices);
    }
    at += 8 * uint64_t(vertices);
  }
  uint32_t types = f.ListCount(at);
  if (types > uint32_t(kEventTypes)) FormView::Fail("object " + std::to_string(o.index) + " lists more than 15 event types");
  // The record owns its fields and its list of event types; each list owns its event records.
  f.Claim(r, at + 4 + 4 * uint64_t(types) - r, "an object record");
  for (uint32_t t = 0; t < types; ++t) {
    uint32_t list = f.ListItem(at, t);
    if (!list) continue;
    uint32_t n = f.ListCount(list);
    f.Claim(list, 4 + 4 * uint64_t(n), "an event list");
    for (uint32_t k = 0; k < n; ++k) {
      uint32_t er = f.ListItem(list, k);
      if (!er) continue;
      int32_t sub = f.I32(er);
      if (sub < 0 || sub > kMaxSubtype) FormView::Fail("event subtype " + std::to_string(sub) + " out of range");
      f.Claim(er, 8 + 4 * uint64_t(f.ListCount(uint64_t(er) + 4)), "an event record");
      auto& slots = o.events[t];
      if (sub >= int32_t(slots.size())) {
        f.Charge((uint64_t(sub) + 1 - slots.size()) * sizeof(CEvent*), "the event handler slots");
        slots.resize(size_t(sub) + 1, nullptr);
      }
      if (!slots[size_t(sub)]) slots[size_t(sub)] = new CEvent;
      slots[size_t(sub)]->LoadActions(f, uint64_t(er) + 4);  // the action list follows the subtype
    }
  }
}

}  // namespace

bool Object_Load(FormView& f, uint64_t c, uint32_t length) {
  if (length < 4) FormView::Fail("OBJT chunk is shorter than its count");
  Object_Free();
  uint32_t n = f.ListCount(c);
  s_Objects.resize(n);
  s_NextIndex = int32_t(n);
  for (uint32_t i = 0; i < n; ++i) {
    uint32_t r = f.ListItem(c, i);
    if (!r) continue;
    const char* name = f.StrAt(r);
    auto o = std::make_unique<ObjectRecord>(int32_t(i), name ? name : "");
    LoadObject(f, r, *o);
    s_Objects[i] = std::move(o);
  }
  for (auto& o : s_Objects)
    if (o) Object_Register(o.get());
  Object_LinkParents();
  ObjectGraph_CheckLoaded(f);
  return true;
}

void Object_Free() {
  Object_ClearAll();
  for (auto& o : s_Objects)
    if (o) Grid_ObjectFreed(o.get());
  for (auto& added : s_Added) Grid_ObjectFreed(added.second.get());
  s_Objects.clear();
  s_Added.clear();
  s_NextIndex = 0;
  Object_FreeDeleted();
  FreshLists();
  Event_ForgetResolved();
}

void Object_LinkParents() {
  for (int32_t i = Object_Next(-1); i >= 0; i = Object_Next(i)) {
    ObjectRecord* o = Object_Data(i);
    o->parent = (o->parentIndex >= 0 && o->parentIndex < 100000) ? Object_Data(o->parentIndex) : nullptr;
  }
  Event_ForgetResolved();
}

ObjectRecord* Object_Data(int32_t i) {
  if (uint32_t(i) < s_Objects.size()) return s_Objects[size_t(i)].get();
  if (s_Added.empty()) return nullptr;
  auto found = s_Added.find(i);
  return found != s_Added.end() ? found->second.get() : nullptr;
}

int32_t Object_Next(int32_t after) {
  for (size_t i = size_t(std::max(after + 1, 0)); i < s_Objects.size(); ++i)
    if (s_Objects[i]) return int32_t(i);
  auto next = s_Added.upper_bound(after);
  return next != s_Added.end() ? next->first : -1;
}

int32_t Object_Find(const char* name) {
  if (!name) return -1;
  for (int32_t i = Object_Next(-1); i >= 0; i = Object_Next(i))
    if (Object_Data(i)->nameText == name) return i;
  return -1;
}

int32_t Object_Number() {
  return s_Added.empty() ? int32_t(s_Objects.size()) : std::max(int32_t(s_Objects.size()), s_Added.rbegin()->first + 1);
}

int32_t Object_DataCount() { return int32_t(s_Objects.size()); }

int32_t Object_Live() { return int32_t(s_Objects.size() + s_Added.size()); }

namespace {
// The parent links of the objects naming `index` as parent, as Object_LinkParents makes them.
void LinkChildrenOf(int32_t index) {
  for (int32_t c : Event_ChildrenOf(index))
    if (ObjectRecord* child = Object_Data(c))
      child->parent = (index >= 0 && index < 100000) ? Object_Data(index) : nullptr;
}
}  // namespace

int32_t Object_Add() {
  int32_t i = s_NextIndex++;
  auto& o = s_Added[i] = std::make_unique<ObjectRecord>(i, "__newobject" + std::to_string(i));
  Object_Register(o.get());
  // Objects of the game data may name this index as their parent before it exists.
  LinkChildrenOf(i);
  Event_ObjectChanged(i, true);
  return i;
}

void Object_Delete(int32_t index) {
  std::unique_ptr<ObjectRecord>* slot = OwningSlot(index);
  if (!slot) return;
  // Its instances stay as instances without an object, whether they are in the room, deactivated or kept.
  Object_ForgetDefinition(slot->get());
  Object_Unregister(index);
  s_Deleted.push_back(std::move(*slot));
  s_Added.erase(index);
  LinkChildrenOf(index);
  Event_ObjectChanged(index);
  // No stage lists it or pairs it for collisions any more.
  Object_RefillEventLists();
}

void Object_FreeDeleted() {
  for (auto& o : s_Deleted) {
    Grid_ObjectFreed(o.get());
    Object_Release(o.get());
  }
  s_Deleted.clear();
  Object_FreeRetiredNodes();
}

bool Object_Prepare() {
  Loader_Log(0, "Preparing %d objects:\n", Object_Number());
  for (int32_t i = Object_Next(-1); i >= 0; i = Object_Next(i)) {
    ObjectRecord* o = Object_Data(i);
    Loader_Log(0, "\tObjects %d: %s\n", o->index, o->name);
    EventContext saved = g_CurrentEvent;
    g_CurrentEvent.object = o->index;
    for (int t = 0; t < kEventTypes; ++t)
      for (size_t s = 0; s < o->events[t].size(); ++s) {
        CEvent* e = o->events[t][s];
        if (!e || !e->Loaded()) continue;
        g_CurrentEvent.type = t;
        g_CurrentEvent.subtype = int32_t(s);
        if (!e->Compile()) {
          g_CurrentEvent = saved;
          return false;
        }
      }
    g_CurrentEvent = saved;
  }
  Object_LinkParents();
  return true;
}

const std::vector<int32_t>& Object_EventList(int32_t type, int32_t subtype) {
  if (type < 0 || type >= kEventTypes || subtype < 0 || subtype > 255) return s_NoList;
  return s_EventLists->lists[type][subtype];
}

std::shared_ptr<const std::vector<int32_t>> Object_EventListHeld(int32_t type, int32_t subtype) {
  if (type < 0 || type >= kEventTypes || subtype < 0 || subtype > 255)
    return std::shared_ptr<const std::vector<int32_t>>(std::shared_ptr<EventListTable>(), &s_NoList);
  return std::shared_ptr<const std::vector<int32_t>>(s_EventLists, &s_EventLists->lists[type][subtype]);
}

const std::vector<CollisionPair>& Object_CollisionPairs() { return *s_Pairs; }
std::shared_ptr<const std::vector<CollisionPair>> Object_CollisionPairsHeld() { return s_Pairs; }

bool Object_CollisionPairListed(int32_t a, int32_t b) {
  auto listed = [](int32_t x, int32_t y) {
    auto before = [](const CollisionPair& p, std::pair<int32_t, int32_t> k) { return std::pair(p.a, p.b) < k; };
    auto at = std::lower_bound(s_Pairs->begin(), s_Pairs->end(), std::pair(x, y), before);
    return at != s_Pairs->end() && at->a == x && at->b == y;
  };
  return listed(a, b) || listed(b, a);
}

namespace {
// Each object joins the list of every (type, subtype) that it or an ancestor handles, once;
// objects are visited in index order, so every list is in index order.
void FillEventLists(const ObjectGraph& graph) {
  const int32_t n = Object_Number();
  std::vector<uint8_t> seen(size_t(kEventTypes) * 256, 0);
  std::vector<size_t> touched;
  for (int32_t a = Object_Next(-1); a >= 0; a = Object_Next(a)) {
    int32_t guard = 0;
    for (int32_t x = a; x >= 0 && guard++ <= n; x = graph.Parent(x)) {
      const ObjectRecord& o = *Object_Data(x);
      for (int32_t t = 0; t < kEventTypes; ++t) {
        size_t last = size_t(ObjectGraph_ListHighest(t) + 1);
        for (size_t s = 0; s < std::min(last, o.events[t].size()); ++s) {
          const CEvent* e = o.events[t][s];
          size_t key = size_t(t) * 256 + s;
          if (!e || !e->Loaded() || seen[key]) continue;
          seen[key] = 1;
          touched.push_back(key);
          s_EventLists->lists[t][s].push_back(a);
        }
      }
    }
    for (size_t key : touched) seen[key] = 0;
    touched.clear();
  }
}

// Object a handles collisions with b when a handler at (4, c) sits on a's chain and c is b or
// an ancestor of b: every handler pairs the owner's descendants with the subtype's.
void FillCollisionPairs(ObjectGraph& graph) {
  bool physics = false;
  for (int32_t i = Object_Next(-1); i >= 0; i = Object_Next(i))
    if (Object_Data(i)->usesPhysics) physics = true;
  bool fast = !((g_Header.featureFlags >> 57) & 1) && !physics && (g_Options.fastCollision || g_Header.version2);
  std::vector<int32_t> as, bs;
  std::vector<uint64_t> pairs;
  for (int32_t h = Object_Next(-1); h >= 0; h = Object_Next(h)) {
    const ObjectRecord* owner = Object_Data(h);
    const auto& slots = owner->events[4];
    for (size_t c = 0; c < slots.size(); ++c) {
      if (!slots[c] || !slots[c]->Loaded() || !Object_Data(int32_t(c))) continue;
      as.clear();
      bs.clear();
      graph.Descendants(h, as);
      graph.Descendants(int32_t(c), bs);
      if (fast) {
        for (int32_t a : as) Object_Data(a)->flags |= 8;
        for (int32_t b : bs) Object_Data(b)->flags |= 8;
        continue;
      }
      for (int32_t a : as)
        for (int32_t b : bs) pairs.push_back(uint64_t(a) << 32 | uint32_t(b));
    }
  }
  // In (a, b) order, one record per unordered pair: (a, b) after (b, a) is already known.
  std::sort(pairs.begin(), pairs.end());
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  for (uint64_t p : pairs) {
    int32_t a = int32_t(p >> 32), b = int32_t(uint32_t(p));
    if (a > b && std::binary_search(pairs.begin(), pairs.end(), uint64_t(b) << 32 | uint32_t(a))) continue;
    ObjectRecord* oa = Object_Data(a);
    ObjectRecord* ob = Object_Data(b);
    oa->flags |= 8;
    ob->flags |= 8;
    s_Pairs->push_back({a, b, oa, ob, 1});
  }
}
}  // namespace

void BuildObjectEventLists() {
  Event_ForgetResolved();
  Object_RefillEventLists();
}

void Object_RefillEventLists() {
  FreshLists();
  ObjectGraph graph;
  FillEventLists(graph);
  FillCollisionPairs(graph);
}
