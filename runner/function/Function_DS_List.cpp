// List built-ins.
#include "runner/function/Function_DS_Internal.h"
#include "runner/function/Function_Data_Structures.h"

// Lists live in the slots of the shared table g_DsLists and are named by slot index. Script
// built-ins turn their first argument into a CDS_List pointer, leave quietly when there is none,
// and otherwise pass the work to the list and write any outcome to result. The C-side functions at
// the end take an index directly, look it up with Get and report a missing list themselves. Both
// sides create lists through DsList_Create.
int32_t DsList_AllocIndex() { return g_DsLists.Alloc(); }

// The index comes first and the slot is filled afterwards, so callers receive an index that
// already names a live, empty list.
int32_t DsList_Create() {
  int32_t index = DsList_AllocIndex();
  g_DsLists.slots[index] = new CDS_List();
  return index;
}

DS_FN(ds_list_create) {
  DS_UNUSED;
  Ds_SetReal(result, DsList_Create());
}

DS_FN(ds_list_destroy) {
  DS_UNUSED;
  int32_t i = Arg_GetInt32(args, argc, 0);
  // The index comes straight from the script, so the range is tested before the slot is read. With
  // count 3, both -1 and 3 are reported.
  if (i < 0 || i >= g_DsLists.count) return Ds_ReportMissing();
  CDS_List* l = g_DsLists.slots[i];
  // A slot inside the range that is already empty, as after a second destroy of the same list, is
  // passed over without a report.
  if (!l) return;
  DsMutexLock lock;
  // The slot is emptied before the delete, so the table never points at a freed list.
  g_DsLists.slots[i] = nullptr;
  delete l;
}

DS_FN(ds_list_clear) {
  DS_UNUSED;
  if (CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0)) l->Clear();
}

DS_FN(ds_list_copy) {
  DS_UNUSED;
  CDS_List* d = Ds_Arg(g_DsLists, args, argc, 0);
  if (!d) return;
  if (CDS_List* s = Ds_Arg(g_DsLists, args, argc, 1)) d->Assign(*s);
}

DS_FN(ds_list_size) {
  DS_UNUSED;
  if (CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0)) Ds_SetReal(result, l->Size());
}

DS_FN(ds_list_empty) {
  DS_UNUSED;
  if (CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0)) Ds_SetReal(result, l->Empty() ? 1 : 0);
}

DS_FN(ds_list_add) {
  DS_UNUSED;
  if (argc < 2) return Ds_ReportMissing();
  CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0);
  if (!l) return;
  // Values start at argument 1: a call with a list and 5, 6, 7 has argc 4 and appends 5, 6 and 7
  // in that order.
  for (int32_t i = 1; i < argc; ++i) l->Add(args[i]);
}

DS_FN(ds_list_insert) {
  DS_UNUSED;
  if (CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0)) l->Insert(Arg_GetInt32(args, argc, 1), Ds_Value(args, argc, 2));
}

DS_FN(ds_list_replace) {
  DS_UNUSED;
  if (CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0)) l->Replace(Arg_GetInt32(args, argc, 1), Ds_Value(args, argc, 2));
}

DS_FN(ds_list_delete) {
  DS_UNUSED;
  if (CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0)) l->Delete(Arg_GetInt32(args, argc, 1));
}

DS_FN(ds_list_set) {
  DS_UNUSED;
  if (CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0)) l->Set(Arg_GetInt32(args, argc, 1), Ds_Value(args, argc, 2), nullptr);
}

DS_FN(ds_list_set_post) {
  DS_UNUSED;
  // Passing result as the last argument lets Set hand a value back to the script; ds_list_set
  // passes null there and leaves result alone.
  if (CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0)) l->Set(Arg_GetInt32(args, argc, 1), Ds_Value(args, argc, 2), &result);
}

DS_FN(ds_list_set_pre) {
  DS_UNUSED;
  CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0);
  if (!l) return;
  l->Set(Arg_GetInt32(args, argc, 1), Ds_Value(args, argc, 2), nullptr);
  // The returned value is copied from the argument, not read back from the list, so it does not
  // depend on what Set did with the position.
  result.CopyFrom(Ds_Value(args, argc, 2));
}

DS_FN(ds_list_find_index) {
  DS_UNUSED;
  if (CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0)) Ds_SetReal(result, l->FindIndex(Ds_Value(args, argc, 1)));
}

DS_FN(ds_list_find_value) {
  DS_UNUSED;
  CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0);
  if (!l) return;
  if (RValue* v = l->GetEntry(Arg_GetInt32(args, argc, 1))) Ds_ReturnCopy(result, *v);
  else RValue_Clear(&result);
}

namespace {
void MarkEntry(RValue& result, RValue* args, int32_t argc, uint32_t mark) {
  CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0);
  if (!l) return;
  RValue* v = l->GetEntry(Arg_GetInt32(args, argc, 1));
  if (!v) {  // nothing to mark: undefined, as a read there gives
    RValue_Clear(&result);
    return;
  }
  // The mark is added to the list's own entry through the pointer, and the other kind bits stay as
  // they were. The copy is made afterwards so that it carries the mark too.
  v->kind |= mark;
  Ds_ReturnCopy(result, *v);
}
}  // namespace

DS_FN(ds_list_mark_as_list) {
  DS_UNUSED;
  MarkEntry(result, args, argc, DS_MARK_LIST);
}

DS_FN(ds_list_mark_as_map) {
  DS_UNUSED;
  MarkEntry(result, args, argc, DS_MARK_MAP);
}

DS_FN(ds_list_sort) {
  DS_UNUSED;
  if (CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0)) l->Sort(Arg_GetBool(args, argc, 1));
}

DS_FN(ds_list_shuffle) {
  DS_UNUSED;
  if (CDS_List* l = Ds_Arg(g_DsLists, args, argc, 0)) l->Shuffle();
}

void DsList_Clear(int32_t list) {
  CDS_List* l = g_DsLists.Get(list);
  if (!l) return Ds_ReportMissing();
  l->Clear();
}

void DsList_AddInt64(int32_t list, int64_t value) {
  CDS_List* l = g_DsLists.Get(list);
  if (!l) return Ds_ReportMissing();
  l->Add(RValue_Int64(value));
}

void DsList_AddMap(int32_t list, int32_t map) {
  CDS_List* l = g_DsLists.Get(list);
  if (!l) return Ds_ReportMissing();
  l->Add(RValue_Real(map));
  // Add puts the value at the end, so the new entry is at count - 1: with three entries before the
  // call it is storage[3]. The map index is stored without a lookup, so the caller must pass a
  // live one.
  l->storage[l->count - 1].kind |= DS_MARK_MAP;
}
