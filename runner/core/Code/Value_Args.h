// Argument getters of built-in functions: typed reads with messages naming the built-in.
#pragma once

#include <cmath>
#include <cstdint>

#include "runner/core/Code/RValue.h"

// The built-in being called and its argument count; the call machinery sets both around
// every built-in call. Messages print the name ("<unknown>" outside a call).
extern const char* g_CurrentBuiltinName;
extern int32_t g_CurrentBuiltinArgCount;

// Conversions of a real argument.
inline double Arg_RealToFinite(double d) { return std::isfinite(d) ? d : 0.0; }
// Rounded to float, or 0 when the rounded value is not finite. Magnitudes from halfway between
// FLT_MAX and 2^128 up round to infinity; they are caught before converting, since converting them
// is undefined.
inline float Arg_RealToFloat(double d) {
  constexpr double kRoundsToInfinity = 0x1.ffffffp+127;
  if (!(std::fabs(d) < kRoundsToInfinity)) return 0.0f;  // NaN and infinities too
  return float(d);
}
// Truncated; out of range gives INT32_MIN, NaN 0.
inline int32_t Arg_RealToInt32(double d) {
  if (!(d > -2147483649.0 && d < 2147483648.0)) return std::isfinite(d) ? INT32_MIN : 0;
  return int32_t(d);
}

// The argument when it is a real, the usual case, which the getters read inline; else null.
inline const RValue* Arg_RealAt(const RValue* args, int32_t argc, int32_t index) {
  return args && index >= 0 && index < argc && args[index].Kind() == VALUE_REAL ? &args[index] : nullptr;
}
// One value read as argument `index` (its message names argument index + 1), for callers that hold their
// arguments apart rather than in one array.
double Arg_GetRealOf(const RValue& value, int32_t index);
// The getters below for an argument of any kind, out of line.
double Arg_RealOfAnyKind(const RValue* args, int32_t argc, int32_t index);
float Arg_FloatOfAnyKind(const RValue* args, int32_t argc, int32_t index);
int32_t Arg_Int32OfAnyKind(const RValue* args, int32_t argc, int32_t index);
bool Arg_BoolOfAnyKind(const RValue* args, int32_t argc, int32_t index);

// Getters taking the argument count: an index at or past argc reads as undefined (which is
// the wrong kind for every getter and reports it).
inline double Arg_GetReal(const RValue* args, int32_t argc, int32_t index) {
  const RValue* real = Arg_RealAt(args, argc, index);
  return real ? Arg_RealToFinite(real->real) : Arg_RealOfAnyKind(args, argc, index);
}
inline float Arg_GetFloat(const RValue* args, int32_t argc, int32_t index) {
  const RValue* real = Arg_RealAt(args, argc, index);
  return real ? Arg_RealToFloat(real->real) : Arg_FloatOfAnyKind(args, argc, index);
}
inline int32_t Arg_GetInt32(const RValue* args, int32_t argc, int32_t index) {
  const RValue* real = Arg_RealAt(args, argc, index);
  return real ? Arg_RealToInt32(real->real) : Arg_Int32OfAnyKind(args, argc, index);
}
inline bool Arg_GetBool(const RValue* args, int32_t argc, int32_t index) {
  const RValue* real = Arg_RealAt(args, argc, index);
  return real ? real->real > 0.5 : Arg_BoolOfAnyKind(args, argc, index);
}
uint32_t Arg_GetUInt32(const RValue* args, int32_t argc, int32_t index);
int64_t Arg_GetInt64(const RValue* args, int32_t argc, int32_t index);
intptr_t Arg_GetPtr(const RValue* args, int32_t argc, int32_t index);
// A string argument gives its record's own text; a number, bool, object, int32 or int64 a
// new text that stays valid until the built-in call returns (Arg_TextRelease). Never free it.
const char* Arg_GetString(const RValue* args, int32_t argc, int32_t index);
// The same, but an argument the getter rejects (after its message) reads as the empty text.
const char* Arg_GetText(const RValue* args, int32_t argc, int32_t index);

// The same, checked against g_CurrentBuiltinArgCount.
inline double Arg_GetReal(const RValue* args, int32_t index) { return Arg_GetReal(args, g_CurrentBuiltinArgCount, index); }
inline float Arg_GetFloat(const RValue* args, int32_t index) { return Arg_GetFloat(args, g_CurrentBuiltinArgCount, index); }
inline int32_t Arg_GetInt32(const RValue* args, int32_t index) { return Arg_GetInt32(args, g_CurrentBuiltinArgCount, index); }
inline uint32_t Arg_GetUInt32(const RValue* args, int32_t index) { return Arg_GetUInt32(args, g_CurrentBuiltinArgCount, index); }
inline int64_t Arg_GetInt64(const RValue* args, int32_t index) { return Arg_GetInt64(args, g_CurrentBuiltinArgCount, index); }
inline bool Arg_GetBool(const RValue* args, int32_t index) { return Arg_GetBool(args, g_CurrentBuiltinArgCount, index); }
inline intptr_t Arg_GetPtr(const RValue* args, int32_t index) { return Arg_GetPtr(args, g_CurrentBuiltinArgCount, index); }
inline const char* Arg_GetString(const RValue* args, int32_t index) { return Arg_GetString(args, g_CurrentBuiltinArgCount, index); }
inline const char* Arg_GetText(const RValue* args, int32_t index) { return Arg_GetText(args, g_CurrentBuiltinArgCount, index); }

// Texts made by Arg_GetString live until released: the call machinery takes a mark before
// a built-in runs and releases back to it when the built-in returns. Most calls make none, so
// both are a look at the count of texts held.
extern int32_t g_ArgTextCount;
void Arg_TextReleaseTo(int32_t mark);
inline int32_t Arg_TextMark() { return g_ArgTextCount; }
inline void Arg_TextRelease(int32_t mark) {
  if (g_ArgTextCount > mark) Arg_TextReleaseTo(mark);
}
