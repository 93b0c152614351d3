// Conversions and comparisons of the script object model: ToPrimitive, ToBoolean, ToString, ToObject, number forms.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;
struct QbObjectBase;

int32_t F_JS_ToPrimitive(RValue* out, const RValue* value, int32_t hint);
int32_t JS_Object_DefaultValue(QbObjectBase* obj, RValue* out, int32_t hint);
bool JS_ToBoolean(const RValue* value);
// out becomes a new string value (0), or stays unset on 1 and 2.
int32_t JS_ToString(RValue* out, const RValue* value);
int32_t F_JS_ToObject(RValue* out, const RValue* value);
int32_t JS_ToObjectBuiltin(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
int32_t JS_ToObjectNoWrap(RValue* out, const RValue* value);
bool JS_IsCallable(const RValue* value);
bool JS_IsPrimitive(const RValue* value);
bool JS_StrictEquals(const RValue* a, const RValue* b);
bool JS_TypesDiffer(uint32_t kindA, uint32_t kindB);
void JS_Boolean_Call(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_Boolean_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
bool JS_IsNotFinite(double d);
int32_t JS_DigitValue(int32_t c, int32_t radix);
bool JS_IsDigitInRadix(int32_t c, int32_t radix);

// Number forms (ToNumber itself is with the number parser).
int32_t JS_ToUint32(RValue* out, const RValue* in);
int32_t JS_ToInt32(RValue* out, const RValue* in);
double JS_ToInteger(const RValue* in);
void JS_ToUint16(RValue* out, const RValue* in);
void F_JS_isNaN(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_isFinite(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// ToPrimitive with the Number hint: the hook that ToNumber calls for objects.
int32_t JS_ToPrimitiveNumber(RValue* out, const RValue* in);
