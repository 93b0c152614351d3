// Function objects of the script object model: native, accessor and script functions, [[Call]] and [[Construct]].
#pragma once

#include <cstdint>

#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/RValue.h"

// Getter or setter of a built-in variable: (instance, array index, value).
using JSNativeAccessor = bool (*)(CInstance* inst, int32_t arrayIndex, RValue* value);
// A Construct hook has the built-in shape, with the function object as self.
using JSConstructFn = NativeFunction;

// Built-ins take self as an instance pointer; a script object called as this travels in it and
// is read back as the object record (an instance starts with its object record).
inline CInstance* JS_AsSelf(QbObjectBase* obj) { return reinterpret_cast<CInstance*>(obj); }
inline QbObjectBase* JS_SelfObject(CInstance* self) { return reinterpret_cast<QbObjectBase*>(self); }

CScriptRef* JS_NewFunctionObject(NativeFunction builtin, int32_t length, bool constructor);
CScriptRef* JS_NewNativeAccessorFunction(JSNativeAccessor accessor, int32_t length);
QbObjectBase* JS_NewNativeAccessorPair(JSNativeAccessor getter, JSNativeAccessor setter);
QbObjectBase* JS_NewAccessorPair(NativeFunction getter, NativeFunction setter);
// Slot 0 of obj: a new plain object whose "constructor" is obj (attributes 6 both).
void JS_AttachConstructorSlot(QbObjectBase* obj);

// "@@script_ref@@": argument 0 is a script index + 100000.
void F_JS_ScriptRef(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);

int32_t JS_Call(const RValue* self, RValue* result, CScriptRef* function, int32_t argc, RValue* args);
int32_t JS_CallIfFunction(const RValue* self, RValue* result, const RValue* function, int32_t argc, RValue* args);
void JS_CallGetter(const RValue* self, RValue* out, const RValue* pair);
void JS_CallSetter(const RValue* self, const RValue* value, const RValue* pair);
void JS_DefaultConstruct(RValue& out, CInstance* function, CInstance* other, int32_t argc, RValue* args);
void JS_ScriptFunction_Construct(RValue& out, CInstance* function, CInstance* other, int32_t argc, RValue* args);
// Runs a function object's Construct hook into out; false when it has none.
bool JS_Construct(RValue* out, CScriptRef* function, int32_t argc, RValue* args, CInstance* other = nullptr);
void JS_CreateArgumentsObject(RValue* out, CScriptRef* callee, int32_t argc, RValue* args, bool strict);
void JS_Arguments_GetOwnProperty(QbObjectBase* obj, RValue* out, const char* name);
void JS_Arguments_Put(QbObjectBase* obj, const RValue* value, const char* name);
