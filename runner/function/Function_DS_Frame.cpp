// The common data-structure built-ins, registration, marking, freeing and the queue entry points.
#include <cmath>

#include "runner/assets/Async_Events.h"
#include "runner/function/Function_DS_Internal.h"
#include "runner/function/Function_Data_Structures.h"

// Manages the six kinds of data structure as index tables: it registers the built-ins, tests
// indexes, marks the objects that stored values refer to, and frees everything at once. Other
// runner code reaches queues, grids, lists and maps by index through the plain functions at the
// end. A destroyed structure leaves a null slot, so walks over a table have to skip nulls. This
// pointer may stay null; when set, the index it points to is reset along with the tables.
int32_t* g_DsNetworkEventMap = nullptr;

// The sign is dropped, so -0.01 sets a precision of 0.01.
DS_FN(ds_set_precision) {
  DS_UNUSED;
  g_DsPrecision = std::fabs(Arg_GetReal(args, argc, 0));
}

// An index is only meaningful together with its kind, as each kind numbers its own table; an
// unknown kind gives false.
bool Ds_Exists(int32_t index, int32_t type) {
  DsMutexLock lock;
  switch (type) {
    case DS_KIND_MAP: return g_DsMaps.Valid(index);
    case DS_KIND_LIST: return g_DsLists.Valid(index);
    case DS_KIND_STACK: return g_DsStacks.Valid(index);
    case DS_KIND_QUEUE: return g_DsQueues.Valid(index);
    case DS_KIND_GRID: return g_DsGrids.Valid(index);
    case DS_KIND_PRIORITY: return g_DsPriorities.Valid(index);
    default: return false;
  }
}

DS_FN(ds_exists) {
  DS_UNUSED;
  Ds_SetReal(result, Ds_Exists(Arg_GetInt32(args, argc, 0), Arg_GetInt32(args, argc, 1)) ? 1 : 0);
}

void Function_Data_Structures_Init() {
// The list that declares the F_ functions also registers them, so a name added there needs a
// matching DS_FN definition.
#define DS_REGISTER(name, count) Function_Add(#name, F_##name, count, 1);
  DS_BUILTINS(DS_REGISTER)
#undef DS_REGISTER
}

namespace {
template <class T>
void MarkTable(const DsTable<T>& table, uint32_t* bitmap, int32_t entries) {
  for (int32_t i = 0; i < table.count; ++i)
    if (table.slots[i]) table.slots[i]->MarkObjects(bitmap, entries);
}

// A table as its getter gives it.
template <class T>
void MarkTable(T** (*table)(int32_t*), uint32_t* bitmap, int32_t entries) {
  int32_t count = 0;
  T** slots = table(&count);
  for (int32_t i = 0; i < count; ++i)
    if (slots[i]) slots[i]->MarkObjects(bitmap, entries);
}

template <class T>
void DeleteAll(DsTable<T>& table) {
  for (int32_t i = 0; i < table.count; ++i) {
    delete table.slots[i];
    table.slots[i] = nullptr;
  }
}
}  // namespace

void DataStructures_MarkObjects(uint32_t* bitmap, int32_t entryCount) {
  // Held across all six tables, so code that takes the same lock cannot change them midway.
  DsMutexLock lock;
  MarkTable(g_DsMaps, bitmap, entryCount);
  MarkTable(g_DsLists, bitmap, entryCount);
  MarkTable(DsStack_GetTable, bitmap, entryCount);
  MarkTable(DsQueue_GetTable, bitmap, entryCount);
  MarkTable(DsGrid_GetTable, bitmap, entryCount);
  MarkTable(DsPriority_GetTable, bitmap, entryCount);
}

void DataStructures_FreeAll() {
  DsMutexLock lock;
  for (int32_t i = 0; i < g_DsMaps.count; ++i)
    if (CDS_Map* m = g_DsMaps.slots[i]) {
      // The slot is emptied before the delete, so a lookup made while the destructor runs finds
      // nothing here.
      g_DsMaps.slots[i] = nullptr;
      delete m;
    }
  for (int32_t i = 0; i < g_DsLists.count; ++i)
    if (CDS_List* l = g_DsLists.slots[i]) {
      g_DsLists.slots[i] = nullptr;
      delete l;
    }
  DeleteAll(g_DsStacks);
  DeleteAll(g_DsQueues);
  DeleteAll(g_DsPriorities);
  DeleteAll(g_DsGrids);
  // The maps are gone, so indexes remembered outside the tables must not name a slot that a new
  // map could take.
  g_AsyncLoadMap = -1;
  if (g_DsNetworkEventMap) *g_DsNetworkEventMap = -1;
}

// ---------------------------------------------------------------- queue entry points

void DsQueue_Clear(int32_t queue) {
  if (CDS_Queue* q = g_DsQueues.Get(queue)) q->Clear();
}

int32_t DsQueue_Size(int32_t queue) {
  CDS_Queue* q = g_DsQueues.Get(queue);
  return q ? q->Size() : 0;
}

// A missing queue leaves the output untouched, while an empty one clears it.
void DsQueue_Dequeue(int32_t queue, RValue* out) {
  CDS_Queue* q = g_DsQueues.Get(queue);
  if (!q) return;
  if (RValue* v = q->Dequeue()) out->CopyFrom(*v);
  else RValue_Clear(out);
}

// ---------------------------------------------------------------- table access

CDS_List* DsList_FromIndex(int32_t index) {
  // Unlike the map lookup below, a missing list is reported as well as returned as null.
  CDS_List* l = g_DsLists.Get(index);
  if (!l) Ds_ReportMissing();
  return l;
}

CDS_Map* DsMap_FromIndex(int32_t index) {
  DsMutexLock lock;
  // A destroyed map gives null through its empty slot, with no report.
  return index >= 0 && index < g_DsMaps.capacity ? g_DsMaps.slots[index] : nullptr;
}

CDS_Stack** DsStack_GetTable(int32_t* count) {
  *count = g_DsStacks.count;
  // This is the table's own array, not a copy, and it can hold null slots.
  return g_DsStacks.slots;
}

CDS_Queue** DsQueue_GetTable(int32_t* count) {
  *count = g_DsQueues.count;
  return g_DsQueues.slots;
}

CDS_Priority** DsPriority_GetTable(int32_t* count) {
  *count = g_DsPriorities.count;
  return g_DsPriorities.slots;
}

CDS_Grid** DsGrid_GetTable(int32_t* count) {
  *count = g_DsGrids.count;
  return g_DsGrids.slots;
}

// The table holds the new grid from here on; DsGrid_Destroy or DataStructures_FreeAll deletes it.
int32_t DsGrid_New(int32_t width, int32_t height) { return g_DsGrids.Add(new CDS_Grid(width, height)); }

bool DsGrid_GetSize(int32_t index, int32_t* width, int32_t* height) {
  CDS_Grid* g = g_DsGrids.Get(index);
  // The outputs keep their old values when the grid is missing.
  if (!g) return false;
  *width = g->width;
  *height = g->height;
  return true;
}

void DsGrid_SetCell(int32_t index, int32_t x, int32_t y, const RValue* value) {
  CDS_Grid* g = g_DsGrids.Get(index);
  // A position outside the grid is ignored without the message that ds_grid_set prints.
  if (g && g->Inside(x, y)) g->SetCell(x, y, *value);
}

void DsGrid_Destroy(int32_t index) {
  CDS_Grid* g = g_DsGrids.Get(index);
  if (!g) return;
  // Emptying the slot makes later lookups of this index fail instead of reaching freed memory.
  g_DsGrids.slots[index] = nullptr;
  delete g;
}
