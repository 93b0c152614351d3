// Number and String objects that ToObject wraps primitives in.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;

void JS_Number_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void JS_String_Construct(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
