// The call of a built-in or script by its function index, as generated and game code make it.
#pragma once

#include <cstdint>

struct CInstance;
struct RValue;

// Calls built-in `index` with argc values; the result is released first and returned.
// A script index (script + 100000) runs that script with the arguments (the caller keeps them).
RValue* CallBuiltinByIndex(CInstance* self, CInstance* other, RValue* result, int32_t argc, int32_t index, RValue** args);
