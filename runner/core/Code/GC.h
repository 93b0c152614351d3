// Script-object collection: the mark-and-sweep pass, and the shutdown of the object registry and pools.
#pragma once

#include <cstdint>

struct QbObjectBase;

// Full pass with a null probe (gives false); with a probe only marks and tells whether it is unreachable.
bool GC_Collect(QbObjectBase* probe);
void VM_FreeAllObjects();
void VM_FreeObjectPools();

// Raised once per pass so that arrays met twice are visited once.
extern uint32_t g_GCVisitStamp;
// Data structures mark their objects under their own lock (general built-ins); null: none.
using GCMarkStructuresFn = void (*)(uint32_t* bitmap, int32_t entryCount);
extern GCMarkStructuresFn g_GCMarkStructures;
// Clears the script model's object roots at shutdown; null: the model is absent.
using GCClearRootsFn = void (*)();
extern GCClearRootsFn g_GCClearRoots;

struct ObjectPoolRecord {
  int32_t threshold;
  int32_t fieldA, fieldB;
  int32_t count, allocated;
};
extern ObjectPoolRecord g_ObjectPools[4];
