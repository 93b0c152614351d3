// Three-way value comparison under a tolerance, and the hash of map keys.
#pragma once

#include <cmath>
#include <cstdint>

#include "runner/core/Code/RValue.h"

// -1 (a lower), 0 (equal) or 1 (a higher, or unequal without an order).
int32_t RValue_Compare(const RValue* a, const RValue* b, double tolerance);
uint32_t RValue_HashKey(const RValue* v);

// RValue_Compare of two reals (or bools): equal within the tolerance; NaN is unequal and higher.
inline int32_t RValue_CompareReals(double a, double b, double tolerance) {
  double d = a - b;
  if (std::fabs(d) <= tolerance) return 0;
  return (d > 0 || std::isnan(d)) ? 1 : -1;
}
// Both values reals, the usual case, which RValue_CompareReals answers.
inline bool RValue_BothReal(const RValue* a, const RValue* b) { return ((a->kind | b->kind) & VALUE_KIND_MASK) == 0; }
