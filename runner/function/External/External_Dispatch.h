// The typed call of a library function: one call site per signature the external calls allow.
#pragma once

#include <cstdint>

constexpr int32_t kExternalMaxArguments = 16;
constexpr int32_t kExternalMaxMixedArguments = 4;  // above this every argument is a number

// The two machine forms of each argument (17 slots as the call table keeps them).
struct ExternalArgs {
  double number[kExternalMaxArguments + 1];
  const char* text[kExternalMaxArguments + 1];
};

// What the function returned: a double, or a pointer to a zero-terminated text (only the form asked for is set).
struct ExternalResult {
  double number = 0;
  const char* text = nullptr;
};

using ExternalThunk = ExternalResult (*)(void* entry, const ExternalArgs& args);

// The call site for `count` arguments where bit i of `textMask` makes argument i a text pointer (else a
// double), returning a text when `textResult`. Null outside the limits: more than 16 arguments, or a
// text among more than 4.
ExternalThunk External_Thunk(int32_t count, uint32_t textMask, bool textResult);
