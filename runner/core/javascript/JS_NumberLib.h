// Number.prototype's functions, the Number constructor and the radix digit writers.
#pragma once

#include <cstdint>

#include "runner/core/Code/QbObject.h"
#include "runner/core/Code/RValue.h"

// The Number constructor; null until the library is built.
extern CScriptRef* g_JSNumberConstructor;

void JS_Number_Call(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
// Appends the digits of a non-negative integral double in radix r at *out, not past end.
void JS_RadixIntegerDigits(double value, int32_t radix, char** out, char* end);
// Appends the digits of a fraction in [0, 1) in radix r at *out until it is 0 or end is reached.
void JS_RadixFractionDigits(double fraction, int32_t radix, char** out, char* end);
