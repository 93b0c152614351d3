// Script exceptions: try records, throw, the handler search, the uncaught report and error objects.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;
struct QbObjectBase;
struct VMExec;

// Runner-wide exception state.
extern RValue g_JSException;
extern bool g_JSExceptionPending;
// The frame whose handler was found, the call depth of the call that has it, and its target.
// The frame leaves the calls above that depth when the bytecode loop next sees the unwinding flag.
extern VMExec* g_JSHandlerFrame;
extern int32_t g_JSHandlerDepth;
extern int32_t g_JSHandlerTarget;

// One open try block of a bytecode call.
struct JSTryRecord {
  JSTryRecord* previous;
  int32_t catchTarget;
  int32_t finallyTarget;
  int64_t depth;  // the block's stack depth, as a distance from the stack block's end
};

void F_JS_TryHook(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_TryUnhook(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Throw(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_FinishCatch(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_FinishFinally(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_HandleException();
// Drops the exception state (between runs and in tests).
void JS_ResetException();

void JS_NewErrorObject(const char* name, QbObjectBase* prototype, RValue& result, CInstance* self,
                       CInstance* other, int32_t argc, RValue* args);
void JS_Error_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_EvalError_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_RangeError_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_ReferenceError_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_SyntaxError_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_TypeError_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_URIError_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

