// Script exceptions: try records, throw, the handler search, the uncaught report and error objects.
#include "runner/core/javascript/JS_Exception.h"

#include <cstddef>
#include <cstring>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/Value_Args.h"
#include "runner/core/Code/VM.h"
#include "runner/core/javascript/JS_Convert.h"
#include "runner/core/javascript/JS_Error.h"
#include "runner/core/javascript/JS_Function.h"
#include "runner/core/javascript/JS_Object.h"

// Script try, catch and finally work here through records linked to each bytecode call, plus the
// global exception state. F_JS_TryHook pushes a record and F_JS_TryUnhook pops it; F_JS_Throw
// stores the value and has JS_HandleException search the frames from the current one outwards. A
// found handler is only noted in the globals and flagged through g_VMUnwinding, while an exception
// without one is reported. The handler's code ends through F_JS_FinishCatch, which drops the
// pending state, or F_JS_FinishFinally, which resumes the search.
RValue g_JSException = RValue_Undefined();
bool g_JSExceptionPending = false;
VMExec* g_JSHandlerFrame = nullptr;
int32_t g_JSHandlerDepth = 0;
int32_t g_JSHandlerTarget = -1;

namespace {
JSTryRecord* TopTry(VMExec* f) {
  if (!f || !f->callRecord) return nullptr;
  void* top;
  // The call record is addressed as raw bytes, so memcpy reads the pointer without relying on its
  // alignment. Null means that no block is open.
  std::memcpy(&top, f->callRecord + offsetof(VMCallRecord, tryHandlers), sizeof top);
  return static_cast<JSTryRecord*>(top);
}

// Does not check the frame or its call record, so callers must have done so; a non-null TopTry
// result proves both.
void SetTopTry(VMExec* f, JSTryRecord* record) {
  void* top = record;
  std::memcpy(f->callRecord + offsetof(VMCallRecord, tryHandlers), &top, sizeof top);
}

void ReportUncaught() {
  RValue text;
  // A value that cannot be turned into text is dropped without a report.
  if (JS_ToString(&text, &g_JSException) != JS_DONE || text.Kind() != VALUE_STRING) {
    RValue_Clear(&text);
    return;
  }
  // Used for thrown values without a "callstack" string, such as a number. Otherwise stack points
  // into the text of callstack, which must stay alive until the report is made.
  const char* stack = "NO CALLSTACK";
  RValue callstack = RValue_Unset();
  if (g_JSException.Kind() == VALUE_OBJECT && g_JSException.obj) {
    JS_GetProperty(g_JSException.obj, &callstack, "callstack");
    if (callstack.Kind() == VALUE_STRING) stack = RValue_GetText(&callstack);
  }
  JS_ReportAndContinue("Unable to find a handler for exception %s\n%s\n", RValue_GetText(&text), stack);
  RValue_Clear(&text);
}
}  // namespace

void F_JS_TryHook(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  int32_t catchTarget = Arg_GetInt32(args, argc, 0);
  int32_t finallyTarget = Arg_GetInt32(args, argc, 1);
  VMExec* f = g_CurrentVMFrame;
  int64_t depth = 0;
  // Only the hook's own call instruction opens a block: the load check has checked its targets.
  if (!f || !f->callRecord || !VM_DirectCallDepth(f, F_JS_TryHook, &depth)) return;
  // The new record links to the previous top, so nested blocks are found innermost first.
  // F_JS_TryUnhook deletes it.
  SetTopTry(f, new JSTryRecord{TopTry(f), catchTarget, finallyTarget, depth});
}

void F_JS_TryUnhook(RValue&, CInstance*, CInstance*, int32_t, RValue*) {
  VMExec* f = g_CurrentVMFrame;
  JSTryRecord* top = TopTry(f);
  if (!top) return;
  SetTopTry(f, top->previous);
  delete top;
}

void F_JS_Throw(RValue&, CInstance*, CInstance*, int32_t argc, RValue* args) {
  RValue value = argc > 0 ? args[0] : RValue_Undefined();
  RValue copy;
  // The copy is made before the old exception is cleared, because a rethrow may pass the value
  // that g_JSException still holds.
  RValue::CopyConstruct(&copy, value);
  RValue_Clear(&g_JSException);
  g_JSException = copy;
  g_JSExceptionPending = true;
  JS_HandleException();
}

void F_JS_FinishCatch(RValue&, CInstance*, CInstance*, int32_t, RValue*) {
  // Only the pending state and the frame are reset; the value stays in g_JSException until the
  // next throw or reset.
  g_JSExceptionPending = false;
  g_JSHandlerFrame = nullptr;
}

void F_JS_FinishFinally(RValue& result, CInstance*, CInstance*, int32_t, RValue*) {
  // A finally block also runs when nothing was thrown, and then there is nothing to resume.
  if (!g_JSExceptionPending) return;
  JS_HandleException();
  result = g_JSException;
}

void JS_HandleException() {
  // The first frame with a handler wins, so inner frames take precedence over their callers.
  for (VMExec* f = g_CurrentVMFrame; f; f = f->previous) {
    int32_t depth = 0, target = -1;
    if (!VM_FindTryHandler(f, &depth, &target)) continue;
    g_JSHandlerFrame = f;
    g_JSHandlerDepth = depth;
    g_JSHandlerTarget = target;
    g_VMUnwinding = true;
    return;
  }
  // No handler exists, so there is nothing to unwind to. The exception stays marked as pending
  // after the report.
  g_VMUnwinding = false;
  ReportUncaught();
}

void JS_ResetException() {
  RValue_Clear(&g_JSException);
  g_JSExceptionPending = false;
  g_JSHandlerFrame = nullptr;
  g_JSHandlerDepth = 0;
  g_JSHandlerTarget = -1;
  g_VMUnwinding = false;
}

// ---------------------------------------------------------------- error objects

void JS_NewErrorObject(const char* name, QbObjectBase* prototype, RValue& result, CInstance*, CInstance*,
                       int32_t argc, RValue* args) {
  const char* message = argc >= 1 ? Arg_GetString(args, argc, 0) : "";
  QbObjectBase* obj = JS_NewPlainObject(&result);
  obj->prototype = prototype;
  obj->className = "Error";
  RValue text = RValue_Unset();
  RValue::InitString(&text, message);
  obj->AddValue("message", &text, 0);
  RValue_Clear(&text);
  RValue::InitString(&text, name);
  obj->AddValue("name", &text, 0);
  RValue_Clear(&text);
  // The call stack is taken when the object is made, so an error created early and thrown later
  // reports the place of its creation.
  RValue::InitString(&text, VM_CallStackText());
  obj->AddValue("callstack", &text, 0);
  RValue_Clear(&text);
  JS_AttachConstructorSlot(obj);
}

// Each constructor reads its prototype global when called, not when defined, and the kind's name
// becomes the object's "name" property.
#define JS_ERROR_CONSTRUCTOR(Kind)                                                                   \
  void JS_##Kind##_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args) { \
    JS_NewErrorObject(#Kind, g_JS##Kind##Prototype, result, self, other, argc, args);               \
  }
JS_ERROR_CONSTRUCTOR(Error)
JS_ERROR_CONSTRUCTOR(EvalError)
JS_ERROR_CONSTRUCTOR(RangeError)
JS_ERROR_CONSTRUCTOR(ReferenceError)
JS_ERROR_CONSTRUCTOR(SyntaxError)
JS_ERROR_CONSTRUCTOR(TypeError)
JS_ERROR_CONSTRUCTOR(URIError)
#undef JS_ERROR_CONSTRUCTOR
