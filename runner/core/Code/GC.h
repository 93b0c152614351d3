// Script-object collection: the mark-and-sweep pass, and the shutdown of the object registry and pools.
#pragma once

#include <cstdint>
#include "runner/core/Code/Core_Services.h"

struct QbObjectBase;

// Full pass with a null probe (gives false); with a probe only marks and tells whether it is unreachable.
bool GC_Collect(QbObjectBase* probe);
void VM_FreeAllObjects();
void VM_FreeObjectPools();

// Raised once per pass so that arrays met twice are visited once.
extern uint32_t g_GCVisitStamp;

struct ObjectPoolRecord {
  int32_t threshold;
  int32_t fieldA, fieldB;
  int32_t count, allocated;
};
extern ObjectPoolRecord g_ObjectPools[4];
