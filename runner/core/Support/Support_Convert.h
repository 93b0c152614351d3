// Checked conversion of a real number to a 32-bit integer, for values that come from outside.
#pragma once

#include <cmath>
#include <cstdint>

// Truncates toward zero; NaN gives 0 and values beyond the 32-bit range give its nearest end.
// A plain int32_t(v) is undefined for those, and positions, frames and sizes read from game
// data or a save record can be any float.
inline int32_t Real_ToInt32Clamped(double v) {
  if (std::isnan(v)) return 0;
  if (v <= double(INT32_MIN)) return INT32_MIN;
  if (v >= double(INT32_MAX)) return INT32_MAX;
  return int32_t(v);
}
