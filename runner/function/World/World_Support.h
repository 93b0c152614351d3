// Small helpers shared by the world built-in files: results and non-fatal reports.
#pragma once

#include <cstdint>
#include <cstdio>

#include "runner/core/Code/Code_Error.h"
#include "runner/core/Code/RValue.h"
#include "runner/graphics_api/ColourConvert.h"

namespace world {

inline void SetReal(RValue& r, double v) {
  RValue_Clear(&r);
  r = RValue_Real(v);
}
inline void SetBool(RValue& r, bool v) {
  RValue_Clear(&r);
  r = RValue_Bool(v);
}
// A not-fatal error: the text followed by a number, through the error report.
inline void ReportNumber(const char* text, int32_t n) {
  if (g_CoreServices.showErrorTrace) g_CoreServices.showErrorTrace(IntToString(text, n), 0);
}

constexpr int32_t kSelf = -1, kOther = -2, kAll = -3, kNoone = -4;
constexpr int32_t kFirstId = 100000;

}  // namespace world
