// Function.prototype's functions and the Function constructor.
#pragma once

#include <cstdint>

#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/RValue.h"

// The Function constructor; null until the library is built.
extern CScriptRef* g_JSFunctionConstructor;

void JS_Function_prototype_toString(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Function_prototype_apply(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Function_prototype_call(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Function_prototype_bind(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
