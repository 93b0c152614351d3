// With-iteration of generated code: gathers the instances of a target and walks them with self and other swapped in.
#include "runner/core/Code/With.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "runner/core/Code/Instance.h"
#include "runner/core/Platform/MemoryManager.h"

namespace {
InstanceLink s_Head = {&s_Head, &s_Head, nullptr, nullptr};

CInstance** NewList(int32_t entries) {
  CInstance** list = static_cast<CInstance**>(std::malloc(size_t(entries) * sizeof(CInstance*)));
  if (!list) MemoryManager_OutOfMemory(size_t(entries) * sizeof(CInstance*));
  list[0] = nullptr;
  return list;
}

// The room's active instances that `keep` takes, in one walk that ends once `most` are taken: the end mark,
// then each instance but the last shifted up one entry, the last left at the cursor for the caller to take as
// the first self. Returns their number.
template <class Keep>
int32_t GatherActive(WithIterator* it, Keep keep, size_t most = SIZE_MAX) {
  size_t capacity = 64, n = 0;
  CInstance** list = NewList(int32_t(capacity));
  CInstance* last = nullptr;
  for (CInstance* i = Room_FirstActive(); i && (n < most || !last); i = i->nextActive) {
    if (!i->Active() || !keep(i)) continue;
    if (n + 1 == capacity) {
      capacity *= 2;
      list = static_cast<CInstance**>(std::realloc(list, capacity * sizeof(CInstance*)));
      if (!list) MemoryManager_OutOfMemory(capacity * sizeof(CInstance*));
    }
    list[n++] = last;
    last = i;
  }
  list[n] = last;
  it->list = list;
  it->cursor = list + n;
  if (!last) {
    std::free(list);
    it->list = it->cursor = nullptr;
  }
  return int32_t(n);
}

// Begins a pass over the room's active instances that `keep` takes (at most `most`).
template <class Keep>
int32_t BeginGathered(WithIterator* it, CInstance** self, CInstance** other, Keep keep, size_t most = SIZE_MAX) {
  int32_t count = GatherActive(it, keep, most);
  if (count == 0) return 0;
  *other = it->savedSelf;
  *self = it->cursor[0];
  return count;
}

bool Among(const int32_t* objects, int32_t count, int32_t index) {
  return std::binary_search(objects, objects + count, index);
}

// The objects of a pass (sorted) marked by index, so that the walk over the room tells an instance's object
// by one look-up; unmarked again when the pass has begun.
class MarkedObjects {
 public:
  MarkedObjects(const int32_t* objects, int32_t count) : objects_(objects), count_(count) {
    for (int32_t k = 0; k < count; ++k)
      if (objects[k] >= 0 && size_t(objects[k]) >= Table().size()) Table().resize(size_t(objects[k]) + 1);
    Set(1);
  }
  ~MarkedObjects() { Set(0); }
  MarkedObjects(const MarkedObjects&) = delete;
  MarkedObjects& operator=(const MarkedObjects&) = delete;

  bool Has(int32_t index) const {
    if (index < 0) return Among(objects_, count_, index);
    return size_t(index) < Table().size() && Table()[size_t(index)];
  }

 private:
  static std::vector<uint8_t>& Table() {
    static std::vector<uint8_t> table;
    return table;
  }
  void Set(uint8_t value) {
    for (int32_t k = 0; k < count_; ++k)
      if (objects_[k] >= 0) Table()[size_t(objects_[k])] = value;
  }
  const int32_t* objects_;
  int32_t count_;
};

// How many active instances of the objects there may be in the room, at most (0 when there is none): those on
// the objects' own lists and those waiting to join them (changed into one or activated this step); one on two
// of these lists is counted twice. Every one the room holds is among them; some may not be in its active list
// (another room's copies, or still on its deactivated list), so a walk finds at most this many. The objects'
// lists are counted whole, their instances (scattered records) read only until an active one is found.
size_t MostAmong(const int32_t* objects, int32_t count) {
  size_t most = 0;
  bool any = false;
  auto inPlay = [&](const CInstance* i) { return i->Active() && Among(objects, count, i->objectIndex); };
  for (int32_t k = 0; k < count; ++k)
    if (CObject* o = Object_Find(objects[k]))
      for (ObjectInstanceNode* n = o->instances.first; n; n = n->next)
        if (CInstance* i = n->instance) {
          ++most;
          any = any || inPlay(i);
        }
  for (const InstanceArray* pending : {&g_ObjectChangeList, &g_PendingActivationList})
    for (int32_t k = 0; k < pending->count; ++k)
      if (CInstance* i = pending->items[k]; i && inPlay(i)) {
        ++most;
        any = true;
      }
  return any ? most : 0;
}

void Unlink(InstanceLink* l) {
  l->previous->next = l->next;
  l->next->previous = l->previous;
}
}  // namespace

void WithCollect_Clear() {
  // Every node is made lone, not only the ends, so that none keeps a stale owner.
  for (InstanceLink* l = s_Head.next; l != &s_Head;) {
    InstanceLink* next = l->next;
    l->MakeLone();
    l = next;
  }
  s_Head.next = &s_Head;
  s_Head.previous = &s_Head;
}

bool WithCollect_AddCheck(CInstance* inst) {
  InstanceLink* l = &inst->withCollectLink;
  bool wasOn = l->owner == &s_Head;
  if (wasOn) Unlink(l);
  l->MakeLone();
  if (s_Head.previous != l) {
    l->previous = s_Head.previous;
    l->next = &s_Head;
    s_Head.previous->next = l;
    s_Head.previous = l;
    l->owner = &s_Head;
  }
  return wasOn;
}

void WithCollect_Add(CInstance* inst) { WithCollect_AddCheck(inst); }

int32_t WithCollect_Count() {
  int32_t n = 0;
  for (InstanceLink* l = s_Head.next; l != &s_Head; l = l->next) ++n;
  return n;
}

int32_t WithIterator_Begin(WithIterator* it, CInstance** self, CInstance** other, int32_t target) {
  it->savedSelf = *self;
  it->savedOther = *other;
  it->list = nullptr;
  it->cursor = nullptr;
  if (With_NamedOne(target, *self, *other, self)) {
    *other = it->savedSelf;
    return 1;
  }
  switch (target) {
    case -7:
    case -5:
    case -4:
      return -1;
    case -3:
      return BeginGathered(it, self, other, [](const CInstance*) { return true; });
    default:
      break;
  }
  if (target < 0) return 0;
  if (target >= 100000) {
    CInstance* inst = CInstance_FindByIdFast(target);
    if (!inst || !inst->Active()) return 0;
    *other = it->savedSelf;
    *self = inst;
    return 1;
  }
  // An object with no instances of its own still gathers the instances changed into it.
  CObject* obj = Object_Find(target);
  if (!obj) return 0;
  WithCollect_Clear();
  for (ObjectInstanceNode* n = obj->recursive.first; n; n = n->next)
    if (n->instance && n->instance->Active()) WithCollect_Add(n->instance);
  auto pending = [&](const InstanceArray& list) {
    for (int32_t i = 0; i < list.count; ++i) {
      CInstance* inst = list.items[i];
      if (inst->objectIndex == target && inst->Active()) WithCollect_Add(inst);
    }
  };
  pending(g_ObjectChangeList);
  pending(g_PendingActivationList);
  int32_t count = WithCollect_Count();
  if (count == 0) return 0;
  it->list = NewList(count);
  *other = it->savedSelf;
  CInstance** p = it->list;
  CInstance* last = nullptr;
  for (InstanceLink* l = s_Head.next; l != &s_Head;) {
    InstanceLink* next = l->next;
    *p++ = last;
    last = l->instance;
    l->MakeLone();
    l = next;
  }
  s_Head.next = s_Head.previous = &s_Head;
  *self = last;
  it->cursor = p;
  WithCollect_Clear();
  return count;
}

int32_t WithIterator_BeginAmong(WithIterator* it, CInstance** self, CInstance** other, const int32_t* objects,
                                int32_t count) {
  it->savedSelf = *self;
  it->savedOther = *other;
  it->list = nullptr;
  it->cursor = nullptr;
  const size_t most = count > 0 ? MostAmong(objects, count) : 0;
  if (most == 0) return 0;
  const MarkedObjects marked(objects, count);
  auto keep = [&](const CInstance* i) { return marked.Has(i->objectIndex); };
  return BeginGathered(it, self, other, keep, most);
}

bool WithIterator_Next(WithIterator* it, CInstance** self) {
  if (!it->list || it->cursor <= it->list) return false;
  --it->cursor;
  CInstance* inst = *it->cursor;
  if (!inst) return false;  // the cursor stays on the end mark
  *self = inst;
  return true;
}

void WithIterator_End(WithIterator* it, CInstance** self, CInstance** other) {
  if (it->list) {
    std::free(it->list);
    it->list = nullptr;
  }
  *self = it->savedSelf;
  *other = it->savedOther;
}
