// Priority-queue built-ins.
#include "runner/function/Function_DS_Internal.h"

// Priority queues sit in the table g_DsPriorities, and scripts hold their slot index. Apart from
// create and destroy, each built-in resolves its first argument, stops if there is no queue, and
// passes the rest to CDS_Priority. The find functions copy from a pointer that the queue returns
// and give undefined when it is null, while the two delete-min and delete-max functions let the
// queue write into result itself.
DS_FN(ds_priority_create) {
  DS_UNUSED;
  Ds_SetReal(result, g_DsPriorities.Add(new CDS_Priority()));
}

DS_FN(ds_priority_destroy) {
  DS_UNUSED;
  int32_t i = Arg_GetInt32(args, argc, 0);
  CDS_Priority* p = g_DsPriorities.Get(i);
  // A queue that is already destroyed is reported as missing too, unlike in the list and map
  // destroys, which ignore an empty slot.
  if (!p) return Ds_ReportMissing();
  // The slot is cleared before the delete, so the index stops naming the queue before its memory
  // goes.
  g_DsPriorities.slots[i] = nullptr;
  delete p;
}

DS_FN(ds_priority_clear) {
  DS_UNUSED;
  if (CDS_Priority* p = Ds_Arg(g_DsPriorities, args, argc, 0)) p->Clear();
}

DS_FN(ds_priority_copy) {
  DS_UNUSED;
  CDS_Priority* d = Ds_Arg(g_DsPriorities, args, argc, 0);
  if (!d) return;
  // The first argument is the destination and the second the source.
  if (CDS_Priority* s = Ds_Arg(g_DsPriorities, args, argc, 1)) d->Assign(*s);
}

DS_FN(ds_priority_size) {
  DS_UNUSED;
  if (CDS_Priority* p = Ds_Arg(g_DsPriorities, args, argc, 0)) Ds_SetReal(result, p->Size());
}

DS_FN(ds_priority_empty) {
  DS_UNUSED;
  if (CDS_Priority* p = Ds_Arg(g_DsPriorities, args, argc, 0)) Ds_SetReal(result, p->Empty() ? 1 : 0);
}

DS_FN(ds_priority_add) {
  DS_UNUSED;
  if (CDS_Priority* p = Ds_Arg(g_DsPriorities, args, argc, 0)) p->Add(Ds_Value(args, argc, 1), Ds_Value(args, argc, 2));
}

DS_FN(ds_priority_change_priority) {
  DS_UNUSED;
  if (CDS_Priority* p = Ds_Arg(g_DsPriorities, args, argc, 0))
    p->ChangePriority(Ds_Value(args, argc, 1), Ds_Value(args, argc, 2));
}

DS_FN(ds_priority_find_priority) {
  DS_UNUSED;
  CDS_Priority* p = Ds_Arg(g_DsPriorities, args, argc, 0);
  if (!p) return;
  // The pointer is null when the value is not found, and the script then gets undefined.
  if (RValue* v = p->FindPriority(Ds_Value(args, argc, 1))) result.CopyFrom(*v);
  else RValue_Clear(&result);
}

DS_FN(ds_priority_delete_value) {
  DS_UNUSED;
  if (CDS_Priority* p = Ds_Arg(g_DsPriorities, args, argc, 0)) p->DeleteValue(Ds_Value(args, argc, 1));
}

DS_FN(ds_priority_delete_min) {
  DS_UNUSED;
  // Result is passed in because the entry is removed by the same call, so there is nothing left in
  // the queue to copy from afterwards.
  if (CDS_Priority* p = Ds_Arg(g_DsPriorities, args, argc, 0)) p->DeleteMin(&result);
}

DS_FN(ds_priority_delete_max) {
  DS_UNUSED;
  if (CDS_Priority* p = Ds_Arg(g_DsPriorities, args, argc, 0)) p->DeleteMax(&result);
}

DS_FN(ds_priority_find_min) {
  DS_UNUSED;
  CDS_Priority* p = Ds_Arg(g_DsPriorities, args, argc, 0);
  if (!p) return;
  if (RValue* v = p->FindMin()) result.CopyFrom(*v);
  else RValue_Clear(&result);
}

DS_FN(ds_priority_find_max) {
  DS_UNUSED;
  CDS_Priority* p = Ds_Arg(g_DsPriorities, args, argc, 0);
  if (!p) return;
  if (RValue* v = p->FindMax()) result.CopyFrom(*v);
  else RValue_Clear(&result);
}
