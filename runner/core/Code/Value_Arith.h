// Arithmetic on values for generated code: compound operators, binary helpers, ++ and --.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

// The compound operators are RValue::AddAssign, SubAssign, MulAssign and DivAssign. Integer
// division by zero gives 0; INT_MIN / -1 wraps to INT_MIN.

// Binary helpers: the result slot (holding a valid value, which is released) gets a new
// value; the operands are not changed.
void RValue_Add(RValue* result, const RValue* a, const RValue* b);
void RValue_Sub(RValue* result, const RValue* a, const RValue* b);
void RValue_Mul(RValue* result, const RValue* a, const RValue* b);
void RValue_Div(RValue* result, const RValue* a, const RValue* b);
void RValue_AddInt(RValue* result, const RValue* a, int32_t n);
void RValue_AddReal(RValue* result, const RValue* a, double d);
void RValue_SubInt(RValue* result, const RValue* a, int32_t n);
void RValue_MulInt(RValue* result, const RValue* a, int32_t n);
void RValue_MulReal(RValue* result, const RValue* a, double d);
void RValue_DivReal(RValue* result, const RValue* a, double d);
void RValue_AddIntValue(RValue* result, int32_t n, const RValue* b);
void RValue_IntSub(RValue* result, int32_t n, const RValue* b);
void RValue_RealSub(RValue* result, double d, const RValue* b);
void RValue_IntMul(RValue* result, int32_t n, const RValue* b);
void RValue_RealMul(RValue* result, double d, const RValue* b);
void RValue_DivideReal(RValue* result, double d, const RValue* b);

// Reports "invalid type for %s lhs=%s (type=%d), rhs=%s (type=%d)".
void RValue_TypeError(const char* operatorText, const RValue* lhs, const RValue* rhs);

inline void RValue_Increment(RValue* v) {
  switch (v->Kind()) {
    case VALUE_REAL: case VALUE_BOOL: v->real += 1.0; break;
    case VALUE_INT32: v->int32Value = int32_t(uint32_t(v->int32Value) + 1u); break;
    case VALUE_INT64: v->int64Value = int64_t(uint64_t(v->int64Value) + 1u); break;
    default: RValue_TypeError("++", v, v); break;
  }
}

inline void RValue_Decrement(RValue* v) {
  switch (v->Kind()) {
    case VALUE_REAL: case VALUE_BOOL: v->real -= 1.0; break;
    case VALUE_INT32: v->int32Value = int32_t(uint32_t(v->int32Value) - 1u); break;
    case VALUE_INT64: v->int64Value = int64_t(uint64_t(v->int64Value) - 1u); break;
    default: RValue_TypeError("--", v, v); break;
  }
}
