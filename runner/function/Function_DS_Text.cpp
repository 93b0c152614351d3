// The write and read built-ins of every data-structure kind.
#include "runner/core/Platform/MemoryManager.h"
#include "runner/function/Function_DS_Internal.h"

namespace {

// Two templates serve the data-structure kinds: Write resolves the index, asks the structure for
// its text and passes it to ReturnText, which takes ownership of that text and frees it, while
// Read resolves the index and has the structure load itself from a string. Maps differ in holding
// the lock, and their read has its own body because their ReadFromString takes no legacy flag.
void ReturnText(RValue& result, char* text) {
  RValue_Clear(&result);
  RValue::InitString(&result, text ? text : "");
  // Freeing has to come last, since InitString reads from the same text.
  MemoryManager::Free(text);
}

template <class T>
void Write(RValue& result, DsTable<T>& table, RValue* args, int32_t argc) {
  // When the index names no structure, result is left untouched and there is no text to free.
  if (T* item = Ds_Arg(table, args, argc, 0)) ReturnText(result, item->WriteToString());
}

template <class T>
void Read(DsTable<T>& table, RValue* args, int32_t argc, bool legacy) {
  T* item = Ds_Arg(table, args, argc, 0);
  if (!item) return;
  const char* text = Arg_GetString(args, argc, 1);
  // Null text leaves the structure's contents as they were.
  if (text) item->ReadFromString(text, legacy);
}

}  // namespace

DS_FN(ds_stack_write) { DS_UNUSED; Write(result, g_DsStacks, args, argc); }
DS_FN(ds_queue_write) { DS_UNUSED; Write(result, g_DsQueues, args, argc); }
DS_FN(ds_list_write) { DS_UNUSED; Write(result, g_DsLists, args, argc); }
DS_FN(ds_priority_write) { DS_UNUSED; Write(result, g_DsPriorities, args, argc); }
DS_FN(ds_grid_write) { DS_UNUSED; Write(result, g_DsGrids, args, argc); }

DS_FN(ds_map_write) {
  DS_UNUSED;
  // The lock covers both the lookup and the writing, so a locked destroy on another thread cannot
  // remove the map in between.
  DsMutexLock lock;
  Write(result, g_DsMaps, args, argc);
}

DS_FN(ds_stack_read) { DS_UNUSED; Read(g_DsStacks, args, argc, Ds_LegacyFlag(args, argc)); }
DS_FN(ds_queue_read) { DS_UNUSED; Read(g_DsQueues, args, argc, Ds_LegacyFlag(args, argc)); }
DS_FN(ds_list_read) { DS_UNUSED; Read(g_DsLists, args, argc, Ds_LegacyFlag(args, argc)); }
DS_FN(ds_grid_read) { DS_UNUSED; Read(g_DsGrids, args, argc, Ds_LegacyFlag(args, argc)); }

DS_FN(ds_priority_read) {
  DS_UNUSED;
  // The flag counts only with exactly three arguments; with two or four it is false. The other
  // kinds leave this decision to Ds_LegacyFlag.
  Read(g_DsPriorities, args, argc, argc == 3 && Arg_GetBool(args, argc, 2));
}

DS_FN(ds_map_read) {
  DS_UNUSED;
  DsMutexLock lock;
  CDS_Map* m = Ds_Arg(g_DsMaps, args, argc, 0);
  if (!m) return;
  if (argc > 2) Arg_GetString(args, argc, 2);  // read, without effect
  m->ReadFromString(Arg_GetString(args, argc, 1));
}
