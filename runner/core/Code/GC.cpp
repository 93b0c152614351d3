// Script-object collection: the mark-and-sweep pass, and the shutdown of the object registry and pools.
#include "runner/core/Code/GC.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Platform/MemoryManager.h"

uint32_t g_GCVisitStamp = 0;
ObjectPoolRecord g_ObjectPools[4] = {{0x7FFFFFFF, -1, -1, 0, 0},
                                     {0x7FFFFFFF, -1, -1, 0, 0},
                                     {0x7FFFFFFF, -1, -1, 0, 0},
                                     {0x7FFFFFFF, -1, -1, 0, 0}};
static bool s_RegistryShutDown = false;

namespace {
// Marks everything the roots reach, in a new pass, into a fresh bitmap of `n` entries.
uint32_t* MarkFromRoots(int32_t n) {
  ++g_GCVisitStamp;
  ++g_GCEpoch;
  int32_t words = (n + 31) / 32;
  uint32_t* bitmap = static_cast<uint32_t*>(MemoryManager_SystemCallocOrReport(size_t(words > 0 ? words : 1), sizeof(uint32_t)));
  if (g_GlobalObject) GC_MarkObject(g_GlobalObject, bitmap, n);
  if (g_CoreServices.room.firstActive)
    for (CInstance* i = g_CoreServices.room.firstActive(); i; i = i->nextActive) GC_MarkObject(i, bitmap, n);
  if (g_CoreServices.room.firstDeactivated)
    for (CInstance* i = g_CoreServices.room.firstDeactivated(); i; i = i->nextActive) GC_MarkObject(i, bitmap, n);
  if (g_CoreServices.room.layerScriptInstance)
    if (CInstance* i = g_CoreServices.room.layerScriptInstance()) GC_MarkObject(i, bitmap, n);
  if (g_CoreServices.room.scriptInstance)
    if (CInstance* i = g_CoreServices.room.scriptInstance()) GC_MarkObject(i, bitmap, n);
  if (g_CoreServices.gcMarkStructures) g_CoreServices.gcMarkStructures(bitmap, n);
  return bitmap;
}

bool Marked(const uint32_t* bitmap, int32_t n, int32_t i) {
  return i >= 0 && i < n && (bitmap[i / 32] & (1u << (i % 32)));
}
}  // namespace

bool GC_Collect(QbObjectBase* probe) {
  if (!g_ScriptModelMode) return false;
  int32_t n = g_ObjectTable.capacity;
  uint32_t* bitmap = MarkFromRoots(n);
  if (probe) {
    bool unreachable = !Marked(bitmap, n, probe->tableIndex);
    std::free(bitmap);
    return unreachable;
  }
  // Instances are never collected; they belong to their room.
  std::vector<std::pair<int32_t, QbObjectBase*>> dead;
  for (int32_t i = 0; i < n && i < g_ObjectTable.capacity; ++i) {
    if (Marked(bitmap, n, i)) continue;
    QbObjectBase* o = g_ObjectTable.storage[i];
    if (o && o->objectKind != OBJECT_KIND_INSTANCE) dead.push_back({i, o});
  }
  std::free(bitmap);
  // "dispose" runs first, once in an object's life. A dispose method may make its object (or others of
  // the dead) reachable again, so when one ran the roots are marked once more and only what is still
  // unreachable goes.
  bool disposed = false;
  for (auto& [i, o] : dead)
    if (!o->gcDisposed) {
      o->gcDisposed = true;
      disposed |= QbObjectBase_Dispose(o);
    }
  n = g_ObjectTable.capacity;
  bitmap = disposed ? MarkFromRoots(n) : nullptr;
  // Deleting one object may delete others, whose entries are then empty.
  for (auto& [i, o] : dead)
    if (i < g_ObjectTable.capacity && g_ObjectTable.storage[i] == o && !(bitmap && Marked(bitmap, n, i))) delete o;
  std::free(bitmap);
  return false;
}

void VM_FreeAllObjects() {
  if (!g_ScriptModelMode) return;
  g_GCNoDispose = true;
  // Deleting may unregister others, so sweep until a pass deletes nothing. Instances stay:
  // the room and the id map own them.
  while (g_ObjectTable.count > 0) {
    bool any = false;
    for (int32_t i = 0; i < g_ObjectTable.capacity; ++i) {
      QbObjectBase* o = g_ObjectTable.storage[i];
      if (!o || o->objectKind == OBJECT_KIND_INSTANCE) continue;
      any = true;
      if (o == g_GlobalObject) {
        g_GlobalObject = nullptr;
        g_GlobalScope = nullptr;
      }
      delete o;
    }
    if (!any) break;
  }
  g_GCNoDispose = false;
  if (g_CoreServices.gcClearRoots) g_CoreServices.gcClearRoots();
  s_RegistryShutDown = true;
}

void VM_FreeObjectPools() {
  if (!g_ScriptModelMode) return;
  for (ObjectPoolRecord& p : g_ObjectPools) p = ObjectPoolRecord{0x7FFFFFFF, -1, -1, 0, 0};
}
