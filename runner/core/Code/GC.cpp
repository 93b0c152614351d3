// Script-object collection: the mark-and-sweep pass, and the shutdown of the object registry and pools.
#include "runner/core/Code/GC.h"

#include <cstdlib>
#include <utility>
#include <vector>

#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Instance.h"
#include "runner/core/Code/QbObject.h"

uint32_t g_GCVisitStamp = 0;
ObjectPoolRecord g_ObjectPools[4] = {{0x7FFFFFFF, -1, -1, 0, 0},
                                     {0x7FFFFFFF, -1, -1, 0, 0},
                                     {0x7FFFFFFF, -1, -1, 0, 0},
                                     {0x7FFFFFFF, -1, -1, 0, 0}};
static bool s_RegistryShutDown = false;

bool GC_Collect(QbObjectBase* probe) {
  if (!g_ScriptModelMode) return false;
  ++g_GCVisitStamp;
  ++g_GCEpoch;
  int32_t n = g_ObjectTable.capacity;
  int32_t words = (n + 31) / 32;
  uint32_t* bitmap = static_cast<uint32_t*>(std::calloc(size_t(words > 0 ? words : 1), sizeof(uint32_t)));
  if (!bitmap) std::abort();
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

  if (probe) {
    int32_t t = probe->tableIndex;
    bool unreachable = !(t >= 0 && t < n && (bitmap[t / 32] & (1u << (t % 32))));
    std::free(bitmap);
    return unreachable;
  }
  if (n % 32) bitmap[words - 1] |= ~0u << (n % 32);
  // Instances are never collected; they belong to their room.
  std::vector<std::pair<int32_t, QbObjectBase*>> dead;
  for (int32_t i = 0; i < n && i < g_ObjectTable.capacity; ++i) {
    if (bitmap[i / 32] & (1u << (i % 32))) continue;
    QbObjectBase* o = g_ObjectTable.storage[i];
    if (o && o->objectKind != OBJECT_KIND_INSTANCE) dead.push_back({i, o});
  }
  std::free(bitmap);
  // "dispose" runs first, so that objects it makes are not swept with the dead; deleting one object
  // may delete others, whose entries are then empty.
  for (auto& [i, o] : dead) QbObjectBase_Dispose(o);
  for (auto& [i, o] : dead)
    if (i < g_ObjectTable.capacity && g_ObjectTable.storage[i] == o) delete o;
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
