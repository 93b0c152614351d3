// Operators of the script object model: abstract equality, relational comparison, instanceof, new, for-in.
#pragma once

#include <cstdint>

#include "runner/core/Code/RValue.h"

struct CInstance;

int32_t JS_AbstractEquals(double* out, const RValue* x, const RValue* y);
int32_t JS_RelationalCompare(RValue* out, const RValue* x, const RValue* y, bool leftFirst);
void F_JS_InstanceOf(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_New(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
void F_JS_ForInIterator(RValue& result, CInstance* self, CInstance* other, int32_t argc, RValue* args);
