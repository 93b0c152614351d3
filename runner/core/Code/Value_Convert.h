// Conversions of single values to native numbers and booleans.
#pragma once

#include <cstdint>

struct RValue;

// An array converts through its element 0 (grown, or copied when shared, as a write would).
// Wrong kinds report "... argument incorrect type %d" and give 0; unset values report
// "... argument is unset".
double RValue_ToReal(const RValue* v);
int32_t RValue_ToInt32(const RValue* v);
int64_t RValue_ToInt64(const RValue* v);
intptr_t RValue_ToPtr(const RValue* v);
bool RValue_ToBool(const RValue* v);

// Truncation toward zero to 64 bits; NaN and values outside the range give INT64_MIN.
int64_t Real_TruncateToInt64(double d);
