// Array objects of the script object model: the element store, its hooks, "length" and literals.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;
struct QbObjectBase;

// Attribute bits of every stored element: enumerable, so key walks and JSON see the elements.
constexpr uint32_t JS_ELEMENT_FLAGS = 7;

// out becomes a new array whose element store has room for n elements (count 0).
QbObjectBase* JS_Array_New(RValue* out, int32_t capacity);
// Reallocates the slot array to exactly `capacity` slots (new ones unset); false past a 32-bit byte size.
bool JS_ArrayStore_Resize(QbObjectBase* store, int64_t capacity);
bool JS_ArrayStore_Set(QbObjectBase* store, uint32_t index, const RValue* value);
bool JS_Array_SetElement(const RValue* obj, const RValue* key, const RValue* value);
bool JS_Array_GetElement(const RValue* obj, const RValue* key, RValue* out);
void JS_Array_GetOwnProperty(QbObjectBase* array, RValue* out, const char* name);
int32_t JS_Array_DefineOwnProperty(QbObjectBase* array, const char* name, RValue* descriptor, bool throwFlag);
int32_t JS_Array_Put(QbObjectBase* array, const RValue* descriptor, const char* name);
void JS_Array_LengthGet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Array_LengthSet(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// "@@NewArray@@": an Array of the arguments, flags words kept.
void F_JS_NewArray(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// The Array constructor, as call and as construction.
void JS_Array_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Array.isArray: argument 0 is an object of class "Array".
void JS_Array_isArray(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
