// Helper built-ins of compiled scripts and their registration.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

// Declares the handlers behind typeof, delete, object literals, for-in loops and similar script
// operations, plus the call that registers them by name. The handlers share one signature so that
// the function table can hold them alike: result receives the value, self and other are the
// calling instances, and args holds argc operands.
struct CInstance;

void F_JS_Print(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Fail(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Typeof(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Delete(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_This(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Other(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_GlobalScope(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_Null(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_NewRunnerArray(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_NewObject(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_NewProperty(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Works with F_JS_ForInDelete on the same iterator cell in args[0]: step until result comes back
// cleared, then delete once.
void F_JS_ForInGetNext(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_ForInDelete(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Registers the helper built-ins (once, the last step of registering the runner's built-ins).
void JS_RegisterBuiltins();
