// Instance construction, destruction, object switches, the id map and the object-definition map.
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/Instance_Grid.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>
#include <vector>

#include "runner/core/Platform/Hash.h"
#include "runner/core/Platform/LowFirstPool.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Support/Support_Convert.h"
#include "runner/core/Code/Code_Runner.h"
#include "runner/core/Code/Game_Header.h"

int32_t g_InstanceVariableCount = 0;
int64_t g_InstanceCreateCounter = 0;
InstanceArray g_ObjectChangeList(1);
InstanceArray g_PendingActivationList(2);
InstanceArray g_DepthChangeList(4);
void (*g_ScriptModelInstanceInit)(CInstance* inst) = nullptr;

// ---------------------------------------------------------------- pointer arrays

void InstanceArray::Add(CInstance* inst) {
  if (count == capacity) {
    capacity = capacity ? capacity * 2 : 32;
    void* grown = std::realloc(items, size_t(capacity) * sizeof(CInstance*));
    if (!grown) MemoryManager_OutOfMemory(size_t(capacity) * sizeof(CInstance*));
    items = static_cast<CInstance**>(grown);
  }
  items[count++] = inst;
  inst->onLists |= mark;
}

bool InstanceArray::Contains(CInstance* inst) const {
  if (mark) return inst->onLists & mark;
  for (int32_t i = 0; i < count; ++i)
    if (items[i] == inst) return true;
  return false;
}

void InstanceArray::Remove(CInstance* inst) {
  if (mark && !(inst->onLists & mark)) return;
  int32_t j = 0;
  for (int32_t i = 0; i < count; ++i)
    if (items[i] != inst) items[j++] = items[i];
  count = j;
  inst->onLists &= uint8_t(~mark);
}

void InstanceArray::Clear() {
  if (mark)
    for (int32_t i = 0; i < count; ++i) items[i]->onLists &= uint8_t(~mark);
  count = 0;
}

void Room_ForgetPendingInstance(CInstance* inst) {
  g_PendingActivationList.Remove(inst);
  g_DepthChangeList.Remove(inst);
  g_ObjectChangeList.Remove(inst);
}

// ---------------------------------------------------------------- records

#ifdef ZB_SANITIZE
// Under the address sanitizer records come from the heap, which it watches for use after release and for
// leaks; a pool would hide both.
void* CInstance::operator new(size_t bytes) { return ::operator new(bytes); }
void CInstance::operator delete(void* record, size_t) { ::operator delete(record); }
#else
namespace {
// Records taken lowest place first, so that instances made one after another lie one after another and the
// walks over them, which go mostly in the order they were made, read memory in order. Never released, as
// records may be deleted at exit after any static is gone.
LowFirstPool& InstanceRecords() {
  static LowFirstPool& pool = *new LowFirstPool(sizeof(CInstance), 64, 4);
  return pool;
}
}  // namespace

void* CInstance::operator new(size_t bytes) {
  if (bytes != sizeof(CInstance)) return ::operator new(bytes);  // a larger record of a derived type
  return InstanceRecords().Take();
}

void CInstance::operator delete(void* record, size_t bytes) {
  if (bytes != sizeof(CInstance)) return ::operator delete(record);
  InstanceRecords().Give(record);
}
#endif

// ---------------------------------------------------------------- object definitions

namespace {
#ifdef ZB_SANITIZE
ObjectInstanceNode* NewNode() {
  auto* n = static_cast<ObjectInstanceNode*>(std::malloc(sizeof(ObjectInstanceNode)));
  if (!n) MemoryManager_OutOfMemory(sizeof(ObjectInstanceNode));
  return n;
}
void DeleteNode(ObjectInstanceNode* n) { std::free(n); }
#else
// List nodes, several for each instance, are taken lowest place first too: a walk of a list reads them in order.
LowFirstPool& NodeRecords() {
  static LowFirstPool& pool = *new LowFirstPool(sizeof(ObjectInstanceNode), alignof(ObjectInstanceNode), 64);
  return pool;
}
ObjectInstanceNode* NewNode() { return static_cast<ObjectInstanceNode*>(NodeRecords().Take()); }
void DeleteNode(ObjectInstanceNode* n) { NodeRecords().Give(n); }
#endif

// Takes a node out of its instance's chain of nodes.
void LeaveInstanceChain(ObjectInstanceNode* node) {
  for (ObjectInstanceNode** link = &node->instance->listNodes; *link; link = &(*link)->nextOfInstance) {
    if (*link != node) continue;
    *link = node->nextOfInstance;
    return;
  }
}
}  // namespace

void ObjectInstanceList::Append(CInstance* inst) {  // the grid extends its ranks of a list that grew
  ObjectInstanceNode* n = NewNode();
  n->next = nullptr;
  n->previous = last;
  n->instance = inst;
  n->list = this;
  n->nextOfInstance = nullptr;
  ObjectInstanceNode** tail = &inst->listNodes;
  while (*tail) tail = &(*tail)->nextOfInstance;
  *tail = n;
  if (last) last->next = n; else first = n;
  last = n;
}

ObjectInstanceNode* ObjectInstanceList::Unlink(CInstance* inst) {
  // The instance's nodes are in filing order and lists only grow at their end, so its first node
  // with this list is its first node in the list.
  ObjectInstanceNode* n = inst->listNodes;
  while (n && n->list != this) n = n->nextOfInstance;
  if (!n) return nullptr;
  Grid_LeftList(this, n, n->previous);
  if (n->previous) n->previous->next = n->next; else first = n->next;
  if (n->next) n->next->previous = n->previous; else last = n->previous;
  LeaveInstanceChain(n);
  return n;
}

void ObjectInstanceList::Remove(CInstance* inst) {
  if (ObjectInstanceNode* n = Unlink(inst)) DeleteNode(n);
}

namespace {
std::vector<ObjectInstanceNode*> s_RetiredNodes;
}  // namespace

void ObjectInstanceList::Retire(CInstance* inst) {
  ObjectInstanceNode* n = Unlink(inst);
  if (!n) return;
  n->list = nullptr;  // its `next` stays for a walk standing on it
  s_RetiredNodes.push_back(n);
}

void Object_FreeRetiredNodes() {
  for (ObjectInstanceNode* n : s_RetiredNodes) DeleteNode(n);
  s_RetiredNodes.clear();
}

void ObjectInstanceList::Clear() {
  Grid_ListsChanged();
  while (first) {
    ObjectInstanceNode* n = first->next;
    if (first->list) LeaveInstanceChain(first);
    DeleteNode(first);
    first = n;
  }
  last = nullptr;
}

void CObject_AddInstance(CObject* object, CInstance* inst) {
  object->instances.Append(inst);
  inst->NoteRunningAlarms();
  for (CObject* o = object; o; o = o->parent) o->recursive.Append(inst);
  Grid_Enroll(inst);
}

void CObject_RemoveInstance(CObject* object, CInstance* inst) {
  object->instances.Remove(inst);
  for (CObject* o = object; o; o = o->parent) o->recursive.Remove(inst);
}

static CHashMap<CObject*>& ObjectMap() {
  static CHashMap<CObject*> map(512);
  return map;
}

void Object_Register(CObject* object) {
  ObjectMap().Remove(object->index);
  ObjectMap().Insert(object->index, object);
}
void Object_Unregister(int32_t index) { ObjectMap().Remove(index); }
void Object_ClearAll() { ObjectMap().Clear(HASH_KEEP_VALUE); }
CObject* Object_Find(int32_t index) { return ObjectMap().Find(index); }
bool Object_Exists(int32_t index) { return Object_Find(index) != nullptr; }
const char* Object_Name(int32_t index) {
  CObject* o = Object_Find(index);
  return o && o->name ? o->name : "<undefined>";
}

void Object_ForgetDefinition(CObject* object) {
  auto below = [object](const CObject* o) {
    for (; o; o = o->parent)
      if (o == object) return true;
    return false;
  };
  // Every instance is in the object table: those of the room, deactivated ones, kept rooms' and carried ones.
  for (int32_t k = 0; k < g_ObjectTable.capacity; ++k) {
    QbObjectBase* base = g_ObjectTable.storage[k];
    if (!base || base->objectKind != OBJECT_KIND_INSTANCE) continue;
    auto* inst = static_cast<CInstance*>(base);
    if (below(inst->object) || below(inst->previousObject))
      for (CObject* a = object->parent; a; a = a->parent) a->recursive.Retire(inst);
    if (inst->object == object) inst->object = nullptr;
  }
}

void Object_Release(CObject* object) {
  for (int32_t k = 0; k < g_ObjectTable.capacity; ++k) {
    QbObjectBase* base = g_ObjectTable.storage[k];
    if (!base || base->objectKind != OBJECT_KIND_INSTANCE) continue;
    auto* inst = static_cast<CInstance*>(base);
    if (inst->previousObject == object) inst->previousObject = nullptr;
  }
  object->instances.Clear();
  object->recursive.Clear();
}

bool Object_IsOrDescends(const CObject* object, int32_t index) {
  for (const CObject* o = object; o; o = o->parent)
    if (o->index == index) return true;
  return false;
}

const SpriteGeometry* Sprite_Geometry(int32_t index) {
  return g_CoreServices.gameData.spriteData ? g_CoreServices.gameData.spriteData(index) : nullptr;
}

// ---------------------------------------------------------------- id map

namespace {
// A flat index over the id map: for each id, the instance its first node holds and how many nodes it has.
// Open addressing in Robin Hood order: along a probe, entries stand in the order of their home slots, so a
// search stops at the first entry closer to its home than the probe is, and an erase shifts back only the
// entries after it until one that stands in its home slot (no tombstones, O(1) expected).
class InstanceIdIndex {
 public:
  CInstance* Find(int32_t id) const;
  // A node was appended under the id: it is the first one when the id had none.
  void Added(int32_t id, CInstance* inst);
  // A node under the id was taken out; the id's first node now holds `first` (unread when none is left).
  void Removed(int32_t id, CInstance* first);
  // Whether the id has more than one node.
  bool Shared(int32_t id) const;
  void Clear();

 private:
  struct Entry {
    int32_t id;
    int32_t nodes;  // 0: empty
    CInstance* first;
  };
  size_t Home(int32_t id) const;
  // How far the entry in slot s stands from its home.
  size_t Distance(size_t s) const;
  // The id's slot, or entries.size() when it has none.
  size_t Slot(int32_t id) const;
  void Place(Entry e);
  void Grow();
  void Erase(size_t slot);
  std::vector<Entry> entries;
  size_t used = 0;
  uint32_t rowShift = 32;  // keeps as many top bits of a row's hash as there are rows of slots
};

// Sixteen ids in a row keep neighbouring slots (instances made together share cache lines); the rows of
// sixteen are spread by Fibonacci hashing, so ids a table size apart, or old ids among new ones, do not pile
// up in one run of slots.
size_t InstanceIdIndex::Home(int32_t id) const {
  uint32_t row = (uint32_t(id) >> 4) * 0x9E3779B9u;
  return (size_t(row >> rowShift) << 4) | (uint32_t(id) & 15);
}

size_t InstanceIdIndex::Distance(size_t s) const {
  return (s - Home(entries[s].id)) & (entries.size() - 1);
}

size_t InstanceIdIndex::Slot(int32_t id) const {
  if (used == 0) return entries.size();
  size_t mask = entries.size() - 1;
  size_t s = Home(id);
  for (size_t d = 0; entries[s].nodes != 0; ++d, s = (s + 1) & mask) {
    if (entries[s].id == id) return s;
    if (d != 0 && Distance(s) < d) break;  // past where the id would stand
  }
  return entries.size();
}

CInstance* InstanceIdIndex::Find(int32_t id) const {
  size_t s = Slot(id);
  return s != entries.size() ? entries[s].first : nullptr;
}

bool InstanceIdIndex::Shared(int32_t id) const {
  size_t s = Slot(id);
  return s != entries.size() && entries[s].nodes > 1;
}

// Robin Hood insertion of an id that has no entry: the entry takes the slot of the first one nearer its home.
void InstanceIdIndex::Place(Entry e) {
  size_t mask = entries.size() - 1;
  size_t s = Home(e.id);
  for (size_t d = 0; entries[s].nodes != 0; ++d, s = (s + 1) & mask) {
    size_t other = Distance(s);
    if (other < d) {
      std::swap(e, entries[s]);
      d = other;
    }
  }
  entries[s] = e;
}

void InstanceIdIndex::Added(int32_t id, CInstance* inst) {
  size_t s = Slot(id);
  if (s != entries.size()) {
    ++entries[s].nodes;
    return;
  }
  if (2 * (used + 1) > entries.size()) Grow();
  Place(Entry{id, 1, inst});
  ++used;
}

void InstanceIdIndex::Removed(int32_t id, CInstance* first) {
  size_t s = Slot(id);
  if (s == entries.size()) return;
  Entry& e = entries[s];
  if (--e.nodes == 0) Erase(s);
  else e.first = first;
}

void InstanceIdIndex::Clear() {
  entries.clear();
  used = 0;
  rowShift = 32;
}

void InstanceIdIndex::Grow() {
  std::vector<Entry> old(entries.size() < 64 ? 64 : 2 * entries.size(), Entry{0, 0, nullptr});
  old.swap(entries);
  rowShift = 32;
  for (size_t rows = entries.size() >> 4; rows > 1; rows >>= 1) --rowShift;
  for (const Entry& e : old)
    if (e.nodes != 0) Place(e);
}

// Backward shift: the entries after the hole move back one slot until an empty slot or one at its home.
void InstanceIdIndex::Erase(size_t slot) {
  size_t mask = entries.size() - 1;
  size_t hole = slot;
  for (size_t s = (hole + 1) & mask; entries[s].nodes != 0 && Distance(s) != 0; s = (s + 1) & mask) {
    entries[hole] = entries[s];
    hole = s;
  }
  entries[hole].nodes = 0;
  --used;
}
}  // namespace

static CHashMap<CInstance*>& IdMap() {
  static CHashMap<CInstance*> map(512);
  return map;
}

// Lookups by id go to the flat index: with thousands of instances a bucket's chain is long.
static InstanceIdIndex& IdIndex() {
  static InstanceIdIndex index;
  return index;
}

void InstanceIdMap_Add(CInstance* inst) {
  IdMap().Insert(inst->id, inst);
  IdIndex().Added(inst->id, inst);
}

// After a node under the id left the map.
static void IdLeft(int32_t id) {
  IdIndex().Removed(id, IdIndex().Shared(id) ? IdMap().Find(id) : nullptr);
}

bool InstanceIdMap_Remove(int32_t id) {
  if (!IdMap().Remove(id)) return false;
  IdLeft(id);
  return true;
}

bool InstanceIdMap_RemoveInstance(CInstance* inst) {
  if (!IdMap().RemoveValue(inst->id, inst)) return false;
  IdLeft(inst->id);
  return true;
}

int32_t InstanceIdMap_Count() { return IdMap().count; }

void InstanceIdMap_Walk(void (*fn)(CInstance* inst, void* context), void* context) {
  CHashMap<CInstance*>::Iterator it;
  for (CInstance* inst = IdMap().IteratorBegin(&it); it.node; inst = CHashMap<CInstance*>::IteratorNext(&it))
    fn(inst, context);
}

CInstance* CInstance_FindByIdFast(int32_t id) {
  if (id < 0) return nullptr;
  return IdIndex().Find(id);
}

void CInstance_DeleteAll() {
  CHashMap<CInstance*>& map = IdMap();
  for (;;) {
    CHashMap<CInstance*>::Iterator it;
    CInstance* inst = map.IteratorBegin(&it);
    if (!inst) break;
    InstanceIdMap_Remove(inst->id);
    delete inst;
  }
  InstanceIdMap_Clear();
}

void InstanceIdMap_Clear() {
  IdMap().Clear(HASH_KEEP_VALUE);
  IdIndex().Clear();
}

// ---------------------------------------------------------------- CInstance

CInstance::CInstance(float nx, float ny, int32_t newId, int32_t index, bool add)
    : QbObjectBase(g_InstanceVariableCount, VALUE_UNSET) {
  collisionLink.MakeLone();
  collisionLink.instance = this;
  treeDirtyLink.MakeLone();
  treeDirtyLink.instance = this;
  withCollectLink.MakeLone();
  withCollectLink.instance = this;
  createStamp = g_InstanceCreateCounter;
  SetObjectIndex(index, add);
  x = xStart = xPrevious = nx;
  y = yStart = yPrevious = ny;
  id = newId;
  tableIndex = ObjectTable_Add(this);
  if (g_ScriptModelMode && g_ScriptModelInstanceInit) g_ScriptModelInstanceInit(this);
  objectKind = OBJECT_KIND_INSTANCE;
  // Instances keep no creation trace (-vmtrace traces script objects): the one the base took goes.
  std::free(creationTrace);
  creationTrace = nullptr;
  creationScript = nullptr;
}

CInstance::~CInstance() {
  Room_ForgetPendingInstance(this);
  if (physicsBody) {
    if (g_CoreServices.physics.destroyBody) g_CoreServices.physics.destroyBody(physicsBody);
    physicsBody = nullptr;
  }
  if (object) CObject_RemoveInstance(object, this);
  if (previousObject) CObject_RemoveInstance(previousObject, this);
  // Nodes of a second filing stay in their lists as before; they no longer belong to a chain.
  for (ObjectInstanceNode* n = listNodes; n; n = n->nextOfInstance) n->list = nullptr;
  listNodes = nullptr;
  if (skeleton) {
    if (g_CoreServices.skeleton.free) g_CoreServices.skeleton.free(skeleton);
    skeleton = nullptr;
  }
  ObjectTable_Remove(this);
  if (g_CoreServices.room.spatialTreeRemove) g_CoreServices.room.spatialTreeRemove(this);
  Grid_Forget(this);
}

void CInstance::TellTree() {
  Grid_BoxChanged(this);
  if (g_SpatialTreeMode && g_CoreServices.room.collisionMarkDirty) g_CoreServices.room.collisionMarkDirty(this);
}

void CInstance::SetObjectIndex(int32_t index, bool add) {
  objectIndex = index;
  if (object) {
    CObject_RemoveInstance(object, this);
    object = nullptr;
  }
  if (index == -1) objectIndex = 0;
  object = Object_Find(index);
  if (!object) return;
  if (add) CObject_AddInstance(object, this);
  maskIndex = object->maskIndex;
  depth = float(object->depth);
  solid = (object->flags & OBJECT_SOLID) ? 1 : 0;
  visible = (object->flags & OBJECT_VISIBLE) ? 1 : 0;
  persistent = (object->flags & OBJECT_PERSISTENT) ? 1 : 0;
  SetSpriteIndex(object->spriteIndex);
  bboxDirty = 1;
  TellTree();
}

void CInstance::SetSpriteIndex(int32_t sprite) {
  spriteIndex = sprite;
  const SpriteGeometry* g = Sprite_Geometry(sprite);
  if (g && skeleton) {
    if (g_CoreServices.skeleton.free) g_CoreServices.skeleton.free(skeleton);
    skeleton = nullptr;
    if (g->kind == 2 && g_CoreServices.skeleton.create) skeleton = g_CoreServices.skeleton.create(g->skeleton);
  }
  int32_t frames = g ? g->frameCount : 0;
  if (Real_ToInt32Clamped(imageIndex) >= frames) imageIndex = 0;
  bboxDirty = 1;
  TellTree();
}

void CInstance::ChangeObject(int32_t index) {
  g_ObjectChangeList.AddUnique(this);
  objectIndex = index;
  if (!previousObject) previousObject = object;
  object = Object_Find(index);
  if (!object) return;
  maskIndex = object->maskIndex;
  if (!g_Header.version2) depth = float(object->depth);
  solid = (object->flags & OBJECT_SOLID) ? 1 : 0;
  visible = (object->flags & OBJECT_VISIBLE) ? 1 : 0;
  persistent = (object->flags & OBJECT_PERSISTENT) ? 1 : 0;
  SetSpriteIndex(object->spriteIndex);
  if (!g_Header.version2) g_DepthChangeList.AddUnique(this);
  if (physicsBody) {
    if (g_CoreServices.physics.destroyBody) g_CoreServices.physics.destroyBody(physicsBody);
    physicsBody = nullptr;
  }
  if (object->usesPhysics) CreatePhysicsBody();
  bboxDirty = 1;
  TellTree();
}

void CInstance::Relink() {
  if (previousObject) {
    CObject_RemoveInstance(previousObject, this);
    previousObject = nullptr;
  }
  if (object) CObject_AddInstance(object, this);
  if (!deactivated && g_CoreServices.room.refileByDepth) g_CoreServices.room.refileByDepth(this);
}

void CInstance::SetDeactivated(bool flag) {
  if (g_SpatialTreeMode && !flag && deactivated && g_CoreServices.room.spatialTreeReinsert) g_CoreServices.room.spatialTreeReinsert(this);
  deactivated = flag ? 1 : 0;
  if (g_Header.version2 && g_CoreServices.room.layerSetInstanceActive) g_CoreServices.room.layerSetInstanceActive(this);
}

void CInstance::RecreatePhysicsBody() {
  if (physicsBody) {
    if (g_CoreServices.physics.destroyBody) g_CoreServices.physics.destroyBody(physicsBody);
    physicsBody = nullptr;
  }
  if (object && object->usesPhysics) CreatePhysicsBody();
}

void Instance_LoadAhead(const CInstance* next, const CInstance* second, const CInstance* third) {
  constexpr size_t kLine = 64, kMostEntryBytes = 1024;
  // The record up to its cold part (paths, timelines, list links): events and drawing read little else.
  if (third)
    for (size_t at = 0; at < offsetof(CInstance, physicsBody); at += kLine)
      __builtin_prefetch(reinterpret_cast<const char*>(third) + at);
  if (second && second->propertyMap) __builtin_prefetch(second->propertyMap);
  if (const PropertyMap* map = next ? next->propertyMap : nullptr) {
    const size_t bytes = std::min(size_t(map->capacity) * sizeof(*map->entries), kMostEntryBytes);
    for (size_t at = 0; at < bytes; at += kLine) __builtin_prefetch(reinterpret_cast<const char*>(map->entries) + at);
  }
}
