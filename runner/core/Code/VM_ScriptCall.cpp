// Calls through a value: native and script function objects called from bytecode, bound this and arguments.
#include <cmath>
#include <cstring>
#include <vector>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Main.h"
#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/VM.h"
#include "runner/core/Code/VM_Script.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Object.h"

namespace {
// The arguments of one call through a value: their first slot and count; `end` is where the
// region ends (the result goes in the slot below it).
struct CallArgs {
  uint8_t* first;
  int32_t count;
  uint8_t* end;
};

// Makes room for `slots` more values in front of the arguments (the stack may move); gives false
// when the guard refused. The region's pointers follow a move.
bool RoomInFront(CallArgs* a, int32_t slots, uint8_t** sp, VMExec* f) {
  int64_t firstOffset = a->first - *sp, endOffset = a->end - *sp;
  int64_t newFirst = firstOffset - int64_t(slots) * 16;
  uint8_t* base = *sp;
  if (newFirst < 0) {
    base = VM_Reserve(*sp, int32_t(-newFirst), f);
    if (!base) return false;
    *sp = base + newFirst;
  }
  a->first = base + firstOffset;
  a->end = base + endOffset;
  return true;
}

// Places bound arguments in front of the call's arguments, in the slots below the first one
// (the this and callee slots, already read, come first).
bool PrependBound(CScriptRef* fn, CallArgs* a, uint8_t** sp, VMExec* f) {
  RValue bound;
  JS_DefaultGetOwnProperty(fn, &bound, "[[BoundArgs]]");
  QbObjectBase* store = bound.Kind() == VALUE_OBJECT ? JS_ElementStore(bound.obj) : nullptr;
  if (!store || store->slotCount <= 0) return true;
  int32_t n = store->slotCount;
  if (!RoomInFront(a, n, sp, f)) return false;
  for (int32_t i = n - 1; i >= 0; --i) {
    a->first -= 16;
    RValue copy;
    RValue::CopyConstruct(&copy, store->slots[i]);
    VM_StoreValue(a->first, copy);
  }
  a->count += n;
  return true;
}

// This of the call: the bound object, else the second stack value as an object.
QbObjectBase* ResolveThis(CScriptRef* fn, const RValue& given, RValue* made, VMExec* f) {
  if (fn->boundThis.Kind() == VALUE_OBJECT) return fn->boundThis.obj;
  if ((given.Kind() == VALUE_OBJECT || given.Kind() == VALUE_PTR)) return given.obj;
  if (F_JS_ToObject(made, &given) != JS_DONE || made->Kind() != VALUE_OBJECT) {
    VM_Error(f, "could not convert rvalue of kind=%d to object", int(given.Kind()));
    return nullptr;
  }
  return made->obj;
}

void ReleaseArgs(const CallArgs& a) {
  for (int32_t i = 0; i < a.count; ++i) {
    RValue v = VM_LoadValue(a.first + 16 * i);
    RValue_Clear(&v);
    VM_StoreValue(a.first + 16 * i, v);
  }
}

uint8_t* CallNative(CScriptRef* fn, QbObjectBase* self, CallArgs a, VMExec* f) {
  RValue result = RValue_Undefined();
  ContextStack_Push(nullptr);
  // The arguments get an aligned copy; a built-in's is padded to its registered count.
  std::vector<RValue> args(size_t(a.count > 0 ? a.count : 1));
  if (a.count > 0) std::memcpy(static_cast<void*>(args.data()), a.first, size_t(a.count) * 16);
  Function_RunPadded(fn->native, fn->nativeArguments, fn->nativeIndex, result, JS_AsSelf(self), f->other, a.count,
                     a.count > 0 ? args.data() : nullptr);
  if (a.count > 0) std::memcpy(a.first, static_cast<void*>(args.data()), size_t(a.count) * 16);
  ContextStack_Pop();
  g_CurrentVMFrame = f;
  if (g_VMUnwinding) {
    RValue_Clear(&result);
    return a.first;
  }
  ReleaseArgs(a);
  VM_StoreValue(a.end - 16, result);
  return a.end - 16;
}

// Pads the arguments to the function's declared length: they move down, undefined fills the rest.
bool PadArguments(CScriptRef* fn, CallArgs* a, uint8_t** sp, VMExec* f) {
  RValue length;
  JS_GetProperty(fn, &length, "length");
  if (length.Kind() != VALUE_REAL || !(length.real > a->count)) return true;
  int32_t declared = int32_t(std::floor(length.real));
  if (declared <= a->count) return true;
  int32_t extra = declared - a->count;
  if (!RoomInFront(a, extra, sp, f)) return false;
  uint8_t* to = a->first - int64_t(extra) * 16;
  std::memmove(to, a->first, size_t(a->count) * 16);
  for (int32_t i = a->count; i < declared; ++i) VM_StoreValue(to + 16 * i, RValue_Undefined());
  a->first = to;
  a->count = declared;
  return true;
}

uint8_t* CallScriptFunction(CScriptRef* fn, QbObjectBase* self, CallArgs a, uint8_t* sp, VMExec* f) {
  CCode* code = fn->code;
  QbObjectBase* locals = nullptr;
  if (!(code->codeFlags & CODE_FLAG_NO_LOCALS)) {
    locals = VM_NewLocals(g_VMLocalsSlotCount > 0 ? g_VMLocalsSlotCount : 1);
    if (fn->scope.Kind() == VALUE_OBJECT && fn->scope.obj) locals->outerScope = fn->scope.obj;
  }
  if (!PadArguments(fn, &a, &sp, f)) {
    delete locals;
    return sp;
  }
  RValue argumentsObject = RValue_Unset();
  if (code->codeFlags & CODE_FLAG_ARGUMENTS) {
    std::vector<RValue> args(size_t(a.count > 0 ? a.count : 1));
    if (a.count > 0) std::memcpy(static_cast<void*>(args.data()), a.first, size_t(a.count) * 16);
    JS_CreateArgumentsObject(&argumentsObject, fn, a.count, args.data(), false);
  }
  int32_t depth = f->callDepth;
  uint8_t* result = VM_CallScript(code, code->name, a.count, a.first, f);
  if (f->callDepth == depth) {
    delete locals;
    return result;
  }
  // The callee runs with this call's locals (or none), its Arguments object and this as self.
  if (f->localsGiven == 0) delete f->locals;
  f->locals = locals;
  f->localsGiven = locals && !(code->codeFlags & CODE_FLAG_LOCALS_OUTLIVE) ? 0 : 1;
  if (locals && (code->codeFlags & CODE_FLAG_LOCALS_OUTLIVE) && locals->tableIndex < 0)
    locals->tableIndex = ObjectTable_Add(locals);
  if (locals && g_ScriptModelMode)
    VM_SetArgumentsSlot(locals, argumentsObject.Kind() == VALUE_OBJECT ? argumentsObject.obj : nullptr);
  f->self = JS_AsSelf(self);
  return result;
}

// A call whose target was refused: the callee is released and this and the arguments give way to
// one undefined result, as the load check counts every call (a handler, when one is found, drops
// the stack back to its try block anyway).
uint8_t* RefusedCall(RValue* callee, uint8_t* sp, int32_t argc) {
  RValue_Clear(callee);
  CallArgs rest{sp + 16, argc + 1, sp + 32 + int64_t(argc) * 16};
  ReleaseArgs(rest);
  VM_StoreValue(rest.end - 16, RValue_Undefined());
  return rest.end - 16;
}
}  // namespace

uint8_t* VM_CallValue(uint32_t word, uint8_t* sp, VMExec* f) {
  RValue callee = VM_LoadValue(sp);
  int32_t argc = int32_t(word & 0xFFFF);
  if (callee.Kind() == VALUE_UNSET) {
    JS_ThrowReferenceError("Invalid callv target");
    return RefusedCall(&callee, sp, argc);
  }
  if (callee.Kind() != VALUE_OBJECT || !callee.obj || callee.obj->objectKind != OBJECT_KIND_FUNCTION) {
    if (!g_VMBadRefsIgnore) JS_ThrowTypeError("Invalid callv target #2");
    return RefusedCall(&callee, sp, argc);
  }
  auto* fn = static_cast<CScriptRef*>(callee.obj);
  if (!fn->code && !fn->native) {
    JS_ThrowTypeError("Invalid callv target #1");
    return RefusedCall(&callee, sp, argc);
  }
  CallArgs a{sp + 32, argc, sp + 32 + int64_t(argc) * 16};
  RValue given = VM_LoadValue(sp + 16);
  RValue made = RValue_Undefined();
  QbObjectBase* self = ResolveThis(fn, given, &made, f);
  if (fn->boundThis.Kind() == VALUE_OBJECT && !PrependBound(fn, &a, &sp, f)) return sp;
  ContextStack_Push(made.Kind() == VALUE_OBJECT ? made.obj : nullptr);
  uint8_t* result = fn->code ? CallScriptFunction(fn, self, a, sp, f) : CallNative(fn, self, a, f);
  ContextStack_Pop();
  RValue_Clear(&given);
  return result;
}
