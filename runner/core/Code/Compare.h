// Three-way value comparison under a tolerance, and the hash of map keys.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

// -1 (a lower), 0 (equal) or 1 (a higher, or unequal without an order).
int32_t RValue_Compare(const RValue* a, const RValue* b, double tolerance);
uint32_t RValue_HashKey(const RValue* v);
