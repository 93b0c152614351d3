// Stack and queue built-ins.
#include "runner/function/Function_DS_Internal.h"
#include "runner/function/Function_Data_Structures.h"

// Stacks and queues each have their own table, and scripts name them by slot index. Stack
// built-ins resolve that index to a pointer and call CDS_Stack. Queue built-ins take one of two
// routes: some resolve a pointer in the same way, while clear, size and dequeue check the index
// with QueueArg and then call the index-based DsQueue functions that C-side callers share. Values
// read from either kind are copied into result, and reading an empty one gives undefined on the
// pointer route.
int32_t DsStack_New() { return g_DsStacks.Add(new CDS_Stack()); }

DS_FN(ds_stack_create) {
  DS_UNUSED;
  Ds_SetReal(result, DsStack_New());
}

DS_FN(ds_stack_destroy) {
  DS_UNUSED;
  int32_t i = Arg_GetInt32(args, argc, 0);
  CDS_Stack* s = g_DsStacks.Get(i);
  // A second destroy of the same stack ends here with a report, because its slot is null by then.
  if (!s) return Ds_ReportMissing();
  g_DsStacks.slots[i] = nullptr;
  delete s;
}

DS_FN(ds_stack_clear) {
  DS_UNUSED;
  if (CDS_Stack* s = Ds_Arg(g_DsStacks, args, argc, 0)) s->Clear();
}

DS_FN(ds_stack_copy) {
  DS_UNUSED;
  CDS_Stack* d = Ds_Arg(g_DsStacks, args, argc, 0);
  if (!d) return;
  if (CDS_Stack* s = Ds_Arg(g_DsStacks, args, argc, 1)) d->Assign(*s);
}

DS_FN(ds_stack_size) {
  DS_UNUSED;
  if (CDS_Stack* s = Ds_Arg(g_DsStacks, args, argc, 0)) Ds_SetReal(result, s->Size());
}

DS_FN(ds_stack_empty) {
  DS_UNUSED;
  if (CDS_Stack* s = Ds_Arg(g_DsStacks, args, argc, 0)) Ds_SetReal(result, s->Empty() ? 1 : 0);
}

DS_FN(ds_stack_push) {
  DS_UNUSED;
  // Without a value to push, the call is reported as an error; ds_queue_enqueue returns silently
  // in the same case.
  if (argc < 2) return Ds_ReportMissing();
  CDS_Stack* s = Ds_Arg(g_DsStacks, args, argc, 0);
  if (!s) return;
  // Arguments are pushed from left to right, so pushing 1, 2, 3 leaves 3 on top and it is popped
  // first.
  for (int32_t i = 1; i < argc; ++i) s->Push(args[i]);
}

DS_FN(ds_stack_pop) {
  DS_UNUSED;
  CDS_Stack* s = Ds_Arg(g_DsStacks, args, argc, 0);
  if (!s) return;
  // Pop gives a pointer and not a value, so the contents are copied straight away; null means the
  // stack was empty.
  if (RValue* v = s->Pop()) result.CopyFrom(*v);
  else RValue_Clear(&result);
}

DS_FN(ds_stack_top) {
  DS_UNUSED;
  CDS_Stack* s = Ds_Arg(g_DsStacks, args, argc, 0);
  if (!s) return;
  if (RValue* v = s->Top()) result.CopyFrom(*v);
  else RValue_Clear(&result);
}

int32_t DsQueue_Create() { return g_DsQueues.Add(new CDS_Queue()); }

DS_FN(ds_queue_create) {
  DS_UNUSED;
  Ds_SetReal(result, DsQueue_Create());
}

DS_FN(ds_queue_destroy) {
  DS_UNUSED;
  int32_t i = Arg_GetInt32(args, argc, 0);
  CDS_Queue* q = g_DsQueues.Get(i);
  if (!q) return Ds_ReportMissing();
  // The slot is emptied first, so the table holds no pointer to a deleted queue.
  g_DsQueues.slots[i] = nullptr;
  delete q;
}

// The queue index of the first argument, or -1 after the missing-structure report.
int32_t QueueArg(RValue* args, int32_t argc) {
  // A call without arguments uses -1, so it takes the same report path as an index that names no
  // queue.
  int32_t index = argc > 0 ? Arg_GetInt32(args, argc, 0) : -1;
  if (g_DsQueues.Valid(index)) return index;
  Ds_ReportMissing();
  return -1;
}

DS_FN(ds_queue_clear) {
  DS_UNUSED;
  // Index 0 is a real queue, so the test has to be q >= 0 and not whether q is nonzero.
  if (int32_t q = QueueArg(args, argc); q >= 0) DsQueue_Clear(q);
}

DS_FN(ds_queue_copy) {
  DS_UNUSED;
  CDS_Queue* d = Ds_Arg(g_DsQueues, args, argc, 0);
  if (!d) return;
  if (CDS_Queue* s = Ds_Arg(g_DsQueues, args, argc, 1)) d->Assign(*s);
}

DS_FN(ds_queue_size) {
  DS_UNUSED;
  if (int32_t q = QueueArg(args, argc); q >= 0) Ds_SetReal(result, DsQueue_Size(q));
}

DS_FN(ds_queue_empty) {
  DS_UNUSED;
  if (CDS_Queue* q = Ds_Arg(g_DsQueues, args, argc, 0)) Ds_SetReal(result, q->Empty() ? 1 : 0);
}

DS_FN(ds_queue_enqueue) {
  DS_UNUSED;
  if (argc < 2) return;
  CDS_Queue* q = Ds_Arg(g_DsQueues, args, argc, 0);
  if (!q) return;
  // Enqueueing 1, 2, 3 in one call makes 1 the first of them to be dequeued.
  for (int32_t i = 1; i < argc; ++i) q->Enqueue(args[i]);
}

DS_FN(ds_queue_dequeue) {
  DS_UNUSED;
  // The index route hands result over as the out slot, so what the script sees is whatever
  // DsQueue_Dequeue writes there.
  if (int32_t q = QueueArg(args, argc); q >= 0) DsQueue_Dequeue(q, &result);
}

DS_FN(ds_queue_head) {
  DS_UNUSED;
  CDS_Queue* q = Ds_Arg(g_DsQueues, args, argc, 0);
  if (!q) return;
  // Head and tail are read without removing anything.
  if (RValue* v = q->Head()) result.CopyFrom(*v);
  else RValue_Clear(&result);
}

DS_FN(ds_queue_tail) {
  DS_UNUSED;
  CDS_Queue* q = Ds_Arg(g_DsQueues, args, argc, 0);
  if (!q) return;
  if (RValue* v = q->Tail()) result.CopyFrom(*v);
  else RValue_Clear(&result);
}
