// Helper built-ins that compiled scripts call for the parts of the model without syntax of their own.
#include "runner/core/javascript/JS_Builtins.h"

#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Code_Function.h"
#include "runner/core/Code/Code_Variable.h"
#include "runner/core/Code/Console.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/javascript/JS_Array.h"
#include "runner/core/javascript/JS_Exception.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Object.h"
#include "runner/core/javascript/JS_Operators.h"

namespace {
// Implements operations that compiled scripts reach by name: typeof, object and array literals,
// accessor pairs, for-in stepping and test output. Each handler takes its operands from args and,
// where it yields a value, writes it to result. The for-in helpers share one iterator cell:
// F_JS_ForInGetNext advances it until the keys run out and F_JS_ForInDelete frees it, so the
// delete must come last. JS_RegisterBuiltins binds the handlers to the names scripts use.
void SetText(RValue& result, const char* text) {
  RValue_Clear(&result);
  RValue::InitString(&result, text);
}

// Integers and reals all answer "number", and null answers "object" as in JavaScript. An unset
// cell counts as undefined. Kinds without a case, such as a runner array, give "[[unknown]]".
const char* TypeofText(const RValue* v) {
  switch (v->Kind()) {
    case VALUE_REAL:
    case VALUE_INT32:
    case VALUE_INT64:
      return "number";
    case VALUE_STRING:
      return "string";
    case VALUE_UNDEFINED:
    case VALUE_UNSET:
      return "undefined";
    case VALUE_OBJECT:
      // A function is an object whose objectKind says so; a null object pointer still answers
      // "object".
      return v->obj && v->obj->objectKind == OBJECT_KIND_FUNCTION ? "function" : "object";
    case VALUE_NULL:
      return "object";
    case VALUE_BOOL:
      return "boolean";
    default:
      return "[[unknown]]";
  }
}

const char* const kInbalance =
    "For-in loop stack inbalance - expecting the iterator to be on top of the stack at this point";
}  // namespace

void F_JS_Print(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The text goes through "%s", so a percent sign in a script's string is printed and not read as
  // a format.
  DebugConsole("%s", Arg_GetString(args, argc, 0));
}

void F_JS_Fail(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  ShowRuntimeError("%s", Arg_GetString(args, argc, 0));
}

void F_JS_Typeof(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue undefined = RValue_Undefined();
  SetText(result, TypeofText(argc > 0 ? &args[0] : &undefined));
}

void F_JS_Delete(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  if (argc > 0) RValue_Clear(&args[0]);
  RValue_Clear(&result);
}

void F_JS_This(RValue& result, CInstance* self, CInstance*, int32_t, RValue*) { result = JS_ObjectValue(JS_SelfObject(self)); }
void F_JS_Other(RValue& result, CInstance*, CInstance* other, int32_t, RValue*) { result = JS_ObjectValue(JS_SelfObject(other)); }
void F_JS_GlobalScope(RValue& result, CInstance*, CInstance*, int32_t, RValue*) { result = JS_ObjectValue(g_GlobalObject); }

void F_JS_Null(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  result.int64Value = 0;
  result.flags = 0;
  result.kind = VALUE_NULL;
}

void F_JS_NewRunnerArray(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // The push and the pop below must stay paired, so an early return added between them would leave
  // the null entry on the context stack.
  ContextStack_Push(nullptr);
  RValue_Clear(&result);
  result.arr = RefArray_New(&result);
  // The kind is set before the loop because RefArray_SetValue is handed result itself as the array
  // to fill.
  result.kind = VALUE_ARRAY;
  for (int32_t i = 0; i < argc; ++i) RefArray_SetValue(&result, &args[i], i);
  ContextStack_Pop();
}

// Arguments alternate name and value: ("a", 1, "b") runs the loop for i = 0 and i = 2 and builds a
// = 1 and b = undefined. No arguments give an empty object.
void F_JS_NewObject(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* obj = JS_NewPlainObject(&result);
  ContextStack_Push(obj);
  for (int32_t i = 0; i < argc; i += 2) {
    // A name without a value (an odd count) gets undefined.
    RValue value = i + 1 < argc ? args[i + 1] : RValue_Undefined();
    RValue* cell = obj->GetSlot(JS_SlotOfName(RValue_GetText(&args[i]), true));
    // A name given twice leads to the same slot, so the earlier value is released before the new
    // one is constructed over it; the last value wins.
    Cell_Release(cell);
    RValue::CopyConstruct(cell, value);
    // Set after the copy, so the slot ends with exactly these three flags whatever the source
    // value carried.
    cell->flags = PROPERTY_ENUMERABLE | PROPERTY_CONFIGURABLE | PROPERTY_WRITABLE;
  }
  ContextStack_Pop();
}

void F_JS_NewProperty(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  QbObjectBase* pair = JS_NewAccessorPairObject();
  // The order is reversed on the way in: args[1] goes to slot 0 and args[0] to slot 1. An argument
  // that is not passed leaves its slot as JS_NewAccessorPairObject made it.
  if (argc > 1) {
    pair->slots[0].int64Value = args[1].int64Value;
    pair->slots[0].kind = VALUE_ACCESSOR;
  }
  if (argc > 0) {
    pair->slots[1].int64Value = args[0].int64Value;
    pair->slots[1].kind = VALUE_ACCESSOR;
  }
  result = JS_ObjectValue(pair);
}

void F_JS_ForInGetNext(RValue& result, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Cleared before the step, so when PropertyIterator_Next finds no further key the caller sees a
  // cleared result, which marks the end of the loop.
  RValue_Clear(&result);
  if (argc < 1 || args[0].Kind() != VALUE_ITERATOR || !args[0].ptr) {
    JS_ReportAndContinue("%s", kInbalance);
    return;
  }
  RValue key;
  if (PropertyIterator_Next(static_cast<PropertyIterator*>(args[0].ptr), &key)) result = key;
}

void F_JS_ForInDelete(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  // Undefined means there is no iterator to free, so it passes without the imbalance report.
  if (argc > 0 && args[0].Kind() == VALUE_UNDEFINED) return;
  if (argc < 1 || args[0].Kind() != VALUE_ITERATOR) {
    JS_ReportAndContinue("%s", kInbalance);
    return;
  }
  delete static_cast<PropertyIterator*>(args[0].ptr);
  // The cell keeps its iterator kind with a null pointer. A later F_JS_ForInGetNext then reports
  // the imbalance, and a second delete of the same cell does nothing.
  args[0].ptr = nullptr;
}

// The strings are the contract with compiled scripts, so changing one breaks the scripts that call
// it. Several names may share a handler: $FAIL, $ERROR, ERROR and testFailed all raise a runtime
// error through F_JS_Fail.
void JS_RegisterBuiltins() {
  Function_Add("$PRINT", F_JS_Print, 1, 1);
  Function_Add("$FAIL", F_JS_Fail, 1, 1);
  Function_Add("$ERROR", F_JS_Fail, 1, 1);
  Function_Add("ERROR", F_JS_Fail, 1, 1);
  Function_Add("testFailed", F_JS_Fail, 1, 1);
  Function_Add("@@typeof@@", F_JS_Typeof, 1, 1);
  Function_Add("@@new@@", F_JS_New, 1, 1);
  Function_Add("@@delete@@", F_JS_Delete, 1, 1);
  Function_Add("@@try_hook@@", F_JS_TryHook, 2, 1);
  Function_Add("@@try_unhook@@", F_JS_TryUnhook, 0, 1);
  Function_Add("@@throw@@", F_JS_Throw, 1, 1);
  Function_Add("@@finish_catch@@", F_JS_FinishCatch, 0, 1);
  Function_Add("@@finish_finally@@", F_JS_FinishFinally, 0, 1);
  Function_Add("@@script_ref@@", F_JS_ScriptRef, 0, 1);
  Function_Add("@@instanceof@@", F_JS_InstanceOf, 2, 1);
  Function_Add("@@This@@", F_JS_This, 0, 1);
  Function_Add("@@Null@@", F_JS_Null, 0, 1);
  Function_Add("@@Other@@", F_JS_Other, 0, 1);
  Function_Add("@@GlobalScope@@", F_JS_GlobalScope, 0, 1);
  Function_Add("@@NewZBLArray@@", F_JS_NewRunnerArray, 0, 1);
  Function_Add("@@NewArray@@", F_JS_NewArray, 0, 1);
  Function_Add("@@NewObject@@", F_JS_NewObject, 0, 1);
  Function_Add("@@NewProperty@@", F_JS_NewProperty, 0, 1);
  Function_Add("@@ForInIterator@@", F_JS_ForInIterator, 0, 1);
  Function_Add("@@ForInIteratorGetNext@@", F_JS_ForInGetNext, 0, 1);
  Function_Add("@@ForInIteratorDelete@@", F_JS_ForInDelete, 0, 1);
}
