// Shared pieces of the data structures: tables, the lock, storage helpers and nested destruction.
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Platform/MemoryManager.h"
#include "runner/core/Platform/Mutex.h"
#include "runner/function/DS/Support_Data_Structures.h"

// Holds the tables that turn an index into a data structure, the lock the structures share, and
// the helpers that move, release and destroy their RValue slots. Slots move as raw bytes, after
// which RValue_NoteMoved is given the new and old address. A slot's kind word can mark its number
// as the index of a nested list or map; Ds_DestroyNested looks it up and deletes the container,
// whose own clearing can call it again for deeper levels.
double g_DsPrecision = 1e-8;
bool g_DsDebugChecks = true;

DsTable<CDS_Map> g_DsMaps;
DsTable<CDS_List> g_DsLists;
DsTable<CDS_Stack> g_DsStacks;
DsTable<CDS_Queue> g_DsQueues;
DsTable<CDS_Priority> g_DsPriorities;
DsTable<CDS_Grid> g_DsGrids;

namespace {
Mutex* s_DsMutex = nullptr;
std::once_flag s_DsMutexOnce;

Mutex& DsMutex() {
  // Whichever thread locks first creates the mutex, and call_once keeps two threads from each
  // making one.
  std::call_once(s_DsMutexOnce, [] { s_DsMutex = new Mutex("DsMutex"); });
  return *s_DsMutex;
}

void FixOwner(RValue* v, const RValue* from) { RValue_NoteMoved(v, from); }
}  // namespace

void DsMutex_Lock() { DsMutex().Lock(); }
void DsMutex_Unlock() { DsMutex().Unlock(); }

void Ds_ReportMissing() { g_CoreServices.showErrorTrace("Data structure with index does not exist.", 0); }

void* Ds_Alloc(size_t bytes) {
  if (bytes == 0) bytes = 1;
  if (bytes > 0xFFFFFF00u) MemoryManager_OutOfMemory(bytes);
  return MemoryManager::Alloc(bytes, "Support_Data_Structures", 1, true);
}

void Ds_Free(void* block) { MemoryManager::Free(block); }

// Slots past newSlots are neither copied nor cleared, so a caller that shrinks must release them
// first.
RValue* DsStorage_Resize(RValue* storage, int32_t oldSlots, int32_t newSlots) {
  RValue* block = static_cast<RValue*>(Ds_Alloc(size_t(newSlots > 0 ? newSlots : 1) * sizeof(RValue)));
  int32_t kept = oldSlots < newSlots ? oldSlots : newSlots;
  if (kept > 0) std::memcpy(static_cast<void*>(block), storage, size_t(kept) * sizeof(RValue));
  for (int32_t i = 0; i < kept; ++i) FixOwner(&block[i], &storage[i]);
  Ds_Free(storage);
  return block;
}

void DsStorage_ReleaseAll(RValue* storage, int64_t slots) {
  for (int64_t i = 0; i < slots; ++i) RValue_Clear(&storage[i]);
}

// The ranges may overlap. Vacated source slots keep stale bytes, which must be overwritten and not
// cleared.
void DsStorage_Move(RValue* dst, RValue* src, int32_t n) {
  if (n <= 0 || dst == src) return;
  std::memmove(static_cast<void*>(dst), src, size_t(n) * sizeof(RValue));
  for (int32_t i = 0; i < n; ++i) FixOwner(&dst[i], &src[i]);
}

void Ds_ReturnCopy(RValue& result, const RValue& value) {
  result.CopyFrom(value);
  result.kind &= 0x00FFFFFFu;
}

void Ds_SetReal(RValue& result, double d) {
  RValue_Clear(&result);
  result = RValue_Real(d);
}

void Ds_DestroyNested(RValue* value) {
  uint32_t marks = value->kind & (DS_MARK_LIST | DS_MARK_MAP);
  if (marks) {
    RValue plain = *value;
    // Works on a copy without the top byte, so the conversion to an index sees a plain number.
    plain.kind &= 0x00FFFFFFu;
    int32_t index = RValue_ToInt32(&plain);
    if (marks & DS_MARK_MAP) {
      CDS_Map* map = g_DsMaps.Get(index);
      if (map && !map->clearing) {
        // The slot goes first so that a cycle back to this map finds nothing to destroy.
        g_DsMaps.slots[index] = nullptr;
        delete map;
      }
    } else {
      CDS_List* list = g_DsLists.Get(index);
      if (list && !list->clearing) {
        g_DsLists.slots[index] = nullptr;
        delete list;
      }
    }
  }
  // The slot is cleared even when its index named nothing in the table.
  value->kind &= 0x0000FFFFu;
  RValue_Clear(value);
}
