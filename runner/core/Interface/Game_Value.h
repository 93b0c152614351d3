// Values for game code: making and releasing them, arithmetic, comparison, truth and conversion.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"
#include "runner/core/Code/Value_Arith.h"
#include "runner/core/Code/Value_Convert.h"

// Plain values: RValue_Real, RValue_Int32, RValue_Int64, RValue_Bool, RValue_Undefined (RValue.h).
// Arithmetic: the compound operators RValue::AddAssign .. DivAssign, the binary helpers
// RValue_Add .. RValue_DivideReal and RValue_Increment / RValue_Decrement (Value_Arith.h).

// A local value of a generated function: undefined at first, released when it goes out of scope.
struct LocalValue {
  RValue v = RValue_Undefined();
  LocalValue() = default;
  explicit LocalValue(double d) : v(RValue_Real(d)) {}
  ~LocalValue() { RValue_Clear(&v); }
  LocalValue(const LocalValue&) = delete;
  LocalValue& operator=(const LocalValue&) = delete;
  RValue* ptr() { return &v; }
};

// Releases what the value holds and makes it a copy of src (strings and arrays shared). Numbers and
// undefined over numbers and undefined are copied as they are, without a call.
inline void Value_Copy(RValue* dst, const RValue* src) {
  if (!RValue_KindOwns(dst->kind) && !RValue_KindOwns(src->kind) && src->Kind() != VALUE_OBJECT) *dst = *src;
  else dst->CopyFrom(*src);
}
// Releases what the value holds and makes it a new string of text.
inline void Value_SetString(RValue* v, const char* text) { RValue::SetString(v, text); }
inline void Value_SetReal(RValue* v, double d) {
  RValue_Clear(v);
  *v = RValue_Real(d);
}
// Releases what the value holds; it is undefined afterwards.
inline void Value_Free(RValue* v) { RValue_Clear(v); }

// Comparison under the game's tolerance (math_set_epsilon): -1, 0 or 1.
int32_t Value_Compare(const RValue* a, const RValue* b);
inline bool Value_Equal(const RValue* a, const RValue* b) { return Value_Compare(a, b) == 0; }
inline bool Value_Less(const RValue* a, const RValue* b) { return Value_Compare(a, b) < 0; }
inline bool Value_LessEqual(const RValue* a, const RValue* b) { return Value_Compare(a, b) <= 0; }
inline bool Value_Greater(const RValue* a, const RValue* b) { return Value_Compare(a, b) > 0; }
inline bool Value_GreaterEqual(const RValue* a, const RValue* b) { return Value_Compare(a, b) >= 0; }

// The truth value of a condition.
inline bool Value_True(const RValue* v) { return RValue_ToBool(v); }

// Conversions; a wrong kind is reported and gives 0.
inline double Value_ToReal(const RValue* v) { return RValue_ToReal(v); }
inline int32_t Value_ToInt32(const RValue* v) { return RValue_ToInt32(v); }
inline int64_t Value_ToInt64(const RValue* v) { return RValue_ToInt64(v); }
// The value as text (numbers as the runner prints them).
inline const char* Value_Text(const RValue* v) { return RValue_GetText(v); }
