// The Object constructor, its functions and the functions of Object.prototype.
#pragma once

#include <cstdint>

#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/RValue.h"

// The Object constructor; null until the library is built.
extern CScriptRef* g_JSObjectConstructor;

// A native function here returns nothing: its answer leaves through result, and its script
// arguments are the argc values that start at args. An implementation has to compare an index with
// argc before it reads args at that index, since a script may pass fewer arguments than expected.
// The declarations share one parameter list, so one function pointer type fits them all; a change
// to one signature breaks that.
void JS_Object_Call(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Kept apart from JS_Object_Call, so that a plain call and a construction can act differently.
// RegExp, by contrast, uses a single function for both.
void JS_Object_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_getPrototypeOf(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_getOwnPropertyDescriptor(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_getOwnPropertyNames(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_create(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_defineProperty(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_defineProperties(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_seal(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_freeze(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_preventExtensions(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_isSealed(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_isFrozen(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_isExtensible(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Object_keys(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
