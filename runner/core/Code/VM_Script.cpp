// The bytecode machine's side of the script object model: the Arguments slot and the exception handler.
#include <cstring>

#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/VM.h"
#include "runner/core/javascript/JS_Exception.h"

namespace {
VMCallRecord ReadRecord(const uint8_t* p) {
  VMCallRecord r;
  std::memcpy(&r, p, sizeof r);
  return r;
}
}  // namespace

void VM_SetArgumentsSlot(QbObjectBase* locals, QbObjectBase* argumentsObject) {
  ContextStack_Push(locals);
  RValue* cell = locals->GetSlot(0);
  Cell_Release(cell);
  cell->obj = argumentsObject;
  cell->flags = 5;
  cell->kind = VALUE_OBJECT;
  ContextStack_Pop();
}

bool VM_FindTryHandler(VMExec* f, int32_t* depth, int32_t* target) {
  if (!f->callRecord) return false;
  const uint8_t* at = f->callRecord;
  int32_t d = f->callDepth;
  VMCallRecord r = ReadRecord(at);
  while (d > 0 && !r.tryHandlers && r.callerRecordPos >= 0) {
    at = f->stack + f->stackSize - r.callerRecordPos;
    r = ReadRecord(at);
    --d;
  }
  auto* t = static_cast<JSTryRecord*>(r.tryHandlers);
  if (!t) return false;
  int32_t to = t->catchTarget != -1 ? t->catchTarget : t->finallyTarget;
  if (to == -1) return false;
  *depth = d;
  *target = to;
  return true;
}

bool VM_DirectCallDepth(VMExec* f, TRoutine routine, int64_t* depth) {
  if (!f->directBuiltin || f->directBuiltin != g_CurrentBuiltin || f->directBuiltin->function != routine) return false;
  *depth = f->directArgsEnd;
  return true;
}

bool VM_EnterHandler(VMExec* f, uint8_t** sp) {
  if (f != g_JSHandlerFrame) return false;
  uint8_t* top = *sp;
  while (f->callDepth > g_JSHandlerDepth) top = VM_ReturnFromCall(top, f);
  VM_Jump(f, g_JSHandlerTarget);
  // Whatever the throw left above the try block (a deep expression's values) is dropped. The
  // handler entered is spent: a throw inside a catch goes on to the finally, one inside a finally
  // outward (else a handler that throws would enter itself for ever).
  auto* block = static_cast<JSTryRecord*>(ReadRecord(f->callRecord).tryHandlers);
  if (block) {
    top = f->stack + f->stackSize - block->depth;
    if (block->catchTarget == g_JSHandlerTarget) block->catchTarget = -1;
    else block->finallyTarget = -1;
  }
  top -= 16;
  // The handler's stack slot holds its own reference: the catch block may store it away while
  // the exception state keeps the thrown value until the next throw.
  RValue copy;
  RValue::CopyConstruct(&copy, g_JSException);
  VM_StoreValue(top, copy);
  *sp = top;
  g_VMUnwinding = false;
  return true;
}

void VM_FreeTryRecords(void* list) {
  for (auto* t = static_cast<JSTryRecord*>(list); t;) {
    JSTryRecord* previous = t->previous;
    delete t;
    t = previous;
  }
}
