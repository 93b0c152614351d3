// Three-way value comparison under a tolerance, and the hash of map keys.
#include "runner/core/Code/Compare.h"

#include <cmath>
#include <cstring>

#include "runner/core/Code/Value_Convert.h"
#include "runner/core/Support/Checksum.h"

namespace {
// Orders two script values and hashes map keys. RValue_Compare answers the real pair first, then
// works down the pairs of kinds, and a pair without a rule comes out as unequal. The tolerance
// counts only where a floating-point difference is taken; integers, strings and references are
// compared exactly.
bool IsRealLike(uint32_t k) { return k == VALUE_REAL || k == VALUE_BOOL; }

template <class T>
int32_t Order(T a, T b) { return a == b ? 0 : a > b ? 1 : -1; }

// Truncation toward zero; NaN or out of range gives the lowest value.
int32_t TruncateToInt32(double d) {
  // The test comes before the cast, which is undefined for a value that does not fit.
  // -2147483648.5 passes, since it truncates to -2147483648.
  if (std::isnan(d) || d >= 2147483648.0 || d <= -2147483649.0) return INT32_MIN;
  return int32_t(d);
}
int64_t TruncateToInt64(double d) {
  if (std::isnan(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) return INT64_MIN;
  return int64_t(d);
}

int32_t CompareStrings(const RValue* a, const RValue* b) {
  // A missing string object makes the pair unequal, even when both lack one; a missing text inside
  // an object counts as the empty string below.
  if (!a->str || !b->str) return 1;
  const char* ta = a->str->text;
  const char* tb = b->str->text;
  if (!ta || !tb) {
    if (!ta && !tb) return 0;
    const char* other = ta ? ta : tb;
    return *other == 0 ? 0 : 1;
  }
  int c = std::strcmp(ta, tb);  // compares as unsigned bytes
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
}  // namespace

int32_t RValue_Compare(const RValue* a, const RValue* b, double tolerance) {
  if (RValue_BothReal(a, b)) return RValue_CompareReals(a->real, b->real, tolerance);
  uint32_t ka = a->Kind(), kb = b->Kind();
  if (IsRealLike(ka) && IsRealLike(kb)) return RValue_CompareReals(a->real, b->real, tolerance);
  // Both sides are narrowed to float, so large neighbours merge: int32 16777217 against real
  // 16777216.0 gives 0 even at tolerance 0.
  if ((ka == VALUE_REAL && kb == VALUE_INT32) || (ka == VALUE_INT32 && kb == VALUE_REAL)) {
    float fa = ka == VALUE_REAL ? float(a->real) : float(a->int32Value);
    float fb = kb == VALUE_REAL ? float(b->real) : float(b->int32Value);
    float d = fa - fb;
    if (std::fabs(d) <= tolerance) return 0;
    return (d >= 0 || std::isnan(d)) ? 1 : -1;
  }
  if (ka == VALUE_INT32 && kb == VALUE_INT32) return Order(a->int32Value, b->int32Value);
  if (ka == VALUE_INT32 && kb == VALUE_BOOL) return Order(a->int32Value, TruncateToInt32(b->real));
  if (ka == VALUE_BOOL && kb == VALUE_INT32) return Order(TruncateToInt32(a->real), b->int32Value);
  // The real loses its fraction and the tolerance is not used: 2.7 against int64 2 gives 0.
  if (IsRealLike(ka) && kb == VALUE_INT64) return Order(TruncateToInt64(a->real), b->int64Value);
  if (ka == VALUE_INT64 && IsRealLike(kb)) return Order(a->int64Value, TruncateToInt64(b->real));
  if (ka == VALUE_INT32 && kb == VALUE_INT64) return Order(int64_t(a->int32Value), b->int64Value);
  if (ka == VALUE_INT64 && kb == VALUE_INT32) return Order(a->int64Value, int64_t(b->int32Value));
  if (ka == VALUE_INT64 && kb == VALUE_INT64) return Order(a->int64Value, b->int64Value);
  if (ka == VALUE_STRING && kb == VALUE_STRING) return CompareStrings(a, b);
  if (ka == VALUE_ARRAY && kb == VALUE_ARRAY) {
    if (!a->arr) return 1;
    return a->arr == b->arr ? 0 : 1;
  }
  if (ka == VALUE_PTR && kb == VALUE_PTR) {
    uintptr_t pa = uintptr_t(a->ptr), pb = uintptr_t(b->ptr);
    return pa == pb ? 0 : pa < pb ? 1 : -1;
  }
  if (ka == VALUE_UNDEFINED && kb == VALUE_UNDEFINED) return 0;
  // For mixed kinds the sign is no real order: string against array gives 1 whichever comes first.
  return ka == VALUE_REAL ? -1 : 1;
}

uint32_t RValue_HashKey(const RValue* v) {
  switch (v->Kind()) {
    case VALUE_UNSET:
    case VALUE_UNDEFINED:
      return 0;
    case VALUE_STRING:
      return v->str && v->str->text ? CRC32_String(v->str->text) : 0xFFFFFFFFu;
    case VALUE_REAL:
    case VALUE_ARRAY:
    case VALUE_PTR:
    case VALUE_VEC3:
    case VALUE_OBJECT:
    case VALUE_VEC4:
    case VALUE_VEC44:
    case VALUE_ACCESSOR:
      // The eight payload bytes are hashed as stored, without looking behind a reference.
      return CRC32_Buffer(&v->int64Value, 8);
    default: {
      // Integers and bools are hashed as doubles, so int32 5 and real 5.0 land on the same key
      // hash.
      double d = RValue_ToReal(v);
      return CRC32_Buffer(&d, 8);
    }
  }
}
